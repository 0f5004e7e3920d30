#pragma once
// Four doubles side by side, for the kernels that form per-pixel sums in double: GCC vector
// types, so one body compiles to SSE2 for the baseline and to AVX2 inside a QOR_TARGET_AVX2
// function. Lane arithmetic is IEEE double like the scalar code (no contraction into fused
// multiply-adds: the library is built with -ffp-contract=off). Internal to the filter sources.
#include <cstring>
#include <type_traits>

// The helpers are always inlined and never cross a library boundary: the notes on the ABI of
// vector arguments without AVX do not apply, in the sources that include this header either.
// (A helper left out of line, as in a build without optimisation, would be baseline code that
// passes a 32-byte vector differently from the AVX2 clone calling it.)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace QOR {

typedef double DoubleLanes __attribute__((vector_size(32)));
typedef float FloatLanes __attribute__((vector_size(16)));

[[gnu::always_inline]] inline DoubleLanes Broadcast(double v) { return DoubleLanes{v, v, v, v}; }

// p[0..3] widened to double.
template <class T>
[[gnu::always_inline]] inline DoubleLanes LoadLanes(const T* p)
{
    if constexpr (std::is_same_v<T, double>) {
        DoubleLanes v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else if constexpr (std::is_same_v<T, float>) {
        FloatLanes f;
        std::memcpy(&f, p, sizeof f);
        return __builtin_convertvector(f, DoubleLanes);
    } else {
        return DoubleLanes{double(p[0]), double(p[1]), double(p[2]), double(p[3])};
    }
}

[[gnu::always_inline]] inline void StoreLanes(double* p, DoubleLanes v) { std::memcpy(p, &v, sizeof v); }

// The four lanes rounded to the nearest float, as a scalar float(double) does.
[[gnu::always_inline]] inline void StoreLanes(float* p, DoubleLanes v)
{
    const FloatLanes f = __builtin_convertvector(v, FloatLanes);
    std::memcpy(p, &f, sizeof f);
}

}  // namespace QOR
