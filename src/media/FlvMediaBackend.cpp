#include "media/FlvMediaBackend.h"

#include "media/OpenAhead.h"
#include "media/PlaybinPipeline.h"
#include "media/VolumeCurve.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxFLVMediaBackend, wxMediaBackend);

namespace {

constexpr std::chrono::milliseconds kSeekLimit{3000};
const wxSize kNoVideoSize(400, 300);

}  // namespace

wxFLVMediaBackend::wxFLVMediaBackend() = default;

wxFLVMediaBackend::~wxFLVMediaBackend() {
    ReleasePipeline();
}

bool wxFLVMediaBackend::CreateControl(wxControl* ctrl, wxWindow* parent, wxWindowID id,
                                      const wxPoint& pos, const wxSize& size, long style,
                                      const wxValidator& validator, const wxString& name) {
    m_ctrl = wxStaticCast(ctrl, wxMediaCtrl);
    const long borderless = (style & ~wxBORDER_MASK) | wxBORDER_NONE;
    return m_ctrl->wxControl::Create(parent, id, pos, size, borderless, validator, name);
}

std::shared_ptr<PlaybinPipeline> wxFLVMediaBackend::CurrentPipeline() const {
    std::lock_guard<std::mutex> lock(m_pipelineLock);
    return m_pipeline;
}

void wxFLVMediaBackend::ReleasePipeline() {
    std::shared_ptr<PlaybinPipeline> old;
    {
        std::lock_guard<std::mutex> lock(m_pipelineLock);
        old.swap(m_pipeline);
    }
    // Torn down here, outside the lock, unless a status-thread reader still holds it.
}

bool wxFLVMediaBackend::Load(const wxString& fileName) {
    ReleasePipeline();
    m_state = wxMEDIASTATE_STOPPED;
    m_painter.Clear();
    m_painter.SetDrawSize(0, 0);
    // The file system's bytes for the name, which need not be UTF-8.
    const std::string path(static_cast<const char*>(fileName.fn_str()));
    m_lastFailure = MediaOpenFailure();
    std::shared_ptr<PlaybinPipeline> opened;
    if (std::optional<OpenedAhead> ahead = TakeOpenedAhead(path)) {
        if (!m_audioOutput) m_audioOutput = ahead->audio;
        opened = std::move(ahead->pipeline);
        m_lastFailure = ahead->failure;
    } else {
        if (!m_audioOutput) m_audioOutput = ChooseAudioOutput();
        opened = PlaybinPipeline::Open(path, *m_audioOutput, kPrerollLimit, &m_lastFailure);
    }
    if (!opened) {
        return false;
    }
    m_volume = 100.0;  // a new pipeline plays at full volume
    std::lock_guard<std::mutex> lock(m_pipelineLock);
    m_pipeline = std::move(opened);
    return true;
}

bool wxFLVMediaBackend::Play() {
    const std::shared_ptr<PlaybinPipeline> pipeline = CurrentPipeline();
    if (pipeline && pipeline->Play()) {
        m_state = wxMEDIASTATE_PLAYING;
    }
    return m_state == wxMEDIASTATE_PLAYING;
}

bool wxFLVMediaBackend::Pause() {
    if (const auto pipeline = CurrentPipeline()) {
        pipeline->Pause();
    }
    m_state = wxMEDIASTATE_PAUSED;
    return true;
}

bool wxFLVMediaBackend::Stop() {
    if (const auto pipeline = CurrentPipeline()) {
        pipeline->Stop();
    }
    m_state = wxMEDIASTATE_STOPPED;
    return true;
}

bool wxFLVMediaBackend::SetPosition(wxLongLong where) {
    if (const auto pipeline = CurrentPipeline()) {
        const std::int64_t wholeSeconds = where.GetValue() / 1000;  // 999 ms is still second 0
        pipeline->Seek(wholeSeconds > 0 ? wholeSeconds * 1000 : 0, kSeekLimit);
    }
    return true;
}

wxLongLong wxFLVMediaBackend::GetPosition() {
    const auto pipeline = CurrentPipeline();
    return pipeline ? wxLongLong(pipeline->Position()) : wxLongLong(0);
}

wxLongLong wxFLVMediaBackend::GetDuration() {
    const auto pipeline = CurrentPipeline();
    return pipeline ? wxLongLong(pipeline->Duration()) : wxLongLong(0);
}

wxSize wxFLVMediaBackend::GetVideoSize() const {
    const auto pipeline = CurrentPipeline();
    int width = 0;
    int height = 0;
    if (pipeline && pipeline->VideoSize(width, height)) {
        return wxSize(width, height);
    }
    return kNoVideoSize;
}

wxMediaState wxFLVMediaBackend::GetState() {
    return static_cast<wxMediaState>(m_state.load());
}

double wxFLVMediaBackend::GetVolume() {
    return m_volume;
}

bool wxFLVMediaBackend::SetVolume(double percent) {
    // Ignored without a file, as there is no audio to turn; never reports success.
    if (const auto pipeline = CurrentPipeline()) {
        m_volume = percent > 0.0 ? std::min(percent, 100.0) : 0.0;
        pipeline->SetGain(VolumePercentToGain(m_volume));
    }
    return false;
}

double wxFLVMediaBackend::GetOutputGain() const {
    const auto pipeline = CurrentPipeline();
    return pipeline ? pipeline->Gain() : 0.0;
}

std::uint64_t wxFLVMediaBackend::UpdatePicture() {
    if (const auto pipeline = CurrentPipeline()) {
        // While playing only frames newer than the one held count; a paused pipeline's frame is
        // the one it stopped on. Playing without any frame yet, the prerolled one is shown: the
        // first played frame reaches the sink only once the whole pipeline runs, paints later.
        pipeline->TakeNewestFrame(m_painter,
                                  m_state != wxMEDIASTATE_PLAYING || !m_painter.HasFrame());
    }
    return m_painter.Serial();
}

int wxFLVMediaBackend::DrawFrame(cairo_t* cr) {
    UpdatePicture();
    return m_painter.Paint(cr);
}

void wxFLVMediaBackend::SetDrawSize(int width, int height) {
    m_painter.SetDrawSize(width, height);
}
