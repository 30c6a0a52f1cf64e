// The comment file reader's half of the engine: from a video path to laid-out comments.

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "comments/CommentFileLocator.h"
#include "comments/CommentFileNgFilter.h"
#include "comments/CommentFileReader.h"
#include "comments/MailCommands.h"
#include "engine/CommentEngine.h"
#include "platform/MessagePresenter.h"

namespace {

constexpr char kUnreadableFileMessage[] = "XML読み込みエラー";
constexpr char kTooLargeFileMessage[] =
    "XML読み込みエラー: コメントファイルが大きすぎます（64 MiB、500000 件まで）";

// vpos is in hundredths of a second. Kept where startMs + 3000 still fits 32 bits: a vpos
// beyond ±21 million seconds would otherwise wrap into a comment that shows at the start.
std::int32_t StartMsOf(std::int32_t vpos) {
    const std::int64_t startMs = std::int64_t{vpos} * 10;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(startMs, INT32_MIN, INT32_MAX - kCommentDurationMs));
}

// Keeps each accepted chat, interpreted, while the file is read; nothing reaches the engine
// until the whole file has proved well-formed.
class CommentFileLoader final : public CommentFileHandler {
  public:
    // expectedChats only sizes the first allocation.
    CommentFileLoader(const CommentFileNgFilter& ng, VideoInfo& counters, std::size_t expectedChats)
        : m_ng(ng), m_counters(counters) {
        m_accepted.reserve(expectedChats);
    }

    void OnThread(std::int32_t lastRes) override { m_counters.commentCount = lastRes; }

    void OnViewCounter(std::int32_t video, std::int32_t mylist) override {
        m_counters.viewCount = video;
        m_counters.mylistCount = mylist;
    }

    void OnChat(CommentFileChat& chat) override {
        ++m_chatsSeen;  // dropped ones count too
        if (m_ng.Drops(chat.userId, chat.text)) return;
        const MailCommands commands = InterpretMail(chat.mail);
        m_accepted.push_back(Accepted{StartMsOf(chat.vpos), commands, std::move(chat.text),
                                      std::move(chat.userId), std::move(chat.mail)});
    }

    // Lays every accepted comment out into the engine. They go in by start time (file order
    // within one start), which leaves the list as file order would, but each insertion then
    // lands beside the previous one instead of at a random place in a large tree.
    void AddTo(CommentEngine& engine, TextMeasurer& measurer) {
        // Start key in the high half, file position in the low half: one sort gives both orders.
        std::vector<std::uint64_t> order;
        order.reserve(m_accepted.size());
        for (std::size_t i = 0; i < m_accepted.size(); ++i) {
            order.push_back(std::uint64_t{CommentList::KeyOf(m_accepted[i].startMs)} << 32 | i);
        }
        std::sort(order.begin(), order.end());
        // Records are visited out of memory order: ask for the next ones ahead of time.
        constexpr std::size_t kPrefetchAhead = 8;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (k + kPrefetchAhead < order.size()) {
                __builtin_prefetch(&m_accepted[order[k + kPrefetchAhead] & 0xFFFFFFFFu]);
            }
            Accepted& accepted = m_accepted[order[k] & 0xFFFFFFFFu];
            Comment comment;
            comment.startMs = accepted.startMs;
            comment.endMs = accepted.startMs + kCommentDurationMs;
            comment.position = accepted.commands.position;
            comment.colour = &engine.Colour(accepted.commands.colour);
            comment.text = std::move(accepted.text);
            comment.userId = std::move(accepted.userId);
            comment.mail = std::move(accepted.mail);
            engine.AddComment(std::move(comment), accepted.commands.size, measurer);
        }
        Discard();
    }

    // Frees what was kept (what a bad file gave, or what AddTo has moved out).
    void Discard() { std::vector<Accepted>().swap(m_accepted); }

    std::int64_t ChatsSeen() const { return m_chatsSeen; }
    std::size_t AcceptedCount() const { return m_accepted.size(); }

  private:
    struct Accepted {
        std::int32_t startMs;
        MailCommands commands;
        std::string text;
        std::string userId;
        std::string mail;
    };

    const CommentFileNgFilter& m_ng;
    VideoInfo& m_counters;
    std::vector<Accepted> m_accepted;
    std::int64_t m_chatsSeen = 0;
};

// A first guess at the chats in a file, from its size: real ones take 150 bytes or more each.
std::size_t ExpectedChats(const std::string& path) {
    constexpr std::size_t kBytesPerChat = 128;
    constexpr std::size_t kMaxGuess = std::size_t{1} << 22;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size <= 0) return 0;
    return std::min(static_cast<std::size_t>(info.st_size) / kBytesPerChat, kMaxGuess);
}

}  // namespace

bool CommentEngine::LoadComments(int width, int height, const std::string& videoPath, double scale,
                                 MessagePresenter& messages, const CommentFileProgress& progress) {
    Prepare(width, height, scale);
    const std::string file = FindCommentFile(videoPath);
    if (file.empty()) return false;

    VideoInfo& counters = m_store.Counters();
    const CommentFileNgFilter ngFilter(m_store.NgLists());
    CommentFileLoader loader(ngFilter, counters, ExpectedChats(file));
    const CommentFileResult result = ReadCommentFile(file, loader, {}, progress);
    if (result != CommentFileResult::Read) {
        loader.Discard();
        counters = VideoInfo{};
        messages.ShowMessage(result == CommentFileResult::TooLarge ? kTooLargeFileMessage
                                                                   : kUnreadableFileMessage);
        return false;
    }

    TextMeasurer measurer;
    measurer.Open();
    AllocateRows();
    m_store.Reserve(loader.AcceptedCount());
    loader.AddTo(*this, measurer);
    measurer.Close();
    const std::int64_t chatsSeen = std::min<std::int64_t>(loader.ChatsSeen(), INT32_MAX);
    counters.commentCount =
        static_cast<std::int32_t>(std::max<std::int64_t>(counters.commentCount, chatsSeen));
    Rewind();
    return true;
}
