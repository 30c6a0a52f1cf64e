/*
 * Compiles regular expressions with PCRE2 and tests texts against them under step and depth
 * limits. Matches tries the joined alternation first and then the patterns outside it, while
 * MatchingPatterns runs them one by one, because the alternation cannot tell which of its parts
 * matched. Both check the text's UTF-8 before matching, which MatchesOne relies on. The matches
 * share one match data block, so even a test for a match changes the set's state.
 */
#include "comments/NgPatternSet.h"

// Must come before pcre2.h: it maps the plain pcre2_ names to the 8-bit functions and types, the
// ones the header declares.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <glib.h>
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

// Depth of backtracking the interpreter may keep (the JIT bounds its stack on its own).
constexpr std::uint32_t kDepthLimit = 10'000;

constexpr std::uint32_t kCompileOptions =
    PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF;

// A negative result means PCRE2 has no text for the code or the buffer is too small; the bare
// number is given then.
std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

std::string CompileErrorText(int code, PCRE2_SIZE offset) {
    return ErrorText(code) + " at offset " + std::to_string(offset);
}

void ToStderr(const std::string& line) {
    std::fprintf(stderr, "telvo: %s\n", line.c_str());
}

}  // namespace

// m_patterns holds only what compiled, each with its index in the given list: if the second of
// three fails, the indices are 0 and 2. The source is kept as well, because JoinPatterns builds
// the alternation from the texts.
NgPatternSet::NgPatternSet(const std::vector<std::string>& patterns, bool caseless, Report report,
                           std::uint32_t stepLimit)
    : m_options(kCompileOptions | (caseless ? PCRE2_CASELESS : 0u)),
      m_stepLimit(stepLimit),
      m_report(report ? std::move(report) : Report(ToStderr)) {
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const std::string& source = patterns[i];
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                         m_options, &error, &offset, nullptr);
        if (!code) {
            m_report("NG pattern \"" + source + "\" left out: " + CompileErrorText(error, offset));
            continue;
        }
        // Without the JIT (not built for this machine) the interpreter runs, with the same bound.
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        m_patterns.push_back({i, source, code, true, false});
    }
    // The contexts and match data stay null here; Matches and MatchingPatterns return before using
    // them.
    if (m_patterns.empty()) return;
    m_context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_context, stepLimit);
    pcre2_set_depth_limit(m_context, kDepthLimit);
    // One offset pair is enough, as only whether a text matches is asked, not what its groups
    // captured.
    m_matchData = pcre2_match_data_create(1, nullptr);
    JoinPatterns();
}

// The pcre2 free functions accept null, so a set without patterns or without an alternation needs
// no checks.
NgPatternSet::~NgPatternSet() {
    for (Compiled& pattern : m_patterns) pcre2_code_free(pattern.code);
    pcre2_code_free(m_joined);
    pcre2_match_data_free(m_matchData);
    pcre2_match_context_free(m_context);
    pcre2_match_context_free(m_joinedContext);
}

namespace {

// Whether a pattern means the same inside "(?:...)|(?:...)": not with back references (their
// numbers would shift), inline settings or comments (extended mode could swallow the closing
// parenthesis) or quoting (\Q runs to the end).
bool Joinable(const std::string& source) {
    // This also turns away harmless forms such as "(?:" and an escaped parenthesis before "?";
    // those patterns merely run on their own.
    if (source.find("(?") != std::string::npos) return false;
    for (std::size_t i = 0; i + 1 < source.size(); ++i) {
        if (source[i] != '\\') continue;
        const char next = source[i + 1];
        if ((next >= '1' && next <= '9') || next == 'k' || next == 'g' || next == 'Q') return false;
        // Without this skip, an escaped backslash followed by 1 would be taken for a back
        // reference.
        ++i;  // the escaped character
    }
    return true;
}

}  // namespace

// Wraps each part in a group of its own: "ab" and "c|d" become "(?:ab)|(?:c|d)". Afterwards a
// pattern's joined flag is set only if m_joined exists and contains it, which is how Matches knows
// what is left to try singly.
void NgPatternSet::JoinPatterns() {
    pcre2_code_free(m_joined);
    m_joined = nullptr;
    std::string joined;
    std::size_t count = 0;
    for (Compiled& pattern : m_patterns) {
        pattern.joined = pattern.inUse && Joinable(pattern.source);
        if (!pattern.joined) continue;
        if (count++ > 0) joined += '|';
        joined += "(?:" + pattern.source + ")";
    }
    if (count >= 2) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_joined = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(joined.data()), joined.size(),
                                 m_options, &error, &offset, nullptr);
    }
    if (!m_joined) {
        // One by one after all: as fast for a single pattern, and safe should joining fail.
        for (Compiled& pattern : m_patterns) pattern.joined = false;
        return;
    }
    pcre2_jit_compile(m_joined, PCRE2_JIT_COMPLETE);
    // The alternation may take what its parts may take together.
    if (!m_joinedContext) m_joinedContext = pcre2_match_context_create(nullptr);
    // Multiplied in 64 bits and then capped: three patterns at 100,000 steps get 300,000, while
    // 50,000 patterns would give 5,000,000,000, more than the 32-bit limit can hold.
    const std::uint64_t budget = std::uint64_t{m_stepLimit} * count;
    pcre2_set_match_limit(m_joinedContext,
                          static_cast<std::uint32_t>(std::min<std::uint64_t>(budget, UINT32_MAX)));
    pcre2_set_depth_limit(m_joinedContext, kDepthLimit);
}

bool NgPatternSet::MatchesOne(Compiled& pattern, std::string_view text) {
    if (!pattern.inUse) return false;
    // The text was checked once for all patterns.
    const int result = pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(text.data()),
                                   text.size(), 0, PCRE2_NO_UTF_CHECK, m_matchData, m_context);
    // Zero is a match too: PCRE2 returns it when the pattern has more groups than the single
    // offset pair can record.
    if (result >= 0) return true;
    if (result == PCRE2_ERROR_NOMATCH) return false;
    // The step or depth bound, or the JIT's stack: this pattern costs too much for a load.
    pattern.inUse = false;
    m_report("NG pattern \"" + pattern.source + "\" left out for this load: " + ErrorText(result));
    return false;
}

bool NgPatternSet::MatchesJoinedOneByOne(std::string_view text) {
    bool found = false;
    bool leftOut = false;
    for (Compiled& pattern : m_patterns) {
        if (!pattern.joined) continue;
        if (!found && MatchesOne(pattern, text)) found = true;
        // The loop goes on after a match without running further patterns, so that one already out
        // of use is still noticed.
        leftOut = leftOut || !pattern.inUse;
    }
    // Only after the loop, since JoinPatterns rewrites the joined flags the loop reads.
    if (leftOut) JoinPatterns();
    return found;
}

bool NgPatternSet::Matches(std::string_view text) {
    if (m_patterns.empty()) return false;
    // Given a length, g_utf8_validate also rejects NUL bytes, so a text containing one matches
    // nothing.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
    if (m_joined) {
        const int result =
            pcre2_match(m_joined, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                        PCRE2_NO_UTF_CHECK, m_matchData, m_joinedContext);
        if (result >= 0) return true;
        // An error from the alternation decides nothing about the text, so its parts are asked
        // singly. If that leaves fewer than two to join, their flags are cleared and the loop
        // below tries a remaining one again, with the same answer.
        if (result != PCRE2_ERROR_NOMATCH && MatchesJoinedOneByOne(text)) return true;
    }
    for (Compiled& pattern : m_patterns) {
        if (!pattern.joined && MatchesOne(pattern, text)) return true;
    }
    return false;
}

std::vector<std::size_t> NgPatternSet::MatchingPatterns(std::string_view text) {
    std::vector<std::size_t> found;
    if (m_patterns.empty()) return found;
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return found;
    for (Compiled& pattern : m_patterns) {
        if (MatchesOne(pattern, text)) found.push_back(pattern.index);
    }
    return found;
}

// Patterns left out while matching stay in m_patterns with inUse false, so its size alone would
// count too many.
std::size_t NgPatternSet::InUse() const {
    std::size_t count = 0;
    for (const Compiled& pattern : m_patterns) count += pattern.inUse ? 1 : 0;
    return count;
}

// Puts a backslash before each character with a meaning in a pattern, so "a.b(c)" becomes
// "a\.b\(c\)". Bytes of multi-byte UTF-8 characters are never equal to these ASCII characters and
// pass through unchanged. Line breaks become escapes, which keeps the pattern on one line.
std::string LiteralNgPattern(std::string_view text) {
    std::string pattern;
    pattern.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
            case '\n':
                pattern += "\\n";
                break;
            case '\r':
                pattern += "\\r";
                break;
            case '\\':
            case '^':
            case '$':
            case '.':
            case '|':
            case '?':
            case '*':
            case '+':
            case '(':
            case ')':
            case '[':
            case ']':
            case '{':
            case '}':
            case '/':
                pattern += '\\';
                pattern += c;
                break;
            default:
                pattern += c;
        }
    }
    return pattern;
}

std::string NgPatternCompileError(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     kCompileOptions, &error, &offset, nullptr);
    if (!code) return CompileErrorText(error, offset);
    pcre2_code_free(code);
    return std::string();
}
