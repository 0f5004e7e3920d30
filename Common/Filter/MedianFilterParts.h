#pragma once
// The parts of the median filter (Filter/MedianFilter.h) that its sources share, internal to
// them: MedianFilter.cpp (entry, checks, dispatch, the float-as-bytes path), MedianHistogram.cpp
// (the sliding histograms) and MedianFilterAvx2.cpp (the AVX2 bodies). The templates and inline
// helpers are here so that the AVX2 clones, which flatten what they call, compile them too.
#include "Filter/BoxFrame.h"
#include "Foundation/Simd.h"
#include "Geom2D/Rect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace QOR::MedianParts {

// Where the median of source pixel (x, y) of part goes: dst[(top + y - part.top) * dw + left + x - part.left].
template <class T>
struct SMedianOut {
    T* dst;
    int dw, left, top;
    T& At(const CRect<int>& part, int x, int y) const
    {
        return dst[std::ptrdiff_t(top + y - part.top) * dw + left + x - part.left];
    }
};

// Unsigned keys in the order of the numbers; every NaN above +infinity.
inline std::uint32_t RankKey(float value)
{
    if (value != value)
        return 0xffffffffu;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// The sliding histograms (MedianHistogram.cpp) over part, each window cut to roi: bytes by
// column histograms, floats by a histogram of ranks.
void MedianRect(const unsigned char* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                const SMedianOut<unsigned char>& out);
void MedianRect(const float* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                const SMedianOut<float>& out);

// ---- Small windows (3 x 3, 5 x 5): compare-exchange networks, many pixels at once.
// Along an interior row every column of the window is sorted once, and each pixel merges the
// sorted columns of its window with a network pruned to the one output it needs (the sample of
// rank n/2). Samples are compared as keys of an integer type whose order is the order of the
// ranking: bytes as they are; floats as signed integers whose order is that of the numbers, -0
// below +0 as the ranking orders them, and every NaN above +infinity. A key maps back to the
// same float bits, but for NaN: a pixel whose median is NaN is taken again by the ranking's
// rule (its NaN samples in row order), so the payload is the one of that sample.
struct SCompare {
    int a, b, kind;  // kind 0: a gets the smaller, b the larger; 1: a the smaller only; 2: b the larger only
};

// 3 samples of a column sorted in place; afterwards the sorted order is wires [0, 2, 1].
inline constexpr SCompare kColumnSort3[] = {{1, 2, 0}, {0, 1, 0}, {2, 1, 0}};
inline constexpr int kColumnOrder3[] = {0, 2, 1};
// 5 samples of a column sorted in place; afterwards the sorted order is wires [0, 1, 3, 4, 2].
inline constexpr SCompare kColumnSort5[] = {{0, 1, 0}, {3, 4, 0}, {2, 3, 0}, {4, 3, 0}, {0, 2, 0}, {3, 2, 0}, {1, 4, 0}, {1, 3, 0}, {4, 2, 0}};
inline constexpr int kColumnOrder5[] = {0, 1, 3, 4, 2};
// The rank-12 sample of 5 sorted columns of 5 (wire c * 5 + r), in wire 14.
inline constexpr SCompare kMedianOf5x5[] = {{0, 5, 0}, {4, 9, 0}, {4, 5, 0}, {2, 7, 0}, {2, 4, 0}, {7, 5, 0}, {1, 6, 0}, {3, 8, 0}, {3, 6, 0}, {1, 2, 0}, {3, 4, 0}, {6, 7, 0}, {8, 5, 0}, {10, 15, 0}, {14, 19, 0}, {14, 15, 0}, {12, 17, 0}, {12, 14, 0}, {17, 15, 0}, {11, 16, 0}, {13, 18, 0}, {13, 16, 0}, {11, 12, 0}, {13, 14, 0}, {16, 17, 0}, {18, 15, 0}, {0, 10, 0}, {5, 15, 0}, {5, 10, 0}, {4, 14, 0}, {4, 5, 0}, {14, 10, 0}, {2, 12, 0}, {7, 17, 0}, {7, 12, 0}, {2, 4, 0}, {7, 5, 0}, {12, 14, 0}, {17, 10, 0}, {1, 11, 0}, {9, 19, 0}, {9, 11, 0}, {6, 16, 0}, {6, 9, 0}, {16, 11, 0}, {3, 13, 0}, {8, 18, 0}, {8, 13, 0}, {3, 6, 0}, {8, 9, 0}, {13, 16, 0}, {18, 11, 0}, {1, 2, 0}, {3, 4, 0}, {6, 7, 2}, {8, 5, 0}, {9, 12, 0}, {13, 14, 0}, {16, 17, 1}, {18, 10, 2}, {11, 15, 0}, {0, 20, 2}, {10, 20, 1}, {5, 10, 2}, {4, 24, 2}, {14, 24, 1}, {14, 10, 1}, {2, 22, 2}, {15, 22, 1}, {12, 15, 1}, {7, 12, 2}, {12, 14, 2}, {1, 21, 2}, {11, 21, 1}, {9, 11, 2}, {16, 11, 1}, {3, 23, 2}, {19, 23, 1}, {13, 19, 1}, {8, 13, 2}, {13, 16, 1}, {13, 14, 2}};
inline constexpr int kMedianWire5x5 = 14;

template <class K, int A, int B, int Kind>
[[gnu::always_inline]] inline void CompareExchange(K* w)
{
    const K a = w[A], b = w[B];
    if constexpr (Kind != 2)
        w[A] = b < a ? b : a;
    if constexpr (Kind != 1)
        w[B] = b < a ? a : b;
}

template <const auto& Net, class K, std::size_t... I>
[[gnu::always_inline]] inline void RunNetwork(K* w, std::index_sequence<I...>)
{
    (CompareExchange<K, Net[I].a, Net[I].b, Net[I].kind>(w), ...);
}

template <const auto& Net, class K>
[[gnu::always_inline]] inline void RunNetwork(K* w)
{
    RunNetwork<Net>(w, std::make_index_sequence<std::size(Net)>());
}

template <class T>
using KeyOf = std::conditional_t<std::is_same_v<T, float>, std::int32_t, unsigned char>;

// Key of a float whose NaN ranks above +infinity (whatever its sign): all such keys are above
// kKeyInfinity, and a median key above it means a NaN median.
inline constexpr std::int32_t kKeyInfinity = 0x7f800000;

// Keys of n samples.
template <class T>
[[gnu::always_inline]] inline void SampleKeys(const T* __restrict in, KeyOf<T>* __restrict out, int n)
{
    for (int i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, float>) {
            const std::int32_t bits = std::bit_cast<std::int32_t>(in[i]);
            const std::int32_t magnitude = bits & 0x7fffffff;
            const std::int32_t b = magnitude > kKeyInfinity ? magnitude : bits;
            out[i] = b >= 0 ? b : b ^ 0x7fffffff;
        } else {
            out[i] = in[i];
        }
    }
}

#if QOR_HAVE_AVX2_CLONES
// The AVX2 bodies of the small windows (MedianFilterAvx2.cpp), described there.
__attribute__((target("avx2"))) int MedianRow3NumbersAvx2(const float* r0, const float* r1, const float* r2,
                                                           const float* ahead, int n, float* out,
                                                           std::uint32_t* highest);
template <bool kTwo>
__attribute__((target("avx2"))) void Median3BytesAvx2(const unsigned char* a, const unsigned char* b,
                                                       const unsigned char* c, const unsigned char* d, int n,
                                                       unsigned char* o0, unsigned char* o1);
#endif

// The medians of n pixels of a row with an N x N window (N = 3 or 5), from the keys of its N
// rows (rows[r][c] the key of the window's row r at the pixel's first column plus c); planes is
// scratch. True when some median is a NaN (left as a NaN to be put right).
// S is the key type, or float for rows of numbers whose sign bits are all clear (no NaN): their
// bits are their keys.
template <int N, class T, class S, bool kAvx2 = false>
// For S = float, *lastRowSigns gains whether the window's last row holds a sign bit or NaN
// (the result is then to be thrown away).
[[gnu::always_inline]] inline bool MedianRowSmall(const S* const* rows, int n, T* out, std::vector<KeyOf<T>>& planes,
                                                  std::uint32_t* lastRowSigns = nullptr,
                                                  [[maybe_unused]] const S* ahead = nullptr)
{
    using K = KeyOf<T>;
    constexpr int kChunk = 512;
    constexpr std::size_t stride = kChunk + N - 1;
    planes.resize(std::size_t(N) * stride);
    K* plane[N];
    for (int r = 0; r < N; ++r)
        plane[r] = planes.data() + std::size_t(r) * stride;
    K nanSeen = 0;
    std::uint32_t signs = 0;
    if constexpr (N == 3 && std::is_same_v<T, float>) {
        // Floats of a 3 x 3 window: each pixel sorts its own three columns in registers, which
        // costs less than their trip through memory (bytes, 32 to a vector, do better with it).
        const auto lo = [](K a, K b) { return b < a ? b : a; };
        const auto hi = [](K a, K b) { return b < a ? a : b; };
        const S* r0 = rows[0];
        const S* r1 = rows[1];
        const S* r2 = rows[2];
        [[maybe_unused]] std::uint32_t highest = 0;
        int first = 0;
#if QOR_HAVE_AVX2_CLONES
        if constexpr (kAvx2 && std::is_same_v<S, float>)
            first = MedianRow3NumbersAvx2(r0, r1, r2, ahead, n, out, &highest);
#endif
        for (int i = first; i < n; ++i) {
            K s0[3], s1[3], s2[3];
            for (int c = 0; c < 3; ++c) {
                const K a = std::bit_cast<K>(r0[i + c]), b = std::bit_cast<K>(r1[i + c]), d = std::bit_cast<K>(r2[i + c]);
                const K l = lo(a, b), h = hi(a, b);
                s0[c] = lo(l, d);
                const K t = hi(l, d);
                s1[c] = lo(t, h);
                s2[c] = hi(t, h);
            }
            // The entering row's largest bits (one unsigned maximum a vector of pixels): above
            // those of +infinity when it holds a sign bit or NaN. Its last two samples follow the loop.
            if constexpr (std::is_same_v<S, float>)
                highest = std::max(highest, std::bit_cast<std::uint32_t>(r2[i]));
            const K a = hi(hi(s0[0], s0[1]), s0[2]);
            const K c = lo(lo(s2[0], s2[1]), s2[2]);
            const K b = hi(lo(s1[0], s1[1]), lo(hi(s1[0], s1[1]), s1[2]));
            const K med = hi(lo(a, b), lo(hi(a, b), c));
            if constexpr (std::is_same_v<S, float>) {
                out[i] = std::bit_cast<float>(med);
            } else if constexpr (std::is_same_v<T, float>) {
                nanSeen |= med > kKeyInfinity;
                out[i] = std::bit_cast<float>(med >= 0 ? med : med ^ 0x7fffffff);
            } else {
                out[i] = med;
            }
        }
        if constexpr (std::is_same_v<S, float>) {
            for (int i = n; i < n + 2; ++i)
                highest = std::max(highest, std::bit_cast<std::uint32_t>(r2[i]));
            *lastRowSigns |= signs | std::uint32_t(highest > 0x7f800000u);
        }
        return nanSeen != 0;
    }
    for (int cx = 0; cx < n; cx += kChunk) {
        const int m = std::min(kChunk, n - cx), nc = m + N - 1;
        // Sorted columns: plane r holds the rank-r sample of each column.
        for (int c = 0; c < nc; ++c) {
            K v[N];
            for (int r = 0; r < N; ++r)
                v[r] = std::bit_cast<K>(rows[r][cx + c]);
            if constexpr (std::is_same_v<S, float>)
                signs |= std::bit_cast<std::uint32_t>(rows[N - 1][cx + c]) > 0x7f800000u;
            if constexpr (N == 3) {
                RunNetwork<kColumnSort3>(v);
                for (int r = 0; r < N; ++r)
                    plane[r][c] = v[kColumnOrder3[r]];
            } else {
                RunNetwork<kColumnSort5>(v);
                for (int r = 0; r < N; ++r)
                    plane[r][c] = v[kColumnOrder5[r]];
            }
        }
        // Each pixel merges its N sorted columns.
        T* o = out + cx;
        for (int i = 0; i < m; ++i) {
            K med;
            if constexpr (N == 3) {
                // The largest of the columns' smallest, the median of their medians and the
                // smallest of their largest: the median is the median of these three.
                const auto lo = [](K a, K b) { return b < a ? b : a; };
                const auto hi = [](K a, K b) { return b < a ? a : b; };
                const K a = hi(hi(plane[0][i], plane[0][i + 1]), plane[0][i + 2]);
                const K c = lo(lo(plane[2][i], plane[2][i + 1]), plane[2][i + 2]);
                const K p = plane[1][i], q = plane[1][i + 1], r = plane[1][i + 2];
                const K b = hi(lo(p, q), lo(hi(p, q), r));
                med = hi(lo(a, b), lo(hi(a, b), c));
            } else {
                K v[N * N];
                for (int c = 0; c < N; ++c)
                    for (int r = 0; r < N; ++r)
                        v[c * N + r] = plane[r][i + c];
                RunNetwork<kMedianOf5x5>(v);
                med = v[kMedianWire5x5];
            }
            if constexpr (std::is_same_v<S, float>) {
                o[i] = std::bit_cast<float>(med);  // the bits of a number without sign
            } else if constexpr (std::is_same_v<T, float>) {
                nanSeen |= med > kKeyInfinity;
                o[i] = std::bit_cast<float>(med >= 0 ? med : med ^ 0x7fffffff);
            } else {
                o[i] = med;
            }
        }
    }
    if constexpr (std::is_same_v<S, float>)
        *lastRowSigns |= signs;
    return nanSeen != 0;
}

// The ranking's sample for a float window whose median is NaN: with m numbers among its n
// samples, the NaN of order n/2 - m in row order.
inline float NaNMedian(const float* src, int w, int x, int y, int v, int hh)
{
    const SBoxReach reach(v, hh);
    const long long n = (long long)v * hh;
    long long numbers = 0;
    for (int r = y - reach.ay; r <= y + reach.by; ++r)
        for (int c = x - reach.ax; c <= x + reach.bx; ++c)
            numbers += !std::isnan(src[std::ptrdiff_t(r) * w + c]);
    long long k = n / 2 - numbers;
    for (int r = y - reach.ay; r <= y + reach.by; ++r) {
        for (int c = x - reach.ax; c <= x + reach.bx; ++c) {
            const float s = src[std::ptrdiff_t(r) * w + c];
            if (std::isnan(s) && k-- == 0)
                return s;
        }
    }
    return std::numeric_limits<float>::quiet_NaN();  // not reached: the median is a NaN sample
}

// Rows ya..yb-1, columns x0..x1-1 of the interior of an N x N median; out(y) gives the
// destination of (x0, y). Float rows are turned into keys once, into a ring of N rows.
template <int N, class T, bool kAvx2, class Out>
[[gnu::always_inline]] inline void MedianBandSmall(const T* src, int w, int x0, int x1, int ya, int yb, Out&& out)
{
    using K = KeyOf<T>;
    constexpr int reach = (N - 1) / 2;
    const int n = x1 - x0, nc = n + N - 1;
    // Float rows that need keys (a sign bit or NaN among them) go into the ring, made when
    // the first such row comes.
    std::vector<K> planes, ring;
    const auto ringRow = [&](int r) { return ring.data() + std::size_t(((r % N) + N) % N) * std::size_t(nc); };
    const auto keyRow = [&](int r) -> const K* {
        if constexpr (std::is_same_v<T, float>)
            return ringRow(r);
        else
            return src + std::ptrdiff_t(r) * w + (x0 - reach);
    };
    const auto loadRow = [&](int r) {
        if constexpr (std::is_same_v<T, float>) {
            if (ring.empty())
                ring.resize(std::size_t(N) * std::size_t(nc));
            SampleKeys<T>(src + std::ptrdiff_t(r) * w + (x0 - reach), ringRow(r), nc);
        }
    };
    // Rows of floats with a sign bit set or NaN, for rows of floats.
    int ringRows[N], signs[N];
    for (int k = 0; k < N; ++k)
        ringRows[k] = std::numeric_limits<int>::min();
    const auto slot = [](int r) { return ((r % N) + N) % N; };
    const auto signsOf = [&](int r) {
        if constexpr (std::is_same_v<T, float>) {
            const T* row = src + std::ptrdiff_t(r) * w + (x0 - reach);
            std::uint32_t any = 0;
            for (int i = 0; i < nc; ++i)
                any |= std::bit_cast<std::uint32_t>(row[i]) > 0x7f800000u;
            signs[slot(r)] = any != 0;
        }
    };
#if QOR_HAVE_AVX2_CLONES
    if constexpr (N == 3 && kAvx2 && std::is_same_v<T, unsigned char>) {
        if (n >= 32) {
            const auto row = [&](int r) { return src + std::ptrdiff_t(r) * w + (x0 - 1); };
            int y = ya;
            for (; y + 1 < yb; y += 2)
                Median3BytesAvx2<true>(row(y - 1), row(y), row(y + 1), row(y + 2), n, out(y), out(y + 1));
            if (y < yb)
                Median3BytesAvx2<false>(row(y - 1), row(y), row(y + 1), row(y + 1), n, out(y), out(y));
            return;
        }
    }
#endif
    for (int r = ya - reach; r < ya + reach; ++r)
        signsOf(r);
    const K* rows[N];
    for (int y = ya; y < yb; ++y) {
        T* o = out(y);
        // (Rows are asked for ahead only by the vector blocks of 3 x 3 floats, a line at a time
        // between their other work: a whole row asked for at once stalls the processor.)
        if constexpr (std::is_same_v<T, float>) {
            int any = 0;
            for (int r = y - reach; r < y + reach; ++r)
                any |= signs[slot(r)];
            if (!any) {
                // Optimistic: the entering row is looked at while it is sorted into the columns.
                const float* numbers[N];
                for (int r = 0; r < N; ++r)
                    numbers[r] = src + std::ptrdiff_t(y - reach + r) * w + (x0 - reach);
                std::uint32_t entering = 0;
                // The row two below the entering one, fetched while this row is formed.
                const float* ahead =
                    y + reach + 2 < yb + reach ? src + std::ptrdiff_t(y + reach + 2) * w + (x0 - reach) : nullptr;
                MedianRowSmall<N, T, float, kAvx2>(numbers, n, o, planes, &entering, ahead);
                signs[slot(y + reach)] = entering != 0;
                if (!entering)
                    continue;
            } else {
                signsOf(y + reach);
            }
            for (int r = y - reach; r <= y + reach; ++r) {
                if (ringRows[slot(r)] != r) {
                    loadRow(r);
                    ringRows[slot(r)] = r;
                }
            }
        }
        for (int r = 0; r < N; ++r)
            rows[r] = keyRow(y - reach + r);
        if (MedianRowSmall<N, T>(rows, n, o, planes)) {
            if constexpr (std::is_same_v<T, float>) {
                for (int x = x0; x < x1; ++x)
                    if (std::isnan(o[x - x0]))
                        o[x - x0] = NaNMedian(src, w, x, y, N, N);
            }
        }
    }
}

// The destination row of the interior's band: out(y) is the destination of (left, y).
template <class T>
struct SBandRows {
    const SMedianOut<T>& out;
    const CRect<int>& part;
    int left;
    T* operator()(int y) const { return &out.At(part, left, y); }
};

// MedianBandSmall compiled for AVX2 (MedianFilterAvx2.cpp), for N = 3, 5 and T = unsigned
// char, float.
template <int N, class T>
QOR_TARGET_AVX2 void MedianBandSmallAvx2(const T* src, int w, int x0, int x1, int ya, int yb, const SBandRows<T>& out);

// ---- Floats of at most one level a byte, read as bytes.

inline constexpr std::uint32_t kUnseenLevel = 0xffffffffu;  // a NaN, which no accepted value is

// The byte int(value + 0.5) of a value in [-0.5, 255.5); false for other values and NaN.
inline bool ByteOfValue(float value, int* byte)
{
    const float shifted = value + 0.5f;
    if (!(shifted >= 0.0f && shifted < 256.0f))
        return false;
    *byte = int(shifted);
    return true;
}

// The bits of each byte's level as a band has met them, kUnseenLevel for a byte not met yet.
struct SSeenLevels {
    std::uint32_t level[256];
    SSeenLevels() { std::fill(std::begin(level), std::end(level), kUnseenLevel); }
};

// Stores the byte int(value + 0.5) of n values, checking each value against the level seen of
// its byte and taking levels met for the first time; false at a value outside [-0.5, 255.5) or
// NaN, or a second value of one byte.
inline bool RowBytes(const float* row, int n, unsigned char* bytes, SSeenLevels* seen)
{
    for (int x = 0; x < n; ++x) {
        const float value = row[x];
        int byte = 0;
        if (!ByteOfValue(value, &byte))
            return false;
        std::uint32_t& level = seen->level[byte];
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        if (level != bits) {
            if (level != kUnseenLevel)
                return false;
            level = bits;
        }
        bytes[x] = static_cast<unsigned char>(byte);
    }
    return true;
}

#if QOR_HAVE_AVX2_CLONES
// The AVX2 forms of RowBytes and RowFormBytes, and the levels of n bytes of a form
// (MedianFilterAvx2.cpp).
QOR_TARGET_AVX2 bool RowBytesAvx2(const float* row, int n, unsigned char* bytes, SSeenLevels* seen);
#endif

// Two forms of levels known without a table: whole numbers (a picture's bytes as numbers) and
// grey bytes through the standard colour-to-intensity weights, (0.587 k + 0.299 k) + 0.114 k in
// single precision, as the intensity commands give a picture's grey pixels at their default
// weights. The forms differ only at the bytes whose weighted sum is not the whole number.
enum class ELevelForm { Table, Whole, Grey };

inline float GreyLevel(float k)
{
    return (0.587f * k + 0.299f * k) + 0.114f * k;
}

// Bits of *forms: a value that only the whole-number form gives, one that only the grey form gives.
inline constexpr unsigned kOnlyWhole = 1, kOnlyGrey = 2;

// Stores the byte int(value + 0.5) of n values and adds to *forms what they say of the forms;
// false at a value that neither form gives (NaN, -0 and values out of range among them).
inline bool RowFormBytes(const float* row, int n, unsigned char* bytes, unsigned* forms)
{
    for (int x = 0; x < n; ++x) {
        const float value = row[x];
        int byte = 0;
        if (!ByteOfValue(value, &byte))
            return false;
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        const bool whole = bits == std::bit_cast<std::uint32_t>(float(byte));
        const bool grey = bits == std::bit_cast<std::uint32_t>(GreyLevel(float(byte)));
        if (!whole && !grey)
            return false;
        *forms |= whole == grey ? 0u : whole ? kOnlyWhole : kOnlyGrey;
        bytes[x] = static_cast<unsigned char>(byte);
    }
    return true;
}

#if QOR_HAVE_AVX2_CLONES
QOR_TARGET_AVX2 bool RowFormBytesAvx2(const float* row, int n, unsigned char* bytes, unsigned* forms);
QOR_TARGET_AVX2 void FormLevelsAvx2(const unsigned char* from, int n, ELevelForm form, float* to);
#endif

}  // namespace QOR::MedianParts
