#pragma once
// The balloon profile: from a template picture and up to two photos, the working images on one
// grid, and per region of the template's bright area its 3D ring and the triangles over the
// inflated height map, which the balloon shells draw from.
#include <vector>

#include "Display/FltImg.h"
#include "Geom2D/Rect.h"
#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"
#include "Mesh/Pt3D.h"
#include "Mesh/Ring3D.h"

namespace QOR {

struct SLithoBalloon {
    CFltImg m_blnTemplate;   // the template cut to its region and resized to the grid
    CFltImg m_blnPhoto1;     // the first photo mirrored; without photos the widened template mask
    CFltImg m_blnPhoto2;     // the second photo, or an unmirrored copy of the first
    std::vector<CRing3D<float>> m_blnRings;                     // (column, row, height) per region
    std::vector<std::vector<CPt3D<float>>> m_blnTriangles;      // three points per triangle, per region

    void Clear();
};

// Rebuilds the profile from the template, its selected region (m_templateRect), the photos and
// m_modelX, m_modelZ and m_resolution. The grid is m_modelX / m_resolution by m_modelZ /
// m_resolution cells, capped in rows (keeping the proportion) by the tallest working image. The
// profile is emptied first; a computation that cannot go on (no region, a template or photo too
// small or that cannot be cropped or resized, a grid below 2 x 2) says why through the report
// and returns false with the profile as far as it was filled (rings and triangles empty). Regions
// whose triangulation fails are left out.
bool CalcBln(const SLithoParams& p, const CFltImg& tmpl, const CRect<int>& templateRect,
             const std::vector<CFltImg>& photos, SLithoBalloon* out, const SLithoReport& report);

}  // namespace QOR
