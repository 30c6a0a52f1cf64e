// Arbitrary bytes through the comment file reader, read whole, in two pieces split at a point
// the input chooses, and whole again through the relay to a second thread with batches of a
// few events: none may crash, all must report the same result and, for a well-formed document,
// the same elements.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "comments/CommentFileReader.h"
#include "comments/CommentFileRelay.h"

namespace {

class EventLog final : public CommentFileHandler {
  public:
    void OnThread(std::int32_t lastRes) override { Add("thread", std::to_string(lastRes)); }
    void OnViewCounter(std::int32_t video, std::int32_t mylist) override {
        Add("view_counter", std::to_string(video) + "," + std::to_string(mylist));
    }
    void OnChat(CommentFileChat& chat) override {
        Add("chat",
            chat.userId + '\0' + chat.mail + '\0' + chat.text + '\0' + std::to_string(chat.vpos));
    }
    std::vector<std::string> events;

  private:
    void Add(const char* kind, const std::string& value) { events.push_back(kind + (':' + value)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    EventLog whole;
    const bool wholeRead = ReadCommentXml(bytes, whole) == CommentFileResult::Read;

    EventLog pieces;
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    CommentXmlReader reader(pieces);
    const bool piecesRead =
        reader.Feed(bytes.substr(0, split), false) && reader.Feed(bytes.substr(split), true);

    EventLog relayed;
    {
        // Small batches so that even a short input crosses to the relay's thread.
        CommentFileRelay relay(relayed, 1 + size % 4);
        const bool relayedRead = ReadCommentXml(bytes, relay) == CommentFileResult::Read;
        if (relayedRead) {
            relay.Finish();
        } else {
            relay.Abandon();
        }
        if (relayedRead != wholeRead) std::abort();
    }

    if (wholeRead != piecesRead) std::abort();
    if (wholeRead && whole.events != pieces.events) std::abort();
    if (wholeRead && whole.events != relayed.events) std::abort();
    return 0;
}
