#pragma once
// telvo's only top-level window: the picture on top; below it the play and stop buttons, the
// status line with the shadow, comment, window and lock buttons, and the seek and volume sliders
// (or a radio panel in the volume slider's place). The constructor builds all of it; the
// controls' events turn into named commands in MainFrameCommands.cpp, which live in
// MainFramePlayback.cpp and MainFrameControls.cpp. What plays, the reference point, the playback
// number and the two threads are Playback's; the fields below of those names are views of it.
// GUI thread only.
// The comment list, when shown, stands beside all of it (MainFrameCommentList.cpp).

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CommentEngine.h"
#include "media/MediaOpenFailure.h"
#include "media/Playback.h"
#include "platform/MessagePresenter.h"
#include "platform/Settings.h"
#include "platform/TickCount.h"
#include "ui/CommentListPanel.h"
#include "ui/NgEditorWindow.h"
#include "ui/Panel.h"
#include "ui/PictureMenu.h"
#include "ui/SkinImages.h"

class MediaCtrl;
class MovieKeyRelay;
class PositionFlash;
class wxContextMenuEvent;
class wxDialog;

// Window ids of the controls the commands go by. "1.5" is 1038 and "2.0" 1037, against their
// order on screen.
enum : wxWindowID {
    ID_PLAY = 1026,
    ID_STOP = 1027,
    ID_SEEK = 1028,
    ID_VOLUME = 1029,
    ID_COMMENT = 1030,
    ID_COMMENT_NONE = 1031,
    ID_COMMENT_100 = 1032,
    ID_COMMENT_200 = 1033,
    ID_WINDOW = 1034,
    ID_SIZE_10 = 1036,
    ID_SIZE_20 = 1037,
    ID_SIZE_15 = 1038,
    ID_SIZE_FULL = 1039,
    ID_LOCK = 1041,
    ID_SHADOW = 1042,
};

// Where the frame finds its files and how it tells and times things. Empty folders mean the
// player's own (ProgramFolder(), SkinFolders()); null pointers mean the real message box and the
// real tick count. Tests pass temporary folders, a message recorder and a manual clock, which
// must outlive the frame.
struct MainFrameSetup {
    std::string programFolder;  // settings file and NGword.ini
    std::string skinFolder;     // the button pictures
    MessagePresenter* messages = nullptr;
    const TickSource* clock = nullptr;
    // Asks the user for a video to open (empty: cancelled); empty means the real open dialog.
    std::function<wxString(wxWindow* parent)> chooseVideo;
    // Shows the picture's menu on the panel and lets the user choose; empty means the real
    // pop-up menu. Tests choose an item from the menu built for the real click.
    std::function<void(wxWindow* panel, wxMenu& menu)> popUpMenu;
};

class MainFrame : public wxFrame,
                  private PanelOwner,
                  private PlaybackWindow,
                  private CommentListOwner,
                  private NgEditorOwner {
  public:
    explicit MainFrame(const wxString& title, const MainFrameSetup& setup = MainFrameSetup());
    ~MainFrame() override;

    // Takes the values to keep from the controls (volume slider, size factor, window position,
    // the engine's shadow flag) and writes the settings file. False when it could not be written;
    // this run's settings are then lost and nothing else happens.
    bool SaveSettings();

    // Takes the playback reference point: the active backend's position (ms), then the tick
    // count. Comments are timed from it.
    void TakeSyncPoint();

    // ---- Commands (MainFramePlayback.cpp) ----
    // Opens the video in the video path and plays it when stopped, resumes when paused, pauses
    // when playing.
    void PlayOrPause();
    // Stops the video, ends the playback threads, clears the comments and resets the seek slider
    // and the play button. The video path stays, so the next play opens it again. session names
    // the playback to stop: 0 the current one; an earlier one's number stops nothing.
    void StopPlayback(long session = 0);
    // The play and stop buttons (MainFrameCommands.cpp): PlayOrPause, and StopPlayback for the
    // session the click carries as its extra long (0 for a real click).
    void OnPlay(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    // A path handed over by a second start of the player: stop, then open and play path.
    void OpenHandedOverPath(const wxString& path);
    void SetVideoPath(const wxString& path) { m_path = path; }
    // Stops what plays, then opens and plays path (the open dialog, a recent file, a drop).
    void OpenFile(const wxString& path);
    // The open dialog (Ctrl+O, Open… in the picture's menu); plays the chosen file.
    void ShowOpenDialog();
    // What the picture's right-click menu shows now.
    PictureMenuState MenuState() const;
    // Takes new comment display choices (MainFrameCommentChoices.cpp): they become the settings'
    // group "Comments" and are applied to the open video at once, its comments loaded again when
    // the density, duration or size changed.
    void ApplyCommentChoices(const CommentChoices& choices);
    // The window with every comment display choice, opened (or raised) from the menu.
    wxDialog* ShowCommentChoicesWindow();
    // The NG lists window (MainFrameNgEditor.cpp), opened (or raised) from the menu or the N key.
    NgEditorWindow* ShowNgEditor();
    const wxString& GetVideoPath() const { return m_path; }
    // Both playback threads exist (between a play and the next pause or stop).
    bool ThreadsRunning() const { return m_playback.ThreadsRunning(); }
    std::int64_t GetSyncPosition() const { return m_syncPosition; }
    MovieThread* GetMovieThread() const { return m_movieThread.get(); }
    StatusThread* GetStatusThread() const { return m_statusThread.get(); }

    // For start-up, the repaint thread and tests.
    Settings& GetSettings() { return m_settings; }
    Panel* GetPicturePanel() const { return m_panel; }
    MediaCtrl* GetActiveMedia() const { return m_media; }
    CommentEngine& GetEngine() { return m_engine; }
    double GetSizeFactor() const { return m_sizeFactor; }
    CommentListPanel* GetCommentList() const { return m_commentList; }
    int GetPaintInterval() const { return m_paintInterval.load(std::memory_order_relaxed); }

  private:
    // PanelOwner: what the picture panel reads while painting.
    MediaCtrl* ActiveMedia() const override { return m_media; }
    CommentEngine& Engine() override { return m_engine; }
    std::uint64_t SyncTick() const override { return m_syncTick; }
    std::int64_t SyncPosition() const override { return m_syncPosition; }
    void SetPaintInterval(int ms) override { m_paintInterval.store(ms, std::memory_order_relaxed); }

    void CreateMediaControls();
    void CreateControls();
    void CreateRadioPanels();
    void SelectSizeRadio();
    void BuildSizers();
    void LoadNgWords();

    // PlaybackWindow: the window's steps of opening a file (MainFramePlayback.cpp).
    void ActiveControlChosen() override;
    void ShowOpenFailure(const MediaOpenFailure& failure) override;
    bool AcceptsVideoSize(int width, int height) const override;
    PictureSize SizePicture(int width, int height, double& commentScale) override;
    void LoadComments(PictureSize pixels, double commentScale) override;

    // ---- Events (MainFrameCommands.cpp) ----
    void OnClose(wxCloseEvent& event);
    void OnCommentButton(wxCommandEvent& event);
    void OnWindowButton(wxCommandEvent& event);
    void OnLock(wxCommandEvent& event);
    void OnShadow(wxCommandEvent& event);
    void OnSeekTrack(wxScrollEvent& event);
    void OnSeekRelease(wxScrollEvent& event);
    void OnSeek(wxScrollEvent& event);
    void OnVolume(wxScrollEvent& event);
    void OnRadio(wxCommandEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // ---- Picture menu and its commands (MainFrameMenu.cpp) ----
    void OnPictureMenu(wxContextMenuEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void ChooseCommentLimit(int limit);
    void StepCommentLimit(int direction);
    void ToggleComments();
    void FlashPosition();
    void ShowAbout();
    // ---- NG entries from the picture (MainFrameNg.cpp) ----
    // Remembers the comment drawn under a right click at screen point at (none for a menu
    // opened from the keyboard), for the menu's NG items.
    void FindMenuComment(const wxPoint& at);
    void HideMenuCommentUser();
    void HideMenuCommentText();
    void ToggleNgIgnoreCaseAndWidth();
    // Takes the comments the lists now drop out of the loaded ones, shows the picture without
    // them, and adds line to the NG word file (its old contents kept as NGword.ini.bak).
    void ApplyNewNgEntry(const std::string& line);
    // Rewrites the NG word file without removed and with added lines (RewriteNgWordFile); on a
    // failure stderr says so. Returns whether it was written.
    bool WriteNgWordFile(const std::vector<NgEntry>& removed,
                         const std::vector<std::string>& added);
    // Reads the open video's comment file again (comments an NG entry hid may come back) and
    // shows the picture with what it gives; nothing while no comments are loaded.
    void LoadOpenCommentsAgain();
    // After `hidden` comments left the loaded ones: the list and a paused picture without them.
    void ShowWithoutHidden(std::size_t hidden);
    std::string NgWordFilePath() const;
    // ---- The comment list beside the picture (MainFrameCommentList.cpp) ----
    void CreateCommentList();
    // The L key and the picture menu's item: the list's wanted state flips, then is placed.
    void ToggleCommentList();
    // Shows the list when it is wanted and the window is not full screen, hides it otherwise;
    // the window grows or shrinks by its width so the picture keeps its size.
    void PlaceCommentList();
    // The list's width while it is shown, else 0: what the picture leaves beside it.
    int CommentListWidthShown() const;
    // CommentListOwner
    std::optional<std::int64_t> PlayingTime() const override;
    void SeekToComment(const Comment& comment) override;
    void OnCommentChoicesMenu(wxCommandEvent& event);
    // NgEditorOwner (MainFrameNgEditor.cpp)
    const NgWordList& NgLists() const override { return m_engine.NgLists(); }
    std::string OpenCommentFile() const override;
    bool AddNgEntry(const NgEntry& entry) override;
    bool RemoveNgEntries(const std::vector<NgEntry>& entries) override;

    // ---- Commands (MainFramePlayback.cpp, MainFrameControls.cpp) ----
    // Opens the video path in the control its extension picks and sizes the window for it.
    bool OpenStopped(const wxString& extension);
    void KeepPictureAreaWhileHidden();
    // The picture for video at factor (> 0): the factor's size, scaled down to what the screen's
    // work area leaves beside the decorations and the control bar. factor becomes the scale the
    // comments take when the picture had to shrink.
    wxSize PictureForFactor(const wxSize& video, double& factor) const;
    void Resume();
    void Pause();
    void StartThreads();
    void StopThreads();
    // The seek slider's thumb: dragging pauses what plays (threads held), releasing resumes it.
    void DragSeekThumb(int seconds);
    void ReleaseSeekThumb();
    // A key for a playing movie that asked for it: true when the movie took it.
    bool GiveKeyToMovie(int keyCode, int character, bool shift);
    void ToggleStayOnTop();
    void ToggleShadow();
    void SetStayOnTop(bool on);
    void ShowPlayButton(bool playing);
    // While the comment file is read: the share read in the status line, repainting as it goes.
    void ShowCommentLoadProgress(std::uint64_t read, std::uint64_t total);
    bool IsFarLargerThanEveryScreen(const wxSize& video) const;
    void SeekToSecond(int seconds);
    void SetCommentLimit(int limit);
    void SetSizeMode(wxWindowID id);
    void ApplySizeFactor(double factor);
    void SwitchFullScreen(bool on);
    void TogglePanel(wxWindow* panel);
    void SetButtonPictures(wxBitmapButton* button, const wxString& normal, const wxString& hover);
    void ShowSeekStatus(int seconds);
    void ApplyVolume(int percent);
    // Keyboard: the same commands as the controls.
    void SeekBy(int seconds);
    void ChangeVolume(int percent);
    void SetVolumePercent(int percent);
    void ToggleMute();
    void ToggleFullScreen();

    // The picture a button shows for a skin name. A picture missing from the skin (or damaged)
    // becomes a blank one of the default skin's size, so the button keeps its place and its
    // click; such a button is also made with the toolkit's frame so it can still be seen.
    wxBitmapBundle ButtonPicture(const wxString& name, int fallbackSize) const;
    wxBitmapButton* MakeButton(wxWindowID id, const wxString& normal, const wxString& hover,
                               int fallbackSize);

    // Fields in the order the rest of the program relies on: members go in reverse, so the
    // engine and the skins are gone before the child windows (and the media backends) are.
    // The playback comes first: the views of it below are bound to it.
    Playback m_playback;
    MediaCtrl* const& m_media;
    MediaCtrl* const& m_flvMedia;
    MediaCtrl* const& m_swfMedia;
    const std::unique_ptr<MovieThread>& m_movieThread;
    const std::unique_ptr<StatusThread>& m_statusThread;
    const std::uint64_t& m_syncTick;
    const std::int64_t& m_syncPosition;
    // Written by the panel's paint, read by the repaint thread.
    std::atomic<int>& m_paintInterval;
    std::unique_ptr<MessagePresenter> m_ownMessages;
    std::unique_ptr<TickSource> m_ownClock;
    MessagePresenter& m_messages;
    const TickSource& m_clock;
    std::string m_programFolder;
    std::vector<std::string> m_skinFolders;
    std::function<wxString(wxWindow*)> m_chooseVideo;
    std::function<void(wxWindow*, wxMenu&)> m_popUpMenu;
    // The comment the picture's menu was opened on: copies, since the comment may go.
    struct MenuComment {
        bool found = false;
        std::string userId;
        std::string text;
    } m_menuComment;

    bool m_resumeAfterDrag = false;
    bool m_stayOnTop = true;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_mediaWidth = 0;
    int m_mediaHeight = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    SkinImages m_skins;
    Settings m_settings;
    double m_sizeFactor = 1.0;
    Panel* m_panel = nullptr;
    wxBitmapButton* m_playButton = nullptr;
    wxBitmapButton* m_stopButton = nullptr;
    wxBitmapButton* m_shadowButton = nullptr;
    wxBitmapButton* m_commentButton = nullptr;
    wxBitmapButton* m_windowButton = nullptr;
    wxBitmapButton* m_lockButton = nullptr;
    wxSlider* m_seekSlider = nullptr;
    wxSlider* m_volumeSlider = nullptr;
    wxStaticText* m_statusText = nullptr;
    wxBoxSizer* m_sliderRow = nullptr;
    wxPanel* m_commentPanel = nullptr;
    wxRadioButton* m_commentNoneRadio = nullptr;
    wxRadioButton* m_comment100Radio = nullptr;
    wxRadioButton* m_comment200Radio = nullptr;
    wxPanel* m_sizePanel = nullptr;
    wxRadioButton* m_size10Radio = nullptr;
    wxRadioButton* m_size15Radio = nullptr;
    wxRadioButton* m_size20Radio = nullptr;
    wxRadioButton* m_sizeFullRadio = nullptr;
    // GTK cannot clear a radio group; this never-shown member is selected instead when the
    // size factor matches no button.
    wxRadioButton* m_sizeNoneRadio = nullptr;
    CommentEngine m_engine;
    wxString m_path;
    wxBoxSizer* m_mainSizer = nullptr;
    // Buttons, status line and sliders below the picture; its height is the control bar's.
    wxBoxSizer* m_controlBar = nullptr;

    // The factor to go back to when full screen is left from the keyboard.
    double m_factorBeforeFullScreen = 1.0;
    // The volume that unmuting brings back.
    int m_volumeBeforeMute = 100;
    // The comment limit that showing the comments again ("c") brings back.
    int m_limitBeforeHiding = CommentEngine::kDefaultLimit;
    std::unique_ptr<PositionFlash> m_positionFlash;
    std::unique_ptr<MovieKeyRelay> m_movieKeys;  // key releases and focus loss for a movie
    // The picture and factor the comments were last loaded for, to load them again when a
    // display choice changes; no width: none loaded.
    PictureSize m_commentPicture{0, 0};
    double m_commentScale = 1.0;
    std::chrono::steady_clock::time_point m_lastLoadProgress;
    CommentListPanel* m_commentList = nullptr;
    // The windowed client size (the one the window manager gives back after full screen)
    // includes the list's width.
    bool m_listRoomInWindow = false;

    wxDECLARE_EVENT_TABLE();
};
