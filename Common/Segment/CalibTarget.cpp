/*
 * Finds dark blobs on a light ground by box sums over an integral image and turns them into the
 * ordered centres or corner points of a rectangular grid. ImgBlackSquare supplies candidate
 * rectangles in no grid order; both grid detectors pick the four outermost ones, scan profile
 * lines along the borders through them and take the edge counts as the grid size. A grid is
 * accepted only when that size agrees with the number of rectangles. Circles end in a centroid of
 * dark pixels, squares in crossings of edge lines, which RefineSquareCorners sharpens from the
 * grey values unless debug is set.
 */
#include "Segment/CalibTarget.h"

#include "Geom2D/Fit.h"
#include "Geom2D/Intersection.h"
#include "Image/ImgIntegral.h"
#include "Segment/EdgeSearch.h"

#include <algorithm>
#include <cstdint>

namespace QOR {

namespace {

// Box sum over region-relative columns xa+1 ... xb and rows ya+1 ... yb of the integral image.
template <class D>
struct SBoxSum {
    // Running sums in row-major order with stride W. Each entry includes its own pixel, which is
    // why a box begins one column and one row after (xa, ya).
    const D* I;
    int W;
    double operator()(int xa, int ya, int xb, int yb) const
    {
        // The four terms are widened to double before they are subtracted. With xa = 9 and xb = 39
        // the box holds columns 10 to 39, that is 30 columns.
        return double(I[size_t(yb) * W + xb]) - double(I[size_t(yb) * W + xa]) - double(I[size_t(ya) * W + xb]) +
               double(I[size_t(ya) * W + xa]);
    }
};

// The contrast threshold of the strip tests: m x contrast x s, in float for float pixels and
// as an integer product for byte pixels.
inline double StripThreshold(float contrast, int m, int s) { return double(float(m) * contrast * float(s)); }
// m x s is the area of one strip, so comparing a difference of two strip sums with this value asks
// for a mean difference of at least contrast. The 64-bit product keeps large strips from
// overflowing int.
inline double StripThreshold(unsigned char contrast, int m, int s)
{
    return double(std::int64_t(m) * std::int64_t(contrast) * std::int64_t(s));
}
// A tenth of the contrast over the area of one m x m cell: the amount by which the centre of a
// candidate may be brighter than its corners.
inline double CellThreshold(float contrast, int m) { return double(0.1f * contrast * float(m) * float(m)); }
inline double CellThreshold(unsigned char contrast, int m) { return 0.1 * double(contrast) * m * m; }

// A candidate in region-relative integral image coordinates: its pixels are columns x0+1 to x1 and
// rows y0+1 to y1. The shift to image coordinates is made only when the results are written.
struct SScored {
    int x0, y0, x1, y1;
    double score;
};

int RectWidth(const CRect<int>& r) { return r.right - r.left; }
int RectHeight(const CRect<int>& r) { return r.bottom - r.top; }
CPt2D<int> RectCentre(const CRect<int>& r) { return CPt2D<int>((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The squares at the four corners of the grid and the mean square width.
struct SCorners {
    int tl = 0, tr = 0, bl = 0, br = 0;
    int avgW = 0;
};

// The corner squares are the extremes of left + top, right - top, bottom - left and right +
// bottom; on a tie the earlier square stays. One square can hold several corners: in a level row
// the leftmost is both tl and bl, and a single square is all four. False for an empty list or a
// mean width under 6.
bool FindCorners(const std::vector<CRect<int>>& sq, SCorners* c)
{
    if (sq.empty()) return false;
    std::int64_t widths = 0;
    for (size_t i = 0; i < sq.size(); ++i) {
        const CRect<int>& r = sq[i];
        widths += RectWidth(r);
        if (i == 0) continue;
        // The references are bound again for each square because the indices behind them may have
        // just changed.
        const CRect<int>&TL = sq[c->tl], &TR = sq[c->tr], &BL = sq[c->bl], &BR = sq[c->br];
        if (r.left + r.top < TL.left + TL.top) c->tl = int(i);
        if (r.right - r.top > TR.right - TR.top) c->tr = int(i);
        if (r.bottom - r.left > BL.bottom - BL.left) c->bl = int(i);
        if (r.right + r.bottom > BR.right + BR.bottom) c->br = int(i);
    }
    c->avgW = int(widths / std::int64_t(sq.size()));
    return c->avgW >= 6;
}

// The line through p1 and p2 (the centres of squares a and b, possibly moved), lengthened
// beyond both so that it crosses the outer blobs completely.
CLine2D<int> BorderLine(CPt2D<int> p1, CPt2D<int> p2, const CRect<int>& a, const CRect<int>& b, int avgW,
                        bool horizontal)
{
    // Half the blob's own width reaches its edge and half the mean width goes on into the
    // background. With widths of 40 throughout the line grows by 40 and ends 20 pixels outside the
    // blob, so the outermost edge lies on it.
    const int extA = avgW / 2 + RectWidth(a) / 2, extB = avgW / 2 + RectWidth(b) / 2;
    // Two equal points give no direction, which happens when one square holds both corners; the
    // caller's flag then decides the axis.
    if (p1 == p2) {
        if (horizontal) return CLine2D<int>(p1.x - extA, p1.y, p2.x + extB, p2.y);
        return CLine2D<int>(p1.x, p1.y - extA, p2.x, p2.y + extB);
    }
    CLine2D<int> line(p1, p2);
    line.SetLength(line.Length() + extA, 2);
    line.SetLength(line.Length() + extB, 0);
    return line;
}

// Centroid of the pixels darker than a threshold taken from the blob itself, so uneven lighting
// across the target matters less. The result is in image coordinates, and (0, 0) when the window
// is empty or no pixel is dark enough.
template <class T>
CPt2D<double> BlobCenter(const T* src, int w, int h, const CRect<int>& rect)
{
    const CRect<int> image(0, 0, w, h);
    const CRect<int> r = rect & image;
    const int dx = (r.right - r.left) / 3, dy = (r.bottom - r.top) / 3;
    // A third of the size is added on each side to bring background into the window: a blob 30
    // wide is examined in a window 50 wide, less where the image ends.
    const CRect<int> win = CRect<int>(r.left - dx, r.top - dy, r.right + dx, r.bottom + dy) & image;
    if (win.right <= win.left || win.bottom <= win.top) return CPt2D<double>(0, 0);
    auto boxMean = [&](int l, int t, int rr, int b) {
        const CRect<int> box = CRect<int>(l, t, rr, b) & image;
        double sum = 0;
        std::int64_t area = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x, ++area) sum += double(src[size_t(y) * w + x]);
        return area > 0 ? float(sum / double(area)) : 0.0f;
    };
    const int L = win.left, T0 = win.top, R = win.right, B = win.bottom;
    const float corners = boxMean(L, T0, L + 3, T0 + 3) + boxMean(R - 3, T0, R, T0 + 3) + boxMean(L, B - 3, L + 3, B) +
                          boxMean(R - 3, B - 3, R, B);
    const int cx = (L + R) / 2, cy = (T0 + B) / 2;
    const float centre = boxMean(cx - 1, cy - 1, cx + 2, cy + 2);
    // Halfway between the centre mean and the average of the four corner means. A centre of 40 and
    // corners of 200 each give (40 + 800 x 0.25) / 2 = 120.
    const float t = float((double(centre) + double(corners) * 0.25) * 0.5);
    double sx = 0, sy = 0;
    std::int64_t count = 0;
    for (int y = T0; y < B; ++y)
        for (int x = L; x < R; ++x)
            if (float(src[size_t(y) * w + x]) < t) {
                sx += x;
                sy += y;
                ++count;
            }
    if (count == 0) return CPt2D<double>(0, 0);
    return CPt2D<double>(sx / double(count), sy / double(count));
}

// Side lines of every square of the grid fitted to falling edges scanned from outside into
// the square; the corners become the crossings of adjacent side lines.
template <class T>
void RefineSquareCorners(const T* src, int w, int h, const CRect<int>& region, T contrast, int cols, int rows,
                         std::vector<CPt2D<double>>* points, std::vector<CPt2D<int>>* edgePoints,
                         std::vector<CLine2D<int>>* lines)
{
    std::vector<CPt2D<double>>& pts = *points;
    std::vector<CPt2D<double>> edges;
    // Each square owns two neighbouring edge lines in both directions, so its corners start at
    // even rows and columns of the crossings. points must therefore be row-major with cols per
    // row.
    for (int f = 0; f + 1 < rows; f += 2)
        for (int l = 0; l + 1 < cols; l += 2) {
            // Corners run top-left, top-right, bottom-right, bottom-left. Side i joins corner i to
            // the next one, which makes the sides top, right, bottom and left.
            const size_t idx[4] = {size_t(f) * cols + l, size_t(f) * cols + l + 1, size_t(f + 1) * cols + l + 1,
                                   size_t(f + 1) * cols + l};
            CPt2D<double> q[4];
            for (int i = 0; i < 4; ++i) q[i] = pts[idx[i]];
            double la[4] = {0, 0, 0, 0}, lb[4] = {0, 0, 0, 0}, lc[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                const CLine2D<double> side(q[i], q[(i + 1) % 4]);
                const double len = side.Length();
                // The outer 15% at both ends is left out, since edges near a corner are disturbed
                // by the adjacent side. A side of 40 pixels is scanned over its middle 28 with 28
                // scan positions; fewer than 3 positions leave the side unfitted.
                const double t = 0.15 * len;
                const int count = int(len - 2 * t);
                if (count < 3) continue;
                CPt2D<double> a, b;
                if (!side.GetPointAt(t, &a) || !side.GetPointAt(len - t, &b)) continue;
                const int found = ScanLineEdges<T>(src, w, h, region, CLine2D<double>(a, b), -1, contrast,
                                                   int(0.125 * len), int(0.5 * len), count, &edges, nullptr);
                if (found < 2) continue;
                if (edgePoints)
                    for (const auto& e : edges) edgePoints->emplace_back(int(e.x + 0.5), int(e.y + 0.5));
                double fa = 0, fb = 0, fc = 0;
                if (FitLine<double>(edges.data(), int(edges.size()), &fa, &fb, &fc)) {
                    la[i] = fa;
                    lb[i] = fb;
                    lc[i] = fc;
                }
            }
            // Entry k names the two sides that meet in corner k. All four sides are measured from
            // the old corners before any corner moves, and a corner keeps its raw crossing unless
            // Intersect reports a single point.
            const int pairs[4][2] = {{0, 3}, {0, 1}, {2, 1}, {2, 3}};
            for (int k = 0; k < 4; ++k) {
                const int s1 = pairs[k][0], s2 = pairs[k][1];
                CPt2D<double> p;
                if (Intersect(la[s1], lb[s1], lc[s1], la[s2], lb[s2], lc[s2], &p) == 1) q[k] = p;
            }
            for (int i = 0; i < 4; ++i) pts[idx[i]] = q[i];
            if (lines)
                for (int i = 0; i < 4; ++i) {
                    const CPt2D<double>& a = q[i];
                    const CPt2D<double>& b = q[(i + 1) % 4];
                    lines->emplace_back(int(a.x + 0.5), int(a.y + 0.5), int(b.x + 0.5), int(b.y + 0.5));
                }
        }
}

// The size range of both grid detectors.
void GridSizes(int W, int H, int* minSize, int* maxSize)
{
    // The smallest square is 20 pixels up to a shorter side of 1049; from 1050 on it is a fiftieth
    // of that side, beginning at 21. The largest is only a ceiling, which ImgBlackSquare lowers to
    // leave room for the strips.
    const int shorter = std::min(W, H);
    *minSize = shorter < 1050 ? 20 : shorter / 50;
    *maxSize = shorter;
}

}  // namespace

// Slides squares of shrinking size over the region and accepts a position when the centre is not
// clearly brighter than the corners and all four borders step from bright outside to dark inside.
// Circles pass as well because their corners are only brighter than the centre, which is what
// ImgBlackCircleGrid relies on.
template <class T, class D>
int ImgBlackSquare(const T* src, int w, int h, const CRect<int>& region, T contrast, int minSize, int maxSize,
                   std::vector<D>* integral, std::vector<CRect<int>>* squares)
{
    squares->clear();
    const CRect<int> r = region & CRect<int>(0, 0, w, h);
    const int W = r.right - r.left, H = r.bottom - r.top;
    if (W <= 0 || H <= 0) return 0;
    // The lower bound also ends the size loop: from 6 the next size is 5, but a size of 3 would
    // round back to 3 and never shrink.
    minSize = std::max(minSize, 6);
    // A candidate needs about a third of its size free on both sides. The factor 1.4 is a first
    // limit, such as 100 for a width of 141; the loop bounds below make the exact check.
    if (maxSize * 1.4 > W) maxSize = int((W - 1) / 1.4);
    if (maxSize * 1.4 > H) maxSize = int((H - 1) / 1.4);

    integral->assign(size_t(W) * size_t(H), D(0));
    ImgIntegral<T, D>(src, w, h, r, integral->data(), W, H, CRect<int>(0, 0, W, H));
    const SBoxSum<D> S{integral->data(), W};

    std::vector<SScored> found;
    // Starting at 100 the sizes run 100, 85, 72, 61 and so on. For 100 the cells and strips are 33
    // wide and the candidates 10 apart.
    for (int s = maxSize; s >= minSize; s = int(0.85 * s + 0.5)) {
        const int m = int(0.333 * s + 0.5);
        const int step = std::max(int(0.1 * s + 0.5), 1);
        if (s + 2 * m >= H) continue;
        const double T1 = CellThreshold(contrast, m);
        const double T2 = StripThreshold(contrast, m, s);
        auto C = [&](int a, int b) { return S(a, b, a + m, b + m); };
        // Starting at m and stopping before H - s - m keeps the outer strips inside the integral
        // image, so SBoxSum needs no bounds checks. The column loop does the same with W.
        for (int y0 = m; y0 + s + m < H; y0 += step)
            for (int x0 = m; x0 + s + m < W; x0 += step) {
                const int x1 = x0 + s, y1 = y0 + s;
                const double centre = C(x0 + m, y0 + m);
                if (centre - C(x0, y0) > T1 || centre - C(x0 + 2 * m, y0) > T1 || centre - C(x0, y0 + 2 * m) > T1 ||
                    centre - C(x0 + 2 * m, y0 + 2 * m) > T1)
                    continue;
                // Outer strip minus inner strip, both m x s pixels. With s = 30, m = 10 and a
                // contrast of 20 the difference must reach 6000. The negated comparison also
                // rejects a NaN coming from float pixels.
                const double top = S(x0, y0 - m, x1, y0) - S(x0, y0, x1, y0 + m);
                if (!(top >= T2)) continue;
                const double bottom = S(x0, y1, x1, y1 + m) - S(x0, y1 - m, x1, y1);
                if (!(bottom >= T2)) continue;
                const double left = S(x0 - m, y0, x0, y1) - S(x0, y0, x0 + m, y1);
                if (!(left >= T2)) continue;
                const double right = S(x1, y0, x1 + m, y1) - S(x1 - m, y0, x1, y1);
                if (!(right >= T2)) continue;
                // Dividing by the strip area turns the sum into four added mean differences, so
                // scores of different sizes can be compared.
                const double score = (top + bottom + left + right) / (double(s) * m);
                const int cx = x0 + s / 2, cy = y0 + s / 2;
                // Looks for an accepted square that holds the candidate's centre. Neighbouring
                // positions and sizes hit the same blob many times, and without this merging the
                // number of squares would not match the edge count of the grid.
                auto holder = std::find_if(found.begin(), found.end(), [&](const SScored& q) {
                    return q.x0 <= cx && cx < q.x1 && q.y0 <= cy && cy < q.y1;
                });
                if (holder == found.end())
                    found.push_back({x0, y0, x1, y1, score});
                else if (score > holder->score)
                    *holder = {x0, y0, x1, y1, score};
            }
    }
    squares->reserve(found.size());
    // The added 1 follows from the box sums: x0 = 9 and x1 = 39 cover columns 10 to 39, so left is
    // 10, the exclusive right is 40 and the width stays 30.
    for (const SScored& q : found)
        squares->emplace_back(r.left + q.x0 + 1, r.top + q.y0 + 1, r.left + q.x1 + 1, r.top + q.y1 + 1);
    return int(squares->size());
}

// Counts edges along the four borders to get the grid size, then sorts the blobs into row order by
// predicting where each circle should lie. cols and rows are meaningful only on true: on the way
// they hold edge counts, and a failed check leaves them so.
template <class T, class D>
bool ImgBlackCircleGrid(const T* src, int w, int h, const CRect<int>& region, T contrast, std::vector<D>* integral,
                        std::vector<CPt2D<double>>* centres, int* cols, int* rows)
{
    centres->clear();
    const CRect<int> r = region & CRect<int>(0, 0, w, h);
    int minSize = 0, maxSize = 0;
    GridSizes(r.right - r.left, r.bottom - r.top, &minSize, &maxSize);
    std::vector<CRect<int>> sq;
    if (ImgBlackSquare<T, D>(src, w, h, region, contrast, minSize, maxSize, integral, &sq) == 0) return false;
    SCorners c;
    if (!FindCorners(sq, &c)) return false;

    const int half = std::max(c.avgW / 4, 1);
    std::vector<CPt2D<int>> top, bottom, left, right;
    auto edgesOf = [&](int a, int b, bool horizontal, std::vector<CPt2D<int>>* edges) {
        const CLine2D<int> line = BorderLine(RectCentre(sq[a]), RectCentre(sq[b]), sq[a], sq[b], c.avgW, horizontal);
        return FindProfileEdges<T>(src, w, h, region, line, 0, contrast, half, edges);
    };
    *cols = edgesOf(c.tl, c.tr, true, &top);
    if (edgesOf(c.bl, c.br, true, &bottom) != *cols) return false;
    *rows = edgesOf(c.tl, c.bl, false, &left);
    if (edgesOf(c.tr, c.br, false, &right) != *rows) return false;
    // A line through a blob has one edge going in and one coming out, so both counts are twice the
    // number of circles. A 7 x 5 grid gives 14 x 10 = 140 = 4 x 35; a missing or extra blob breaks
    // the equality.
    if (std::int64_t(*cols) * *rows != 4 * std::int64_t(sq.size())) return false;
    *cols /= 2;
    *rows /= 2;
    // Each pair of edges becomes one circle position. Working in place is possible because entry i
    // is written only after entries 2i and 2i + 1, which are never before it, have been read.
    for (int i = 0; i < *cols; ++i) {
        top[i] = MidPoint(top[2 * i], top[2 * i + 1]);
        bottom[i] = MidPoint(bottom[2 * i], bottom[2 * i + 1]);
    }
    for (int i = 0; i < *rows; ++i) {
        left[i] = MidPoint(left[2 * i], left[2 * i + 1]);
        right[i] = MidPoint(right[2 * i], right[2 * i + 1]);
    }

    // Each square is moved to the slot of the circle whose predicted centre it contains. A grid
    // of one row or one column has no second border to interpolate toward: the weight is 0.
    size_t slot = 0;
    for (int k = 0; k < *rows; ++k)
        for (int l = 0; l < *cols; ++l) {
            const float fk = *rows > 1 ? float(k) / float(*rows - 1) : 0.0f;
            const float fl = *cols > 1 ? float(l) / float(*cols - 1) : 0.0f;
            // The column position is blended between the top and bottom borders, the row position
            // between left and right, which follows a slightly tilted grid. A column at x = 100
            // above and 110 below is expected at 105 in the middle row.
            const int x = int(float(top[l].x) * (1 - fk) + float(bottom[l].x) * fk + 0.5f);
            const int y = int(float(left[k].y) * (1 - fl) + float(right[k].y) * fl + 0.5f);
            // Slots before slot are already settled, so the search begins there and a square that
            // has been placed is not taken again.
            for (size_t i = slot; i < sq.size(); ++i)
                if (sq[i].PtIn(x, y)) {
                    std::swap(sq[i], sq[slot]);
                    ++slot;
                    break;
                }
        }
    centres->reserve(sq.size());
    for (const CRect<int>& s : sq) centres->push_back(BlobCenter(src, w, h, s));
    return true;
}

// Builds one straight line per square edge from matching border points on opposite sides and
// crosses them. The optional lists are emptied first, and squares is filled before the grid
// checks, so the detections remain available when the grid is refused.
template <class T, class D>
bool ImgBlackSquareGrid(const T* src, int w, int h, const CRect<int>& region, T contrast, std::vector<D>* integral,
                        std::vector<CPt2D<double>>* points, int* cols, int* rows, std::vector<CRect<int>>* squares,
                        std::vector<CPt2D<int>>* edgePoints, std::vector<CLine2D<int>>* lines, bool debug)
{
    points->clear();
    if (squares) squares->clear();
    if (edgePoints) edgePoints->clear();
    if (lines) lines->clear();
    const CRect<int> r = region & CRect<int>(0, 0, w, h);
    int minSize = 0, maxSize = 0;
    GridSizes(r.right - r.left, r.bottom - r.top, &minSize, &maxSize);
    std::vector<CRect<int>> sq;
    if (ImgBlackSquare<T, D>(src, w, h, region, contrast, minSize, maxSize, integral, &sq) == 0) return false;
    if (squares) *squares = sq;
    SCorners c;
    if (!FindCorners(sq, &c)) return false;
    const bool debugLines = lines && debug;
    const int half = std::max(c.avgW / 4, 1);
    const CRect<int>&TL = sq[c.tl], &TR = sq[c.tr], &BL = sq[c.bl], &BR = sq[c.br];
    // Shared corner squares mean that two opposite borders run through the same squares. A single
    // square sets both flags.
    const bool oneRow = c.tl == c.bl && c.tr == c.br;
    const bool oneColumn = c.tl == c.tr && c.bl == c.br;

    auto scan = [&](const CLine2D<int>& line, std::vector<CPt2D<int>>* edges) {
        if (debugLines) lines->push_back(line);
        return FindProfileEdges<T>(src, w, h, region, line, 0, contrast, half, edges);
    };
    std::vector<CPt2D<int>> top, bottom, left, right;
    {
        CPt2D<int> p1 = RectCentre(TL), p2 = RectCentre(TR);
        // Both border scans would otherwise follow the same line and give no second point for the
        // vertical edges. Moving one up and the other down by a fifth of the height separates
        // them: a square 40 high centred at y = 100 is scanned at 92 and 108.
        if (oneRow) {
            p1.y -= int(0.2 * RectHeight(TL) + 0.5);
            p2.y -= int(0.2 * RectHeight(TR) + 0.5);
        }
        *cols = scan(BorderLine(p1, p2, TL, TR, c.avgW, true), &top);
    }
    {
        CPt2D<int> p1 = RectCentre(BL), p2 = RectCentre(BR);
        if (oneRow) {
            p1.y += int(0.2 * RectHeight(BL) + 0.5);
            p2.y += int(0.2 * RectHeight(BR) + 0.5);
        }
        if (scan(BorderLine(p1, p2, BL, BR, c.avgW, true), &bottom) != *cols) return false;
    }

    // Edge lines as a x + b y = c: the vertical ones first, then the horizontal ones.
    struct SEqu { double a = 0, b = 0, c = 0; };
    // Sized by the top border's count; the bottom border has already been required to give the
    // same number, so top[i] and bottom[i] are the two ends of one edge line.
    std::vector<SEqu> vertical(static_cast<size_t>(*cols)), horizontal;
    auto equation = [&](const CPt2D<int>& p, const CPt2D<int>& q, SEqu* e) {
        const CLine2D<int> line(p, q);
        if (!line.LineEqu(&e->a, &e->b, &e->c)) return;
        CLine2D<int> clipped;
        // Clipping to the region serves the debug drawing only; the equation stays that of the
        // unlimited line.
        if (debugLines && IntsecLnRc<int>(e->a, e->b, e->c, r, &clipped)) lines->push_back(clipped);
    };
    for (int i = 0; i < *cols; ++i) equation(top[i], bottom[i], &vertical[i]);

    {
        CPt2D<int> p1 = RectCentre(TL), p2 = RectCentre(BL);
        if (oneColumn) {
            p1.x -= int(0.2 * RectWidth(TL) + 0.5);
            p2.x -= int(0.2 * RectWidth(BL) + 0.5);
        }
        *rows = scan(BorderLine(p1, p2, TL, BL, c.avgW, false), &left);
    }
    {
        CPt2D<int> p1 = RectCentre(TR), p2 = RectCentre(BR);
        if (oneColumn) {
            p1.x += int(0.2 * RectWidth(TR) + 0.5);
            p2.x += int(0.2 * RectWidth(BR) + 0.5);
        }
        if (scan(BorderLine(p1, p2, TR, BR, c.avgW, false), &right) != *rows) return false;
    }
    // Every square contributes two vertical and two horizontal edges, so the crossings must number
    // four per square.
    if (std::int64_t(*cols) * *rows != 4 * std::int64_t(sq.size())) return false;
    horizontal.resize(static_cast<size_t>(*rows));
    for (int j = 0; j < *rows; ++j) equation(left[j], right[j], &horizontal[j]);

    if (edgePoints && debug)
        for (const auto* list : {&top, &bottom, &left, &right}) edgePoints->insert(edgePoints->end(), list->begin(), list->end());

    // Rows form the outer loop because RefineSquareCorners computes its indices from row-major
    // order.
    for (int j = 0; j < *rows; ++j)
        for (int i = 0; i < *cols; ++i) {
            CPt2D<double> p;
            if (Intersect(horizontal[j].a, horizontal[j].b, horizontal[j].c, vertical[i].a, vertical[i].b,
                          vertical[i].c, &p) == 1)
                points->push_back(p);
        }
    // A single pair of lines without a crossing would shift all later points, so an incomplete
    // list refuses the whole grid.
    if (points->size() != size_t(*cols) * size_t(*rows)) return false;
    if (!debug) RefineSquareCorners(src, w, h, region, contrast, *cols, *rows, points, edgePoints, lines);
    return true;
}

// The templates are defined in this source file, so other files can link only the type pairs
// instantiated here. A new pixel type needs its own line, and also StripThreshold and
// CellThreshold overloads that suit it.
template int ImgBlackSquare<float, float>(const float*, int, int, const CRect<int>&, float, int, int, std::vector<float>*,
                                          std::vector<CRect<int>>*);
template int ImgBlackSquare<unsigned char, float>(const unsigned char*, int, int, const CRect<int>&, unsigned char, int,
                                                  int, std::vector<float>*, std::vector<CRect<int>>*);
template bool ImgBlackCircleGrid<float, float>(const float*, int, int, const CRect<int>&, float, std::vector<float>*,
                                               std::vector<CPt2D<double>>*, int*, int*);
template bool ImgBlackSquareGrid<float, float>(const float*, int, int, const CRect<int>&, float, std::vector<float>*,
                                               std::vector<CPt2D<double>>*, int*, int*, std::vector<CRect<int>>*,
                                               std::vector<CPt2D<int>>*, std::vector<CLine2D<int>>*, bool);
template bool ImgBlackSquareGrid<unsigned char, float>(const unsigned char*, int, int, const CRect<int>&, unsigned char,
                                                       std::vector<float>*, std::vector<CPt2D<double>>*, int*, int*,
                                                       std::vector<CRect<int>>*, std::vector<CPt2D<int>>*,
                                                       std::vector<CLine2D<int>>*, bool);

}  // namespace QOR
