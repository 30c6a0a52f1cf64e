// The comment file reader's half of the engine: from a video path to laid-out comments.

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comments/CommentFileLocator.h"
#include "comments/CommentFileNgFilter.h"
#include "comments/CommentFileReader.h"
#include "comments/CommentFileRelay.h"
#include "comments/CommentStringPool.h"
#include "comments/CommentTextArena.h"
#include "comments/CommentThinning.h"
#include "comments/MailCommands.h"
#include "engine/CommentEngine.h"
#include "platform/HugePages.h"
#include "platform/MessagePresenter.h"

namespace {

constexpr char kUnreadableFileMessage[] = "XML読み込みエラー";
constexpr char kTooLargeFileMessage[] =
    "XML読み込みエラー: コメントファイルが大きすぎます（256 MiB、1500000 件まで）";

// vpos is in hundredths of a second. Kept where startMs + durationMs still fits 32 bits: a vpos
// beyond ±21 million seconds would otherwise wrap into a comment that shows at the start.
std::int32_t StartMsOf(std::int32_t vpos, std::int32_t durationMs) {
    const std::int64_t startMs = std::int64_t{vpos} * 10;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(startMs, INT32_MIN, INT32_MAX - durationMs));
}

// Keeps each accepted chat as a comment record while the file is read: its strings in one
// arena (a mail or user id seen before is kept once), the record in one vector. Nothing reaches
// the engine until the whole file has proved well-formed.
class CommentFileLoader final : public CommentFileHandler {
  public:
    // fileBytes only sizes the first allocations.
    CommentFileLoader(CommentFileNgFilter& ng, const CommentStore& store, VideoInfo& counters,
                      std::uint64_t fileBytes)
        : m_ng(ng), m_store(store), m_counters(counters), m_durationMs(store.DurationMs()) {
        // Real chats take 150 bytes or more each.
        constexpr std::uint64_t kBytesPerChat = 128;
        constexpr std::uint64_t kMaxGuess = std::uint64_t{1} << 22;
        const auto expectedChats =
            static_cast<std::size_t>(std::min(fileBytes / kBytesPerChat, kMaxGuess));
        m_entries.reserve(expectedChats);
        AdviseHugePages(m_entries);
        m_sizes.reserve(expectedChats);
    }

    void OnThread(std::int32_t lastRes) override { m_counters.commentCount = lastRes; }

    void OnViewCounter(std::int32_t video, std::int32_t mylist) override {
        m_counters.viewCount = video;
        m_counters.mylistCount = mylist;
    }

    void OnChat(CommentFileChat& chat) override {
        ++m_chatsSeen;  // dropped ones count too
        if (m_ng.Drops(chat.userId, chat.text)) return;
        const CommentStringPool::Kept mail = m_mails.Keep(chat.mail);
        if (mail.added) m_mailCommands.push_back(InterpretMail(mail.text));
        const MailCommands& commands = m_mailCommands[mail.index];
        CommentListEntry& entry = m_entries.emplace_back();
        Comment& comment = entry.second;
        comment.startMs = StartMsOf(chat.vpos, m_durationMs);
        comment.endMs = comment.startMs + m_durationMs;
        comment.position = commands.position;
        comment.colour = &m_store.Colour(commands.colour);
        comment.text = m_texts.Keep(chat.text);
        comment.userId = m_userIds.Keep(chat.userId).text;
        comment.mail = mail.text;
        entry.first = CommentList::KeyOf(comment.startMs);
        m_sizes.push_back(commands.size);
    }

    // Drops and merges comments by rule, in file order, before anything is measured.
    void Thin(const CommentThinningRule& rule) {
        if (!rule.Thins()) return;
        const std::vector<std::uint32_t> shown = ThinComments(m_entries, rule);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (shown[i] == 0) continue;
            if (shown[i] > 1) {
                Comment& comment = m_entries[i].second;
                comment.text = m_texts.Keep(RepeatMarkedText(comment.text, shown[i]));
            }
            m_entries[kept] = m_entries[i];
            m_sizes[kept] = m_sizes[i];
            ++kept;
        }
        m_entries.resize(kept);
        m_sizes.resize(kept);
    }

    // Lays every accepted comment out and hands them, in start order (file order within one
    // start), to the store.
    void MoveTo(CommentStore& store, int pictureWidth, TextMeasurer& measurer) {
        // One size class at a time: the measurer finds the font it measured last without a
        // lookup, and a text's extent does not depend on what was measured before it.
        for (const CommentSize size : {CommentSize::Medium, CommentSize::Big, CommentSize::Small}) {
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                if (m_sizes[i] == size)
                    store.Layout(m_entries[i].second, size, pictureWidth, measurer);
            }
        }
        std::vector<CommentSize>().swap(m_sizes);
        SortByStart();
        m_texts.Adopt(m_mails.TakeTexts());
        m_texts.Adopt(m_userIds.TakeTexts());
        store.Comments().Adopt(std::move(m_entries), std::move(m_texts));
        Discard();
    }

    // Frees what was kept (what a bad file gave, or what MoveTo left).
    void Discard() {
        std::vector<CommentListEntry>().swap(m_entries);
        std::vector<CommentSize>().swap(m_sizes);
        m_mails.Clear();
        std::vector<MailCommands>().swap(m_mailCommands);
        m_userIds.Clear();
        m_texts.Clear();
    }

    std::int64_t ChatsSeen() const { return m_chatsSeen; }

  private:
    // Sorts the records by start, file order within one start, in place: the order is sorted
    // as (start key, file position) pairs, then each record is moved once along its cycle.
    void SortByStart() {
        std::vector<std::uint64_t> order;
        order.reserve(m_entries.size());
        AdviseHugePages(order);
        bool sorted = true;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (i > 0 && m_entries[i].first < m_entries[i - 1].first) sorted = false;
            order.push_back(std::uint64_t{m_entries[i].first} << 32 | i);
        }
        if (sorted) return;
        std::sort(order.begin(), order.end());
        constexpr std::uint64_t kIndexMask = 0xFFFFFFFFu;
        for (std::uint64_t& k : order) k &= kIndexMask;
        constexpr std::uint64_t kDone = std::uint64_t{1} << 63;
        // order[k] names the record that belongs at k; kDone marks the places filled.
        for (std::size_t start = 0; start < order.size(); ++start) {
            if ((order[start] & kDone) != 0) continue;
            CommentListEntry moving = m_entries[start];
            std::size_t at = start;
            for (;;) {
                const std::size_t from = order[at] & ~kDone;
                order[at] |= kDone;
                if (from == start) {
                    m_entries[at] = moving;
                    break;
                }
                m_entries[at] = m_entries[from];
                at = from;
            }
        }
    }

    CommentFileNgFilter& m_ng;
    const CommentStore& m_store;
    VideoInfo& m_counters;
    std::vector<CommentListEntry> m_entries;
    std::vector<CommentSize> m_sizes;  // of each entry, until laid out
    CommentTextArena m_texts;
    // A file has a handful of different mails: each is kept and interpreted once.
    CommentStringPool m_mails;
    std::vector<MailCommands> m_mailCommands;  // by the mail's index in m_mails
    // Many chats share a user id: each is kept once.
    CommentStringPool m_userIds;
    std::int64_t m_chatsSeen = 0;
    std::int32_t m_durationMs;
};

// The file's size, a first guess at what a load keeps; 0 when unknown.
std::uint64_t FileBytes(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size <= 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

bool CommentEngine::LoadComments(int width, int height, const std::string& videoPath, double scale,
                                 MessagePresenter& messages, const CommentFileProgress& progress) {
    Prepare(width, height, ChosenScale(height, scale));
    const std::string file = FindCommentFile(videoPath);
    if (file.empty()) return false;

    VideoInfo& counters = m_store.Counters();
    CommentFileNgFilter ngFilter(m_store.NgLists());
    CommentFileLoader loader(ngFilter, m_store, counters, FileBytes(file));
    // expat takes this thread, keeping the chats (NG, mails, records) the relay's: a large
    // file loads in about the time expat alone needs. Progress is told from here, as read.
    CommentFileRelay relay(loader);
    const CommentFileResult result = ReadCommentFile(file, relay, {}, progress);
    if (result == CommentFileResult::Read) {
        relay.Finish();
    } else {
        relay.Abandon();
        loader.Discard();
        counters = VideoInfo{};
        messages.ShowMessage(result == CommentFileResult::TooLarge ? kTooLargeFileMessage
                                                                   : kUnreadableFileMessage);
        return false;
    }

    TextMeasurer measurer;
    measurer.Open();
    AllocateRows();
    CommentThinningRule rule;
    rule.maxScrollPerSecond = m_choices.maxScrollPerSecond;
    rule.dropAtRandom = m_choices.dropAtRandom;
    rule.mergeRepeats = m_choices.mergeRepeats;
    loader.Thin(rule);
    loader.MoveTo(m_store, m_rows.PictureWidth(), measurer);
    measurer.Close();
    const std::int64_t chatsSeen = std::min<std::int64_t>(loader.ChatsSeen(), INT32_MAX);
    counters.commentCount =
        static_cast<std::int32_t>(std::max<std::int64_t>(counters.commentCount, chatsSeen));
    Rewind();
    return true;
}

std::size_t CommentEngine::ApplyNgLists() {
    CommentFileNgFilter ngFilter(m_store.NgLists());
    ++m_generation;
    return m_store.RemoveComments([&ngFilter](const Comment& comment) {
        return ngFilter.Drops(std::string(comment.userId), comment.text);
    });
}
