/*
 * Builds the bytes of an NG file from lists of user ids and words. The whole text is put together
 * in UTF-8 first and converted in one pass at the end. The converter checks a sequence completely
 * before it emits a code point, and code units are written low byte first by hand, so the host's
 * byte order plays no part.
 */
#include "NgWordFile.h"

#include <cstdint>

namespace {

void AppendUnit(std::string& out, std::uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

// Above 0xFFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and
// then 0xDE00.
void AppendCodePoint(std::string& out, std::uint32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        AppendUnit(out, 0xD800 + (cp >> 10));
        AppendUnit(out, 0xDC00 + (cp & 0x3FF));
    } else {
        AppendUnit(out, cp);
    }
}

// Length of the UTF-8 sequence that starts with lead, 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // Bytes 0x80 to 0xC1 fall through to 0: they are continuation bytes, or leads that could only
    // start an overlong form.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

std::string Utf8ToUtf16Le(const std::string& utf8) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = SequenceLength(lead);
        if (length == 0 || i + length > utf8.size()) {
            AppendCodePoint(out, kReplacement);
            ++i;
            continue;
        }
        // Drops the length marker bits of the lead: for length 3 the mask is 0xFF >> 4 = 0x0F.
        std::uint32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, below the 0x800
        // that three bytes require.
        const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && cp >= minimum[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!valid) {
            AppendCodePoint(out, kReplacement);
            // Moves on by one byte only, so good characters after a broken lead survive: E3 41 42
            // gives U+FFFD, A, B.
            ++i;
            continue;
        }
        AppendCodePoint(out, cp);
        i += length;
    }
    return out;
}

std::string EncodeNgWordFile(const NgEntries& entries) {
    std::string text;
    for (const std::string& id : entries.userIds) text += "0," + id + "\r\n";
    for (const std::string& word : entries.words) text += "1," + word + "\r\n";
    // The mark is already UTF-16LE, so it is added after the conversion.
    return "\xFF\xFE" + Utf8ToUtf16Le(text);
}
