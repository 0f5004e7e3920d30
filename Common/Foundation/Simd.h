#pragma once
// Runtime choice of the vector instructions of the fast kernels. A kernel is compiled twice from
// one body: for the baseline x86-64 and, marked QOR_TARGET_AVX2, for processors with AVX2; it
// asks UseAvx2() which to run. One binary thus runs on every x86-64. Both give the same bits:
// the kernels use only comparisons, selections and integer arithmetic in vector lanes.

namespace QOR {

// True when the processor has AVX2 and the baseline is not forced (ForceSimdBaseline, or the
// environment variable WEXLO_SIMD=baseline).
bool UseAvx2();

// Forces the baseline kernels (true) or goes back to the best the processor runs (false).
void ForceSimdBaseline(bool baseline);

// True when a kernel had better write a destination of the given bytes past the caches
// (non-temporal stores): one of 32 MiB or more, larger than a processor's last-level cache,
// would leave the cache anyway, and its lines need not be read in before they are written.
// SetStreamingBytes changes the size (tests run those stores on small images); a negative size
// goes back to 32 MiB.
bool StreamDestination(long long bytes);
void SetStreamingBytes(long long bytes);

}  // namespace QOR

#if defined(__x86_64__) && defined(__GNUC__)
#define QOR_TARGET_AVX2 __attribute__((target("avx2"), flatten))
#define QOR_HAVE_AVX2_CLONES 1
#else
#define QOR_TARGET_AVX2
#define QOR_HAVE_AVX2_CLONES 0
#endif
