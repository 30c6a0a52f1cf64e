#pragma once
// Small seeded random source with the same sequence on every platform and library, so a
// generated file is byte-for-byte reproducible (std distributions are not).

#include <cstdint>
#include <string>
#include <vector>

class SplitMix {
  public:
    explicit SplitMix(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, bound); bound > 0. The modulo bias is irrelevant for test data.
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

    // Uniform in [lo, hi], both inclusive.
    int Between(int lo, int hi) {
        return lo + static_cast<int>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
    }

    // True with the given chance in per mille.
    bool PerMille(int chance) { return Below(1000) < static_cast<std::uint64_t>(chance); }

    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

  private:
    std::uint64_t m_state;
};

// One entry of a weighted choice: the weight counts relative to the table's sum.
template <typename T>
struct Weighted {
    int weight;
    T value;
};

template <typename T>
const T& PickWeighted(SplitMix& random, const std::vector<Weighted<T>>& table) {
    int total = 0;
    for (const auto& entry : table) total += entry.weight;
    int roll = static_cast<int>(random.Below(static_cast<std::uint64_t>(total)));
    for (const auto& entry : table) {
        if (roll < entry.weight) return entry.value;
        roll -= entry.weight;
    }
    return table.back().value;
}

// Repeats a UTF-8 piece count times ("ｗ" x 5).
inline std::string Repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}
