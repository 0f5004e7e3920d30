// The CAD shapes of the sweep are what they claim: closed, outward, without faces of next to no
// area, each of the bodies it names.
#include <gtest/gtest.h>

#include "Solids/CadShapes.h"
#include "SolidAudit.h"

TEST(CadShapes, AreClosedOutwardSolids)
{
    struct Case {
        const char* name;
        int bodies;
    };
    const Case cases[] = {{"hammer", 2}, {"auger", 1}, {"small spur gear", 1}, {"spur gear", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& shapes = solids::CadShapes();
        const auto it = std::find_if(shapes.begin(), shapes.end(), [&](const solids::SRealShape& s) { return s.name == c.name; });
        ASSERT_NE(it, shapes.end());
        const solid_audit::SAudit a = solid_audit::Audit(it->tri);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.thin == 0 && a.Outward()) << a.Describe();
        EXPECT_EQ(a.Bodies(), c.bodies);
    }
}
