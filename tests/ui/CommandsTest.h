#pragma once
// A real main window on the test program's private X server, driven the way a person drives it:
// its controls send their events through the frame's event table, the real GStreamer backend
// plays the demo media, messages go to a recorder.

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "../app/TempFolder.h"
#include "DemoMedia.h"
#include "TelvoPaths.h"
#include "WxTestApp.h"
#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "ui/MainFrame.h"

// Ends the test program with a message when a test has not finished in time: a deadlock fails
// the run instead of hanging it.
class Watchdog {
  public:
    Watchdog(int seconds, std::string what)
        : m_thread([this, seconds, what = std::move(what)] {
              std::unique_lock<std::mutex> lock(m_lock);
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_over; })) {
                  std::fprintf(stderr, "WATCHDOG: %s did not finish within %d s (deadlock?)\n",
                               what.c_str(), seconds);
                  std::fflush(stderr);
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_over = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread;
};

class CommandsTest : public ::testing::Test {
  protected:
    static std::string SkinFolder() { return std::string(TELVO_SOURCE_DIR) + "/skin"; }

    void SetUp() override { m_watchdog = std::make_unique<Watchdog>(240, TestName()); }

    void TearDown() override {
        if (m_frame) {
            m_frame->Destroy();
            PumpEventsFor(50);
        }
        m_watchdog.reset();
    }

    static std::string TestName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->test_suite_name()) + "." + info->name();
    }

    // Builds and shows the window; settings come from the test's program folder.
    void OpenWindow() {
        MainFrameSetup setup;
        setup.programFolder = m_program.Path();
        setup.skinFolder = SkinFolder();
        setup.messages = &m_messages;
        m_frame = new MainFrame("telvo", setup);
        m_frame->Show();
        ASSERT_TRUE(PumpEventsUntil([&] { return m_frame->IsShownOnScreen(); }));
        PumpEventsFor(80);
    }

    void WriteSettings(const std::string& contents) {
        WriteTextFile(m_program.File("telvo.ini"), contents);
    }

    template <typename T>
    T* Control(wxWindowID id) const {
        wxWindow* window = wxWindow::FindWindowById(id, m_frame);
        return window ? dynamic_cast<T*>(window) : nullptr;
    }
    wxSlider* Seek() const { return Control<wxSlider>(ID_SEEK); }
    wxSlider* Volume() const { return Control<wxSlider>(ID_VOLUME); }
    wxStaticText* Status() const {
        return dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("staticText", m_frame));
    }
    std::string StatusText() const { return Status()->GetLabel().utf8_string(); }
    MediaCtrl* Media() const { return m_frame->GetActiveMedia(); }
    MediaBackendCommonBase* Backend() const { return Media()->GetBackend(); }
    wxMediaState State() const { return Media()->GetState(); }
    std::int64_t PositionMs() const { return Backend()->GetPosition().GetValue(); }

    // A press of a button, as the button itself reports it.
    void Click(wxWindowID id) {
        wxWindow* button = wxWindow::FindWindowById(id, m_frame);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }

    // A radio button chosen by the pointer: it becomes the selected one, then reports it.
    void Choose(wxWindowID id) {
        auto* radio = Control<wxRadioButton>(id);
        ASSERT_NE(radio, nullptr) << id;
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        event.SetEventObject(radio);
        event.SetInt(1);
        radio->HandleWindowEvent(event);
    }

    // A slider moved to position, then the scroll event of that kind reported.
    void Scroll(wxWindowID id, wxEventType type, int position) {
        auto* slider = Control<wxSlider>(id);
        ASSERT_NE(slider, nullptr) << id;
        slider->SetValue(position);
        wxScrollEvent event(type, id, position, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->HandleWindowEvent(event);
    }

    // The play command as the play button runs it.
    void Play() { Click(ID_PLAY); }

    // Opens path with the play command and waits until the backend has shown its first frame.
    bool PlayFile(const std::string& path) {
        m_frame->SetVideoPath(wxString::FromUTF8(path));
        Play();
        return State() == wxMEDIASTATE_PLAYING && WaitForPosition(1);
    }

    // Until the playback position has moved past ms (the pipeline really plays).
    bool WaitForPosition(std::int64_t ms, int timeoutMs = 5000) {
        return PumpEventsUntil([&] { return PositionMs() >= ms; }, timeoutMs);
    }

    bool WaitForStatusStart(const std::string& prefix, int timeoutMs = 3000) {
        return PumpEventsUntil([&] { return StatusText().rfind(prefix, 0) == 0; }, timeoutMs);
    }

    TempFolder m_program;
    MessageRecorder m_messages;
    MainFrame* m_frame = nullptr;
    std::unique_ptr<Watchdog> m_watchdog;
};

// The pixels of a bitmap and of a skin file, compared exactly.
inline bool ShowsSkinPicture(const wxBitmap& bitmap, const std::string& name) {
    wxImage skin;
    skin.LoadFile(wxString::FromUTF8(std::string(TELVO_SOURCE_DIR) + "/skin/" + name + ".png"),
                  wxBITMAP_TYPE_PNG);
    const wxImage shown = bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
    if (!skin.IsOk() || !shown.IsOk() || skin.GetSize() != shown.GetSize()) return false;
    return std::memcmp(skin.GetData(), shown.GetData(), 3L * skin.GetWidth() * skin.GetHeight()) ==
               0 &&
           skin.HasAlpha() == shown.HasAlpha() &&
           (!skin.HasAlpha() || std::memcmp(skin.GetAlpha(), shown.GetAlpha(),
                                            long(skin.GetWidth()) * skin.GetHeight()) == 0);
}
