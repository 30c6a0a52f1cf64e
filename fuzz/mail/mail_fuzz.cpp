// Arbitrary bytes as a comment's mail string: no crash, every field one of its named values,
// and the same answer for the same string padded with spaces on either side (commands are found
// as substrings, so padding must not change them).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "comments/MailCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view mail(reinterpret_cast<const char*>(data), size);
    const MailCommands read = InterpretMail(mail);
    const MailCommands padded = InterpretMail(" " + std::string(mail) + " ");
    if (read.size != padded.size || read.colour != padded.colour ||
        read.position != padded.position) {
        std::abort();
    }
    switch (read.size) {
        case CommentSize::Small:
        case CommentSize::Medium:
        case CommentSize::Big:
            break;
        default:
            std::abort();
    }
    switch (read.position) {
        case CommentPosition::Scroll:
        case CommentPosition::Top:
        case CommentPosition::Bottom:
            break;
        default:
            std::abort();
    }
    return 0;
}
