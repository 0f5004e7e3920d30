#include "PhotoMagic/PMBalloon.h"

#include "Display/FltImg.h"
#include "Filter/Resize.h"
#include "Foundation/Binder.h"
#include "Geom2D/SimpleOutlines.h"
#include "Geom2D/Triangulate.h"
#include "Image/ImgStatistics.h"
#include "PhotoMagic/PMGeometry.h"
#include "Segment/Balloon.h"
#include "Segment/BoundaryTrace.h"
#include "Segment/TriangulateRing.h"

#include <array>
#include <cmath>
#include <functional>

namespace QOR {

bool CalcBalloon(SPMParams* p, const CFltImg* photo, SPMBalloon* bal, const SPMReport& report)
{
    bal->box = CCube<float>();
    bal->rims.clear();
    bal->surfaces.clear();
    bal->grid = CSize2D<int>(0, 0);
    if (!photo || photo->Width() <= 0 || photo->Height() <= 0 || !photo->Data()) {
        report.Say(QOR_UI_TEXT(L"No photo is loaded."));
        return false;
    }
    const int pw = photo->Width(), ph = photo->Height();
    p->m_balMZ = double(ph) * p->m_balMX / pw;
    // The sampling size, in double first: a tiny resolution must not overflow the pixel count.
    const double wd = p->m_reso > 0 ? std::trunc(p->m_balMX / p->m_reso) : pw;
    const double hd = p->m_reso > 0 ? std::trunc(p->m_balMZ / p->m_reso) : ph;
    if (!(wd >= 2 && hd >= 2)) {
        report.Say(QOR_UI_TEXT(L"The resolution leaves fewer than 2 x 2 samples."));
        return false;
    }
    // The float plane, shrunk linearly with area averaging when the photo is larger both ways.
    std::vector<float> work;
    const float* img = photo->Data();
    int w = pw, h = ph;
    if (pw > wd && ph > hd) {
        w = int(wd);
        h = int(hd);
        work.assign(size_t(w) * size_t(h), 0.0f);
        ImgResize(photo->Data(), pw, ph, CRect<int>(0, 0, pw, ph), work.data(), w, h, CRect<int>(0, 0, w, h), 1);
        img = work.data();
    }
    bal->grid = CSize2D<int>(w, h);
    const CRect<int> region(0, 0, w, h);
    std::vector<float> heights(size_t(w) * size_t(h), 0.0f);
    float lo = 0, hi = 0;
    ImgMinMax(img, w, h, region, &lo, &hi);
    const float t = (lo + hi) * 0.5f;
    const float border = ImgBoundaryMean(img, w, h, region);
    ImgBalloon<float, float, binder2nd<std::greater<float>>>(img, w, h, region, heights.data(), w, h, region,
                                                             binder2nd<std::greater<float>>(std::greater<float>(), t));
    std::vector<std::vector<CPt2D<float>>> contours;
    ImgTraceBoundary<float, float>(img, w, h, region, t, 5, &contours);
    // The front, the back and the seam meet along the rims: an outline that crosses itself
    // (smoothing a one-pixel spike can twist it) is cut into its simple loops and its twisted
    // part dropped, or the strips would not reach the rim there. An outline without area (a
    // pixel-wide hole traces as two points) and a speck have nothing to inflate: the seam alone
    // would be a flat shell without volume. The loops cut at a point where an outline touches
    // itself still meet there, and the seams of two rims through one point would share its edge:
    // they are parted.
    SimplifyOutlines(&contours);
    PartTouchingOutlines(&contours);
    if (border > t)
        contours.push_back({CPt2D<float>(0, 0), CPt2D<float>(float(w - 1), 0), CPt2D<float>(float(w - 1), float(h - 1)),
                            CPt2D<float>(0, float(h - 1))});
    std::vector<CRing2D<float>> regions;
    GenerateRing(&contours, std::vector<bool>(contours.size(), true), &regions, nullptr);
    int failed = 0;
    for (CRing2D<float>& ring : regions) {
        // The seams are built on the rims' turning; the surface triangles turn one fixed way, so
        // the rims must turn against them (in the picture, before y is turned up).
        PMOrient(&ring.ORim(), -1);
        for (int k = 0; k < ring.CountIRim(); ++k)
            PMOrient(&ring.IRim(k), -1);
        CRing3D<float> rims;
        std::vector<CPt3D<float>> tris;
        if (ImgTriangulateRing<float, float>(heights.data(), w, h, region, ring, &rims, &tris) == 0) {
            ++failed;
            continue;
        }
        auto flip = [h](std::vector<CPt3D<float>>* pts) {
            for (CPt3D<float>& q : *pts)
                q.y = float(h - 1) - q.y;
        };
        flip(&rims.ORim());
        for (int k = 0; k < rims.CountIRim(); ++k)
            flip(&rims.IRim(k));
        bal->box |= rims.BoundingCube();
        flip(&tris);
        bal->box |= BoundingCube(tris.data(), int(tris.size()));
        bal->rims.push_back(std::move(rims));
        bal->surfaces.push_back(std::move(tris));
    }
    if (failed > 0)
        report.Say(QOR_UI_TEXT(L"A region of the balloon could not be triangulated and is left out."));
    if (bal->surfaces.empty() || bal->box.IsEmpty()) {
        report.Say(QOR_UI_TEXT(L"The photo gives no shape to inflate."));
        return false;
    }
    return true;
}

bool DrawBalloon(const SPMParams& p, const SPMBalloon& bal, SPMFigure* fig)
{
    if (bal.surfaces.empty() || bal.box.IsEmpty())
        return false;
    fig->name = "PM_Model";
    const float c = float(p.m_balMX / (bal.box.x1 - bal.box.x0));
    const double k = p.m_balEX * c;
    auto front = [k](float z) { return float(z * k) + 0.1f; };
    auto back = [k](float z) { return -0.1f - float(z * k); };
    // The figure keeps its coordinates with the low mantissa byte cleared, which can make close
    // rim points one point and line up the corners of a thin face. Every piece is built from the
    // stored values: a face with a repeated corner is left out and a flat one split with its
    // neighbour, so the front, the back and the seam still meet edge for edge.
    auto at = [c](const CPt3D<float>& q, float depth) {
        return CPt3D<float>(PMStored(q.x * c), PMStored(q.y * c), PMStored(depth));
    };
    auto put = [fig](const CPt3D<float>& q) { fig->Vtx(q.x, q.y, q.z); };
    std::vector<SPMFace> faces;
    std::vector<unsigned char> rewritten;
    for (size_t i = 0; i < bal.surfaces.size(); ++i) {
        const std::vector<CPt3D<float>>& surf = bal.surfaces[i];
        const CRing3D<float>& rims = bal.rims[i];
        faces.clear();
        // The front: the points from the last to the first, its triangles in reverse order and
        // winding; then the mirrored back.
        for (size_t j = surf.size() / 3 * 3; j >= 3; j -= 3)
            faces.push_back({at(surf[j - 1], front(surf[j - 1].z)), at(surf[j - 2], front(surf[j - 2].z)),
                             at(surf[j - 3], front(surf[j - 3].z))});
        for (size_t j = 0; j + 2 < surf.size(); j += 3)
            faces.push_back({at(surf[j], back(surf[j].z)), at(surf[j + 1], back(surf[j + 1].z)),
                             at(surf[j + 2], back(surf[j + 2].z))});
        const size_t seamStart = faces.size();
        // A seam quad (q0, q1, q2, q3) as the scene splits it: (q0, q1, q2) and (q2, q3, q0).
        std::vector<const std::vector<CPt3D<float>>*> seamRims = {&rims.ORim()};
        for (int h = 0; h < rims.CountIRim(); ++h)
            seamRims.push_back(&rims.IRim(h));
        for (size_t r = 0; r < seamRims.size(); ++r) {
            const std::vector<CPt3D<float>>& rim = *seamRims[r];
            for (size_t j = 0; j < rim.size(); ++j) {
                const CPt3D<float>& P = rim[j];
                const CPt3D<float>& Q = rim[(j + 1) % rim.size()];
                const CPt3D<float> Pb = at(P, back(P.z)), Pf = at(P, front(P.z));
                const CPt3D<float> Qb = at(Q, back(Q.z)), Qf = at(Q, front(Q.z));
                // The outer seam runs from the back to the front at P, a hole's the other way.
                using SQuad = std::array<CPt3D<float>, 4>;
                const SQuad q = r == 0 ? SQuad{Pb, Pf, Qf, Qb} : SQuad{Pf, Pb, Qb, Qf};
                faces.push_back({q[0], q[1], q[2]});
                faces.push_back({q[2], q[3], q[0]});
            }
        }
        rewritten.assign(faces.size(), 0);
        for (size_t f : PMSplitFlatFaces(&faces))
            rewritten[f] = 1;
        // A seam quad stays a quad while both its halves stand as built.
        auto quadKept = [&](size_t f) {
            return !rewritten[f] && !rewritten[f + 1] && !PMRepeatedCorner(faces[f]) && !PMRepeatedCorner(faces[f + 1]);
        };
        fig->Begin(PMTriangles);
        for (size_t f = 0; f < faces.size(); ++f) {
            const bool loose = f < seamStart || !quadKept(seamStart + (f - seamStart) / 2 * 2);
            if (loose && !PMRepeatedCorner(faces[f]))
                for (const CPt3D<float>& q : faces[f])
                    put(q);
        }
        size_t f = seamStart;
        for (const std::vector<CPt3D<float>>* rim : seamRims) {
            bool begun = false;
            for (size_t j = 0; j < rim->size(); ++j, f += 2) {
                if (!quadKept(f))
                    continue;
                if (!begun)
                    fig->Begin(PMQuads);
                begun = true;
                put(faces[f][0]);
                put(faces[f][1]);
                put(faces[f][2]);
                put(faces[f + 1][1]);
            }
        }
    }
    return true;
}

std::vector<std::wstring> SaveBalloon(const CGLObject& scene, const std::wstring& folder, const std::wstring& photoName)
{
    return PMSaveScene(scene, folder, {photoName + L"_Balloon.stl"});
}

}  // namespace QOR
