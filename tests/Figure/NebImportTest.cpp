/*
 * Feeds small tables, arrays and meshes to the import methods of CNebFile and reads the resulting
 * figure back through OutputData and OutputTrueColor. The expected numbers can be worked out by
 * hand from the input. Spatial imports swap y and z, so a point (x, y, z) is stored as (x, z, y).
 * For basic shapes the three arrays have separate roles: x holds the coordinates, y the offset at
 * which each shape starts in x, and z the shape codes. A refused import returns false and leaves
 * the earlier figures in place.
 */
#include "Figure/NebFile.h"
#include "Mesh/TriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace QOR {
namespace {

// Axis 0, 1 or 2 picks the x, y or z array, converted to float whatever its stored type. A failed
// read marks the test as failed but still returns, so callers check the size before indexing where
// it matters.
std::vector<float> Floats(const CNebFile& doc, int i, int axis)
{
    std::vector<float> v;
    EXPECT_TRUE(doc.OutputData(i, axis, &v));
    return v;
}

CToken Table(const std::string& text)
{
    CToken t;
    t.SetString(text);
    return t;
}

TEST(NebImport, OneValueHistogram)
{
    CNebFile doc;
    // Limits 0 and 0 mean that the range comes from the data, here 1 to 3. Three bins of width 2/3
    // have centres 4/3, 2 and 8/3, and the counts 1, 2, 1 of 4 values become percentages.
    ASSERT_TRUE(doc.ReadHisto1V(Table("1 2\n2 3\n"), 3, 0, 0, true));
    EXPECT_EQ(doc.GetNebType(0), NebBar2D);
    const std::vector<float> x = Floats(doc, 0, 0);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_FLOAT_EQ(x[0], 4.0f / 3);
    EXPECT_FLOAT_EQ(x[1], 2.0f);
    EXPECT_EQ(Floats(doc, 0, 1), (std::vector<float>{25, 50, 25}));

    // Equal values have no range, so it is widened by 0.5 on both sides: bins of width 1/3 from
    // 4.5 to 5.5, with 5 in the middle one.
    ASSERT_TRUE(doc.ReadHisto1V(Table("5 5 5"), 3, 0, 0, true));
    EXPECT_EQ(Floats(doc, 0, 1), (std::vector<float>{0, 100, 0}));
    EXPECT_FLOAT_EQ(Floats(doc, 0, 0)[0], 4.5f + 1.0f / 6);

    // The limits span 0 to 10. Values outside still count: -3 goes into the first bin, which gets
    // one value of three.
    ASSERT_TRUE(doc.ReadHisto1V(Table("-3 20 5"), 2, 10, 0, false));
    EXPECT_EQ(Floats(doc, 0, 0), (std::vector<float>{2.5f, 7.5f}));
    EXPECT_FLOAT_EQ(Floats(doc, 0, 1)[0], 100.0f / 3);   // 5 falls into the upper bin

    CNebFile kept;
    kept.ReadHisto1V(Table("1"), 1, 0, 0, true);
    // A table without numbers must not clear the document before it is refused.
    EXPECT_FALSE(kept.ReadHisto1V(Table("\n\n"), 3, 0, 0, true));
    EXPECT_EQ(kept.NebCount(), 1);
}

TEST(NebImport, TwoValueHistogramListsOnlyFilledBins)
{
    CNebFile doc;
    // Both pairs fall into the cell from 0 to 0.5 on each axis, with its centre at 0.25, and the
    // row with a single column is skipped. The bar height goes into y, so the second value moves
    // to z.
    ASSERT_TRUE(doc.ReadHisto2V(Table("0 0\n0.1 0.2\nalone\n"), 2, 0, 1, 2, 0, 1, false));
    EXPECT_EQ(doc.GetNebType(0), NebBar3D);
    EXPECT_EQ(Floats(doc, 0, 0), (std::vector<float>{0.25f}));
    EXPECT_EQ(Floats(doc, 0, 1), (std::vector<float>{100}));
    EXPECT_EQ(Floats(doc, 0, 2), (std::vector<float>{0.25f}));
    // Three of the four cells are filled; the cell for a first value of 0 and a second of 1 gets
    // no bar.
    ASSERT_TRUE(doc.ReadHisto2V(Table("0 0\n1 0\n1 1\n"), 2, 0, 0, 2, 0, 0, true));
    EXPECT_EQ(Floats(doc, 0, 2), (std::vector<float>{0.25f, 0.25f, 0.75f}));
    EXPECT_FALSE(doc.ReadHisto2V(Table("1\n"), 2, 0, 0, 2, 0, 0, true));
}

TEST(NebImport, CurvesAndHeightMaps)
{
    CNebFile doc;
    const float y[3] = {1, 2, 3};
    // The y values are required, while x and z may be null and then have a count of 0.
    EXPECT_FALSE(doc.ReadCurve(y, nullptr, nullptr, 3, false));
    EXPECT_FALSE(doc.ReadCurve(nullptr, y, nullptr, 0, false));
    ASSERT_TRUE(doc.ReadCurve(nullptr, y, y, 3, true));   // empty document: the view is reset
    EXPECT_EQ(doc.GetHeader(0).nXCount, 0);
    EXPECT_EQ(doc.GetHeader(0).nZCount, 3);
    EXPECT_EQ(doc.GetSharedInfo().viewAngle[0], 0.0f);
    doc.SetYAngle(1.0f);
    // Appending to a document that already has a figure keeps the user's view, unlike the first
    // append above.
    ASSERT_TRUE(doc.ReadCurve(y, y, nullptr, 2, true));
    EXPECT_EQ(doc.NebCount(), 2);
    EXPECT_EQ(doc.GetSharedInfo().viewAngle[1], 1.0f);

    const float h[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(doc.ReadHMap(h, 0, 2));
    // Without appending, the map replaces both curves. A grid of 3 by 2 gets x positions 0 to 2
    // and z positions 0 and 1, with the heights taken over in row order.
    ASSERT_TRUE(doc.ReadHMap(h, 3, 2));
    ASSERT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(Floats(doc, 0, 0), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(Floats(doc, 0, 1), std::vector<float>(h, h + 6));
    EXPECT_EQ(Floats(doc, 0, 2), (std::vector<float>{0, 1}));
}

TEST(NebImport, VolumesShrinkToPowersOfTwo)
{
    CNebFile doc;
    std::vector<unsigned char> v(100 * 64 * 3);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = static_cast<unsigned char>(k % 251);
    // Each dimension drops to the largest power of two that fits: 100 to 64, 64 to 64 and 3 to 2.
    // The spacing grows by the same factor, 100/64 = 1.5625 and 3/2 = 1.5, so the volume keeps its
    // extent.
    ASSERT_TRUE(doc.ReadVolume(v.data(), 100, 64, 3, 1, 1, 1));
    std::vector<int> sizes;
    doc.OutputData(0, 0, &sizes);
    EXPECT_EQ(sizes, (std::vector<int>{64, 64, 2}));
    EXPECT_EQ(Floats(doc, 0, 1), (std::vector<float>{1.5625f, 1, 1.5f}));
    EXPECT_EQ(doc.GetHeader(0).nZType, DataUInt8);
    EXPECT_EQ(doc.GetHeader(0).nZCount, 64 * 64 * 2);
    // Sizes that are already powers of two pass the bytes through unchanged.
    ASSERT_TRUE(doc.ReadVolume(v.data(), 4, 2, 1, 0.5f, 1, 1));
    EXPECT_EQ(std::vector<unsigned char>(doc.ZPtr(0), doc.ZPtr(0) + 8), std::vector<unsigned char>(v.begin(), v.begin() + 8));
    EXPECT_FALSE(doc.ReadVolume(v.data(), 4, 0, 1, 1, 1, 1));
    EXPECT_FALSE(doc.ReadVolume(nullptr, 4, 2, 1, 1, 1, 1));
}

TEST(NebImport, MeshesAndTriangleSoupsTurnUpright)
{
    const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(tri, 9, nullptr));
    CNebFile doc;
    ASSERT_TRUE(doc.ReadMesh(mesh, 2.0f, false, true));
    EXPECT_EQ(doc.GetNebType(0), NebBasicShape);
    // The corners come out in the order 2, 1, 3 with y and z swapped and scaled by 2: (0, 1, 0)
    // ends as (0, 0, 2). Swapping two axes mirrors the triangle, and swapping two corners turns
    // its winding back.
    EXPECT_EQ(Floats(doc, 0, 0), (std::vector<float>{2, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(FloatToIndex(Floats(doc, 0, 1)[0]), 0);
    EXPECT_EQ(Floats(doc, 0, 2), (std::vector<float>{5}));
    ASSERT_TRUE(doc.ReadMesh(mesh, 1.0f, true, true));
    EXPECT_EQ(doc.NebCount(), 2);
    EXPECT_FALSE(doc.ReadMesh(CMesh<float>(), 1.0f, false, true));

    const float soup[10] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 7};
    SColor colors[3] = {SColor(1, 0, 0), SColor(2, 0, 0), SColor(3, 0, 0)};
    // The tenth float doesn't complete a triangle and comes out as 0. Here the corners are fully
    // reversed, 3, 2, 1, not just the first two as for a mesh.
    ASSERT_TRUE(doc.ReadTri(soup, 10, colors));
    ASSERT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(Floats(doc, 0, 0), (std::vector<float>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
    // The colours are reversed in the caller's own array, so a caller can't reuse it in the old
    // order.
    EXPECT_EQ(colors[0], SColor(3, 0, 0));
    std::vector<SColor> out;
    doc.OutputTrueColor(0, &out);
    EXPECT_EQ(out, (std::vector<SColor>{SColor(3, 0, 0), SColor(2, 0, 0), SColor(1, 0, 0)}));
    EXPECT_FALSE(doc.ReadTri(soup, 0, nullptr));
    doc.EnableEdge(false);
    EXPECT_FALSE(doc.IsEdgeEnabled());
}

// A coloured mesh goes into the document as a triangle list turned upright like a plain one
// (x, z, y per corner, the first two corners of each triangle swapped), every corner keeping its
// vertex colour; appending keeps the figures before it.
TEST(NebImport, ColouredMeshesKeepEachCornersColour)
{
    // Two triangles of a unit square. The corners they share have the same colour in both, so one
    // colour per vertex is enough.
    const float tri[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const SColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255);
    const SColor colors[6] = {red, green, blue, green, white, blue};
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(tri, 18, colors));
    ASSERT_EQ(mesh.FaceCount(), 2);
    CNebFile doc;
    ASSERT_TRUE(doc.ReadMesh(mesh, 1.0f, false, true));
    ASSERT_TRUE(doc.ReadMesh(mesh, 0.5f, true, true));
    EXPECT_FALSE(doc.ReadMesh(CMesh<float>(), 1.0f, false, true));
    ASSERT_EQ(doc.NebCount(), 2);
    struct Case { int figure; float s; };
    for (const Case& c : {Case{0, 1.0f}, Case{1, 0.5f}}) {
        const float s = c.s;
        EXPECT_EQ(Floats(doc, c.figure, 0), (std::vector<float>{s, 0, 0, 0, 0, 0, 0, 0, s,     //
                                                                s, 0, s, s, 0, 0, 0, 0, s}));
        EXPECT_EQ(FloatToIndex(Floats(doc, c.figure, 1)[0]), 0);
        EXPECT_EQ(Floats(doc, c.figure, 2), (std::vector<float>{5}));
        std::vector<SColor> out;
        ASSERT_TRUE(doc.OutputTrueColor(c.figure, &out));
        // Red, green, blue becomes green, red, blue, and green, white, blue becomes white, green,
        // blue: the colours follow the swapped corners.
        EXPECT_EQ(out, (std::vector<SColor>{green, red, blue, white, green, blue}));
    }
}

TEST(NebImport, PointCloudsWithAndWithoutASurface)
{
    CNebFile doc;
    // Rows with two columns hold no points in space.
    EXPECT_FALSE(doc.ReadPtc(Table("1 2\n3 4\n"), 8, 1.0f, false));
    ASSERT_TRUE(doc.ReadPtc(Table("1 2 3\n4 5 6\n"), 8, 1.0f, false));   // too few points for a surface
    ASSERT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(doc.GetNebName(0), "Point cloud");
    EXPECT_EQ(Floats(doc, 0, 0), (std::vector<float>{1, 3, 2, 4, 6, 5}));

    // Points on a sphere give a surface in front of the cloud.
    std::string text;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 24; ++j) {
            // The half step in th keeps the points off the poles, where all 24 values of ph would
            // give the same point.
            const double th = 3.14159265 * (i + 0.5) / 12, ph = 2 * 3.14159265 * j / 24;
            text += std::to_string(10 * std::sin(th) * std::cos(ph)) + " " + std::to_string(10 * std::sin(th) * std::sin(ph)) +
                    " " + std::to_string(10 * std::cos(th)) + "\n";
        }
    ASSERT_TRUE(doc.ReadPtc(Table(text), 8, 1.5f, false));
    ASSERT_EQ(doc.NebCount(), 2);
    // The surface is put at index 0 and selected, which moves the cloud to index 1.
    EXPECT_EQ(doc.GetNebName(0), "Surface");
    EXPECT_EQ(doc.GetSel(), 0);
    EXPECT_EQ(doc.GetInfo(0).nSurfColorTable, 11);
    EXPECT_FALSE(doc.GetInfo(1).bShowEdge);
    EXPECT_TRUE(doc.GetSharedInfo().bLighting);
    // Nine floats make a triangle, so a remainder would mean a broken one.
    EXPECT_EQ(doc.GetHeader(0).nXCount % 9, 0);
}

TEST(NebImport, ShapeLists)
{
    CNebFile doc;
    ASSERT_TRUE(doc.ReadShape(Table("GL_TRIANGLES\n0 0 0\n1 0 0\n0 1 0\n")));
    EXPECT_EQ(Floats(doc, 0, 0), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Floats(doc, 0, 2), (std::vector<float>{5}));
    EXPECT_EQ(doc.GetHeader(0).nColorCount, 0);

    // A colour holds for the points after it until the next RGB line, across shapes too: the
    // cube's two points stay blue. The two points before it take 6 floats, so the cube starts at
    // offset 6.
    ASSERT_TRUE(doc.ReadShape(Table("RGB 255 0 0\nGL_POINTS\n1 2 3\nRGB 0 0 255\n4 5 6\nQOR_CUBE\n0 0 0\n1 1 1\n")));
    EXPECT_EQ(Floats(doc, 0, 0), (std::vector<float>{1, 3, 2, 4, 6, 5, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(FloatToIndex(Floats(doc, 0, 1)[1]), 6);
    EXPECT_EQ(Floats(doc, 0, 2), (std::vector<float>{1, 11}));
    std::vector<SColor> c;
    doc.OutputTrueColor(0, &c);
    EXPECT_EQ(c, (std::vector<SColor>{SColor(255, 0, 0), SColor(0, 0, 255), SColor(0, 0, 255), SColor(0, 0, 255)}));

    // Points before the first RGB line turn black once the list has any colour, and the component
    // 256 ends as 0.
    ASSERT_TRUE(doc.ReadShape(Table("GL_LINES\n0 0 0\nRGB 0 255 256\n1 1 1\n")));
    doc.OutputTrueColor(0, &c);
    EXPECT_EQ(c, (std::vector<SColor>{SColor(0, 0, 0), SColor(0, 255, 0)}));

    ASSERT_TRUE(doc.ReadShape(Table("QOR_TEXT\nHello world\n1 2 3\n0 0 1\n")));
    ASSERT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(doc.GetNebType(0), NebText3D);
    const std::vector<float> codes = Floats(doc, 0, 0);
    // 11 characters and a closing zero, one code per float.
    ASSERT_EQ(codes.size(), 12u);
    EXPECT_EQ(codes[0], float('H'));
    EXPECT_EQ(codes[11], 0.0f);
    EXPECT_EQ(Floats(doc, 0, 1), (std::vector<float>{1, 3, 2}));
    // The direction is swapped like a point and also negated: (0, 0, 1) becomes (0, -1, 0). Since
    // -0 equals 0, the sign of the zeros isn't tested.
    EXPECT_EQ(Floats(doc, 0, 2), (std::vector<float>{-0.0f, -1, -0.0f}));

    EXPECT_FALSE(doc.ReadShape(Table("1 2 3\nnothing here\n")));
    EXPECT_EQ(doc.GetNebType(0), NebText3D);
}

}  // namespace
}  // namespace QOR
