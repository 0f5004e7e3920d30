/*
 * Turns traced outlines into a cutter solid built from stacked offset rims. DrawCutter reduces the
 * outlines to the outermost ones, scales them to the wanted width, grows three bands outward and
 * then emits walls first and caps second, both from the same rims so that their edges meet. With
 * m_cutIN set, the inside is closed by a plate that carries the full pattern, and
 * DrawCutterBaseHole pierces it while the bottom face is still the last entry of the ring list.
 * Heights, colours and rings are parallel lists by index, so they have to grow in step.
 */
#include "PhotoMagic/PMCutter.h"

#include "Geom2D/Crossing.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Triangulate.h"
#include "PhotoMagic/PMGeometry.h"
#include "PhotoMagic/PMTracer.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

const SColor kCutWall(255, 220, 170);
const SColor kCutBlade(255, 255, 255);
const SColor kCutBase(50, 153, 255);
const SColor kCutPattern(230, 255, 0);

// The outline's y becomes the scene's z and the height becomes y. Each vertex pushes one colour,
// which keeps the colours this code adds in step with its vertices.
void CutVtx(SPMFigure* fig, const CPt2D<float>& pt, float h, const SColor& c)
{
    fig->Vtx(pt.x, h, pt.y);
    fig->c.push_back(c);
}

}  // namespace

// Nothing is scaled here; DrawCutter fits the traced outlines to m_cutW.
bool CalcCutter(const SPMParams& p, const SPMSource& source, std::vector<std::vector<CPt2D<float>>>* outlines,
                const SPMReport& report)
{
    return CalcBoundary(source.photo, p.m_cutPH, source.text, source.font, source.raster, outlines, report);
}

bool DrawCutter(const SPMParams& p, const std::vector<std::vector<CPt2D<float>>>& outlines, SPMFigure* fig,
                const SPMReport& report)
{
    if (outlines.empty()) {
        report.Say(QOR_UI_TEXT(L"There is no outline to cut."));
        return false;
    }
    const bool FL = p.m_cutFL, IN = p.m_cutIN;
    // work changes its role on the way: first the outermost outlines, then the four wall rims,
    // last the contours of the base plate. pattern keeps every outline, nested ones included, for
    // the stamp.
    std::vector<std::vector<CPt2D<float>>> work = outlines, pattern = outlines;
    // Wall k runs from heights[k] to heights[k + 1]. With m_cutIN set, m_cutBT 3, m_cutD 10 and
    // m_cutBL 0.5 the list is 3, 14, 13, 3, 0: the inner face rises from 3 to 14, the other three
    // walls step down to 0.
    std::vector<float> heights = {float(IN ? p.m_cutBT : 0), float(p.m_cutBT + p.m_cutD + 2 * p.m_cutBL),
                                  float(p.m_cutBT + p.m_cutD), float(p.m_cutBT), 0.0f};
    std::vector<SColor> colours = {kCutWall, kCutBlade, kCutWall, kCutBase};

    // The outermost outlines. An outline that lies inside a later one goes as well (the tracer
    // need not list a container before what it holds).
    if (FL)
        for (auto& o : work)
            std::reverse(o.begin(), o.end());
    // j runs downwards, so erasing entry j moves only entries already compared with i. When i
    // itself is erased, the next outline slides into its place and i must not advance.
    for (size_t i = 0; i < work.size();) {
        bool dropped = false;
        for (size_t j = work.size(); j-- > i + 1;) {
            const auto& a = work[i];
            const auto& b = work[j];
            if (PolyInPolygon(b.data(), int(b.size()), true, a.data(), int(a.size())) != 0) {
                work.erase(work.begin() + std::ptrdiff_t(j));
            } else if (PolyInPolygon(a.data(), int(a.size()), true, b.data(), int(b.size())) == 1) {
                work.erase(work.begin() + std::ptrdiff_t(i));
                dropped = true;
                break;
            }
        }
        if (!dropped)
            ++i;
    }
    CRing2D<float> region;
    for (auto& o : work)
        region.AddIRim(&o);
    // The width is the divisor of the scale below; the negated test also turns away a width that
    // is not a number.
    CRect<float> R = region.BoundingRect();
    if (!(R.right > R.left)) {
        report.Say(QOR_UI_TEXT(L"The outline has no width."));
        return false;
    }
    // The scale is measured before the offset by m_cutIC, so that offset comes on top of m_cutW.
    // An outline 400 wide with m_cutW 80 gives 0.2.
    const float s = float(p.m_cutW / (R.right - R.left));
    // Mirroring x alone would turn the outlines the other way round; the reversal of their points
    // under FL makes up for it.
    region.Rescale(FL ? -double(s) : double(s), -double(s), CPt2D<float>(0, 0));
    if (!region.GenORim(IN ? float(p.m_cutIC) : 0.0f)) {
        report.Say(QOR_UI_TEXT(L"The cutter's outline could not be formed."));
        return false;
    }

    // Three bands grown outward from the blade's inner face: blade top, shoulder, flange top.
    std::vector<CRing2D<float>> rings;
    work.assign(4, {});
    std::vector<CPt2D<float>> inner = region.ORim();
    // Each step grows from the previous rim, so the distances from the inner face add up to
    // m_cutBL, m_cutWT and m_cutBW. Values 0.5, 2 and 8 give steps of 0.5, 1.5 and 6.
    const float grow[3] = {float(p.m_cutBL), float(p.m_cutWT - p.m_cutBL), float(p.m_cutBW - p.m_cutWT)};
    for (int k = 0; k < 3; ++k) {
        CRing2D<float> band;
        band.AddIRim(inner);
        if (!band.GenORim(grow[k])) {
            report.Say(QOR_UI_TEXT(L"The cutter's walls could not be formed."));
            return false;
        }
        // A tail left in a narrow gap would cross the face the band grew from; what cannot be
        // cleared is said when the band's cap is clipped.
        PMClearGrownRim(&band.ORim(), inner);
        rings.push_back(band);
        work[size_t(k)] = inner;
        inner = band.ORim();
    }
    work[3] = inner;
    R = rings[2].BoundingRect();
    // Puts the flange's bounding box at the origin. Rings and wall rims take the same shift, or
    // caps and walls would part. R keeps its unshifted values because the pattern is moved by them
    // later.
    const CPt2D<float> shift(-R.left, -R.top);
    for (int k = 0; k < 3; ++k)
        rings[size_t(k)].Offset(shift);
    for (auto& o : work) {
        for (CPt2D<float>& pt : o)
            pt = CPt2D<float>(pt.x + shift.x, pt.y + shift.y);
        PMOrient(&o, kPMRimSign);
    }

    // The steps that can return false all lie above, so a failure leaves fig untouched.
    fig->name = "PM_Model";
    for (size_t k = 0; k < 4; ++k) {
        const std::vector<CPt2D<float>>& o = work[k];
        fig->Begin(PMQuads);
        // The corner order is the same for all four walls; that the first one goes up and the
        // others down makes the inner face look inwards and the rest outwards.
        for (size_t i = 0; i < o.size(); ++i) {
            const CPt2D<float>& P = o[i];
            const CPt2D<float>& Q = o[(i + 1) % o.size()];
            CutVtx(fig, P, heights[k], colours[k]);
            CutVtx(fig, P, heights[k + 1], colours[k]);
            CutVtx(fig, Q, heights[k + 1], colours[k]);
            CutVtx(fig, Q, heights[k], colours[k]);
        }
    }
    // Cap k lies where wall k ends, hence the shift by one. The fifth height belongs to the first
    // base plate, if there is one.
    heights = {heights[1], heights[2], heights[3], heights[4], float(p.m_cutBT)};
    colours = {colours[1], colours[2], colours[3], colours[3]};
    rings.emplace_back();
    rings[3].SetORim(work[3]);

    // An open cutter has the inner face run down to 0, so the bottom needs it as a hole. Otherwise
    // the bottom stays whole and the plate regions close the inside at m_cutBT.
    if (!IN) {
        rings[3].AddIRim(work[0]);
    } else {
        work.resize(1);
        // Must match the scale and shift given to the blade, or the stamp would not sit inside it.
        const float sx = FL ? -s : s, sy = -s;
        for (auto& o : pattern) {
            if (FL)
                std::reverse(o.begin(), o.end());
            for (CPt2D<float>& pt : o)
                pt = CPt2D<float>(pt.x * sx - R.left, pt.y * sy - R.top);
        }
        const CRect<float> A = BoundingRect(work[0].data(), int(work[0].size()));
        work.insert(work.end(), pattern.begin(), pattern.end());
        std::vector<CRing2D<float>> plates;
        GenerateRing(&work, std::vector<bool>(work.size(), true), &plates, nullptr);
        // Has to run before the plates are appended: it adds the hole rims to the last ring, which
        // must still be the bottom, and to the plates that are copied afterwards.
        if (p.m_cutBH)
            DrawCutterBaseHole(p, A, &rings, &plates, fig, report);
        rings.insert(rings.end(), plates.begin(), plates.end());
        // resize fills only the new entries. Two plates and three stamps give nine rings: 4 and 5
        // lie at m_cutBT, 6 to 8 at m_cutBT + m_cutID.
        heights.resize(rings.size(), float(p.m_cutBT));
        colours.resize(rings.size(), kCutBase);
        std::vector<CRing2D<float>> stamps;
        GenerateRing(&pattern, std::vector<bool>(pattern.size(), true), &stamps, nullptr);
        rings.insert(rings.end(), stamps.begin(), stamps.end());
        heights.resize(rings.size(), float(p.m_cutBT + p.m_cutID));
        colours.resize(rings.size(), kCutPattern);
        const float lo = float(p.m_cutBT), hi = float(p.m_cutBT + p.m_cutID);
        auto strip = [&](const std::vector<CPt2D<float>>& rim) {
            fig->Begin(PMQuadStrip);
            // The index runs one past the end so that the first pair is repeated and the strip
            // closes.
            for (size_t j = 0; j <= rim.size(); ++j) {
                CutVtx(fig, rim[j % rim.size()], lo, kCutPattern);
                CutVtx(fig, rim[j % rim.size()], hi, kCutPattern);
            }
        };
        for (CRing2D<float>& stamp : stamps) {
            // The caps' copies are already in rings and are not affected by this turning.
            PMOrientRegion(&stamp);
            std::vector<CPt2D<float>> outer(stamp.ORim().rbegin(), stamp.ORim().rend());
            strip(outer);
            for (int k = 0; k < stamp.CountIRim(); ++k)
                strip(stamp.IRim(k));
        }
    }

    std::vector<CPt2D<float>> poly;
    std::vector<int> tris;
    for (size_t i = 0; i < rings.size(); ++i) {
        PMOrient(&rings[i].ORim(), kPMRimSign);
        if (!PMTriangulateRegion(rings[i], &poly, &tris)) {
            report.Say(QOR_UI_TEXT(L"A face of the cutter could not be triangulated; the solid is open there."));
            break;
        }
        // The bottom is the one cap that faces down, so its triangles are wound the other way.
        if (i == 3)
            std::reverse(tris.begin(), tris.end());
        fig->Begin(PMTriangles);
        for (int t : tris)
            CutVtx(fig, poly[size_t(t)], heights[i], colours[i]);
    }
    return true;
}

void DrawCutterBaseHole(const SPMParams& p, const CRect<float>& A, std::vector<CRing2D<float>>* rings,
                        std::vector<CRing2D<float>>* plates, SPMFigure* fig, const SPMReport& report)
{
    const float w = A.right - A.left, h = A.bottom - A.top;
    // An area without extent (or not a number) has no cell: the counts would divide by zero.
    const bool extent = w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h);
    // The longer side gets 50 positions, the shorter its share: 100 x 40 gives 50 x 20. At 100 x 1
    // the share truncates to 0 and no hole is tried.
    const int nx = !extent ? 0 : w > h ? 50 : int(50 * w / h);
    const int ny = !extent ? 0 : h > w ? 50 : int(50 * h / w);
    if (nx <= 0 || ny <= 0 || rings->empty()) {
        report.Say(QOR_UI_TEXT(L"No space for base holes."));
        return;
    }
    const float BT = float(p.m_cutBT);
    int limit = 3;
    for (int pass = 0; pass < limit; ++pass) {
        // The cell side o is a third, a sixth, then a ninth of the shorter side, so large holes
        // are placed first and smaller ones fill what remains.
        const float m = std::min(w, h) / float(6 * pass + 6);
        const float o = 2 * m;
        // The steps divide what is left after one cell, so every cell stays within A. Neighbouring
        // cells may overlap.
        const float ux = (w - o) / float(nx), uy = (h - o) / float(ny);
        // The circle keeps a tenth of m clear of each side of its cell.
        const double r = 0.9 * m;
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) {
                const float top = A.top + uy / 2 + float(iy) * uy;
                const float left = A.left + ux / 2 + float(ix) * ux;
                const CRect<float> cell(left, top, left + o, top + o);
                CRing2D<float>* candidate = nullptr;
                bool rejected = false;
                for (CRing2D<float>& plate : *plates) {
                    // One answer above 1 from any plate rejects the cell; otherwise the first
                    // plate that answers 1 takes the hole.
                    const int code = RectInRing(cell, plate);
                    if (code > 1) {
                        rejected = true;
                        break;
                    }
                    if (code == 1 && !candidate)
                        candidate = &plate;
                }
                if (!candidate || rejected)
                    continue;
                std::vector<CPt2D<float>> rim = PMCircle36(double(left) + double(o) / 2, double(top) + double(o) / 2, r);
                fig->Begin(PMQuadStrip);
                for (int j = 0; j <= 36; ++j) {
                    CutVtx(fig, rim[size_t(j % 36)], BT, kCutBase);
                    CutVtx(fig, rim[size_t(j % 36)], 0, kCutBase);
                }
                // Added at once, so later cells are tested against this hole too. The bottom gets
                // the same rim, which lets the hole's wall meet both faces.
                candidate->AddIRim(rim);
                rings->back().AddIRim(&rim);
                // A hole of the largest size drops the third pass; the smallest size is tried only
                // when the first pass placed nothing.
                if (limit == 3 && pass == 0)
                    limit = 2;
            }
    }
    // DrawCutter hands over a bottom without holes, so a count of 0 means that no pass placed one.
    if (rings->back().CountIRim() == 0)
        report.Say(QOR_UI_TEXT(L"No space for base holes."));
}

std::vector<std::wstring> SaveCutter(const CGLObject& scene, const std::wstring& folder, const std::wstring& photoName)
{
    return PMSaveScene(scene, folder, {photoName + L"_Cutter.stl", photoName + L"_Cutter.obj"});
}

}  // namespace QOR
