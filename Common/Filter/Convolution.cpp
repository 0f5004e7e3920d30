#include "Filter/Convolution.h"

#include "Filter/DoubleLanes.h"
#include "Filter/FilterReference.h"
#include "Filter/FilterSupport.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Image/PixelCast.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#if QOR_HAVE_AVX2_CLONES
#include <immintrin.h>
#endif

namespace QOR {

namespace {

// acc[i] += mask[t] * line[t * step + i] for every tap t in order and i < n: each acc[i] is the
// tap-ordered sum of one output, and neighbouring outputs are formed side by side.
template <class T, class TM>
void AddTaps(const T* line, std::ptrdiff_t step, const TM* mask, int a, double* acc, int n)
{
    for (int t = 0; t < a; ++t) {
        const double m = double(mask[t]);
        const T* p = line + t * step;
        for (int i = 0; i < n; ++i)
            acc[i] += m * double(p[i]);
    }
}

// Whether a line of `length` samples takes an a-tap mask: a + (a-1)/2 samples at least.
bool MaskFits(int length, int a)
{
    return a >= 1 && (long long)length - a >= (a - 1) / 2;
}

// The normalised n-tap Gaussian kernel: variance n^2/18.4, taps summed and divided in float.
std::vector<float> GaussKernel(int n)
{
    std::vector<float> taps(static_cast<std::size_t>(n));
    const double variance = double(n) * n / 18.4;
    for (int i = 0; i < n; ++i)
        taps[i] = float(Gauss(double(i - (n - 1) / 2), variance));
    float sum = 0;
    for (float t : taps)
        sum += t;
    for (float& t : taps)
        t /= sum;
    return taps;
}

}  // namespace

template <class T, class TM>
void ImgConvXReference(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    if (!MaskFits(roi.Width(), a)) {
        ReportError("ImgConvX", "Mask array size error.");
        return;
    }
    // Window s (samples s .. s+a-1) goes to pixel s + (a-1)/2. All windows of a row are summed
    // before any pixel of it is written, so each reads the unfiltered row.
    const int d = (a - 1) / 2;
    const int windows = roi.Width() - a + 1;
    std::vector<double> sums(static_cast<std::size_t>(windows));
    for (int y = roi.top; y < roi.bottom; ++y) {
        T* row = img + std::ptrdiff_t(y) * w + roi.left;
        std::fill(sums.begin(), sums.end(), 0.0);
        AddTaps(row, 1, mask, a, sums.data(), windows);
        for (int i = 0; i < windows; ++i)
            row[d + i] = StorePixel<T>(sums[i]);
    }
}

template <class T, class TM>
void ImgConvYReference(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const int height = roi.Height();
    if (!MaskFits(height, a)) {
        ReportError("ImgConvY", "Mask array size error.");
        return;
    }
    const int width = roi.Width();
    if (width <= 0)
        return;
    const int d = (a - 1) / 2;
    const auto row = [&](int j) { return img + std::ptrdiff_t(roi.top + j) * w + roi.left; };
    std::vector<double> acc(static_cast<std::size_t>(width));
    const auto sumWindow = [&](int j) {
        std::fill(acc.begin(), acc.end(), 0.0);
        AddTaps(row(j), w, mask, a, acc.data(), width);
    };
    if (d == 0) {
        // One or two taps: a row's window reads only rows not yet written.
        for (int j = 0; j + a / 2 < height; ++j) {
            sumWindow(j);
            T* out = row(j);
            for (int c = 0; c < width; ++c)
                out[c] = StorePixel<T>(acc[c]);
        }
        return;
    }
    // Pending results of the last d windows, a ring of d rows; image row j receives window j - d.
    std::vector<T> ring(std::size_t(d) * width);
    for (int j = 0; j + a / 2 < height; ++j) {
        T* pending = ring.data() + std::size_t(j % d) * width;
        const bool fits = j + a <= height;
        if (fits)
            sumWindow(j);
        if (j >= d)
            std::copy(pending, pending + width, row(j));
        if (fits)
            for (int c = 0; c < width; ++c)
                pending[c] = StorePixel<T>(acc[c]);
    }
}

namespace {

// ---- Fast paths: the sums of the plain forms above, each formed in the same order (0, then
// mask[0] * sample[0], mask[1] * sample[1], ... added one by one in double), four outputs to a
// vector and thirty-two at a time; rows on threads for the row pass, column strips for the column
// pass.

// Adding a tap: s + m * x. The products of the passes are exact in double (a float or byte
// sample times a float tap needs at most 48 of the 53 bits), so a fused multiply-add, which
// rounds once, gives the very sum of the separate multiply and add: the AVX2 clones use it
// where the processor has it, one instruction instead of two. Scalar leftovers keep the plain
// form (same bits).
// sums[i] = tap-ordered sum of line[i .. i + a - 1] for i < n, line already in double; float
// sums are rounded as StoreSums rounds them.
template <class O, class Add>
[[gnu::always_inline]] inline void WindowSumsWith(const double* line, const double* m, int a, O* sums, int n, Add add)
{
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        DoubleLanes s[8];
        for (DoubleLanes& v : s)
            v = Broadcast(0);
        const double* p = line + i;
        for (int t = 0; t < a; ++t, ++p) {
            const DoubleLanes mt = Broadcast(m[t]);
            for (int k = 0; k < 8; ++k)
                add(s[k], mt, LoadLanes(p + 4 * k));
        }
        for (int k = 0; k < 8; ++k)
            StoreLanes(sums + i + 4 * k, s[k]);
    }
    for (; i + 4 <= n; i += 4) {
        DoubleLanes s0 = Broadcast(0);
        for (int t = 0; t < a; ++t)
            add(s0, Broadcast(m[t]), LoadLanes(line + i + t));
        StoreLanes(sums + i, s0);
    }
    for (; i < n; ++i) {
        double s = 0;
        for (int t = 0; t < a; ++t)
            s += m[t] * line[i + t];
        sums[i] = O(s);
    }
}

// acc[c] = tap-ordered sum of rows[t][c] over the taps t, for c < n.
template <class Add>
[[gnu::always_inline]] inline void ColumnSumsWith(const double* const* rows, const double* m, int a, double* acc, int n,
                                              Add add)
{
    int c = 0;
    for (; c + 32 <= n; c += 32) {
        DoubleLanes s[8];
        for (DoubleLanes& v : s)
            v = Broadcast(0);
        for (int t = 0; t < a; ++t) {
            const DoubleLanes mt = Broadcast(m[t]);
            const double* p = rows[t] + c;
            for (int k = 0; k < 8; ++k)
                add(s[k], mt, LoadLanes(p + 4 * k));
        }
        for (int k = 0; k < 8; ++k)
            StoreLanes(acc + c + 4 * k, s[k]);
    }
    for (; c + 4 <= n; c += 4) {
        DoubleLanes s0 = Broadcast(0);
        for (int t = 0; t < a; ++t)
            add(s0, Broadcast(m[t]), LoadLanes(rows[t] + c));
        StoreLanes(acc + c, s0);
    }
    for (; c < n; ++c) {
        double s = 0;
        for (int t = 0; t < a; ++t)
            s += m[t] * rows[t][c];
        acc[c] = s;
    }
}

// The plain multiply and add (baseline, and AVX2 without fused multiply-adds): s += m * x. The
// lanes go by reference: a 32-byte vector passed by value in code built without AVX changes
// the calling convention, which clang refuses.
struct SPlainAdd {
    [[gnu::always_inline]] void operator()(DoubleLanes& s, const DoubleLanes& m, const DoubleLanes& x) const
    {
        s = s + m * x;
    }
};
struct SPlainSums {
    template <class O>
    static void Window(const double* line, const double* m, int a, O* sums, int n)
    {
        WindowSumsWith(line, m, a, sums, n, SPlainAdd());
    }
    static void Columns(const double* const* rows, const double* m, int a, double* acc, int n)
    {
        ColumnSumsWith(rows, m, a, acc, n, SPlainAdd());
    }
};

#if QOR_HAVE_AVX2_CLONES
#define QOR_TARGET_AVX2_FMA __attribute__((target("avx2,fma"), flatten))

bool CpuHasFma()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return bool(__builtin_cpu_supports("fma"));
    }();
    return has;
}

struct SFusedAdd {
    __attribute__((target("avx2,fma"))) void operator()(DoubleLanes& s, const DoubleLanes& m, const DoubleLanes& x) const
    {
        s = _mm256_fmadd_pd(m, x, s);
    }
};
struct SFusedSums {
    template <class O>
    QOR_TARGET_AVX2_FMA static void Window(const double* line, const double* m, int a, O* sums, int n)
    {
        WindowSumsWith(line, m, a, sums, n, SFusedAdd());
    }
    QOR_TARGET_AVX2_FMA static void Columns(const double* const* rows, const double* m, int a, double* acc, int n)
    {
        ColumnSumsWith(rows, m, a, acc, n, SFusedAdd());
    }
};
#else
bool CpuHasFma() { return false; }
#endif

template <class T>
inline void StoreSums(const double* sums, T* out, int n)
{
    int i = 0;
    if constexpr (std::is_same_v<T, float>)
        for (; i + 4 <= n; i += 4)
            StoreLanes(out + i, LoadLanes(sums + i));
    for (; i < n; ++i)
        out[i] = StorePixel<T>(sums[i]);
}

// Rows [first, last) of the region: each row widened to double once, then its windows.
template <class T, class Sums>
void ConvRows(T* img, int w, const CRect<int>& roi, const double* m, int a, int first, int last)
{
    const int d = (a - 1) / 2, width = roi.Width(), windows = width - a + 1;
    std::vector<double> line(static_cast<std::size_t>(width)),
        sums(std::is_same_v<T, float> ? 0 : static_cast<std::size_t>(windows));
    for (int y = first; y < last; ++y) {
        T* row = img + std::ptrdiff_t(y) * w + roi.left;
        // The next row is asked for while this one is widened.
        if (y + 1 < last)
            for (std::size_t b = 0; b < std::size_t(width) * sizeof(T); b += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(row + w) + b);
        for (int x = 0; x < width; ++x)
            line[std::size_t(x)] = double(row[x]);
        // Floats go straight into the row (its samples are held widened in line).
        if constexpr (std::is_same_v<T, float>) {
            Sums::Window(line.data(), m, a, row + d, windows);
        } else {
            Sums::Window(line.data(), m, a, sums.data(), windows);
            StoreSums(sums.data(), row + d, windows);
        }
    }
}

template <class T>
QOR_TARGET_AVX2 void ConvRowsAvx2(T* img, int w, const CRect<int>& roi, const double* m, int a, int first, int last)
{
    ConvRows<T, SPlainSums>(img, w, roi, m, a, first, last);
}
#if QOR_HAVE_AVX2_CLONES
// The row pass of four float rows at once, a row to a lane: the rows are widened into columns
// of four doubles (aligned, so that no load of the sums crosses a cache line, as loads of a
// row at every offset do), each output column is the tap-ordered sum of the columns of its
// window, and the sums go back to the rows, rounded as StoreSums rounds them. wide holds width
// columns.
__attribute__((target("avx2,fma"))) void ConvFourRowsFma(float* const* rows, int width, const double* m, int a,
                                                          __m256d* wide)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m256d r0 = _mm256_cvtps_pd(_mm_loadu_ps(rows[0] + x)), r1 = _mm256_cvtps_pd(_mm_loadu_ps(rows[1] + x));
        const __m256d r2 = _mm256_cvtps_pd(_mm_loadu_ps(rows[2] + x)), r3 = _mm256_cvtps_pd(_mm_loadu_ps(rows[3] + x));
        const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
        const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
        wide[x] = _mm256_permute2f128_pd(t0, t2, 0x20);
        wide[x + 1] = _mm256_permute2f128_pd(t1, t3, 0x20);
        wide[x + 2] = _mm256_permute2f128_pd(t0, t2, 0x31);
        wide[x + 3] = _mm256_permute2f128_pd(t1, t3, 0x31);
    }
    for (; x < width; ++x)
        wide[x] = _mm256_setr_pd(rows[0][x], rows[1][x], rows[2][x], rows[3][x]);
    // Window i (columns i .. i + a - 1) goes to column i + d; eight windows at a time. The
    // products are exact, so the fused multiply-adds give the bits of the plain sums (SFusedAdd).
    const int d = (a - 1) / 2, windows = width - a + 1;
    constexpr int kWindows = 8;
    int i = 0;
    for (; i + kWindows <= windows; i += kWindows) {
        __m256d s[kWindows];
        for (__m256d& v : s)
            v = _mm256_setzero_pd();
        const __m256d* p = wide + i;
        for (int t = 0; t < a; ++t, ++p) {
            const __m256d mt = _mm256_broadcast_sd(m + t);
            for (int k = 0; k < kWindows; ++k)
                s[k] = _mm256_fmadd_pd(mt, p[k], s[k]);
        }
        for (int k = 0; k < kWindows; k += 4) {
            __m128 c0 = _mm256_cvtpd_ps(s[k]), c1 = _mm256_cvtpd_ps(s[k + 1]);
            __m128 c2 = _mm256_cvtpd_ps(s[k + 2]), c3 = _mm256_cvtpd_ps(s[k + 3]);
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            _mm_storeu_ps(rows[0] + d + i + k, c0);
            _mm_storeu_ps(rows[1] + d + i + k, c1);
            _mm_storeu_ps(rows[2] + d + i + k, c2);
            _mm_storeu_ps(rows[3] + d + i + k, c3);
        }
    }
    for (; i < windows; ++i) {
        __m256d s0 = _mm256_setzero_pd();
        for (int t = 0; t < a; ++t)
            s0 = _mm256_fmadd_pd(_mm256_broadcast_sd(m + t), wide[i + t], s0);
        alignas(16) float sums[4];
        _mm_store_ps(sums, _mm256_cvtpd_ps(s0));
        for (int r = 0; r < 4; ++r)
            rows[r][d + i] = sums[r];
    }
}

template <class T>
QOR_TARGET_AVX2_FMA void ConvRowsAvx2Fma(T* img, int w, const CRect<int>& roi, const double* m, int a, int first,
                                         int last)
{
    if constexpr (std::is_same_v<T, float>) {
        if (first + 4 <= last) {
            const int width = roi.Width();
            const std::unique_ptr<double[]> wide(new double[4 * std::size_t(width) + 4]);
            // 32-byte aligned columns.
            __m256d* columns = reinterpret_cast<__m256d*>(
                wide.get() + ((4 - (reinterpret_cast<std::uintptr_t>(wide.get()) / sizeof(double)) % 4) % 4));
            for (; first + 4 <= last; first += 4) {
                float* rows[4];
                for (int r = 0; r < 4; ++r)
                    rows[r] = img + std::ptrdiff_t(first + r) * w + roi.left;
                ConvFourRowsFma(rows, width, m, a, columns);
            }
        }
    }
    ConvRows<T, SFusedSums>(img, w, roi, m, a, first, last);
}
#endif
template <class T>
void ConvRowsBaseline(T* img, int w, const CRect<int>& roi, const double* m, int a, int first, int last)
{
    ConvRows<T, SPlainSums>(img, w, roi, m, a, first, last);
}

// The column pass of ImgConvYReference over the columns [c0, c1) of the region, in strips whose
// a rows, widened to double once each, stay in the first-level cache. Window j reads rows j .. j + a - 1 and
// its result goes to row j + d: that row is widened by then, so it is written at once (the
// plain form holds it back for d rows instead).
template <class T, class Sums>
void ConvColumns(T* img, int w, const CRect<int>& roi, const double* m, int a, int c0, int c1)
{
    // 1 KB of each widened row: 15 taps hold 15 KB. (A strip width known to the compiler makes
    // the column sums markedly faster than one chosen at run time.)
    constexpr int kStrip = 128;
    // The strips of a group take turns, kBlockRows windows each, each keeping its own widened
    // rows: a strip alone would walk down the whole image, a new page at every row, and the
    // processor would look up each page's address again for every strip. A group's rows hold
    // about 256 KB.
    constexpr int kBlockRows = 64;
    const int height = roi.Height(), d = (a - 1) / 2, windows = height - a + 1;
    const std::size_t ringSize = std::size_t(a) * kStrip;
    const int perGroup = int(std::max<std::size_t>(1, (std::size_t(256) << 10) / (ringSize * sizeof(double))));
    std::vector<double> acc(static_cast<std::size_t>(kStrip));
    // slots[k] = ring slot k % a, for k < 2a: the rows of window j are slots + j % a (no
    // division per row and tap).
    std::vector<const double*> slots(static_cast<std::size_t>(2 * a));
    std::vector<double> wide;
    for (int g0 = c0; g0 < c1 && windows > 0; g0 += perGroup * kStrip) {
        const int strips = std::min(perGroup, (c1 - g0 + kStrip - 1) / kStrip);
        wide.resize(std::size_t(strips) * ringSize);
        for (int j0 = 0; j0 < windows; j0 += kBlockRows) {
            const int j1 = std::min(j0 + kBlockRows, windows);
            for (int strip = 0; strip < strips; ++strip) {
                const int s0 = g0 + strip * kStrip, n = std::min(kStrip, c1 - s0);
                double* ring = wide.data() + std::size_t(strip) * ringSize;
                for (int k = 0; k < 2 * a; ++k)
                    slots[std::size_t(k)] = ring + std::size_t(k % a) * kStrip;
                const auto row = [&](int j) { return img + std::ptrdiff_t(roi.top + j) * w + roi.left + s0; };
                // Image row k sits widened in slot k % a, filled just before the first window
                // reading it. The strip's rows lie a whole image row apart, too far for the
                // processor to fetch them ahead by itself: the row kAhead further down is asked
                // for now.
                constexpr int kAhead = 8;
                const auto widen = [&](int k) {
                    if (k + kAhead < height) {
                        const char* next = reinterpret_cast<const char*>(row(k + kAhead));
                        for (std::size_t b = 0; b < std::size_t(n) * sizeof(T); b += 64)
                            __builtin_prefetch(next + b);
                    }
                    const T* in = row(k);
                    double* out = ring + std::size_t(k % a) * kStrip;  // once a row
                    for (int c = 0; c < n; ++c)
                        out[c] = double(in[c]);
                };
                if (j0 == 0)
                    for (int k = 0; k < a - 1; ++k)
                        widen(k);
                for (int j = j0, slot = j0 % a; j < j1; ++j, slot = slot + 1 == a ? 0 : slot + 1) {
                    widen(j + a - 1);
                    Sums::Columns(slots.data() + slot, m, a, acc.data(), n);
                    StoreSums(acc.data(), row(j + d), n);
                }
            }
        }
    }
}

template <class T>
QOR_TARGET_AVX2 void ConvColumnsAvx2(T* img, int w, const CRect<int>& roi, const double* m, int a, int c0, int c1)
{
    ConvColumns<T, SPlainSums>(img, w, roi, m, a, c0, c1);
}
#if QOR_HAVE_AVX2_CLONES
template <class T>
QOR_TARGET_AVX2_FMA void ConvColumnsAvx2Fma(T* img, int w, const CRect<int>& roi, const double* m, int a, int c0,
                                            int c1)
{
    ConvColumns<T, SFusedSums>(img, w, roi, m, a, c0, c1);
}
#endif
template <class T>
void ConvColumnsBaseline(T* img, int w, const CRect<int>& roi, const double* m, int a, int c0, int c1)
{
    ConvColumns<T, SPlainSums>(img, w, roi, m, a, c0, c1);
}

// The clone to run: 2 AVX2 with fused multiply-adds, 1 AVX2, 0 baseline.
int ConvLevel()
{
    if (!UseAvx2())
        return 0;
    return CpuHasFma() ? 2 : 1;
}

// The mask's taps in double, as the plain forms widen them.
template <class TM>
std::vector<double> WidenedMask(const TM* mask, int a)
{
    std::vector<double> m(static_cast<std::size_t>(a));
    for (int t = 0; t < a; ++t)
        m[std::size_t(t)] = double(mask[t]);
    return m;
}

}  // namespace

template <class T, class TM>
void ImgConvX(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    if (!MaskFits(roi.Width(), a)) {
        ReportError("ImgConvX", "Mask array size error.");
        return;
    }
    const std::vector<double> m = WidenedMask(mask, a);
    const int level = ConvLevel();
    ForEachRowBand(roi.Height(), 16, [&](int first, int last) {
#if QOR_HAVE_AVX2_CLONES
        if (level == 2)
            ConvRowsAvx2Fma(img, w, roi, m.data(), a, roi.top + first, roi.top + last);
        else
#endif
        if (level == 1)
            ConvRowsAvx2(img, w, roi, m.data(), a, roi.top + first, roi.top + last);
        else
            ConvRowsBaseline(img, w, roi, m.data(), a, roi.top + first, roi.top + last);
    });
}

template <class T, class TM>
void ImgConvY(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    if (!MaskFits(roi.Height(), a)) {
        ReportError("ImgConvY", "Mask array size error.");
        return;
    }
    if (roi.Width() <= 0)
        return;
    const std::vector<double> m = WidenedMask(mask, a);
    const int level = ConvLevel();
    // Columns are independent: bands of columns, not rows, go to the threads.
    ForEachRowBand(roi.Width(), 64, [&](int c0, int c1) {
#if QOR_HAVE_AVX2_CLONES
        if (level == 2)
            ConvColumnsAvx2Fma(img, w, roi, m.data(), a, c0, c1);
        else
#endif
        if (level == 1)
            ConvColumnsAvx2(img, w, roi, m.data(), a, c0, c1);
        else
            ConvColumnsBaseline(img, w, roi, m.data(), a, c0, c1);
    });
}

template <class T>
void ImgFltGauss(T* img, int w, int h, const CRect<int>& region, int nx, int ny)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    // A kernel is built only for a pass that can run; the passes report the others.
    const float none = 0;
    if (nx > 1) {
        const std::vector<float> kernel = MaskFits(roi.Width(), nx) ? GaussKernel(nx) : std::vector<float>();
        ImgConvX(img, w, h, roi, kernel.empty() ? &none : kernel.data(), nx);
    }
    if (ny > 1) {
        const std::vector<float> kernel = MaskFits(roi.Height(), ny) ? GaussKernel(ny) : std::vector<float>();
        ImgConvY(img, w, h, roi, kernel.empty() ? &none : kernel.data(), ny);
    }
}

template <class TS, class TD>
void ImgConv(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
             const CRect<int>& dregion, const float* mask, int mw, int mh)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const CRect<int> droi = ClipToImage(dw, dh, dregion);
    if (mw <= 0 || mh <= 0 || roi.Width() < mw || roi.Height() < mh) {
        ReportError("ImgConv", "Mask array size error.");
        return;
    }
    // Written: the destination pixels whose windows lie inside both regions' common extent.
    CRect<int> clippedSource, clippedDestination;
    if (!SeparateRegions("ImgConv", src, w, h, roi, dst, dw, dh, droi, &clippedSource, &clippedDestination))
        return;
    const int ax = (mw - 1) / 2, ay = (mh - 1) / 2;
    const int extentW = std::min(roi.Width(), droi.Width()), extentH = std::min(roi.Height(), droi.Height());
    const CRect<int> out(droi.left + ax, droi.top + ay, droi.left + extentW - mw / 2, droi.top + extentH - mh / 2);
    if (out.IsEmpty())
        return;
    const int n = out.Width();
    std::vector<double> acc(static_cast<std::size_t>(n));
    for (int y = out.top; y < out.bottom; ++y) {
        // Source pixel of destination (out.left, y), moved to the mask's first sample.
        const TS* first = src + std::ptrdiff_t(roi.top + y - droi.top - ay) * w + roi.left + out.left - droi.left - ax;
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int r = 0; r < mh; ++r)
            AddTaps(first + std::ptrdiff_t(r) * w, 1, mask + std::ptrdiff_t(r) * mw, mw, acc.data(), n);
        TD* drow = dst + std::ptrdiff_t(y) * dw + out.left;
        for (int i = 0; i < n; ++i)
            drow[i] = StorePixel<TD>(acc[i]);
    }
}

#define QOR_CONV_PASSES(T)                                                                                     \
    template void ImgConvX<T, float>(T*, int, int, const CRect<int>&, const float*, int);                         \
    template void ImgConvY<T, float>(T*, int, int, const CRect<int>&, const float*, int);                         \
    template void ImgConvXReference<T, float>(T*, int, int, const CRect<int>&, const float*, int);                \
    template void ImgConvYReference<T, float>(T*, int, int, const CRect<int>&, const float*, int);
QOR_CONV_PASSES(unsigned char)
QOR_CONV_PASSES(float)
#undef QOR_CONV_PASSES
template void ImgFltGauss<unsigned char>(unsigned char*, int, int, const CRect<int>&, int, int);
template void ImgFltGauss<float>(float*, int, int, const CRect<int>&, int, int);
template void ImgConv<float, float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                    const float*, int, int);

}  // namespace QOR
