#pragma once
// Checks of triangle lists (nine floats per triangle) shared by the solid and basic-shape tests.
#include <vector>

#include "SolidAudit.h"

namespace scene_test {

// Six times the signed volume enclosed by the triangles (positive when they face outward).
inline double SignedVolume6(const std::vector<float>& t)
{
    double v = 0;
    for (size_t i = 0; i + 8 < t.size(); i += 9) {
        const double ax = t[i], ay = t[i + 1], az = t[i + 2];
        const double bx = t[i + 3], by = t[i + 4], bz = t[i + 5];
        const double cx = t[i + 6], cy = t[i + 7], cz = t[i + 8];
        v += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return v;
}

// True when every directed edge a->b is matched by exactly one b->a (vertices compared exactly):
// the surface is closed and consistently wound.
inline bool EdgesSharedTwice(const std::vector<float>& t)
{
    const solid_audit::SAudit a = solid_audit::Audit(t, 0);
    return a.unpaired == 0 && a.nonFinite == 0;
}

}  // namespace scene_test
