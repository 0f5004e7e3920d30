/*
 * Decides at run time whether kernels use AVX2 and when they write past the caches. Both settings
 * are process-wide atomics, and relaxed order suffices because they guard no other data.
 */
#include "Foundation/Simd.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace QOR {

namespace {

bool CpuHasAvx2()
{
#if QOR_HAVE_AVX2_CLONES
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<int> g_forced{-1};  // -1: not set here, else 0 / 1

bool EnvironmentBaseline()
{
    // Read once, so later changes to the variable have no effect.
    static const bool baseline = [] {
        const char* text = std::getenv("WEXLO_SIMD");
        return text && std::strcmp(text, "baseline") == 0;
    }();
    return baseline;
}

}  // namespace

bool UseAvx2()
{
    static const bool has = CpuHasAvx2();
    const int forced = g_forced.load(std::memory_order_relaxed);
    // A forced value outranks the environment: after ForceSimdBaseline(false) the variable is no
    // longer consulted.
    const bool baseline = forced >= 0 ? forced == 1 : EnvironmentBaseline();
    return has && !baseline;
}

void ForceSimdBaseline(bool baseline) { g_forced.store(baseline ? 1 : 0, std::memory_order_relaxed); }

namespace {
constexpr long long kStreamingBytes = 32ll << 20;
std::atomic<long long> g_streamingBytes{kStreamingBytes};
}  // namespace

bool StreamDestination(long long bytes) { return bytes >= g_streamingBytes.load(std::memory_order_relaxed); }

void SetStreamingBytes(long long bytes)
{
    // Zero is kept as a threshold and makes every non-negative size stream.
    g_streamingBytes.store(bytes < 0 ? kStreamingBytes : bytes, std::memory_order_relaxed);
}

}  // namespace QOR
