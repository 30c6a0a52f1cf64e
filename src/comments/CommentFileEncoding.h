#pragma once
// Character sets that expat does not know itself, decoded through iconv for the comment reader.

#include <expat.h>

// expat's unknown-encoding handler: fills info for the character set called name when iconv
// knows it and every byte sequence of it has a fixed length given by its first byte (single-byte
// sets, Shift_JIS, EUC-JP, EUC-KR, Big5, GBK). Returns XML_STATUS_OK, or XML_STATUS_ERROR for
// any other set, which makes the document unreadable. Each set's lead-byte table is worked out
// once per process and kept; any thread may call this, for documents read side by side.
int FillCommentFileEncoding(void* handlerData, const XML_Char* name, XML_Encoding* info);
