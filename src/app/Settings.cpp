/*
 * Loads and saves the player's settings as an INI file, working on a wxFileConfig held in memory.
 * Load parses the file, fills the fields and keeps the config open; Save writes the fields into
 * that same config, so keys it does not manage are carried over, then serialises it and replaces
 * the file. Each Save drops the config, so the next one parses the file again first. A file that
 * exists but could not be read makes Save fail instead of overwriting it.
 */
#include "app/Settings.h"

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/ReplaceFile.h"
#include "app/WindowPositionCode.h"

namespace {

const char* const kGroup = "/Player";
const wxString kRecentGroup = "/Recent";
constexpr std::size_t kRecentFileCount = 10;
const char* const kVolume = "Volume";
const char* const kSizePercent = "WinSizePer";
const char* const kWindowBlock = "Window";
const char* const kWindowX = "telvo-x";
const char* const kWindowY = "telvo-y";
const char* const kShadow = "CommentShadowSize";

std::string ChooseFile(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path preferred = fs::path(folder) / "Kelderwick.ini";
    // With ec passed, a failed lookup counts as absent instead of throwing. The fallback path is
    // returned whether or not that file exists.
    if (fs::exists(preferred, ec)) return preferred.string();
    return (fs::path(folder) / "telvo.ini").string();
}

// Whole-string 32-bit integer, spaces around allowed; anything else is "not a number".
std::optional<int> ParseInt32(const wxString& text) {
    const std::string s = text.ToStdString();
    const char* begin = s.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (*begin == '\0') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    while (*end == ' ' || *end == '\t') ++end;
    // errno catches numbers too big for long long, the limits those too big for int: 3000000000
    // parses but is refused. Text without digits leaves end on its first character, so it fails
    // too.
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// A missing key and a malformed value both give the fallback.
int ReadInt(const wxFileConfig& config, const char* key, int fallback) {
    wxString text;
    if (!config.Read(key, &text)) return fallback;
    return ParseInt32(text).value_or(fallback);
}

}  // namespace

Settings::Settings(std::string folder) : m_folder(std::move(folder)) {}

Settings::~Settings() = default;

void Settings::OpenConfig() {
    m_path = ChooseFile(m_folder);
    m_unreadable = false;
    std::string bytes;
    std::error_code ec;
    if (std::filesystem::exists(m_path, ec)) {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream contents;
        if (in.is_open()) contents << in.rdbuf();
        // A missing file is not unreadable, so a first Save can create it.
        m_unreadable = !in.is_open() || in.bad();
        bytes = contents.str();
    }
    // Built from the bytes rather than the file name, so that nothing but Save ever writes the
    // file (the library's own flush removes the old file before renaming the new one in).
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    m_config = std::make_unique<wxFileConfig>(stream, wxConvAuto());
    m_config->SetExpandEnvVars(false);
    m_config->SetPath(kGroup);
}

void Settings::Load() {
    OpenConfig();
    const wxFileConfig& config = *m_config;

    // Stored in thousandths and cut to whole units: 55500 loads as 55 and is saved as 55000.
    volume = ReadInt(config, kVolume, 100000) / 1000;
    scale = ReadInt(config, kSizePercent, 100) / 100.0;

    wxString block;
    config.Read(kWindowBlock, &block, wxString());
    if (!block.empty()) {
        const WindowPosition position = DecodeWindowPosition(block.ToStdString(wxConvUTF8));
        windowX = position.x;
        windowY = position.y;
    } else {
        windowX = ReadInt(config, kWindowX, -1);
        windowY = ReadInt(config, kWindowY, -1);
    }

    // Any positive number means on; Save then writes 1.
    commentShadow = ReadInt(config, kShadow, 1) > 0;

    recentFiles.clear();
    for (std::size_t i = 1; i <= kRecentFileCount; ++i) {
        wxString file;
        if (config.Read(kRecentGroup + wxString::Format("/File%d", int(i)), &file) &&
            !file.empty()) {
            recentFiles.push_back(file.utf8_string());
        }
    }
}

bool Settings::Save() {
    if (!m_config) OpenConfig();
    if (m_unreadable) {
        // Dropping the config makes the next Save read the file again, so it can succeed once the
        // file is readable.
        m_config.reset();
        return false;
    }
    wxFileConfig& config = *m_config;
    config.SetPath(kGroup);
    config.Write(kVolume, static_cast<long>(volume) * 1000);
    // Rounded, not truncated: 29 read as 0.29 would otherwise come back as 28.
    config.Write(kSizePercent, std::lround(scale * 100.0));
    config.Write(kWindowX, static_cast<long>(windowX));
    config.Write(kWindowY, static_cast<long>(windowY));
    config.Write(kShadow, commentShadow ? 1L : 0L);
    // Cleared first, so that a list shrunk from five files to three leaves no File4 or File5
    // behind.
    config.DeleteGroup(kRecentGroup);
    for (std::size_t i = 0; i < recentFiles.size() && i < kRecentFileCount; ++i) {
        config.Write(kRecentGroup + wxString::Format("/File%d", int(i + 1)),
                     wxString::FromUTF8(recentFiles[i]));
    }

    wxMemoryOutputStream out;
    const bool serialised = config.Save(out, wxConvUTF8);
    m_config.reset();
    if (!serialised) return false;

    std::string bytes(static_cast<std::size_t>(out.GetSize()), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return ReplaceFileContents(m_path, bytes);
}
