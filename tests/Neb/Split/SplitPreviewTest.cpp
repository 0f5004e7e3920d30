// The cut previews as plate data: planes, the cutting region, grids and radial planes.
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/Records.h"
#include "Neb/Split/SplitModel.h"

using namespace QOR;

namespace {

const CCube<float> kPreviewBox(0, 0, 0, 30, 20, 10);

// y holds three floats per plate, the third being the plate's point count stored through
// IndexToFloat; the coordinates are in x, three floats per point.
int PlateCount(const SSplitPreview& p) { return int(p.y.size() / 3); }

// Point k of the preview, back from figure order (x, z, y).
CPt3D<float> PreviewPoint(const SSplitPreview& p, int k)
{
    // Height is stored second in each point, so Y and Z trade places here: point 4 is read from
    // floats 12, 14 and 13.
    return CPt3D<float>(p.x[size_t(3 * k)], p.x[size_t(3 * k + 2)], p.x[size_t(3 * k + 1)]);
}

}  // namespace

// D runs from -1 to 1 over the span of the box along the normal: with Z from 0 to 10, D 0 gives 5.
// The centre lies on the Z axis, not in the middle of the box.
TEST(SplitPreview, HorizontalPlaneFollowsD)
{
    struct Case { float d, z; };
    const Case cases[] = {{-1, 0}, {0, 5}, {1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        SSplitSettings s;
        s.m_d = c.d;
        CPt3D<float> centre;
        SSplitPreview p;
        ASSERT_TRUE(SplitPlanePreview(kPreviewBox, s, &centre, &p));
        EXPECT_EQ(centre, CPt3D<float>(0, 0, c.z));
        ASSERT_EQ(PlateCount(p), 1);
        EXPECT_EQ(p.y[0], 10.0f / 1000);
        EXPECT_EQ(p.y[1], IndexToFloat(1));
        const int n = FloatToIndex(p.y[2]);
        ASSERT_EQ(int(p.x.size()), 3 * n);
        for (int k = 0; k < n; ++k)
            EXPECT_FLOAT_EQ(PreviewPoint(p, k).z, c.z);
    }
}

TEST(SplitPreview, DominantAxisTiesAndEmptyNormals)
{
    SSplitSettings s;
    s.m_a = 1;
    s.m_b = 1;
    s.m_c = 0;
    float lo = 0, hi = 0;
    SplitMinMaxD(kPreviewBox, 1, 1, 0, &lo, &hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 50.0f);
    CPt3D<float> centre;
    SSplitPreview p;
    ASSERT_TRUE(SplitPlanePreview(kPreviewBox, s, &centre, &p));
    // D stands in the middle of the span, at 25. A and B tie and A wins, so the centre is on the X
    // axis: 25 / 1 = 25.
    EXPECT_EQ(centre, CPt3D<float>(25, 0, 0));

    s.m_a = 0;
    s.m_b = -0.5f;
    s.m_c = 0.5f;  // B before C on a tie
    SplitMinMaxD(kPreviewBox, 0, -0.5f, 0.5f, &lo, &hi);
    EXPECT_EQ(lo, -10.0f);
    EXPECT_EQ(hi, 5.0f);
    p = {};
    ASSERT_TRUE(SplitPlanePreview(kPreviewBox, s, &centre, &p));
    // The middle of the span is -2.5, and solving it along B gives y = 5. Had C won the tie, z
    // would be -5 and the check below would fail.
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.z, 0.0f);

    // Neither A nor C is exactly zero, yet a normal this short counts as having no direction, and
    // both previews refuse it.
    s.m_a = 0.0005f;
    s.m_b = 0;
    s.m_c = -0.0009f;
    const CPt3D<float> before(1, 2, 3);
    centre = before;
    p = {};
    std::vector<CPt3D<float>> outline;
    EXPECT_FALSE(SplitPlanePreview(kPreviewBox, s, &centre, &p));
    EXPECT_FALSE(SplitRegionPreview(kPreviewBox, s, &centre, &outline, &p));
    EXPECT_EQ(centre, before);
    EXPECT_TRUE(p.x.empty());
}

TEST(SplitPreview, RegionIsACircleAboutItsCentre)
{
    struct Case { float a, b, c; };
    const Case cases[] = {{0, 0, 1}, {1, 1, 1}, {-0.5f, -0.5f, -0.5f}, {0.3f, -0.7f, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        SSplitSettings s;
        s.m_region = true;
        s.m_a = c.a;
        s.m_b = c.b;
        s.m_c = c.c;
        s.m_rr = 1;
        // The centre is placed by fractions of the extents: 0.5 * 30 = 15, 0.25 * 20 = 5 and 1 *
        // 10 = 10.
        s.m_rx = 0.5f;
        s.m_ry = 0.25f;
        s.m_rz = 1;
        CPt3D<float> centre;
        std::vector<CPt3D<float>> outline;
        SSplitPreview p;
        ASSERT_TRUE(SplitRegionPreview(kPreviewBox, s, &centre, &outline, &p));
        EXPECT_EQ(centre, CPt3D<float>(15, 5, 10));
        ASSERT_EQ(outline.size(), 36u);
        EXPECT_EQ(FloatToIndex(p.y[2]), 36);
        CPt3D<float> n(c.a, c.b, c.c);
        n.Normalize();
        for (const CPt3D<float>& q : outline) {
            const CPt3D<float> d(q.x - centre.x, q.y - centre.y, q.z - centre.z);
            EXPECT_NEAR(d.Norm(), 15.0, 1e-3);  // half the largest extent
            EXPECT_NEAR(d.x * n.x + d.y * n.y + d.z * n.z, 0.0, 1e-3);
        }
        // Neighbours are 10 degrees apart, a chord of about 2.615. If the outline repeated its
        // first point at the end, the step would be 360 / 35 degrees and the chord about 2.689.
        const CPt3D<float> a = outline[0], b = outline[1];
        EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 2 * 15 * std::sin(M_PI / 36), 1e-3);
    }
}

TEST(SplitPreview, GridPlanesWithTheAdjustedOneRed)
{
    SSplitSettings s;
    s.m_secX = 3;
    s.m_secY = 2;
    s.m_secZ = 2;
    s.m_adjDir = 0;
    s.m_adjPlane = 1;
    // An offset is a share of one cell. X cells are 10 wide, so the second X plane moves from 20
    // to 22.5; Z cells are 5 high, so -0.5 takes that plane from 5 to 2.5.
    const std::vector<float> offsets[3] = {{0, 0.25f}, {0}, {-0.5f}};
    SSplitPreview p;
    ASSERT_TRUE(SplitGridPreview(kPreviewBox, s, offsets, &p));
    ASSERT_EQ(PlateCount(p), 4);
    ASSERT_EQ(p.colours.size(), 16u);
    // Plates come in the order X, Y, Z with four coloured points each, so entry 4 opens the second
    // X plate, the adjusted one.
    EXPECT_EQ(p.colours[0], SColor(0, 255, 255));
    EXPECT_EQ(p.colours[4], SColor(255, 50, 50));
    EXPECT_EQ(p.colours[8], SColor(0, 255, 255));
    EXPECT_FLOAT_EQ(PreviewPoint(p, 0).x, 10);
    EXPECT_FLOAT_EQ(PreviewPoint(p, 4).x, 22.5f);
    EXPECT_FLOAT_EQ(PreviewPoint(p, 8).y, 10);
    EXPECT_FLOAT_EQ(PreviewPoint(p, 12).z, 2.5f);

    s.m_secX = s.m_secY = s.m_secZ = 1;
    const std::vector<float> none[3];
    SSplitPreview empty;
    EXPECT_FALSE(SplitGridPreview(kPreviewBox, s, none, &empty));
    EXPECT_TRUE(empty.x.empty());
}

// Neighbouring rows are shifted by half a cell, so a row is cut along X either at 1 or at 0.5 and
// 1.5. The upper layer shifts its rows along Y in the same way and has three where the lower has
// two.
TEST(SplitPreview, StaggeredGridLikeBrickwork)
{
    const CCube<float> box(0, 0, 0, 2, 2, 2);  // cells of 1
    SSplitSettings s;
    s.m_secX = s.m_secY = s.m_secZ = 2;
    s.m_stagger = true;
    const std::vector<float> offsets[3] = {{0.3f}, {0.3f}, {0.3f}};  // never applied
    SSplitPreview p;
    ASSERT_TRUE(SplitGridPreview(box, s, offsets, &p));
    // X pieces: lower layer x 1 (row 0..1), 0.5 and 1.5 (row 1..2); upper layer rows 0..0.5:
    // 0.5, 1.5; 0.5..1.5: 1; 1.5..2: 0.5, 1.5. Then Y pieces 1 (lower), 0.5 and 1.5 (upper); Z 1.
    struct Plate { float x, ylo, yhi, zlo; };
    const Plate xs[] = {{1, 0, 1, 0},     {0.5f, 1, 2, 0},     {1.5f, 1, 2, 0},    {0.5f, 0, 0.5f, 1},
                        {1.5f, 0, 0.5f, 1}, {1, 0.5f, 1.5f, 1}, {0.5f, 1.5f, 2, 1}, {1.5f, 1.5f, 2, 1}};
    ASSERT_EQ(PlateCount(p), 8 + 3 + 1);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const CPt3D<float> c0 = PreviewPoint(p, 4 * k), c2 = PreviewPoint(p, 4 * k + 2);
        EXPECT_FLOAT_EQ(c0.x, xs[k].x);
        EXPECT_FLOAT_EQ(c0.y, xs[k].ylo);
        EXPECT_FLOAT_EQ(c2.y, xs[k].yhi);
        EXPECT_FLOAT_EQ(c0.z, xs[k].zlo);
        EXPECT_FLOAT_EQ(c2.z, xs[k].zlo + 1);
    }
    EXPECT_FLOAT_EQ(PreviewPoint(p, 32).y, 1);
    EXPECT_FLOAT_EQ(PreviewPoint(p, 36).y, 0.5f);
    EXPECT_FLOAT_EQ(PreviewPoint(p, 40).y, 1.5f);
    EXPECT_FLOAT_EQ(PreviewPoint(p, 44).z, 1);
}

TEST(SplitPreview, RadialPlanesHoldTheAxis)
{
    SSplitSettings s;
    s.m_method = 3;
    s.m_radDir = 2;
    s.m_radN = 2;
    CPt3D<float> centre;
    SSplitPreview p;
    ASSERT_TRUE(SplitRadialPreview(kPreviewBox, s, &centre, &p));
    EXPECT_EQ(centre, CPt3D<float>(15, 10, 0));
    ASSERT_EQ(PlateCount(p), 2);
    // Normal (1, 0, 0): the first plate lies at x 15; normal (0, 1, 0): the second at y 10.
    const int n0 = FloatToIndex(p.y[2]);
    for (int k = 0; k < n0; ++k)
        EXPECT_NEAR(PreviewPoint(p, k).x, 15, 1e-4);
    for (int k = n0; k < int(p.x.size() / 3); ++k)
        EXPECT_NEAR(PreviewPoint(p, k).y, 10, 1e-4);

    // Around the X axis, rcx moves the centre along Y and rcy along Z: y = 10 + 1 * 20 = 30 and z
    // = 5.
    s.m_radDir = 0;
    s.m_rcx = 1;  // one full extent away: the axis lies outside the box
    s.m_rcy = 0;
    s.m_radN = 1;  // the plane y = 30 only
    p = {};
    EXPECT_FALSE(SplitRadialPreview(kPreviewBox, s, &centre, &p));
    EXPECT_EQ(centre, CPt3D<float>(0, 30, 5));
    EXPECT_TRUE(p.x.empty());
    s.m_radN = 2;  // the second plane, z = 5, still crosses the box
    // p is still empty from the refused call, so the count below is this call's alone: the plane y
    // = 30 misses the box and adds no plate.
    ASSERT_TRUE(SplitRadialPreview(kPreviewBox, s, &centre, &p));
    EXPECT_EQ(PlateCount(p), 1);
    EXPECT_NEAR(PreviewPoint(p, 0).z, 5, 1e-4);
}

TEST(SplitExportNames, FolderPartAndConnectorNames)
{
    EXPECT_EQ(SplitFolderName(L"a:b/c", 9, 5, 7), L"a-b-c_Split_09-05-07");
    EXPECT_EQ(SplitPartName(false, 0, {}), L"Mesh_1");
    // Cells count from 0 and names from 1, written Z first; the index 5 plays no part here.
    EXPECT_EQ(SplitPartName(true, 5, CPt3D<int>(1, 0, 1)), L"Mesh_Z2_Y1_X2");
    struct Case { int type; bool plug; int code; };
    // The code is 3 * type + 1 for a plug and + 2 otherwise; type 9 is taken as 2, which gives 8.
    const Case cases[] = {{0, true, 1}, {0, false, 2}, {1, true, 4}, {1, false, 5}, {2, true, 7}, {9, false, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(SplitConnectorCode(c.type, c.plug), c.code);
}
