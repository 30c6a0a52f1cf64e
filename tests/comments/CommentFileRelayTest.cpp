// The relay that hands a reader's events to a handler on a second thread: the handler must see
// what a direct read gives it, in the same order, however the events fall into batches; a read
// that fails anywhere (bad XML, the chat limit, the handler itself) must stop both threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RecordingCommentHandler.h"
#include "comments/CommentFileReader.h"
#include "comments/CommentFileRelay.h"

namespace {

class RecordingHandler final : public RecordingCommentHandler {
  public:
    void OnChat(CommentFileChat& chat) override {
        ++chats;
        RecordingCommentHandler::OnChat(chat);
        threads.push_back(std::this_thread::get_id());
        // A handler may take the strings: the relay must not rely on them afterwards.
        if (chats % 5 == 0) std::string taken = std::move(chat.text);
    }

    std::vector<std::thread::id> threads;
    int chats = 0;
};

// n chats with a spread of strings (empty, repeated, entity-bearing), a thread and a
// view_counter element every so often.
std::string Chats(int n) {
    std::string xml;
    for (int i = 0; i < n; ++i) {
        if (i % 997 == 0) xml += "<thread last_res=\"" + std::to_string(i) + "\"/>";
        if (i % 1499 == 0)
            xml += "<view_counter video=\"" + std::to_string(i) + "\" mylist=\"7\"/>";
        xml += "<chat vpos=\"" + std::to_string((i * 7919) % 3000) + "\"";
        if (i % 3 != 0) xml += " user_id=\"u" + std::to_string(i % 101) + "\"";
        if (i % 4 != 0) xml += " mail=\"" + std::string(i % 8 == 1 ? "big &amp; red" : "") + "\"";
        xml += ">" + (i % 11 == 0 ? std::string() : "text " + std::to_string(i)) + "</chat>\n";
    }
    return xml;
}

std::string Packet(const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><packet>" + children + "</packet>";
}

struct RelayCase {
    const char* name;
    std::string xml;
    std::size_t batchEvents;
    std::int64_t maxChats;
    CommentFileResult result;
};

void PrintTo(const RelayCase& c, std::ostream* out) {
    *out << c.name;
}

class CommentFileRelayTest : public testing::TestWithParam<RelayCase> {};

TEST_P(CommentFileRelayTest, GivesTheHandlerWhatADirectReadGives) {
    const RelayCase& c = GetParam();
    CommentFileLimits limits;
    limits.maxChats = c.maxChats;

    RecordingHandler direct;
    ASSERT_EQ(ReadCommentXml(c.xml, direct, limits), c.result);

    RecordingHandler relayed;
    CommentFileRelay relay(relayed, c.batchEvents);
    ASSERT_EQ(ReadCommentXml(c.xml, relay, limits), c.result);
    if (c.result == CommentFileResult::Read) {
        relay.Finish();
        EXPECT_EQ(relayed.events, direct.events);
        ASSERT_FALSE(direct.events.empty());
    } else {
        relay.Abandon();
        // What got through before the stop is what came first in the file, never more.
        ASSERT_LE(relayed.events.size(), direct.events.size());
        EXPECT_TRUE(
            std::equal(relayed.events.begin(), relayed.events.end(), direct.events.begin()));
    }
    // Once Finish or Abandon returned, nothing more arrives.
    const std::size_t seen = relayed.events.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(relayed.events.size(), seen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommentFileRelayTest,
    testing::Values(
        // Fits one batch: handled on the reading thread when the file ends.
        RelayCase{"SmallFileOneBatch", Packet(Chats(50)), CommentFileRelay::kBatchEvents, 1000,
                  CommentFileResult::Read},
        RelayCase{"OneEventPerBatch", Packet(Chats(3000)), 1, 1'000'000, CommentFileResult::Read},
        // Many turns of the ring with a last batch that is not full.
        RelayCase{"ManyBatches", Packet(Chats(20000)), 64, 1'000'000, CommentFileResult::Read},
        RelayCase{"DefaultBatches", Packet(Chats(30000)), CommentFileRelay::kBatchEvents, 1'000'000,
                  CommentFileResult::Read},
        // Texts so long that batches go over by their bytes, not their count.
        RelayCase{"LongTexts",
                  Packet("<chat vpos=\"1\">" + std::string(3 << 20, 'x') + "</chat>" + Chats(100) +
                         "<chat vpos=\"2\">" + std::string(1 << 20, 'y') + "</chat>"),
                  CommentFileRelay::kBatchEvents, 1000, CommentFileResult::Read},
        RelayCase{"ChatLimitMidFile", Packet(Chats(20000)), 64, 12345, CommentFileResult::TooLarge},
        RelayCase{"ChatLimitWithinTheFirstBatch", Packet(Chats(200)),
                  CommentFileRelay::kBatchEvents, 150, CommentFileResult::TooLarge},
        RelayCase{"MalformedAtTheEnd", Packet(Chats(20000)) + "<chat>", 64, 1'000'000,
                  CommentFileResult::Malformed},
        RelayCase{"TruncatedMidChat", Packet(Chats(20000)).substr(0, 900000), 256, 1'000'000,
                  CommentFileResult::Malformed}),
    [](const testing::TestParamInfo<RelayCase>& info) { return std::string(info.param.name); });

TEST(CommentFileRelay, AFileLargerThanOneBatchIsHandledOnAnotherThreadAndASmallOneIsNot) {
    RecordingHandler large;
    CommentFileRelay largeRelay(large, 100);
    ASSERT_EQ(ReadCommentXml(Packet(Chats(1000)), largeRelay), CommentFileResult::Read);
    largeRelay.Finish();
    ASSERT_EQ(large.chats, 1000);
    for (const std::thread::id& id : large.threads) EXPECT_NE(id, std::this_thread::get_id());

    RecordingHandler small;
    CommentFileRelay smallRelay(small, 100);
    ASSERT_EQ(ReadCommentXml(Packet(Chats(90)), smallRelay), CommentFileResult::Read);
    smallRelay.Finish();
    ASSERT_EQ(small.chats, 90);  // and a thread and a view_counter element
    for (const std::thread::id& id : small.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// Throws from its nth chat, as a handler out of memory would.
class FailingHandler final : public CommentFileHandler {
  public:
    explicit FailingHandler(int failAt) : m_failAt(failAt) {}
    void OnThread(std::int32_t) override {}
    void OnViewCounter(std::int32_t, std::int32_t) override {}
    void OnChat(CommentFileChat&) override {
        if (++chats == m_failAt) throw std::runtime_error("handler failed");
    }
    int chats = 0;

  private:
    int m_failAt;
};

TEST(CommentFileRelay, AHandlerThatThrowsStopsTheReadAndTheExceptionReachesTheReader) {
    // Early (the reader is still going when it is told) and in the last batch (only Finish
    // can tell it); on the reading thread when no thread was started.
    for (const int failAt : {10, 5000, 19990, 20}) {
        SCOPED_TRACE(failAt);
        const int total = failAt == 20 ? 50 : 20000;
        FailingHandler handler(failAt);
        CommentFileRelay relay(handler, failAt == 20 ? 100 : 64);
        const std::string xml = Packet(Chats(total));
        EXPECT_THROW(
            {
                if (ReadCommentXml(xml, relay) == CommentFileResult::Read) relay.Finish();
            },
            std::runtime_error);
        relay.Abandon();
        EXPECT_EQ(handler.chats, failAt);
    }
}

}  // namespace
