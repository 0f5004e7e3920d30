/*
 * Checks the solids box, cylinder, sphere, torus and studded brick by what they give out, not by
 * pixels. The helpers at the top turn each kind of output into something countable: triangles go
 * through edge and volume checks, recorded drawing calls become faces with normals, and the
 * feedback buffer is reduced to line and polygon counts. The tests then build a solid with known
 * numbers, often change it through a setter, Rotate or Rescale, and compare the output again, so
 * that points left over from the earlier shape would show. Expected counts follow from the segment
 * numbers, for example 4n - 4 triangles for a cylinder of n sides.
 */
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Foundation/ColorTable.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Planar.h"
#include "Scene/MeshCheck.h"
#include "Scene/RecordingSink.h"
#include "Scene/VertexFB.h"
#include "Scene/Solid.h"
#include "TextCount.h"

using namespace QOR;
using scene_test::Count;

namespace {

constexpr double kPiD = 3.14159265358979323846;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The lines come back in written order, so a test can name the first or last face by index; the
// vertex lines before them are dropped.
std::vector<std::string> SolidFaceLines(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& l : Lines(text))
        if (l.rfind("f", 0) == 0)
            out.push_back(l);
    return out;
}

// Closed, outward and of the given triangle count; GetNumTri agrees with GetTri.
template <class S>
void ExpectClosedSolid(const S& solid, long long triangles, double volume, double tolerance)
{
    // A volume of 0 means the caller has no figure to compare with: closedness, outward winding
    // and counts are still checked, only the comparison of the size is left out.
    std::vector<float> tri;
    const int floats = solid.GetTri(&tri);
    EXPECT_EQ(floats, static_cast<int>(tri.size()));
    // Nine floats make one triangle, three corners of x, y and z.
    EXPECT_EQ(static_cast<long long>(tri.size() / 9), triangles);
    EXPECT_EQ(solid.GetNumTri(), triangles);
    EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));
    // The signed sum turns negative when the triangles wind inward, so this line catches a surface
    // that is closed but inside out, which the edge check alone lets through.
    EXPECT_GT(scene_test::SignedVolume6(tri), 0);
    if (volume > 0) {
        EXPECT_NEAR(scene_test::SignedVolume6(tri) / 6, volume, tolerance);
    }
    std::ostringstream stl;
    solid.WriteSTL(stl);
    // A binary STL facet takes 50 bytes: twelve floats and a two-byte attribute. The exact product
    // shows that WriteSTL puts out the facets alone, without the 84 bytes of header and count.
    EXPECT_EQ(stl.str().size(), size_t(triangles) * 50);
}

// Faces of a drawing: every quad (of quads and quad strips) and polygon with its vertices and
// the mean of their normals.
struct SFace {
    // Corners in the order around the face, which the winding check depends on.
    std::vector<std::array<float, 3>> v;
    // A sum that is not divided by the corner count; only its direction is used.
    std::array<double, 3> n{0, 0, 0};
};
std::vector<SFace> Faces(const scene_test::CRecordingSink& sink)
{
    std::vector<SFace> out;
    // Takes the corners by index because a strip does not store them in the order around the quad.
    auto face = [&](const scene_test::SRecordedPrim& p, std::initializer_list<size_t> idx) {
        SFace f;
        for (size_t i : idx) {
            f.v.push_back(p.vertex[i]);
            for (int a = 0; a < 3; ++a)
                f.n[size_t(a)] += p.normal[i][size_t(a)];
        }
        out.push_back(f);
    };
    // A strip stores its points in pairs, so quad k uses 2k, 2k + 1, 2k + 3, 2k + 2; with the last
    // two swapped the outline would cross itself. 22 vertices give k = 0 to 9, ten quads.
    // Primitives of other modes add no face, so the face count compared later would come out
    // short.
    for (const auto& p : sink.prims) {
        if (p.mode == GL_QUADS)
            for (size_t k = 0; k + 3 < p.vertex.size(); k += 4)
                face(p, {k, k + 1, k + 2, k + 3});
        else if (p.mode == GL_QUAD_STRIP)
            for (size_t k = 0; 2 * k + 3 < p.vertex.size(); ++k)
                face(p, {2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2});
        else if (p.mode == GL_POLYGON) {
            SFace f;
            for (size_t i = 0; i < p.vertex.size(); ++i) {
                f.v.push_back(p.vertex[i]);
                for (int a = 0; a < 3; ++a)
                    f.n[size_t(a)] += p.normal[i][size_t(a)];
            }
            out.push_back(f);
        }
    }
    return out;
}

// Every face of the drawing is counter-clockwise seen from the side its normals point to.
void ExpectFacesWoundOutward(const scene_test::CRecordingSink& sink, size_t faces)
{
    const std::vector<SFace> all = Faces(sink);
    EXPECT_EQ(all.size(), faces);
    for (const SFace& f : all) {
        // Newell's sum over the edges gives a normal of twice the face's area, pointing to the
        // side from which the corners run counter-clockwise. The unit square in the xy plane gives
        // (0, 0, 2). Unlike a cross product of two edges it uses every corner, so it also holds
        // for caps of many sides.
        double nx = 0, ny = 0, nz = 0;
        for (size_t i = 0; i < f.v.size(); ++i) {
            const auto& a = f.v[i];
            const auto& b = f.v[(i + 1) % f.v.size()];
            nx += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
            ny += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
            nz += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
        }
        // Strictly greater, so a face without area or without normals fails as well.
        EXPECT_GT(nx * f.n[0] + ny * f.n[1] + nz * f.n[2], 0);
    }
}

// Lines and polygons a solid records into the feedback buffer.
template <class S>
void CountFeedback(const S& solid, int* lines, int* polys)
{
    // Identity matrices and a fixed 100 x 100 viewport are enough, since only the number of
    // records is looked at and not where they land.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float viewport[4] = {0, 0, 100, 100}, ambient[4] = {0, 0, 0, 1}, light[4] = {0, 0, 1, 0};
    std::vector<float> buf;
    CVertexFB::SetEnv(true, identity, identity, viewport, ambient, light, 1, 1, 1, &buf);
    solid.DrawEdgeFB();
    solid.DrawSurfaceFB();
    *lines = *polys = 0;
    // Records have different lengths, so the walk must step by the exact size of each. A line is
    // its token and two vertices of seven floats, 15 in all; a polygon is its token, the corner
    // count and seven floats per corner, 30 for a quad. A wrong step would read coordinates as
    // tokens.
    for (size_t i = 0; i < buf.size();) {
        if (buf[i] == CVertexFB::kLineTok) {
            ++*lines;
            i += 15;
        } else {
            ++*polys;
            i += 2 + 7 * size_t(buf[i + 1]);
        }
    }
}

}  // namespace

TEST(Solid, DrawingFacesOutwardAndFeedbackCounts)
{
    struct Result { size_t faces; int lines, polys; };
    {
        scene_test::CRecordingSink sink;
        CglCube box(0, 0, 0, 1, 2, 3);
        box.Draw(sink);
        ExpectFacesWoundOutward(sink, 6);
        int lines = 0, polys = 0;
        CountFeedback(box, &lines, &polys);
        EXPECT_EQ(lines, 12);
        EXPECT_EQ(polys, 6);
    }
    {
        scene_test::CRecordingSink sink;
        CglCylinder c(CLine3D<float>(1, 2, 3, 2, 4, 7), 0.5f, 10);
        c.Draw(sink);
        // One strip for the side and one polygon for each cap. The strip has 22 vertices for 10
        // sides because the first pair is repeated to close it.
        ASSERT_EQ(sink.prims.size(), 3u);
        EXPECT_EQ(sink.prims[0].vertex.size(), 22u);
        ExpectFacesWoundOutward(sink, 10 + 2);
        int lines = 0, polys = 0;
        CountFeedback(c, &lines, &polys);
        // Ten edges on each rim and ten along the side.
        EXPECT_EQ(lines, 30);
        EXPECT_EQ(polys, 12);
    }
    {
        scene_test::CRecordingSink sink;
        CglSphere sp(CPt3D<float>(1, 2, 3), 2, 8);
        sp.Draw(sink);
        // Eight longitudes give four rings of points, so three strips lie between them and a flat
        // polygon closes each end.
        EXPECT_EQ(sink.prims.size(), 3u + 2);
        ExpectFacesWoundOutward(sink, 3 * 8 + 2);
        int lines = 0, polys = 0;
        CountFeedback(sp, &lines, &polys);
        // Four rings of 8 edges and 8 meridians of 3 pieces, 56 lines; the meridians stop at the
        // end rings because there is no pole point.
        EXPECT_EQ(lines, 4 * 8 + 8 * 3);
        EXPECT_EQ(polys, 3 * 8 + 2);
    }
    {
        scene_test::CRecordingSink sink;
        CglTorus t(CPt3D<float>(0, 0, 1), CPt3D<float>(1, 0, 1), 3, 1, 10);
        t.Draw(sink);
        // One strip per segment of the large circle. The small circle's count is derived from the
        // radii, so the following numbers ask GetMinor for it.
        EXPECT_EQ(sink.prims.size(), 10u);
        ExpectFacesWoundOutward(sink, size_t(10 * t.GetMinor()));
        int lines = 0, polys = 0;
        CountFeedback(t, &lines, &polys);
        // The quad mesh closes in both directions, so each point owns two edges and there are
        // twice as many lines as quads.
        EXPECT_EQ(lines, 2 * 10 * t.GetMinor());
        EXPECT_EQ(polys, 10 * t.GetMinor());
    }
    {
        scene_test::CRecordingSink sink;
        CglLego brick(0, 0, 0, 4, 2, 1, 2, 1);
        brick.Draw(sink);
        // The box has 6 faces, and each of the two studs is a cylinder with 12 sides and 2 caps.
        ExpectFacesWoundOutward(sink, 6 + 2 * 14);
        int lines = 0, polys = 0;
        CountFeedback(brick, &lines, &polys);
        EXPECT_EQ(lines, 12 + 2 * 36);
        EXPECT_EQ(polys, 6 + 2 * 14);
    }
}

TEST(Solid, CountsFromBufferFloats)
{
    struct Case { float f; bool nearest; int count; };
    // With the flag set the value is rounded, 11.6 to 12; without it the fraction is cut toward
    // zero, -3.7 to -3. Not-a-number gives 0 and values too large stop at the limit with their
    // sign, which has to happen before the conversion, as C++ leaves an out-of-range float to int
    // undefined.
    const Case cases[] = {{11.6f, true, 12}, {11.4f, true, 11}, {2.7f, false, 2}, {1.9f, false, 1},
                          {-3.7f, false, -3}, {NAN, true, 0}, {1e30f, true, kMaxSolidCount},
                          {-1e30f, false, -kMaxSolidCount}, {INFINITY, false, kMaxSolidCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(SolidCountFromFloat(c.f, c.nearest), c.count);
    }
}

TEST(Solid, BoxKeepsOrderForTheOwnerAndWritesTheRegularBox)
{
    CglCube regular(4, 5, 6, 1, 2, 3);
    // The constructor with six numbers sorts each axis, while the one taking a CCube further down
    // keeps the corners as they are.
    EXPECT_EQ(regular.Cube(), CCube<float>(1, 2, 3, 4, 5, 6));
    float para[6];
    regular.glPara(para);
    // The parameters come in drawing order x, z, y, hence 1, 3, 2 for the corner (1, 2, 3).
    EXPECT_EQ(std::vector<float>(para, para + 6), (std::vector<float>{1, 3, 2, 4, 6, 5}));

    // A buffer box with its maximum corner first stays as given but is written outward.
    CglCube given(CCube<float>(4, 5, 6, 1, 2, 3));
    EXPECT_EQ(given.Cube().x0, 4);
    std::vector<float> tri;
    EXPECT_EQ(given.AppendTri(&tri), 108);
    EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));
    // Edges of 3 on each axis; a positive 27 shows that the swapped corners did not turn the
    // surface inside out.
    EXPECT_NEAR(scene_test::SignedVolume6(tri) / 6, 27, 1e-4);

    std::ostringstream obj;
    given.WriteOBJ(obj, nullptr);
    const std::vector<std::string> lines = Lines(obj.str());
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "v 1 2 3");
    EXPECT_EQ(lines[7], "v 4 5 6");
    // Negative OBJ indices count back from the last vertex written: -8 is the corner (1, 2, 3) and
    // -1 is (4, 5, 6). Such faces stay right when other objects have been written before them.
    EXPECT_EQ(lines[8], "f -4 -2 -6 -8");
    EXPECT_EQ(lines[13], "f -4 -3 -1 -2");

    std::ostringstream dxf;
    given.WriteDXF(dxf, 0);
    EXPECT_EQ(Count(dxf.str(), "POLYLINE"), 6);
    EXPECT_EQ(Count(dxf.str(), "VERTEX"), 24);
    // In DXF the polyline flag 9 is 1 for closed plus 8 for a 3D polyline, so all six outlines are
    // closed.
    EXPECT_EQ(Count(dxf.str(), "\n70\n9\n"), 6);
    EXPECT_EQ(Count(dxf.str(), "62\n"), 0);
    std::ostringstream stl;
    given.WriteSTL(stl);
    EXPECT_EQ(stl.str().size(), 12u * 50);
}

TEST(Solid, CylinderCountsPointsAndClosedSurface)
{
    const CLine3D<float> axis(0, 0, 0, 0, 0, 2);
    // Counts too small for a ring make the constructor fall back to 12 sides, whereas
    // SetLongitudeLine raises them to 3.
    for (int n : {0, 1, 2}) {
        CglCylinder c(axis, 1, n);
        EXPECT_EQ(c.GetLongitudeLine(), 12);
        EXPECT_EQ(c.Points().size(), 24u);
    }
    CglCylinder prism(axis, 1);
    prism.SetLongitudeLine(3);
    // Three sides of two triangles and two caps of one make 8. The base is an equilateral triangle
    // in a circle of radius 1, with area 3 * sqrt(3) / 4, times the length 2.
    ExpectClosedSolid(prism, 8, 2 * 3 * std::sqrt(3.0) / 4, 1e-4);
    // Counts below three are held to three.
    prism.SetLongitudeLine(-5);
    EXPECT_EQ(prism.GetLongitudeLine(), 3);

    // A radius of 0 is a valid empty solid: the writers put out nothing, and a later SetCylinder
    // with a real radius brings back the 12 sides.
    CglCylinder thin(axis, 0);
    EXPECT_TRUE(thin.Points().empty());
    EXPECT_EQ(thin.GetNumTri(), 0);
    std::vector<float> tri;
    EXPECT_EQ(thin.GetTri(&tri), 0);
    std::ostringstream nothing;
    thin.WriteOBJ(nothing, nullptr);
    thin.WriteDXF(nothing, 3);
    EXPECT_TRUE(nothing.str().empty());
    thin.SetCylinder(axis, 1);
    EXPECT_EQ(thin.Points().size(), 24u);

    CglCylinder wrap;
    // The count is set while there is no shape yet and has to survive SetCylinder.
    wrap.SetLongitudeLine(72);
    wrap.SetCylinder(CLine3D<float>(1, 2, 3, 1, 2, 13), 2);
    EXPECT_EQ(wrap.Points().size(), 144u);
    // Area of a regular polygon with 72 corners on a circle of radius 2, n / 2 * r * r * sin(2 pi
    // / n), about 12.55. The true circle's 12.57 would miss the tolerance once multiplied by the
    // length.
    const double area = 0.5 * 72 * 4 * std::sin(2 * kPiD / 72);
    ExpectClosedSolid(wrap, 284, area * 10, 1e-2);
    // Points lie at the radius, the end ring one axis away from the start ring.
    for (int k = 0; k < 72; ++k) {
        const CPt3D<float>& a = wrap.Points()[size_t(k)];
        EXPECT_NEAR(std::hypot(a.x - 1, a.y - 2), 2, 1e-5);
        EXPECT_FLOAT_EQ(a.z, 3);
        EXPECT_EQ(wrap.Points()[size_t(72 + k)], a + CPt3D<float>(0, 0, 10));
    }
}

TEST(Solid, CylinderAlongTheDiagonalKeepsItsRadius)
{
    // The reference direction a x (1, 1, 1) vanishes for this axis.
    CglCylinder c(CLine3D<float>(0, 0, 0, 2, 2, 2), 1, 24);
    const double length = 2 * std::sqrt(3.0);
    const double area = 0.5 * 24 * std::sin(2 * kPiD / 24);
    ExpectClosedSolid(c, 4 * 24 - 4, area * length, 1e-3);
    const CLine3D<float> axis(0, 0, 0, 2, 2, 2);
    for (const CPt3D<float>& p : c.Points()) {
        // The foot on the axis serves as the centre, since here no coordinate can simply be
        // ignored to measure the radius.
        const CPt3D<float> foot = axis.PerpendicularFoot(p);
        EXPECT_NEAR(Distance(p, foot), 1, 1e-5);
    }
}

TEST(Solid, CylinderObjCapsAndRotation)
{
    CglCylinder c(CLine3D<float>(0, 0, 0, 0, 0, 1), 1, 12);
    std::ostringstream obj;
    c.WriteOBJ(obj, nullptr);
    const std::vector<std::string> faces = SolidFaceLines(obj.str());
    ASSERT_EQ(faces.size(), 14u);
    // The file holds the points in pairs, one from each ring, unlike Points() with one ring after
    // the other. Side 0 joins the pairs -24, -23 and -22, -21, and the last side wraps from -2, -1
    // back to the first pair.
    EXPECT_EQ(faces[0], "f -22 -21 -23 -24");
    EXPECT_EQ(faces[11], "f -24 -23 -1 -2");
    // Even indices are one ring and odd ones the other; they run in opposite directions so that
    // both caps face outward.
    EXPECT_EQ(faces[12], "f -2 -4 -6 -8 -10 -12 -14 -16 -18 -20 -22 -24");
    EXPECT_EQ(faces[13], "f -23 -21 -19 -17 -15 -13 -11 -9 -7 -5 -3 -1");

    // A quarter turn about x lays the axis along -y; the surface is rebuilt around it.
    double m[9];
    RotationMat(kPiD / 2, 0, 0, m);
    c.Rotate(m, CPt3D<float>());
    EXPECT_NEAR(c.Cylinder().line.end.y, -1, 1e-6);
    ExpectClosedSolid(c, 44, 0, 0);
    // The last two entries are filled beforehand to show that glPara writes seven values and no
    // more.
    float para[9] = {0, 0, 0, 0, 0, 0, 0, 7, 8};
    c.glPara(para);
    EXPECT_NEAR(para[5], -1, 1e-6);  // end point y, drawing order
    EXPECT_EQ(para[6], 1);
    EXPECT_EQ(para[7], 7);  // the count is left alone
    EXPECT_EQ(para[8], 8);
}

TEST(Solid, BrickStudsStandOnTheTop)
{
    CglLego brick(4, 6, 5, 0, 0, 0, 2, 3);
    ASSERT_EQ(brick.Studs().size(), 6u);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            // Studs are stored with x running fastest, so stud (j, i) is at i * 2 + j. The 4 x 6
            // top is split into 2 x 2 cells with a stud in the middle of each.
            const CCylinder<float>& s = brick.Studs()[size_t(i * 2 + j)].Cylinder();
            EXPECT_FLOAT_EQ(s.radius, 0.6f);
            EXPECT_EQ(s.line.start, CPt3D<float>(1.0f + 2 * j, 1.0f + 2 * i, 5));
            EXPECT_EQ(s.line.end, CPt3D<float>(1.0f + 2 * j, 1.0f + 2 * i, 6));
        }
    // 44 is 4 * 12 - 4, a complete closed cylinder per stud. The studs stand on the box as bodies
    // of their own, so the edge check holds without cutting the top face.
    EXPECT_EQ(brick.GetNumTri(), 12 + 6 * 44);
    std::vector<float> tri;
    brick.GetTri(&tri);
    EXPECT_EQ(tri.size(), size_t(brick.GetNumTri()) * 9);
    EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));
    EXPECT_GT(scene_test::SignedVolume6(tri), 0);
    EXPECT_EQ(brick.BoundingCube().z1, 6);

    // A count of 0 in one direction is accepted and leaves the plain box.
    CglLego flat(0, 0, 0, 4, 6, 5, 0, 3);
    EXPECT_TRUE(flat.Studs().empty());
    EXPECT_EQ(flat.GetNumTri(), 12);
    flat.SetLego(0, 0, 0, 4, 6, 5, 2, -1);  // a negative count keeps the current one
    EXPECT_EQ(flat.GetStudY(), 3);
    EXPECT_EQ(flat.Studs().size(), 6u);

    // Scaling keeps the studs on the top face, pointing up.
    brick.Rescale(1, 1, -1);
    float para[9];
    brick.glPara(para);
    // Again in the order x, z, y: the height 0 to 5 has become -5 to 0, so the top is now at z =
    // 0.
    EXPECT_EQ(std::vector<float>(para, para + 6), (std::vector<float>{0, -5, 0, 4, 0, 6}));
    EXPECT_EQ(brick.Studs()[0].Cylinder().line.start.z, 0);
    EXPECT_EQ(brick.Studs()[0].Cylinder().line.end.z, 1);
}

TEST(Solid, SphereRingsAndTriangles)
{
    const CPt3D<float> c(1, 2, 3);
    CglSphere small(c, 2, 4);
    // A count of 4 given to the constructor leaves the 9 default rings, while SetLongitudeLine(4)
    // derives 2 rings from it.
    EXPECT_EQ(small.GetLatitude(), 9);
    EXPECT_EQ(small.GetLongitude(), 4);
    small.SetLongitudeLine(4);
    EXPECT_EQ(small.GetLatitude(), 2);
    small.SetLongitudeLine(3);
    EXPECT_EQ(small.GetLatitude(), 2);
    // Two rings of four points: the requested 3 is raised to 4.
    EXPECT_EQ(small.Points().size(), 8u);

    CglSphere def(c, 2);
    ASSERT_EQ(def.Points().size(), 9u * 18);
    // Nine rings lie 20 degrees apart from -80 to 80, so neither pole is a point.
    EXPECT_NEAR(def.Points()[0].z, 3 - 2 * std::sin(80 * kPiD / 180), 1e-5);
    EXPECT_NEAR(def.Points()[8 * 18].z, 3 + 2 * std::sin(80 * kPiD / 180), 1e-5);
    // Eight bands of 18 quads give 288 triangles, and two caps of 18 corners give 16 each.
    ExpectClosedSolid(def, 320, 0, 0);

    CglSphere wrap;
    wrap.SetLongitudeLine(72);
    wrap.SetSphere(c, 2);
    ExpectClosedSolid(wrap, 5180, 4.0 / 3 * kPiD * 8, 0.2);
    EXPECT_EQ(wrap.BoundingCube(), CCube<float>(-1, 0, 1, 3, 4, 5));

    CglSphere none(c, 0);
    EXPECT_EQ(none.GetNumTri(), 0);
    std::ostringstream out;
    none.WriteOBJ(out, nullptr);
    none.WriteDXF(out, 1);
    EXPECT_TRUE(out.str().empty());

    std::ostringstream dxf;
    def.WriteDXF(dxf, 0);
    // Nine closed rings, flag 9, and 18 open meridians, flag 8.
    EXPECT_EQ(Count(dxf.str(), "POLYLINE"), 9 + 18);
    EXPECT_EQ(Count(dxf.str(), "\n70\n9\n"), 9);
    EXPECT_EQ(Count(dxf.str(), "\n70\n8\n"), 18);
}

TEST(Solid, TorusSegmentsAndFaces)
{
    const CPt3D<float> c(0, 0, 0), up(0, 0, 2);
    CglTorus fat(c, up, 4, 1, 24);
    EXPECT_EQ(fat.GetMajor(), 24);
    // The small circle gets its share of the 24 by the ratio of the radii: 24 * 1 / 4 is 6. The
    // next one would be 1.2 and is raised to 3, and an extreme ratio stops at the upper limit
    // instead of asking for a huge mesh.
    EXPECT_EQ(fat.GetMinor(), 6);
    CglTorus thin(c, up, 1, 0.05f, 24);
    EXPECT_EQ(thin.GetMinor(), 3);
    CglTorus crafted(c, up, 1e-30f, 1e30f, 24);
    EXPECT_EQ(crafted.GetMinor(), kMaxSolidCount);

    CglTorus t(c, up, 4, 1);
    EXPECT_EQ(t.GetMajor(), 24);
    EXPECT_EQ(t.GetMinor(), 12);
    const double area = 0.5 * 12 * std::sin(2 * kPiD / 12);
    // Pappus with the polygon's centroid radius: close to 2 pi R x section area.
    ExpectClosedSolid(t, 2 * 24 * 12, 2 * kPiD * 4 * area, 2.0);
    // The points are stored section by section, 12 to each centre, which makes i / 12 the right
    // centre.
    for (size_t i = 0; i < t.Points().size(); ++i)
        EXPECT_NEAR(Distance(t.Points()[i], t.Centers()[i / 12]), 1, 1e-5);

    std::ostringstream obj;
    t.WriteOBJ(obj, nullptr);
    const std::vector<std::string> faces = SolidFaceLines(obj.str());
    ASSERT_EQ(faces.size(), 288u);
    // The last face closes both circles: -12 and -1 are the ends of the last section, -288 and
    // -277 those of the first.
    EXPECT_EQ(faces.back(), "f -12 -288 -277 -1");

    // A mirroring scale flips the normal's component; the radii stay.
    t.Rescale(1, 1, -1);
    EXPECT_EQ(t.Torus().normal, CPt3D<float>(0, 0, -1));
    EXPECT_EQ(t.Torus().majorR, 4);
    EXPECT_EQ(t.Torus().minorR, 1);
    ExpectClosedSolid(t, 576, 0, 0);

    // A normal along (1, 1, 1) still gives a proper ring.
    CglTorus diagonal(c, CPt3D<float>(1, 1, 1), 3, 1, 16);
    ExpectClosedSolid(diagonal, 2 * 16 * diagonal.GetMinor(), 0, 0);
    for (const CPt3D<float>& p : diagonal.Centers())
        EXPECT_NEAR(Distance(p, c), 3, 1e-5);
}

TEST(Solid, TwoToriGiveTheirOwnTriangles)
{
    CglTorus a(CPt3D<float>(0, 0, 0), CPt3D<float>(0, 0, 1), 2, 0.5f);
    CglTorus b(CPt3D<float>(10, 0, 0), CPt3D<float>(0, 0, 1), 2, 0.5f);
    std::vector<float> ta, tb;
    a.GetTri(&ta);
    b.GetTri(&tb);
    EXPECT_EQ(ta.size(), tb.size());
    // The first ring ends at x = 2.5 and the second starts at 7.5, so buffers shared between the
    // objects would show in these bounds.
    EXPECT_LT(BoundingCube(ta.data(), int(ta.size())).x1, 3);
    EXPECT_GT(BoundingCube(tb.data(), int(tb.size())).x0, 7);
}

TEST(Solid, ObjVertexColourKeepsTheStreamFormat)
{
    std::ostringstream os;
    // Positions follow the caller's precision while colours have three fixed decimals. The plain
    // vertex after the coloured one shows that the stream's own format is restored.
    os.precision(2);
    const float rgb[3] = {0.5f, 0.25f, 1};
    WriteObjVertex(os, CPt3D<float>(1.234f, 2, 3), rgb);
    // The cast names the colour type, which a bare nullptr does not.
    WriteObjVertex(os, CPt3D<float>(1.234f, 2, 3), static_cast<const float*>(nullptr));
    const SColor c(255, 0, 51);
    WriteObjVertex(os, CPt3D<float>(0, 0, 0), &c);
    EXPECT_EQ(os.str(), "v 1.2 2 3 0.500 0.250 1.000 \nv 1.2 2 3\nv 0 0 0 1.000 0.000 0.200 \n");
}
