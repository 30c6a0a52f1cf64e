#include "comments/CommentFileReader.h"

// The system's expat is built with DTD support; the header declares the entity-bomb limits only
// when told so.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "comments/CommentFileEncoding.h"
#include "comments/CommentFileInteger.h"

namespace {

// Element depths: the root is 1, the elements read are 2, a chat's own children are 3.
constexpr int kRootChildDepth = 2;

// Bytes handed to expat per read; large enough that system calls do not show in a profile.
constexpr int kReadChunk = 256 * 1024;

// expat's defaults, set here so the limits hold whatever the library's build chose: an entity
// expansion may amplify the input at most this much once it has produced this many bytes.
constexpr float kMaxEntityAmplification = 100.0f;
constexpr unsigned long long kAmplificationThreshold = 8ull * 1024 * 1024;

const char* FindAttribute(const XML_Char** attributes, const char* name) {
    for (const XML_Char** at = attributes; *at; at += 2) {
        if (std::strcmp(at[0], name) == 0) return at[1];
    }
    return nullptr;
}

std::int32_t IntegerAttribute(const XML_Char** attributes, const char* name) {
    const char* value = FindAttribute(attributes, name);
    return value ? ParseCommentFileInteger(value) : 0;
}

void AssignValue(std::string& out, const char* value) {
    if (value) {
        out.assign(value);
    } else {
        out.clear();
    }
}

bool IsWhiteSpaceOnly(const std::string& text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

}  // namespace

// Follows the document as a tree loader would see it, keeping only what the chat being read
// needs: its text is the first text or CDATA node among its children, where a text node is the
// character data between two other nodes or tags, dropped when it is only white space.
struct CommentXmlReaderState {
    CommentXmlReaderState(CommentFileHandler& h, std::int64_t most) : handler(h), maxChats(most) {}

    CommentFileHandler& handler;
    XML_Parser parser = nullptr;
    std::int64_t maxChats;
    std::int64_t chats = 0;
    bool tooManyChats = false;
    int depth = 0;
    bool inChat = false;
    bool textFound = false;  // the chat's first text or CDATA node is complete
    bool inCdata = false;
    std::string pending;  // the text node being read, if textFound is false
    CommentFileChat chat;

    // Ends the text or CDATA node being read at a node boundary inside the chat.
    void EndTextNode(bool cdata) {
        if (!textFound && (cdata || !IsWhiteSpaceOnly(pending))) {
            chat.text.swap(pending);
            textFound = true;
        }
        pending.clear();
    }

    bool AtChatContent() const { return inChat && depth == kRootChildDepth; }

    // One pass over the attributes; a repeated attribute is a well-formedness error that expat
    // has already reported, so the first match is the only one.
    void ReadChatAttributes(const XML_Char** attributes) {
        const char* userId = nullptr;
        const char* mail = nullptr;
        const char* vpos = nullptr;
        // A chat has about eight attributes: the first letter rules most out without a call.
        for (const XML_Char** at = attributes; *at; at += 2) {
            const char* attribute = at[0];
            switch (attribute[0]) {
                case 'v':
                    if (std::strcmp(attribute, "vpos") == 0) vpos = at[1];
                    break;
                case 'm':
                    if (std::strcmp(attribute, "mail") == 0) mail = at[1];
                    break;
                case 'u':
                    if (std::strcmp(attribute, "user_id") == 0) userId = at[1];
                    break;
                default:
                    break;
            }
        }
        AssignValue(chat.userId, userId);
        AssignValue(chat.mail, mail);
        chat.vpos = vpos ? ParseCommentFileInteger(vpos) : 0;
    }

    void StartElement(const XML_Char* name, const XML_Char** attributes) {
        if (AtChatContent()) EndTextNode(false);
        ++depth;
        if (depth != kRootChildDepth) return;
        if (std::strcmp(name, "chat") == 0) {
            ReadChatAttributes(attributes);
            chat.text.clear();
            pending.clear();
            textFound = false;
            inChat = true;
        } else if (std::strcmp(name, "thread") == 0) {
            handler.OnThread(IntegerAttribute(attributes, "last_res"));
        } else if (std::strcmp(name, "view_counter") == 0) {
            handler.OnViewCounter(IntegerAttribute(attributes, "video"),
                                  IntegerAttribute(attributes, "mylist"));
        }
    }

    void EndElement() {
        if (AtChatContent()) {
            EndTextNode(false);
            inChat = false;
            if (++chats > maxChats) {
                tooManyChats = true;
                XML_StopParser(parser, XML_FALSE);
                return;
            }
            handler.OnChat(chat);
        }
        --depth;
    }

    void Characters(const XML_Char* text, int length) {
        if (AtChatContent() && !textFound) pending.append(text, static_cast<std::size_t>(length));
    }

    void OtherNode() {
        if (AtChatContent()) EndTextNode(false);
    }

    void StartCdata() {
        if (!AtChatContent()) return;
        EndTextNode(false);
        inCdata = true;
    }

    void EndCdata() {
        if (!AtChatContent() || !inCdata) return;
        EndTextNode(true);
        inCdata = false;
    }
};

namespace {

using State = CommentXmlReaderState;

extern "C" void OnStartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<State*>(data)->StartElement(name, attributes);
}
extern "C" void OnEndElement(void* data, const XML_Char*) {
    static_cast<State*>(data)->EndElement();
}
extern "C" void OnCharacters(void* data, const XML_Char* text, int length) {
    static_cast<State*>(data)->Characters(text, length);
}
extern "C" void OnComment(void* data, const XML_Char*) {
    static_cast<State*>(data)->OtherNode();
}
extern "C" void OnProcessingInstruction(void* data, const XML_Char*, const XML_Char*) {
    static_cast<State*>(data)->OtherNode();
}
extern "C" void OnStartCdata(void* data) {
    static_cast<State*>(data)->StartCdata();
}
extern "C" void OnEndCdata(void* data) {
    static_cast<State*>(data)->EndCdata();
}
// Takes what has no handler of its own. Its presence stops expat from expanding references to
// entities declared in the document inside text: they are dropped, as the tree loader that
// the player was made for does, and an entity bomb in text costs nothing.
extern "C" void OnOtherMarkup(void*, const XML_Char*, int) {}

}  // namespace

CommentXmlReader::CommentXmlReader(CommentFileHandler& handler, CommentFileLimits limits)
    : m_state(std::make_unique<CommentXmlReaderState>(handler, limits.maxChats)),
      m_parser(XML_ParserCreate(nullptr)) {
    if (!m_parser) {
        m_failed = true;
        return;
    }
    m_state->parser = m_parser;
    XML_SetUserData(m_parser, m_state.get());
    XML_SetElementHandler(m_parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(m_parser, OnCharacters);
    XML_SetCommentHandler(m_parser, OnComment);
    XML_SetProcessingInstructionHandler(m_parser, OnProcessingInstruction);
    XML_SetCdataSectionHandler(m_parser, OnStartCdata, OnEndCdata);
    XML_SetDefaultHandler(m_parser, OnOtherMarkup);
    XML_SetUnknownEncodingHandler(m_parser, FillCommentFileEncoding, nullptr);
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const bool limited =
        XML_SetBillionLaughsAttackProtectionMaximumAmplification(m_parser,
                                                                 kMaxEntityAmplification) &&
        XML_SetBillionLaughsAttackProtectionActivationThreshold(m_parser, kAmplificationThreshold);
    // Without the limits a document could expand without bound: read none.
    if (!limited) m_failed = true;
}

CommentXmlReader::~CommentXmlReader() {
    if (m_parser) XML_ParserFree(m_parser);
}

bool CommentXmlReader::Feed(std::string_view bytes, bool isFinal) {
    // expat takes a length as int; a larger piece goes in several calls.
    constexpr std::size_t kMaxPiece = 1u << 30;
    do {
        const std::size_t piece = bytes.size() < kMaxPiece ? bytes.size() : kMaxPiece;
        const bool last = isFinal && piece == bytes.size();
        if (m_failed) return false;
        if (XML_Parse(m_parser, bytes.data(), static_cast<int>(piece), last) != XML_STATUS_OK) {
            m_failed = true;
        }
        bytes.remove_prefix(piece);
    } while (!bytes.empty());
    return !m_failed;
}

char* CommentXmlReader::Buffer(int size) {
    if (m_failed) return nullptr;
    return static_cast<char*>(XML_GetBuffer(m_parser, size));
}

bool CommentXmlReader::TooManyChats() const {
    return m_state->tooManyChats;
}

bool CommentXmlReader::Parsed(int length, bool isFinal) {
    if (m_failed) return false;
    if (XML_ParseBuffer(m_parser, length, isFinal) != XML_STATUS_OK) m_failed = true;
    return !m_failed;
}

namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

// Reads up to size bytes, going on after interruptions; -1 on a read error.
ssize_t ReadFully(int fd, char* buffer, int size) {
    ssize_t total = 0;
    while (total < size) {
        const ssize_t got = read(fd, buffer + total, static_cast<std::size_t>(size - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace

CommentFileResult ReadCommentFile(const std::string& path, CommentFileHandler& handler,
                                  CommentFileLimits limits, const CommentFileProgress& progress) {
    // Non-blocking so that a FIFO or device named like a comment file cannot stall the open;
    // only a regular file is read.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return CommentFileResult::CannotOpen;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > limits.maxBytes) return CommentFileResult::TooLarge;
    CommentXmlReader reader(handler, limits);
    std::uint64_t read = 0;
    for (;;) {
        char* buffer = reader.Buffer(kReadChunk);
        if (!buffer) return CommentFileResult::Malformed;
        const ssize_t got = ReadFully(file.Get(), buffer, kReadChunk);
        if (got < 0) return CommentFileResult::CannotOpen;
        read += static_cast<std::uint64_t>(got);
        // The file grew while being read (someone is writing it): what it holds now is no
        // longer what was checked.
        if (read > limits.maxBytes) return CommentFileResult::TooLarge;
        const bool atEnd = got < kReadChunk;
        if (!reader.Parsed(static_cast<int>(got), atEnd)) {
            return reader.TooManyChats() ? CommentFileResult::TooLarge
                                         : CommentFileResult::Malformed;
        }
        if (progress) progress(read, std::max(read, size));
        if (atEnd) return CommentFileResult::Read;
    }
}

CommentFileResult ReadCommentXml(std::string_view bytes, CommentFileHandler& handler,
                                 CommentFileLimits limits) {
    if (bytes.size() > limits.maxBytes) return CommentFileResult::TooLarge;
    CommentXmlReader reader(handler, limits);
    if (reader.Feed(bytes, true)) return CommentFileResult::Read;
    return reader.TooManyChats() ? CommentFileResult::TooLarge : CommentFileResult::Malformed;
}
