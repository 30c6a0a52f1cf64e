// The comment file reader's half of the engine: from a video path to laid-out comments.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "comments/CommentFileLocator.h"
#include "comments/CommentFileReader.h"
#include "comments/MailCommands.h"
#include "engine/CommentEngine.h"
#include "platform/MessagePresenter.h"

namespace {

constexpr char kUnreadableFileMessage[] = "XML読み込みエラー";

// vpos is in hundredths of a second. Kept where startMs + 3000 still fits 32 bits: a vpos
// beyond ±21 million seconds would otherwise wrap into a comment that shows at the start.
std::int32_t StartMsOf(std::int32_t vpos) {
    const std::int64_t startMs = std::int64_t{vpos} * 10;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(startMs, INT32_MIN, INT32_MAX - kCommentDurationMs));
}

// Turns each accepted chat into a comment of the engine as the file is read.
class CommentFileLoader final : public CommentFileHandler {
  public:
    CommentFileLoader(CommentEngine& engine, TextMeasurer& measurer)
        : m_engine(engine), m_measurer(measurer) {}

    void OnThread(std::int32_t lastRes) override { m_engine.Counters().commentCount = lastRes; }

    void OnViewCounter(std::int32_t video, std::int32_t mylist) override {
        m_engine.Counters().viewCount = video;
        m_engine.Counters().mylistCount = mylist;
    }

    void OnChat(CommentFileChat& chat) override {
        ++m_chatsSeen;  // dropped ones count too
        const NgWordList& ng = m_engine.NgLists();
        if (ng.IsNgUser(chat.userId) || ng.HasNgWord(chat.text)) return;
        Comment comment;
        comment.startMs = StartMsOf(chat.vpos);
        comment.endMs = comment.startMs + kCommentDurationMs;
        const MailCommands commands = InterpretMail(chat.mail);
        comment.colour = &m_engine.Colour(commands.colour);
        comment.position = commands.position;
        comment.text = std::move(chat.text);
        comment.userId = std::move(chat.userId);
        comment.mail = std::move(chat.mail);
        m_engine.AddComment(std::move(comment), commands.size, m_measurer);
    }

    std::int64_t ChatsSeen() const { return m_chatsSeen; }

  private:
    CommentEngine& m_engine;
    TextMeasurer& m_measurer;
    std::int64_t m_chatsSeen = 0;
};

}  // namespace

bool CommentEngine::LoadComments(int width, int height, const std::string& videoPath, double scale,
                                 MessagePresenter& messages) {
    Prepare(width, height, scale);
    const std::string file = FindCommentFile(videoPath);
    if (file.empty()) return false;

    // The file is parsed and laid out in one stream; comments taken before a fault shows up
    // later in the file are dropped again, so a bad file leaves the engine as Prepare did.
    TextMeasurer measurer;
    measurer.Open();
    CommentFileLoader loader(*this, measurer);
    const CommentFileResult result = ReadCommentFile(file, loader);
    measurer.Close();
    if (result != CommentFileResult::Read) {
        Clear();
        m_counters = VideoInfo{};
        messages.ShowMessage(kUnreadableFileMessage);
        return false;
    }

    AllocateRows();
    const std::int64_t chatsSeen = std::min<std::int64_t>(loader.ChatsSeen(), INT32_MAX);
    m_counters.commentCount =
        static_cast<std::int32_t>(std::max<std::int64_t>(m_counters.commentCount, chatsSeen));
    Rewind();
    return true;
}
