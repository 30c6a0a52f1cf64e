#include "comments/CommentFileEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kInvalid = -1;
constexpr int kNeedsMore = -2;
constexpr std::size_t kMaxSequence = 3;

// One iconv converter per document, with the sequence length of each lead byte.
struct SequenceDecoder {
    iconv_t converter;
    unsigned char lengths[256] = {};
};

// The one Unicode character that bytes[0 .. length) make; kInvalid when they make none (or more
// than one, or only a shift state); kNeedsMore when they start a longer sequence.
int DecodeOne(iconv_t converter, const unsigned char* bytes, std::size_t length) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char in[kMaxSequence];
    std::memcpy(in, bytes, length);
    char* inAt = in;
    std::size_t inLeft = length;
    std::uint32_t out[2] = {};
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
        return errno == EINVAL ? kNeedsMore : kInvalid;
    }
    if (sizeof out - outLeft != sizeof(std::uint32_t)) return kInvalid;
    const std::uint32_t code = out[0];
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalid;
    return static_cast<int>(code);
}

// Length of the sequences that start with lead, found by trying trail bytes; 0 when no sequence
// of two or three bytes decodes.
unsigned char SequenceLength(iconv_t converter, unsigned char lead) {
    unsigned char bytes[kMaxSequence] = {lead};
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
        bytes[1] = static_cast<unsigned char>(trail);
        if (DecodeOne(converter, bytes, 2) >= 0) return 2;
    }
    for (int second = 0xA1; second <= 0xFE; ++second) {
        for (int third = 0xA1; third <= 0xFE; ++third) {
            bytes[1] = static_cast<unsigned char>(second);
            bytes[2] = static_cast<unsigned char>(third);
            if (DecodeOne(converter, bytes, 3) >= 0) return 3;
        }
    }
    return 0;
}

extern "C" int DecodeSequence(void* data, const char* bytes) {
    const auto* decoder = static_cast<const SequenceDecoder*>(data);
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    const int code = DecodeOne(decoder->converter, at, decoder->lengths[at[0]]);
    return code >= 0 ? code : kInvalid;
}

extern "C" void ReleaseDecoder(void* data) {
    auto* decoder = static_cast<SequenceDecoder*>(data);
    iconv_close(decoder->converter);
    delete decoder;
}

}  // namespace

int FillCommentFileEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    const iconv_t converter = iconv_open("UTF-32LE", name);
    if (converter == reinterpret_cast<iconv_t>(-1)) return XML_STATUS_ERROR;
    auto* decoder = new SequenceDecoder{converter};
    bool multiByte = false;
    for (int byte = 0; byte < 256; ++byte) {
        const auto lead = static_cast<unsigned char>(byte);
        int code = DecodeOne(converter, &lead, 1);
        if (code == kNeedsMore) {
            decoder->lengths[byte] = SequenceLength(converter, lead);
            code = decoder->lengths[byte] > 0 ? -decoder->lengths[byte] : kInvalid;
            multiByte = multiByte || decoder->lengths[byte] > 0;
        }
        info->map[byte] = code;
    }
    // expat itself refuses a table that disagrees with ASCII where markup needs it.
    if (multiByte) {
        info->data = decoder;
        info->convert = DecodeSequence;
        info->release = ReleaseDecoder;
    } else {
        ReleaseDecoder(decoder);
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
    }
    return XML_STATUS_OK;
}
