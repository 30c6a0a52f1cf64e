#include "media/swf/SwfContainer.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfReader.h"

namespace {

std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Output size to allocate: the declared total length minus the header, capped.
std::size_t ExpectedBodySize(std::uint32_t declaredLength) {
    std::size_t want = declaredLength > 8 ? declaredLength - 8 : 0;
    return std::min(want, kSwfMaxMovieBytes);
}

bool InflateBody(const std::uint8_t* in, std::size_t inSize, std::size_t expected,
                 std::vector<std::uint8_t>& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    // Grow in steps rather than trusting the declared length for the allocation.
    std::size_t cap = std::min<std::size_t>(std::max<std::size_t>(expected, 4096), 1u << 20);
    out.resize(cap);
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(inSize, UINT32_MAX));
    std::size_t produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (produced == out.size()) {
            if (out.size() >= kSwfMaxMovieBytes) break;
            out.resize(std::min(out.size() * 2, kSwfMaxMovieBytes));
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // truncated input
    }
    inflateEnd(&zs);
    out.resize(produced);
    return produced > 0;
}

// "ZWS": u32 compressed length at 8, 5 bytes of LZMA properties at 12, raw LZMA1 data at 17
// without an end marker, so decoding stops when the declared length is reached.
bool DecodeLzmaBody(const std::uint8_t* data, std::size_t size, std::size_t expected,
                    std::vector<std::uint8_t>& out) {
    if (size < 17 || expected == 0) return false;
    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = nullptr;
    filters[1].id = LZMA_VLI_UNKNOWN;
    if (lzma_properties_decode(&filters[0], nullptr, data + 12, 5) != LZMA_OK) return false;
    // The dictionary size comes from the file; refuse absurd ones before the decoder allocates.
    auto* opts = static_cast<lzma_options_lzma*>(filters[0].options);
    if (opts->dict_size > (256u << 20)) {
        free(filters[0].options);
        return false;
    }
    lzma_stream ls = LZMA_STREAM_INIT;
    lzma_ret rc = lzma_raw_decoder(&ls, filters);
    free(filters[0].options);
    if (rc != LZMA_OK) return false;
    // Grow in steps as the zlib body does: a few bytes declaring 64 MB must not take (and zero)
    // 64 MB before the decoder has made any of it.
    out.resize(std::min<std::size_t>(expected, 1u << 20));
    ls.next_in = data + 17;
    ls.avail_in = size - 17;
    std::size_t produced = 0;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= expected) break;
            out.resize(std::min(out.size() * 2, expected));
        }
        ls.next_out = out.data() + produced;
        ls.avail_out = out.size() - produced;
        rc = lzma_code(&ls, LZMA_RUN);
        produced = out.size() - ls.avail_out;
        // Input used up with room left over: the decoder has given all it holds.
        if (rc != LZMA_OK || (ls.avail_in == 0 && ls.avail_out > 0)) break;
    }
    lzma_end(&ls);
    out.resize(produced);
    return produced > 0;
}

}  // namespace

SwfContainerStatus DecodeSwfContainer(const std::uint8_t* data, std::size_t size,
                                      SwfContainer& out) {
    out = SwfContainer{};
    if (size < 3 || data[1] != 'W' || data[2] != 'S') return SwfContainerStatus::NotAMovie;
    char kind = static_cast<char>(data[0]);
    if (kind != 'F' && kind != 'C' && kind != 'Z') return SwfContainerStatus::NotAMovie;
    if (size < 8) return SwfContainerStatus::Damaged;
    out.version = data[3];
    std::size_t expected = ExpectedBodySize(LittleEndian32(data + 4));
    bool ok = false;
    if (kind == 'F') {
        // The declared length may be wrong in either direction; the bytes present are the truth.
        std::size_t n = std::min(size - 8, kSwfMaxMovieBytes);
        out.body.assign(data + 8, data + 8 + n);
        ok = n > 0;
    } else if (kind == 'C') {
        ok = InflateBody(data + 8, size - 8, expected, out.body);
    } else {
        ok = DecodeLzmaBody(data, size, expected, out.body);
    }
    return ok ? SwfContainerStatus::Ok : SwfContainerStatus::Damaged;
}

bool ReadSwfHeader(const std::vector<std::uint8_t>& body, SwfHeader& out) {
    SwfReader r(body.data(), body.size());
    out.stage = r.Rect();
    out.frameRate88 = r.U16();
    out.frameCount = r.U16();
    out.tagsOffset = r.Position();
    return !r.Failed();
}

bool ReadSwfStageInfo(const std::uint8_t* data, std::size_t size, SwfStageInfo& out) {
    out = SwfStageInfo{};
    SwfContainer container;
    SwfContainerStatus status = DecodeSwfContainer(data, size, container);
    if (status == SwfContainerStatus::NotAMovie) return true;
    if (status != SwfContainerStatus::Ok) return false;
    SwfHeader header;
    if (!ReadSwfHeader(container.body, header)) return false;
    out.isMovie = true;
    out.frameRate = header.frameRate88 >> 8;
    out.width = static_cast<unsigned>(std::max(header.stage.xMax, 0) / 20);
    out.height = static_cast<unsigned>(std::max(header.stage.yMax, 0) / 20);
    return true;
}

bool ReadSwfFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff len = in.tellg();
    if (len < 0 || static_cast<std::uint64_t>(len) > kSwfMaxMovieBytes + 8) return false;
    in.seekg(0);
    out.resize(static_cast<std::size_t>(len));
    in.read(reinterpret_cast<char*>(out.data()), len);
    return static_cast<bool>(in);
}
