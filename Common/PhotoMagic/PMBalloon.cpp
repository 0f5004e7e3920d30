#include "PhotoMagic/PMBalloon.h"

#include "Display/FltImg.h"
#include "Filter/Resize.h"
#include "Foundation/Binder.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Triangulate.h"
#include "Image/ImgStatistics.h"
#include "PhotoMagic/PMGeometry.h"
#include "Segment/Balloon.h"
#include "Segment/BoundaryTrace.h"
#include "Segment/TriangulateRing.h"

#include <algorithm>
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
    // An outline without area (a pixel-wide hole traces as two points) has nothing to inflate:
    // its seam alone would be a flat shell without volume.
    contours.erase(std::remove_if(contours.begin(), contours.end(),
                                  [](const std::vector<CPt2D<float>>& c) { return !(Area2(c.data(), int(c.size())) != 0); }),
                   contours.end());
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
    auto put = [&](const CPt3D<float>& q, float depth) { fig->Vtx(q.x * c, q.y * c, depth); };
    for (size_t i = 0; i < bal.surfaces.size(); ++i) {
        const std::vector<CPt3D<float>>& surf = bal.surfaces[i];
        fig->Begin(PMTriangles);
        for (size_t j = surf.size(); j-- > 0;)
            put(surf[j], front(surf[j].z));
        for (const CPt3D<float>& q : surf)
            put(q, back(q.z));
        const CRing3D<float>& rims = bal.rims[i];
        auto seam = [&](const std::vector<CPt3D<float>>& rim, bool outer) {
            if (rim.empty())
                return;
            fig->Begin(PMQuads);
            for (size_t j = 0; j < rim.size(); ++j) {
                const CPt3D<float>& P = rim[j];
                const CPt3D<float>& Q = rim[(j + 1) % rim.size()];
                if (outer) {
                    put(P, back(P.z));
                    put(P, front(P.z));
                    put(Q, front(Q.z));
                    put(Q, back(Q.z));
                } else {
                    put(P, front(P.z));
                    put(P, back(P.z));
                    put(Q, back(Q.z));
                    put(Q, front(Q.z));
                }
            }
        };
        seam(rims.ORim(), true);
        for (int h = 0; h < rims.CountIRim(); ++h)
            seam(rims.IRim(h), false);
    }
    return true;
}

std::vector<std::wstring> SaveBalloon(const CGLObject& scene, const std::wstring& folder, const std::wstring& photoName)
{
    return PMSaveScene(scene, folder, {photoName + L"_Balloon.stl"});
}

}  // namespace QOR
