#include "comments/CommentThinning.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <unordered_map>

namespace {

constexpr std::int64_t kSecondMs = 1000;

// The second of video a start falls in; a negative start counts downwards (-1 ms is second -1).
std::int64_t SecondOf(std::int32_t startMs) {
    const std::int64_t ms = startMs;
    return ms >= 0 ? ms / kSecondMs : -((-ms + kSecondMs - 1) / kSecondMs);
}

// A fixed scramble of 64 bits (splitmix64's finaliser): the random drop depends on nothing
// but the comment.
std::uint64_t Scramble(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// FNV-1a, spelled out so the choice is the same with every standard library.
std::uint64_t TextHash(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Indices of entries by start, file order within one start.
std::vector<std::size_t> StartOrder(const std::vector<CommentListEntry>& entries) {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
        return entries[a].second.startMs < entries[b].second.startMs;
    });
    return order;
}

void MergeRepeats(const std::vector<CommentListEntry>& entries,
                  const std::vector<std::size_t>& order, std::vector<std::uint32_t>& shown) {
    // The first comment of the run each text (and position) is in now.
    struct Key {
        std::string_view text;
        CommentPosition position;
        bool operator==(const Key& other) const {
            return text == other.text && position == other.position;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::string_view>{}(key.text) ^ static_cast<std::size_t>(key.position);
        }
    };
    std::unordered_map<Key, std::size_t, KeyHash> runs;
    for (const std::size_t i : order) {
        const Comment& comment = entries[i].second;
        const auto [at, isNew] = runs.try_emplace(Key{comment.text, comment.position}, i);
        if (isNew) continue;
        const std::size_t first = at->second;
        if (std::int64_t{comment.startMs} - entries[first].second.startMs < kSecondMs) {
            ++shown[first];
            shown[i] = 0;
        } else {
            at->second = i;
        }
    }
}

// Keeps at most limit of the scrolling comments shown in each second of video.
void LimitPerSecond(const std::vector<CommentListEntry>& entries,
                    const std::vector<std::size_t>& order, const CommentThinningRule& rule,
                    std::vector<std::uint32_t>& shown) {
    const std::size_t limit = static_cast<std::size_t>(rule.maxScrollPerSecond);
    std::vector<std::size_t> second;  // the shown scrolling comments of one second
    std::vector<std::uint64_t> keys;
    const auto thin = [&] {
        if (second.size() <= limit) return;
        // Sorted so that those dropped come first: the lowest file index (oldest posted), or
        // the lowest scrambled key, ties going to the older.
        if (rule.dropAtRandom) {
            keys.clear();
            for (const std::size_t i : second) {
                const Comment& comment = entries[i].second;
                keys.push_back(
                    Scramble(TextHash(comment.text) ^ static_cast<std::uint32_t>(comment.startMs)));
            }
            std::vector<std::size_t> rank(second.size());
            std::iota(rank.begin(), rank.end(), std::size_t{0});
            std::sort(rank.begin(), rank.end(), [&](std::size_t a, std::size_t b) {
                return keys[a] != keys[b] ? keys[a] < keys[b] : second[a] < second[b];
            });
            for (std::size_t k = 0; k < rank.size() - limit; ++k) shown[second[rank[k]]] = 0;
        } else {
            std::sort(second.begin(), second.end());
            for (std::size_t k = 0; k < second.size() - limit; ++k) shown[second[k]] = 0;
        }
    };
    bool any = false;
    std::int64_t current = 0;
    for (const std::size_t i : order) {
        const Comment& comment = entries[i].second;
        if (shown[i] == 0 || comment.position != CommentPosition::Scroll) continue;
        const std::int64_t s = SecondOf(comment.startMs);
        if (!any || s != current) {
            thin();
            second.clear();
            current = s;
            any = true;
        }
        second.push_back(i);
    }
    thin();
}

}  // namespace

std::vector<std::uint32_t> ThinComments(const std::vector<CommentListEntry>& entries,
                                        const CommentThinningRule& rule) {
    std::vector<std::uint32_t> shown(entries.size(), 1);
    if (!rule.Thins()) return shown;
    const std::vector<std::size_t> order = StartOrder(entries);
    if (rule.mergeRepeats) MergeRepeats(entries, order, shown);
    if (rule.maxScrollPerSecond > 0) LimitPerSecond(entries, order, rule, shown);
    return shown;
}

std::string RepeatMarkedText(std::string_view text, std::uint32_t count) {
    return std::string(text) + " \u00D7" + std::to_string(count);
}
