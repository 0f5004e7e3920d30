/*
 * Finds intensity steps along image rows or columns and, on request, refines them to fractions of
 * a pixel. A strided line view hides whether neighbours lie one element or one image row apart,
 * and the Columns flag picks the bounds and the output coordinate, so both directions share one
 * implementation. EdgeSearch clips the region, then SearchLine slides a difference window along
 * each sampled line and appends scan positions, which become points. The subpixel path runs that
 * integer search first, then hands each point to RefineEdge with the same clipped bounds, so
 * refinement stays inside the region too.
 */
#include "Filter/EdgeSearch.h"

#include "Geom2D/Fit.h"
#include "Image/Region.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace QOR {

namespace {

// One line of the image: element k along the scan axis (k an image coordinate).
template <class T>
struct SLine {
    // Points at coordinate 0 of the image row or column, not at the region's start; k is not
    // bounds-checked.
    const T* base;
    size_t stride;
    float operator[](int k) const { return static_cast<float>(base[size_t(k) * stride]); }
};

struct SSearch {
    float contrast;
    int type;  // -1, 0 or 1
    int h;
    int index;
};

// The edges of one line whose scan positions run over [lo, hi); appends the scan positions.
template <class T>
void SearchLine(const SLine<T>& p, int lo, int hi, const SSearch& s, double threshold, std::vector<int>* out)
{
    const int h = s.h;
    const bool fromEnd = s.index < 0;
    const int wanted = fromEnd ? -s.index : s.index;
    // Both ends leave h pixels on each side of the centre. The loop tests for its end only after
    // handling a centre, so the caller must supply at least 2h + 1 pixels: lo 0, hi 7 and h 2 give
    // centres 2 to 4.
    const int first = fromEnd ? hi - 1 - h : lo + h;
    const int last = fromEnd ? lo + h : hi - 1 - h;
    const int step = fromEnd ? -1 : 1;

    double response = 0;
    for (int k = 1; k <= h; ++k)
        response += double(p[first + k]);
    for (int k = 1; k <= h; ++k)
        response -= double(p[first - k]);

    // candidate is the strongest centre of the current run, candidateWanted tells whether that run
    // was asked for, and reported keeps it from being appended twice.
    bool hasCandidate = false, candidateWanted = false, reported = false;
    int candidate = 0, runs = 0;
    double candidateResponse = 0;
    auto report = [&]() {
        out->push_back(candidate);
        reported = true;
        return wanted > 0;  // a single edge per line: the line is done
    };
    for (int c = first;; c += step) {
        const bool qualifies = (s.type >= 0 && response >= threshold) || (s.type <= 0 && response <= -threshold);
        if (qualifies) {
            // Distance counts from the strongest centre so far, not from the last qualifying one.
            // The product is positive only for equal signs, so an opposite step close by opens a
            // new run.
            const int dist = fromEnd ? candidate - c : c - candidate;
            if (hasCandidate && dist <= 2 * h && response * candidateResponse > 0) {
                // The strict comparison keeps the first of equal centres. Pixels 0 0 0 20 20 20 20
                // with h 2 and threshold 20 respond with 40, 40, 20 at centres 2, 3, 4: a forward
                // scan yields 2, a scan from the end yields 3.
                if (std::fabs(response) > std::fabs(candidateResponse)) {
                    candidate = c;
                    candidateResponse = response;
                }
            } else {
                // The previous run must be appended before its candidate is overwritten.
                if (hasCandidate && candidateWanted && !reported && report())
                    return;
                hasCandidate = true;
                candidate = c;
                candidateResponse = response;
                ++runs;
                candidateWanted = wanted == 0 || runs == wanted;
                reported = false;
            }
        }
        // More than 2h past the candidate nothing can join its run, so it is final, and a search
        // for a single run can leave the line early.
        if (hasCandidate && candidateWanted && !reported) {
            const int dist = fromEnd ? candidate - c : c - candidate;
            if (dist > 2 * h && report())
                return;
        }
        if (c == last)
            break;
        // Shift the window by one position: four pixels change.
        float change;
        if (!fromEnd)
            change = p[c + h + 1] - p[c + 1] - p[c] + p[c - h];
        else
            change = p[c] - p[c + h] + p[c - 1] - p[c - 1 - h];
        response += double(change);
    }
    // A run still open at the end of the scan has not passed the distance test above, so it is
    // appended here.
    if (hasCandidate && candidateWanted && !reported && (out->empty() || out->back() != candidate))
        out->push_back(candidate);
}

template <bool Columns, class T>
int EdgeSearch(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
               int edgeIndex, int gap, std::vector<CPt2D<int>>* points)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    const int hl = halfLength < 1 ? 1 : halfLength;
    const int g = gap < 1 ? 1 : gap;
    points->clear();
    const int lo = Columns ? r.top : r.left;
    const int hi = Columns ? r.bottom : r.right;
    const int lineFirst = Columns ? r.left : r.top;
    const int lineEnd = Columns ? r.right : r.bottom;
    // Computed in 64 bits so that a huge half length cannot overflow. Passing this test guarantees
    // the 2h + 1 pixels SearchLine relies on.
    if (2 * int64_t(hl) >= int64_t(hi) - lo || lineFirst >= lineEnd)
        return 0;
    // Responses are sums, not means, so the contrast grows with the window: hl 3 and contrast 10
    // need a response of 30.
    const double threshold = double(float(hl) * contrast);
    const SSearch s{contrast, type > 0 ? 1 : (type < 0 ? -1 : 0), hl, edgeIndex};
    std::vector<int> found;
    for (int line = lineFirst; line < lineEnd; line += g) {
        const SLine<T> p = Columns ? SLine<T>{src + line, size_t(w)} : SLine<T>{src + size_t(line) * size_t(w), 1};
        found.clear();
        SearchLine(p, lo, hi, s, threshold, &found);
        for (int k : found)
            points->push_back(Columns ? CPt2D<int>(line, k) : CPt2D<int>(k, line));
    }
    return static_cast<int>(points->size());
}

// The refined position along the line of the integer edge x0 (see the header).
template <class T>
double RefineEdge(const SLine<T>& p, int lo, int hi, int x0, int type, int h)
{
    // u becomes the steeper of the two differences touching x0, judged in the direction of the
    // type; it is the yardstick for both ramp tests.
    float u = x0 > lo ? p[x0] - p[x0 - 1] : 0.0f;
    if (x0 + 1 < hi) {
        const float f = p[x0 + 1] - p[x0];
        if ((type >= 1 && f > u) || (type <= -1 && f < u) || (type == 0 && std::fabs(f) > std::fabs(u)))
            u = f;
    }
    if (u == 0)
        return x0;
    // Comparing towards the sign of u makes a difference of opposite sign weak as well, so a ramp
    // ends where the intensity turns back.
    auto weak = [u](float d, double frac) {
        return u > 0 ? double(d) < frac * double(u) : double(d) > frac * double(u);
    };
    auto rampStart = [&](int j, int limit, double frac) {
        for (;; --j) {
            if (x0 + j == lo || weak(p[x0 + j] - p[x0 + j - 1], frac))
                return j;
            if (j - 1 <= limit)
                return limit;
        }
    };
    auto rampEnd = [&](int j, int limit, double frac) {
        for (;; ++j) {
            if (x0 + j + 1 == hi || weak(p[x0 + j + 1] - p[x0 + j], frac))
                return j;
            if (j + 1 >= limit)
                return limit;
        }
    };
    const int unlimited = 1 << 30;
    // u itself is a strong difference beside x0, so C to D spans at least two samples.
    const int C = rampStart(0, -h, 0.2);
    const int D = rampEnd(0, h, 0.2);
    std::vector<CPt2D<double>> samples;
    for (int k = C; k <= D; ++k)
        samples.emplace_back(double(k), double(p[x0 + k]));
    double a = 0, b = 0;
    if (!FitLine(samples.data(), int(samples.size()), &a, &b) || a == 0)
        return x0;
    // These walks continue from the 20 % ends without the limit h, so that a long soft ramp does
    // not leak into the plateau means.
    const int C2 = rampStart(C, -unlimited, 0.1);
    const int D2 = rampEnd(D, unlimited, 0.1);
    double low = 0, high = 0;
    int nLow = 0, nHigh = 0;
    // Both sums start on the ramp's own end pixel, which is inside the line, so with h at least 1
    // neither count is zero.
    for (int k = x0 + C2; k >= lo && nLow < h; --k, ++nLow)
        low += double(p[k]);
    for (int k = x0 + D2; k < hi && nHigh < h; ++k, ++nHigh)
        high += double(p[k]);
    low /= nLow;
    high /= nHigh;
    // Pixels 10 10 10 30 30 30 with h 2 and x0 2: the ramp runs from offset 0 to 1, the line has
    // slope 20 and intercept 10, the plateaus average 10 and 30, so kStar is (20 - 10) / 20 = 0.5
    // and the position 2.5.
    const double kStar = ((low + high) * 0.5 - b) / a;
    if (kStar >= C2 && kStar <= D2)
        return x0 + kStar;
    return x0;
}

template <bool Columns, class T>
int EdgeSearchSubpixel(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
                       int edgeIndex, int gap, std::vector<CPt2D<double>>* points)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    // Clamped before both uses, so the search and the refinement work with the same h.
    const int hl = halfLength < 1 ? 1 : halfLength;
    std::vector<CPt2D<int>> edges;
    EdgeSearch<Columns>(src, w, h, r, contrast, type, hl, edgeIndex, gap, &edges);
    points->resize(edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        const CPt2D<int> e = edges[i];
        CPt2D<double>& out = (*points)[i];
        out.SetPoint(e.x, e.y);
        if (Columns)
            out.y = RefineEdge(SLine<T>{src + e.x, size_t(w)}, r.top, r.bottom, e.y, type, hl);
        else
            out.x = RefineEdge(SLine<T>{src + size_t(e.y) * size_t(w), 1}, r.left, r.right, e.x, type, hl);
    }
    return static_cast<int>(points->size());
}

}  // namespace

template <class T>
int ImgEdgeX(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
             int edgeIndex, int gap, std::vector<CPt2D<int>>* points)
{
    return EdgeSearch<false>(src, w, h, roi, contrast, type, halfLength, edgeIndex, gap, points);
}

template <class T>
int ImgEdgeY(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
             int edgeIndex, int gap, std::vector<CPt2D<int>>* points)
{
    return EdgeSearch<true>(src, w, h, roi, contrast, type, halfLength, edgeIndex, gap, points);
}

template <class T>
int ImgEdgeXSubpixel(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
                     int edgeIndex, int gap, std::vector<CPt2D<double>>* points)
{
    return EdgeSearchSubpixel<false>(src, w, h, roi, contrast, type, halfLength, edgeIndex, gap, points);
}

template <class T>
int ImgEdgeYSubpixel(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
                     int edgeIndex, int gap, std::vector<CPt2D<double>>* points)
{
    return EdgeSearchSubpixel<true>(src, w, h, roi, contrast, type, halfLength, edgeIndex, gap, points);
}

// The template bodies live in this source file, so another pixel type would compile against the
// header but fail to link without its own line here.
template int ImgEdgeX<float>(const float*, int, int, const CRect<int>&, float, int, int, int, int,
                             std::vector<CPt2D<int>>*);
template int ImgEdgeY<float>(const float*, int, int, const CRect<int>&, float, int, int, int, int,
                             std::vector<CPt2D<int>>*);
template int ImgEdgeXSubpixel<float>(const float*, int, int, const CRect<int>&, float, int, int, int, int,
                                     std::vector<CPt2D<double>>*);
template int ImgEdgeYSubpixel<float>(const float*, int, int, const CRect<int>&, float, int, int, int, int,
                                     std::vector<CPt2D<double>>*);

}  // namespace QOR
