/*
 * Checks what a scene root hands out: STL and OBJ files, a merged mesh, points, DXF layers and the
 * positions after exploding. Several tests start from the same two boxes, write into a temporary
 * folder and read the file back, so that the geometry is judged by its enclosed volume and not
 * just by its bytes. Failed saves are judged by the return value and by the text on stderr, which
 * is captured right before the call and fetched right after it. The explode test also follows the
 * limits into the document, since scene and document have to agree on them.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Mesh/ObjFile.h"
#include "Mesh/StlFile.h"
#include "Scene/Axis.h"
#include "Scene/SceneFactory.h"
#include "SceneTestObjects.h"
#include "SolidAudit.h"

using namespace QOR;
using namespace scene_test;

namespace {

// A triangle soup is closed and outward when every directed edge meets its reverse exactly once
// and the enclosed volume is positive; returns that volume, or -1 when not closed.
double ClosedVolume(const std::vector<float>& tri)
{
    const solid_audit::SAudit a = solid_audit::Audit(tri, 0);
    // Coordinates that are not finite count as not closed. Two separate unit boxes wound outward
    // give 2.0, which -1 cannot be mistaken for.
    return a.unpaired == 0 && a.nonFinite == 0 ? a.volume : -1;
}

// Two unit boxes ten units either side of the origin, the right one coloured.
void TwoBoxes(CAxis* root)
{
    // The left box becomes child 0 and the right one child 1, with centres at x = -10 and x = 10;
    // the tests below depend on both.
    root->AddChild(new Box<5>(CCube<float>(-10.5f, -0.5f, -0.5f, -9.5f, 0.5f, 0.5f)));
    root->AddChild(new Box<5>(CCube<float>(9.5f, -0.5f, -0.5f, 10.5f, 0.5f, 0.5f), true));
}

}  // namespace

TEST(SceneOutput, EmptyScene)
{
    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    CAxis root;
    // The reported size is the 80-byte header plus 50 bytes a triangle. It leaves out the 4-byte
    // triangle count, which is why the next test adds 4 to get the real file length.
    EXPECT_EQ(root.GetSTLFileSize(), 80);
    EXPECT_FALSE(root.SaveSTL(dir.WPath("empty.stl").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("empty.stl")));
    ASSERT_TRUE(root.SaveOBJ(dir.WPath("empty.obj").c_str()));
    EXPECT_EQ(QOR::Test::ReadBytes(dir.WPath("empty.obj")), "# QOR++\n");
    CMesh<float> mesh;
    EXPECT_FALSE(root.GetMesh(&mesh));
    // The vector starts with three points to show that GetPtc replaces its contents and does not
    // append to them.
    std::vector<CPt3D<float>> pts(3);
    EXPECT_EQ(root.GetPtc(&pts), 0);
    EXPECT_TRUE(pts.empty());
    // A scene of objects without triangles writes no STL either.
    root.AddChild(new CSkippedFigure);
    EXPECT_FALSE(root.SaveSTL(dir.WPath("none.stl").c_str()));
    EXPECT_FALSE(root.GetMesh(&mesh));

    testing::internal::CaptureStderr();
    // The folder "missing" is never created, so the file cannot be opened.
    EXPECT_FALSE(root.SaveOBJ(dir.Wide(L"missing/x.obj").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CAxis::SaveOBJ] Failed to save: "), std::string::npos);
}

TEST(SceneOutput, StlOfTheWholeSceneIsClosedAndOutward)
{
    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    CAxis root;
    TwoBoxes(&root);
    // Two boxes of 12 triangles make 24, so the size is 80 + 1200 = 1280 and the file holds 1284
    // bytes.
    EXPECT_EQ(root.GetSTLFileSize(), 80 + 50 * 24);
    const std::wstring path = dir.WPath("scene.stl");
    ASSERT_TRUE(root.SaveSTL(path.c_str()));
    const std::string bytes = QOR::Test::ReadBytes(path);
    ASSERT_EQ(static_cast<long long>(bytes.size()), root.GetSTLFileSize() + 4);
    EXPECT_EQ(bytes.substr(0, 80), std::string(80, '\0'));
    // The count 24 is 0x18 in little-endian order. The explicit length 4 is needed because the
    // literal contains zero bytes, at which the string would otherwise end.
    EXPECT_EQ(bytes.substr(80, 4), std::string("\x18\0\0\0", 4));
    std::vector<float> tri;
    ASSERT_TRUE(ReadSTL(path.c_str(), &tri));
    // Nine floats a triangle, three corners of x, y and z: 216 in all.
    ASSERT_EQ(tri.size(), 24u * 9);
    EXPECT_NEAR(ClosedVolume(tri), 2.0, 1e-4);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(root.SaveSTL(dir.Wide(L"missing/x.stl").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CAxis::SaveSTL] Failed to save: "), std::string::npos);
}

TEST(SceneOutput, ObjBlocksFollowOneAnotherWithRelativeIndices)
{
    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    CAxis root;
    TwoBoxes(&root);
    const std::wstring path = dir.WPath("scene.obj");
    ASSERT_TRUE(root.SaveOBJ(path.c_str()));
    const std::string text = QOR::Test::ReadBytes(path);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("# QOR++\n", 0), 0u);
    // The colour 10, 20, 30 is written as fractions of 255 with three decimals: 10 / 255 = 0.039.
    EXPECT_NE(text.find("v 9.5 -0.5 -0.5 0.039 0.078 0.118\n"), std::string::npos);

    CObj obj;
    ASSERT_TRUE(obj.Open(path.c_str()));
    ASSERT_EQ(obj.vertices.size(), 16u);
    ASSERT_EQ(obj.faces.size(), 24u);
    std::vector<float> tri;
    for (const std::vector<int>& f : obj.faces) {
        ASSERT_EQ(f.size(), 3u);
        for (int v : f) {
            // After reading, the indices are zero-based over the whole file: two blocks of eight
            // corners give 0 to 15.
            ASSERT_GE(v, 0);
            ASSERT_LT(v, 16);
            tri.insert(tri.end(), {obj.vertices[v].x, obj.vertices[v].y, obj.vertices[v].z});
        }
    }
    // Each block refers to its own corners: the boxes stay apart, closed and outward.
    EXPECT_NEAR(ClosedVolume(tri), 2.0, 1e-4);
    // Faces 0 to 11 belong to the left box and 12 to 23 to the right one. If the second block
    // pointed back at the corners of the first, face 12 would have a negative x.
    EXPECT_LT(obj.vertices[obj.faces[0][0]].x, 0);
    EXPECT_GT(obj.vertices[obj.faces[12][0]].x, 0);
}

TEST(SceneOutput, TriangleCountsBeyond32Bits)
{
    // An object that claims more triangles than a 32-bit count holds.
    class CHuge : public CTestBox {
    public:
        CGLObject* Clone() const override { return new CHuge(*this); }
        // The count field of an STL file has 32 bits and ends at 4294967295, below this number.
        long long GetNumTri() const override { return 5000000000LL; }
    };
    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    CAxis root;
    root.AddChild(new CHuge);
    // The size, 250000000080, needs 64-bit arithmetic from the first factor on; the LL suffix
    // keeps the test's own product from overflowing.
    EXPECT_EQ(root.GetSTLFileSize(), 80 + 50 * 5000000000LL);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(root.SaveSTL(dir.WPath("huge.stl").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CAxis::SaveSTL] Too many triangles"), std::string::npos);
    // The refusal must leave no empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("huge.stl")));
}

TEST(SceneOutput, MeshPointsAndBox)
{
    CAxis root;
    TwoBoxes(&root);
    CMesh<float> mesh;
    ASSERT_TRUE(root.GetMesh(&mesh));
    ASSERT_EQ(mesh.VertexCount(), 16);
    ASSERT_TRUE(mesh.HasColor());
    for (const auto& v : mesh.vertices) {
        // The box without a colour of its own comes out white once another object gives the mesh
        // colours.
        const SColor expect = v.pos.x < 0 ? SColor{255, 255, 255} : SColor{10, 20, 30};
        EXPECT_EQ(v.color.r, expect.r);
        EXPECT_EQ(v.color.b, expect.b);
    }
    std::vector<CPt3D<float>> pts;
    EXPECT_EQ(root.GetPtc(&pts), 16);
    // Points follow the child order, eight to a box, so index 8 is the first corner of the right
    // box.
    EXPECT_EQ(pts[8].x, 9.5f);

    // The box is the one of the axis limits, not the union of the objects.
    root.CalcAxisLimits();
    const CCube<float> box = root.BoundingCube();
    // The objects alone span -10.5 to 10.5; the limits are rounded outwards from there, and y
    // grows from -0.5 to -0.6.
    EXPECT_EQ(box.x0, -12.0f);
    EXPECT_EQ(box.x1, 12.0f);
    EXPECT_FLOAT_EQ(box.y0, -0.6f);

    // Any object without triangles: no mesh.
    root.AddChild(new CSkippedFigure);
    EXPECT_FALSE(root.GetMesh(&mesh));
}

TEST(SceneOutput, ExplodeAndReset)
{
    CNebFile doc;
    CAxis root;
    TwoBoxes(&root);
    // The limits have to be worked out before the first Explode, which then keeps them fixed at
    // -12 and 12.
    root.Update(0, doc);
    const auto centreX = [&](int i) { return root.GetChild(i)->BoundingCube().Center().x; };

    root.Explode(1.1, 1.1, 1.1, &doc);
    EXPECT_FLOAT_EQ(centreX(1), 11.0f);
    EXPECT_FLOAT_EQ(centreX(0), -11.0f);
    // The limits stay where they were, in the scene and in the document.
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(root.IsAutoLimit(k));
        EXPECT_FALSE(doc.IsAutoLimitEnabled(k));
    }
    float lo = 0, hi = 0;
    doc.GetLimits(0, &lo, &hi);
    EXPECT_EQ(lo, -12.0f);
    EXPECT_EQ(hi, 12.0f);

    root.Explode(1.1, 1.1, 1.1, &doc);  // repeated: nothing
    // The factor applies to the original positions and does not build up; otherwise the centre
    // would now be at 12.1.
    EXPECT_FLOAT_EQ(centreX(1), 11.0f);
    root.Explode(0, 1, 1, &doc);  // non-positive: nothing
    EXPECT_FLOAT_EQ(centreX(1), 11.0f);

    // Factors of 1 bring the boxes home and turn the automatic limits back on, in the document
    // too.
    root.Explode(1, 1, 1, &doc);
    EXPECT_NEAR(centreX(1), 10.0f, 1e-5f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(root.IsAutoLimit(k));
        EXPECT_TRUE(doc.IsAutoLimitEnabled(k));
    }
    // A factor this close to 1 does not count as exploded, so the limits stay automatic.
    root.Explode(1.005, 1.005, 1.005, &doc);
    EXPECT_TRUE(root.IsAutoLimit(0));

    // Reset: the X, Z and Y viewing angles in that order; explode factors back to 1.
    doc.GetSharedInfo().viewAngle[0] = 0.1f;
    doc.GetSharedInfo().viewAngle[1] = 0.2f;
    doc.GetSharedInfo().viewAngle[2] = 0.3f;
    root.ResetCoord(&doc);
    // The three angles differ from one another, so that a swapped pair shows up here.
    const auto& turns = static_cast<CTestBox*>(root.GetChild(0))->m_vRotations;
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_FLOAT_EQ(float(turns[0][0]), 0.1f);
    EXPECT_FLOAT_EQ(float(turns[0][1]), 0.3f);
    EXPECT_FLOAT_EQ(float(turns[0][2]), 0.2f);
    EXPECT_EQ(root.GetExplode()[0], 1.0);
}

TEST(SceneOutput, PlateLayersAreNumberedAcrossTheScene)
{
    RegisterSceneClass(NebPlate, &MakeSceneObject<CTestPlate>, &IsSceneObject<CTestPlate>,
                       &SceneObjectLayersOf<CTestPlate>);
    CAxis root;
    root.AddChild(new CTestPlate);
    root.AddChild(new Box<5>(CCube<float>(0, 0, 0, 1, 1, 1)));
    root.AddChild(new CTestPlate);
    // The vector starts with one entry to show that the old contents are dropped: two plates of
    // two layers leave exactly four.
    std::vector<SLayer> layers(1);
    root.GetDXFLayer(&layers);
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].strName, "P0");
    EXPECT_EQ(layers[1].strName, "Q0");
    // The number is the index of the child and not a count of plates: the box between them takes
    // 1.
    EXPECT_EQ(layers[2].strName, "P2");
    EXPECT_EQ(layers[3].strName, "Q2");
    // Objects forward their DXF entities in child order.
    std::ostringstream dxf;
    root.WriteDXF(dxf);
    // The test objects write no entities, so an empty string shows that the scene adds nothing of
    // its own.
    EXPECT_EQ(dxf.str(), "");
}
