#pragma once

#include <cstdint>

// The C library's pseudo-random generator as the game's tools had it: a 32-bit linear
// congruential state (times 214013 plus 2531011) handing out bits 16-30, so every value lies
// in 0..32767 and thresholds written against that range (the flicker's 16383) keep their
// meaning. One process-wide generator, as the C library's.
class CCrtRandom {
public:
    static constexpr std::uint32_t kMax = 0x7FFF;

    explicit CCrtRandom(std::uint32_t seed = 1) : m_state(seed) {}
    void Seed(std::uint32_t seed) { m_state = seed; }
    std::uint32_t Next() {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & kMax;
    }

    // The process-wide generator (srand / rand).
    static CCrtRandom& Shared();

private:
    std::uint32_t m_state;
};
