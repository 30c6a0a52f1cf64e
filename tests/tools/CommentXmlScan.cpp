/*
 * Turns XML bytes into lists of root children by running expat with three callbacks that share one
 * ScanState, and converts between UTF-8, UTF-16LE and code points. The start handler stores a
 * child and points the state at it, the text handler appends to it, and the end handler lets go of
 * it. A parse error is reported in the result, next to whatever was read before it.
 */
#include "CommentXmlScan.h"

#include <expat.h>

#include <fstream>
#include <sstream>

namespace {

// depth is the number of open elements: 1 directly inside the root, 2 directly inside one of its
// children.
struct ScanState {
    ScannedCommentFile* file;
    int depth = 0;
    ScannedElement* current = nullptr;  // the root child being read, if it is one we keep
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ScanState*>(data);
    const std::string element = name;
    ++state->depth;
    if (state->depth == 1) {
        state->file->rootName = element;
        return;
    }
    // current stays set here, so text after a nested element still reaches the root child:
    // "a<b>x</b>c" is kept as "ac".
    if (state->depth > 2) {
        if (element == "chat") ++state->file->nestedChats;
        return;
    }
    std::vector<ScannedElement>* into = nullptr;
    if (element == "chat") into = &state->file->chats;
    if (element == "thread") into = &state->file->threads;
    if (element == "view_counter") into = &state->file->viewCounters;
    // Other root children leave current null, which makes OnText drop their text.
    if (!into) return;
    into->emplace_back();
    // expat passes names and values alternately and ends the array with a null pointer.
    for (int i = 0; attributes[i]; i += 2)
        into->back().attributes[attributes[i]] = attributes[i + 1];
    state->current = &into->back();
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    auto* state = static_cast<ScanState*>(data);
    // Has to come before the decrement, while depth still tells that a root child is closing.
    if (state->depth == 2) state->current = nullptr;
    --state->depth;
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ScanState*>(data);
    // Appends because expat may deliver one run of text in several pieces, and passes the length
    // because they are not null-terminated.
    if (state->depth == 2 && state->current) state->current->text.append(text, length);
}

}  // namespace

ScannedCommentFile ScanCommentXml(const std::string& bytes) {
    ScannedCommentFile file;
    ScanState state{&file};
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    // Vectors grow while reading; pointers into them are only held between start and end of
    // one root child, during which that vector gets no new element.
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) ==
        XML_STATUS_OK) {
        file.wellFormed = true;
    } else {
        // The message and line come from the parser, so they are fetched before it is freed.
        std::ostringstream error;
        error << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
              << XML_GetCurrentLineNumber(parser);
        file.error = error.str();
    }
    XML_ParserFree(parser);
    return file;
}

// Binary mode keeps BOM and CRLF bytes as they are on disk. A file that can't be opened gives an
// empty string.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<char32_t> CodePoints(const std::string& utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length == 1 || i + length > utf8.size()) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. For E3 81 82 the mask is 0x0F, leaving 3; the
        // next two bytes add 6 bits each, giving 0x3042.
        char32_t cp = lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        out.push_back(cp);
        i += length;
    }
    return out;
}

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Utf16LeToUtf8(const std::string& bytes, bool& ok) {
    ok = bytes.size() % 2 == 0;
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t unit =
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                                 (static_cast<unsigned char>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2 then
                // skips the low half.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                ok = false;
            }
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            ok = false;
        }
        // A lone surrogate is encoded as well, so the output is only valid UTF-8 when ok is true.
        AppendUtf8(out, unit);
    }
    return out;
}
