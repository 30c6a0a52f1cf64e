#pragma once
// The comments of the 30 s demo video (640x360) and the NG list that hides a few of them.
// Both are fixed: the same bytes on every run.

#include "CommentFile.h"
#include "NgWordFile.h"

// A few hundred chats that show every mail command (sizes, all colours and their alias names,
// positions, combinations, commands inside longer strings), entities, empty texts, same-vpos
// groups, comments wider than the picture and two bursts of 150+ comments on screen at once.
CommentFile MakeDemoComments();

// User ids and words of MakeDemoComments() that the demo's NG file lists.
NgEntries MakeDemoNgEntries();
