/*
 * Cuts a photo into upright plates standing side by side, with a base and a cap plate slotted to
 * take their tabs. DrawPillar halftones the photo into stripes, keeps the biggest connected object
 * of each, traces and cleans its outline, adds the tabs through InsertCapBase and picks a depth by
 * pattern. Outlines, numbers and the slotted plate collect in SPMPillars, from which SavePillar
 * writes STL files and a flat drawing, so DrawPillar has to run first. Outlines are in model units
 * with y running down from the top of the cap; the figure turns y into height.
 */
#include "PhotoMagic/PMPillar.h"

#include "Display/FltImg.h"
#include "Foundation/Binder.h"
#include "Geom2D/PolyEdit.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"
#include "Image/Halftone.h"
#include "Image/ImgStatistics.h"
#include "Mesh/RingStl.h"
#include "PhotoMagic/PMGeometry.h"
#include "PhotoMagic/PMPainting.h"
#include "Segment/BoundingShape.h"
#include "Segment/LabelPlace.h"
#include "Segment/Labeling.h"
#include "Shape/DispMgr.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeFileHeader.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace QOR {

namespace {

// Appends one plate to the figure: y takes the thickness, the number of rims and the size of each,
// put stores the points, and z takes the name and a closing 0. A pillar of 40 points adds T, 1, 40
// to y; a base with two slots adds T, 3, 4, 4, 4. The outer rim comes first, then the holes.
void PillarPlate(SPMFigure* fig, float T, const std::vector<const std::vector<CPt2D<float>>*>& rims,
                 const std::function<void(const CPt2D<float>&)>& put, const std::string& name)
{
    fig->y.push_back(T);
    fig->y.push_back(IndexToFloat(int(rims.size())));
    for (const auto* r : rims)
        fig->y.push_back(IndexToFloat(int(r->size())));
    for (const auto* r : rims)
        for (const CPt2D<float>& q : *r)
            put(q);
    for (char ch : name)
        fig->z.push_back(float(ch));
    fig->z.push_back(0);
}

// False when a vertex lies on (or two edges cross) a part of the closed outline other than its
// neighbours: a plate drawn on such an outline is no closed solid. tol: the touching distance.
bool PillarOutlineSimple(const std::vector<CPt2D<float>>& o, double tol)
{
    const size_t n = o.size();
    for (size_t j = 0; j < n; ++j) {
        const CPt2D<float>& a = o[j];
        const CPt2D<float>& b = o[(j + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
        for (size_t i = 0; i < n; ++i) {
            // The edge's own ends lie on it by nature and would fail every outline.
            if (i == j || i == (j + 1) % n)
                continue;
            const CPt2D<float>& v = o[i];
            // For an edge of no length t stays 0, which measures the distance to its start instead
            // of dividing by zero.
            double t = len2 > 0 ? ((v.x - a.x) * ex + (v.y - a.y) * ey) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            if (std::hypot(a.x + t * ex - v.x, a.y + t * ey - v.y) <= tol)
                return false;
        }
        // Each pair is tested once, from the second edge after j. The modulo test drops the last
        // edge against the first, which share a vertex: with n = 5 and j = 0, k tests 2 and 3 and
        // skips 4.
        for (size_t k = j + 2; k < n; ++k)
            if ((k + 1) % n != j && SegsCross(a, b, o[k], o[(k + 1) % n]))
                return false;
    }
    return true;
}

// The plate of a traced stripe, in pixels. The trace runs through pixel centres, so a part one
// pixel wide has no width: a spike is traced out and back along itself, and a neck joins what
// lies beyond it at a line or a point, where the outline touches itself. Cut there into its
// simple loops, the outline keeps its largest, the stripe with everything joined to it with some
// width; the rest are specks the plate cannot hold.
std::vector<CPt2D<float>> PillarMainLoop(const std::vector<CPt2D<int>>& poly)
{
    std::vector<CPt2D<float>> rim;
    rim.reserve(poly.size());
    for (const CPt2D<int>& q : poly)
        rim.emplace_back(float(q.x), float(q.y));
    std::vector<std::vector<CPt2D<float>>> loops;
    UntwistRim(rim, &loops);
    // An outline that comes back as one unchanged loop needs no cleaning and is returned as
    // traced.
    if (loops.size() == 1 && loops[0] == rim)
        return rim;
    rim.clear();
    // With a start of 0 and a strict comparison, loops without area are never taken. If there are
    // no others, rim stays empty and the size test in DrawPillar drops the stripe.
    double largest = 0;
    for (std::vector<CPt2D<float>>& loop : loops) {
        // The sign depends only on the direction of a loop, so sizes are compared without it.
        const double area = std::abs(Area2(loop.data(), int(loop.size())));
        if (area > largest) {
            largest = area;
            rim.swap(loop);
        }
    }
    // The cut points lie on straight runs of the loop they stay in.
    ReduceVertex(&rim, true, 0.017453292519943295);
    return rim;
}

}  // namespace

// Finds the edge that spans the stripe at the picture's top, and the one at its bottom, and
// inserts the four points of a tab of width W between that edge's ends. The outline must run left
// to right along the top and right to left along the bottom. An end without such an edge gets no
// tab.
void InsertCapBase(const SPMParams& p, int ph, float xLeft, float xRight, std::vector<CPt2D<float>>* o)
{
    const double H = p.m_pilH, T = p.m_pilT, CH = p.m_pilCH, BH = p.m_pilBH, W = p.m_pilW;
    const double PH = H - BH - CH;
    // eps is a tenth of a pixel in model units. yLast is the centre of the last pixel row, one
    // pixel short of H - BH: PH = 100, ph = 200 and CH = 3 give 199 * 0.5 + 3 = 102.5.
    const double eps = 0.1 * PH / ph, yLast = (ph - 1) * PH / ph + CH;
    auto insert = [&](size_t at, std::initializer_list<CPt2D<float>> pts) {
        o->insert(o->begin() + std::ptrdiff_t(at), pts.begin(), pts.end());
    };
    // DrawPillar makes the cap under the same condition, and the base under the one for BH below,
    // so tabs and plates come and go together. Keep the tests alike.
    if (CH > T / 2)
        for (size_t i = 0; i + 1 < o->size(); ++i) {
            // The edge from the last point back to the first is not looked at; DrawPillar turns
            // the outline beforehand so that a level edge does not hide there.
            const CPt2D<float> a = (*o)[i], b = (*o)[i + 1];
            // The edge may reach past the stripe on either side; the tab still sits at xLeft. Only
            // the first match gets one.
            if (a.x < xLeft + eps && a.y < CH + eps && b.y < CH + eps && b.x > xRight - eps) {
                insert(i + 1, {CPt2D<float>(xLeft, float(CH)), CPt2D<float>(xLeft, 0), CPt2D<float>(float(xLeft + W), 0),
                               CPt2D<float>(float(xLeft + W), float(CH))});
                break;
            }
        }
    if (BH > T / 2)
        for (size_t i = 0; i + 1 < o->size(); ++i) {
            const CPt2D<float> a = (*o)[i], b = (*o)[i + 1];
            if (a.x > xRight - eps && a.y > yLast - eps && b.x < xLeft + eps && b.y > yLast - eps) {
                // The bottom is walked from right to left, so this tab starts at its right side,
                // goes down to H and comes back at xLeft.
                insert(i + 1, {CPt2D<float>(float(xLeft + W), float(yLast)), CPt2D<float>(float(xLeft + W), float(H)),
                               CPt2D<float>(xLeft, float(H)), CPt2D<float>(xLeft, float(yLast))});
                break;
            }
        }
    // A tab corner that falls on the edge's own end would repeat a vertex (a wall of no width
    // and a plate that does not close): keep one.
    o->erase(std::unique(o->begin(), o->end()), o->end());
    // std::unique compares neighbours in the list only; the pair that closes the outline is tested
    // here.
    while (o->size() > 1 && o->front() == o->back())
        o->pop_back();
}

bool DrawPillar(const SPMParams& p, const CFltImg* photo, PMRandom* rng, SPMPillars* pil, SPMFigure* fig,
                const SPMReport& report)
{
    // Emptied before any check, so that after a failed call SavePillar finds no pillars of an
    // earlier one.
    pil->outlines.clear();
    pil->numbers.clear();
    pil->baseCap.Clear();
    if (!photo || photo->IsEmpty()) {
        report.Say(QOR_UI_TEXT(L"No photo is loaded."));
        return false;
    }
    const int w = photo->Width(), h = photo->Height();
    const double H = p.m_pilH, T = p.m_pilT, CH = p.m_pilCH, BH = p.m_pilBH, W = p.m_pilW, D = p.m_pilD;
    const double PH = H - BH - CH;
    if (!(PH > 0)) {
        report.Say(QOR_UI_TEXT(L"Pillar height is too small."));
        return false;
    }
    const double s = PH / h;
    // The centres of c pixels span c - 1 pixels, so this is W in pixels, rounded, plus one. h =
    // 1000, PH = 100 and W = 5 give 51, and 50 * 0.1 is 5 again.
    const double cd = std::trunc(h * W / PH + 1.5);
    if (!(cd > 1)) {
        report.Say(QOR_UI_TEXT(L"Pillar width is too small."));
        return false;
    }
    // Compared before the conversion to int, which could not hold a huge value.
    if (cd > w) {
        report.Say(QOR_UI_TEXT(L"The photo is too narrow for one pillar."));
        return false;
    }
    const int c = int(cd);
    const CRect<int> all(0, 0, w, h);
    std::vector<int> label;
    std::vector<float> tone;
    try {
        label.assign(size_t(w) * size_t(h), 0);
        tone.assign(size_t(w) * size_t(h), 0.0f);
    } catch (const std::bad_alloc&) {
        report.Say(QOR_UI_TEXT(L"Insufficient memory."));
        return false;
    }
    ImgHalftoneLine<float>(photo->Data(), w, h, all, tone.data(), w, h, all, !p.m_pilBRI, c, 2 * c);
    // Taken over the whole photo, not per window, so that all stripes are picked by the same tone.
    const float f = p.m_pilBRI ? ImgMax<float>(tone.data(), w, h, all) : ImgMin<float>(tone.data(), w, h, all);
    // Half the photo's width in model units: radius and centre of the circle patterns below.
    const double R = (w - 1) * 0.5 * PH / h;
    double prev = -1;
    std::vector<CPt2D<float>> corners;
    const float Tf = float(T);
    // Windows of 3 * c pixels tile the photo, the stripe's core being the middle third: c = 51
    // gives windows from 0 and 153 with cores from 51 and 204. n also counts stripes that yield no
    // pillar, so the numbers can have gaps.
    for (int n = 0, m = c; m + c < w; ++n, m += 3 * c) {
        const CRect<int> window(m - c, 0, std::min(m + 2 * c, w), h);
        CRect<int> rect;
        // A pillar is one plate: its pixels join through their edges (connectivity 0, the
        // 4-neighbourhood). A wider reach joins blobs across gaps, and the traced outline of
        // such an object is no longer the stripe.
        if (ImgBiggestObj(tone.data(), w, h, window, label.data(), w, h, window,
                          binder2nd<std::equal_to<float>>(std::equal_to<float>(), f), 0, &rect) <= 0)
            continue;
        // The object's pixels, the rectangle taken with its far edges inside the window.
        const CRect<int> box(std::max(rect.left, window.left), std::max(rect.top, 0),
                             std::min(rect.right + 1, window.right), std::min(rect.bottom + 1, h));
        std::vector<CPt2D<int>> poly;
        ImgMinBoundingPolygon(label.data(), w, h, box, binder2nd<std::equal_to<int>>(std::equal_to<int>(), 1), &poly);
        ReduceVertex(&poly, true, 0.017453292519943295);
        if (poly.size() < 4)
            continue;
        std::vector<CPt2D<float>> rim = PillarMainLoop(poly);
        if (rim.size() < 4)
            continue;
        // InsertCapBase does not see the closing edge. If that edge is level, the last point moves
        // to the front: P0 P1 P2 P3 becomes P3 P0 P1 P2, and the edge P3 P0 is now the first.
        if (rim.front().y == rim.back().y) {
            rim.insert(rim.begin(), rim.back());
            rim.pop_back();
        }
        std::vector<CPt2D<float>> outline;
        for (const CPt2D<float>& q : rim)
            outline.emplace_back(float(q.x * s), float(q.y * s + CH));
        // The first and last pixel centres of the core, scaled like the outline so that
        // InsertCapBase can match its edges against them.
        const float xLeft = float(m * s), xRight = float((m + c - 1) * s);
        InsertCapBase(p, h, xLeft, xRight, &outline);
        // An outline that still touches itself with its tabs would give a plate that does not
        // close: the pillar is left out (its number stays free) and said so.
        if (!PillarOutlineSimple(outline, 1e-3 * s)) {
            report.Say(FillIn(report.Tr(QOR_UI_TEXT(L"Pillar %s touches itself and is left out.")), {std::to_wstring(n + 1)}));
            continue;
        }
        const double cx = (xLeft + xRight) / 2.0;
        double a = 0;
        switch (p.m_pilPAT) {
        // Seen from above, a circle about x = R, odd n on one half and even n on the other. R = 50
        // and cx = 20 give sqrt(2500 - 900) = 40, thus -40 for an even n. The max keeps rounding
        // from handing sqrt a negative value.
        case 1: a = std::sqrt(std::max(0.0, R * R - (cx - R) * (cx - R))) * (n % 2 == 1 ? 1 : -1); break;
        case 2: a = std::sqrt(std::max(0.0, R * R - (cx - R) * (cx - R))); break;
        case 3: {
            // A zigzag with a period of 8: n from 0 to 8 gives 0 1 2 3 4 3 2 1 0. For D > T the
            // top step is D - T, so the far face of that plate ends at D.
            const int k = n % 8 < 5 ? n % 8 : 8 - n % 8;
            a = k * std::max(0.0, (D - T) / 4);
            break;
        }
        // One full sine wave across the photo. Taking off T / 2 lets the middle of the plate
        // follow the wave rather than its near face.
        case 4: a = std::sin(m * 2 * M_PI / (w - 1)) * std::max(0.0, (D - T) / 2) - T / 2; break;
        case 5: {
            const double range = D - T;
            // Scales one random number to 0 .. range. Redraws use up further numbers, so how far
            // the generator advances depends on the depths drawn.
            auto draw = [&] { return double(float((*rng)() - PMRandom::min()) / float(PMRandom::max() - PMRandom::min())) * range; };
            a = draw();
            // Neighbours differ by a tenth of the range at least (none to keep when D <= T).
            for (int tries = 0; range > 0 && prev >= 0 && std::abs(prev - a) < 0.1 * range && tries < 1000; ++tries)
                a = draw();
            if (a < 0)
                a = 0;
            // The depth of the last pillar placed: skipped stripes never get here. The initial -1
            // means there is no neighbour yet.
            prev = a;
            break;
        }
        default: a = 0;
        }
        const float tol = float(p.m_tol);
        // The slot is the tab's section, W by T, with each side moved inwards by tol, or outwards
        // when it is negative: W = 5 and tol = -0.1 give a slot 5.2 wide.
        const float hx0 = xLeft + tol, hx1 = float(xLeft + W) - tol, hy0 = float(a) + tol, hy1 = float(a + T) - tol;
        pil->baseCap.AddIRim(std::vector<CPt2D<float>>{{hx0, hy0}, {hx1, hy0}, {hx1, hy1}, {hx0, hy1}});
        // Kept apart so that the outer rim can be sized once all slots are known.
        corners.insert(corners.end(), {{hx0, hy0}, {hx1, hy0}, {hx1, hy1}, {hx0, hy1}});
        // Not earlier, since InsertCapBase relies on the traced direction. The figure and
        // SavePillar both get the reversed outline.
        std::reverse(outline.begin(), outline.end());
        // Without a figure only the outlines and slots are computed. H - q.y turns the downward y
        // into height.
        if (fig)
            PillarPlate(fig, Tf, {&outline}, [&](const CPt2D<float>& q) { fig->Vtx(q.x, H - q.y, a); },
                        std::to_string(n + 1));
        pil->outlines.push_back(std::move(outline));
        pil->numbers.push_back(n + 1);
    }
    // corners grows together with outlines, so past this test corners[0] exists.
    if (pil->outlines.empty()) {
        report.Say(QOR_UI_TEXT(L"No stripe of the photo gives a pillar."));
        return false;
    }
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const CPt2D<float>& q : corners) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    x0 -= Tf;
    y0 -= Tf;
    x1 += Tf;
    y1 += Tf;
    // Leaves a margin of T around the outermost slots and runs against the direction of the slot
    // rims.
    pil->baseCap.SetORim(std::vector<CPt2D<float>>{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
    auto plate = [&](float height, const char* name) {
        std::vector<const std::vector<CPt2D<float>>*> rims = {&pil->baseCap.ORim()};
        for (int k = 0; k < pil->baseCap.CountIRim(); ++k)
            rims.push_back(&pil->baseCap.IRim(k));
        PillarPlate(fig, Tf, rims, [&](const CPt2D<float>& q) { fig->Vtx(q.x, height, q.y); }, name);
    };
    if (fig && BH > T / 2)
        plate(0, "Base");
    if (CH > T / 2) {
        // This changes baseCap itself, so the base has to be drawn before it. SavePillar gets the
        // reversed rim whether or not there is a figure.
        std::reverse(pil->baseCap.ORim().begin(), pil->baseCap.ORim().end());
        if (fig)
            plate(float(H), "Cap");
    }
    if (fig) {
        fig->type = NebPlate;
        fig->name = "PM_Model";
    }
    return true;
}

std::vector<std::wstring> SavePillar(const SPMParams& p, SPMPillars* pil, const std::wstring& folder,
                                     const std::wstring& photoName, const PMLabelMaker& label, CDispMgr* layout)
{
    std::vector<std::wstring> failed;
    // Cleared before the test, so that no earlier drawing stays when there are no pillars.
    layout->Clear(-1);
    if (pil->outlines.empty())
        return failed;
    const std::wstring sub = PMMakeSubFolder(folder, photoName + L"_STL");
    // Without the sub-folder the STL files are left out, but the drawings go to folder itself and
    // are still tried.
    if (sub.empty())
        failed.push_back(folder + L"/" + photoName + L"_STL");
    const float T = float(p.m_pilT);
    // Numbers can have gaps, so the largest one is needed here, not the count of pillars.
    const int last = *std::max_element(pil->numbers.begin(), pil->numbers.end());
    SFontInfo font(12, 70, 90, 400, "Times New Roman");
    CRect<float> U(0, 0, 0, 0);
    for (size_t i = 0; i < pil->outlines.size(); ++i) {
        const CRing2D<float> ring(pil->outlines[i]);
        const int number = pil->numbers[i];
        if (!sub.empty()) {
            const std::wstring path = sub + L"/Pillar_" + [&] {
                const std::string s = PMPartNumber(number, last);
                return std::wstring(s.begin(), s.end());
            }() + L".stl";
            if (!SaveRingSTL(path.c_str(), &ring, 1, T, false))
                failed.push_back(path);
        }
        U |= ring.BoundingRect();
        const int d = int(std::sqrt(double(U.bottom - U.top) * double(U.right - U.left)));
        // A fifth of the side of a square with the same area as the bounding box: 5 x 125 gives d
        // = 25 and size 5. Below 5 the division would give 0.
        font.nPointSize = d < 5 ? 1 : d / 5;
        std::vector<CPt2D<double>> pts;
        for (const CPt2D<float>& q : pil->outlines[i])
            pts.emplace_back(q.x, q.y);
        auto* shape = new CPolyDisp(pts, true, SColor(255, 0, 0), false);
        shape->SetLineWidth(0);
        shape->SetSolidBK(true);
        shape->SetBKColor(SColor(220, 220, 220));
        layout->Add(shape);
        if (label) {
            const std::string text = std::to_string(number);
            int size = font.nPointSize;
            bool turned = false;
            const CPt2D<double> at = GetBestTextPos(ring, int(text.size()), &size, &turned);
            // A label maker may be empty or return null; the pillar is then drawn without its
            // number.
            if (CShape* t = label(text, at, turned, font))
                layout->Add(t);
        }
    }
    layout->SetCanvSize(double(U.right + 1), double(U.bottom + 1));
    const double BH = p.m_pilBH, CH = p.m_pilCH;
    // baseCap is filled even when neither plate is wanted, so the thresholds of DrawPillar are
    // repeated here.
    if ((BH > T / 2 || CH > T / 2) && pil->baseCap.ORim().size() >= 3) {
        if (!sub.empty()) {
            const std::wstring path = sub + L"/BaseCap.stl";
            if (!SaveRingSTL(path.c_str(), &pil->baseCap, 1, T, false))
                failed.push_back(path);
        }
        const double canvasH = layout->GetCanvHeight(), canvasW = layout->GetCanvWidth();
        const CRect<float> r = pil->baseCap.BoundingRect();
        const float top = float(int(canvasH + 0.5));
        // Moves the plate to the left edge, below the pillars. The stored baseCap stays moved
        // after the call, which is why its STL is written first.
        pil->baseCap.Offset(-r.left, top - r.top);
        auto* ring = new CRingDisp(pil->baseCap, SColor(255, 0, 0), false);
        ring->SetLineWidth(0);
        layout->Add(ring);
        const double rw = r.right - r.left, rh = r.bottom - r.top;
        // Widths share the canvas, heights add up: a drawing 120.6 high and a plate 42 high give
        // 42 + 121 + 1 = 164.
        layout->SetCanvSize(std::max(double(int(canvasW + 0.5)), rw + 1), rh + double(int(canvasH + 0.5)) + 1);
    }
    const std::wstring base = folder + L"/" + photoName + L"_Pillar";
    // Each format is tried whatever became of the one before, so the caller learns of all the
    // files that failed.
    if (!layout->SaveDXF((base + L".dxf").c_str()))
        failed.push_back(base + L".dxf");
    if (!SaveSHP((base + L".shp").c_str(), layout))
        failed.push_back(base + L".shp");
    if (!layout->SaveSVG((base + L".svg").c_str()))
        failed.push_back(base + L".svg");
    return failed;
}

}  // namespace QOR
