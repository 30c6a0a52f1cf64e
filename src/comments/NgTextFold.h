#pragma once
// The form NG words and comment texts are compared in when the viewer asks for matching that
// ignores case and width: Unicode compatibility composition (full-width "ＡＢＣ" and "ｗｗｗ"
// become "ABC" and "www", half-width katakana become full-width), then case folding ("ABC" ->
// "abc").

#include <string>
#include <string_view>

// utf8 must be well-formed UTF-8; text that is not comes back unchanged. Thread-safe.
std::string FoldNgText(std::string_view utf8);
