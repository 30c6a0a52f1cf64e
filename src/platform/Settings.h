#pragma once
// The four things the player remembers between runs (volume, size factor, window position,
// comment shadow), kept in group "Player" of an ini file in the program folder, with the recent
// files and the comment choices in groups of their own. Loaded once when the main window is
// built, saved once when it closes. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/CommentChoices.h"

class wxFileConfig;

// A settings file is a few hundred bytes; a larger one is not read (nor written over), so a
// stray huge file cannot hold up the start.
constexpr std::uintmax_t kMaxSettingsFileBytes = 1u << 20;

class Settings {
  public:
    // folder: where Kelderwick.ini or telvo.ini is looked for (the program folder in the player,
    // a temporary folder in tests).
    explicit Settings(std::string folder);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Reads the file into the fields below; a missing file or key leaves that field's default,
    // and so does a value out of range (volume outside 0..100 %, a size factor beyond ten times
    // either way is clamped). A repeated group or key reads as one, the last value winning. A
    // replacement left by a save that was killed is removed first. A file over
    // kMaxSettingsFileBytes is neither read nor later written; stderr says so.
    void Load();

    // Load's reading from the text of a file instead, for tests and fuzzing; Save is then not
    // allowed (there is no file), SavedText is.
    void LoadText(const std::string& bytes);

    // Writes the fields below into the file read by Load, keeping every other group and key, and
    // closes it. The old file is replaced in one step, never left half-written. Returns false when
    // the file could not be written (read-only folder, full disk): this run's settings are lost,
    // which is all that happens. A file the user made read-only is left alone and stderr says
    // so once.
    bool Save();

    // The text Save would write, from the fields below and the text read; closes it like Save.
    bool SavedText(std::string* bytes);

    // The file Load reads and Save writes: Kelderwick.ini when that exists, otherwise telvo.ini.
    const std::string& FilePath() const { return m_path; }

    int volume = 100;           // percent 0..100 as the volume slider shows it
    double scale = 1.0;         // picture size relative to the video; negative: full screen
    bool commentShadow = true;  // comments drawn with a shadow
    int windowX = -1;           // screen pixels of the window's left edge; -1: none stored
    int windowY = -1;           // top edge; -1: none stored
    // Files opened lately, newest first (UTF-8 paths), kept in a group of their own ("Recent",
    // keys "File1".."File10") that readers knowing only "Player" pass over.
    std::vector<std::string> recentFiles;
    CommentChoices comments;

    // The comment list beside the picture, in group "Comments" (keys "ListShown", "ListWidth"),
    // which readers knowing only "Player" pass over.
    bool commentListShown = false;
    int commentListWidth = 400;  // pixels; a stored width is clamped to 200..1000

  private:
    void OpenConfig();
    void OpenConfigFromText(const std::string& bytes);
    void ReadValues();
    void ReadCommentListValues();
    void WriteCommentListValues();

    std::string m_folder;
    std::string m_path;
    std::unique_ptr<wxFileConfig> m_config;
    // The file exists but could not be read: writing ours over it would throw its other keys away.
    bool m_unreadable = false;
    // The file is there but we may not write it (mode 0444 on a writable folder).
    bool m_readOnly = false;
};
