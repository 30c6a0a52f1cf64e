#pragma once
// The NG patterns of one load, compiled once: regular expressions in ECMAScript syntax (as
// PCRE2 reads it with its ECMAScript options: \uhhhh, $ only at the very end, an unset group's
// back reference matches the empty string). Each match is bounded in steps, so a pathological
// pattern ((a+)+$ against "aaaa...!") costs a bounded time: a pattern that reaches the bound is
// left out for the rest of the load and the report is told once. The patterns are also joined
// into one alternation, so a text that matches none costs one match, not one per pattern (a
// pattern with back references or inline settings stays on its own). Not thread-safe: one set
// per load, on the thread that loads.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;

class NgPatternSet {
  public:
    // Told why a pattern was left out, one line (no line break). Defaults to stderr.
    using Report = std::function<void(const std::string& line)>;

    // Steps one match may take: far more than any sane pattern needs on a comment's text,
    // a millisecond or so of work.
    static constexpr std::uint32_t kDefaultStepLimit = 100'000;

    // Compiles each pattern; one that does not compile is left out (and reported).
    // caseless: letters match either case (used when texts are compared folded).
    NgPatternSet(const std::vector<std::string>& patterns, bool caseless, Report report = {},
                 std::uint32_t stepLimit = kDefaultStepLimit);
    ~NgPatternSet();
    NgPatternSet(const NgPatternSet&) = delete;
    NgPatternSet& operator=(const NgPatternSet&) = delete;

    bool Empty() const { return m_patterns.empty(); }
    // True when some pattern still in use matches somewhere in text (UTF-8; text that is not
    // well-formed matches nothing). A pattern that reaches the step bound here does not match
    // and is left out from now on.
    bool Matches(std::string_view text);
    // Index into the constructor's list of the patterns in use that match text.
    std::vector<std::size_t> MatchingPatterns(std::string_view text);
    // How many of the given patterns are still in use.
    std::size_t InUse() const;

  private:
    struct Compiled {
        std::size_t index;  // in the constructor's list
        std::string source;
        pcre2_real_code_8* code;
        bool inUse;
        bool joined;  // part of the alternation
    };
    bool MatchesOne(Compiled& pattern, std::string_view text);
    // (Re)builds the alternation of the joinable patterns in use; none when fewer than two.
    void JoinPatterns();
    // The joined patterns one by one: after the alternation reached its bound, to find the one
    // that costs too much.
    bool MatchesJoinedOneByOne(std::string_view text);

    std::vector<Compiled> m_patterns;
    std::uint32_t m_options = 0;
    std::uint32_t m_stepLimit = kDefaultStepLimit;
    pcre2_real_code_8* m_joined = nullptr;
    pcre2_real_match_data_8* m_matchData = nullptr;
    pcre2_real_match_context_8* m_context = nullptr;
    pcre2_real_match_context_8* m_joinedContext = nullptr;
    Report m_report;
};

// Why NgPatternSet would leave pattern out as it compiles it (PCRE2's words and the offset, in
// bytes, where it failed); empty when it compiles.
std::string NgPatternCompileError(const std::string& pattern);

// A pattern that matches exactly the characters of text, wherever they stand.
std::string LiteralNgPattern(std::string_view text);
