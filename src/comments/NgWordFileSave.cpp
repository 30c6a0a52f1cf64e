#include "comments/NgWordFileSave.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "comments/NgWordFileText.h"
#include "platform/ReplaceFile.h"

namespace {

bool IsLineBreak(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}

void AppendUtf16Le(std::string& out, const std::u16string& units) {
    for (char16_t unit : units) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
}

void AppendUtf8(std::string& out, const std::u16string& units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

struct FileLayout {
    bool utf16 = true;
    std::u16string lineBreak = u"\r\n";
    bool endsWithLineBreak = true;
};

FileLayout LayoutOf(std::string_view bytes) {
    FileLayout layout;
    if (bytes.empty()) return layout;
    // The reader's own rule decides the encoding, so what is added reads as the rest does.
    layout.utf16 = IsUtf16NgWordFileText(bytes);
    const std::vector<char16_t> units = DecodeNgWordFileText(bytes);
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u'\r') {
            layout.lineBreak = i + 1 < units.size() && units[i + 1] == u'\n' ? u"\r\n" : u"\r";
            break;
        }
        if (units[i] == u'\n') {
            layout.lineBreak = u"\n";
            break;
        }
    }
    layout.endsWithLineBreak = units.empty() || IsLineBreak(units.back());
    return layout;
}

bool ReadBytes(const std::string& path, std::string* bytes, bool* exists) {
    std::error_code ec;
    *exists = std::filesystem::exists(path, ec);
    if (!*exists) return !ec;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return false;
    *bytes = contents.str();
    return true;
}

}  // namespace

std::string NgUserLine(std::string_view userId) {
    return "0," + std::string(userId);
}

std::string NgWordLine(std::string_view word) {
    return "1," + std::string(word);
}

std::string NgPatternLine(std::string_view pattern) {
    return "re," + std::string(pattern);
}

std::string AppendNgWordFileLines(std::string_view bytes, const std::vector<std::string>& lines) {
    const FileLayout layout = LayoutOf(bytes);
    // Every line as UTF-16 first; only the encoding differs at the end.
    std::u16string added;
    if (!layout.endsWithLineBreak && !lines.empty()) added += layout.lineBreak;
    for (const std::string& line : lines) {
        const std::vector<char16_t> units = DecodeNgWordFileText(line);
        added.append(units.begin(), units.end());
        added += layout.lineBreak;
    }
    std::string out(bytes.empty() ? std::string_view("\xFF\xFE") : bytes);
    if (layout.utf16) {
        if (out.size() % 2 != 0) out.pop_back();
        AppendUtf16Le(out, added);
    } else {
        AppendUtf8(out, added);
    }
    return out;
}

bool AppendToNgWordFile(const std::string& path, const std::vector<std::string>& lines) {
    std::string old;
    bool exists = false;
    if (!ReadBytes(path, &old, &exists)) return false;
    if (exists && !ReplaceFileContents(path + ".bak", old)) return false;
    return ReplaceFileContents(path, AppendNgWordFileLines(old, lines));
}
