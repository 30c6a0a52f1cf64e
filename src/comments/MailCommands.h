#pragma once
// Turns a comment's mail string into its size, colour and position. Pure function.

#include <string_view>

#include "comments/Comment.h"
#include "comments/CommentColour.h"

struct MailCommands {
    CommentSize size = CommentSize::Medium;
    CommentColourId colour = CommentColourId::White;
    CommentPosition position = CommentPosition::Scroll;
};

// Case-sensitive substring tests on the whole string (not split into words); size, colour and
// position are decided independently. Any length, any bytes.
MailCommands InterpretMail(std::string_view mail);
