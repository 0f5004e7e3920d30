/*
 * Computes a jigsaw of relief pieces from a photo, turns it into closed solids and writes those to
 * disk. CalcPuzzle must run first: it fixes the model height in the settings, draws the random
 * codes, traces each piece's outline in pixels and hands it to CalcPuzSurf, which stores a rim and
 * a surface at the same index. DrawPuzzle then scales these to model units with the same settings
 * and adds chamfer, walls and bottom. SavePuzzle works on the scene and document made from such
 * figures, and takes from the puzzle only the cut lines and the size. The order of the pieces, row
 * by row, links all the steps: it gives the part number, the colour and the place in the
 * spread-out export.
 */
#include "PhotoMagic/PMPuzzle.h"

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Records.h"
#include "Geom2D/Nearest.h"
#include "Geom2D/Ring2D.h"
#include "Geom2D/RingOffset.h"
#include "Geom2D/Triangulate.h"
#include "Image/ImgStatistics.h"
#include "PhotoMagic/PMPainting.h"
#include "Scene/GLObject.h"
#include "Segment/TriangulateRing.h"
#include "Shape/DispMgr.h"
#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace QOR {

namespace {

// The spline of a tab: six knots from node a to node b along a grid line; horizontal curves
// run in x, vertical ones in y. lo and hi are the piece span's start and end (pixels), line the
// grid line's position, code the edge's code.
void PuzTabSpline(CNCSpl<float>* s, const CPt2D<float>& a, const CPt2D<float>& b, bool horizontal, double line,
                  double lo, double hi, double across, int code)
{
    // The code's parity picks the side the tab bulges to, its upper half a wider tab. On a span
    // from 0 to 100 with across 100, code 0 puts the tab between 38 and 62 at line + 20, code 3
    // between 35 and 65 at line - 20.
    const double t = code < 2 ? 0.38 : 0.35, side = code % 2 == 0 ? 1 : -1;
    const double n1 = lo + t * (hi - lo), n2 = hi - t * (hi - lo), off = line + 0.2 * side * across;
    s->Clear();
    s->AddKnot(a);
    auto knot = [&](double along, double acrossPos) {
        s->AddKnot(horizontal ? CPt2D<float>(float(along), float(acrossPos)) : CPt2D<float>(float(acrossPos), float(along)));
    };
    // The four inner knots form the tab's box on the exact grid line; only the end knots a and b
    // carry the random displacement of the corners.
    knot(n1, line);
    knot(n1, off);
    knot(n2, off);
    knot(n2, line);
    s->AddKnot(b);
}

// Marks the points of the closed ring between a and b (indices modulo the size, a before b)
// that lie farther than tol from the chord of the points kept around them (Douglas-Peucker).
void PuzKeepFar(const std::vector<CPt2D<float>>& ring, size_t a, size_t b, double tol, std::vector<char>* keep)
{
    const size_t n = ring.size();
    // An explicit stack replaces recursion, so a rim of thousands of points cannot exhaust the
    // call stack. The order in which spans are taken does not affect which points stay.
    std::vector<std::pair<size_t, size_t>> spans = {{a, b}};
    while (!spans.empty()) {
        const auto [s, e] = spans.back();
        spans.pop_back();
        const CPt2D<float>& p = ring[s % n];
        const CPt2D<float>& q = ring[e % n];
        const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, l2 = dx * dx + dy * dy;
        double farthest = -1;
        size_t at = s;
        for (size_t i = s + 1; i < e; ++i) {
            const CPt2D<float>& r = ring[i % n];
            // When both ends of the span are the same point, t stays 0 and the distance is
            // measured to that point. The clamp measures to the segment, not to its endless line,
            // so a point beyond an end still counts as far.
            double t = l2 > 0 ? ((double(r.x) - p.x) * dx + (double(r.y) - p.y) * dy) / l2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double dist = std::hypot(p.x + t * dx - r.x, p.y + t * dy - r.y);
            if (dist > farthest) {
                farthest = dist;
                at = i;
            }
        }
        // A span without inner points leaves farthest at -1 and so ends here, as tol is not
        // negative. Otherwise the split point becomes an end of both halves, which therefore get
        // shorter each time.
        if (farthest > tol) {
            (*keep)[at % n] = 1;
            spans.emplace_back(s, at);
            spans.emplace_back(at, e);
        }
    }
}

// The chamfer's inner rim as the figure can hold it. For a chamfer of a fraction of a pixel
// GenIRim offsets a densified copy of the rim (points d / 4 apart, thousands a piece), and beside
// the outline's corners that offset doubles back by about a thousandth of a pixel. The figure
// keeps its coordinates with the low mantissa byte cleared, which makes such neighbours one
// point: triangles with two equal corners, edges used twice one way. So the inner points nearest
// to the outer points stay (the band joins those, and keeps its order); of the others, those
// within tol (pixels) of the chord of the points kept around them go; then, compared as stored
// (sx, sy: model units a pixel), a point equal to the one before goes, and so do a spike's tip
// and its end where the spike comes back to its start.
std::vector<CPt2D<float>> PuzChamferRim(const std::vector<CPt2D<float>>& outer, const std::vector<CPt2D<float>>& rim,
                                        double tol, double sx, double sy)
{
    const size_t n = rim.size();
    if (n < 4)
        return rim;
    // The band joins every outer point to its nearest inner point: those stay, so the band
    // keeps the order it has over the whole rim.
    std::vector<char> keep(n, 0);
    const std::unique_ptr<CKDNode<float, 2>> tree(ConstructKDTree(rim.data(), int(n)));
    for (const CPt2D<float>& q : outer) {
        const float at[2] = {q.x, q.y};
        keep[size_t(tree->ClosestNode(at)->id)] = 1;
    }
    // Point 0 must stay, because the last span below ends at index n, which wraps round to it. The
    // point farthest from it is the second fixed end, so the ring is never reduced to one span
    // whose chord has no length.
    keep[0] = 1;
    size_t worst = 0;
    double worstD = -1;
    for (size_t i = 1; i < n; ++i) {
        const double dist = Distance(rim[0], rim[i]);
        if (dist > worstD) {
            worstD = dist;
            worst = i;
        }
    }
    keep[worst] = 1;
    // The fixed points are listed before PuzKeepFar sets more marks, so the spans handed to it are
    // the gaps between these points only.
    std::vector<size_t> kept;
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            kept.push_back(i);
    for (size_t k = 0; k < kept.size(); ++k)
        PuzKeepFar(rim, kept[k], k + 1 < kept.size() ? kept[k + 1] : n, tol, &keep);
    std::vector<CPt2D<float>> out;
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            out.push_back(rim[i]);
    auto same = [&](const CPt2D<float>& a, const CPt2D<float>& b) {
        return PMStored(a.x * sx) == PMStored(b.x * sx) && PMStored(a.y * sy) == PMStored(b.y * sy);
    };
    // Passes repeat until one changes nothing, since removing a spike can bring two equal points
    // together. The result may have fewer than three points; the caller checks for that and then
    // does without the chamfer.
    for (bool changed = true; changed && out.size() >= 3;) {
        changed = false;
        for (size_t i = 0; i < out.size() && out.size() >= 3;) {
            const size_t m = out.size(), i1 = (i + 1) % m, i2 = (i + 2) % m;
            // After a removal i stays put, so the same point is compared with its new neighbours.
            if (same(out[i], out[i1])) {
                out.erase(out.begin() + std::ptrdiff_t(i1));
                changed = true;
            } else if (same(out[i], out[i2])) {
                // The larger index goes first, because erasing the smaller one would move the
                // other point. The order matters where i1 and i2 wrap: with five points and i = 3
                // they are 4 and 0.
                out.erase(out.begin() + std::ptrdiff_t(std::max(i1, i2)));
                out.erase(out.begin() + std::ptrdiff_t(std::min(i1, i2)));
                changed = true;
            } else {
                ++i;
            }
        }
    }
    return out;
}

}  // namespace

// Equal widths make the names sort in number order: with a count of 100, 7 becomes "007"; with a
// count of 9 it stays "7".
std::string PMPartNumber(int n, int count)
{
    int digits = 1;
    for (int c = count; c >= 10; c /= 10)
        ++digits;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", digits, n);
    return buf;
}

void SplToPyln(CNCSpl<float>& spline, bool reverse, int samples, std::vector<CPt2D<float>>* out)
{
    const int K = spline.Count();
    if (K < 2)
        return;
    // Integer division drops the remainder: 103 samples over the five segments of a six-knot tab
    // give 20 a segment, 100 points in all.
    const int m = samples / (K - 1);
    const size_t start = out->size();
    for (int i = 0; i + 1 < K; ++i)
        for (int j = 0; j < m; ++j) {
            CPt2D<float> q;
            if (spline.GetPointAt(i, double(j) / m, &q))
                out->push_back(q);
        }
    // Forward sampling leaves out the last knot. The reversed run adds it, turns only the points
    // appended by this call, and drops the first knot, which then stands at the end. Either way
    // the edge's end is left to the next edge, so a closed outline has no doubled corners.
    if (reverse && out->size() > start) {
        CPt2D<float> last;
        if (spline.GetPointAt(K - 1, 0, &last))
            out->push_back(last);
        std::reverse(out->begin() + std::ptrdiff_t(start), out->end());
        out->pop_back();
    }
}

// The outline comes in image pixels with y down. The caller must pass low and high that differ,
// since the brightness is divided by their difference.
bool CalcPuzSurf(const float* img, int w, int h, float low, float high, const std::vector<CPt2D<float>>& outline,
                 SPMPuzzle* puz)
{
    CRing2D<float> ring(outline);
    CRing3D<float> rims;
    std::vector<CPt3D<float>> tris;
    if (ImgTriangulateRing<float, float>(img, w, h, CRect<int>(0, 0, w, h), ring, &rims, &tris) == 0 || tris.empty())
        return false;
    auto lift = [&](CPt3D<float>& q) {
        q.y = float(h - 1) - q.y;
        q.z = (q.z - low) / (high - low);
    };
    std::vector<CPt3D<float>> rim = rims.ORim();
    for (CPt3D<float>& q : rim)
        lift(q);
    for (CPt3D<float>& q : tris)
        lift(q);
    // Rim and surface are appended together and only after success, so both lists keep the same
    // length and index k means the same piece in each.
    puz->rims.push_back(std::move(rim));
    puz->surfaces.push_back(std::move(tris));
    return true;
}

bool CalcPuzzle(SPMParams* p, const CFltImg* photo, PMRandom* rng, SPMPuzzle* puz, const SPMReport& report)
{
    puz->Clear();
    if (!photo || photo->IsEmpty()) {
        report.Say(QOR_UI_TEXT(L"No photo is loaded."));
        return false;
    }
    const int pw0 = photo->Width(), ph0 = photo->Height();
    // The model height follows from the photo's proportions: 400 x 300 pixels at a width of 200
    // give 150. It is written back to the settings because DrawPuzzle and SavePuzzle scale with
    // it.
    p->m_puzMY = double(ph0) * p->m_puzMX / pw0;
    // A width of 200 at a resolution of 0.5 gives 400 samples; without a positive resolution the
    // photo's own size counts. The values stay doubles until they are known to be smaller than the
    // photo, so the conversion to int cannot overflow, and the negated test below also rejects
    // NaN.
    const double wd = p->m_reso > 0 ? std::trunc(p->m_puzMX / p->m_reso) : pw0;
    const double hd = p->m_reso > 0 ? std::trunc(p->m_puzMY / p->m_reso) : ph0;
    if (!(wd >= 2 && hd >= 2)) {
        report.Say(QOR_UI_TEXT(L"The resolution leaves fewer than 2 x 2 samples."));
        return false;
    }
    int w = pw0, h = ph0;
    const float* img = photo->Data();
    // The photo is only ever shrunk. If either direction would not get smaller, it is used at its
    // own size and work stays empty, which DrawPuzzle takes as the sign to read colours from the
    // photo itself.
    if (wd < pw0 && hd < ph0) {
        CFltImg source(*photo);
        if (!source.Resize(&puz->work, int(wd), int(hd), 1)) {
            report.Say(QOR_UI_TEXT(L"Insufficient memory."));
            puz->Clear();
            return false;
        }
        w = int(wd);
        h = int(hd);
        img = puz->work.Data();
    }
    const CRect<int> all(0, 0, w, h);
    float low = 0, high = 0;
    ImgMinMax(img, w, h, all, &low, &high);
    // An image of one brightness would make CalcPuzSurf divide by zero. With this range z becomes
    // 0 everywhere and the pieces get a flat top.
    if (low == high)
        high = low + 1;
    // Converts the tolerance from model units to pixels: 0.1 at 401 pixels over a width of 200 is
    // 0.2 pixels.
    const float tol = float((w - 1) * p->m_tol / p->m_puzMX);
    const int XS = p->m_puzXS, YS = p->m_puzYS;
    if (XS < 1 || YS < 1) {
        report.Say(QOR_UI_TEXT(L"The puzzle needs at least one piece each way."));
        puz->Clear();
        return false;
    }
    // The grid spans pixel 0 to pixel w - 1, so 401 pixels in 4 pieces give a pitch of 100.
    const float pw = float(w - 1) / XS, ph = float(h - 1) / YS;

    // G holds a code for each corner, H and V one for each inner edge; border edges have none. For
    // 3 x 2 pieces that is 12, 3 and 4 codes. The order of the draws is part of the result:
    // changing it gives another puzzle for the same seed.
    std::vector<int> G(size_t(YS + 1) * size_t(XS + 1)), H(size_t(std::max(YS - 1, 0)) * size_t(XS)),
        V(size_t(YS) * size_t(std::max(XS - 1, 0)));
    for (int& v : G)
        v = int((*rng)() % 9);
    for (int& v : H)
        v = int((*rng)() % 4);
    for (int& v : V)
        v = int((*rng)() % 4);
    // The code packs two shifts of -0.1, 0 or 0.1 of a piece, the remainder by 3 for x and the
    // quotient for y. Code 5 moves a corner right by 0.1 and leaves y alone. Border corners are
    // pinned to the border, so they can slide along it but the outer frame stays a rectangle.
    auto node = [&](int i, int j) {
        const int v = G[size_t(i) * size_t(XS + 1) + size_t(j)];
        double X = j + (v % 3 - 1) * 0.1, Y = i + (v / 3 - 1) * 0.1;
        if (j == 0)
            X = 0;
        if (j == XS)
            X = XS;
        if (i == 0)
            Y = 0;
        if (i == YS)
            Y = YS;
        return CPt2D<float>(float(X * pw), float(Y * ph));
    };
    // Indices 0 to XS - 2 are the vertical lines, and the horizontal line above row r is at XS - 1
    // + r - 1.
    puz->cuts.assign(size_t(XS + YS - 2), {});
    CNCSpl<float> spline;
    std::vector<CPt2D<float>> outline, shifted;
    // About one sample for each pixel of edge length, before SplToPyln rounds down to whole
    // segments.
    const int hs = w / XS, vs = h / YS;
    for (int r = 0; r < YS; ++r)
        for (int c = 0; c < XS; ++c) {
            // The outline runs top, right, bottom, left. Each edge starts with its own corner and
            // stops short of the next one, so the ring closes without repeated points.
            const CPt2D<float> TL = node(r, c), TR = node(r, c + 1), BL = node(r + 1, c), BR = node(r + 1, c + 1);
            outline.clear();
            // Top edge, left to right.
            if (r == 0) {
                for (float x = TL.x; x < TR.x; x += 1)
                    outline.emplace_back(x, 0.0f);
            } else {
                PuzTabSpline(&spline, TL, TR, true, r * ph, c * pw, (c + 1) * pw, ph, H[size_t(r - 1) * size_t(XS) + size_t(c)]);
                const size_t from = outline.size();
                SplToPyln(spline, false, hs, &outline);
                // Cut lines are gathered only from top and right edges, so each shared edge enters
                // once, although two pieces use it. They are taken before the tolerance shift. As
                // the loops go by row and column, the parts join up from left to right and from
                // top to bottom.
                auto& cut = puz->cuts[size_t(XS - 1 + r - 1)];
                cut.insert(cut.end(), outline.begin() + std::ptrdiff_t(from), outline.end());
            }
            // Right edge, downward.
            if (c == XS - 1) {
                bool first = true;
                for (float y = TR.y; y < BR.y; y += 1) {
                    outline.emplace_back(float(w - 1), y);
                    // The edges of a horizontal cut stop short of their last corner. In the last
                    // column the border's first point is that corner, and adding it brings the cut
                    // to the frame.
                    if (first && r > 0)
                        puz->cuts[size_t(XS - 1 + r - 1)].emplace_back(float(w - 1), y);
                    first = false;
                }
            } else {
                PuzTabSpline(&spline, TR, BR, false, (c + 1) * pw, r * ph, (r + 1) * ph, pw, V[size_t(r) * size_t(XS - 1) + size_t(c)]);
                const size_t from = outline.size();
                SplToPyln(spline, false, vs, &outline);
                auto& cut = puz->cuts[size_t(c)];
                cut.insert(cut.end(), outline.begin() + std::ptrdiff_t(from), outline.end());
            }
            // Bottom edge, right to left.
            if (r == YS - 1) {
                bool first = true;
                for (float x = BR.x; x > BL.x; x -= 1) {
                    outline.emplace_back(x, float(h - 1));
                    // The same closing point for a vertical cut: in the bottom row the first point
                    // of the border is the lower end of the line at the piece's right.
                    if (first && c < XS - 1)
                        puz->cuts[size_t(c)].emplace_back(x, float(h - 1));
                    first = false;
                }
            } else {
                // Built from left to right with the code and corners that the piece below uses for
                // its top edge, then reversed. Both pieces thus get the same sample points, and
                // the tab of one fits the hollow of the other. The left edge repeats the right
                // edge of its neighbour in the same way.
                PuzTabSpline(&spline, BL, BR, true, (r + 1) * ph, c * pw, (c + 1) * pw, ph, H[size_t(r) * size_t(XS) + size_t(c)]);
                SplToPyln(spline, true, hs, &outline);
            }
            // Left edge, upward.
            if (c == 0) {
                for (float y = BL.y; y > TL.y; y -= 1)
                    outline.emplace_back(0.0f, y);
            } else {
                PuzTabSpline(&spline, TL, BL, false, c * pw, r * ph, (r + 1) * ph, pw, V[size_t(r) * size_t(XS - 1) + size_t(c - 1)]);
                SplToPyln(spline, true, vs, &outline);
            }
            const std::vector<CPt2D<float>>* piece = &outline;
            if (tol != 0) {
                ShiftCurve(outline.data(), int(outline.size()), true, &tol, 1, false, &shifted);
                piece = &shifted;
            }
            if (piece->size() < 3 || !CalcPuzSurf(img, w, h, low, high, *piece, puz)) {
                // The number matches the one DrawPuzzle puts in the part's name: with 4 columns,
                // row 1 and column 2 give piece 7.
                const int n = r * XS + c + 1;
                report.Say(FillIn(report.Tr(QOR_UI_TEXT(L"Piece %s of the puzzle could not be triangulated.")), {std::to_wstring(n)}));
                puz->Clear();
                return false;
            }
        }
    // The size is set only after every piece has succeeded; DrawPuzzle refuses a puzzle whose size
    // is still 0.
    puz->w = w;
    puz->h = h;
    return true;
}

bool DrawPuzzle(const SPMParams& p, const SPMPuzzle& puz, const CFltImg* photo, std::vector<SPMFigure>* figures)
{
    if (puz.rims.empty() || puz.surfaces.empty() || puz.w < 2 || puz.h < 2)
        return false;
    const CFltImg* colourImg = puz.work.IsEmpty() ? photo : &puz.work;
    const int w = puz.w, h = puz.h;
    // Colours are read with the puzzle's width and height, so an image of another size is not used
    // and the figures then carry only their tint.
    const bool colour = photo && photo->HasTrueColor() && colourImg && colourImg->HasTrueColor() &&
                        colourImg->Red().Width() == w && colourImg->Red().Height() == h;
    // Model units a pixel: a width of 200 over 401 pixels gives 0.5. T1 is the height of the
    // darkest point and T2 that of the brightest, so T1 = 2 and T2 = 5 put z = 0.5 at 3.5.
    const double sx = p.m_puzMX / (w - 1), sy = p.m_puzMY / (h - 1), T1 = p.m_puzT1, T2 = p.m_puzT2, CH = p.m_puzCH;
    const int n = int(std::min(puz.rims.size(), puz.surfaces.size()));
    auto pixel = [&](float x, float y) {
        // Rounds to the nearest pixel and turns y back to image rows, which count downward. The
        // clamp is needed because shifted outlines can pass the image's edge.
        const int cx = std::clamp(int(x + 0.5f), 0, w - 1), cy = std::clamp(int(float(h - 1) - y + 0.5f), 0, h - 1);
        const size_t q = size_t(cy) * size_t(w) + size_t(cx);
        return SColor(colourImg->Red().Ptr()[q], colourImg->Green().Ptr()[q], colourImg->Blue().Ptr()[q]);
    };
    auto top = [&](const CPt3D<float>& q) { return T1 + q.z * (T2 - T1); };
    for (int k = 0; k < n; ++k) {
        SPMFigure f;
        f.name = "Part_" + PMPartNumber(k + 1, n);
        // The index runs from 1 to 255 and then starts again, so entry 0 of the row is not used.
        const SColor tint = SColorTable::ppCT[13] ? SColorTable::ppCT[13][k % 255 + 1] : SColor(200, 200, 200);
        f.hasSurfColor = true;
        f.surfColor[0] = tint.r / 255.0f;
        f.surfColor[1] = tint.g / 255.0f;
        f.surfColor[2] = tint.b / 255.0f;
        // Every vertex of the figure goes through here, so with colour on the colour list keeps
        // one entry for each vertex.
        auto put = [&](float x, double height, float y) {
            f.Vtx(x * sx, height, y * sy);
            if (colour)
                f.c.push_back(pixel(x, y));
        };
        const auto& surf = puz.surfaces[size_t(k)];
        const auto& rim = puz.rims[size_t(k)];
        f.Begin(PMTriangles);
        for (const CPt3D<float>& q : surf)
            put(q.x, top(q), q.y);
        double wallBottom = 0;
        std::vector<CPt2D<float>> inner;
        // The chamfer must stay below T1, or it would leave no wall at the darkest points.
        if (CH > 0 && CH < T1) {
            std::vector<CPt2D<float>> outer;
            for (const CPt3D<float>& q : rim)
                outer.emplace_back(q.x, q.y);
            CRing2D<float> ring;
            // SetRing gets a copy, so outer keeps its points and their order, on which the indices
            // of the band rely.
            std::vector<CPt2D<float>> copy = outer;
            ring.SetRing(&copy);
            std::vector<int> tris;
            // The chamfer is as wide as it is high. The mean of both scales converts it to pixels:
            // 0.5 at 0.5 units a pixel is 1 pixel.
            const double d = 2 * CH / (sx + sy);
            // Only an offset that yields a single inner rim is used. If it vanishes or breaks into
            // several, the piece gets straight walls down to 0.
            if (ring.GenIRim(float(d), true, nullptr) && ring.CountIRim() == 1)
                inner = PuzChamferRim(outer, ring.IRim(0), d / 64, sx, sy);
            if (inner.size() >= 3 &&
                TriangulateBand(outer.data(), int(outer.size()), inner.data(), int(inner.size()), true, &tris) > 0) {
                f.Begin(PMTriangles);
                // Going through the list backwards turns the winding of each triangle: (0, 1, 5)
                // is put out as (5, 1, 0). Indices below the outer count are wall points at height
                // CH, the others inner points at 0; with 100 outer points, index 103 is inner
                // point 3.
                for (size_t t = tris.size(); t-- > 0;) {
                    const int idx = tris[t];
                    if (idx < int(outer.size()))
                        put(outer[size_t(idx)].x, CH, outer[size_t(idx)].y);
                    else
                        put(inner[size_t(idx) - outer.size()].x, 0, inner[size_t(idx) - outer.size()].y);
                }
                wallBottom = CH;
            } else {
                // An empty inner rim tells the bottom below to use the full rim, which matches
                // walls that reach down to 0.
                inner.clear();
            }
        }
        f.Begin(PMQuads);
        // One quad for each rim edge, the last one leading back to the first point. Its upper
        // corners use the same height function as the surface, so wall and top meet.
        for (size_t i = 0; i < rim.size(); ++i) {
            const CPt3D<float>& a = rim[i];
            const CPt3D<float>& b = rim[(i + 1) % rim.size()];
            put(a.x, top(a), a.y);
            put(a.x, wallBottom, a.y);
            put(b.x, wallBottom, b.y);
            put(b.x, top(b), b.y);
        }
        // The bottom, triangulated here once (the scene would ear-clip a polygon at every use).
        std::vector<CPt2D<float>> bottom = inner;
        if (bottom.empty())
            for (const CPt3D<float>& q : rim)
                bottom.emplace_back(q.x, q.y);
        // The bottom faces the other way from the top, so its points run in reverse order.
        std::reverse(bottom.begin(), bottom.end());
        std::vector<int> cap;
        if (TriangulatePolygon(bottom.data(), int(bottom.size()), &cap) > 0) {
            f.Begin(PMTriangles);
            for (int idx : cap)
                put(bottom[size_t(idx)].x, 0, bottom[size_t(idx)].y);
        } else {
            f.Begin(PMPolygon);
            for (const CPt2D<float>& q : bottom)
                put(q.x, 0, q.y);
        }
        figures->push_back(std::move(f));
    }
    return true;
}

std::vector<std::wstring> SavePuzzle(const SPMParams& p, const SPMPuzzle& puz, bool trueColour, CGLObject* scene,
                                     CNebFile* doc, const std::wstring& folder, const std::wstring& photoName)
{
    std::vector<std::wstring> failed;
    // The index i addresses both a scene child and its document entry, so only the range both have
    // is used.
    const int n = std::min(scene->GetChildCount(), doc->NebCount());
    if (n == 0)
        return failed;
    const std::wstring stl = PMMakeSubFolder(folder, photoName + L"_STL");
    // An empty path means either no true colour or a folder that could not be made; the later
    // tests therefore look at trueColour first.
    const std::wstring obj = trueColour ? PMMakeSubFolder(folder, photoName + L"_OBJ") : std::wstring();
    auto wname = [&](int i) {
        const std::string s = doc->GetNebName(i);
        return std::wstring(s.begin(), s.end());
    };
    const int XS = std::max(p.m_puzXS, 1), YS = std::max(p.m_puzYS, 1);
    // Each column moves by 0.3 of a piece width more than the one before, and each row by 0.3 of a
    // piece height more than the row beneath it. With 4 columns over 200 units, column 2 moves by
    // 30; column 0 and the bottom row keep their x and y.
    auto shift = [&](int i, float sign) {
        const float dx = float((i % XS) * 0.3 * p.m_puzMX / XS), dy = float((YS - 1 - i / XS) * 0.3 * p.m_puzMY / YS);
        scene->GetChild(i)->Offset(CPt3D<float>(sign * dx, sign * dy, 0), doc, i);
    };
    if (stl.empty()) {
        failed.push_back(folder + L"/" + photoName + L"_STL");
    } else {
        for (int i = 0; i < n; ++i) {
            doc->SetSel(i);
            const std::wstring path = stl + L"/" + wname(i) + L".stl";
            if (!scene->GetChild(i)->SaveSTL(path.c_str()))
                failed.push_back(path);
        }
    }
    // This moves the scene's own figures, so every path from here must reach the shift back below.
    // Failed saves are recorded, not returned, for that reason.
    for (int i = 0; i < n; ++i)
        shift(i, 1);
    if (!stl.empty() && !scene->SaveSTL((stl + L"/AllInOne.stl").c_str()))
        failed.push_back(stl + L"/AllInOne.stl");
    if (trueColour) {
        if (obj.empty())
            failed.push_back(folder + L"/" + photoName + L"_OBJ");
        else if (!scene->SaveOBJ((obj + L"/AllInOne.obj").c_str()))
            failed.push_back(obj + L"/AllInOne.obj");
    }
    for (int i = 0; i < n; ++i)
        shift(i, -1);
    if (trueColour && !obj.empty())
        for (int i = 0; i < n; ++i) {
            const std::wstring path = obj + L"/" + wname(i) + L".obj";
            if (!scene->GetChild(i)->SaveOBJ(path.c_str()))
                failed.push_back(path);
        }
    // The cut drawing.
    CDispMgr drawing;
    // The drawing is in pixels of the working image with y down, not in model units like the
    // solids.
    drawing.SetCanvSize(puz.w, puz.h);
    const SColor red(255, 0, 0);
    for (const auto& cut : puz.cuts) {
        if (cut.size() < 2)
            continue;
        std::vector<CPt2D<double>> pts;
        for (const CPt2D<float>& q : cut)
            pts.emplace_back(q.x, q.y);
        drawing.Add(new CPolyDisp(pts, false, red, false));
    }
    // The cuts hold only inner lines, so the outer border is added as a rectangle through the
    // centres of the edge pixels.
    drawing.Add(new CRectDisp(CRect<double>(0, 0, puz.w - 1, puz.h - 1), red, false));
    const std::wstring base = folder + L"/" + photoName + L"_Pillar";
    if (!drawing.SaveDXF((base + L".dxf").c_str()))
        failed.push_back(base + L".dxf");
    if (!SaveSHP((base + L".shp").c_str(), &drawing))
        failed.push_back(base + L".shp");
    if (!drawing.SaveSVG((base + L".svg").c_str()))
        failed.push_back(base + L".svg");
    return failed;
}

}  // namespace QOR
