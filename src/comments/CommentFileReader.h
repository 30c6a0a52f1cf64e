#pragma once
// Streams a comment XML file through expat and reports the root element's direct `thread`,
// `view_counter` and `chat` children in document order. No document tree is built; elements
// below those children are never read. One reader per thread; strings are UTF-8.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct XML_ParserStruct;
struct CommentXmlReaderState;

// One `chat` element as read.
struct CommentFileChat {
    std::string userId;     // attribute user_id, entities resolved; empty when absent
    std::string mail;       // attribute mail, likewise
    std::string text;       // first text or CDATA child; a white-space-only text child is skipped
    std::int32_t vpos = 0;  // attribute vpos, hundredths of a second; 0 when absent
};

// Receives the elements. Events arrive while the file is parsed, so a fault found later in the
// file follows the events for what came before it: on any result but Read, the receiver must
// discard what it was given.
class CommentFileHandler {
  public:
    virtual ~CommentFileHandler() = default;
    virtual void OnThread(std::int32_t lastRes) = 0;
    virtual void OnViewCounter(std::int32_t video, std::int32_t mylist) = 0;
    // The receiver may move from chat.
    virtual void OnChat(CommentFileChat& chat) = 0;
};

enum class CommentFileResult {
    Read,        // well-formed to its end
    CannotOpen,  // missing, not a regular file, or a read failed
    Malformed,   // not well-formed XML, an encoding expat cannot read, or an entity bomb
    TooLarge,    // over the size or chat bound: not read further
};

// What the player reads at most. A busy video's file has tens of thousands of chats in a few
// megabytes, and whole archives of a long-running video reach about a million; far beyond that,
// reading and laying out would take many seconds and gigabytes.
struct CommentFileLimits {
    std::uint64_t maxBytes = std::uint64_t{256} << 20;
    std::int64_t maxChats = 1'500'000;
};

// Told after each piece of a file has been read: bytes read so far and the file's size.
using CommentFileProgress = std::function<void(std::uint64_t read, std::uint64_t total)>;

// Parses pieces of one document in order. The encoding comes from the byte-order mark or the
// XML declaration: UTF-8 by default; UTF-16, ISO-8859-1 and US-ASCII by expat itself; other
// character sets through iconv (see CommentFileEncoding.h). References to entities declared in the
// document are resolved in attribute values, within expat's amplification limit, and dropped from
// text, so text can never blow up.
class CommentXmlReader {
  public:
    explicit CommentXmlReader(CommentFileHandler& handler, CommentFileLimits limits = {});
    ~CommentXmlReader();
    CommentXmlReader(const CommentXmlReader&) = delete;
    CommentXmlReader& operator=(const CommentXmlReader&) = delete;

    // Parses the next piece; isFinal with the last one (possibly empty). Returns false once the
    // document has proved malformed; later calls then do nothing and return false.
    bool Feed(std::string_view bytes, bool isFinal);
    // The same without a copy: fill the first `size` bytes of Buffer(size), then call Parsed.
    // Buffer returns nullptr when no memory is left.
    char* Buffer(int size);
    bool Parsed(int length, bool isFinal);
    // The document had more chats than the limit: parsing stopped at the first one over it.
    bool TooManyChats() const;

  private:
    std::unique_ptr<CommentXmlReaderState> m_state;
    XML_ParserStruct* m_parser;
    bool m_failed = false;
};

// A file over limits.maxBytes is refused from its size, before a byte is read.
CommentFileResult ReadCommentFile(const std::string& path, CommentFileHandler& handler,
                                  CommentFileLimits limits = {},
                                  const CommentFileProgress& progress = {});
CommentFileResult ReadCommentXml(std::string_view bytes, CommentFileHandler& handler,
                                 CommentFileLimits limits = {});
