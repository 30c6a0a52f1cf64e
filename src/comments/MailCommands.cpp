#include "comments/MailCommands.h"

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

CommentSize SizeOf(std::string_view mail) {
    if (Contains(mail, "big")) return CommentSize::Big;
    if (Contains(mail, "small")) return CommentSize::Small;
    return CommentSize::Medium;
}

struct ColourCommand {
    std::string_view name;
    CommentColourId colour;
};

// First match wins. Each two-part name comes just before the basic name it contains, so that
// "truered" is not taken for "red".
constexpr ColourCommand kColourCommands[] = {
    {"truered", CommentColourId::TrueRed},
    {"red2", CommentColourId::TrueRed},
    {"red", CommentColourId::Red},
    {"pink", CommentColourId::Pink},
    {"passionorange", CommentColourId::PassionOrange},
    {"orange2", CommentColourId::PassionOrange},
    {"orange", CommentColourId::Orange},
    {"madyellow", CommentColourId::MadYellow},
    {"yellow2", CommentColourId::MadYellow},
    {"yellow", CommentColourId::Yellow},
    {"elementalgreen", CommentColourId::ElementalGreen},
    {"green2", CommentColourId::ElementalGreen},
    {"green", CommentColourId::Green},
    {"cyan", CommentColourId::Cyan},
    {"marineblue", CommentColourId::MarineBlue},
    {"blue2", CommentColourId::MarineBlue},
    {"blue", CommentColourId::Blue},
    {"purple2", CommentColourId::NobleViolet},
    {"purple", CommentColourId::Purple},
    {"black", CommentColourId::Black},
    {"niconicowhite", CommentColourId::NiconicoWhite},
    {"white2", CommentColourId::NiconicoWhite},
    {"nobleviolet", CommentColourId::NobleViolet},
};

CommentColourId ColourOf(std::string_view mail) {
    for (const ColourCommand& command : kColourCommands) {
        if (Contains(mail, command.name)) return command.colour;
    }
    return CommentColourId::White;
}

// "ue" counts unless it is the "ue" of "blue" or of "truered"; in both words it sits at
// offset 2, so each occurrence is checked against the two letters around it.
bool HasTopCommand(std::string_view mail) {
    for (std::size_t at = mail.find("ue"); at != std::string_view::npos;
         at = mail.find("ue", at + 1)) {
        const bool inBlue = at >= 2 && mail.substr(at - 2, 4) == "blue";
        const bool inTrueRed = at >= 2 && mail.substr(at - 2, 7) == "truered";
        if (!inBlue && !inTrueRed) return true;
    }
    return false;
}

CommentPosition PositionOf(std::string_view mail) {
    if (HasTopCommand(mail)) return CommentPosition::Top;
    if (Contains(mail, "shita")) return CommentPosition::Bottom;
    return CommentPosition::Scroll;
}

}  // namespace

MailCommands InterpretMail(std::string_view mail) {
    return MailCommands{SizeOf(mail), ColourOf(mail), PositionOf(mail)};
}
