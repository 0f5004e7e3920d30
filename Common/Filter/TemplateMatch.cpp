#include "Filter/TemplateMatch.h"

#include "Filter/FftwPlanner.h"
#include "Filter/FilterReference.h"
#include "Foundation/Parallel.h"
#include "Foundation/Report.h"
#include "Foundation/Simd.h"
#include "Image/Region.h"

#include <fftw3.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

namespace QOR {

namespace {

// The square of a leaving sample in the running column sums, formed in the pixel type (exact
// for short, single precision for float) and then widened.
inline double PixelSquare(short v)
{
    return double(int(v) * int(v));
}
inline double PixelSquare(float v)
{
    return double(v * v);
}

}  // namespace

namespace {

// The cross sum of one candidate with the child samples: four interleaved partial sums
// (independent additions pipeline). The direct pass and the check of the transform path's
// candidates both use it, so they give the same bits.
template <class T>
double MatchCrossSum(const T* mother, int w, int cx, int cy, int gx, int gy, int nx, int ny, const double* childSamples)
{
    double X0 = 0, X1 = 0, X2 = 0, X3 = 0;
    for (int b = 0; b <= ny; ++b) {
        const T* row = mother + size_t(cy + b * gy) * size_t(w) + size_t(cx);
        const double* cs = childSamples + size_t(b) * size_t(nx + 1);
        const size_t step = size_t(gx);
        int a = 0;
        for (; a + 3 <= nx; a += 4) {
            X0 += double(row[size_t(a) * step]) * cs[a];
            X1 += double(row[size_t(a + 1) * step]) * cs[a + 1];
            X2 += double(row[size_t(a + 2) * step]) * cs[a + 2];
            X3 += double(row[size_t(a + 3) * step]) * cs[a + 3];
        }
        for (; a <= nx; ++a)
            X0 += double(row[size_t(a) * step]) * cs[a];
    }
    return (X0 + X1) + (X2 + X3);
}

}  // namespace

namespace {

// ---- The full-resolution pass by transforms ------------------------------------------------
//
// With both gaps 1 the cross sums of all candidates form a correlation, which tiles of single
// precision Fourier transforms give for a few operations per candidate. Their rounding error is
// bounded per tile (the error bound of transform-based convolution, with a safety factor), so
// every candidate gets an interval certain to hold its coefficient. Only the candidates whose
// interval reaches the best lower end are scored again by the direct sums, in row order, with
// the mother window sums of the running sums of the direct pass: the position and the score are
// those of the direct pass. (Every candidate left out lies well below the best coefficient, and
// such a candidate cannot decide which of the near-best ones the direct pass keeps.)

struct SFftwFloatFree {
    void operator()(void* p) const { fftwf_free(p); }
};
template <class E>
using FftwArray = std::unique_ptr<E[], SFftwFloatFree>;

template <class E>
FftwArray<E> FftwAlloc(size_t count)
{
    E* p = static_cast<E*>(fftwf_malloc(count * sizeof(E)));
    if (!p)
        throw std::bad_alloc();
    return FftwArray<E>(p);
}

struct SMatchPlans {
    fftwf_plan forward = nullptr, backward = nullptr;
    SMatchPlans() = default;
    SMatchPlans(const SMatchPlans&) = delete;
    SMatchPlans& operator=(const SMatchPlans&) = delete;
    ~SMatchPlans()
    {
        std::lock_guard<std::recursive_mutex> guard(FftwfPlannerLock());
        if (forward)
            fftwf_destroy_plan(forward);
        if (backward)
            fftwf_destroy_plan(backward);
    }
};

int MatchTileSide(int templateSide, int regionSide)
{
    int t = 64;
    while (t < 4 * templateSide && t < (1 << 13))
        t *= 2;
    int cap = 1;
    while (cap < regionSide)
        cap *= 2;
    return std::max(std::min(t, cap), 1);
}

// A candidate kept for the direct check: its offsets in the search rectangle, its window sums
// and the upper end of its interval.
struct SMatchKept {
    int dx, dy;
    double s1, s2, upper;
};

// 2^-18: far beyond the float rounding of a score, which decides among near-equal ones.
constexpr double kMatchMargin = 3.814697265625e-06;

// One step of the running column sums, as the direct pass makes it.
template <class T>
inline void MatchUpdateColumnsBody(const T* entering, const T* leaving, int nCols, double* colSum, double* colSq)
{
    for (int k = 0; k < nCols; ++k) {
        const double in = double(entering[k]);
        colSum[k] += in - double(leaving[k]);
        colSq[k] += in * in - PixelSquare(leaving[k]);
    }
}

// The interval of each candidate of a row: the approximate coefficient (cross / sqrt(Vm * Vc))
// widened by the numerator's bound (bound[dx] plus 2 eps of the cross value) over the same
// denominator and by the rounding of the quotient; [0, 0] where Vm <= 0 (the coefficient is 0
// then). Returns the largest lower end.
inline double MatchIntervalsBody(const float* cross, const double* s1, const double* s2, const double* bound, int n,
                                 double N, double Vc, double eps, double* lower, double* upper)
{
    double best = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const double Vm = s2[i] - s1[i] * s1[i] / N;
        const double c = double(cross[i]);
        const double den = std::sqrt(Vm * Vc);
        const double approx = c / den;
        const double b = (bound[i] + 2 * eps * std::fabs(c)) / den * (1 + 1e-12) +
                         8.8817841970012523e-16 * (1 + std::fabs(approx));  // 2^-50
        const bool some = Vm > 0;
        double lo = some ? approx - b : 0.0;
        double hi = some ? approx + b : 0.0;
        // Not a number (an overflow): the interval holds everything.
        lo = lo == lo ? lo : -std::numeric_limits<double>::infinity();
        hi = hi == hi ? hi : std::numeric_limits<double>::infinity();
        lower[i] = lo;
        upper[i] = hi;
        best = best > lo ? best : lo;
    }
    return best;
}

#if QOR_HAVE_AVX2_CLONES
template <class T>
QOR_TARGET_AVX2 void MatchUpdateColumnsAvx2(const T* entering, const T* leaving, int nCols, double* colSum,
                                            double* colSq)
{
    MatchUpdateColumnsBody(entering, leaving, nCols, colSum, colSq);
}
// Four candidates at a time (the compiler keeps the square root's error reporting scalar).
QOR_TARGET_AVX2 double MatchIntervalsAvx2(const float* cross, const double* s1, const double* s2,
                                          const double* bound, int n, double N, double Vc, double eps, double* lower,
                                          double* upper)
{
    const double inf = std::numeric_limits<double>::infinity();
    const __m256d vN = _mm256_set1_pd(N), vVc = _mm256_set1_pd(Vc), zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0), twoEps = _mm256_set1_pd(2 * eps), grow = _mm256_set1_pd(1 + 1e-12);
    const __m256d tiny = _mm256_set1_pd(8.8817841970012523e-16), magnitude = _mm256_set1_pd(inf);
    const __m256d lowest = _mm256_set1_pd(-inf);
    __m256d best = lowest;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d a = _mm256_loadu_pd(s1 + i);
        const __m256d Vm = _mm256_sub_pd(_mm256_loadu_pd(s2 + i), _mm256_div_pd(_mm256_mul_pd(a, a), vN));
        const __m256d c = _mm256_cvtps_pd(_mm_loadu_ps(cross + i));
        const __m256d inv = _mm256_div_pd(one, _mm256_sqrt_pd(_mm256_mul_pd(Vm, vVc)));
        const __m256d approx = _mm256_mul_pd(c, inv);
        // |v|: the sign bit cleared (and-not with -0).
        const __m256d absC = _mm256_andnot_pd(_mm256_set1_pd(-0.0), c);
        const __m256d absA = _mm256_andnot_pd(_mm256_set1_pd(-0.0), approx);
        const __m256d numBound = _mm256_add_pd(_mm256_loadu_pd(bound + i), _mm256_mul_pd(twoEps, absC));
        const __m256d b = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(numBound, inv), grow),
                                        _mm256_mul_pd(tiny, _mm256_add_pd(one, absA)));
        const __m256d some = _mm256_cmp_pd(Vm, zero, _CMP_GT_OQ);
        __m256d lo = _mm256_and_pd(_mm256_sub_pd(approx, b), some);
        __m256d hi = _mm256_and_pd(_mm256_add_pd(approx, b), some);
        lo = _mm256_blendv_pd(lo, lowest, _mm256_cmp_pd(lo, lo, _CMP_UNORD_Q));
        hi = _mm256_blendv_pd(hi, magnitude, _mm256_cmp_pd(hi, hi, _CMP_UNORD_Q));
        _mm256_storeu_pd(lower + i, lo);
        _mm256_storeu_pd(upper + i, hi);
        best = _mm256_max_pd(best, lo);
    }
    double lanes[4];
    _mm256_storeu_pd(lanes, best);
    const double tail = MatchIntervalsBody(cross + i, s1 + i, s2 + i, bound + i, n - i, N, Vc, eps, lower + i, upper + i);
    return std::max({lanes[0], lanes[1], lanes[2], lanes[3], tail});
}
#endif

template <class T>
void MatchUpdateColumns(const T* entering, const T* leaving, int nCols, double* colSum, double* colSq, bool avx2)
{
#if QOR_HAVE_AVX2_CLONES
    if (avx2) {
        MatchUpdateColumnsAvx2(entering, leaving, nCols, colSum, colSq);
        return;
    }
#endif
    (void)avx2;
    MatchUpdateColumnsBody(entering, leaving, nCols, colSum, colSq);
}

double MatchIntervals(const float* cross, const double* s1, const double* s2, const double* bound, int n, double N,
                      double Vc, double eps, double* lower, double* upper, bool avx2)
{
#if QOR_HAVE_AVX2_CLONES
    if (avx2)
        return MatchIntervalsAvx2(cross, s1, s2, bound, n, N, Vc, eps, lower, upper);
#endif
    (void)avx2;
    return MatchIntervalsBody(cross, s1, s2, bound, n, N, Vc, eps, lower, upper);
}

// A tile of the mother, rows [y0, y1) and columns [x0, x1), less its mean *K, into the Tx-wide
// zero-padded single precision array in; *norm2 receives its sum of squares.
template <class T>
inline void MatchTileLoadBody(const T* mother, int w, int x0, int y0, int x1, int y1, int Tx, size_t count, float* in,
                              double* K, double* norm2)
{
    double lanes[8] = {};
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        const T* row = mother + size_t(y) * size_t(w) + size_t(x0);
        int x = 0;
        for (; x + 8 <= n; x += 8)
            for (int j = 0; j < 8; ++j)
                lanes[j] += double(row[x + j]);
        for (; x < n; ++x)
            lanes[0] += double(row[x]);
    }
    const double mean = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3]) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]))) /
                        (double(n) * double(y1 - y0));
    std::fill(in, in + count, 0.0f);
    double sq[8] = {};
    for (int y = y0; y < y1; ++y) {
        const T* row = mother + size_t(y) * size_t(w) + size_t(x0);
        float* out = in + size_t(y - y0) * size_t(Tx);
        int x = 0;
        for (; x + 8 <= n; x += 8)
            for (int j = 0; j < 8; ++j) {
                const float f = float(double(row[x + j]) - mean);
                out[x + j] = f;
                sq[j] += double(f) * double(f);
            }
        for (; x < n; ++x) {
            const float f = float(double(row[x]) - mean);
            out[x] = f;
            sq[0] += double(f) * double(f);
        }
    }
    *K = mean;
    *norm2 = (sq[0] + sq[1]) + (sq[2] + sq[3]) + ((sq[4] + sq[5]) + (sq[6] + sq[7]));
}

// s times the conjugate of c, element by element.
inline void MatchSpectrumProductBody(float* s, const float* c, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const float sr = s[2 * i], si = s[2 * i + 1], cr = c[2 * i], ci = c[2 * i + 1];
        s[2 * i] = sr * cr + si * ci;
        s[2 * i + 1] = si * cr - sr * ci;
    }
}

#if QOR_HAVE_AVX2_CLONES
template <class T>
QOR_TARGET_AVX2 void MatchTileLoadAvx2(const T* mother, int w, int x0, int y0, int x1, int y1, int Tx, size_t count,
                                       float* in, double* K, double* norm2)
{
    MatchTileLoadBody(mother, w, x0, y0, x1, y1, Tx, count, in, K, norm2);
}
QOR_TARGET_AVX2 void MatchSpectrumProductAvx2(float* s, const float* c, size_t count)
{
    MatchSpectrumProductBody(s, c, count);
}
#endif

template <class T>
void MatchTileLoad(const T* mother, int w, int x0, int y0, int x1, int y1, int Tx, size_t count, float* in, double* K,
                   double* norm2, bool avx2)
{
#if QOR_HAVE_AVX2_CLONES
    if (avx2) {
        MatchTileLoadAvx2(mother, w, x0, y0, x1, y1, Tx, count, in, K, norm2);
        return;
    }
#endif
    (void)avx2;
    MatchTileLoadBody(mother, w, x0, y0, x1, y1, Tx, count, in, K, norm2);
}

void MatchSpectrumProduct(fftwf_complex* s, const fftwf_complex* c, size_t count, bool avx2)
{
    float* sf = reinterpret_cast<float*>(s);
    const float* cf = reinterpret_cast<const float*>(c);
#if QOR_HAVE_AVX2_CLONES
    if (avx2) {
        MatchSpectrumProductAvx2(sf, cf, count);
        return;
    }
#endif
    (void)avx2;
    MatchSpectrumProductBody(sf, cf, count);
}

// Whether the transform path pays and its float arithmetic is safe for these samples: both
// gaps 1, enough work, every sample of the mother area and the child finite and of moderate size.
template <class T>
bool MatchByTransformApplies(const T* mother, int w, const CRect<int>& M, const CRect<int>& S, int gx, int gy,
                             const std::vector<double>& childSamples)
{
    if (gx != 1 || gy != 1)
        return false;
    const double area = double(childSamples.size());
    const double candidates = double(S.Width()) * double(S.Height());
    if (area < 100 || candidates < 1024 || candidates * area < double(1 << 19))
        return false;
    constexpr double kLargest = 1099511627776.0;  // 2^40
    for (double v : childSamples)
        if (!(std::fabs(v) <= kLargest))
            return false;
    if constexpr (std::is_floating_point_v<T>) {
        for (int y = M.top; y < M.bottom; ++y) {
            const T* row = mother + size_t(y) * size_t(w);
            bool ok = true;
            for (int x = M.left; x < M.right; ++x)
                ok &= std::fabs(double(row[x])) <= kLargest;
            if (!ok)
                return false;
        }
    }
    return true;
}

// The rest of each tile's error bound (MatchByTransform): the mother's largest magnitude
// bounds the rounding of the running sums. N is the child's sample count, eps 2^-24.
template <class T>
void AddRoundingBounds(const T* mother, int w, const CRect<int>& M, double N, double eps, double mu,
                       double childCentredNorm2, double sc2, const std::vector<double>& tileOffset,
                       const std::vector<double>& tileNorm, std::vector<double>* tileBound)
{
    double motherMax = 0;
    for (int y = M.top; y < M.bottom; ++y) {
        const T* row = mother + size_t(y) * size_t(w);
        for (int x = M.left; x < M.right; ++x)
            motherMax = std::max(motherMax, std::fabs(double(row[x])));
    }
    // Per tile, the bound of the numerator's error less its share proportional to the cross
    // value: the transform's, the rounding of the inputs to single precision (the window less
    // the tile offset is part of the tile), and the rounding of the direct sums (the cross sum,
    // mu times the window sum from the running sums, the offset times the child's sum).
    const double childNorm = std::sqrt(childCentredNorm2);
    const double slack = std::ldexp(1.0, -46) * (N + double(M.Width()) + double(M.Height()) + 16.0);
    for (size_t t = 0; t < tileBound->size(); ++t) {
        const double K = std::fabs(tileOffset[t]);
        (*tileBound)[t] += 4 * eps * tileNorm[t] * childNorm +
                        slack * 4 *
                            (std::sqrt(N) * motherMax * std::sqrt(sc2) + std::fabs(mu) * 2 * N * motherMax +
                             K * std::sqrt(N * sc2));
    }
}

// The direct pass over the kept candidates of MatchByTransform: the best of those whose upper
// end reaches bestLower less the margin, each scored as the direct pass scores it.
template <class T>
void MatchKept(const T* mother, int w, const CRect<int>& S, int nx, int ny, const std::vector<double>& childSamples,
               double N, double mu, double Vc, const std::vector<SMatchKept>& kept, double bestLower,
               CPt2D<int>* best, float* bestScore)
{
    float score = -1;
    CPt2D<int> pos = *best;
    for (const SMatchKept& k : kept) {
        if (k.upper < bestLower - kMatchMargin)
            continue;
        const int cx = S.left + k.dx, cy = S.top + k.dy;
        const double X = MatchCrossSum(mother, w, cx, cy, 1, 1, nx, ny, childSamples.data());
        const double Vm = k.s2 - k.s1 * k.s1 / N;
        const double coef = (Vc > 0 && Vm > 0) ? (X - mu * k.s1) / std::sqrt(Vm * Vc) : 0.0;
        if (coef > double(score)) {
            pos.SetPoint(cx, cy);
            score = static_cast<float>(coef);
        }
    }
    *best = pos;
    *bestScore = score;
}

// Letters: M the mother area and S the candidates' corners (both image coordinates), cw x ch
// the child (nx, ny one less), N its sample count; a tile of Tx x Ty samples gives Vx x Vy
// candidates and a spectrum of Cx complex columns; mu the child's mean, Vc its squared
// deviations from mu summed, K a tile's offset.
// The full-resolution pass over S (= A, M its mother area) by transforms; mu and Vc > 0 as in
// the direct pass. Throws std::bad_alloc when its memory cannot be had.
template <class T>
void MatchByTransform(const T* mother, int w, const CRect<int>& M, const CRect<int>& S, int cw, int ch,
                      const std::vector<double>& childSamples, double mu, double Vc, CPt2D<int>* best,
                      float* bestScore)
{
    const int nx = cw - 1, ny = ch - 1;
    const double N = double(cw) * double(ch);
    const int SW = S.Width(), SH = S.Height();
    const int Tx = MatchTileSide(cw, M.Width()), Ty = MatchTileSide(ch, M.Height());
    const int Vx = Tx - cw + 1, Vy = Ty - ch + 1;  // candidates per tile and axis
    const int tilesX = (SW + Vx - 1) / Vx, tilesY = (SH + Vy - 1) / Vy;
    const int Cx = Tx / 2 + 1;  // complex columns of the real transform
    const size_t realCount = size_t(Tx) * size_t(Ty), specCount = size_t(Cx) * size_t(Ty);

    // The child, less its mean, in single precision, and its spectrum.
    FftwArray<float> childReal = FftwAlloc<float>(realCount);
    FftwArray<fftwf_complex> childSpec = FftwAlloc<fftwf_complex>(specCount);
    std::fill(childReal.get(), childReal.get() + realCount, 0.0f);
    double childNorm2 = 0, childCentredNorm2 = 0;
    for (int b = 0; b <= ny; ++b)
        for (int a = 0; a <= nx; ++a) {
            const double c = childSamples[size_t(b) * size_t(cw) + size_t(a)];
            const float f = float(c - mu);
            childReal[size_t(b) * size_t(Tx) + size_t(a)] = f;
            childNorm2 += double(f) * double(f);
            childCentredNorm2 += (c - mu) * (c - mu);
        }
    const double sc2 = [&] {
        double s = 0;
        for (double v : childSamples)
            s += v * v;
        return s;
    }();
    SMatchPlans plans;
    {
        FftwArray<float> probeReal = FftwAlloc<float>(realCount);
        FftwArray<fftwf_complex> probeSpec = FftwAlloc<fftwf_complex>(specCount);
        std::lock_guard<std::recursive_mutex> guard(FftwfPlannerLock());
        plans.forward = fftwf_plan_dft_r2c_2d(Ty, Tx, probeReal.get(), probeSpec.get(), FFTW_ESTIMATE);
        plans.backward = fftwf_plan_dft_c2r_2d(Ty, Tx, probeSpec.get(), probeReal.get(), FFTW_ESTIMATE);
    }
    if (!plans.forward || !plans.backward)
        throw std::bad_alloc();
    fftwf_execute_dft_r2c(plans.forward, childReal.get(), childSpec.get());

    // The error bound of one tile's correlations, per unit of its input's norm times the
    // child's: the bound of transform-based convolution with n = log2(Tx * Ty) levels,
    // 3n roundings of the sums and products, 3n + 1 of the complex products and 3n of the
    // twiddle factors, times a safety factor of 8; plus the product and the scaling.
    int levels = 0;
    while ((size_t(1) << levels) < realCount)
        ++levels;
    const double eps = 5.9604644775390625e-08;  // 2^-24
    const double kappa = 8.0 * eps * (6.0 * levels + 2.2360679775 * (3.0 * levels + 1) + 4.0);

    // Cross sums of every candidate, less mu times the window sum; per tile the mother offset
    // subtracted and the bound of the transform's error.
    std::vector<float> cross(size_t(SW) * size_t(SH));
    std::vector<double> tileOffset(size_t(tilesX) * size_t(tilesY)), tileBound(tileOffset.size());
    std::vector<double> tileNorm(tileOffset.size());
    const double scale = 1.0 / double(realCount);
    const bool avx2 = UseAvx2();
    ForEachRowBand(tilesY, 1, [&](int firstTile, int lastTile) {
        FftwArray<float> real = FftwAlloc<float>(realCount);
        FftwArray<fftwf_complex> spec = FftwAlloc<fftwf_complex>(specCount);
        for (int tj = firstTile; tj < lastTile; ++tj)
            for (int ti = 0; ti < tilesX; ++ti) {
                const int x0 = M.left + ti * Vx, y0 = M.top + tj * Vy;
                const int x1 = std::min(x0 + Tx, M.right), y1 = std::min(y0 + Ty, M.bottom);
                float* in = real.get();
                double K = 0, norm2 = 0;
                MatchTileLoad(mother, w, x0, y0, x1, y1, Tx, realCount, in, &K, &norm2, avx2);
                fftwf_execute_dft_r2c(plans.forward, in, spec.get());
                MatchSpectrumProduct(spec.get(), childSpec.get(), specCount, avx2);
                fftwf_execute_dft_c2r(plans.backward, spec.get(), in);
                const size_t t = size_t(tj) * size_t(tilesX) + size_t(ti);
                tileOffset[t] = K;
                tileNorm[t] = std::sqrt(norm2) * (1 + 1e-9);
                tileBound[t] = kappa * tileNorm[t] * std::sqrt(childNorm2);
                const int dx0 = ti * Vx, dy0 = tj * Vy;
                const int dx1 = std::min(dx0 + Vx, SW), dy1 = std::min(dy0 + Vy, SH);
                for (int dy = dy0; dy < dy1; ++dy) {
                    const float* src = in + size_t(dy - dy0) * size_t(Tx);
                    float* dst = cross.data() + size_t(dy) * size_t(SW);
                    for (int dx = dx0; dx < dx1; ++dx)
                        dst[dx] = float(double(src[dx - dx0]) * scale);
                }
            }
    });
    // float(x * scale) rounds once more: its error joins the tile bound below.

    AddRoundingBounds(mother, w, M, N, eps, mu, childCentredNorm2, sc2, tileOffset, tileNorm, &tileBound);

    // The running sums of the direct pass, bit for bit; each candidate's interval; the
    // candidates that may reach the best lower end kept with their window sums. In row bands,
    // one per thread: a band replays the column sums' updates from the first row to its own
    // (the same additions in the same order, so the same sums).
    const int nCols = M.Width();
    std::vector<double> colSum0(size_t(nCols), 0.0), colSq0(size_t(nCols), 0.0);
    for (int k = 0; k < nCols; ++k) {
        const int x = M.left + k;
        for (int b = 0; b <= ny; ++b) {
            const double v = double(mother[size_t(M.top + b) * size_t(w) + size_t(x)]);
            colSum0[size_t(k)] += v;
            colSq0[size_t(k)] += v * v;
        }
    }
    const auto updateColumns = [&](int dy, std::vector<double>& colSum, std::vector<double>& colSq) {
        const T* leaving = mother + size_t(M.top + dy - 1) * size_t(w) + size_t(M.left);
        const T* entering = mother + size_t(M.top + dy + ny) * size_t(w) + size_t(M.left);
        MatchUpdateColumns(entering, leaving, nCols, colSum.data(), colSq.data(), avx2);
    };
    struct SBandResult {
        std::vector<SMatchKept> kept;
        double bestLower = -std::numeric_limits<double>::infinity();
    };
    std::vector<SBandResult> bands(static_cast<size_t>(SH));
    const int bandRows = std::max(64, (SH + MaxThreads() - 1) / MaxThreads());
    ForEachRowBand(SH, bandRows, [&](int first, int last) {
        SBandResult& band = bands[size_t(first)];
        std::vector<double> colSum = colSum0, colSq = colSq0;
        for (int dy = 1; dy <= first; ++dy)
            updateColumns(dy, colSum, colSq);
        const size_t rowLength = static_cast<size_t>(SW);
        std::vector<double> rowS1(rowLength), rowS2(rowLength), rowLower(rowLength), rowUpper(rowLength);
        std::vector<double> rowBound(rowLength);
        for (int dy = first; dy < last; ++dy) {
            if (dy > first)
                updateColumns(dy, colSum, colSq);
            double s1 = 0, s2 = 0;
            for (int k = 0; k <= nx; ++k) {
                s1 += colSum[size_t(k)];
                s2 += colSq[size_t(k)];
            }
            rowS1[0] = s1;
            rowS2[0] = s2;
            for (int dx = 1; dx < SW; ++dx) {
                s1 += colSum[size_t(dx + nx)] - colSum[size_t(dx - 1)];
                s2 += colSq[size_t(dx + nx)] - colSq[size_t(dx - 1)];
                rowS1[size_t(dx)] = s1;
                rowS2[size_t(dx)] = s2;
            }
            const size_t tileRow = size_t(dy / Vy) * size_t(tilesX);
            for (int ti = 0; ti < tilesX; ++ti)
                std::fill(rowBound.begin() + std::ptrdiff_t(ti) * Vx,
                          rowBound.begin() + std::min(std::ptrdiff_t(ti + 1) * Vx, std::ptrdiff_t(SW)),
                          tileBound[tileRow + size_t(ti)]);
            const double rowBest =
                MatchIntervals(cross.data() + size_t(dy) * size_t(SW), rowS1.data(), rowS2.data(), rowBound.data(), SW,
                               N, Vc, eps, rowLower.data(), rowUpper.data(), avx2);
            band.bestLower = std::max(band.bestLower, rowBest);
            const double keepFrom = band.bestLower - kMatchMargin;
            for (int dx = 0; dx < SW; ++dx)
                if (rowUpper[size_t(dx)] >= keepFrom)
                    band.kept.push_back(SMatchKept{dx, dy, rowS1[size_t(dx)], rowS2[size_t(dx)], rowUpper[size_t(dx)]});
        }
    });
    double bestLower = -std::numeric_limits<double>::infinity();
    for (const SBandResult& band : bands)
        bestLower = std::max(bestLower, band.bestLower);
    std::vector<SMatchKept> kept;
    for (const SBandResult& band : bands)
        for (const SMatchKept& k : band.kept)
            if (k.upper >= bestLower - kMatchMargin)
                kept.push_back(k);

    MatchKept(mother, w, S, nx, ny, childSamples, N, mu, Vc, kept, bestLower, best, bestScore);
}

// The coarse-to-fine search; transforms = false keeps every pass direct.
template <class T>
bool MatchSearch(const T* mother, int w, int h, const CRect<int>& roi, const T* child, int cw, int ch,
                 const CRect<int>& croi, int gapX, int gapY, CPt2D<int>* pos, float* score, bool transforms)
{
    CRect<int> M = ClipToImage(w, h, roi);
    const CRect<int> C = ClipToImage(cw, ch, croi);
    if (C.IsEmpty() || M.Width() < C.Width() || M.Height() < C.Height())
        return false;
    const CRect<int> A(M.left, M.top, M.right - C.Width() + 1, M.bottom - C.Height() + 1);
    CRect<int> S = A;
    int gx = std::max(gapX, 1), gy = std::max(gapY, 1);
    CPt2D<int> best = A.LeftTop();
    float bestScore = -1;
    std::vector<double> childSamples, colSum, colSq;
    for (;;) {
        bestScore = -1;
        const int nx = (C.Width() - 1) / gx, ny = (C.Height() - 1) / gy;
        const double N = double(nx + 1) * double(ny + 1);
        childSamples.resize(size_t(nx + 1) * size_t(ny + 1));
        double sc = 0, sc2 = 0;
        for (int b = 0; b <= ny; ++b) {
            const T* row = child + size_t(C.top + b * gy) * size_t(cw);
            for (int a = 0; a <= nx; ++a) {
                const double v = double(row[C.left + a * gx]);
                childSamples[size_t(b) * size_t(nx + 1) + size_t(a)] = v;
                sc += v;
                sc2 += v * v;
            }
        }
        const double mu = sc / N;
        const double Vc = sc2 - sc * mu;

        bool done = false;
        if (transforms && MatchByTransformApplies(mother, w, M, S, gx, gy, childSamples)) {
            if (!(Vc > 0)) {
                // Every coefficient is 0: the first candidate keeps it.
                best = S.LeftTop();
                bestScore = 0;
                done = true;
            } else {
                try {
                    MatchByTransform(mother, w, M, S, C.Width(), C.Height(), childSamples, mu, Vc, &best, &bestScore);
                    done = true;
                } catch (const std::bad_alloc&) {
                    bestScore = -1;  // the direct pass below, which needs no more memory
                }
            }
        }
        if (!done) {
            const int nCols = (M.Width() - 1) / gx + 1;
            colSum.assign(size_t(nCols), 0.0);
            colSq.assign(size_t(nCols), 0.0);
            for (int k = 0; k < nCols; ++k) {
                const int x = M.left + k * gx;
                for (int b = 0; b <= ny; ++b) {
                    const double v = double(mother[size_t(M.top + b * gy) * size_t(w) + size_t(x)]);
                    colSum[size_t(k)] += v;
                    colSq[size_t(k)] += v * v;
                }
            }
            for (int dy = 0; dy < S.Height(); dy += gy) {
                if (dy > 0) {
                    const T* leaving = mother + size_t(M.top + dy - gy) * size_t(w);
                    const T* entering = mother + size_t(M.top + dy + ny * gy) * size_t(w);
                    for (int k = 0; k < nCols; ++k) {
                        const int x = M.left + k * gx;
                        const double in = double(entering[x]);
                        colSum[size_t(k)] += in - double(leaving[x]);
                        colSq[size_t(k)] += in * in - PixelSquare(leaving[x]);
                    }
                }
                const int cy = S.top + dy;
                double s1 = 0, s2 = 0;
                for (int dx = 0; dx < S.Width(); dx += gx) {
                    const int k0 = dx / gx;
                    if (dx == 0) {
                        s1 = s2 = 0;
                        for (int k = 0; k <= nx; ++k) {
                            s1 += colSum[size_t(k)];
                            s2 += colSq[size_t(k)];
                        }
                    } else {
                        s1 += colSum[size_t(k0 + nx)] - colSum[size_t(k0 - 1)];
                        s2 += colSq[size_t(k0 + nx)] - colSq[size_t(k0 - 1)];
                    }
                    const int cx = S.left + dx;
                    const double X = MatchCrossSum(mother, w, cx, cy, gx, gy, nx, ny, childSamples.data());
                    const double Vm = s2 - s1 * s1 / N;
                    const double coef = (Vc > 0 && Vm > 0) ? (X - mu * s1) / std::sqrt(Vm * Vc) : 0.0;
                    if (coef > double(bestScore)) {
                        best.SetPoint(cx, cy);
                        bestScore = static_cast<float>(coef);
                    }
                }
            }
        }
        if (gx == 1 && gy == 1)
            break;
        gx = gx / 2 + gx % 2;  // (g + 1) / 2 without overflow
        gy = gy / 2 + gy % 2;
        S = CRect<int>(best.x - gx, best.y - gy, best.x + gx + 1, best.y + gy + 1) & A;
        M = CRect<int>(S.left, S.top, S.right + C.Width() - 1, S.bottom + C.Height() - 1);
    }
    *pos = best;
    *score = bestScore;
    return true;
}

}  // namespace

template <class T>
bool ImgMatch(const T* mother, int w, int h, const CRect<int>& roi, const T* child, int cw, int ch,
              const CRect<int>& croi, int gapX, int gapY, CPt2D<int>* pos, float* score)
{
    return MatchSearch(mother, w, h, roi, child, cw, ch, croi, gapX, gapY, pos, score, true);
}

template <class T>
bool ImgMatchReference(const T* mother, int w, int h, const CRect<int>& roi, const T* child, int cw, int ch,
                       const CRect<int>& croi, int gapX, int gapY, CPt2D<int>* pos, float* score)
{
    return MatchSearch(mother, w, h, roi, child, cw, ch, croi, gapX, gapY, pos, score, false);
}

namespace {

struct SMotionGrid {
    int nWinX, nWinY;
    int left, top, P, Q;
    float stepX, stepY;
    CPt2D<int> Centre(int i, int j) const
    {
        return CPt2D<int>(left + P + int(float(i) * stepX + 0.5f), top + Q + int(float(j) * stepY + 0.5f));
    }
    CRect<int> Window(int i, int j, int ww, int wh) const
    {
        const CPt2D<int> c = Centre(i, j);
        return CRect<int>(c.x - ww / 2, c.y - wh / 2, c.x - ww / 2 + ww, c.y - wh / 2 + wh);
    }
};

// Descending score; equal keys stay in insertion order (multimap inserts at the upper bound).
using MotionQueue = std::multimap<float, std::pair<int, int>, std::greater<float>>;

}  // namespace

template <class T>
bool ImgMotion(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
               const CRect<int>& roi2, int grossW, int grossH, int grossDistX, int grossDistY, int grossGapX,
               int grossGapY, int localW, int localH, int localDistX, int localDistY, int localGapX, int localGapY,
               int nWinX, int nWinY, std::vector<CPt2D<int>>* points, std::vector<CPt2D<int>>* displacements,
               std::vector<float>* scores)
{
    const CRect<int> R1 = ClipToImage(w1, h1, roi1);
    const CRect<int> R2 = ClipToImage(w2, h2, roi2);
    const int rw = R2.Width(), rh = R2.Height();
    if (nWinX < 1 || nWinY < 1 || rw < nWinX || rh < nWinY) {
        ReportError("ImgMotion", "Error: nWinX<1 || nWinX>nRw || nWinY<1 || nWinY>nRh");
        return false;
    }
    auto clampTo = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    grossW = clampTo(grossW, 1, rw);
    grossH = clampTo(grossH, 1, rh);
    // Search distances beyond both images' extents act alike; bounding them keeps the window
    // arithmetic in range.
    const int farthest = std::max({w1, h1, w2, h2});
    grossDistX = clampTo(grossDistX, 0, farthest);
    grossDistY = clampTo(grossDistY, 0, farthest);
    grossGapX = std::max(grossGapX, 1);
    grossGapY = std::max(grossGapY, 1);
    localW = clampTo(localW, 1, rw);
    localH = clampTo(localH, 1, rh);
    localDistX = clampTo(localDistX, 0, farthest);
    localDistY = clampTo(localDistY, 0, farthest);
    localGapX = std::max(localGapX, 1);
    localGapY = std::max(localGapY, 1);

    const size_t count = size_t(nWinX) * size_t(nWinY);
    std::vector<CPt2D<int>> pts, disp;
    std::vector<float> score;
    std::vector<uint8_t> label, state;
    std::vector<bool> redo;
    try {
        pts.assign(count, CPt2D<int>(0, 0));
        disp.assign(count, CPt2D<int>(0, 0));
        score.assign(count, 0.0f);
        label.assign(count, 0);
        state.assign(count, 0);
        redo.assign(count, false);
    } catch (const std::bad_alloc&) {
        ReportError("ImgMotion", "Insufficient memory.");
        return false;
    }

    SMotionGrid grid;
    grid.nWinX = nWinX;
    grid.nWinY = nWinY;
    grid.left = R2.left;
    grid.top = R2.top;
    grid.P = (rw - nWinX) / (2 * nWinX);
    grid.Q = (rh - nWinY) / (2 * nWinY);
    grid.stepX = float(rw - nWinX - 2 * grid.P) / float(nWinX > 1 ? nWinX - 1 : 1) + 1.0f;
    grid.stepY = float(rh - nWinY - 2 * grid.Q) / float(nWinY > 1 ? nWinY - 1 : 1) + 1.0f;
    auto index = [nWinX](int i, int j) { return size_t(j) * size_t(nWinX) + size_t(i); };

    // Matches the local window of node (i, j), placed by its current displacement.
    auto localSearch = [&](int i, int j) {
        const size_t k = index(i, j);
        const CPt2D<int> d = disp[k];
        CRect<int> moved = grid.Window(i, j, localW, localH);
        moved.Offset(d);
        moved &= R1;
        CRect<int> search = moved;
        search.Inflate(localDistX, localDistY);
        search &= R1;
        CRect<int> window = moved;
        window.Offset(-d.x, -d.y);
        window &= R2;
        if (window.IsEmpty() || search.Width() < window.Width() || search.Height() < window.Height())
            return;
        CPt2D<int> pos;
        float s;
        if (ImgMatch(img1, w1, h1, search, img2, w2, h2, window, localGapX, localGapY, &pos, &s)) {
            disp[k] = pos - window.LeftTop();
            score[k] = s;
        }
    };
    const int neighbourX[4] = {-1, 1, 0, 0}, neighbourY[4] = {0, 0, -1, 1};

    // Gross windows: up to three per axis, near 1/6, 1/2 and 5/6 of the grid.
    const int F = int((nWinX - 3) / 6.0 + 0.5), E = int((nWinY - 3) / 6.0 + 0.5);
    const int J = nWinX / 2 - F > 0 ? nWinX / 2 - F : 1;
    const int I = nWinY / 2 - E > 0 ? nWinY / 2 - E : 1;
    std::vector<std::pair<int, int>> grossNodes;
    for (int j = E; j < nWinY; j += I)
        for (int i = F; i < nWinX; i += J)
            grossNodes.emplace_back(i, j);

    MotionQueue queue;
    const CPt2D<int> o(R1.left - R2.left, R1.top - R2.top);
    for (size_t g = 0; g < grossNodes.size(); ++g) {
        const auto [i, j] = grossNodes[g];
        const CRect<int> win = grid.Window(i, j, grossW, grossH);
        CRect<int> search(win.left + o.x - grossDistX, win.top + o.y - grossDistY, win.right + o.x + grossDistX,
                          win.bottom + o.y + grossDistY);
        const CRect<int> window = win & R2;
        search &= R1;
        if (window.IsEmpty() || search.Width() < window.Width() || search.Height() < window.Height())
            continue;
        CPt2D<int> pos;
        float s;
        if (!ImgMatch(img1, w1, h1, search, img2, w2, h2, window, grossGapX, grossGapY, &pos, &s))
            continue;
        const size_t k = index(i, j);
        disp[k] = pos - window.LeftTop();
        score[k] = s;
        label[k] = uint8_t(g + 1);
        state[k] = 1;
        queue.emplace(s, std::make_pair(i, j));
    }
    if (queue.empty())
        return false;  // nothing could be matched: no field to report

    // Propagation: the best-matched node hands its displacement to its neighbours. Only nodes
    // for which open(k) holds are searched (again) and take a better neighbour's displacement;
    // the others keep theirs and only pass it on.
    auto propagate = [&](auto open) {
        while (!queue.empty()) {
            const auto [i, j] = queue.begin()->second;
            queue.erase(queue.begin());
            const size_t k = index(i, j);
            pts[k] = grid.Centre(i, j);
            if (open(k))
                localSearch(i, j);
            state[k] = 2;
            for (int n = 0; n < 4; ++n) {
                const int ni = i + neighbourX[n], nj = j + neighbourY[n];
                if (ni < 0 || nj < 0 || ni >= nWinX || nj >= nWinY)
                    continue;
                const size_t nk = index(ni, nj);
                if (state[nk] == 1) {
                    if (open(nk) && score[nk] < score[k]) {
                        disp[nk] = disp[k];
                        score[nk] = score[k];
                        label[nk] = label[k];
                    }
                } else if (state[nk] == 0) {
                    if (open(nk)) {
                        disp[nk] = disp[k];
                        score[nk] = score[k];
                        label[nk] = label[k];
                    }
                    state[nk] = 1;
                    queue.emplace(score[nk], std::make_pair(ni, nj));
                }
            }
        }
    };
    propagate([](size_t) { return true; });

    // Support: nodes whose gross window holds fewer than the mean number of nodes are redone.
    std::vector<int> histogram(grossNodes.size(), 0);
    for (size_t k = 0; k < count; ++k)
        if (label[k] > 0)
            ++histogram[size_t(label[k] - 1)];
    const int mean = int(count / grossNodes.size());
    for (size_t k = 0; k < count; ++k) {
        redo[k] = label[k] > 0 && histogram[size_t(label[k] - 1)] < mean;
        state[k] = 0;
    }
    for (size_t g = 0; g < grossNodes.size(); ++g) {
        if (histogram[g] < mean)
            continue;
        const auto [i, j] = grossNodes[g];
        const size_t k = index(i, j);
        state[k] = 1;
        queue.emplace(score[k], std::make_pair(i, j));
    }
    propagate([&](size_t k) { return bool(redo[k]); });
    points->swap(pts);
    displacements->swap(disp);
    scores->swap(score);
    return true;
}

template bool ImgMatch<short>(const short*, int, int, const CRect<int>&, const short*, int, int, const CRect<int>&,
                              int, int, CPt2D<int>*, float*);
template bool ImgMatch<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                              int, int, CPt2D<int>*, float*);
template bool ImgMatchReference<short>(const short*, int, int, const CRect<int>&, const short*, int, int,
                                       const CRect<int>&, int, int, CPt2D<int>*, float*);
template bool ImgMatchReference<float>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                       const CRect<int>&, int, int, CPt2D<int>*, float*);
template bool ImgMotion<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                               int, int, int, int, int, int, int, int, int, int, int, int, int, int,
                               std::vector<CPt2D<int>>*, std::vector<CPt2D<int>>*, std::vector<float>*);

}  // namespace QOR
