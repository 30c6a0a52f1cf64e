#pragma once
// How many comments of a comment file each NG entry hides: counted on the file's comments as
// read, before any NG filtering, so an entry counts the comments it has already hidden as well
// as those it would hide. Each entry is counted on its own: a comment that two entries match
// counts for both. No window; any one thread at a time.

#include <cstddef>
#include <string>
#include <vector>

#include "comments/CommentFileReader.h"
#include "comments/NgWordList.h"

// What the counting needs of one comment.
struct NgCountedComment {
    std::string userId;
    std::string text;
};

// Reads every chat of the comment file at path (within the reader's usual limits) into
// comments, in file order. comments is left empty unless the result is Read.
CommentFileResult ReadCommentsForNgCounts(const std::string& path,
                                          std::vector<NgCountedComment>& comments);

// For each of entries, how many of comments it matches with the rules and folding of lists
// (words and patterns folded when lists.FoldsCaseAndWidth(); user ids exact). lists gives only
// the folding; an entry need not be in it. A pattern that does not compile counts 0; one that
// reaches the step bound counts what it matched before.
std::vector<std::size_t> CountNgEntryHits(const NgWordList& lists,
                                          const std::vector<NgEntry>& entries,
                                          const std::vector<NgCountedComment>& comments);
