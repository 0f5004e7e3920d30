#pragma once
// For the tests that compare vectorised and threaded kernels with their plain forms: each way a
// kernel can run (dispatched or baseline vector instructions, one thread or several), and the
// special sample values the comparisons mix in.
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <type_traits>

namespace QOR::Testing {

struct FastPathMode {
    bool baseline;
    int threads;
};
inline constexpr FastPathMode kFastPathModes[] = {{false, 1}, {true, 1}, {false, 4}, {true, 3}};

// Sets a mode for its lifetime.
struct FastPathModeGuard {
    explicit FastPathModeGuard(const FastPathMode& m)
    {
        ForceSimdBaseline(m.baseline);
        SetMaxThreads(m.threads);
    }
    ~FastPathModeGuard()
    {
        ForceSimdBaseline(false);
        SetMaxThreads(0);
    }
    FastPathModeGuard(const FastPathModeGuard&) = delete;
    FastPathModeGuard& operator=(const FastPathModeGuard&) = delete;
};

// NaN of both signs and another payload, infinities, denormals, zeros of both signs and the
// extremes (floating point); the extremes, 0 and 1 (integers).
template <class T>
T SpecialSample(std::mt19937& rng)
{
    if constexpr (std::is_floating_point_v<T>) {
        using L = std::numeric_limits<T>;
        const T specials[] = {L::quiet_NaN(), -L::quiet_NaN(), L::signaling_NaN(), L::infinity(), -L::infinity(),
                              L::denorm_min(), -3 * L::denorm_min(), T(0), -T(0), L::max(), L::lowest(), L::min()};
        return specials[rng() % std::size(specials)];
    } else {
        const T specials[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1)};
        return specials[rng() % std::size(specials)];
    }
}

// Bit for bit, but any NaN matches any NaN: a NaN made from NaN operands takes the sign and
// payload of whichever operand the compiler put first in a commutative operation, which the
// language leaves open (the same source built at two optimisation levels differs there).
template <class T>
bool SameSample(const T& a, const T& b)
{
    if constexpr (std::is_floating_point_v<T>)
        if (a != a && b != b)
            return true;
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The index of the first sample of got that differs from expected by SameSample; got.size()
// when none does (the sizes must be equal).
template <class V>
std::size_t FirstDifference(const V& got, const V& expected)
{
    std::size_t at = 0;
    while (at < got.size() && SameSample(got[at], expected[at]))
        ++at;
    return at;
}

}  // namespace QOR::Testing
