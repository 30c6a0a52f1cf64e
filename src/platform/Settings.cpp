#include "platform/Settings.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include <sys/stat.h>

#include "platform/IniGroups.h"
#include "platform/ReplaceFile.h"
#include "platform/WindowPositionCode.h"

namespace {

// The file's text as UTF-8, whatever its byte-order mark says. Characters no UTF-8 can hold (a
// UTF-32 value past U+10FFFF, a lone surrogate) become U+FFFD: kept, the library could not write
// the file back.
std::string SettingsTextAsUtf8(const std::string& bytes) {
    wxString text(bytes.data(), wxConvAuto(), bytes.size());
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) *it = wxUniChar(0xFFFD);
    }
    return text.utf8_string();
}

const char* const kGroup = "/Player";
const wxString kRecentGroup = "/Recent";
constexpr std::size_t kRecentFileCount = 10;
const char* const kVolume = "Volume";
const char* const kSizePercent = "WinSizePer";
const char* const kWindowBlock = "Window";
const char* const kWindowX = "telvo-x";
const char* const kWindowY = "telvo-y";
const char* const kShadow = "CommentShadowSize";
const wxString kCommentsGroup = "/Comments";

// The keys of group "Comments": numbers with their range, switches stored as 0 or 1.
struct CommentIntKey {
    const char* key;
    int min;
    int max;
    int CommentChoices::*field;
};
const CommentIntKey kCommentIntKeys[] = {
    {"MaxScrollPerSecond", 0, 1000, &CommentChoices::maxScrollPerSecond},
    {"DurationMs", 1000, 10000, &CommentChoices::durationMs},
    {"Opacity", 0, 100, &CommentChoices::opacityPercent},
    {"ShadowOpacity", 0, 100, &CommentChoices::shadowOpacityPercent},
    {"SizePercent", 50, 200, &CommentChoices::sizePercent},
};
struct CommentBoolKey {
    const char* key;
    bool CommentChoices::*field;
};
const CommentBoolKey kCommentBoolKeys[] = {
    {"DropAtRandom", &CommentChoices::dropAtRandom},
    {"MergeRepeats", &CommentChoices::mergeRepeats},
    {"SizeFollowsPicture", &CommentChoices::sizeFollowsPicture},
    {"NgIgnoreCaseAndWidth", &CommentChoices::ngIgnoreCaseAndWidth},
};

const char* const kCommentListShown = "/Comments/ListShown";
const char* const kCommentListWidth = "/Comments/ListWidth";
constexpr int kCommentListDefaultWidth = 400;
constexpr int kCommentListMinWidth = 200;
constexpr int kCommentListMaxWidth = 1000;

// Ten times the video's size; the buttons offer at most two.
constexpr int kMaxSizePercent = 1000;

std::string ChooseFile(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path preferred = fs::path(folder) / "Kelderwick.ini";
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
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

int ReadInt(const wxFileConfig& config, const wxString& key, int fallback) {
    wxString text;
    if (!config.Read(key, &text)) return fallback;
    return ParseInt32(text).value_or(fallback);
}

CommentChoices ReadCommentChoices(const wxFileConfig& config) {
    const CommentChoices defaults;
    CommentChoices choices;
    for (const CommentIntKey& k : kCommentIntKeys) {
        const int value = ReadInt(config, kCommentsGroup + "/" + k.key, defaults.*k.field);
        choices.*k.field = std::clamp(value, k.min, k.max);
    }
    for (const CommentBoolKey& k : kCommentBoolKeys) {
        choices.*k.field =
            ReadInt(config, kCommentsGroup + "/" + k.key, defaults.*k.field ? 1 : 0) > 0;
    }
    return choices;
}

// Only what differs from the default, or was in the file already, so that a file this run did
// not change keeps its bytes.
void WriteCommentChoices(wxFileConfig& config, const CommentChoices& choices) {
    const CommentChoices defaults;
    const auto write = [&config](const char* key, long value, bool isDefault) {
        const wxString path = kCommentsGroup + "/" + key;
        if (!isDefault || config.HasEntry(path)) config.Write(path, value);
    };
    for (const CommentIntKey& k : kCommentIntKeys) {
        write(k.key, choices.*k.field, choices.*k.field == defaults.*k.field);
    }
    for (const CommentBoolKey& k : kCommentBoolKeys) {
        write(k.key, choices.*k.field ? 1 : 0, choices.*k.field == defaults.*k.field);
    }
}

void SayOnStderr(const std::string& path, const char* text) {
    std::fprintf(stderr, "telvo: %s: %s\n", path.c_str(), text);
}

// While the file is parsed: the library's complaints about lines it cannot read ("'=' expected")
// would reach the player's log, which shows them in a box. The line is skipped either way; the
// first complaint goes to stderr with a count of the rest.
class ParseComplaints : public wxLog {
  public:
    explicit ParseComplaints(std::string path)
        : m_path(std::move(path)), m_previous(wxLog::SetActiveTarget(this)) {}
    ~ParseComplaints() override {
        wxLog::SetActiveTarget(m_previous);
        if (m_count == 0) return;
        std::string text = m_first + "; line skipped";
        if (m_count > 1) text += " (and " + std::to_string(m_count - 1) + " more)";
        SayOnStderr(m_path, text.c_str());
    }

  protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override {
        if (m_count++ > 0) return;
        // The library names the file it was given, which is none here: "file '', line 3: ...".
        m_first = message.utf8_string();
        const std::string unnamed = "file '', ";
        if (m_first.compare(0, unnamed.size(), unnamed) == 0) m_first.erase(0, unnamed.size());
        if (!m_first.empty() && m_first.back() == '.') m_first.pop_back();
    }

  private:
    std::string m_path;
    wxLog* m_previous;
    std::string m_first;
    int m_count = 0;
};

// Whole file into *bytes; false when it cannot be opened or read, or is over the bound (then
// *tooLarge is set and nothing is read).
bool ReadWholeFile(const std::string& path, std::string* bytes, bool* tooLarge) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in.is_open()) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    if (static_cast<std::uintmax_t>(size) > kMaxSettingsFileBytes) {
        *tooLarge = true;
        return false;
    }
    in.seekg(0);
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return false;
    *bytes = contents.str();
    return true;
}

}  // namespace

Settings::Settings(std::string folder) : m_folder(std::move(folder)) {}

Settings::~Settings() = default;

void Settings::OpenConfig() {
    m_path = ChooseFile(m_folder);
    m_unreadable = false;
    m_readOnly = false;
    // A save killed half-way leaves its replacement behind; the file itself is still whole.
    std::error_code ec;
    std::filesystem::remove(ReplacementFileName(m_path), ec);
    std::string bytes;
    if (std::filesystem::exists(m_path, ec)) {
        bool tooLarge = false;
        m_unreadable = !ReadWholeFile(m_path, &bytes, &tooLarge);
        if (tooLarge) SayOnStderr(m_path, "over 1 MiB, not a settings file; defaults used");
        // No write permission for anyone is the user's own way of keeping the file as it is
        // (asked by mode, since root may write anything).
        struct stat info {};
        m_readOnly =
            !m_unreadable && stat(m_path.c_str(), &info) == 0 && (info.st_mode & 0222) == 0;
    }
    OpenConfigFromText(bytes);
}

void Settings::OpenConfigFromText(const std::string& bytes) {
    const std::string merged = MergeRepeatedIniGroups(SettingsTextAsUtf8(bytes));
    // Built from the bytes rather than the file name, so that nothing but Save ever writes the
    // file (the library's own flush removes the old file before renaming the new one in).
    wxMemoryInputStream stream(merged.data(), merged.size());
    {
        ParseComplaints complaints(m_path.empty() ? std::string("settings") : m_path);
        m_config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
    }
    m_config->SetExpandEnvVars(false);
    m_config->SetPath(kGroup);
}

void Settings::Load() {
    OpenConfig();
    ReadValues();
}

void Settings::LoadText(const std::string& bytes) {
    m_path.clear();
    m_unreadable = false;
    m_readOnly = false;
    OpenConfigFromText(bytes);
    ReadValues();
}

void Settings::ReadValues() {
    const wxFileConfig& config = *m_config;

    volume = std::clamp(ReadInt(config, kVolume, 100000) / 1000, 0, 100);
    // A factor typed by hand (2147483647 %) would ask for a window no screen shows; the picture
    // itself is fitted to the screen when a video opens.
    const int percent = ReadInt(config, kSizePercent, 100);
    scale = std::clamp(percent, -kMaxSizePercent, kMaxSizePercent) / 100.0;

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

    commentShadow = ReadInt(config, kShadow, 1) > 0;

    recentFiles.clear();
    for (std::size_t i = 1; i <= kRecentFileCount; ++i) {
        wxString file;
        if (config.Read(kRecentGroup + wxString::Format("/File%d", int(i)), &file) &&
            !file.empty()) {
            recentFiles.push_back(file.utf8_string());
        }
    }

    comments = ReadCommentChoices(config);
    ReadCommentListValues();
}

void Settings::ReadCommentListValues() {
    const wxFileConfig& config = *m_config;
    commentListShown = ReadInt(config, kCommentListShown, 0) > 0;
    commentListWidth = std::clamp(ReadInt(config, kCommentListWidth, kCommentListDefaultWidth),
                                  kCommentListMinWidth, kCommentListMaxWidth);
}

// A value still at its default is written only over one the file already holds, so a file
// of a player that never showed the list stays as it was.
void Settings::WriteCommentListValues() {
    wxFileConfig& config = *m_config;
    if (commentListShown || config.HasEntry(kCommentListShown)) {
        config.Write(kCommentListShown, commentListShown ? 1L : 0L);
    }
    if (commentListWidth != kCommentListDefaultWidth || config.HasEntry(kCommentListWidth)) {
        config.Write(kCommentListWidth, static_cast<long>(commentListWidth));
    }
}

bool Settings::Save() {
    if (!m_config) OpenConfig();
    if (m_unreadable) {
        m_config.reset();
        return false;
    }
    if (m_readOnly) {
        SayOnStderr(m_path, "read-only, settings of this run not saved");
        m_config.reset();
        return false;
    }
    std::string bytes;
    if (!SavedText(&bytes)) return false;
    if (ReplaceFileContents(m_path, bytes)) return true;
    // The old file is still whole; only this run's changes are lost.
    SayOnStderr(m_path,
                "could not be written (folder read-only or disk full?); settings of "
                "this run not saved, the file is unchanged");
    return false;
}

bool Settings::SavedText(std::string* bytes) {
    if (!m_config) OpenConfigFromText(std::string());
    wxFileConfig& config = *m_config;
    config.SetPath(kGroup);
    config.Write(kVolume, static_cast<long>(volume) * 1000);
    // Rounded, not truncated: 29 read as 0.29 would otherwise come back as 28.
    config.Write(kSizePercent, std::lround(scale * 100.0));
    config.Write(kWindowX, static_cast<long>(windowX));
    config.Write(kWindowY, static_cast<long>(windowY));
    config.Write(kShadow, commentShadow ? 1L : 0L);
    config.DeleteGroup(kRecentGroup);
    for (std::size_t i = 0; i < recentFiles.size() && i < kRecentFileCount; ++i) {
        config.Write(kRecentGroup + wxString::Format("/File%d", int(i + 1)),
                     wxString::FromUTF8(recentFiles[i]));
    }
    WriteCommentChoices(config, comments);
    WriteCommentListValues();

    wxMemoryOutputStream out;
    const bool serialised = config.Save(out, wxConvUTF8);
    m_config.reset();
    if (!serialised) return false;

    bytes->assign(static_cast<std::size_t>(out.GetSize()), '\0');
    out.CopyTo(bytes->data(), bytes->size());
    return true;
}
