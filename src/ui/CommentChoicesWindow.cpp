/*
 * Builds the modeless dialog for the comment display choices and keeps it in step with the owner's
 * values. ShowChoices carries a CommentChoices into the controls and ReadChoices carries them
 * back; both find the controls by id, so the dialog itself stores no copy of the choices. A change
 * in a control reads the owner's current values, lays the controls' values over them and passes
 * the result to apply.
 */
#include "ui/CommentChoicesWindow.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cmath>
#include <utility>

#include "ui/InterfaceTexts.h"
#include "ui/SmallWindow.h"

namespace {

const char kWindowName[] = "commentChoicesWindow";

// Null when window has no control of that id or it is of another class. The callers use the result
// unchecked, so the ids and types they name must match what ShowCommentChoicesWindow creates.
template <typename T>
T* ControlOf(wxWindow* window, int id) {
    return dynamic_cast<T*>(window->FindWindow(id));
}

// Setting values from code sends no wx command event, so showing choices does not come back
// through apply.
void ShowChoices(wxWindow* window, const CommentChoices& choices) {
    ControlOf<wxSpinCtrl>(window, ID_CHOICES_PER_SECOND)->SetValue(choices.maxScrollPerSecond);
    ControlOf<wxChoice>(window, ID_CHOICES_DROP_RULE)->SetSelection(choices.dropAtRandom ? 1 : 0);
    ControlOf<wxCheckBox>(window, ID_CHOICES_MERGE)->SetValue(choices.mergeRepeats);
    ControlOf<wxSpinCtrlDouble>(window, ID_CHOICES_DURATION)->SetValue(choices.durationMs / 1000.0);
    ControlOf<wxSlider>(window, ID_CHOICES_OPACITY)->SetValue(choices.opacityPercent);
    ControlOf<wxSlider>(window, ID_CHOICES_SHADOW_OPACITY)->SetValue(choices.shadowOpacityPercent);
    ControlOf<wxCheckBox>(window, ID_CHOICES_FOLLOW_PICTURE)->SetValue(choices.sizeFollowsPicture);
    ControlOf<wxSpinCtrl>(window, ID_CHOICES_SIZE)->SetValue(choices.sizePercent);
}

// choices comes in as the base and by value: a field not read from a control below keeps what the
// caller passed.
CommentChoices ReadChoices(wxWindow* window, CommentChoices choices) {
    choices.maxScrollPerSecond = ControlOf<wxSpinCtrl>(window, ID_CHOICES_PER_SECOND)->GetValue();
    choices.dropAtRandom = ControlOf<wxChoice>(window, ID_CHOICES_DROP_RULE)->GetSelection() == 1;
    choices.mergeRepeats = ControlOf<wxCheckBox>(window, ID_CHOICES_MERGE)->GetValue();
    // Seconds with a decimal are seldom exact as a double, so the product is rounded, not cut: 2.3
    // s gives 2300 ms.
    choices.durationMs = static_cast<int>(
        std::lround(ControlOf<wxSpinCtrlDouble>(window, ID_CHOICES_DURATION)->GetValue() * 1000));
    choices.opacityPercent = ControlOf<wxSlider>(window, ID_CHOICES_OPACITY)->GetValue();
    choices.shadowOpacityPercent =
        ControlOf<wxSlider>(window, ID_CHOICES_SHADOW_OPACITY)->GetValue();
    choices.sizeFollowsPicture =
        ControlOf<wxCheckBox>(window, ID_CHOICES_FOLLOW_PICTURE)->GetValue();
    choices.sizePercent = ControlOf<wxSpinCtrl>(window, ID_CHOICES_SIZE)->GetValue();
    return choices;
}

}  // namespace

wxDialog* ShowCommentChoicesWindow(wxWindow* parent, std::function<CommentChoices()> current,
                                   std::function<void(const CommentChoices&)> apply) {
    // An open window is refreshed, not built again. It goes on using the functions it was created
    // with; the apply given in this call is not bound to it.
    if (wxDialog* open = RaiseOpenWindow(parent, kWindowName)) {
        ShowChoices(open, current());
        return open;
    }
    auto* window = new wxDialog(parent, wxID_ANY, Tr("コメントの表示設定"), wxDefaultPosition,
                                wxDefaultSize, wxDEFAULT_DIALOG_STYLE, kWindowName);
    auto* grid = new wxFlexGridSizer(2, wxSize(16, 8));
    grid->AddGrowableCol(1);
    // The grid has two columns and fills in the order of the calls, so each call makes one line.
    // An empty label still takes its cell, which keeps a check box in the control column.
    const auto row = [&](const wxString& label, wxWindow* control) {
        grid->Add(new wxStaticText(window, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    row(Tr("1 秒に流れるコメントの上限 (0: なし)"),
        new wxSpinCtrl(window, ID_CHOICES_PER_SECOND, wxEmptyString, wxDefaultPosition,
                       wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 0));
    auto* drop = new wxChoice(window, ID_CHOICES_DROP_RULE);
    // The order of these two entries is their meaning: ShowChoices and ReadChoices take index 1 as
    // dropAtRandom.
    drop->Append(Tr("古いものから減らす"));
    drop->Append(Tr("ランダムに減らす"));
    row(Tr("上限を超えたコメント"), drop);
    row(wxString(), new wxCheckBox(window, ID_CHOICES_MERGE, Tr("同じコメントをまとめる (×N)")));
    auto* duration =
        new wxSpinCtrlDouble(window, ID_CHOICES_DURATION, wxEmptyString, wxDefaultPosition,
                             wxDefaultSize, wxSP_ARROW_KEYS, 1.0, 10.0, 3.0, 0.5);
    duration->SetDigits(1);
    row(Tr("表示時間 (秒)"), duration);
    const auto percentSlider = [window](int id) {
        return new wxSlider(window, id, 100, 0, 100, wxDefaultPosition, wxSize(200, -1),
                            wxSL_HORIZONTAL | wxSL_VALUE_LABEL);
    };
    row(Tr("コメントの不透明度 (%)"), percentSlider(ID_CHOICES_OPACITY));
    row(Tr("影の不透明度 (%)"), percentSlider(ID_CHOICES_SHADOW_OPACITY));
    row(wxString(),
        new wxCheckBox(window, ID_CHOICES_FOLLOW_PICTURE, Tr("大きさを映像に合わせる")));
    auto* size = new wxSpinCtrl(window, ID_CHOICES_SIZE, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, wxSP_ARROW_KEYS, 50, 200, 100);
    size->SetIncrement(10);
    row(Tr("コメントの大きさ (%)"), size);
    // Filled in before the handlers are bound below, and only once every control exists.
    ShowChoices(window, current());

    // current() is asked at each change, not once at opening, so values altered elsewhere
    // meanwhile are not overwritten with old ones. Each Bind below keeps its own copy of this
    // function, and with it of current and apply.
    const auto changed = [window, current, apply = std::move(apply)](wxCommandEvent&) {
        apply(ReadChoices(window, current()));
    };
    // Command events travel up from a control to its dialog, so binding here covers every control
    // of that kind, including one added later.
    window->Bind(wxEVT_SPINCTRL, changed);
    window->Bind(wxEVT_SPINCTRLDOUBLE, changed);
    window->Bind(wxEVT_CHOICE, changed);
    window->Bind(wxEVT_CHECKBOX, changed);
    window->Bind(wxEVT_SLIDER, changed);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 16);
    ShowWithCloseButton(window, column);
    return window;
}

// Does nothing when no such window is open, so callers need not check first.
void ShowChoicesInCommentChoicesWindow(wxWindow* parent, const CommentChoices& choices) {
    if (wxWindow* open = wxWindow::FindWindowByName(kWindowName, parent)) {
        ShowChoices(open, choices);
    }
}
