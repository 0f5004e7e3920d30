#include "ExternalTools.h"
#include "TempFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace QOR::Test {
namespace {

// A binary STL of the unit cube, outward, leaving out the last `missing` facets.
void WriteCubeSTL(const std::filesystem::path& path, int missing, bool inward)
{
    const float v[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::ofstream out(path, std::ios::binary);
    const char header[80] = {};
    out.write(header, 80);
    const uint32_t count = 12 - missing;
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (uint32_t i = 0; i < count; ++i) {
        const float normal[3] = {};
        out.write(reinterpret_cast<const char*>(normal), 12);
        for (int k = 0; k < 3; ++k)
            out.write(reinterpret_cast<const char*>(v[f[i][inward ? 2 - k : k]]), 12);
        const uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

TEST(ExternalTools, AdmeshTellsClosedOutwardSolids)
{
    if (!HaveTool(kAdmeshProbe))
        GTEST_SKIP() << "admesh is not installed";
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    struct Case { int missing; bool inward; bool closed; };
    const Case cases[] = {{0, false, true}, {1, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.missing << " missing, inward " << c.inward);
        const auto path = folder.path / "cube.stl";
        WriteCubeSTL(path, c.missing, c.inward);
        const SAdmeshReport r = CheckSTL(path);
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.facets, 12 - c.missing);
        EXPECT_EQ(r.Closed(), c.closed);
        if (c.closed) {
            EXPECT_NEAR(r.volume, 1.0, 1e-6);
        }
    }
}

}  // namespace
}  // namespace QOR::Test
