/*
 * Tests the basic-shape object from reading through transformations to file export and drawing
 * passes. A list of primitives is packed into a document, read into an object, and the object's
 * buffers, triangles, files or recorded calls are compared with numbers worked out by hand. Points
 * are stored in drawing order (x, z, y), while triangle lists and solids use model coordinates (x,
 * y, z). Transforming calls also take the document, because they write the changed points back to
 * it. Nothing here needs an OpenGL context: drawing goes to recording sinks or to a feedback
 * buffer.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Mesh/Geom3D.h"
#include "Mesh/ObjFile.h"
#include "Mesh/StlFile.h"
#include "Scene/GLShape.h"
#include "Scene/MeshCheck.h"
#include "Scene/RecordingSink.h"
#include "Scene/SceneFactory.h"
#include "Scene/VertexFB.h"
#include "Shape/Dxf.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "TextCount.h"

using namespace QOR;
using scene_test::Count;

namespace {

// One primitive run of a figure: the code goes to the z block, the floats to the x block and the
// start of the run to the y block.
struct SPrimDef {
    int code;
    std::vector<float> f;  // drawing order
};

// The drawing-order triple of a model point.
std::vector<float> D(float x, float y, float z) { return {x, z, y}; }
std::vector<float> Cat(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a one-figure document with every primitive shown and solid colours for edges and
// surfaces. The start is taken before the run is added, so a triangle of 9 floats followed by a
// point gives starts 0 and 9. The start is stored as the bits of an integer. Tests that need
// another sample or colour table change the info afterwards.
CNebFile ShapeDoc(const std::vector<SPrimDef>& prims, const std::vector<SColor>& colours = {})
{
    std::vector<float> x, y, z;
    for (const SPrimDef& p : prims) {
        y.push_back(IndexToFloat(static_cast<int>(x.size())));
        z.push_back(static_cast<float>(p.code));
        x.insert(x.end(), p.f.begin(), p.f.end());
    }
    CNebFile doc;
    EXPECT_TRUE((doc.ReadBuffer<float, float, float>(NebBasicShape, x.data(), int(x.size()), y.data(), int(y.size()),
                                                     z.data(), int(z.size()), colours.empty() ? nullptr : colours.data(),
                                                     int(colours.size()))));
    SNebInfo& info = doc.GetInfo(0);
    info.nSample = 1;
    info.bShowEdge = true;
    info.bShowSurf = true;
    info.nEdgeColorTable = -1;
    info.nSurfColorTable = -1;
    return doc;
}

// Opens the object's buffers to the tests.
class CTestShape : public CglShape {
public:
    using CglShape::DrawPass;
    using CglShape::EColour;
    using CglShape::m_fLim;
    using CglShape::m_vColor;
    using CglShape::m_vX;
    using CglShape::m_vY;
};

// A failed read is reported but does not stop the caller, which then works on an unread object.
CTestShape ReadShape(const CNebFile& doc)
{
    CTestShape s;
    EXPECT_TRUE(s.Read(0, doc));
    return s;
}

// Model tetrahedron A, B, C, D (outward faces ACB, ABD, ADC, BCD), shifted by dx.
struct STetra {
    std::vector<float> A, B, C, D;
    // The three legs have length 1, so six times the volume is 1. Two such tetrahedra give the 2
    // that the volume checks expect.
    explicit STetra(float dx) : A(D3(dx, 0, 0)), B(D3(dx + 1, 0, 0)), C(D3(dx, 1, 0)), D(D3(dx, 0, 1)) {}
    static std::vector<float> D3(float x, float y, float z) { return {x, z, y}; }
};

// A closed figure of two tetrahedra: one a fan and a triangle, one a strip of five points and a
// triangle; their triangles face outward.
std::vector<SPrimDef> ClosedFanStrip()
{
    // The shift of 3 keeps the two bodies apart, so they share no points or edges.
    const STetra t(0), u(3);
    // Swapping y and z reverses handedness, so in model terms the points run against the outward
    // faces: the fan starts with A, D, B where the face is ABD. The fan and the strip of five
    // points give three triangles each and the single triangles one each, 8 in total.
    return {
        {7, Cat({t.A, t.D, t.B, t.C, t.D})},
        {5, Cat({t.C, t.B, t.D})},
        {6, Cat({u.A, u.B, u.C, u.D, u.A})},
        {5, Cat({u.B, u.A, u.D})},
    };
}

std::vector<std::string> FaceLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("f", 0) == 0)
            out.push_back(line);
    return out;
}

// Triangles of an OBJ file's faces (fans of each face).
std::vector<float> ObjTriangles(const CObj& obj)
{
    std::vector<float> t;
    // A face of n points gives n - 2 triangles around its first point: four points give 0 1 2 and
    // 0 2 3. Faces with fewer than three points give none.
    for (const auto& f : obj.faces)
        for (size_t k = 1; k + 1 < f.size(); ++k)
            for (int v : {f[0], f[k], f[k + 1]}) {
                const CPt3D<float>& p = obj.vertices[size_t(v)];
                t.insert(t.end(), {p.x, p.y, p.z});
            }
    return t;
}

class GLShape : public ::testing::Test {
protected:
    // Runs once before the tests of the suite, since drawing and export look colours up in the
    // shared tables.
    static void SetUpTestSuite() { SColorTable::Initialize(); }
    QOR::Test::TempFolder folder{"glshape"};
};

}  // namespace

TEST_F(GLShape, ReadsOnlyBasicShapesWithMatchingBlocks)
{
    CNebFile doc = ShapeDoc({{5, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0)})}});
    CTestShape s;
    // The document holds one figure, so index 1 must be refused.
    EXPECT_FALSE(s.Read(1, doc));
    ASSERT_TRUE(s.Read(0, doc));
    // The start index 9 is stored as the bit pattern of the integer, not as 9.0.
    CNebFile two = ShapeDoc({{5, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0)})}, {1, D(4, 4, 4)}});
    CTestShape t = ReadShape(two);
    ASSERT_EQ(t.m_vY.size(), 2u);
    EXPECT_EQ(FloatToIndex(t.m_vY[1]), 9);
    EXPECT_NE(t.m_vY[1], 9.0f);

    CNebFile curve;
    const float x[3] = {1, 2, 3};
    ASSERT_TRUE((curve.ReadBuffer<float, float, float>(NebCurve, x, 3, x, 3, x, 3, nullptr, 0)));
    // The counts of the blocks would fit; it is the figure type that is refused.
    EXPECT_FALSE(s.Read(0, curve));
}

TEST_F(GLShape, LimitsColourIndicesAndTrueColourFallback)
{
    // A flat model: y limits y -/+ 0.5 and every point index 128.
    CNebFile flat = ShapeDoc({{5, Cat({D(0, 0, 2), D(1, 0, 2), D(0, 1, 2)})}}, {{1, 2, 3}, {4, 5, 6}});
    // Table -2 asks for true colours, which this figure cannot supply because its list is too
    // short.
    flat.GetInfo(0).nSurfColorTable = -2;
    CTestShape s = ReadShape(flat);
    // Entries 2 and 3 are the limits of the drawing-order y, the model's height, here 2 at every
    // point. Widening them to 1.5 and 2.5 avoids a zero range and puts the points in the middle of
    // the table.
    EXPECT_EQ(s.m_fLim[2], 1.5f);
    EXPECT_EQ(s.m_fLim[3], 2.5f);
    EXPECT_EQ(s.ColorIdx(), (std::vector<unsigned char>{128, 128, 128}));
    // Two colours for three points: dropped, the true-colour surface falls back to solid.
    EXPECT_TRUE(s.m_vColor.empty());
    EXPECT_EQ(s.GetSurfColorTable(), -1);

    // Segment lengths 1, 2, 3; then equal lengths.
    CNebFile lines = ShapeDoc({{2, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 0, 0), D(2, 0, 0), D(0, 0, 0), D(3, 0, 0)})},
                               {2, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0), D(1, 1, 0)})}});
    CTestShape l = ReadShape(lines);
    // Both ends of a segment share an index taken from its length within its own run. For lengths
    // 1, 2 and 3 the middle one is (2 - 1) / (3 - 1) * 255 = 127.5, giving 128. With equal lengths
    // there is no range, and the index is 0.
    EXPECT_EQ(l.ColorIdx(), (std::vector<unsigned char>{0, 0, 128, 128, 255, 255, 0, 0, 0, 0}));
}

TEST_F(GLShape, InvalidPrimitivesKeepTheirNormalStart)
{
    // Starts 0, 9 (ending at the next start, -3), -3, 90 (beyond the data), 9.
    std::vector<float> x = Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0)});
    const std::vector<float> y = {IndexToFloat(0), IndexToFloat(9), IndexToFloat(-3), IndexToFloat(90), IndexToFloat(9)};
    const std::vector<float> z = {5, 1, 5, 5, 1};
    // A fourth point makes start 9 valid for the last primitive.
    x.insert(x.end(), {7, 7, 7});
    CNebFile doc;
    ASSERT_TRUE((doc.ReadBuffer<float, float, float>(NebBasicShape, x.data(), int(x.size()), y.data(), int(y.size()),
                                                     z.data(), int(z.size()), nullptr, 0)));
    CTestShape s = ReadShape(doc);
    // The triangle adds one normal, so the next start is 1. The other runs add none and repeat
    // that value, which keeps the list parallel to the primitives, so a primitive's number still
    // finds its entry.
    EXPECT_EQ(s.NormStarts(), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_EQ(s.Normals().size(), 1u);
    EXPECT_EQ(s.GetNumTri(), 1);
}

TEST_F(GLShape, NormalsAndTriangleCounts)
{
    const std::vector<float> five = Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0), D(1, 1, 0), D(0, 2, 0)});
    const std::vector<float> six = Cat({five, D(1, 2, 0)});
    // The number of normals and the number of triangles differ by type. A run of 8 quad points has
    // one normal for each of its 2 quads but 4 triangles, and a polygon of five points has one
    // normal and 3 triangles.
    struct Case { int code; std::vector<float> f; size_t normals; long long triangles; };
    const Case cases[] = {
        {6, five, 5, 3},         // strip: one normal per point
        {7, six, 6, 4},          // fan of six points
        {9, six, 4, 4},          // quad strip of three pairs
        {8, Cat({five, D(9, 9, 9), D(1, 2, 0), D(5, 5, 5)}), 2, 4},
        {10, Cat({D(0, 0, 0), D(2, 0, 0), D(2, 2, 0), D(1, 1, 0), D(0, 2, 0)}), 1, 3},
        {6, Cat({D(0, 0, 0), D(1, 0, 0)}), 0, 0},  // a strip of two points is skipped
        {11, Cat({D(0, 0, 0), D(1, 1, 1)}), 0, 12},
        {3, six, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CTestShape s = ReadShape(ShapeDoc({{c.code, c.f}}));
        EXPECT_EQ(s.Normals().size(), c.normals);
        EXPECT_EQ(s.GetNumTri(), c.triangles);
        std::vector<float> tri;
        // GetTri returns the number of floats, nine for each triangle.
        EXPECT_EQ(s.GetTri(&tri, nullptr), int(c.triangles * 9));
    }
    // The strip's second triangle normal is negated, so all its normals point one way.
    CTestShape strip = ReadShape(ShapeDoc({{6, five}}));
    for (const CPt3D<float>& n : strip.Normals())
        EXPECT_LT(n.y, 0);  // drawing-order y: the model's vertical
}

TEST_F(GLShape, SolidsFromBlocks)
{
    // The counts are fractional on purpose: 11.6 becomes 12 sides for the cylinder, while the
    // brick's 2.7 and 1.9 become 2 and 1 studs.
    const std::vector<float> cylinder = Cat({D(0, 0, 0), D(0, 0, 2), {1, 11.6f, 0}});
    const std::vector<float> brick = Cat({D(0, 0, 0), D(4, 2, 1), {2.7f, 0, 1.9f}});
    // The box run holds two boxes, the second given with its maximum corner first, and an
    // incomplete third block that is skipped.
    const std::vector<float> boxes = Cat({D(0, 0, 0), D(1, 1, 1), D(-2, 5, 3), D(-4, 4, 2), {1, 2}});
    CTestShape s = ReadShape(ShapeDoc({{11, boxes}, {12, cylinder}, {15, brick}, {13, Cat({D(9, 0, 0), {1, 8, 0}})},
                                       {14, Cat({D(0, 9, 0), D(0, 0, 1), {3, 12, 1}})}}));
    ASSERT_EQ(s.Cubes().size(), 2u);
    EXPECT_EQ(s.Cubes()[1].Cube().x0, -2);  // kept as given
    ASSERT_EQ(s.Cylinders().size(), 1u);
    EXPECT_EQ(s.Cylinders()[0].GetLongitudeLine(), 12);
    ASSERT_EQ(s.Legos().size(), 1u);
    EXPECT_EQ(s.Legos()[0].GetStudX(), 2);
    EXPECT_EQ(s.Legos()[0].GetStudY(), 1);
    EXPECT_EQ(s.Spheres().size(), 1u);
    EXPECT_EQ(s.Tori().size(), 1u);
    // The limits hold every solid whole, the reversed box included.
    EXPECT_LE(s.m_fLim[0], -4);
    EXPECT_GE(s.m_fLim[1], 10);
    EXPECT_LE(s.m_fLim[4], 0);   // model y
    EXPECT_GE(s.m_fLim[5], 10);
    EXPECT_GE(s.m_fLim[3], 3);   // model z
    const long long n = s.GetNumTri();
    // Two boxes give 24. A cylinder of 12 sides has 24 side and 2 * 10 cap triangles, 44. The
    // brick is a box with two such studs, 100; the sphere adds 60 and the torus 96, so the sum is
    // 324.
    EXPECT_EQ(n, 24 + 44 + (12 + 2 * 44) + (2 * 4 * 8 - 4) + 2 * 12 * 4);

    // Every solid's triangles form closed outward shells, and the STL file holds exactly them.
    std::vector<float> tri;
    s.GetTri(&tri, nullptr);
    EXPECT_EQ(static_cast<long long>(tri.size() / 9), n);
    EXPECT_GT(scene_test::SignedVolume6(tri), 0);
    ASSERT_TRUE(s.SaveSTL(folder.WPath("solids.stl").c_str()));
    std::vector<float> back;
    ASSERT_TRUE(ReadSTL(folder.WPath("solids.stl").c_str(), &back));
    // Exact equality is fair, because the file stores the same 32-bit floats that GetTri returns.
    EXPECT_EQ(back, tri);
}

TEST_F(GLShape, TrianglesPointsAndColours)
{
    // Drawn (0,0,0), (1,0,0), (0,1,0) comes out as model (1,0,0), (0,0,0), (0,0,1).
    const std::vector<float> triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<SColor> colours = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {9, 8, 7}, {0, 0, 0}};
    CTestShape s = ReadShape(ShapeDoc({{5, triangle}, {11, Cat({D(0, 0, 0), D(1, 1, 1)})}}, colours));
    std::vector<float> tri;
    std::vector<SColor> col;
    // One triangle of 9 floats, then 12 box triangles with 108.
    ASSERT_EQ(s.GetTri(&tri, &col), 9 + 108);
    EXPECT_EQ(std::vector<float>(tri.begin(), tri.begin() + 9), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0, 1}));
    ASSERT_EQ(col.size(), 3u + 36);
    // Going from drawing to model order mirrors the triangle, and swapping its first two points
    // restores the facing. The colours have to be swapped with them, so the second one comes
    // first.
    EXPECT_EQ(col[0], SColor(2, 2, 2));
    EXPECT_EQ(col[1], SColor(1, 1, 1));
    // A box is coloured by its first corner, the fourth entry of the list. The black of the other
    // corner must not appear.
    for (size_t k = 3; k < col.size(); ++k)
        EXPECT_EQ(col[k], SColor(9, 8, 7));
    // Without a colour list the triangles are the same.
    std::vector<float> plain;
    EXPECT_EQ(s.GetTri(&plain, nullptr), 117);

    std::vector<CPt3D<float>> pts = {CPt3D<float>(0, 0, 1)};
    EXPECT_EQ(s.GetPtc(&pts), 3);  // the box block gives no points; the duplicate stays once
    std::ostringstream ptc;
    s.WritePtc(ptc);
    EXPECT_EQ(Count(ptc.str(), "\n"), 3);
}

TEST_F(GLShape, OffsetMovesBufferSolidsLimitsAndDocument)
{
    CNebFile doc = ShapeDoc({{5, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0)})}, {13, Cat({D(0, 0, 0), {2, 8, 0}})}});
    CTestShape s = ReadShape(doc);
    const float y0 = s.m_fLim[2];
    s.Offset(CPt3D<float>(1, 2, 3), &doc, 0);
    // The shift (1, 2, 3) is in model coordinates, so the stored point at the origin becomes 1, 3,
    // 2.
    EXPECT_EQ(std::vector<float>(s.m_vX.begin(), s.m_vX.begin() + 3), (std::vector<float>{1, 3, 2}));
    // In a sphere's run only the centre moves; the radius 2 and the count 8 behind it are not a
    // point and stay as they are.
    EXPECT_EQ(std::vector<float>(s.m_vX.begin() + 9, s.m_vX.end()), (std::vector<float>{1, 3, 2, 2, 8, 0}));
    EXPECT_EQ(s.Spheres()[0].Sphere().center, CPt3D<float>(1, 2, 3));
    // Entry 2 is the lower height limit, which follows the model's z shift of 3.
    EXPECT_EQ(s.m_fLim[2], y0 + 3);
    EXPECT_EQ(std::memcmp(doc.XPtr(0), s.m_vX.data(), s.m_vX.size() * 4), 0);
    // Another figure index, or an object that does not match the figure, changes nothing.
    const std::vector<float> before = s.m_vX;
    s.Offset(CPt3D<float>(1, 1, 1), &doc, 1);
    // This document holds 3 floats where the object holds 15, so writing back to it would not fit.
    CNebFile other = ShapeDoc({{1, D(0, 0, 0)}});
    s.Offset(CPt3D<float>(1, 1, 1), &other, 0);
    EXPECT_EQ(s.m_vX, before);
}

TEST_F(GLShape, SixteenBitFiguresAreNotTransformed)
{
    const int16_t x[3] = {1, 2, 3};
    const float y[1] = {IndexToFloat(0)};
    const float z[1] = {1};
    SNebHeader h;
    h.nNebType = NebBasicShape;
    h.nXCount = 3;
    h.nYCount = 1;
    h.nZCount = 1;
    // The x block is 16-bit integers and the other two are 32-bit floats, so the data takes 6 + 4
    // + 4 = 14 bytes. The blocks follow each other without padding, at offsets 0, 6 and 10.
    h.nXType = 3;
    h.nYType = 7;
    h.nZType = 7;
    h.nDataBytes = static_cast<int32_t>(h.CalcDataBytes());
    std::vector<unsigned char> data(size_t(h.nDataBytes));
    std::memcpy(data.data(), x, 6);
    std::memcpy(data.data() + 6, y, 4);
    std::memcpy(data.data() + 10, z, 4);
    const void* blocks[1] = {data.data()};
    CNebFile doc;
    ASSERT_TRUE(doc.ReadBuffer(&h, blocks, 1));
    CTestShape s = ReadShape(doc);
    s.Offset(CPt3D<float>(5, 5, 5), &doc, 0);
    s.Rescale(2, 2, 2, &doc, 0);
    s.Rotate(0, 0, 1, CPt3D<float>(), &doc, 0);
    // The object's floats could be changed, but the document's 16-bit block could not hold them.
    // Object and document must stay in step, so neither may change.
    EXPECT_EQ(s.m_vX, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::memcmp(doc.XPtr(0), x, 6), 0);
}

TEST_F(GLShape, MirroringKeepsEveryPrimitiveOutward)
{
    CNebFile doc = ShapeDoc(ClosedFanStrip());
    CTestShape s = ReadShape(doc);
    std::vector<float> tri;
    s.GetTri(&tri, nullptr);
    ASSERT_EQ(tri.size(), 8u * 9);
    // Every edge in exactly two triangles means a closed surface, without which the volume below
    // would have no meaning.
    ASSERT_TRUE(scene_test::EdgesSharedTwice(tri));
    ASSERT_NEAR(scene_test::SignedVolume6(tri), 2, 1e-5);

    // Each step mirrors one axis of the result of the step before. A mirror turns the winding
    // round, so the signed volume would become negative if the points kept their order.
    for (const CPt3D<float>& f : {CPt3D<float>(1, 1, -1), CPt3D<float>(-2, 1, 1), CPt3D<float>(1, -1, 1)}) {
        s.Rescale(f.x, f.y, f.z, &doc, 0);
        s.GetTri(&tri, nullptr);
        EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));
        EXPECT_GT(scene_test::SignedVolume6(tri), 0);
    }
    // Triangles, quads, quad-strip pairs and polygons reverse their points.
    CNebFile quads = ShapeDoc({{8, Cat({D(0, 0, 0), D(1, 0, 0), D(1, 1, 0), D(0, 1, 0)})},
                               {9, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0), D(1, 1, 0)})}});
    CTestShape q = ReadShape(quads);
    q.Rescale(1, 1, -1, &quads, 0);
    // The reversed quad starts with its former last point. The mirrored height is -0, which
    // compares equal to 0.
    EXPECT_EQ(std::vector<float>(q.m_vX.begin(), q.m_vX.begin() + 3), D(0, 1, 0));
    // The quad strip starts at float 12, after the quad's four points. Its pairs stay in place and
    // only the two points within a pair change places.
    EXPECT_EQ(std::vector<float>(q.m_vX.begin() + 12, q.m_vX.begin() + 15), D(1, 0, 0));

    // A box and a brick are written back minimum corner first.
    CNebFile solids = ShapeDoc({{11, Cat({D(0, 0, 0), D(1, 2, 3)})}, {15, Cat({D(0, 0, 0), D(4, 2, 1), {1, 0, 1}})}});
    CTestShape b = ReadShape(solids);
    b.Rescale(1, -1, 1, &solids, 0);
    // Mirroring y from 0..2 gives -2..0, so the corners have to be sorted again: the lower corner
    // takes -2 and the upper one 0.
    EXPECT_EQ(std::vector<float>(b.m_vX.begin(), b.m_vX.begin() + 6), Cat({D(0, -2, 0), D(1, 0, 3)}));
    EXPECT_EQ(std::vector<float>(b.m_vX.begin() + 6, b.m_vX.begin() + 12), Cat({D(0, -2, 0), D(4, 0, 1)}));
}

TEST_F(GLShape, RotateTurnsPointsAndSolids)
{
    CNebFile doc = ShapeDoc({{1, D(1, 0, 0)}, {12, Cat({D(0, 0, 0), D(0, 0, 2), {1, 12, 0}})}});
    CTestShape s = ReadShape(doc);
    // A quarter turn about the model's z axis through the origin takes (1, 0, 0) to (0, 1, 0),
    // stored as 0, 0, 1.
    s.Rotate(0, 0, 3.14159265358979 / 2, CPt3D<float>(), &doc, 0);
    EXPECT_NEAR(s.m_vX[0], 0, 1e-6);
    EXPECT_NEAR(s.m_vX[1], 0, 1e-6);
    EXPECT_NEAR(s.m_vX[2], 1, 1e-6);
    // The vertical cylinder stays vertical; its block and object agree with the document.
    EXPECT_NEAR(s.Cylinders()[0].Cylinder().line.end.z, 2, 1e-6);
    float x[12];
    std::memcpy(x, doc.XPtr(0), sizeof x);
    // The 12 floats are the point and the cylinder's whole run, its radius and side count
    // included. The comparison is exact because the document receives the object's own values.
    EXPECT_EQ(std::vector<float>(x, x + 12), std::vector<float>(s.m_vX.begin(), s.m_vX.begin() + 12));
}

TEST_F(GLShape, StlFilesAndTheirCounts)
{
    CTestShape s = ReadShape(ShapeDoc(ClosedFanStrip()));
    ASSERT_TRUE(s.SaveSTL(folder.WPath("t.stl").c_str()));
    std::ifstream f(folder.Path("t.stl"), std::ios::binary | std::ios::ate);
    // A binary STL file has an 80-byte header, a 4-byte count and 50 bytes for each facet, here 84
    // + 400 = 484.
    EXPECT_EQ(static_cast<long long>(f.tellg()), 84 + 50 * 8);
    std::vector<float> back, tri;
    ASSERT_TRUE(ReadSTL(folder.WPath("t.stl").c_str(), &back));
    s.GetTri(&tri, nullptr);
    EXPECT_EQ(back, tri);

    // A large shape goes out a few primitives at a time: the same facets in the same order.
    std::vector<SPrimDef> strips;
    for (int k = 0; k < 4; ++k) {   // the first batch ends after the third, the fourth goes alone
        std::vector<float> f;
        // 40000 points make 19999 quads, or 39998 triangles with 359982 floats. Two such strips
        // stay below 2^20 floats and the third goes beyond. The uneven heights make facets that
        // are lost or out of order show up in the comparison.
        for (int t = 0; t < (k < 3 ? 40000 : 100); ++t)
            f.insert(f.end(), {float(t / 2), float(k + (t % 2)), float((t * 7919) % 13) * 0.1f});
        strips.push_back({9, f});
    }
    CTestShape large = ReadShape(ShapeDoc(strips));
    ASSERT_TRUE(large.SaveSTL(folder.WPath("large.stl").c_str()));
    ASSERT_TRUE(ReadSTL(folder.WPath("large.stl").c_str(), &back));
    large.GetTri(&tri, nullptr);
    // Makes sure that the model is still large enough to need more than one batch.
    ASSERT_GT(tri.size(), size_t(1) << 20);
    EXPECT_EQ(back, tri);

    CTestShape lines = ReadShape(ShapeDoc({{2, Cat({D(0, 0, 0), D(1, 0, 0)})}, {1, D(3, 3, 3)}}));
    // Lines and points have no triangles, so saving fails and must not leave an empty file behind.
    EXPECT_FALSE(lines.SaveSTL(folder.WPath("none.stl").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("none.stl")));
    EXPECT_FALSE(s.SaveSTL((folder.WPath("missing") + L"/x.stl").c_str()));
}

TEST_F(GLShape, ObjFacesKeepTheDrawnFacing)
{
    // Read back by the mesh reader, the faces of the closed figure enclose it outward.
    CTestShape s = ReadShape(ShapeDoc(ClosedFanStrip()));
    ASSERT_TRUE(s.SaveOBJ(folder.WPath("t.obj").c_str()));
    CObj obj;
    ASSERT_TRUE(obj.Open(folder.WPath("t.obj").c_str()));
    const std::vector<float> t = ObjTriangles(obj);
    EXPECT_EQ(t.size(), 8u * 9);
    EXPECT_NEAR(scene_test::SignedVolume6(t), 2, 1e-5);

    const std::vector<float> five = Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0), D(1, 1, 0), D(0, 2, 0)});
    struct Case { int code; std::vector<float> f; int vertices; std::vector<std::string> faces; };
    const Case cases[] = {
        {7, five, 5, {"f -1 -2 -5", "f -2 -3 -5", "f -3 -4 -5"}},
        {6, std::vector<float>(five.begin(), five.begin() + 12), 6, {"f -1 -2 -3", "f -3 -2 -1"}},
        {9, Cat({five, D(1, 2, 0)}), 6, {"f -2 -1 -3 -4", "f -2 -1 -3 -4"}},
        {10, Cat({D(0, 0, 0), D(1, 0, 0)}), 0, {}},  // too short for a face
        {1, five, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::ostringstream os;
        ReadShape(ShapeDoc({{c.code, c.f}})).WriteOBJ(os);
        EXPECT_EQ(Count(os.str(), "v "), c.vertices);
        EXPECT_EQ(FaceLines(os.str()), c.faces);
    }

    // Solid colour: three decimals then the stream's own format again.
    CNebFile doc = ShapeDoc({{5, Cat({D(0.123456f, 0, 0), D(1, 0, 0), D(0, 1, 0)})}});
    doc.GetInfo(0).surfRGB[0] = 0.5f;
    doc.GetInfo(0).surfRGB[1] = 0.25f;
    doc.GetInfo(0).surfRGB[2] = 1;
    std::ostringstream os;
    ReadShape(doc).WriteOBJ(os);
    EXPECT_EQ(os.str().rfind("v 0.123456 0 0 0.500 0.250 1.000 \nv 1 0 0 0.500 0.250 1.000 \n", 0), 0u);
}

TEST_F(GLShape, DxfEntitiesReadBackByOurReader)
{
    const std::vector<float> seven = Cat({D(0, 0, 0), D(1, 0, 0), D(2, 0, 0), D(3, 0, 0), D(4, 0, 0), D(5, 0, 0),
                                          D(6, 0, 0)});
    CNebFile doc = ShapeDoc({{5, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0), D(0, 0, 0), D(2, 0, 0), D(0, 2, 0)})},
                             {9, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0), D(1, 1, 0), D(0, 2, 0), D(1, 2, 0)})},
                             {6, Cat({D(0, 0, 5), D(1, 0, 5), D(0, 1, 5), D(1, 1, 5)})},
                             {7, Cat({D(0, 0, 6), D(1, 0, 6), D(1, 1, 6), D(0, 1, 6)})},
                             {11, Cat({D(0, 0, 0), D(1, 1, 1)})}});
    CTestShape s = ReadShape(doc);
    std::ostringstream dxf;
    s.WriteDXF(dxf);
    const std::string text = dxf.str();
    // Two triangles, two rails, two strip and two fan triangles, six box faces.
    EXPECT_EQ(Count(text, "0\nPOLYLINE\n"), 2 + 2 + 2 + 2 + 6);
    // Flag 9 is a closed 3D polyline, 1 + 8, and 8 alone is an open one. Only the two rails are
    // open.
    EXPECT_EQ(Count(text, "\n70\n9\n"), 2 + 2 + 2 + 6);
    EXPECT_EQ(Count(text, "\n70\n8\n"), 2);
    EXPECT_EQ(Count(text, "0\nLINE\n"), 3);
    // Vertices of 3D polylines: two triangles, two rails of three points, two strip and two fan
    // triangles with 6 each, and six box faces with 24.
    EXPECT_EQ(Count(text, "\n70\n32\n"), 6 + 6 + 6 + 6 + 24);

    {
        // WriteDXF gives only the entities, so the section is added here. The block closes the
        // file, and so flushes it, before the reader opens it.
        std::ofstream f(folder.Path("shape.dxf"));
        f << "0\nSECTION\n2\nENTITIES\n" << text << "0\nENDSEC\n0\nEOF\n";
    }
    CDxf reader;
    std::vector<CShape*> shapes;
    ASSERT_TRUE(reader.Read(folder.WPath("shape.dxf").c_str(), false, false, false, false, &shapes));
    int polylines = 0, lines = 0, closed = 0;
    for (CShape* sh : shapes) {
        if (auto* p = dynamic_cast<CPolyDisp*>(sh)) {
            ++polylines;
            closed += p->IsClosed();
        } else if (dynamic_cast<CLineDisp*>(sh)) {
            ++lines;
        }
        // The reader hands over raw pointers, which the caller has to delete.
        delete sh;
    }
    EXPECT_EQ(polylines, 14);
    EXPECT_EQ(closed, 12);
    EXPECT_EQ(lines, 3);

    // The sample thins points: 7 points at sample 3 write points 0, 3 and 6.
    CNebFile pts = ShapeDoc({{1, seven}});
    pts.GetInfo(0).nSample = 3;
    std::ostringstream p;
    ReadShape(pts).WriteDXF(p);
    EXPECT_EQ(Count(p.str(), "0\nPOINT\n"), 3);
    // Group 10 is the x coordinate, which in this row equals the point's index.
    EXPECT_EQ(Count(p.str(), "\n10\n3\n"), 1);
    EXPECT_EQ(Count(p.str(), "\n10\n6\n"), 1);
}

TEST_F(GLShape, FeedbackRecordsEdgesAndFaces)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float viewport[4] = {0, 0, 100, 100};
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    const float light[4] = {0, 0, 1, 0};
    auto record = [&](const std::vector<SPrimDef>& prims, int* lines, int* polys) {
        CNebFile doc = ShapeDoc(prims);
        CTestShape s = ReadShape(doc);
        std::vector<float> buf;
        CVertexFB::SetEnv(true, identity, identity, viewport, ambient, light, 1, 1, 1, &buf);
        s.DrawFB(CSize2D<int>(100, 100));
        *lines = *polys = 0;
        // The buffer is a run of records without separators, so each length must be exact. A
        // vertex takes 7 floats: a line is 1 + 2 * 7 = 15, a point 1 + 7 = 8, and a polygon adds
        // its vertex count, so a quad takes 2 + 28 = 30.
        for (size_t i = 0; i < buf.size();) {
            if (buf[i] == CVertexFB::kLineTok) {
                ++*lines;
                i += 15;
            } else if (buf[i] == CVertexFB::kPolyTok) {
                ++*polys;
                i += 2 + 7 * size_t(buf[i + 1]);
            } else if (buf[i] == CVertexFB::kPointTok) {
                i += 8;
            } else {
                ADD_FAILURE() << "unknown record";
                // Without this the index would stand still on an unknown token and the loop would
                // not end.
                break;
            }
        }
    };
    const std::vector<float> four = Cat({D(0, 0, 0), D(0.5f, 0, 0), D(0, 0.5f, 0), D(0.5f, 0.5f, 0)});
    struct Case { int code; std::vector<float> f; int lines; int polys; };
    // Shared edges are recorded once: a quad strip of three pairs has 3 cross edges and 4 rail
    // pieces, and a strip of four points has 5 edges, not 6. A loop of two points gives one line,
    // not the same line there and back.
    const Case cases[] = {
        {3, four, 3, 0},
        {4, four, 4, 0},
        {4, std::vector<float>(four.begin(), four.begin() + 6), 1, 0},
        {9, Cat({four, D(0, 0.9f, 0), D(0.5f, 0.9f, 0)}), 7, 2},
        {6, four, 5, 2},   // strips and fans are recorded like the other surfaces
        {7, four, 5, 2},
        {11, Cat({D(0, 0, 0), D(0.5f, 0.5f, 0.5f)}), 12, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        int lines = 0, polys = 0;
        record({{c.code, c.f}}, &lines, &polys);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(polys, c.polys);
    }
    // SetEnv switched lighting on in this static flag, and the drawing must leave it off, or it
    // would carry over into the next feedback drawing.
    EXPECT_FALSE(CVertexFB::s_bLighting);
}

TEST_F(GLShape, CopiesRebuildTheirOwnLists)
{
    CTestShape s = ReadShape(ShapeDoc({{11, Cat({D(0, 0, 0), D(1, 1, 1)})}, {5, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0)})}}));
    std::unique_ptr<CGLObject> copy(s.Clone());
    auto* c = dynamic_cast<CglShape*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Cubes().size(), 1u);
    EXPECT_EQ(c->Normals().size(), 1u);
    // Twelve box triangles and the single one. The count needs the derived solids as well as the
    // points.
    EXPECT_EQ(c->GetNumTri(), 13);
    CglShape assigned;
    // Assignment is another route than Clone and must lead to the same lists.
    assigned = s;
    EXPECT_EQ(assigned.GetNumTri(), 13);
}

TEST_F(GLShape, SceneRootMakesItForBasicShapes)
{
    std::unique_ptr<CGLObject> p(CreateSceneObject(NebBasicShape));
    ASSERT_NE(dynamic_cast<CglShape*>(p.get()), nullptr);
    EXPECT_EQ(SceneObjectType(p.get()), NebBasicShape);
    CNebFile doc = ShapeDoc(ClosedFanStrip());
    ASSERT_TRUE(p->Read(0, doc));
    // Read through the base pointer, as the scene does with an object from the factory.
    EXPECT_EQ(p->GetNumTri(), 8);
}

TEST_F(GLShape, DrawingPassesFollowSampleColourAndAlpha)
{
    std::vector<float> five;  // five triangles, each with its own normal
    for (int t = 0; t < 5; ++t)
        five = Cat({five, D(0, 0, float(t)), D(1, 0, float(t)), D(0, 1 + float(t), float(t))});
    std::vector<float> boxes;
    for (int b = 0; b < 4; ++b)
        boxes = Cat({boxes, D(float(b), 0, 0), D(float(b) + 0.5f, 1, 1)});
    const std::vector<float> pairs3 = Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0), D(1, 1, 1), D(0, 2, 0), D(1, 2, 3)});
    CNebFile doc = ShapeDoc({{5, five},
                             {9, std::vector<float>(pairs3.begin(), pairs3.begin() + 12)},
                             {9, pairs3},
                             {11, boxes},
                             {11, Cat({D(9, 0, 0), D(10, 1, 1)})},
                             {1, Cat({D(0, 0, 0), D(1, 1, 1)})}});
    // With sample 2, items 0, 2, 4 and so on of each run are kept.
    doc.GetInfo(0).nSample = 2;
    doc.GetInfo(0).fAlpha = 0.5f;
    CTestShape s = ReadShape(doc);

    scene_test::CRecordingSink surface;
    s.DrawPass(surface, CTestShape::EColour::Table, 3, nullptr, false);
    // The first quad strip keeps only one of its two pairs, too few for a quad, and is left out.
    // The point run belongs to the edge pass, so it is missing here too.
    ASSERT_EQ(surface.prims.size(), 1u + 1 + 3);  // triangles, one quad strip, three boxes
    const auto& tri = surface.prims[0];
    EXPECT_EQ(tri.mode, unsigned(GL_TRIANGLES));
    ASSERT_EQ(tri.vertex.size(), 9u);
    for (int k = 0; k < 3; ++k) {
        // The normal has to follow the original triangle number, 0, 2 or 4, not the number among
        // those drawn.
        const CPt3D<float> n = s.Normals()[size_t(2 * k)];
        EXPECT_EQ(tri.normal[size_t(3 * k)], (std::array<float, 3>{n.x, n.y, n.z}));
        EXPECT_EQ(tri.vertex[size_t(3 * k)][1], float(2 * k));  // triangles 0, 2 and 4
    }
    const auto& strip = surface.prims[1];
    EXPECT_EQ(strip.mode, unsigned(GL_QUAD_STRIP));
    ASSERT_EQ(strip.vertex.size(), 4u);  // pairs 0 and 2
    EXPECT_EQ(strip.vertex[2], (std::array<float, 3>{0, 0, 2}));
    // Sampling must also pick the normal of pair 2, counted from where this primitive's normals
    // start, rather than the next one in the list.
    const int qs = s.NormStarts()[2];
    EXPECT_EQ(strip.normal[2], (std::array<float, 3>{s.Normals()[size_t(qs + 2)].x, s.Normals()[size_t(qs + 2)].y,
                                                     s.Normals()[size_t(qs + 2)].z}));
    // Boxes 0 and 2 of the first run, then the second run's own first box.
    EXPECT_EQ(surface.prims[2].vertex[0][0], 0);
    EXPECT_EQ(surface.prims[3].vertex[0][0], 2);
    // Sampling starts again in each run, so the second run's only box is drawn whatever the first
    // run's length.
    EXPECT_EQ(surface.prims[4].vertex[0][0], 9);
    // Table colours carry the alpha byte of 0.5.
    ASSERT_FALSE(surface.byteColours.empty());
    for (const auto& c : surface.byteColours)
        EXPECT_EQ(c[3], 127);
    EXPECT_TRUE(surface.pointSizes.empty());

    // The edge pass adds the points at size 3; a solid colour is sent once with the alpha.
    scene_test::CRecordingSink edge;
    const float rgb[3] = {1, 0.5f, 0};
    s.DrawPass(edge, CTestShape::EColour::Solid, -1, rgb, true);
    EXPECT_EQ(edge.pointSizes, (std::vector<float>{3}));
    EXPECT_EQ(edge.prims.back().mode, unsigned(GL_POINTS));
    EXPECT_EQ(edge.prims.back().vertex.size(), 1u);  // sample 2 of two points
    EXPECT_EQ(edge.colourCalls, (std::vector<std::array<float, 4>>{{1, 0.5f, 0, 0.5f}}));
}

TEST_F(GLShape, FilledPolygonsGoThroughTheTessellatorCall)
{
    const std::vector<float> square = Cat({D(0, 0, 0), D(1, 0, 1), D(1, 1, 2), D(0, 1, 3)});
    CTestShape s = ReadShape(ShapeDoc({{10, square}, {6, Cat({D(0, 0, 0), D(1, 0, 0), D(0, 1, 0)})}}));
    scene_test::CRecordingSink surface, edge;
    s.DrawPass(surface, CTestShape::EColour::Table, 7, nullptr, false);
    // A polygon can be concave, so it is handed to the tessellator in a single call and does not
    // show up among the sink's primitives.
    EXPECT_EQ(surface.calls, 1);
    ASSERT_EQ(surface.prims.size(), 1u);  // the strip
    EXPECT_EQ(surface.prims[0].mode, unsigned(GL_TRIANGLE_STRIP));
    s.DrawPass(edge, CTestShape::EColour::Table, 7, nullptr, true);
    EXPECT_EQ(edge.calls, 0);
    ASSERT_EQ(edge.prims.size(), 2u);
    // For the outline no filling is needed, so the polygon is an ordinary line loop.
    EXPECT_EQ(edge.prims[0].mode, unsigned(GL_LINE_LOOP));
    EXPECT_EQ(edge.prims[0].vertex.size(), 4u);
    // One colour per point, following the height.
    EXPECT_NE(edge.prims[0].colour[0], edge.prims[0].colour[3]);
}

TEST_F(GLShape, SolidSurfacesStayWithinABudget)
{
    // Each sphere asks for 512 rings of 1024 points; eight of them fill the budget.
    std::vector<float> spheres;
    // The count of 5000 is far above the limit, so it is also cut down to kMaxSolidCount.
    for (int k = 0; k < 10; ++k)
        spheres = Cat({spheres, D(float(k), 0, 0), {0.5f, 5000, 0}});
    CTestShape s = ReadShape(ShapeDoc({{13, spheres}}));
    ASSERT_EQ(s.Spheres().size(), 10u);
    EXPECT_EQ(s.Spheres()[0].GetLongitude(), kMaxSolidCount);
    EXPECT_EQ(s.Spheres()[7].GetLongitude(), kMaxSolidCount);
    // Once the budget is used up, later spheres still exist but with the coarse count of 4.
    EXPECT_EQ(s.Spheres()[9].GetLongitude(), 4);
    size_t points = 0;
    for (const CglSphere& sp : s.Spheres())
        points += sp.Points().size();
    // The bound allows for more than the budget itself, since the solid that reaches it may go
    // beyond.
    EXPECT_LE(points, kMaxSolidPoints + size_t(kMaxSolidCount) * kMaxSolidCount);
}

TEST_F(GLShape, StripsTurnOverWhenMirrored)
{
    // Triangle normals (model coordinates) of the figure's triangle list.
    auto normals = [](const CglShape& s) {
        std::vector<float> t;
        s.GetTri(&t, nullptr);
        std::vector<CPt3D<float>> n;
        for (size_t i = 0; i + 8 < t.size(); i += 9)
            n.push_back(NormalVector(CPt3D<float>(t[i], t[i + 1], t[i + 2]), CPt3D<float>(t[i + 3], t[i + 4], t[i + 5]),
                                     CPt3D<float>(t[i + 6], t[i + 7], t[i + 8])));
        return n;
    };
    struct Case { int points; bool turns; };
    // Even counts matter most. Reversing 0 1 2 3 to 3 2 1 0 gives a second triangle 1 2 0, which
    // faces the same way as 0 1 2, so plain reversal turns a strip over only when its number of
    // points is odd.
    for (const Case& c : {Case{4, true}, Case{5, true}, Case{6, true}, Case{8, true}}) {
        SCOPED_TRACE(c.points);
        std::vector<float> f;
        for (int k = 0; k < c.points; ++k)
            f = Cat({f, D(float(k / 2), float(k % 2), 0.1f * float(k * k))});
        CNebFile doc = ShapeDoc({{6, f}});
        CTestShape s = ReadShape(doc);
        const std::vector<CPt3D<float>> before = normals(s);
        s.Rescale(1, 1, -1, &doc, 0);
        const std::vector<CPt3D<float>> after = normals(s);
        ASSERT_EQ(after.size(), before.size());
        // A facing kept through the mirror is the mirrored normal (x, y, -z); a winding left as
        // it was gives its opposite.
        double agree = 0;
        // Each old normal is compared with every new one, because the triangles may come back in
        // another order. Only agreeing directions add to the sum, so opposite ones cannot cancel
        // it.
        for (size_t i = 0; i < before.size(); ++i)
            for (const CPt3D<float>& a : after)
                agree += std::max(0.0, DotProduct(a, CPt3D<float>(before[i].x, before[i].y, -before[i].z)));
        EXPECT_EQ(agree > 0, c.turns);
    }
}

TEST_F(GLShape, MirroredPrismWithAnEvenStripStaysOutward)
{
    // A hexagonal prism (circumradius 2, height 3): its side is one strip of 14 points (the first
    // pair repeated at the end), its ends are polygons.
    std::vector<float> side, top, bottom;
    for (int k = 0; k <= 6; ++k) {
        // The remainder makes the seventh pair repeat the first one bit for bit. An angle of a
        // full turn could round differently and leave a gap at the seam.
        const double a = 3.14159265358979 / 3 * (k % 6);
        const float x = static_cast<float>(2 * std::cos(a)), y = static_cast<float>(2 * std::sin(a));
        side = Cat({side, D(x, y, 0), D(x, y, 3)});
        if (k < 6) {
            // The top is collected backwards and the bottom forwards, because the two ends have to
            // face opposite ways to be outward.
            top = Cat({D(x, y, 3), top});
            bottom = Cat({bottom, D(x, y, 0)});
        }
    }
    CNebFile doc = ShapeDoc({{6, side}, {10, top}, {10, bottom}});
    CTestShape s = ReadShape(doc);
    // The hexagon's area is 1.5 * sqrt(3) * 2 * 2 = 10.39, times the height of 3.
    const double volume = 1.5 * std::sqrt(3.0) * 4 * 3;  // 31.18
    std::vector<float> tri;
    s.GetTri(&tri, nullptr);
    // The prism must be closed and outward before the mirror, so that a failure further down
    // points to the mirroring.
    ASSERT_TRUE(scene_test::EdgesSharedTwice(tri));
    ASSERT_NEAR(scene_test::SignedVolume6(tri) / 6, volume, 1e-4);

    s.Rescale(1, 1, -1, &doc, 0);
    ASSERT_TRUE(s.SaveSTL(folder.WPath("prism.stl").c_str()));
    std::vector<float> back;
    ASSERT_TRUE(ReadSTL(folder.WPath("prism.stl").c_str(), &back));
    EXPECT_EQ(back.size(), tri.size());
    EXPECT_TRUE(scene_test::EdgesSharedTwice(back));
    // The volume must stay positive and unchanged, which fails if either the side strip or an end
    // keeps its old facing.
    EXPECT_NEAR(scene_test::SignedVolume6(back) / 6, volume, 1e-4);
}

TEST_F(GLShape, DxfColourNumbersFollowTheEdgeTable)
{
    // With the DXF palette as edge table, the lowest point takes entry 0: no colour group.
    CNebFile doc = ShapeDoc({{1, Cat({D(0, 0, 0), D(1, 0, 5)})}});
    doc.GetInfo(0).nEdgeColorTable = 12;
    std::ostringstream os;
    ReadShape(doc).WriteDXF(os);
    const std::string text = os.str();
    // The search starts at 1 to pass over the first entity at the beginning of the text. What lies
    // before the hit belongs to the low point, and what follows to the high one.
    const size_t second = text.find("0\nPOINT", 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.substr(0, second).find("\n62\n"), std::string::npos);
    // Group 62 holds the colour number. The point at height 5 takes a higher entry, so it must
    // have one.
    EXPECT_NE(text.find("\n62\n", second), std::string::npos);
}
