// The facet normals of every STL writer of the system: unit length, pointing the way the cross
// product of the stored corners points, (0, 0, 0) for a facet without area.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FigureDoc.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Geom2D/Ring2D.h"
#include "Mesh/RingStl.h"
#include "Mesh/StlFile.h"
#include "Mesh/TriMesh.h"
#include "Scene/Axis.h"
#include "Scene/Plate.h"
#include "Shape/DispMgr.h"

using namespace QOR;

namespace {

// A tetrahedron of edge 3 (cross products of length up to 9), outward, as a triangle soup.
std::vector<float> Tetrahedron()
{
    const float a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {0, 3, 0}, d[3] = {0, 0, 3};
    std::vector<float> tri;
    for (const float* f : {a, c, b, a, b, d, a, d, c, b, c, d})
        tri.insert(tri.end(), f, f + 3);
    return tri;
}

std::vector<CPt2D<double>> Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A plate figure of one 3 x 2 rectangle, t = 1.5 (X in drawing order, counts as index floats).
CNebFile PlateFigure()
{
    const std::vector<float> x = {0, 0, 0, 3, 0, 0, 3, 0, 2, 0, 0, 2};
    const std::vector<float> y = {1.5f, IndexToFloat(1), IndexToFloat(4)};
    return scene_test::FloatFigure(NebPlate, x, y, {'P', 0});
}

struct SFacetCheck {
    int facets = 0;
    int degenerate = 0;
    int bad = 0;         // not unit length, or not along the cross product
    int badZero = 0;     // a degenerate facet with another normal than (0, 0, 0)
};

SFacetCheck CheckFacets(const std::string& bytes)
{
    SFacetCheck out;
    if (bytes.size() < 84)
        return out;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    if (bytes.size() != 84 + 50ull * count)
        return out;
    for (uint32_t i = 0; i < count; ++i) {
        float rec[12];
        std::memcpy(rec, bytes.data() + 84 + 50ull * i, sizeof rec);
        const float* n = rec;
        const float* c = rec + 3;
        const double ux = double(c[3]) - c[0], uy = double(c[4]) - c[1], uz = double(c[5]) - c[2];
        const double wx = double(c[6]) - c[0], wy = double(c[7]) - c[1], wz = double(c[8]) - c[2];
        const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
        const double clen = std::sqrt(cx * cx + cy * cy + cz * cz);
        ++out.facets;
        if (clen == 0) {
            ++out.degenerate;
            if (n[0] != 0 || n[1] != 0 || n[2] != 0)
                ++out.badZero;
            continue;
        }
        const double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        const double along = (n[0] * cx + n[1] * cy + n[2] * cz) / clen;
        // Three float roundings of components below 1.
        if (std::fabs(len - 1) > 4 * std::numeric_limits<float>::epsilon() ||
            along < 1 - 4 * std::numeric_limits<float>::epsilon())
            ++out.bad;
    }
    return out;
}

}  // namespace

TEST(StlNormal, EveryWriterStoresUnitNormalsAlongTheCrossProduct)
{
    SColorTable::Initialize();
    QOR::Test::TempFolder folder("stl-normals");
    ASSERT_TRUE(folder.Ok());

    std::vector<float> soup = Tetrahedron();
    // Two facets without area: a repeated corner, and three corners on one line.
    const float flat[18] = {1, 1, 1, 1, 1, 1, 5, 5, 5, 0, 0, 0, 1, 2, 3, 2, 4, 6};
    soup.insert(soup.end(), flat, flat + 18);
    const std::vector<float> tetra = Tetrahedron();
    CMesh<float> meshF;
    ASSERT_TRUE(meshF.SetMesh(tetra.data(), int(tetra.size()), nullptr));
    const std::vector<double> tetraD(tetra.begin(), tetra.end());
    CMesh<double> meshD;
    ASSERT_TRUE(meshD.SetMesh(tetraD.data(), int(tetraD.size()), nullptr));
    CRing2D<double> holed(Square(0, 0, 10, 10));
    holed.AddIRim(Square(3, 3, 6, 7));
    const CRing2D<float> squareF(std::vector<CPt2D<float>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    CDispMgr drawing;
    drawing.SetCanvSize(50, 50);
    drawing.AddRect(CRect<double>(0, 0, 10, 10), SColor(0, 0, 0), true);
    drawing.AddCircle(CCircle<double>(30, 30, 5), SColor(0, 0, 0), true);
    const CNebFile plateDoc = PlateFigure();
    CPlate plate;
    ASSERT_TRUE(plate.Read(0, plateDoc));

    struct Case {
        const char* name;
        int degenerate;   // facets without area the writer was given
        std::function<bool(const std::wstring&)> write;
    };
    const Case cases[] = {
        {"triangle soup", 2, [&](const std::wstring& p) { return SaveSTL(p.c_str(), soup.data(), int(soup.size())); }},
        {"float mesh", 0, [&](const std::wstring& p) { return meshF.SaveSTL(p.c_str()); }},
        {"double mesh", 0, [&](const std::wstring& p) { return meshD.SaveSTL(p.c_str()); }},
        {"double regions", 0, [&](const std::wstring& p) { return SaveRingSTL(p.c_str(), &holed, 1, 2.0, false); }},
        {"double regions turned", 0,
         [&](const std::wstring& p) { return SaveRingSTL(p.c_str(), &holed, 1, 2.0, true); }},
        {"float regions turned", 0,
         [&](const std::wstring& p) { return SaveRingSTL(p.c_str(), &squareF, 1, 0.75f, true); }},
        {"drawing", 0, [&](const std::wstring& p) { return drawing.SaveSTL(p.c_str(), 3); }},
        {"plate", 0, [&](const std::wstring& p) { return plate.SaveSTL(p.c_str()); }},
        {"scene", 0,
         [&](const std::wstring& p) {
             CAxis root;
             root.AddChild(plate.Clone());
             return root.SaveSTL(p.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder.WPath(std::string(c.name) + ".stl");
        ASSERT_TRUE(c.write(path));
        const SFacetCheck check = CheckFacets(QOR::Test::ReadBytes(path));
        EXPECT_GT(check.facets, 0);
        EXPECT_EQ(check.degenerate, c.degenerate);
        EXPECT_EQ(check.bad, 0);
        EXPECT_EQ(check.badZero, 0);
    }
}

TEST(StlNormal, FacetNormalFromTheFloatCorners)
{
    struct Case {
        float c[9];
        float n[3];
    };
    const float big = 3e38f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 1}},              // area 2: the length is not kept
        {{0, 0, 0, 0, 2, 0, 2, 0, 0}, {0, 0, -1}},             // the corner order gives the direction
        {{0, 0, 0, 0, 0, 1e-20f, 0, 1e-20f, 0}, {-1, 0, 0}},   // tiny but not degenerate
        {{-big, 0, 0, big, 0, 0, 0, big, 0}, {0, 0, 1}},       // the float cross product would overflow
        {{1, 1, 1, 1, 1, 1, 5, 5, 5}, {0, 0, 0}},              // a repeated corner
        {{0, 0, 0, 1, 2, 3, 2, 4, 6}, {0, 0, 0}},              // corners on one line
        {{0, 0, 0, nan, 0, 0, 0, 1, 0}, {0, 0, 0}},            // no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c[3] << ' ' << c.c[4] << ' ' << c.c[5]);
        float n[3] = {7, 7, 7};
        StlFacetNormal(c.c, n);
        EXPECT_EQ(n[0], c.n[0]);
        EXPECT_EQ(n[1], c.n[1]);
        EXPECT_EQ(n[2], c.n[2]);
    }
    // A slanted facet: (1, 1, 1) / sqrt(3) rounded once to float.
    const float slant[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float n[3];
    StlFacetNormal(slant, n);
    const float third = float(1 / std::sqrt(3.0));
    EXPECT_EQ(n[0], third);
    EXPECT_EQ(n[1], third);
    EXPECT_EQ(n[2], third);
}
