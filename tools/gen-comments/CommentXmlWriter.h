#pragma once
// Serialises a CommentFile as UTF-8 XML text; the caller writes the bytes.

#include <string>

#include "CommentFile.h"

struct XmlLayout {
    bool utf8Bom = false;    // saved files from the service often start with one
    std::string rootIndent;  // before "<packet>" and "</packet>"
    std::string childIndent = "\t";
};

std::string WriteCommentXml(const CommentFile& file, const XmlLayout& layout);
