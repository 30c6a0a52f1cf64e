#pragma once
// A test clock that moves on by a fixed step each time it is read, and remembers the readings,
// so a test can make a paint "take" a known time without sleeping.

#include <cstdint>
#include <vector>

#include "platform/TickCount.h"

class SteppingTickSource final : public TickSource {
  public:
    explicit SteppingTickSource(std::uint32_t start) : m_next(start) {}
    std::uint32_t Now() const override {
        const std::uint32_t now = m_next;
        m_next += m_step;
        m_readings.push_back(now);
        return now;
    }
    void Set(std::uint32_t now) { m_next = now; }
    void Advance(std::uint32_t ms) { m_next += ms; }
    void SetStep(std::uint32_t ms) { m_step = ms; }
    void ClearReadings() { m_readings.clear(); }
    const std::vector<std::uint32_t>& Readings() const { return m_readings; }

  private:
    mutable std::uint32_t m_next;
    std::uint32_t m_step = 0;
    mutable std::vector<std::uint32_t> m_readings;
};
