// The curved shapes at the panel's defaults: each a closed solid facing outward, without a face as
// good as no area (doubled area below 1e-9 of its longest side squared); and the revolved shapes'
// solid base, whose rims of many points rounded to floats held runs of three exactly in line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Litho/Litho.h"
#include "Litho/Revolved.h"
#include "LithoTestUtil.h"

using namespace QOR;

namespace {

// The faces whose doubled area is below 1e-9 of the square of their longest side, in double
// from the float corners.
size_t FacesOfNoArea(const std::vector<float>& t)
{
    size_t count = 0;
    for (size_t i = 0; i + 8 < t.size(); i += 9) {
        double u[3], v[3], w[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = double(t[i + 3 + k]) - t[i + k];
            v[k] = double(t[i + 6 + k]) - t[i + k];
            w[k] = double(t[i + 6 + k]) - t[i + 3 + k];
        }
        const double cx = u[1] * v[2] - u[2] * v[1], cy = u[2] * v[0] - u[0] * v[2], cz = u[0] * v[1] - u[1] * v[0];
        auto len2 = [](const double* d) { return d[0] * d[0] + d[1] * d[1] + d[2] * d[2]; };
        if (std::sqrt(cx * cx + cy * cy + cz * cz) < 1e-9 * std::max({len2(u), len2(v), len2(w)}))
            ++count;
    }
    return count;
}

}  // namespace

TEST(CurvedDefaults, ClosedOutwardWithoutFacesOfNoArea)
{
    // Smooth with some detail, as a photo is; the faults lay in the rims, not the relief.
    const std::vector<CFltImg> photos{litho_test::Photo(48, 48, [](int x, int y) {
        return float(128 + 60 * std::sin(x * 0.05) * std::cos(y * 0.03) + 30 * std::sin((x + 2 * y) * 0.2));
    })};
    for (int shape : {LPArc, LPCylinder, LPCone, LPVase, LPSphere, LPSpiral}) {
        SCOPED_TRACE(shape);
        SLithoParams p;
        p.m_shape = shape;
        std::vector<std::string> messages;
        const SLithoReport report{[&](const std::string& m) { messages.push_back(m); }, {}};
        CNebFile doc;
        SLithoBuffers out;
        SLithoSphereState sphere;
        std::string arc;
        if (shape == LPArc)
            DrawArc(p, photos, &doc, &out, report);
        else if (shape == LPSphere)
            DrawSphere(p, photos, &sphere, &out, report);
        else if (shape == LPSpiral)
            DrawSpiral(p, photos, &arc, &out, report);
        else
            DrawRevo(p, photos, &out, report);
        EXPECT_TRUE(messages.empty()) << messages.front();
        ASSERT_TRUE(AddObject(&doc, &out, "LP_Model", true));
        const std::vector<float> t = litho_test::SceneTriangles(&doc);
        const solid_audit::SAudit audit = solid_audit::Audit(t, 4);
        EXPECT_TRUE(audit.Closed()) << audit.Describe();
        EXPECT_TRUE(audit.Outward()) << audit.Describe();
        EXPECT_EQ(FacesOfNoArea(t), 0u) << audit.Describe();
    }
}

TEST(CurvedDefaults, SolidBaseHasNoFaceOfNoArea)
{
    // The base's two discs and its wall for every column count a default shell can have (the
    // cylinder from the 512 x 512 camera photo had 1 such face at 0.1 mm and 2 at 0.001 mm).
    SLithoParams p;
    p.m_shape = LPCylinder;
    const double rOut = p.m_modelDiameter / 2, rIn = rOut - p.m_borderThick;
    size_t faces = 0, bad = 0;
    for (int n = 40; n <= 4000; n += 97) {
        SLithoBuffers out;
        DrawRevoBase(p, n, rIn, rOut, 0, 0, &out);
        CNebFile doc;
        ASSERT_TRUE(AddObject(&doc, &out, "LP_Base", true));
        const std::vector<float> t = litho_test::SceneTriangles(&doc);
        faces += t.size() / 9;
        bad += FacesOfNoArea(t);
    }
    EXPECT_GT(faces, 0u);
    EXPECT_EQ(bad, 0u);
}
