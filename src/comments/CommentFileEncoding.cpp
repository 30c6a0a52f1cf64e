#include "comments/CommentFileEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr int kInvalid = -1;
constexpr int kNeedsMore = -2;
constexpr std::size_t kMaxSequence = 3;

// What each byte of a character set does as the first of a sequence: expat's map entry (the
// character, -length for a lead byte, -1 for none) and the sequence length.
struct EncodingTable {
    int map[256] = {};
    unsigned char lengths[256] = {};
    bool multiByte = false;
    // Some lead byte was tried with trail bytes: thousands of conversions, worth keeping.
    bool costly = false;
};

// One iconv converter per document (iconv keeps state, so documents read on different threads
// cannot share one), with its set's table.
struct SequenceDecoder {
    iconv_t converter;
    std::shared_ptr<const EncodingTable> table;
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

std::shared_ptr<const EncodingTable> BuildTable(iconv_t converter) {
    auto table = std::make_shared<EncodingTable>();
    for (int byte = 0; byte < 256; ++byte) {
        const auto lead = static_cast<unsigned char>(byte);
        int code = DecodeOne(converter, &lead, 1);
        if (code == kNeedsMore) {
            table->costly = true;
            table->lengths[byte] = SequenceLength(converter, lead);
            code = table->lengths[byte] > 0 ? -table->lengths[byte] : kInvalid;
            table->multiByte = table->multiByte || table->lengths[byte] > 0;
        }
        table->map[byte] = code;
    }
    return table;
}

// Building a multi-byte set's table tries some ten thousand sequences, far more work than
// parsing a small document, so each such table is built once per process. Keyed by the name as
// the document spells it, ASCII letters folded (iconv ignores their case). A document may name
// anything, so only names iconv knows whose table was costly are kept (single-byte sets take a
// few microseconds), and only the first few dozen: iconv's multi-byte names are about as many.
class EncodingTableCache {
  public:
    // The table for name; null when iconv does not know it. converter converts from name.
    std::shared_ptr<const EncodingTable> Find(const std::string& name, iconv_t converter) {
        std::string key = name;
        for (char& c : key) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_tables.find(key);
        if (found != m_tables.end()) return found->second;
        std::shared_ptr<const EncodingTable> table = BuildTable(converter);
        if (table->costly && m_tables.size() < kMaxSets) m_tables.emplace(std::move(key), table);
        return table;
    }

  private:
    static constexpr std::size_t kMaxSets = 64;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const EncodingTable>> m_tables;
};

EncodingTableCache& Tables() {
    static EncodingTableCache cache;
    return cache;
}

extern "C" int DecodeSequence(void* data, const char* bytes) {
    const auto* decoder = static_cast<const SequenceDecoder*>(data);
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    const int code = DecodeOne(decoder->converter, at, decoder->table->lengths[at[0]]);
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
    auto* decoder = new SequenceDecoder{converter, Tables().Find(name, converter)};
    std::memcpy(info->map, decoder->table->map, sizeof info->map);
    // expat itself refuses a table that disagrees with ASCII where markup needs it.
    if (decoder->table->multiByte) {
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
