// Plate figures: record checks, the extruded solids (closed, outward, volume = area x |t|),
// labels, colours, DXF layers and entities, STL and OBJ, transforms and drawing.
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "FigureDoc.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Mesh/Geom3D.h"
#include "Scene/Axis.h"
#include "Scene/GLText.h"
#include "Scene/Plate.h"
#include "Scene/SceneFactory.h"
#include "Shape/Dxf.h"
#include "Shape/GLContext.h"
#include "Shape/PolyDisp.h"
#include "SolidAudit.h"

using namespace QOR;
using scene_test::FloatFigure;

namespace {

using Ring = std::vector<CPt3D<float>>;

// One plate in model coordinates.
struct SPlateDef {
    float t;
    std::vector<Ring> rings;
    std::string name;
};

// The figure: X in drawing order (x, z, y), Y records with counts as integer bit patterns,
// Z the names (when named).
CNebFile PlateDoc(const std::vector<SPlateDef>& plates, bool named = true)
{
    std::vector<float> x, y, z;
    for (const SPlateDef& p : plates) {
        y.push_back(p.t);
        y.push_back(IndexToFloat(int(p.rings.size())));
        for (const Ring& r : p.rings) {
            y.push_back(IndexToFloat(int(r.size())));
            for (const CPt3D<float>& v : r)
                x.insert(x.end(), {v.x, v.z, v.y});
        }
        if (named) {
            for (char ch : p.name)
                z.push_back(float(static_cast<unsigned char>(ch)));
            z.push_back(0);
        }
    }
    return FloatFigure(NebPlate, x, y, z);
}

// A rectangle x0..x1 by y0..y1 at height z, counter-clockwise seen from +z (or clockwise).
Ring Rect(float x0, float y0, float x1, float y1, float z = 0, bool ccw = true)
{
    Ring r = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    if (!ccw)
        std::swap(r[1], r[3]);
    return r;
}

// The ring turned by the angles (radians) about the origin.
Ring Turned(const Ring& r, double a, double b, double c)
{
    double m[9];
    RotationMat<double>(a, b, c, m);
    Ring out;
    for (const CPt3D<float>& p : r)
        out.push_back(CPt3D<float>(float(m[0] * p.x + m[1] * p.y + m[2] * p.z),
                                   float(m[3] * p.x + m[4] * p.y + m[5] * p.z),
                                   float(m[6] * p.x + m[7] * p.y + m[8] * p.z)));
    return out;
}

double SignedVolume(const std::vector<float>& tri)
{
    double v = 0;
    for (size_t t = 0; t + 8 < tri.size(); t += 9) {
        const double ax = tri[t], ay = tri[t + 1], az = tri[t + 2], bx = tri[t + 3], by = tri[t + 4],
                     bz = tri[t + 5], cx = tri[t + 6], cy = tri[t + 7], cz = tri[t + 8];
        v += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6;
    }
    return v;
}

// Every directed edge of the triangle soup meets its reverse exactly once (corners compared bit
// for bit).
bool Closed(const std::vector<float>& tri)
{
    std::map<std::vector<float>, int> ids;
    auto id = [&](size_t i) {
        return ids.emplace(std::vector<float>(tri.begin() + long(i), tri.begin() + long(i) + 3), int(ids.size()))
            .first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (size_t t = 0; t + 8 < tri.size(); t += 9) {
        const int a = id(t), b = id(t + 3), c = id(t + 6);
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
    }
    for (const auto& [e, n] : edges) {
        const auto back = edges.find({e.second, e.first});
        if (n != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return !edges.empty();
}

class PlateTest : public ::testing::Test {
protected:
    void SetUp() override { SColorTable::Initialize(); }
};

}  // namespace

TEST_F(PlateTest, SquarePlateTrianglesAndStlFile)
{
    for (float t : {2.0f, -2.0f}) {
        SCOPED_TRACE(t);
        CNebFile doc = PlateDoc({{t, {Rect(0, 0, 3, 3)}, "A"}});
        CPlate plate;
        ASSERT_TRUE(plate.Read(0, doc));
        EXPECT_EQ(plate.GetNumTri(), 12);
        std::vector<float> tri;
        std::vector<SColor> col(2);
        EXPECT_EQ(plate.GetTri(&tri, &col), 108);
        EXPECT_TRUE(col.empty());
        EXPECT_TRUE(Closed(tri));
        EXPECT_NEAR(SignedVolume(tri), 9 * 2, 1e-4);

        // The label sits at the outline's centre, moved by t along the normal when t < 0.
        // The model ring is counter-clockwise about +z: in drawing order its normal is -y.
        ASSERT_EQ(plate.GetLabel().GetTexts().size(), 1u);
        const CPt3D<float> pos = plate.GetLabel().GetTexts()[0].GetPos();
        EXPECT_FLOAT_EQ(pos.x, 1.5f);
        EXPECT_FLOAT_EQ(pos.z, 1.5f);
        EXPECT_FLOAT_EQ(pos.y, t < 0 ? 2.0f : 0.0f);
        EXPECT_EQ(plate.GetExtrude()[0], CPt3D<float>(0, -t, 0));

        QOR::Test::TempFolder folder("plate");
        ASSERT_TRUE(folder.Ok());
        ASSERT_TRUE(plate.SaveSTL(folder.WPath("p.stl").c_str()));
        EXPECT_EQ(std::filesystem::file_size(folder.Path("p.stl")), 80u + 4 + 12 * 50);
        EXPECT_FALSE(plate.SaveSTL(folder.WPath("missing/p.stl").c_str()));
    }
    EXPECT_FALSE(CPlate().SaveSTL(L"/nonexistent/never.stl"));  // no triangles: no file, no message
}

TEST_F(PlateTest, ExtrusionVolumeIsAreaTimesThicknessWithHoles)
{
    // Outline 10 x 6 with holes of 2 x 2 and 1 x 3 (area 60 - 4 - 3 = 53), holes wound either
    // way, both signs of t, lying flat or turned into a slanted plane.
    struct Case {
        float t;
        bool holeCcw;
        double a, b, c;
    };
    const Case cases[] = {
        {1.5f, true, 0, 0, 0},      {1.5f, false, 0, 0, 0},      {-0.5f, true, 0, 0, 0},
        {-0.5f, false, 0.3, 0.4, 0.5}, {2.0f, false, 1.2, -0.7, 0.2}, {-3.0f, true, 1.5708, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " " << c.holeCcw << " " << c.a);
        const std::vector<Ring> rings = {Turned(Rect(0, 0, 10, 6), c.a, c.b, c.c),
                                         Turned(Rect(1, 1, 3, 3, 0, c.holeCcw), c.a, c.b, c.c),
                                         Turned(Rect(5, 2, 6, 5, 0, !c.holeCcw), c.a, c.b, c.c)};
        CNebFile doc = PlateDoc({{c.t, rings, "P"}, {1, {Rect(20, 0, 21, 1)}, "Q"}});
        CPlate plate;
        ASSERT_TRUE(plate.Read(0, doc));
        std::vector<float> tri;
        const int n = plate.GetTri(&tri, nullptr);
        EXPECT_EQ(n, int(tri.size()));
        EXPECT_EQ(plate.GetNumTri() * 9, n);
        EXPECT_TRUE(Closed(tri));
        EXPECT_NEAR(SignedVolume(tri), 53 * std::fabs(c.t) + 1, 1e-3 * 53 * std::fabs(c.t));
    }
}

// Rings as a figure stores them: floats whose vertices coincide where the caps are clipped (the
// ring projected along its plate's dominant axis), on the copy moved by the thickness, or
// outright. The solid leaves such a vertex out of its caps and walls alike, so it stays closed
// and free of faces without area.
TEST_F(PlateTest, VerticesThatFloatsMakeOneBoundNoWallOrCap)
{
    struct Case {
        const char* what;
        float t;
        Ring ring;
        double area;
    };
    const float h = 5.7735f;   // 10 tan 30 degrees
    const Case cases[] = {
        {"tilted 30 degrees, a step along the dropped axis", 2,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, h}, {10, 10, h + 0.0004f}, {0, 10, h}}, 10 * std::hypot(10.0, double(h))},
        {"upright, two vertices apart only below the thickness's last bit", 10,
         {{0, 0, 0}, {10, 0, 0}, {10, 4.03757e-15f, 10}, {10, 4.03768e-15f, 10}, {0, 0, 10}}, 100},
        {"flat, a vertex repeated", 3, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNebFile doc = PlateDoc({{c.t, {c.ring}, "P"}});
        CPlate plate;
        ASSERT_TRUE(plate.Read(0, doc));
        std::vector<float> tri;
        const int n = plate.GetTri(&tri, nullptr);
        EXPECT_EQ(plate.GetNumTri() * 9, n);
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
        EXPECT_NEAR(a.volume, c.area * c.t, 1e-3 * c.area * c.t);
    }
}

TEST_F(PlateTest, MalformedRecordsFail)
{
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    struct Case {
        const char* what;
        std::vector<float> y;
        size_t xFloats;
    };
    const Case cases[] = {
        {"counts as numeric floats", {1, 1.0f, 4.0f}, 12},
        {"ring of two vertices", {1, IndexToFloat(1), IndexToFloat(2)}, 6},
        {"no rings", {1, IndexToFloat(0)}, 12},
        {"negative ring count", {1, IndexToFloat(-1), IndexToFloat(4)}, 12},
        {"counts past the block", {1, IndexToFloat(2), IndexToFloat(4)}, 12},
        {"thickness without counts", {1, IndexToFloat(1), IndexToFloat(4), 2}, 12},
        {"vertex total short of X", {1, IndexToFloat(1), IndexToFloat(4)}, 9},
        {"huge vertex count", {1, IndexToFloat(1), IndexToFloat(0x7fffffff)}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> x(square.begin(), square.begin() + long(c.xFloats));
        CNebFile doc;
        ASSERT_TRUE((doc.ReadBuffer<float, float, float>(NebPlate, x.data(), int(x.size()), c.y.data(),
                                                         int(c.y.size()), nullptr, 0, nullptr, 0)));
        CPlate plate;
        EXPECT_FALSE(plate.Read(0, doc));
        EXPECT_EQ(plate.GetNumTri(), 0);
    }
    CNebFile good = PlateDoc({{1, {Rect(0, 0, 1, 1)}, "A"}});
    EXPECT_FALSE(CPlate().Read(1, good));
    CNebFile other = good;
    EXPECT_TRUE(CPlate().Read(0, other));
}

TEST_F(PlateTest, ColoursAndLayersContinueAcrossPlateFigures)
{
    std::vector<SPlateDef> many;
    for (int p = 0; p < 300; ++p)
        many.push_back({1, {Rect(float(2 * p), 0, float(2 * p + 1), 1)}, "N" + std::to_string(p)});
    CNebFile doc = PlateDoc(many);
    CPlate plate;
    ASSERT_TRUE(plate.Read(0, doc));
    ASSERT_EQ(plate.GetPlateCount(), 300);
    std::vector<SLayer> layers;
    plate.GetDXFLayer(&layers);
    ASSERT_EQ(layers.size(), 300u);
    EXPECT_EQ(layers[0].nColor, 1);
    EXPECT_EQ(layers[254].nColor, 255);
    EXPECT_EQ(layers[255].nColor, 1);
    EXPECT_EQ(layers[299].nColor, 45);
    EXPECT_EQ(layers[299].strName, "N299");

    // A second plate figure after 300 layers continues the colours, and does not reuse names.
    CNebFile second = PlateDoc({{1, {Rect(0, 0, 1, 1)}, "N5"}, {1, {Rect(2, 0, 3, 1)}, "n5"}, {1, {Rect(4, 0, 5, 1)}, "0"}});
    CPlate next;
    ASSERT_TRUE(next.Read(0, second));
    std::vector<SLayer> before = layers;
    before.insert(before.begin(), SLayer(true, 255, "0"));
    next.SetStartLayer(before);
    EXPECT_EQ(next.GetStartLayer(), 301);
    std::vector<SLayer> more;
    next.GetDXFLayer(&more);
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more[0].nColor, 301 % 255 + 1);
    EXPECT_EQ(more[0].strName, "N5_2");
    EXPECT_EQ(more[1].strName, "n5_3");
    EXPECT_EQ(more[2].strName, "0_2");
    std::set<std::string> all;
    for (const std::vector<SLayer>* list : {&before, &more})
        for (const SLayer& l : *list) {
            std::string key = l.strName;
            for (char& ch : key)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(all.insert(key).second) << l.strName;
        }
    // The plain start layer only moves the colours; negative values are ignored.
    next.SetStartLayer(10);
    next.SetStartLayer(-4);
    next.GetDXFLayer(&more);
    EXPECT_EQ(more[0].nColor, 11);

    // The entities go on the same layers.
    std::ostringstream dxf;
    next.WriteDXF(dxf);
    EXPECT_NE(dxf.str().find("8\nN5_2\n"), std::string::npos);
    EXPECT_NE(dxf.str().find("8\n0_2\n"), std::string::npos);
}

TEST_F(PlateTest, DxfLayerNamesAndEntities)
{
    const std::string longName(40, 'x');
    CNebFile doc = PlateDoc({{2, {Rect(0, 0, 4, 4), Rect(1, 1, 2, 2, 0, false)}, "cut part.1"},
                             {1, {Rect(10, 0, 11, 1, 5)}, longName},
                             {1, {Rect(20, 0, 21, 1, 5)}, longName}});
    doc.GetInfo(0).nEdgeColorTable = -1;
    doc.GetInfo(0).edgeRGB[0] = 1;
    doc.GetInfo(0).edgeRGB[1] = doc.GetInfo(0).edgeRGB[2] = 0;
    CPlate plate;
    ASSERT_TRUE(plate.Read(0, doc));
    std::vector<SLayer> layers;
    plate.GetDXFLayer(&layers);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].strName, "cut_part-1");
    EXPECT_EQ(layers[1].strName, std::string(31, 'x'));
    EXPECT_EQ(layers[2].strName, std::string(29, 'x') + "_2");  // unique, still 31 bytes

    std::ostringstream entities;
    plate.WriteDXF(entities);
    QOR::Test::TempFolder folder("platedxf");
    ASSERT_TRUE(folder.Ok());
    {
        std::ofstream f(folder.Path("p.dxf"));
        f << "0\nSECTION\n2\nENTITIES\n" << entities.str() << "0\nENDSEC\n0\nEOF\n";
    }
    CDxf reader;
    std::vector<CShape*> shapes;
    ASSERT_TRUE(reader.Read(folder.WPath("p.dxf").c_str(), false, false, false, false, &shapes));
    ASSERT_EQ(shapes.size(), 4u);  // the outline, its hole, the other plates: base rings only
    const std::vector<CPt2D<double>> outline = {{0, 0}, {4, 0}, {4, -4}, {0, -4}};  // y negated
    auto* first = dynamic_cast<CPolyDisp*>(shapes[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsClosed());
    EXPECT_EQ(first->GetPolygon().VtxVec(), outline);
    EXPECT_EQ(first->GetColor(), SColor(255, 0, 0));
    for (CShape* s : shapes)
        delete s;
    EXPECT_NE(entities.str().find("30\n5\n"), std::string::npos);  // the second plate's height

    // Without one name per plate: no layers, everything on "0".
    CNebFile unnamed = PlateDoc({{1, {Rect(0, 0, 1, 1)}, ""}, {1, {Rect(2, 0, 3, 1)}, "B"}});
    ASSERT_TRUE(plate.Read(0, unnamed));
    plate.GetDXFLayer(&layers);
    EXPECT_TRUE(layers.empty());
    std::ostringstream zero;
    plate.WriteDXF(zero);
    EXPECT_EQ(zero.str().find("8\nB\n"), std::string::npos);
    EXPECT_TRUE(plate.GetLabel().GetTexts().empty());
}

TEST_F(PlateTest, ObjLines)
{
    CNebFile doc = PlateDoc({{1, {Rect(0, 0, 1, 1)}, "A"}});
    doc.GetInfo(0).nSurfColorTable = -1;
    doc.GetInfo(0).surfRGB[0] = 0.5f;
    doc.GetInfo(0).surfRGB[1] = doc.GetInfo(0).surfRGB[2] = 0.25f;
    CPlate plate;
    ASSERT_TRUE(plate.Read(0, doc));
    std::ostringstream obj;
    obj.precision(5);
    plate.WriteOBJ(obj);
    const std::string text = obj.str();
    size_t faces = 0, vertices = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("f ", 0) == 0) {
            EXPECT_EQ(line, "f -3 -2 -1");
            ++faces;
        } else {
            EXPECT_EQ(line.substr(line.size() - 19), " 0.500 0.250 0.250 ") << line;
            ++vertices;
        }
    }
    EXPECT_EQ(faces, 12u);
    EXPECT_EQ(vertices, 36u);
    EXPECT_EQ(obj.precision(), 5);
}

TEST_F(PlateTest, TransformsWriteBackIntoTheFigure)
{
    CNebFile doc = PlateDoc({{2, {Rect(0, 0, 2, 2)}, "A"}, {-1, {Rect(5, 0, 6, 1)}, "B"}});
    CPlate plate;
    ASSERT_TRUE(plate.Read(0, doc));
    auto figureX = [&doc]() {
        std::vector<float> x;
        doc.OutputData<float>(0, 0, &x);
        return x;
    };
    auto figureY = [&doc]() {
        std::vector<float> y;
        doc.OutputData<float>(0, 1, &y);
        return y;
    };

    // Offset (1, 2, 3) in model coordinates moves the drawing-order triples by (1, 3, 2).
    plate.Offset(CPt3D<float>(1, 2, 3), &doc, 0);
    std::vector<float> x = figureX();
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_EQ(x[1], 3.0f);
    EXPECT_EQ(x[2], 2.0f);
    EXPECT_EQ(plate.GetLimits()[2], 3.0f - 2.0f);  // the limits follow, widened by |t|

    // Rescale (2, 2, -1): thicknesses times the mean 1; (3, 3, 3): times 3.
    plate.Rescale(2, 2, -1, &doc, 0);
    EXPECT_EQ(figureY()[0], 2.0f);
    EXPECT_EQ(figureX()[0], 2.0f);
    EXPECT_EQ(figureX()[1], -3.0f);
    plate.Rescale(3, 3, 3, &doc, 0);
    std::vector<float> y = figureY();
    EXPECT_EQ(y[0], 6.0f);
    EXPECT_EQ(y[3], -3.0f);
    EXPECT_EQ(FloatToIndex(y[1]), 1);  // counts untouched

    // Rotate: the z angle turns about drawing y (the vertical axis of the scene), so a positive
    // quarter turn takes model x to model -y, as the scene's own rotation does.
    CNebFile turn = PlateDoc({{1, {Rect(1, 0, 2, 1)}, "A"}});
    CPlate r;
    ASSERT_TRUE(r.Read(0, turn));
    r.Rotate(0, 0, 1.5707963267948966, CPt3D<float>(0, 0, 0), &turn, 0);
    std::vector<float> rx;
    turn.OutputData<float>(0, 0, &rx);
    EXPECT_NEAR(rx[0], 0, 1e-6);   // model x
    EXPECT_NEAR(rx[2], -1, 1e-6);  // model y (drawing order z)
    std::vector<float> tri;
    r.GetTri(&tri, nullptr);
    EXPECT_NEAR(SignedVolume(tri), 1, 1e-5);

    // Nothing happens for another figure type.
    CNebFile curve;
    const float c3[3] = {0, 0, 0};
    ASSERT_TRUE((curve.ReadBuffer<float, float, float>(NebCurve, c3, 3, c3, 3, c3, 3, nullptr, 0)));
    const std::vector<float> before = x = figureX();
    plate.Offset(CPt3D<float>(1, 1, 1), &curve, 0);
    EXPECT_EQ(figureX(), before);
}

TEST_F(PlateTest, DrawsSolidEdgesAndLabels)
{
    const int size = 128;
    if (!shape_test::MakeGLCurrent(size, size))
        GTEST_SKIP() << "no OpenGL context";
    // A 64 x 64 pixel plate with a 32 x 32 hole, seen from above (model z towards the viewer).
    CNebFile doc = PlateDoc({{0.1f, {Rect(32, 32, 96, 96), Rect(48, 48, 80, 80)}, "AB"}});
    SNebInfo& info = doc.GetInfo(0);
    info.nSurfColorTable = info.nEdgeColorTable = -1;
    info.surfRGB[0] = 1;
    info.surfRGB[1] = info.surfRGB[2] = 0;
    info.edgeRGB[0] = 1;
    info.edgeRGB[1] = info.edgeRGB[2] = 0;
    info.f3DTextSize = 0;
    info.fAlpha = 1;
    // The labels scale by the scene's box: the plate sits under a parent 128 units wide.
    CMeshObject scene;
    const float box[6] = {0, 128, 0, 128, 0, 128};
    scene.SetLimits(box);
    auto* owned = new CPlate;
    scene.AddChild(owned);
    CPlate& plate = *owned;
    ASSERT_TRUE(plate.Read(0, doc));

    auto frame = [&](bool edge, bool surf) {
        info.bShowEdge = edge;
        info.bShowSurf = surf;
        EXPECT_TRUE(plate.Update(0, doc));
        glViewport(0, 0, size, size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, size, 0, size, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(-90, 1, 0, 0);  // drawing order (x, z, y) back to model x, y up the window
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        plate.Draw(CSize2D<int>(size, size));
        glFinish();
        std::vector<unsigned char> rgba(size_t(size) * size * 4);
        glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int red = 0, white = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            red += rgba[i] > 128 && rgba[i + 1] < 64;
            white += rgba[i] > 128 && rgba[i + 1] > 128;
        }
        glDepthRange(0, 1);
        glDisable(GL_DEPTH_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        return std::make_pair(red, white);
    };
    const int solid = frame(false, true).first;
    EXPECT_NEAR(solid, 64 * 64 - 32 * 32, 200);
    const int edges = frame(true, false).first;
    EXPECT_GT(edges, 4 * 64 + 4 * 32 - 40);
    EXPECT_LT(edges, 2 * (4 * 64 + 4 * 32) + 40);
    EXPECT_EQ(frame(false, false).first, 0);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));

    // The name in white letters above the plate, when a font is there.
    info.f3DTextSize = 0.2f;
    const int letters = frame(false, true).second;
    if (CglText::HasFont())
        EXPECT_GT(letters, 20);
    else
        EXPECT_EQ(letters, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PlateTest, SceneLayersOfSeveralPlateFiguresAreUnique)
{
    // Other tests may have put a class of their own in the table.
    RegisterSceneClass(NebPlate, &MakeSceneObject<CPlate>, &IsSceneObject<CPlate>, &AppendPlateLayers);
    CNebFile doc = PlateDoc({{1, {Rect(0, 0, 1, 1)}, "Side"}, {1, {Rect(2, 0, 3, 1)}, "Top"}});
    doc.Append(PlateDoc({{1, {Rect(5, 0, 6, 1)}, "side"}}));
    doc.Append(PlateDoc({{1, {Rect(8, 0, 9, 1)}, "Side"}, {1, {Rect(9, 0, 10, 1)}, "Top"}}));
    ASSERT_EQ(doc.NebCount(), 3);
    CAxis root;
    root.SynNebFile(&doc);
    ASSERT_EQ(root.GetChildCount(), 3);
    ASSERT_NE(dynamic_cast<CPlate*>(root.GetChild(2)), nullptr);
    std::vector<SLayer> layers;
    root.GetDXFLayer(&layers);
    std::vector<std::string> names;
    std::vector<int> colours;
    for (const SLayer& l : layers) {
        names.push_back(l.strName);
        colours.push_back(l.nColor);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Side", "Top", "side_2", "Side_3", "Top_2"}));
    EXPECT_EQ(colours, (std::vector<int>{1, 2, 3, 4, 5}));
    std::ostringstream dxf;
    root.WriteDXF(dxf);
    for (const std::string& name : names)
        EXPECT_NE(dxf.str().find("8\n" + name + "\n"), std::string::npos) << name;
}
