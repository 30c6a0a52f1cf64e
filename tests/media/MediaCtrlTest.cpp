// The media control: creating its backend by registered class name, and which operations reach
// the backend before and after a successful load.
#include "media/MediaCtrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "MediaTestFiles.h"
#include "media/MediaBackendCommonBase.h"

namespace {

class MediaCtrlTest : public testing::Test {
  protected:
    void SetUp() override { m_frame = new wxFrame(nullptr, wxID_ANY, "media control test"); }
    void TearDown() override { delete m_frame; }  // with the controls, their backends

    MediaCtrl* MakeControl(const wxString& backendClassName) {
        return new MediaCtrl(m_frame, wxString(), wxSize(100, 100), backendClassName, "mediaCtrl");
    }

    wxFrame* m_frame = nullptr;
};

}  // namespace

TEST_F(MediaCtrlTest, CreatesTheBackendByItsRegisteredName) {
    struct Case {
        const char* name;
        const char* backend;  // class of the backend created, or null for none
    };
    const Case cases[] = {
        {"wxFLVMediaBackend", "wxFLVMediaBackend"},
        {"wxSWFMediaBackend", "wxSWFMediaBackend"},
        {"wxNoSuchMediaBackend", nullptr},
        {"", nullptr},                        // not "any backend the library has"
        {"wxButton", nullptr},                // registered, but no backend
        {"MediaBackendCommonBase", nullptr},  // a backend class that cannot be created
        {"wxMediaBackend", nullptr},          // creates no window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaCtrl* ctrl = MakeControl(c.name);
        // With or without a backend the control is a real child window of its parent.
        EXPECT_NE(ctrl->GetHandle(), nullptr);
        EXPECT_EQ(ctrl->GetParent(), m_frame);
        EXPECT_EQ(ctrl->GetName(), "mediaCtrl");
        EXPECT_EQ(ctrl->GetSize(), wxSize(100, 100));
        ctrl->Hide();
        EXPECT_FALSE(ctrl->IsShown());
        MediaBackendCommonBase* backend = ctrl->GetBackend();
        if (c.backend == nullptr) {
            EXPECT_EQ(backend, nullptr);
            EXPECT_FALSE(ctrl->Load(DemoMedia("demo.mp4")));
            EXPECT_FALSE(ctrl->Play());
            EXPECT_EQ(ctrl->GetState(), wxMEDIASTATE_STOPPED);
            EXPECT_EQ(ctrl->GetBestSize(), wxSize(0, 0));
        } else {
            ASSERT_NE(backend, nullptr);
            EXPECT_EQ(wxString(backend->GetClassInfo()->GetClassName()), c.backend);
        }
    }
}

TEST_F(MediaCtrlTest, OperationsReachTheBackendOnlyAfterASuccessfulLoad) {
    const std::string demo = DemoMedia("demo.mp4");
    ASSERT_FALSE(demo.empty());
    MediaCtrl* ctrl = MakeControl("wxFLVMediaBackend");
    ASSERT_NE(ctrl->GetBackend(), nullptr);

    for (const char* stage : {"before any load", "after a failed load"}) {
        SCOPED_TRACE(stage);
        EXPECT_FALSE(ctrl->Play());
        EXPECT_FALSE(ctrl->Pause());
        EXPECT_FALSE(ctrl->Stop());
        EXPECT_EQ(ctrl->GetState(), wxMEDIASTATE_STOPPED);
        EXPECT_FALSE(ctrl->Load(demo + ".missing.mp4"));
    }

    ASSERT_TRUE(ctrl->Load(demo));
    EXPECT_EQ(ctrl->GetBestSize(), wxSize(640, 360));
    EXPECT_FALSE(ctrl->SetVolume(50));  // applied, but the backend never reports success
    EXPECT_EQ(ctrl->GetBackend()->GetVolume(), 50.0);
    EXPECT_TRUE(ctrl->Play());
    EXPECT_EQ(ctrl->GetState(), wxMEDIASTATE_PLAYING);
    EXPECT_TRUE(ctrl->Pause());
    EXPECT_EQ(ctrl->GetState(), wxMEDIASTATE_PAUSED);
    EXPECT_TRUE(ctrl->Stop());
    EXPECT_EQ(ctrl->GetState(), wxMEDIASTATE_STOPPED);

    // A failed load leaves the control unloaded again.
    EXPECT_FALSE(ctrl->Load(demo + ".missing.mp4"));
    EXPECT_FALSE(ctrl->Play());
    EXPECT_EQ(ctrl->GetState(), wxMEDIASTATE_STOPPED);
}

TEST_F(MediaCtrlTest, FlashBackendAnswersBeforeAMovieIsLoaded) {
    MediaCtrl* ctrl = MakeControl("wxSWFMediaBackend");
    MediaBackendCommonBase* backend = ctrl->GetBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(ctrl->Load(std::string(testing::TempDir()) + "no-such-movie.swf"));
    EXPECT_EQ(ctrl->GetState(), wxMEDIASTATE_STOPPED);
    EXPECT_EQ(backend->GetVideoSize(), wxSize(400, 300));
    EXPECT_EQ(backend->GetPlaybackRate(), 0.0);
    EXPECT_FALSE(backend->SetPlaybackRate(1.0));
    EXPECT_TRUE(backend->SetVolume(40));
    EXPECT_EQ(backend->GetVolume(), 0.0);
    EXPECT_TRUE(backend->ShowPlayerControls(wxMEDIACTRLPLAYERCONTROLS_DEFAULT));
    EXPECT_FALSE(backend->IsInterfaceShown());
    EXPECT_EQ(backend->GetDownloadProgress(), 0);
    EXPECT_EQ(backend->GetDownloadTotal(), 0);
}
