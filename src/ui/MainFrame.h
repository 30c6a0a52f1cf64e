#pragma once
// telvo's only top-level window: the picture on top; below it the play and stop buttons, the
// status line with the shadow, comment, window and lock buttons, and the seek and volume sliders
// (or a radio panel in the volume slider's place). The constructor builds all of it; the
// commands behind the controls live in MainFrameCommands.cpp. GUI thread only.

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
#include <string>

#include "engine/CommentEngine.h"
#include "media/MediaOpenFailure.h"
#include "platform/MessagePresenter.h"
#include "platform/Settings.h"
#include "platform/TickCount.h"
#include "ui/Panel.h"
#include "ui/PictureMenu.h"
#include "ui/SkinImages.h"

class MediaCtrl;
class MovieThread;
class StatusThread;
class PositionFlash;
class wxContextMenuEvent;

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
};

class MainFrame : public wxFrame, private PanelOwner {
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

    // ---- Commands (MainFrameCommands.cpp) ----
    // Opens the video in the video path and plays it when stopped, resumes when paused, pauses
    // when playing. The event is not read: callers pass a default-constructed one.
    void OnPlay(wxCommandEvent& event);
    // Stops the video, ends the playback threads, clears the comments and resets the seek slider
    // and the play button. The video path stays, so the next play opens it again.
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
    const wxString& GetVideoPath() const { return m_path; }
    // Both playback threads exist (between a play and the next pause or stop).
    bool ThreadsRunning() const { return m_movieThread && m_statusThread; }
    std::int64_t GetSyncPosition() const { return m_syncPosition; }
    MovieThread* GetMovieThread() const { return m_movieThread; }
    StatusThread* GetStatusThread() const { return m_statusThread; }

    // For start-up, the repaint thread and tests.
    Settings& GetSettings() { return m_settings; }
    Panel* GetPicturePanel() const { return m_panel; }
    MediaCtrl* GetActiveMedia() const { return m_media; }
    CommentEngine& GetEngine() { return m_engine; }
    double GetSizeFactor() const { return m_sizeFactor; }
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

    // ---- Commands (MainFrameCommands.cpp) ----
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

    bool OpenStopped(const wxString& extension, double& commentFactor);
    void ChooseMediaForExtension(const wxString& extension);
    void KeepPictureAreaWhileHidden();
    // The picture for video at factor (> 0): the factor's size, scaled down to what the screen's
    // work area leaves beside the decorations and the control bar. factor becomes the scale the
    // comments take when the picture had to shrink.
    wxSize PictureForFactor(const wxSize& video, double& factor) const;
    // Gives the picture size to the backend and the panel (in the device pixels of this
    // window's screen) and loads the comments for it.
    void UsePictureSize(const wxSize& picture, double commentFactor);
    void Resume();
    void Pause();
    void StartThreads();
    void StopThreads();
    void HoldThreads();
    void ReleaseThreads();
    void SetStayOnTop(bool on);
    void ShowPlayButton(bool playing);
    // The reason in the message box and the status line.
    void ShowOpenFailure(const MediaOpenFailure& failure);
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
    std::unique_ptr<MessagePresenter> m_ownMessages;
    std::unique_ptr<TickSource> m_ownClock;
    MessagePresenter& m_messages;
    const TickSource& m_clock;
    std::string m_programFolder;
    std::vector<std::string> m_skinFolders;
    std::function<wxString(wxWindow*)> m_chooseVideo;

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
    // Written by the panel's paint, read by the repaint thread.
    std::atomic<int> m_paintInterval{40};
    Panel* m_panel = nullptr;
    MediaCtrl* m_media = nullptr;
    MediaCtrl* m_flvMedia = nullptr;
    MediaCtrl* m_swfMedia = nullptr;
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
    MovieThread* m_movieThread = nullptr;
    StatusThread* m_statusThread = nullptr;
    CommentEngine m_engine;
    std::uint64_t m_syncTick = 0;
    std::int64_t m_syncPosition = 0;
    wxString m_path;
    wxBoxSizer* m_mainSizer = nullptr;
    // Buttons, status line and sliders below the picture; its height is the control bar's.
    wxBoxSizer* m_controlBar = nullptr;

    // Counts stops: the status thread's end-of-video click carries the count of its playback, so
    // a click queued before a stop cannot stop the video opened after it.
    long m_playSession = 1;
    // The factor to go back to when full screen is left from the keyboard.
    double m_factorBeforeFullScreen = 1.0;
    // The volume that unmuting brings back.
    int m_volumeBeforeMute = 100;
    // The comment limit that showing the comments again ("c") brings back.
    int m_limitBeforeHiding = CommentEngine::kDefaultLimit;
    std::unique_ptr<PositionFlash> m_positionFlash;
    std::chrono::steady_clock::time_point m_lastLoadProgress;

    wxDECLARE_EVENT_TABLE();
};
