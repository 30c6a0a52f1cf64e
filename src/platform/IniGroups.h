#pragma once
// Puts a hand-edited ini text into the shape the GUI library's file configuration can read
// without complaint: a group that appears more than once ("[Player]" twice, as hand edits and
// other tools produce) becomes one group at its first place, and a key given more than once in
// a group keeps only its last value, at the place of its first; a key marked unchangeable
// ("!key=") loses the mark. The library stops on a repeated group with an assertion, warns in a
// box on a repeated key and drops every save of a marked one. Names are compared as the library
// compares them: without regard to case, in the current locale (LC_CTYPE). Pure text; any thread
// (reads the locale).

#include <string>
#include <string_view>

// Lines keep their order and bytes otherwise (comments, blank lines, keys of other groups);
// every line ends in '\n' afterwards. Lines before the first group belong to the root group.
std::string MergeRepeatedIniGroups(std::string_view text);
