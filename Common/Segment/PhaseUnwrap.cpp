/*
 * Turns wrapped phase images into continuous phase, and continuous phase into heights between two
 * references. The public functions register their images through AddView, source first because it
 * sets the extent that later images can only shrink, and then loop in coordinates that start at
 * (0, 0) in each view. The two spatial unwrappers read their own output back, adding the wrapped
 * input difference to a neighbour that is already finished, while the multi-level one refines the
 * output level by level. ImgPhaseGradVar builds a quality map of the kind the guided unwrapper
 * takes. The mapping functions differ only in how they locate the object phase in each reference
 * row; all finish in Height.
 */
#include "Segment/PhaseUnwrap.h"

#include "Filter/VarianceFilter.h"
#include "Foundation/SmallFunctions.h"
#include "Image/ImgCopy.h"
#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

namespace QOR {

namespace {

constexpr double kPhasePi = 3.141592653589793;
constexpr double kPhaseTwoPi = 2 * kPhasePi;

// The wrapped difference a - b, formed in float, corrected once into (-pi, pi].
inline float WrapDiff(float a, float b)
{
    // One correction is enough because two phases within -pi .. pi differ by at most 2 pi. For a =
    // 3 and b = -3, d = 6 becomes about -0.2832. The comparisons run in double so that pi is not
    // first rounded to float.
    const float d = a - b;
    if (double(d) <= -kPhasePi)
        return static_cast<float>(double(d) + kPhaseTwoPi);
    if (double(d) > kPhasePi)
        return static_cast<float>(double(d) - kPhaseTwoPi);
    return d;
}

// One image taking part in a walk: pixel (i, j) of the walk lies at (x + i, y + j).
template <class P>
struct SView {
    P* pixels = nullptr;
    int w = 0;
    int x = 0, y = 0;
    P& At(int i, int j) const { return pixels[size_t(y + j) * size_t(w) + size_t(x + i)]; }
};

// The common extent of the clipped source region and the room every other image has from its
// clipped region's corner. False when any of them is empty.
struct SExtent {
    // Both start at 0, so the source has to be added first: a later image takes the minimum with
    // these values and would otherwise leave them at 0.
    int cols = 0, rows = 0;
    bool Add(int w, int h, const CRect<int>& region, int* x, int* y, bool isSource)
    {
        const CRect<int> r = ClipToImage(w, h, region);
        if (r.IsEmpty())
            return false;
        *x = r.left;
        *y = r.top;
        if (isSource) {
            cols = r.Width();
            rows = r.Height();
        } else {
            // The limit is the distance to the image's edge, not the width of the region: in an
            // image 100 wide, a region starting at column 90 allows 10 columns even if it is only
            // 3 wide. A non-empty clip leaves at least one column and one row.
            cols = std::min(cols, w - r.left);
            rows = std::min(rows, h - r.top);
        }
        return true;
    }
};

// Fills the view and narrows the shared extent in one step. The view's origin is set only on
// success, so callers chain these calls with || and return before touching a pixel.
template <class P>
bool AddView(SExtent* e, P* pixels, int w, int h, const CRect<int>& region, bool isSource, SView<P>* v)
{
    v->pixels = pixels;
    v->w = w;
    return e->Add(w, h, region, &v->x, &v->y, isSource);
}

// Position in a reference row where it carries the value e, -1 when no pair of neighbours
// brackets it: the bracketing pair with the smallest value step wins, the first on ties.
template <class T>
double Crossing(const SView<const T>& ref, int row, int cols, float e)
{
    int best = -1;
    float bestStep = 0;
    for (int k = 0; k + 1 < cols; ++k) {
        const float g = ref.At(k, row), g1 = ref.At(k + 1, row);
        // The product is zero or negative when e lies between the two values or equals one of
        // them; a NaN fails the test and the pair is skipped. Preferring the smallest step avoids
        // jumps: in the row 3, -3, 0.5, 1 with e = 0.8 the first pair brackets with step 6 and the
        // last with step 0.5, so the result is 2 + 0.3 / 0.5 = 2.6.
        if ((g1 - e) * (g - e) <= 0) {
            const float step = std::fabs(g - g1);
            if (best < 0 || step < bestStep) {
                best = k;
                bestStep = step;
            }
        }
    }
    if (best < 0)
        return -1;
    const float g = ref.At(best, row), g1 = ref.At(best + 1, row);
    // A flat pair qualifies by equalling e, so every position between the two columns fits; the
    // midpoint is taken and a division by zero avoided.
    if (g == g1)
        return best + 0.5;
    return best + double((e - g) / (g1 - g));
}

inline double Height(double x, double x1, double x2)
{
    // With x = 4, x1 = 2 and x2 = 10 the height is 0.25. The result is not clamped, so a pixel
    // outside the span x1 .. x2 gets a height below 0 or above 1.
    return x1 == x2 ? 0.5 : (x - x1) / (x2 - x1);
}

// The root of x^2 + beta x + gamma = 0 nearer to x (the second on equal distances); false when
// there is no real root.
inline bool NearerRoot(double beta, double gamma, double x, double* root)
{
    std::vector<double> roots;
    // Both entries are read below, so anything less than two reported roots counts as failure, and
    // root is then left unchanged.
    if (RootsQuadraticEqu(beta, gamma, &roots) < 2)
        return false;
    *root = std::fabs(roots[0] - x) < std::fabs(roots[1] - x) ? roots[0] : roots[1];
    return true;
}

}  // namespace

template <class T>
void ImgPhaseUnwrapping_LToR(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                             const CRect<int>& dregion)
{
    SExtent e;
    SView<const T> in;
    SView<T> out;
    if (!AddView(&e, src, w, h, region, true, &in) || !AddView(&e, dst, dw, dh, dregion, false, &out))
        return;
    for (int j = 0; j < e.rows; ++j) {
        // Each row is seeded by its own first pixel, so neighbouring rows may end up a multiple of
        // 2 pi apart. Inputs 3, -3 give outputs 3 and about 3.2832. The input at i - 1 is read
        // after the output there was written, so source and output must not share pixels.
        out.At(0, j) = in.At(0, j);
        for (int i = 1; i < e.cols; ++i)
            out.At(i, j) = out.At(i - 1, j) + WrapDiff(in.At(i, j), in.At(i - 1, j));
    }
}

template <class T>
void ImgPhaseUnwrapping_QG(const T* src, int w, int h, const CRect<int>& region, const T* quality, int qw, int qh,
                           const CRect<int>& qregion, T* dst, int dw, int dh, const CRect<int>& dregion)
{
    SExtent e;
    SView<const T> in, q;
    SView<T> out;
    if (!AddView(&e, src, w, h, region, true, &in) || !AddView(&e, quality, qw, qh, qregion, false, &q) ||
        !AddView(&e, dst, dw, dh, dregion, false, &out))
        return;
    const int cols = e.cols, rows = e.rows;
    // A pixel is marked when it is queued, not when it is taken out, so it enters the queue once
    // and its output is written once.
    std::vector<unsigned char> visited(size_t(cols) * size_t(rows), 0);
    // Highest quality first; among equals the earlier queued (smaller sequence number).
    struct SEntry {
        float quality;
        uint64_t seq;
        int i, j;
        // priority_queue hands out the greatest entry, so a larger sequence number has to compare
        // as smaller for the earlier entry to come first.
        bool operator<(const SEntry& o) const { return quality < o.quality || (quality == o.quality && seq > o.seq); }
    };
    std::priority_queue<SEntry> queue;
    uint64_t seq = 0;
    auto push = [&](int i, int j) {
        float qv = static_cast<float>(q.At(i, j));
        // NaN compares false with everything, which would break the strict ordering the queue
        // relies on; minus infinity keeps the pixel reachable but last.
        if (std::isnan(qv))
            qv = -std::numeric_limits<float>::infinity();
        queue.push(SEntry{qv, seq++, i, j});
        visited[size_t(j) * size_t(cols) + size_t(i)] = 1;
    };
    // The seed must have its output before the loop starts, since every other value is built on
    // it. A 5 x 4 extent starts at (2, 2).
    const int si = cols / 2, sj = rows / 2;
    out.At(si, sj) = in.At(si, sj);
    push(si, sj);
    const int di[4] = {-1, 1, 0, 0}, dj[4] = {0, 0, -1, 1};
    while (!queue.empty()) {
        const SEntry top = queue.top();
        queue.pop();
        for (int k = 0; k < 4; ++k) {
            const int i = top.i + di[k], j = top.j + dj[k];
            if (i < 0 || j < 0 || i >= cols || j >= rows || visited[size_t(j) * size_t(cols) + size_t(i)])
                continue;
            // The value is fixed on discovery, from whichever neighbour left the queue first. The
            // popped pixel already has its output, because each pixel is written before it is
            // pushed. The pixel's own quality only decides when it passes its value on.
            out.At(i, j) = out.At(top.i, top.j) + WrapDiff(in.At(i, j), in.At(top.i, top.j));
            push(i, j);
        }
    }
}

template <class T>
void ImgPhaseGradVar(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                     const CRect<int>& dregion)
{
    SExtent e;
    SView<const T> in;
    SView<T> out;
    if (!AddView(&e, src, w, h, region, true, &in) || !AddView(&e, dst, dw, dh, dregion, false, &out))
        return;
    const int cols = e.cols, rows = e.rows;
    // The same pixels in two coordinate systems: scratch addresses them inside the output image,
    // work inside the tightly packed variance buffers.
    const CRect<int> scratch(out.x, out.y, out.x + cols, out.y + rows);
    const CRect<int> work(0, 0, cols, rows);
    // The zeros remain as the variance of a direction that is skipped below because it is one
    // pixel thin.
    std::vector<float> vx(size_t(cols) * size_t(rows), 0.0f), vy(size_t(cols) * size_t(rows), 0.0f);
    if (cols > 1) {
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i + 1 < cols; ++i)
                out.At(i, j) = WrapDiff(in.At(i + 1, j), in.At(i, j));
            // There is no right neighbour for the last column, so it repeats the previous
            // difference; this needs the two columns the enclosing test guarantees.
            out.At(cols - 1, j) = out.At(cols - 2, j);
        }
        // This has to run before the vertical pass, which overwrites the horizontal differences
        // held in the output.
        ImgFltVariance(dst, dw, dh, scratch, vx.data(), cols, rows, work, 3, 3);
    }
    if (rows > 1) {
        for (int j = 0; j < rows; ++j) {
            // The last row steps back by one and so recomputes the difference of the row above it.
            // The source is read again here after the output has been written, so the two must not
            // overlap.
            const int from = j + 1 < rows ? j : j - 1;
            for (int i = 0; i < cols; ++i)
                out.At(i, j) = WrapDiff(in.At(i, from + 1), in.At(i, from));
        }
        ImgFltVariance(dst, dw, dh, scratch, vy.data(), cols, rows, work, 3, 3);
    }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const size_t k = size_t(j) * size_t(cols) + size_t(i);
            // Constant differences give 1, and variances of 0.5 in both directions give 0.5. The
            // added 1 keeps the divisor from reaching 0.
            out.At(i, j) = static_cast<T>(1.0f / (vx[k] + vy[k] + 1.0f));
        }
}

template <class T>
void ImgPhaseUnwrapping_MF(const T* const* levels, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                           const CRect<int>& dregion, int n, double ratio)
{
    if (n < 1 || !levels)
        return;
    // With n = 1 this copy is the whole result. For more levels it provides the coarse phase that
    // the first pass of the loop reads.
    ImgCopy(levels[0], w, h, region, dst, dw, dh, dregion);
    SExtent e;
    SView<const T> in;
    SView<T> out;
    if (n < 2 || !AddView(&e, levels[0], w, h, region, true, &in) || !AddView(&e, dst, dw, dh, dregion, false, &out))
        return;
    for (int level = 1; level < n; ++level) {
        // Only the pixel pointer changes; origin and row width stay valid because the levels share
        // size and region.
        in.pixels = levels[level];
        for (int j = 0; j < e.rows; ++j)
            for (int i = 0; i < e.cols; ++i) {
                const double p = in.At(i, j);
                // The output still holds the previous level here and is replaced just below, so
                // levels have to be handled in ascending order. With ratio 4, previous output 2
                // and p = 1.7168, the prediction is 8, b is about -1, k = -1 and the new value is
                // about 8.
                const double b = (p - ratio * double(out.At(i, j))) / kPhaseTwoPi;
                const double k = b > 0 ? std::trunc(b + 0.5) : std::trunc(b - 0.5);
                out.At(i, j) = static_cast<T>(p - kPhaseTwoPi * k);
            }
    }
}

template <class T>
void ImgPhaseMapping(const T* ref1, int w, int h, const CRect<int>& region, const T* ref2, int w2, int h2,
                     const CRect<int>& region2, const T* object, int ow, int oh, const CRect<int>& oregion, T* dst,
                     int dw, int dh, const CRect<int>& dregion)
{
    SExtent e;
    SView<const T> r1, r2, obj;
    SView<T> out;
    if (!AddView(&e, ref1, w, h, region, true, &r1) || !AddView(&e, ref2, w2, h2, region2, false, &r2) ||
        !AddView(&e, object, ow, oh, oregion, false, &obj) || !AddView(&e, dst, dw, dh, dregion, false, &out))
        return;
    for (int j = 0; j < e.rows; ++j)
        for (int i = 0; i < e.cols; ++i) {
            const float phase = static_cast<float>(obj.At(i, j));
            // A real crossing is never negative, so -1 can mark a missing one. Once the first
            // reference has failed, the second is not searched.
            const double x1 = e.cols < 2 ? -1 : Crossing(r1, j, e.cols, phase);
            const double x2 = x1 < 0 ? -1 : Crossing(r2, j, e.cols, phase);
            out.At(i, j) = static_cast<T>(x1 < 0 || x2 < 0 ? 0.0 : Height(i, x1, x2));
        }
}

template <class T>
void ImgPhaseMapping(const T* object, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                     const CRect<int>& dregion, double a1, double b1, double c1, double a2, double b2, double c2)
{
    // Both slopes are divisors below. This returns before the output is touched.
    if (a1 == 0 || a2 == 0)
        return;
    SExtent e;
    SView<const T> obj;
    SView<T> out;
    if (!AddView(&e, object, w, h, region, true, &obj) || !AddView(&e, dst, dw, dh, dregion, false, &out))
        return;
    for (int j = 0; j < e.rows; ++j)
        for (int i = 0; i < e.cols; ++i) {
            const double phase = obj.At(i, j);
            // Solves each plane equation for x in row j. With both slopes 0.5, b1 = b2 = 0, c1 =
            // 0, c2 = -2 and phase 3, x1 = 6 and x2 = 10, so column 8 gets height 0.5.
            const double x1 = (phase - b1 * j - c1) / a1, x2 = (phase - b2 * j - c2) / a2;
            out.At(i, j) = static_cast<T>(Height(i, x1, x2));
        }
}

template <class T>
void ImgPhaseMapping(const T* object, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                     const CRect<int>& dregion, double P0, double P1, double P2, double P3, double P4, double P5,
                     double P6, double P7, double P8, double P9, double P10, double P11)
{
    if (P0 == 0 || P6 == 0)
        return;
    SExtent e;
    SView<const T> obj;
    SView<T> out;
    if (!AddView(&e, object, w, h, region, true, &obj) || !AddView(&e, dst, dw, dh, dregion, false, &out))
        return;
    for (int j = 0; j < e.rows; ++j) {
        const double y = j;
        // Within one row y is constant, so each quadric becomes a quadratic in x. Dividing by the
        // x^2 coefficient gives the form NearerRoot expects. The phase varies per pixel, so it is
        // subtracted from gamma in the inner loop, before that division.
        const double beta1 = (P2 * y + P3) / P0, gamma1 = P1 * y * y + P4 * y + P5;
        const double beta2 = (P8 * y + P9) / P6, gamma2 = P7 * y * y + P10 * y + P11;
        for (int i = 0; i < e.cols; ++i) {
            const double phase = obj.At(i, j);
            double x1 = 0, x2 = 0;
            // For a reference that is just x^2, phase 9 has the roots 3 and -3, and column 2 takes
            // 3. Here 0 marks a pixel without a solution, but a pixel lying exactly on reference 1
            // gets 0 as well.
            if (!NearerRoot(beta1, (gamma1 - phase) / P0, i, &x1) || !NearerRoot(beta2, (gamma2 - phase) / P6, i, &x2)) {
                out.At(i, j) = T(0);
                continue;
            }
            out.At(i, j) = static_cast<T>(Height(i, x1, x2));
        }
    }
}

// The template bodies are defined in this source file, so other sources can link only against the
// element types instantiated here; a further type needs its own lines.
template void ImgPhaseUnwrapping_LToR<float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                             const CRect<int>&);
template void ImgPhaseUnwrapping_QG<float>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                           const CRect<int>&, float*, int, int, const CRect<int>&);
template void ImgPhaseGradVar<float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&);
template void ImgPhaseUnwrapping_MF<float>(const float* const*, int, int, const CRect<int>&, float*, int, int,
                                           const CRect<int>&, int, double);
template void ImgPhaseMapping<float>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                     const CRect<int>&, const float*, int, int, const CRect<int>&, float*, int, int,
                                     const CRect<int>&);
template void ImgPhaseMapping<float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                     double, double, double, double, double, double);
template void ImgPhaseMapping<float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                     double, double, double, double, double, double, double, double, double, double,
                                     double, double);

}  // namespace QOR
