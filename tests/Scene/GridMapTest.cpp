// Height maps and polar maps: reading, normals, colour indices, their triangle, point, STL,
// OBJ and DXF output, and their drawing in a headless context.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Mesh/StlFile.h"
#include "Scene/HeightMap.h"
#include "Scene/PolarMap.h"
#include "Scene/VertexFB.h"
#include "Shape/Dxf.h"
#include "Shape/GLContext.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"

using namespace QOR;

namespace {

constexpr float kPiF = 3.14159265f;

// A document holding one figure of the type made of the three float blocks and the colours.
CNebFile GridDoc(ENebType type, const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z,
                 const std::vector<SColor>& colours = {})
{
    CNebFile doc;
    EXPECT_TRUE((doc.ReadBuffer<float, float, float>(type, x.data(), int(x.size()), y.data(), int(y.size()),
                                                     z.data(), int(z.size()),
                                                     colours.empty() ? nullptr : colours.data(),
                                                     int(colours.size()))));
    return doc;
}

// A height map of nU x nV points over x = 0, 1, ... and z = 0, 1, ... with heights h(iu, iv).
template <class F>
CNebFile HeightDoc(int nU, int nV, F h)
{
    std::vector<float> x(nU), z(nV), y;
    for (int iu = 0; iu < nU; ++iu)
        x[iu] = float(iu);
    for (int iv = 0; iv < nV; ++iv) {
        z[iv] = float(iv);
        for (int iu = 0; iu < nU; ++iu)
            y.push_back(h(iu, iv));
    }
    return GridDoc(NebHeightMap, x, y, z);
}

CNebFile FlatDoc(int nU, int nV)
{
    return HeightDoc(nU, nV, [](int, int) { return 0.0f; });
}

// A closed sphere of radius r as a polar map: angles 0 .. 2 pi inclusive, poles of radius 0.
CNebFile SphereDoc(int angles, int heights, float r)
{
    std::vector<float> a(angles), h(heights), rad;
    for (int iu = 0; iu < angles; ++iu)
        a[iu] = 2 * kPiF * float(iu) / float(angles - 1);
    for (int iv = 0; iv < heights; ++iv) {
        const float phi = -kPiF / 2 + kPiF * float(iv) / float(heights - 1);
        h[iv] = r * std::sin(phi);
        const float ring = iv == 0 || iv == heights - 1 ? 0.0f : r * std::cos(phi);
        for (int iu = 0; iu < angles; ++iu)
            rad.push_back(ring);
    }
    return GridDoc(NebPolarMap, a, h, rad);
}

void SetSample(CNebFile* doc, int s)
{
    doc->GetInfo(0).nSample = s;
}

class GridMapTest : public ::testing::Test {
protected:
    void SetUp() override { SColorTable::Initialize(); }
};

// The DXF entities wrapped into a drawing and read back by the program's own reader.
struct SDxfRead {
    std::vector<CShape*> shapes;
    bool ok = false;
    ~SDxfRead()
    {
        for (CShape* s : shapes)
            delete s;
    }
};

void ReadEntities(const std::string& entities, SDxfRead* out)
{
    QOR::Test::TempFolder folder("gridmap");
    ASSERT_TRUE(folder.Ok());
    {
        std::ofstream f(folder.Path("grid.dxf"));
        f << "0\nSECTION\n2\nENTITIES\n" << entities << "0\nENDSEC\n0\nEOF\n";
    }
    CDxf dxf;
    out->ok = dxf.Read(folder.WPath("grid.dxf").c_str(), false, false, false, false, &out->shapes);
}

}  // namespace

TEST_F(GridMapTest, HeightMapReadChecksTheGrid)
{
    std::vector<float> y(12, 1.0f);
    CNebFile good = GridDoc(NebHeightMap, {0, 1, 2, 3}, y, {0, 1, 2});
    CNebFile bad = GridDoc(NebHeightMap, {0, 1, 2, 3}, y, {0, 1, 2, 3});
    CNebFile curve = GridDoc(NebCurve, {0, 1, 2, 3}, y, {0, 1, 2});
    CNebFile empty = GridDoc(NebHeightMap, {0, 1}, {}, {0, 1});
    CHeightMap map;
    EXPECT_TRUE(map.Read(0, good));
    EXPECT_EQ(map.GridU(), 4);
    EXPECT_EQ(map.GridV(), 3);
    EXPECT_FALSE(CHeightMap().Read(0, bad));
    EXPECT_FALSE(CHeightMap().Read(0, curve));
    EXPECT_FALSE(CHeightMap().Read(0, empty));
    EXPECT_FALSE(CHeightMap().Read(1, good));
    EXPECT_FALSE(CHeightMap().Read(-1, good));
}

TEST_F(GridMapTest, HeightMapLimitsColourIndicesAndTrueColours)
{
    // All heights equal: the y range is widened by 0.5 each way and every index is 128.
    CNebFile flat = HeightDoc(3, 2, [](int, int) { return 2.0f; });
    CHeightMap map;
    ASSERT_TRUE(map.Read(0, flat));
    const float* lim = map.GetLimits();
    EXPECT_EQ(lim[2], 1.5f);
    EXPECT_EQ(lim[3], 2.5f);
    EXPECT_EQ(lim[0], 0.0f);
    EXPECT_EQ(lim[1], 2.0f);
    for (unsigned char idx : map.GetColorIdx())
        EXPECT_EQ(idx, 128);

    // Heights 0 .. 10: indices follow the height, (h - 0) * 255 / 10 + 0.5 truncated.
    CNebFile ramp = HeightDoc(11, 1, [](int iu, int) { return float(iu); });
    ASSERT_TRUE(map.Read(0, ramp));
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(map.GetColorIdx()[k], int(float(k) * 255.0f / 10.0f + 0.5f)) << k;
    float lo = 0, hi = 0;
    map.GetMinMax(&lo, &hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 10.0f);

    // A true-colour block one colour short is dropped; the true-colour schemes go solid.
    std::vector<SColor> colours(5, SColor(1, 2, 3));
    CNebFile short1 = GridDoc(NebHeightMap, {0, 1, 2}, std::vector<float>(6, 0.0f), {0, 1}, colours);
    short1.GetInfo(0).nSurfColorTable = -2;
    short1.GetInfo(0).nEdgeColorTable = -2;
    ASSERT_TRUE(map.Read(0, short1));
    EXPECT_EQ(map.GetSurfColorTable(), -1);
    EXPECT_EQ(map.GetEdgeColorTable(), -1);
    colours.push_back(SColor(1, 2, 3));
    CNebFile full = GridDoc(NebHeightMap, {0, 1, 2}, std::vector<float>(6, 0.0f), {0, 1}, colours);
    full.GetInfo(0).nSurfColorTable = -2;
    ASSERT_TRUE(map.Read(0, full));
    EXPECT_EQ(map.GetSurfColorTable(), -2);
}

TEST_F(GridMapTest, NormalsOfTheSampledCells)
{
    // A flat grid of unit cells: the diagonals' cross product points up with twice the cell area.
    CNebFile doc = FlatDoc(10, 9);
    SetSample(&doc, 4);
    CHeightMap map;
    ASSERT_TRUE(map.Read(0, doc));
    const std::vector<CPt3D<float>>& n = map.GetNormals();
    ASSERT_EQ(n.size(), 90u);
    auto at = [&](int iu, int iv) { return n[size_t(iv) * 10 + size_t(iu)]; };
    // Sampled cells of 4 x 4 units: length 2 * 16.
    for (int iv : {0, 4, 8})
        for (int iu : {0, 4, 8})
            EXPECT_EQ(at(iu, iv), CPt3D<float>(0, 32, 0)) << iu << " " << iv;
    // Points off the samples carry nothing.
    EXPECT_EQ(at(9, 0), CPt3D<float>(0, 0, 0));
    EXPECT_EQ(at(1, 1), CPt3D<float>(0, 0, 0));

    // A slope along x: the last sample column and row copy their neighbours.
    CNebFile slope = HeightDoc(10, 9, [](int iu, int iv) { return float(iu * iu + iv); });
    SetSample(&slope, 4);
    ASSERT_TRUE(map.Read(0, slope));
    EXPECT_EQ(at(8, 0), at(4, 0));
    EXPECT_EQ(at(8, 4), at(4, 4));
    EXPECT_EQ(at(0, 8), at(0, 4));
    EXPECT_EQ(at(8, 8), at(8, 4));
    EXPECT_NE(at(0, 0), at(4, 0));

    // A change of Sample recomputes them; Sample 0 or below counts as 1.
    SetSample(&slope, 0);
    ASSERT_TRUE(map.Update(0, slope));
    EXPECT_EQ(map.GetSample(), 1);
    EXPECT_NE(at(1, 1), CPt3D<float>(0, 0, 0));
    EXPECT_FALSE(map.Update(3, slope));
    EXPECT_EQ(map.GetSample(), 1);

    // A step that reaches the rows computes nothing.
    SetSample(&doc, 9);
    ASSERT_TRUE(map.Read(0, doc));
    for (const CPt3D<float>& v : map.GetNormals())
        EXPECT_EQ(v, CPt3D<float>(0, 0, 0));
}

TEST_F(GridMapTest, PolarMapPointsRangeAndNormals)
{
    CNebFile doc = GridDoc(NebPolarMap, {0, kPiF / 2, kPiF, 3 * kPiF / 2}, {0}, {1, 1, 1, 1});
    CPolarMap map;
    ASSERT_TRUE(map.Read(0, doc));
    EXPECT_EQ(map.GridU(), 4);
    EXPECT_EQ(map.GridV(), 1);
    const CPt3D<float> expected[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (int iu = 0; iu < 4; ++iu) {
        const CPt3D<float> p = map.GridPoint(iu, 0);
        EXPECT_NEAR(p.x, expected[iu].x, 1e-6f);
        EXPECT_NEAR(p.y, expected[iu].y, 1e-6f);
        EXPECT_NEAR(p.z, expected[iu].z, 1e-6f);
    }
    // Equal radii: range r .. r + 1 and index 0; the colour bar shows radii.
    float lo = 0, hi = 0;
    map.GetMinMax(&lo, &hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 2.0f);
    for (unsigned char idx : map.GetColorIdx())
        EXPECT_EQ(idx, 0);

    // A second read starts again from the document.
    const CPt3D<float> before = map.GridPoint(1, 0);
    ASSERT_TRUE(map.Read(0, doc));
    EXPECT_EQ(map.GridPoint(1, 0), before);

    // Radius counts other than angles x heights fail; colours per row only are dropped.
    EXPECT_FALSE(CPolarMap().Read(0, GridDoc(NebPolarMap, {0, 1}, {0, 1}, {1, 1, 1})));
    EXPECT_FALSE(CPolarMap().Read(0, GridDoc(NebHeightMap, {0, 1}, {0, 1}, {1, 1})));
    CNebFile rows = GridDoc(NebPolarMap, {0, 1}, {0, 1}, {1, 2, 3, 4}, {SColor(9, 9, 9), SColor(9, 9, 9)});
    rows.GetInfo(0).nPointColorTable = -2;
    ASSERT_TRUE(map.Read(0, rows));
    EXPECT_EQ(map.GetPointColorTable(), -1);
    map.GetMinMax(&lo, &hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 4.0f);
    EXPECT_EQ(map.GetColorIdx()[3], 255);
    EXPECT_EQ(map.GetLimits()[2], 0.0f);  // y limits are the heights
    EXPECT_EQ(map.GetLimits()[3], 1.0f);

    // Angles and heights increasing: the normals point away from the axis.
    CNebFile cyl = GridDoc(NebPolarMap, {0, 0.5f, 1.0f}, {0, 1}, {2, 2, 2, 2, 2, 2});
    ASSERT_TRUE(map.Read(0, cyl));
    for (int iu = 0; iu < 3; ++iu) {
        const CPt3D<float> p = map.GridPoint(iu, 0), n = map.GetNormals()[size_t(iu)];
        EXPECT_GT(p.x * n.x + p.z * n.z, 0) << iu;
    }
}

TEST_F(GridMapTest, TrianglesPointsAndCounts)
{
    // 2 x 2 grid: (X0, Z0, Y0), (X1, Z0, Y1), (X0, Z1, Y2) and (X1, Z0, Y1), (X1, Z1, Y3), (X0, Z1, Y2).
    CNebFile doc = GridDoc(NebHeightMap, {1, 2}, {10, 11, 12, 13}, {5, 7});
    CHeightMap map;
    ASSERT_TRUE(map.Read(0, doc));
    std::vector<float> tri;
    std::vector<SColor> col(3);
    EXPECT_EQ(map.GetTri(&tri, &col), 18);
    EXPECT_TRUE(col.empty());
    EXPECT_EQ(tri, (std::vector<float>{1, 5, 10, 2, 5, 11, 1, 7, 12, 2, 5, 11, 2, 7, 13, 1, 7, 12}));
    EXPECT_EQ(map.GetNumTri(), 2);
    std::vector<CPt3D<float>> pts;
    EXPECT_EQ(map.GetPtc(&pts), 4);
    EXPECT_EQ(pts[3], CPt3D<float>(2, 7, 13));

    // One row or one column: no triangles.
    for (auto [x, z] : {std::pair<std::vector<float>, std::vector<float>>{{0, 1, 2}, {0}},
                        std::pair<std::vector<float>, std::vector<float>>{{0}, {0, 1, 2}}}) {
        CNebFile line = GridDoc(NebHeightMap, x, {1, 2, 3}, z);
        ASSERT_TRUE(map.Read(0, line));
        EXPECT_EQ(map.GetTri(&tri, nullptr), 0);
        EXPECT_TRUE(tri.empty());
        EXPECT_EQ(map.GetNumTri(), 0);
        std::ostringstream obj;
        map.WriteOBJ(obj);
        EXPECT_EQ(obj.str().find('f'), std::string::npos);
    }

    // Every grid cell, whatever the Sample setting; the triangles face up (+z of the output).
    CNebFile nine = HeightDoc(3, 3, [](int iu, int iv) { return float(iu + 2 * iv); });
    SetSample(&nine, 2);
    ASSERT_TRUE(map.Read(0, nine));
    ASSERT_EQ(map.GetTri(&tri, nullptr), 8 * 9);
    for (size_t t = 0; t < tri.size(); t += 9) {
        const CPt3D<float> a(tri[t], tri[t + 1], tri[t + 2]), b(tri[t + 3], tri[t + 4], tri[t + 5]),
            c(tri[t + 6], tri[t + 7], tri[t + 8]);
        const CPt3D<float> u = b - a, v = c - a;
        EXPECT_GT(u.x * v.y - u.y * v.x, 0) << t / 9;
    }

    // Polar output puts the height last.
    CPolarMap polar;
    ASSERT_TRUE(polar.Read(0, GridDoc(NebPolarMap, {0}, {5}, {1})));
    EXPECT_EQ(polar.GetPtc(&pts), 1);
    EXPECT_EQ(pts[0], CPt3D<float>(1, 0, 5));
    std::ostringstream ptc;
    polar.WritePtc(ptc);
    EXPECT_EQ(ptc.str(), "1 0 5\n");
}

TEST_F(GridMapTest, ObjLines)
{
    CNebFile doc = GridDoc(NebHeightMap, {1, 2}, {10, 11, 12, 13}, {5, 7});
    CHeightMap map;
    ASSERT_TRUE(map.Read(0, doc));
    std::ostringstream plain;
    plain.precision(4);
    map.WriteOBJ(plain);
    EXPECT_EQ(plain.str(), "v 1 5 10\nv 2 5 11\nv 1 7 12\nv 2 7 13\nf -1 -2 -4 -3\n");

    const std::vector<SColor> colours = {{128, 0, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    CNebFile coloured = GridDoc(NebHeightMap, {1, 2}, {10.5f, 11, 12, 13}, {5, 7}, colours);
    ASSERT_TRUE(map.Read(0, coloured));
    std::ostringstream obj;
    obj.precision(4);
    map.WriteOBJ(obj);
    std::istringstream lines(obj.str());
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "v 1 5 10.5 0.502 0.000 1.000 ");
    // The stream keeps its own notation and precision.
    EXPECT_EQ(obj.precision(), 4);
    EXPECT_FALSE(obj.flags() & std::ios::fixed);

    // 3 x 2 grid: faces listed from the last cell backwards, each facing like the triangles.
    CNebFile wide = FlatDoc(3, 2);
    ASSERT_TRUE(map.Read(0, wide));
    std::ostringstream faces;
    map.WriteOBJ(faces);
    EXPECT_NE(faces.str().find("f -1 -2 -5 -4\nf -2 -3 -6 -5\n"), std::string::npos);
}

TEST_F(GridMapTest, StlOfAClosedPolarMapIsClosedAndOutward)
{
    const float r = 2;
    CNebFile doc = SphereDoc(33, 17, r);
    CPolarMap map;
    ASSERT_TRUE(map.Read(0, doc));
    QOR::Test::TempFolder folder("gridstl");
    ASSERT_TRUE(folder.Ok());
    {
        std::ofstream f(folder.Path("s.stl"), std::ios::binary);
        const char header[80] = {};
        f.write(header, 80);
        const uint32_t n = uint32_t(map.GetNumTri());
        f.write(reinterpret_cast<const char*>(&n), 4);
        map.WriteSTL(f);
    }
    std::vector<float> tri;
    ASSERT_TRUE(ReadSTL(folder.WPath("s.stl").c_str(), &tri));
    ASSERT_EQ(tri.size(), size_t(map.GetNumTri()) * 9);
    EXPECT_EQ(map.GetNumTri(), 2 * 32 * 16);

    // Corners welded within 1e-4 (the seam's cos 2 pi is not exactly cos 0); triangles that
    // collapse at the poles dropped; every remaining edge must meet its reverse exactly once.
    std::map<std::tuple<long, long, long>, int> ids;
    auto id = [&](size_t i) {
        const auto key = std::make_tuple(std::lround(tri[i] * 1e4), std::lround(tri[i + 1] * 1e4),
                                         std::lround(tri[i + 2] * 1e4));
        return ids.emplace(key, int(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    double volume = 0;
    for (size_t t = 0; t < tri.size(); t += 9) {
        const int a = id(t), b = id(t + 3), c = id(t + 6);
        const double ax = tri[t], ay = tri[t + 1], az = tri[t + 2], bx = tri[t + 3], by = tri[t + 4],
                     bz = tri[t + 5], cx = tri[t + 6], cy = tri[t + 7], cz = tri[t + 8];
        volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6;
        if (a == b || b == c || a == c)
            continue;
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
    }
    for (const auto& [e, count] : edges) {
        EXPECT_EQ(count, 1);
        const auto back = edges.find({e.second, e.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << e.first << " " << e.second;
    }
    // Outward: the signed volume is positive, near the sphere's.
    const double sphere = 4.0 / 3.0 * 3.14159265358979 * r * r * r;
    EXPECT_GT(volume, 0.9 * sphere);
    EXPECT_LT(volume, sphere);
}

TEST_F(GridMapTest, DxfWireframeReadsBack)
{
    // 3 x 3 points, Sample 2: only points 0 and 2 of rows and columns 0 and 2.
    CNebFile doc = HeightDoc(3, 3, [](int iu, int iv) { return float(10 * iv + iu); });
    SetSample(&doc, 2);
    SNebInfo& info = doc.GetInfo(0);
    info.nEdgeColorTable = -1;
    info.edgeRGB[0] = 1;
    info.edgeRGB[1] = info.edgeRGB[2] = 0;
    CHeightMap map;
    ASSERT_TRUE(map.Read(0, doc));
    std::ostringstream solid;
    map.WriteDXF(solid);
    {
        SDxfRead r;
        ReadEntities(solid.str(), &r);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.shapes.size(), 4u);  // two sample rows, then two sample columns
        const CPt2D<double> ends[4][2] = {{{0, 0}, {2, 0}}, {{0, 2}, {2, 2}}, {{0, 0}, {0, 2}}, {{2, 0}, {2, 2}}};
        for (int k = 0; k < 4; ++k) {
            auto* poly = dynamic_cast<CPolyDisp*>(r.shapes[size_t(k)]);
            ASSERT_NE(poly, nullptr);
            EXPECT_FALSE(poly->IsClosed());
            const auto& v = poly->GetPolygon().VtxVec();
            ASSERT_EQ(v.size(), 2u);
            // The reader negates y.
            EXPECT_EQ(v[0], CPt2D<double>(ends[k][0].x, -ends[k][0].y)) << k;
            EXPECT_EQ(v[1], CPt2D<double>(ends[k][1].x, -ends[k][1].y)) << k;
            EXPECT_EQ(poly->GetColor(), SColor(255, 0, 0));
        }
    }
    EXPECT_NE(solid.str().find("30\n22\n"), std::string::npos);  // the height of point (2, 2)

    // A colour table: LINE entities coloured by their first point; palette entry 0 writes no 62.
    info.nEdgeColorTable = 0;
    ASSERT_TRUE(map.Update(0, doc));
    std::ostringstream lines;
    map.WriteDXF(lines);
    {
        SDxfRead r;
        ReadEntities(lines.str(), &r);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.shapes.size(), 4u);
        auto* first = dynamic_cast<CLineDisp*>(r.shapes[0]);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_Line, CLine2D<double>(0, 0, 2, 0));
    }
    // Grey index 0 at the lowest point is black, the palette's entry 0: no colour group there.
    const std::string text = lines.str();
    EXPECT_EQ(text.rfind("0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n2\n0\nLINE", 0), 0u);

    // A single sample column still gives a one-vertex polyline in the solid scheme.
    CNebFile one = HeightDoc(1, 2, [](int, int) { return 0.0f; });
    one.GetInfo(0).nEdgeColorTable = -1;
    ASSERT_TRUE(map.Read(0, one));
    std::ostringstream single;
    map.WriteDXF(single);
    size_t count = 0;
    for (size_t at = 0; (at = single.str().find("VERTEX", at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 4u);  // two rows of one vertex, one column of two
}

namespace {

// Looks straight down on the x-z plane: data x 0 .. 1 to window x, data z 0 .. 1 to window y.
void TopView(int size)
{
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);  // (x, y, z) -> (x, -z, y): z grows up the window after the flip below
    glScalef(1, 1, -1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
}

// Pixels whose red channel is lit.
int RedPixels(int size)
{
    std::vector<unsigned char> rgba(size_t(size) * size_t(size) * 4);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        n += rgba[i] > 128;
    return n;
}

}  // namespace

TEST_F(GridMapTest, DrawsPointsEdgesAndSurface)
{
    const int size = 128;
    if (!shape_test::MakeGLCurrent(size, size))
        GTEST_SKIP() << "no OpenGL context";
    // A 9 x 9 grid over 0.125 .. 0.875 (data x and z), drawn from above.
    std::vector<float> x(9), z(9);
    for (int i = 0; i < 9; ++i)
        x[size_t(i)] = z[size_t(i)] = 0.125f + 0.09375f * float(i);
    CNebFile doc = GridDoc(NebHeightMap, x, std::vector<float>(81, 0.0f), z);
    SNebInfo& info = doc.GetInfo(0);
    info.nSurfColorTable = info.nEdgeColorTable = info.nPointColorTable = -1;
    const float red[3] = {1, 0, 0};
    std::copy(red, red + 3, info.surfRGB);
    std::copy(red, red + 3, info.edgeRGB);
    std::copy(red, red + 3, info.pointRGB);
    info.fAlpha = 1;
    CHeightMap map;
    ASSERT_TRUE(map.Read(0, doc));

    struct Case {
        bool points, edges, surf;
        int sample;
        int lo, hi;  // expected range of red pixels
    };
    // Surface: 96 x 96 pixels. Points: 3 x 3 pixels at each sample point. Edges: sample rows and
    // columns of 96 pixels, one pixel wide, crossing at the sample points.
    const Case cases[] = {
        {false, false, true, 1, 96 * 96 - 200, 96 * 96 + 200},
        {true, false, false, 1, 81 * 9 - 40, 81 * 9},
        {true, false, false, 4, 9 * 9 - 9, 9 * 9},
        {false, true, false, 2, 10 * 97 - 25 - 40, 10 * 97 - 25 + 40},
        {false, true, false, 9, 0, 0},  // the step reaches the grid: one-vertex strips show nothing
        {false, true, false, 5, 4 * 61 - 4 - 12, 4 * 61 - 4 + 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << c.edges << c.surf << " s" << c.sample);
        info.bShowPoint = c.points;
        info.bShowEdge = c.edges;
        info.bShowSurf = c.surf;
        info.nSample = c.sample;
        ASSERT_TRUE(map.Update(0, doc));
        TopView(size);
        map.Draw(CSize2D<int>(size, size));
        const int n = RedPixels(size);
        EXPECT_GE(n, c.lo);
        EXPECT_LE(n, c.hi);
    }
    // A second drawing comes from the recorded buffers and looks the same; a change of style
    // through Update is drawn at once; a textured surface carries its texture.
    auto channels = []() {
        std::vector<unsigned char> rgba(size_t(size) * size_t(size) * 4);
        glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int counts[3] = {0, 0, 0};
        for (size_t i = 0; i < rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                counts[c] += rgba[i + size_t(c)] > 128;
        return std::vector<int>(counts, counts + 3);
    };
    info.bShowPoint = info.bShowEdge = false;
    info.bShowSurf = true;
    info.nSample = 1;
    ASSERT_TRUE(map.Update(0, doc));
    std::vector<int> first, second;
    for (std::vector<int>* counts : {&first, &second}) {
        TopView(size);
        map.Draw(CSize2D<int>(size, size));
        *counts = channels();
    }
    EXPECT_EQ(first, second);
    EXPECT_NEAR(first[0], 96 * 96, 200);
    info.surfRGB[0] = 0;
    info.surfRGB[1] = 1;
    ASSERT_TRUE(map.Update(0, doc));
    TopView(size);
    map.Draw(CSize2D<int>(size, size));
    EXPECT_EQ(channels(), (std::vector<int>{0, first[0], 0}));
    // Grey by height: a flat map sits at index 128, lit grey in every channel.
    info.nSurfColorTable = 0;
    ASSERT_TRUE(map.Update(0, doc));
    TopView(size);
    map.Draw(CSize2D<int>(size, size));
    EXPECT_EQ(channels(), (std::vector<int>{0, 0, 0}));  // 128 is not above 128
    info.nSurfColorTable = -1;
    info.surfRGB[0] = info.surfRGB[1] = info.surfRGB[2] = 1;
    info.texture.width = info.texture.height = 2;
    info.texture.rgb.assign(12, 0);
    for (int p = 0; p < 4; ++p)
        info.texture.rgb[size_t(3 * p + 2)] = 255;  // blue
    info.bShowTex = true;
    CHeightMap textured;
    ASSERT_TRUE(textured.Read(0, doc));
    TopView(size);
    textured.Draw(CSize2D<int>(size, size));
    // GL_CLAMP blends the border into the outermost texels: the rim comes out darker.
    const std::vector<int> blue = channels();
    EXPECT_EQ(blue[0], 0);
    EXPECT_EQ(blue[1], 0);
    EXPECT_GT(blue[2], first[0] * 85 / 100);
    EXPECT_LE(blue[2], first[0]);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    info.bShowTex = false;
    info.texture.Clear();

    // After a surface the depth range is the surface's; the clip planes are off.
    info.bShowSurf = true;
    info.nSample = 1;
    ASSERT_TRUE(map.Update(0, doc));
    TopView(size);
    map.Draw(CSize2D<int>(size, size));
    GLfloat range[2] = {0, 0};
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_NEAR(range[0], 0.005f, 1e-6f);
    EXPECT_NEAR(range[1], 0.995f, 1e-6f);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    glDepthRange(0, 1);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GridMapTest, FeedbackRecordsPointsLinesAndQuads)
{
    // Identity matrices: data (x, y, z) lands at window ((x + 1) 100, (y + 1) 50).
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float viewport[4] = {0, 0, 200, 100}, ambient[4] = {0, 0, 0, 1}, light[4] = {0, 0, 1, 0};
    CNebFile doc = GridDoc(NebHeightMap, {-0.5f, 0, 0.5f}, {0, 0, 0, 0.5f, 0.5f, 0.5f}, {0, 0.5f});
    SNebInfo& info = doc.GetInfo(0);
    info.bShowPoint = info.bShowEdge = info.bShowSurf = true;
    info.nPointColorTable = 0;  // grey by height
    info.nEdgeColorTable = info.nSurfColorTable = -1;
    const float green[3] = {0, 1, 0}, red[3] = {1, 0, 0};
    std::copy(green, green + 3, info.edgeRGB);
    std::copy(red, red + 3, info.surfRGB);

    struct Case {
        bool lighting;
        float surfRed;  // the surface's recorded red: lit by a light along z, an up normal is dark
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        doc.GetSharedInfo().bLighting = c.lighting;
        CHeightMap map;
        ASSERT_TRUE(map.Read(0, doc));
        std::vector<float> buf;
        CVertexFB::SetEnv(true, identity, identity, viewport, ambient, light, 1, 1, 1, &buf);
        map.DrawFB(CSize2D<int>(200, 100));
        EXPECT_FALSE(CVertexFB::s_bLighting);
        // 6 points, 2 x 2 row lines and 3 column lines, 2 quads.
        ASSERT_EQ(buf.size(), 6u * 8 + 7u * 15 + 2u * 30);
        for (int p = 0; p < 6; ++p)
            EXPECT_EQ(buf[size_t(p) * 8], CVertexFB::kPointTok);
        // Point 3 is (iu 0, iv 1) at height 0.5: grey entry 255.
        EXPECT_EQ(buf[3 * 8 + 4], SColorTable::ppCT[0][255].r / 255.0f);
        EXPECT_EQ(buf[0 * 8 + 4], 0.0f);
        const size_t lines = 48;
        for (int l = 0; l < 7; ++l) {
            EXPECT_EQ(buf[lines + size_t(l) * 15], CVertexFB::kLineTok);
            EXPECT_EQ(buf[lines + size_t(l) * 15 + 5], 1.0f);  // green at the start
            EXPECT_EQ(buf[lines + size_t(l) * 15 + 12], 1.0f);  // and at the end
        }
        // The first row line runs from x -0.5 to 0; the first column line from z 0 to 0.5 at x -0.5.
        EXPECT_FLOAT_EQ(buf[lines + 1], 50);
        EXPECT_FLOAT_EQ(buf[lines + 8], 100);
        EXPECT_FLOAT_EQ(buf[lines + 4 * 15 + 1], 50);
        EXPECT_FLOAT_EQ(buf[lines + 4 * 15 + 8], 50);
        EXPECT_FLOAT_EQ(buf[lines + 4 * 15 + 2], 50);
        EXPECT_FLOAT_EQ(buf[lines + 4 * 15 + 9], 75);
        // Quad corners (iu, iv), (iu, iv + 1), (iu + 1, iv + 1), (iu + 1, iv).
        const size_t quads = lines + 7 * 15;
        EXPECT_EQ(buf[quads], CVertexFB::kPolyTok);
        EXPECT_EQ(buf[quads + 1], 4.0f);
        const float xs[4] = {50, 50, 100, 100}, ys[4] = {50, 75, 75, 50};
        for (int v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(buf[quads + 2 + size_t(v) * 7], xs[v]) << v;
            EXPECT_FLOAT_EQ(buf[quads + 3 + size_t(v) * 7], ys[v]) << v;
            EXPECT_EQ(buf[quads + 5 + size_t(v) * 7], c.surfRed) << v;
        }
    }
}
