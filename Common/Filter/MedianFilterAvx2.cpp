// The AVX2 bodies of the median filter: the vector blocks of the 3 x 3 windows, the small
// windows' bands compiled for AVX2, and the conversion of floats of one level a byte.
#include "Filter/MedianFilterParts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if QOR_HAVE_AVX2_CLONES
#include <immintrin.h>
#endif

namespace QOR::MedianParts {

#if QOR_HAVE_AVX2_CLONES
namespace {

// The running merge of the sorted columns of 3 x 3 byte windows, 32 pixels to a vector: the
// largest of the columns' smallest, the smallest of their largest, and the smaller and larger of
// the first two medians (then the median of the three).
struct SMedian3Merge {
    __m256i lo, hi, mn, mx;
};

// Column off (0, 1, 2) of the windows: p <= q its sorted pair, t its third sample.
template <int kOff>
__attribute__((target("avx2"), always_inline)) inline void MergeColumn3(SMedian3Merge& m, __m256i p, __m256i q,
                                                                       __m256i t)
{
    const __m256i lo = _mm256_min_epu8(p, t), hi = _mm256_max_epu8(q, t);
    const __m256i mid = _mm256_max_epu8(p, _mm256_min_epu8(q, t));
    if constexpr (kOff == 0) {
        m.lo = lo;
        m.hi = hi;
        m.mn = mid;
    } else if constexpr (kOff == 1) {
        m.lo = _mm256_max_epu8(m.lo, lo);
        m.hi = _mm256_min_epu8(m.hi, hi);
        m.mx = _mm256_max_epu8(m.mn, mid);
        m.mn = _mm256_min_epu8(m.mn, mid);
    } else {
        m.lo = _mm256_max_epu8(m.lo, lo);
        m.hi = _mm256_min_epu8(m.hi, hi);
        m.mn = _mm256_max_epu8(m.mn, _mm256_min_epu8(m.mx, mid));
    }
}

// Column kOff of the windows of rows a, b, c (m0) and b, c, d (m1, when kTwo), 32 pixels.
template <int kOff, bool kTwo>
__attribute__((target("avx2"), always_inline)) inline void Median3Column(SMedian3Merge& m0, SMedian3Merge& m1,
                                                                        const unsigned char* a, const unsigned char* b,
                                                                        const unsigned char* c, const unsigned char* d)
{
    const auto at = [](const unsigned char* p) { return reinterpret_cast<const __m256i*>(p + kOff); };
    const __m256i B = _mm256_loadu_si256(at(b)), C = _mm256_loadu_si256(at(c));
    const __m256i p = _mm256_min_epu8(B, C), q = _mm256_max_epu8(B, C);
    MergeColumn3<kOff>(m0, p, q, _mm256_loadu_si256(at(a)));
    if constexpr (kTwo)
        MergeColumn3<kOff>(m1, p, q, _mm256_loadu_si256(at(d)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i Median3Of(const SMedian3Merge& m)
{
    return _mm256_max_epu8(_mm256_min_epu8(m.lo, m.mn), _mm256_min_epu8(_mm256_max_epu8(m.lo, m.mn), m.hi));
}

// The bytes of eight values as RowFormBytes takes them, each lane's findings added to the
// masks: a value neither form gives (out of range and NaN among them), one only the whole-number
// form gives, one only the grey form gives.
QOR_TARGET_AVX2 inline __m256i FormBytesOfEight(const float* at, __m256* neither, __m256* onlyWhole, __m256* onlyGrey)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 shifted = _mm256_add_ps(_mm256_loadu_ps(at), _mm256_set1_ps(0.5f));
    const __m256 inRange = _mm256_and_ps(_mm256_cmp_ps(shifted, zero, _CMP_GE_OQ),
                                         _mm256_cmp_ps(shifted, _mm256_set1_ps(256.0f), _CMP_LT_OQ));
    const __m256i index = _mm256_cvttps_epi32(shifted);
    const __m256 level = _mm256_cvtepi32_ps(index);
    const __m256 grey = _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.587f), level), _mm256_mul_ps(_mm256_set1_ps(0.299f), level)),
        _mm256_mul_ps(_mm256_set1_ps(0.114f), level));
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256 whole =
        _mm256_and_ps(inRange, _mm256_castsi256_ps(_mm256_cmpeq_epi32(bits, _mm256_castps_si256(level))));
    const __m256 greyLanes =
        _mm256_and_ps(inRange, _mm256_castsi256_ps(_mm256_cmpeq_epi32(bits, _mm256_castps_si256(grey))));
    const __m256 allLanes = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    *neither = _mm256_or_ps(*neither, _mm256_xor_ps(_mm256_or_ps(whole, greyLanes), allLanes));
    *onlyWhole = _mm256_or_ps(*onlyWhole, _mm256_andnot_ps(greyLanes, whole));
    *onlyGrey = _mm256_or_ps(*onlyGrey, _mm256_andnot_ps(whole, greyLanes));
    return index;
}

}  // namespace

// 3 x 3 medians of the first pixels of a row from rows of numbers without sign bits (their bits
// are their keys), eight to a vector: each column of the window rows is sorted once, and the
// sorted columns of the next two pixels are shifted into place in registers instead of sorted
// again. The same selections as the plain loop of MedianRowSmall, so the same bits. Returns the
// count of pixels done (the rest is left to that loop); *highest gains the largest bits of the
// last row's samples read. The row two below the last (ahead, unless null) is asked for line by
// line along the way, so it is in the cache when its turn comes.
__attribute__((target("avx2"))) int MedianRow3NumbersAvx2(const float* r0, const float* r1, const float* r2,
                                                           const float* ahead, int n, float* out,
                                                           std::uint32_t* highest)
{
    if (n < 16)
        return 0;
    const __m256i* p0 = reinterpret_cast<const __m256i*>(r0);
    const __m256i* p1 = reinterpret_cast<const __m256i*>(r1);
    const __m256i* p2 = reinterpret_cast<const __m256i*>(r2);
    __m256i a = _mm256_loadu_si256(p0), b = _mm256_loadu_si256(p1), c = _mm256_loadu_si256(p2);
    __m256i top = c;
    __m256i l = _mm256_min_epi32(a, b), h = _mm256_max_epi32(a, b);
    __m256i lo = _mm256_min_epi32(l, c), t = _mm256_max_epi32(l, c);
    __m256i mid = _mm256_min_epi32(t, h), hi = _mm256_max_epi32(t, h);
    int i = 0;
    // The next block's columns i + 8 .. i + 15 exist while i + 15 <= n + 1.
    for (; i + 14 <= n; i += 8) {
        if (ahead && (i & 15) == 0)
            _mm_prefetch(reinterpret_cast<const char*>(ahead + i), _MM_HINT_T0);
        a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + i + 8));
        b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + i + 8));
        c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r2 + i + 8));
        top = _mm256_max_epu32(top, c);
        l = _mm256_min_epi32(a, b);
        h = _mm256_max_epi32(a, b);
        const __m256i nlo = _mm256_min_epi32(l, c);
        t = _mm256_max_epi32(l, c);
        const __m256i nmid = _mm256_min_epi32(t, h), nhi = _mm256_max_epi32(t, h);
        // Columns i + 1 .. i + 8 and i + 2 .. i + 9 of each rank.
        const __m256i xlo = _mm256_permute2x128_si256(lo, nlo, 0x21);
        const __m256i xmid = _mm256_permute2x128_si256(mid, nmid, 0x21);
        const __m256i xhi = _mm256_permute2x128_si256(hi, nhi, 0x21);
        const __m256i lo1 = _mm256_alignr_epi8(xlo, lo, 4), lo2 = _mm256_alignr_epi8(xlo, lo, 8);
        const __m256i mid1 = _mm256_alignr_epi8(xmid, mid, 4), mid2 = _mm256_alignr_epi8(xmid, mid, 8);
        const __m256i hi1 = _mm256_alignr_epi8(xhi, hi, 4), hi2 = _mm256_alignr_epi8(xhi, hi, 8);
        // The largest of the smallest, the median of the medians, the smallest of the largest;
        // the median of those three.
        const __m256i ma = _mm256_max_epi32(_mm256_max_epi32(lo, lo1), lo2);
        const __m256i mc = _mm256_min_epi32(_mm256_min_epi32(hi, hi1), hi2);
        const __m256i mb = _mm256_max_epi32(_mm256_min_epi32(mid, mid1),
                                            _mm256_min_epi32(_mm256_max_epi32(mid, mid1), mid2));
        const __m256i med = _mm256_max_epi32(_mm256_min_epi32(ma, mb),
                                             _mm256_min_epi32(_mm256_max_epi32(ma, mb), mc));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), med);
        lo = nlo;
        mid = nmid;
        hi = nhi;
    }
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), top);
    for (std::uint32_t v : lanes)
        *highest = std::max(*highest, v);
    return i;
}

// 3 x 3 byte medians of n >= 32 pixels of one row (kTwo false: o0 from rows a, b, c; d and o1
// unused) or of two (o0 from rows a, b, c and o1 from b, c, d); row pointers are at the column
// left of the first pixel. Each column of a window is sorted (the pair b, c once for both rows), and the median
// is the median of the largest smallest, the median of the medians and the smallest largest of
// the columns: the selections of MedianRowSmall, so the same bytes. The last vector is moved
// back to end at the row's end, writing some medians twice.
template <bool kTwo>
__attribute__((target("avx2"))) void Median3BytesAvx2(const unsigned char* a, const unsigned char* b,
                                                       const unsigned char* c, const unsigned char* d, int n,
                                                       unsigned char* o0, unsigned char* o1)
{
    for (int x = 0;; x += 32) {
        if (x + 32 > n)
            x = n - 32;
        SMedian3Merge m0, m1;
        Median3Column<0, kTwo>(m0, m1, a + x, b + x, c + x, d + x);
        Median3Column<1, kTwo>(m0, m1, a + x, b + x, c + x, d + x);
        Median3Column<2, kTwo>(m0, m1, a + x, b + x, c + x, d + x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o0 + x), Median3Of(m0));
        if constexpr (kTwo)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o1 + x), Median3Of(m1));
        if (x + 32 >= n)
            break;
    }
}

// As RowBytes; eight values whose levels are all known already pass at once.
QOR_TARGET_AVX2 bool RowBytesAvx2(const float* row, int n, unsigned char* bytes, SSeenLevels* seen)
{
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(), top = _mm256_set1_ps(256.0f);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256 value = _mm256_loadu_ps(row + x);
        const __m256 shifted = _mm256_add_ps(value, half);
        const __m256 inRange =
            _mm256_and_ps(_mm256_cmp_ps(shifted, zero, _CMP_GE_OQ), _mm256_cmp_ps(shifted, top, _CMP_LT_OQ));
        // Lanes out of range (NaN among them) read entry 0; the range mask sends them on.
        const __m256i index = _mm256_cvttps_epi32(_mm256_and_ps(shifted, inRange));
        const __m256i level = _mm256_i32gather_epi32(reinterpret_cast<const int*>(seen->level), index, 4);
        const __m256i same = _mm256_cmpeq_epi32(level, _mm256_castps_si256(value));
        if (_mm256_movemask_ps(inRange) != 0xff || _mm256_movemask_epi8(same) != -1) {
            if (!RowBytes(row + x, 8, bytes + x, seen))
                return false;
            continue;
        }
        // The eight indices, each 0 ... 255, narrowed to bytes.
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(index), _mm256_extracti128_si256(index, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + x), _mm_packus_epi16(words, words));
    }
    return RowBytes(row + x, n - x, bytes + x, seen);
}

// As RowFormBytes, 32 values at a time; the findings are looked at once a row.
QOR_TARGET_AVX2 bool RowFormBytesAvx2(const float* row, int n, unsigned char* bytes, unsigned* forms)
{
    __m256 neither = _mm256_setzero_ps(), onlyWhole = neither, onlyGrey = neither;
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i i0 = FormBytesOfEight(row + x, &neither, &onlyWhole, &onlyGrey);
        const __m256i i1 = FormBytesOfEight(row + x + 8, &neither, &onlyWhole, &onlyGrey);
        const __m256i i2 = FormBytesOfEight(row + x + 16, &neither, &onlyWhole, &onlyGrey);
        const __m256i i3 = FormBytesOfEight(row + x + 24, &neither, &onlyWhole, &onlyGrey);
        // Narrowed within each 128-bit half, then the four-byte groups put back in order.
        const __m256i narrowed = _mm256_packus_epi16(_mm256_packus_epi32(i0, i1), _mm256_packus_epi32(i2, i3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + x),
                            _mm256_permutevar8x32_epi32(narrowed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    }
    if (_mm256_movemask_ps(neither) != 0)
        return false;
    *forms |= (_mm256_movemask_ps(onlyWhole) != 0 ? kOnlyWhole : 0u) |
              (_mm256_movemask_ps(onlyGrey) != 0 ? kOnlyGrey : 0u);
    return RowFormBytes(row + x, n - x, bytes + x, forms);
}

// The levels of n bytes of a form, as the table of that form holds them.
QOR_TARGET_AVX2 void FormLevelsAvx2(const unsigned char* from, int n, ELevelForm form, float* to)
{
    const __m256 g = _mm256_set1_ps(0.587f), r = _mm256_set1_ps(0.299f), b = _mm256_set1_ps(0.114f);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + x));
        __m256 level = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(eight));
        if (form == ELevelForm::Grey)
            level = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(g, level), _mm256_mul_ps(r, level)),
                                  _mm256_mul_ps(b, level));
        _mm256_storeu_ps(to + x, level);
    }
    for (; x < n; ++x)
        to[x] = form == ELevelForm::Grey ? GreyLevel(float(from[x])) : float(from[x]);
}
#endif

template <int N, class T>
QOR_TARGET_AVX2 void MedianBandSmallAvx2(const T* src, int w, int x0, int x1, int ya, int yb, const SBandRows<T>& out)
{
    MedianBandSmall<N, T, true>(src, w, x0, x1, ya, yb, out);
}

template void MedianBandSmallAvx2<3, unsigned char>(const unsigned char*, int, int, int, int, int,
                                                    const SBandRows<unsigned char>&);
template void MedianBandSmallAvx2<5, unsigned char>(const unsigned char*, int, int, int, int, int,
                                                    const SBandRows<unsigned char>&);
template void MedianBandSmallAvx2<3, float>(const float*, int, int, int, int, int, const SBandRows<float>&);
template void MedianBandSmallAvx2<5, float>(const float*, int, int, int, int, int, const SBandRows<float>&);

}  // namespace QOR::MedianParts
