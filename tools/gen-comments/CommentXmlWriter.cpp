/*
 * Turns a CommentFile into one XML string: declaration, root, optional thread and view counter,
 * then the chats in the order given. Values from the file enter attributes through
 * AppendAttribute, which escapes them; element text is escaped too, unless the chat marks it as
 * markup.
 */
#include "CommentXmlWriter.h"

namespace {

// Working byte by byte is enough for UTF-8: the bytes of a multi-byte character are all 0x80 or
// above, so they never equal a character handled here.
void AppendEscaped(std::string& out, const std::string& in, bool attribute) {
    for (char c : in) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // In attributes the reader would turn a raw quote into the end of the value and a
            // raw newline or tab into a space, so those go as references.
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            case '\n':
                out += attribute ? "&#10;" : "\n";
                break;
            case '\t':
                out += attribute ? "&#9;" : "\t";
                break;
            default:
                out += c;
        }
    }
}

// Only the value is escaped; name is written as it stands and must already be a valid XML name.
void AppendAttribute(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
}

void AppendChat(std::string& out, const ChatElement& chat, std::int64_t threadId,
                const std::string& indent) {
    out += indent;
    out += "<chat";
    AppendAttribute(out, "thread", std::to_string(threadId));
    AppendAttribute(out, "no", std::to_string(chat.no));
    AppendAttribute(out, "vpos", std::to_string(chat.vpos));
    AppendAttribute(out, "date", std::to_string(chat.date));
    AppendAttribute(out, "mail", chat.mail);
    AppendAttribute(out, "user_id", chat.userId);
    for (const auto& [name, value] : chat.extraAttributes) {
        AppendAttribute(out, name.c_str(), value);
    }
    // The short form has no place for text, so selfClosing is ignored on a chat that has some.
    if (chat.selfClosing && chat.text.empty()) {
        out += "/>\n";
        return;
    }
    out += '>';
    if (chat.textIsMarkup) {
        // Must already be well-formed XML: escaping it would turn "&#12354;" into "&amp;#12354;".
        out += chat.text;
    } else {
        AppendEscaped(out, chat.text, false);
    }
    out += "</chat>\n";
}

}  // namespace

std::string WriteCommentXml(const CommentFile& file, const XmlLayout& layout) {
    std::string out;
    // An estimate to save regrowing, 220256 bytes for 1000 chats; the string still grows if the
    // output is longer.
    out.reserve(256 + file.chats.size() * 220);
    if (layout.utf8Bom) {
        out += "\xEF\xBB\xBF";
    }
    // XML allows the declaration only at the very start, after the byte order mark if there is
    // one, so it gets no indent.
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += layout.rootIndent + "<packet>\n";
    if (file.thread) {
        out += layout.childIndent + "<thread resultcode=\"0\"";
        AppendAttribute(out, "thread", std::to_string(file.threadId));
        AppendAttribute(out, "last_res", std::to_string(file.thread->lastRes));
        AppendAttribute(out, "revision", "1");
        AppendAttribute(out, "server_time", std::to_string(file.thread->serverTime));
        out += "/>\n";
    }
    if (file.viewCounter) {
        out += layout.childIndent + "<view_counter";
        AppendAttribute(out, "video", std::to_string(file.viewCounter->video));
        AppendAttribute(out, "id", file.viewCounter->id);
        AppendAttribute(out, "mylist", std::to_string(file.viewCounter->mylist));
        out += "/>\n";
    }
    for (const ChatElement& chat : file.chats) {
        AppendChat(out, chat, file.threadId, layout.childIndent);
    }
    out += layout.rootIndent + "</packet>\n";
    return out;
}
