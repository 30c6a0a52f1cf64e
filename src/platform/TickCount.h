#pragma once
// Millisecond clocks for paint pacing and comment time.

#include <cstdint>

// Milliseconds from a monotonic clock as an unsigned 32-bit value that wraps after ~49.7 days,
// so callers keep their 32-bit difference arithmetic.
std::uint32_t TickCount();

// The same clock without the wrap, for durations that must not overflow.
std::uint64_t TickCount64();

// Where a component reads the tick from; tests substitute a manual clock to drive timing
// (including wrap-around) without sleeping.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual std::uint32_t Now() const = 0;
};

class SteadyTickSource final : public TickSource {
public:
    std::uint32_t Now() const override { return TickCount(); }
};

class ManualTickSource final : public TickSource {
public:
    explicit ManualTickSource(std::uint32_t start = 0) : m_now(start) {}
    std::uint32_t Now() const override { return m_now; }
    void Set(std::uint32_t now) { m_now = now; }
    void Advance(std::uint32_t ms) { m_now += ms; }

private:
    std::uint32_t m_now;
};
