#pragma once
// Large comment files that look like real ones (text and mail mix, extra attributes, file order
// by posting time while vpos jumps about), for load tests and benchmarks. Deterministic.

#include "CommentFile.h"
#include "NgWordFile.h"

// count chats spread over minutes of video (vpos in [0, minutes * 6000)).
CommentFile MakeBigComments(int count, int minutes);

// wordCount NG words: some of them occur in the texts of file (so the filter drops a few
// comments), the others occur in none.
NgEntries MakeBigNgEntries(const CommentFile& file, int wordCount);
