/*
 * Finds step edges along straight lines through an image by sliding a window over a profile and
 * comparing the sum of the n samples after each centre with the sum of the n before it.
 * FindProfileEdges reports the separate edges of one pixel profile. ScanLineEdges lays parallel
 * lines across a segment, reads each through SampleScanLine, keeps at most the strongest edge per
 * line and lets RefineEdge shift it between samples. No state survives a call, and the output
 * vectors are cleared first.
 */
#include "Segment/EdgeSearch.h"

#include "Geom2D/Fit.h"
#include "Geom2D/Intersection.h"
#include "Image/Region.h"
#include "Segment/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace QOR {

namespace {

// Arithmetic of the four-sample update and of the threshold: float for float pixels, int for
// bytes (wide enough for any sum of four bytes).
template <class T>
using Acc = std::conditional_t<std::is_floating_point_v<T>, float, int>;

// D(n) of a profile, in double.
template <class T>
double FirstResponse(const std::vector<T>& v, int n)
{
    // The centre sample v[n] belongs to neither sum, and v must hold at least 2n + 1 samples,
    // which both callers check first.
    double d = 0;
    for (int k = 1; k <= n; ++k)
        d += double(v[size_t(n + k)]) - double(v[size_t(n - k)]);
    return d;
}

// D(c + 1) from D(c).
template <class T>
double NextResponse(const std::vector<T>& v, int n, int c, double d)
{
    // Moving the centre by one puts c in the lower sum and drops c - n from it, while c + 1 leaves
    // the upper sum and c + n + 1 enters. For bytes the change is a whole number, so the running
    // sum gathers no rounding error.
    const Acc<T> change = Acc<T>(v[size_t(c - n)]) + Acc<T>(v[size_t(c + n + 1)]) - Acc<T>(v[size_t(c)]) -
                          Acc<T>(v[size_t(c + 1)]);
    return d + double(change);
}

// A step weaker than fraction * g in the direction of g.
inline bool Weaker(double step, double g, double fraction)
{
    // A step against the direction of g also counts as weaker, so the walks in RefineEdge stop at
    // a reversal.
    return g > 0 ? step < fraction * g : step > fraction * g;
}

// Moves the edge found at sample b of the profile to where the fitted slope crosses the mean of
// the plateau levels; leaves it when any step fails.
template <class T>
void RefineEdge(const std::vector<T>& values, const std::vector<CPt2D<double>>& pts, int b, int n, int direction,
                CPt2D<double>* edge)
{
    const int m = int(values.size());
    auto v = [&](int i) { return double(values[size_t(i)]); };
    // Both neighbours exist because the caller keeps b within n ... m - n - 1 with n at least 1.
    const double gMinus = v(b) - v(b - 1), gPlus = v(b + 1) - v(b);
    double g;
    if (direction > 0)
        g = gPlus > gMinus ? gPlus : gMinus;
    else if (direction < 0)
        g = gPlus < gMinus ? gPlus : gMinus;
    else
        g = std::fabs(gPlus) > std::fabs(gMinus) ? gPlus : gMinus;
    if (g == 0)
        return;

    // The slope window grows from b until a step falls below a fifth of g, and reaches n samples
    // at most on either side. Values 0 0 0 4 20 20 20 with n = 2 and b = 3 give g = 16, so the
    // flat steps end it at lo = -1, hi = 1.
    int lo = -1, hi = 1;
    if (n >= 2) {
        lo = -n;
        for (int k = -1; k >= -(n - 1); --k)
            if (Weaker(v(b + k) - v(b + k - 1), g, 0.2)) {
                lo = k;
                break;
            }
        hi = n;
        for (int k = 1; k <= n - 1; ++k)
            if (Weaker(v(b + k + 1) - v(b + k), g, 0.2)) {
                hi = k;
                break;
            }
    }
    std::vector<CPt2D<double>> slope;
    for (int k = lo; k <= hi; ++k)
        slope.emplace_back(double(k), v(b + k));
    double a = 0, c0 = 0;
    if (!FitLine(slope.data(), int(slope.size()), &a, &c0) || a == 0)
        return;

    // The plateaus start where steps drop below a tenth of g, which may lie beyond the fitted
    // window. Each mean takes up to n + 1 samples, fewer at the profile ends but at least one, so
    // neither count is zero.
    int lo2 = lo;
    while (b + lo2 > 0 && !Weaker(v(b + lo2) - v(b + lo2 - 1), g, 0.1))
        --lo2;
    double lowSum = 0;
    int lowCount = 0;
    for (int k = lo2; k >= lo2 - n && b + k >= 0; --k) {
        lowSum += v(b + k);
        ++lowCount;
    }
    int hi2 = hi;
    while (b + hi2 + 1 < m && !Weaker(v(b + hi2 + 1) - v(b + hi2), g, 0.1))
        ++hi2;
    double highSum = 0;
    int highCount = 0;
    for (int k = hi2; k <= hi2 + n && b + k < m; ++k) {
        highSum += v(b + k);
        ++highCount;
    }
    const double level = (lowSum / lowCount + highSum / highCount) / 2;
    const double x = (level - c0) / a;
    // The negated test also rejects a NaN x.
    if (!(lo2 <= x && x <= hi2))
        return;
    const double p = b + x;
    const int i = static_cast<int>(p);
    if (0 <= i && i + 1 < m) {
        const CPt2D<double>& p0 = pts[size_t(i)];
        const CPt2D<double>& p1 = pts[size_t(i + 1)];
        *edge = CPt2D<double>(p0.x * (i + 1 - p) + p1.x * (p - i), p0.y * (i + 1 - p) + p1.y * (p - i));
    }
}

}  // namespace

template <class T>
int FindProfileEdges(const T* src, int w, int h, const CRect<int>& region, const CLine2D<int>& segment,
                     int direction, T contrast, int n, std::vector<CPt2D<int>>* edges)
{
    edges->clear();
    n = std::max(n, 1);
    std::vector<T> v;
    std::vector<CPt2D<int>> pts;
    const int L = ImgLineData(src, w, h, region, segment.start, segment.end, &v, &pts);
    if (L < 2 * n + 1)
        return 0;
    // An ideal step of height contrast gives a response of n * contrast, so the threshold is
    // scaled to match.
    const double threshold = double(Acc<T>(n) * Acc<T>(contrast));
    std::vector<double> responses;
    int last = -1;
    double d = FirstResponse(v, n);
    for (int c = n; c <= L - n - 1; ++c) {
        if (c > n)
            d = NextResponse(v, n, c - 1, d);
        const bool candidate = (direction >= 0 && d >= threshold) || (direction <= 0 && d <= -threshold);
        if (!candidate)
            continue;
        // Responses of one sign within 2n samples of the last kept one are the same edge, and the
        // stronger wins, the earlier on a tie. Responses 24, 40, 36 at c = 2, 3, 4 with n = 2 and
        // contrast 10 (threshold 20) leave one edge at c = 3. Since last moves with each
        // replacement, a run can stretch past 2n.
        if (last >= 0 && c - last <= 2 * n && d * responses.back() > 0) {
            if (std::fabs(d) > std::fabs(responses.back())) {
                responses.back() = d;
                edges->back() = pts[size_t(c)];
                last = c;
            }
            continue;
        }
        responses.push_back(d);
        edges->push_back(pts[size_t(c)]);
        last = c;
    }
    return int(edges->size());
}

template <class T>
int SampleScanLine(const T* src, int w, int h, const CRect<int>& region, const CPt2D<double>& p0,
                   const CPt2D<double>& p1, std::vector<T>* values, std::vector<CPt2D<double>>* points)
{
    values->clear();
    points->clear();
    const CRect<int> r = ClipToImage(w, h, region);
    if (r.IsEmpty())
        return 0;
    CLine2D<double> s(p0, p1);
    if (!IntsecLnRc(r, &s))
        return 0;
    // Taking off 0.01 makes a line of whole length L give L samples, not L + 1: 11 becomes 10.99,
    // so k = 10 and samples 0 ... 10 are read.
    s.SetLength(s.Length() - 0.01, 1);
    const int k = static_cast<int>(s.Length());
    // A line shorter than one step yields the single sample at its start; the zero steps avoid
    // dividing by k = 0.
    const double dx = k > 0 ? (s.end.x - s.start.x) / k : 0.0;
    const double dy = k > 0 ? (s.end.y - s.start.y) / k : 0.0;
    values->reserve(size_t(k) + 1);
    points->reserve(size_t(k) + 1);
    for (int i = 0; i <= k; ++i) {
        const double x = s.start.x + dx * i, y = s.start.y + dy * i;
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const double fx = x - x0, fy = y - y0;
        // The far neighbours stay inside the image; beyond it they carry no weight anyway.
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        auto p = [&](int px, int py) { return double(src[size_t(py) * size_t(w) + size_t(px)]); };
        // Bilinear weights, which sum to 1: fx = 0.25, fy = 0.5 weighs the two left pixels 0.375
        // each and the two right ones 0.125 each.
        const double value = p(x0, y0) * (1 - fx) * (1 - fy) + p(x0, y1) * (1 - fx) * fy + p(x1, y1) * fx * fy +
                             p(x1, y0) * fx * (1 - fy);
        // For byte pixels the cast drops the fraction, so 99.9 is stored as 99.
        values->push_back(static_cast<T>(value));
        points->emplace_back(x, y);
    }
    return k + 1;
}

template <class T>
int ScanLineEdges(const T* src, int w, int h, const CRect<int>& region, const CLine2D<double>& segment,
                  int direction, T contrast, int n, int span, int count, std::vector<CPt2D<double>>* edges,
                  std::vector<CLine2D<double>>* scanLines)
{
    edges->clear();
    if (scanLines)
        scanLines->clear();
    n = std::max(n, 1);
    span = std::max(span, 1);
    if (count <= 0)
        return 0;
    const double length = segment.Length();
    // Lines sit at both ends and evenly between: length 100 with count 5 gives 0, 25, 50, 75, 100.
    // A count of 1 uses the start alone.
    const double spacing = count >= 3 ? length / (count - 1) : length;
    CPt2D<double> far;
    if (!segment.GetPointAt(2 * n + span, &far))
        return 0;
    // Only the length and direction of proto matter, since each copy is moved to its own centre
    // below. The sense of the quarter turn decides which side of the segment comes first, and so
    // the sign of the responses.
    CLine2D<double> proto(segment.start, far);
    proto.Rotate(-kHalfPi, far);
    const double threshold = double(Acc<T>(n) * Acc<T>(contrast));

    std::vector<T> v;
    std::vector<CPt2D<double>> pts;
    double at = 0;
    for (int g = 0; g < count; ++g, at += spacing) {
        CPt2D<double> centre;
        segment.GetPointAt(at, &centre);
        CLine2D<double> line = proto;
        line.Offset(centre - line.Center());
        // Recorded before sampling and unclipped, so lines without an edge are listed too and the
        // indices need not match those of edges.
        if (scanLines)
            scanLines->push_back(line);
        const int m = SampleScanLine(src, w, h, region, line.start, line.end, &v, &pts);
        if (m < 2 * n + 1)
            continue;
        double d = FirstResponse(v, n);
        double best = d;
        int b = n;
        // An unclipped line offers span centres: n = 3, span = 5 gives 11 samples and c = 3 ... 7.
        for (int c = n + 1; c <= m - n - 1; ++c) {
            d = NextResponse(v, n, c - 1, d);
            const bool better = direction > 0 ? d > best : direction < 0 ? d < best : std::fabs(d) > std::fabs(best);
            if (better) {
                best = d;
                b = c;
            }
        }
        const bool passes = direction > 0   ? best >= threshold
                            : direction < 0 ? best <= -threshold
                                            : std::fabs(best) >= std::fabs(threshold);
        if (!passes)
            continue;
        // The sample position goes in first, so it stands whenever RefineEdge gives up.
        edges->push_back(pts[size_t(b)]);
        RefineEdge(v, pts, b, n, direction, &edges->back());
    }
    return int(edges->size());
}

// The template bodies live in this source file, so each pixel type used elsewhere needs its
// instantiation here.
#define QOR_EDGE_SEARCH(T)                                                                                         \
    template int FindProfileEdges<T>(const T*, int, int, const CRect<int>&, const CLine2D<int>&, int, T, int,      \
                                     std::vector<CPt2D<int>>*);                                                    \
    template int ScanLineEdges<T>(const T*, int, int, const CRect<int>&, const CLine2D<double>&, int, T, int, int, \
                                  int, std::vector<CPt2D<double>>*, std::vector<CLine2D<double>>*);                \
    template int SampleScanLine<T>(const T*, int, int, const CRect<int>&, const CPt2D<double>&,                    \
                                   const CPt2D<double>&, std::vector<T>*, std::vector<CPt2D<double>>*);
QOR_EDGE_SEARCH(float)
QOR_EDGE_SEARCH(unsigned char)

}  // namespace QOR
