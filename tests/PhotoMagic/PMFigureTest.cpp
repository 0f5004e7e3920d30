#include <vector>

#include <gtest/gtest.h>

#include "PMTestSupport.h"
#include "PhotoMagic/PMFigure.h"

using namespace QOR;
using namespace pm_test;

namespace {

// A prism over the rim (counter-clockwise in x and depth) from height 0 to h, faces outward, as
// the generators write one: the top as the given triangles (index triples into the rim, turning
// as it does), the walls as quads, the bottom as a polygon.
SPMFigure Prism(const std::vector<CPt2D<float>>& rim, const std::vector<int>& top, float h)
{
    SPMFigure f;
    f.Begin(PMTriangles);
    for (size_t t = 0; t + 2 < top.size(); t += 3)
        for (size_t k : {t + 2, t + 1, t}) {
            const CPt2D<float>& q = rim[size_t(top[k])];
            f.Vtx(q.x, h, q.y);
        }
    f.Begin(PMQuads);
    for (size_t i = 0; i < rim.size(); ++i) {
        const CPt2D<float>& a = rim[i];
        const CPt2D<float>& b = rim[(i + 1) % rim.size()];
        f.Vtx(a.x, 0, a.y);
        f.Vtx(a.x, h, a.y);
        f.Vtx(b.x, h, b.y);
        f.Vtx(b.x, 0, b.y);
    }
    f.Begin(PMPolygon);
    for (const CPt2D<float>& q : rim)
        f.Vtx(q.x, 0, q.y);
    return f;
}

}  // namespace

// Storing may make two rim points one, or line up a thin face's corners. The solid rewritten in
// stored coordinates stays closed without a face of zero area, and every primitive whose faces
// stand as built keeps its code.
TEST(PMFigure, StoredSolidStaysClosedWithoutDegenerateFaces)
{
    // Near 60 floats lie 2^-18 apart and stored ones 2^-10: 60.0000038 and 60.0000076 are one
    // value once stored, and the bump of 2^-17 above 100 is gone.
    const float near = 60.0000038f, nearer = 60.0000076f, bump = 100.0000076f;
    struct Case {
        const char* what;
        std::vector<CPt2D<float>> rim;
        std::vector<int> top;
        bool rewritten;
    };
    const Case cases[] = {
        {"nothing to change", {{10, 10}, {100, 10}, {100, 100}, {10, 100}}, {0, 1, 2, 0, 2, 3}, false},
        {"two rim points one", {{10, 10}, {100, 10}, {100, near}, {100, nearer}, {100, 100}, {10, 100}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}, true},
        {"a face in line", {{10, 10}, {100, 10}, {100, 100}, {55, bump}, {10, 100}}, {0, 1, 2, 0, 2, 4, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SPMFigure> figures = {SPMFigure(), Prism(c.rim, c.top, 20)};
        figures[0].type = NebPlate;   // another figure type, left as it is
        figures[0].x = {1.0000001f, 2, 3};
        const SPMFigure before = figures[1];
        PMStoreSolid(&figures, 0);
        EXPECT_EQ(figures[0].x, (std::vector<float>{1.0000001f, 2, 3}));
        const SPMFigure& f = figures[1];
        if (!c.rewritten) {
            EXPECT_EQ(f.x, before.x);
            EXPECT_EQ(f.y, before.y);
            EXPECT_EQ(f.z, before.z);
        } else {
            EXPECT_NE(f.x, before.x);
        }
        // The walls that stand as built stay quads, and the bottom a polygon.
        EXPECT_EQ(f.z[1], float(PMQuads));
        EXPECT_EQ(f.z[2], float(PMPolygon));
        std::vector<SPMFigure> solid = {f};
        SPMScene scene(solid);
        const solid_audit::SAudit a = solid_audit::Audit(scene.tri);
        EXPECT_TRUE(a.Closed()) << a.Describe();
        EXPECT_TRUE(a.Clean()) << a.Describe();
        EXPECT_TRUE(a.Outward()) << a.Describe();
        EXPECT_NEAR(a.volume, 90 * 90 * 20, 1);
    }
}
