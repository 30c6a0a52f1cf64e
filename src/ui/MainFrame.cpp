/*
 * Builds the player's main window, a picture area over a bar of buttons, sliders and status line,
 * and carries the settings between their file, the widgets and the comment engine. The
 * constructor's order matters: settings and skins are loaded first, then the panel is made, then
 * the controls that need all three, then the sizers that arrange them. Playing itself is left to
 * m_playback, from which several members here are taken. SaveSettings goes the other way and reads
 * back from the widgets and the engine what the user has changed.
 */
#include "ui/MainFrame.h"

#include <wx/image.h>
#include <wx/panel.h>

#include <filesystem>

#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "platform/ProgramFolder.h"
#include "platform/WxMessagePresenter.h"
#include "ui/AppIcon.h"
#include "ui/FrameSizing.h"
#include "ui/InterfaceTexts.h"
#include "ui/MovieKeyRelay.h"
#include "ui/PositionFlash.h"

namespace {

// No wxBORDER_SIMPLE: on GTK it asks the window manager for no decorations at all (no title bar
// to move the window by, no close box), and in full screen it left a 1-pixel border beyond the
// screen.
constexpr long kFrameStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxCLIP_CHILDREN;
constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxBORDER_NONE | wxCLIP_CHILDREN;
constexpr long kSliderStyle = wxSL_HORIZONTAL | wxSL_BOTTOM;

// Sizes of the default skin's pictures, used to keep a button's place when its picture is missing.
constexpr int kTransportButtonSize = 52;
constexpr int kToolButtonSize = 24;

// GTK's slider knob alone is about 20 pixels wide: a 50-pixel volume slider has almost no travel.
constexpr int kVolumeSliderWidth = 90;

// Also the key the catalogue is searched by, so a change here needs the same change there.
const char* const kInitialStatus = "00:00 / 00:00  再生:0 コメント:0 マイリス:0";

// fallback is a function, not a value, so the default folder is looked up only when none was
// chosen.
std::string OrDefault(const std::string& chosen, std::string (*fallback)()) {
    return chosen.empty() ? fallback() : chosen;
}

// A fully transparent square. SetAlpha must come first, since the image has no alpha bytes to fill
// before it; there is one byte for each pixel, 24 * 24 = 576 for a tool button.
wxBitmap BlankPicture(int size) {
    wxImage image(size, size, true);
    image.SetAlpha();
    std::fill_n(image.GetAlpha(), size * size, 0);
    return wxBitmap(image);
}

// The number beside each window is its share of the spare length: 0 keeps the window at its own
// size, 1 lets it grow.
void AddAll(wxSizer* sizer, std::initializer_list<std::pair<wxWindow*, int>> items) {
    for (const auto& [window, proportion] : items) sizer->Add(window, proportion, wxEXPAND, 0);
}

}  // namespace

// Messages and clock come from setup when given, else from objects the frame owns. The references
// are bound to those objects and m_settings is built from m_programFolder, so the class must
// declare the owned objects and the folder before the members that use them.
MainFrame::MainFrame(const wxString& title, const MainFrameSetup& setup)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(400, 300), kFrameStyle, "frame"),
      m_media(m_playback.Active()),
      m_flvMedia(m_playback.FlvControl()),
      m_swfMedia(m_playback.SwfControl()),
      m_movieThread(m_playback.Movie()),
      m_statusThread(m_playback.Status()),
      m_syncTick(m_playback.SyncTick()),
      m_syncPosition(m_playback.SyncPosition()),
      m_paintInterval(m_playback.PaintInterval()),
      m_ownMessages(setup.messages ? nullptr : std::make_unique<WxMessagePresenter>()),
      m_ownClock(setup.clock ? nullptr : std::make_unique<SteadyTickSource>()),
      m_messages(setup.messages ? *setup.messages : *m_ownMessages),
      m_clock(setup.clock ? *setup.clock : *m_ownClock),
      m_programFolder(OrDefault(setup.programFolder, ProgramFolder)),
      m_settings(m_programFolder) {
    // Must come before the first reader: scale, shadow and comment choices are used just below,
    // the volume in CreateControls.
    m_settings.Load();
    m_skinFolders =
        setup.skinFolder.empty() ? SkinFolders() : std::vector<std::string>{setup.skinFolder};
    // The skins must be in before CreateControls, because MakeButton fixes each button's picture
    // and border when it makes the button.
    for (const std::string& folder : m_skinFolders) m_skins.Load(folder);
    m_chooseVideo = setup.chooseVideo;
    m_popUpMenu = setup.popUpMenu;
    m_sizeFactor = m_settings.scale;
    m_engine.SetShadow(m_settings.commentShadow);
    m_engine.SetChoices(m_settings.comments);

    // Parent of the picture and bar controls. The library deletes children with their parent, so
    // the plain pointers to them are not deleted here.
    m_panel = new Panel(this, *this, m_clock);
    CreateMediaControls();
    CreateControls();
    CreateRadioPanels();
    BuildSizers();
    m_engine.NgLists().SetFoldsCaseAndWidth(m_settings.comments.ngIgnoreCaseAndWidth);
    CreateCommentList();
    LoadNgWords();
    SetIcons(MakeAppIcons());
    DragAcceptFiles(true);
    m_positionFlash = std::make_unique<PositionFlash>(m_panel);
    // The backend is asked for at each use, not kept, so the relay follows whichever control is
    // active then; null when there is none.
    m_movieKeys = std::make_unique<MovieKeyRelay>(
        this, [this] { return m_media ? m_media->GetBackend() : nullptr; });
    m_panel->Bind(wxEVT_CONTEXT_MENU, &MainFrame::OnPictureMenu, this);
    // Binds the whole range of ids, both ends included: an id put between these two in the
    // enumeration reaches OnMenuCommand as well.
    Bind(wxEVT_MENU, &MainFrame::OnMenuCommand, this, ID_MENU_OPEN, ID_MENU_ABOUT);
    Bind(wxEVT_MENU, &MainFrame::OnMenuCommand, this, ID_MENU_NG_HIDE_USER, ID_MENU_NG_EDITOR);
    Bind(wxEVT_MENU, &MainFrame::OnMenuCommand, this, ID_MENU_COMMENT_LIST);
    PlaceCommentList();
    Bind(wxEVT_MENU, &MainFrame::OnCommentChoicesMenu, this, ID_MENU_MERGE_REPEATS,
         ID_MENU_COMMENT_CHOICES);
}

MainFrame::~MainFrame() {
    // Nothing may play, paint or run while the members go: the stop command comes first.
    StopPlayback();
}

void MainFrame::CreateMediaControls() {
    auto* swf =
        new MediaCtrl(m_panel, wxEmptyString, wxSize(100, 100), "wxSWFMediaBackend", "mediaCtrl");
    auto* flv =
        new MediaCtrl(m_panel, wxEmptyString, wxSize(100, 100), "wxFLVMediaBackend", "mediaCtrl");
    // Both controls share one place in the main sizer; a hidden window gets no room there, so the
    // FLV control fills it at first.
    swf->Hide();
    // m_swfMedia and m_flvMedia are taken from m_playback, so the loop below can use them only
    // after this call.
    m_playback.SetControls(flv, swf);
    // The picture area reads as an empty screen, not as a grey control, before a video opens.
    for (MediaCtrl* media : {m_swfMedia, m_flvMedia}) media->SetBackgroundColour(*wxBLACK);
}

wxBitmapBundle MainFrame::ButtonPicture(const wxString& name, int fallbackSize) const {
    const wxBitmapBundle picture = m_skins.Picture(name);
    return picture.IsOk() ? picture : wxBitmapBundle(BlankPicture(fallbackSize));
}

// The normal picture alone decides the border: without it the button keeps the native one and
// stays visible though its picture is blank. The hover picture falls back separately.
wxBitmapButton* MainFrame::MakeButton(wxWindowID id, const wxString& normal, const wxString& hover,
                                      int fallbackSize) {
    // Skinned buttons are flat: the picture is the whole button, as a skin means it to be.
    const long style = m_skins.Picture(normal).IsOk() ? wxBORDER_NONE : 0;
    auto* button =
        new wxBitmapButton(m_panel, id, ButtonPicture(normal, fallbackSize), wxDefaultPosition,
                           wxDefaultSize, style, wxDefaultValidator, "button");
    button->SetBitmapCurrent(ButtonPicture(hover, fallbackSize));
    return button;
}

void MainFrame::CreateControls() {
    m_playButton = MakeButton(ID_PLAY, "play", "play_hover", kTransportButtonSize);
    m_stopButton = MakeButton(ID_STOP, "stop", "stop_hover", kTransportButtonSize);

    m_seekSlider = new wxSlider(m_panel, ID_SEEK, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                                kSliderStyle, wxDefaultValidator, "slider");
    // No video is open yet, so there is nothing to seek in.
    m_seekSlider->Disable();
    m_volumeSlider =
        new wxSlider(m_panel, ID_VOLUME, 0, 0, 100, wxDefaultPosition,
                     wxSize(kVolumeSliderWidth, 20), kSliderStyle, wxDefaultValidator, "slider");

    m_statusText = new wxStaticText(
        m_panel, wxID_ANY, Tr(kInitialStatus), wxDefaultPosition, wxDefaultSize,
        // One line, cut short with an ellipsis where the window is
        // too narrow (GTK would wrap it onto a hidden second line).
        wxALIGN_CENTRE | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END | wxCLIP_CHILDREN, "staticText");
    m_volumeSlider->SetRange(0, 100);
    // Setting the value from code sends no slider event. From here on the slider holds the volume,
    // and SaveSettings reads it back.
    m_volumeSlider->SetValue(m_settings.volume);

    m_shadowButton = MakeButton(ID_SHADOW, "shadow", "shadow_hover", kToolButtonSize);
    // The hover picture doubles as the look for shadow off. The engine must already have the saved
    // choice, which the constructor gives it before the controls are made.
    if (!m_engine.Shadow()) {
        m_shadowButton->SetBitmapLabel(ButtonPicture("shadow_hover", kToolButtonSize));
    }
    m_commentButton = MakeButton(ID_COMMENT, "comment", "comment_hover", kToolButtonSize);
    m_windowButton = MakeButton(ID_WINDOW, "window", "window_hover", kToolButtonSize);
    // Starts in the kept-on-top look, since m_stayOnTop starts true.
    m_lockButton = MakeButton(ID_LOCK, "lock_hover", "lock_hover", kToolButtonSize);
}

void MainFrame::CreateRadioPanels() {
    // wxRB_GROUP on the first button of a panel starts a group and the ones after it, with 0, join
    // it, so the order of creation matters.
    auto radio = [](wxWindow* parent, wxWindowID id, const char* label, long style) {
        return new wxRadioButton(parent, id, label, wxDefaultPosition, wxDefaultSize, style,
                                 wxDefaultValidator, "radioButton");
    };
    m_commentPanel =
        new wxPanel(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(100, 12), kPanelStyle, "panel");
    m_commentNoneRadio = radio(m_commentPanel, ID_COMMENT_NONE, "0", wxRB_GROUP);
    m_comment100Radio = radio(m_commentPanel, ID_COMMENT_100, "100", 0);
    m_comment200Radio = radio(m_commentPanel, ID_COMMENT_200, "200", 0);
    m_comment100Radio->SetValue(true);  // the engine's initial limit

    m_sizePanel =
        new wxPanel(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(100, 12), kPanelStyle, "panel");
    m_size10Radio = radio(m_sizePanel, ID_SIZE_10, "1.0", wxRB_GROUP);
    m_size15Radio = radio(m_sizePanel, ID_SIZE_15, "1.5", 0);
    m_size20Radio = radio(m_sizePanel, ID_SIZE_20, "2.0", 0);
    m_sizeFullRadio = radio(m_sizePanel, ID_SIZE_FULL, "FULL", 0);
    // A radio group cannot be cleared by the user or by unsetting a button; choosing this hidden
    // one leaves the visible sizes all unmarked.
    m_sizeNoneRadio = radio(m_sizePanel, wxID_ANY, "", 0);
    m_sizeNoneRadio->Hide();
    SelectSizeRadio();
}

// Marks the button that matches m_sizeFactor: 1.5 marks "1.5", a negative factor "FULL", and one
// without a button, such as 1.25, the hidden one. The exact comparisons work because 1.0, 1.5 and
// 2.0 have exact binary forms.
void MainFrame::SelectSizeRadio() {
    wxRadioButton* selected = m_sizeNoneRadio;
    if (m_sizeFactor == 1.0) {
        selected = m_size10Radio;
    } else if (m_sizeFactor == 1.5) {
        selected = m_size15Radio;
    } else if (m_sizeFactor == 2.0) {
        selected = m_size20Radio;
    } else if (m_sizeFactor < 0) {
        selected = m_sizeFullRadio;
    }
    selected->SetValue(true);
}

void MainFrame::BuildSizers() {
    auto* topRow = new wxBoxSizer(wxHORIZONTAL);
    AddAll(topRow, {{m_statusText, 1},
                    {m_shadowButton, 0},
                    {m_commentButton, 0},
                    {m_windowButton, 0},
                    {m_lockButton, 0}});

    auto* commentRow = new wxBoxSizer(wxHORIZONTAL);
    AddAll(commentRow, {{m_commentNoneRadio, 0}, {m_comment100Radio, 0}, {m_comment200Radio, 0}});
    // The panels were created small; their radio buttons decide how wide they must be.
    m_commentPanel->SetSizerAndFit(commentRow);

    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    // The hidden radio button is left out, so it adds nothing to the panel's width.
    AddAll(sizeRow,
           {{m_size10Radio, 0}, {m_size15Radio, 0}, {m_size20Radio, 0}, {m_sizeFullRadio, 0}});
    m_sizePanel->SetSizerAndFit(sizeRow);

    m_sliderRow = new wxBoxSizer(wxHORIZONTAL);
    AddAll(m_sliderRow,
           {{m_seekSlider, 1}, {m_volumeSlider, 0}, {m_commentPanel, 0}, {m_sizePanel, 0}});
    // Hidden but still in the row: they take no room until shown, and the seek slider, the one
    // item with a share, gets the width.
    m_commentPanel->Hide();
    m_sizePanel->Hide();

    auto* rightColumn = new wxBoxSizer(wxVERTICAL);
    rightColumn->Add(topRow, 0, wxEXPAND, 0);
    // The top row keeps its height and this one takes the rest: in a bar 52 pixels high with a top
    // row of 24, that is 28.
    rightColumn->Add(m_sliderRow, 1, wxEXPAND, 0);

    m_controlBar = new wxBoxSizer(wxHORIZONTAL);
    AddAll(m_controlBar, {{m_playButton, 0}, {m_stopButton, 0}});
    m_controlBar->Add(rightColumn, 1, wxEXPAND, 0);

    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    // Equal shares are harmless while one control is hidden; with both shown, each would get half
    // the picture area. The bar, with 0, keeps its height whatever the window's.
    AddAll(m_mainSizer, {{m_swfMedia, 1}, {m_flvMedia, 1}});
    m_mainSizer->Add(m_controlBar, 0, wxEXPAND, 0);
    // The panel now owns the main sizer and, through it, the nested ones; m_sliderRow and
    // m_controlBar must not be deleted separately.
    m_panel->SetSizer(m_mainSizer, true);
}

// A missing file is normal and leaves the lists as they are; with ec, a path that cannot be
// examined counts as missing instead of throwing.
void MainFrame::LoadNgWords() {
    const std::string path = NgWordFilePath();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) m_engine.NgLists().Load(path);
}

// Collects the current values before writing and returns what Save reports. A negative
// m_sizeFactor is stored as it is, so full size is selected again at the next start.
bool MainFrame::SaveSettings() {
    m_settings.volume = m_volumeSlider->GetValue();
    m_settings.scale = m_sizeFactor;
    // Under Wayland the position reads as 0,0 whatever the compositor did: the one saved
    // under X11 is kept for the next start there.
    if (WindowPositionsAreKnown()) {
        const wxPoint position = GetPosition();
        m_settings.windowX = position.x;
        m_settings.windowY = position.y;
    }
    m_settings.commentShadow = m_engine.Shadow();
    m_settings.comments.ngIgnoreCaseAndWidth = m_engine.NgLists().FoldsCaseAndWidth();
    return m_settings.Save();
}

// Passes on the frame's clock, so one given in setup also times the sync points.
void MainFrame::TakeSyncPoint() {
    m_playback.TakeSyncPoint(m_clock);
}
