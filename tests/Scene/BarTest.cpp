/*
 * Checks how 2D and 3D bar charts turn a data block into positions, spacing, limits and colours,
 * and how they then draw. Figure builds a document, Read takes the values from it, and Update
 * picks up settings changed in it afterwards. Drawing is checked by two routes: DrawFB writes
 * vertex records to a float buffer that Records counts, while Draw paints into a GL context whose
 * lit pixels are counted. CVertexFB keeps its target buffer in static state, so SetEnv has to come
 * before DrawFB and is called again with a null buffer at the end.
 */
#include <cmath>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "FigureDoc.h"
#include "Foundation/ColorTable.h"
#include "Scene/Bar.h"
#include "Scene/FigureColor.h"
#include "Scene/PixelCount.h"
#include "Scene/VertexFB.h"
#include "Shape/GLContext.h"

using namespace QOR;
using scene_test::FloatFigure;

namespace {

// The using-declarations make inherited members public, so a test can compare limits, positions
// and colour indices directly after Read.
class CTestBar2D : public CBar2D {
public:
    using CBar2D::m_fLim;
    using CBar2D::m_vColorIdx;
    using CBar2D::m_vX;
};

class CTestBar3D : public CBar3D {
public:
    using CBar3D::m_fLim;
    using CBar3D::m_vX;
    using CBar3D::m_vZ;
};

// The width is set here, before a test calls Read, because Read derives the half width and the
// chart limits from it.
CNebFile Figure(ENebType type, const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z,
                float barWidth)
{
    CNebFile doc = FloatFigure(type, x, y, z);
    // Block 0 exists only if FloatFigure produced one, so the count is checked before GetInfo(0).
    if (doc.NebCount() > 0)
        doc.GetInfo(0).fBarWidth = barWidth;
    return doc;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kViewport[4] = {0, 0, 200, 100};
const float kAmbient[4] = {0, 0, 0, 1};
const float kLight[4] = {0, 0, 1, 0};

struct SRecord {
    int lines = 0, polygons = 0;
    std::vector<float> polygonRed;   // the red of each polygon's first vertex
};

// Counts the records of a feedback buffer.
SRecord Records(const std::vector<float>& buf)
{
    // A vertex takes seven floats: x, y, z, then red, green, blue, alpha. A line record is a token
    // and two vertices, 1 + 2 * 7 = 15 floats. A polygon record is a token, a vertex count n and n
    // vertices, so a rectangle takes 2 + 7 * 4 = 30.
    SRecord r;
    for (size_t k = 0; k < buf.size();) {
        if (buf[k] == CVertexFB::kLineTok) {
            ++r.lines;
            k += 15;
        } else if (buf[k] == CVertexFB::kPolyTok) {
            ++r.polygons;
            const size_t n = size_t(buf[k + 1]);
            // The first vertex starts at k + 2, after the token and the count, and its red follows
            // three coordinates, hence k + 5.
            r.polygonRed.push_back(buf[k + 5]);
            k += 2 + 7 * n;
        } else {
            ADD_FAILURE() << "token " << buf[k];
            // The length of an unknown record is not known, so there is no next token to step to,
            // and without the break k would stay put forever.
            break;
        }
    }
    return r;
}

}  // namespace

TEST(Bar2D, ReadsPositionsWidthsAndLimits)
{
    struct Case {
        const char* name;
        std::vector<float> x, y, z;
        float barWidth;
        float halfSpace, halfWidth;
        float lim[4];
    };
    // Half the smallest gap between distinct x is the half space, or 1 when there is no gap, and
    // the half width is that times fBarWidth. In "uneven spacing" the gaps are 1 and 2, giving
    // 0.5, and x runs from 0 - 0.5 to 3 + 0.5. A z array of matching count adds half its value to
    // the top: 5 + 2 / 2 = 6. With negative values only, the expected y limits are -0.5 to 0.5.
    const Case cases[] = {
        {"x made", {}, {3, 5, 4}, {}, 0.8f, 0.5f, 0.4f, {-0.4f, 2.4f, 0, 5}},
        {"single value", {7}, {2}, {}, 0.8f, 1, 0.8f, {6.2f, 7.8f, 0, 2}},
        {"uneven spacing", {0, 1, 3}, {1, 1, 2}, {}, 1, 0.5f, 0.5f, {-0.5f, 3.5f, 0, 2}},
        // Two bars at one x do not squeeze the chart: the closest distinct positions count.
        {"two at one x", {0, 0, 2, 3}, {1, 2, 3, 4}, {}, 1, 0.5f, 0.5f, {-0.5f, 3.5f, 0, 4}},
        {"all at one x", {2, 2}, {1, 3}, {}, 0.5f, 1, 0.5f, {1.5f, 2.5f, 0, 3}},
        {"ranges raise y", {}, {3, 5, 4}, {2, 2, 2}, 1, 0.5f, 0.5f, {-0.5f, 2.5f, 0, 6}},
        {"other z count", {}, {3, 5, 4}, {2, 2}, 1, 0.5f, 0.5f, {-0.5f, 2.5f, 0, 5}},
        {"all negative", {}, {-2, -1}, {}, 1, 0.5f, 0.5f, {-0.5f, 1.5f, -0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNebFile doc = Figure(NebBar2D, c.x, c.y, c.z, c.barWidth);
        CTestBar2D bar;
        ASSERT_TRUE(bar.Read(0, doc));
        EXPECT_FLOAT_EQ(bar.GetHalfSpace(), c.halfSpace);
        EXPECT_FLOAT_EQ(bar.GetHalfWidth(), c.halfWidth);
        for (int a = 0; a < 4; ++a)
            EXPECT_FLOAT_EQ(bar.m_fLim[a], c.lim[a]) << a;
    }
    CNebFile doc = Figure(NebBar2D, {}, {3, 5, 4}, {}, 0.8f);
    CTestBar2D bar;
    ASSERT_TRUE(bar.Read(0, doc));
    EXPECT_EQ(bar.m_vX, (std::vector<float>{0, 1, 2}));
    // Indices follow y between its own minimum and maximum: 3 gives 0, 5 gives 255, and 4, half
    // way, gives 128.
    EXPECT_EQ(bar.m_vColorIdx, (std::vector<unsigned char>{0, 255, 128}));

    // Read refuses two x for three y, a block without y, and a block of the 3D type. The final
    // call uses the good document, so only the block index 1 can make it fail.
    CNebFile uneven = Figure(NebBar2D, {1, 2}, {3, 5, 4}, {}, 1);
    EXPECT_FALSE(bar.Read(0, uneven));
    CNebFile empty = Figure(NebBar2D, {1}, {}, {}, 1);
    EXPECT_FALSE(bar.Read(0, empty));
    CNebFile bars3 = Figure(NebBar3D, {}, {3, 5, 4}, {}, 1);
    EXPECT_FALSE(bar.Read(0, bars3));
    EXPECT_FALSE(bar.Read(1, doc));
}

TEST(Bar2D, UpdateTakesTheNewBarWidth)
{
    CNebFile doc = Figure(NebBar2D, {}, {3, 5, 4}, {}, 1);
    CTestBar2D bar;
    ASSERT_TRUE(bar.Read(0, doc));
    EXPECT_FLOAT_EQ(bar.m_fLim[0], -0.5f);
    doc.GetInfo(0).fBarWidth = 2;
    // The second pass shows that the limits are rebuilt from the positions 0 to 2 and not widened
    // again: both times 0 - 1 = -1 and 2 + 1 = 3.
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_TRUE(bar.Update(0, doc));
        EXPECT_FLOAT_EQ(bar.GetHalfWidth(), 1);
        EXPECT_FLOAT_EQ(bar.m_fLim[0], -1);
        EXPECT_FLOAT_EQ(bar.m_fLim[1], 3);
    }
    // A refused Update must leave the object as it was, so the half width stays 1.
    EXPECT_FALSE(bar.Update(1, doc));
    EXPECT_FLOAT_EQ(bar.GetHalfWidth(), 1);

    // A copy has zero-width bars until it is read.
    const CBar2D copy(bar);
    EXPECT_EQ(copy.GetHalfWidth(), 0);
    // Assignment, unlike copy construction, carries the half width over.
    CBar2D assigned;
    assigned = bar;
    EXPECT_EQ(assigned.GetHalfWidth(), 1);
}

TEST(Bar2D, FeedbackRecordsEverySampledBar)
{
    // The colour tables have to be filled before ppCT is read in the comparison below.
    SColorTable::Initialize();
    CNebFile doc = Figure(NebBar2D, {}, {1, 2, 3, 4, 5}, {}, 1);
    SNebInfo& info = doc.GetInfo(0);
    info.nSample = 2;
    info.bShowEdge = true;
    info.bShowSurf = true;
    info.nEdgeColorTable = -1;
    info.nSurfColorTable = 3;
    CTestBar2D bar;
    ASSERT_TRUE(bar.Read(0, doc));
    std::vector<float> buf;
    CVertexFB::SetEnv(false, kIdentity, kIdentity, kViewport, kAmbient, kLight, 1, 1, 1, &buf);
    bar.DrawFB(CSize2D<int>(200, 100));
    SRecord r = Records(buf);
    EXPECT_EQ(r.lines, 12);   // bars 0, 2 and 4, four edges each
    EXPECT_EQ(r.polygons, 3);
    ASSERT_EQ(r.polygonRed.size(), 3u);
    // With a sample step of 2, polygon k belongs to bar 2k, so its colour index is looked up at
    // 2k. The table holds bytes and the record holds 0 to 1, hence the division by 255.
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(r.polygonRed[size_t(k)], SColorTable::ppCT[3][bar.m_vColorIdx[size_t(2 * k)]].r / 255.0f);

    // Range rectangles double the records.
    CNebFile ranged = Figure(NebBar2D, {}, {3, 5, 4}, {2, 2, 2}, 1);
    ranged.GetInfo(0).bShowEdge = true;
    ranged.GetInfo(0).bShowSurf = true;
    ASSERT_TRUE(bar.Read(0, ranged));
    // The environment still points at buf, so it is emptied to keep the first chart's 15 records
    // out of the new totals: three bars and three ranges, four edges each, make 24 lines.
    buf.clear();
    bar.DrawFB(CSize2D<int>(200, 100));
    r = Records(buf);
    EXPECT_EQ(r.lines, 24);
    EXPECT_EQ(r.polygons, 6);
    // The static environment would otherwise keep the address of a local vector after the test
    // returns.
    CVertexFB::SetEnv(false, kIdentity, kIdentity, kViewport, kAmbient, kLight, 1, 1, 1, nullptr);
}

TEST(Bar2D, DrawsTheBars)
{
    if (!shape_test::MakeGLCurrent(200, 200))
        GTEST_SKIP() << "no OpenGL context";
    CNebFile doc = Figure(NebBar2D, {}, {3, 5, 4}, {}, 0.8f);
    SNebInfo& info = doc.GetInfo(0);
    info.bShowSurf = true;
    info.bShowEdge = false;
    // A table number of -1 selects the fixed surfRGB colour, here white so that the bars count as
    // lit.
    info.nSurfColorTable = -1;
    info.surfRGB[0] = info.surfRGB[1] = info.surfRGB[2] = 1;
    info.fAlpha = 1;
    CTestBar2D bar;
    ASSERT_TRUE(bar.Read(0, doc));
    // The limits x -0.4..2.4 and y 0..5 fill the canvas: the bars cover 0.8 of 2.8 in x times
    // (3 + 5 + 4) / 5 of the height.
    scene_test::StartFrame(200, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.4, 2.4, 0, 5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    bar.Draw(CSize2D<int>(200, 200));
    // Each bar is 200 * 0.8 / 2.8 = 57.1 pixels wide and the three heights sum to 480 pixels,
    // about 27429 lit pixels. The 3 percent tolerance, some 823 pixels, absorbs rounding at the
    // bar edges.
    const double want = 200.0 * 0.8 / 2.8 * 200.0 * 12 / 5;
    const int lit = scene_test::LitPixels(0, 0, 200, 200);
    EXPECT_NEAR(lit, want, 0.03 * want);
    // Polygon mode and depth range live in the GL context, so they are put back to their defaults
    // for whatever draws next.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthRange(0, 1);
}

TEST(Bar3D, ReadsRowsAndSpacingOnTheFloor)
{
    struct Case {
        const char* name;
        std::vector<float> x, y, z;
        float halfSpace;
        float lim[6];
    };
    // The distance between two bars is the larger of their x and z differences, and the smallest
    // nonzero one is halved. For "diagonal pair", (0, 0) and (1, 3) are 3 apart, (1, 3) and (5, 0)
    // are 4, and (0, 0) and (5, 0) are 5, so the half space is 1.5. Bars at the same place are
    // skipped. The limits are ordered x, y, z.
    const Case cases[] = {
        {"y only", {}, {3, 5, 4}, {}, 0.5f, {-0.5f, 2.5f, 0, 5, 0.5f, 1.5f}},
        {"grid", {0, 2, 0, 2}, {1, 2, 3, 4}, {0, 0, 3, 3}, 1, {-1, 3, 0, 4, -1, 4}},
        {"diagonal pair", {0, 1, 5}, {1, 1, 1}, {0, 3, 0}, 1.5f, {-1.5f, 6.5f, 0, 1, -1.5f, 4.5f}},
        {"two at one place", {0, 0, 4}, {1, 1, 1}, {0, 0, 1}, 2, {-2, 6, 0, 1, -2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNebFile doc = Figure(NebBar3D, c.x, c.y, c.z, 1);
        CTestBar3D bar;
        ASSERT_TRUE(bar.Read(0, doc));
        EXPECT_FLOAT_EQ(bar.GetHalfSpace(), c.halfSpace);
        EXPECT_FLOAT_EQ(bar.GetHalfWidth(), c.halfSpace);
        for (int a = 0; a < 6; ++a)
            EXPECT_FLOAT_EQ(bar.m_fLim[a], c.lim[a]) << a;
    }
    CNebFile doc = Figure(NebBar3D, {}, {3, 5, 4}, {}, 1);
    CTestBar3D bar;
    ASSERT_TRUE(bar.Read(0, doc));
    // Without z data the bars stand in one row at z = 1.
    EXPECT_EQ(bar.m_vZ, (std::vector<float>{1, 1, 1}));
    // In 3D z is a position, so a count that differs from y is refused; the 2D chart merely
    // ignores such a z.
    CNebFile shortZ = Figure(NebBar3D, {}, {3, 5, 4}, {1, 2}, 1);
    EXPECT_FALSE(bar.Read(0, shortZ));

    doc.GetInfo(0).fBarWidth = 2;
    ASSERT_TRUE(bar.Update(0, doc));
    EXPECT_FLOAT_EQ(bar.GetHalfWidth(), 1);
    EXPECT_FLOAT_EQ(bar.m_fLim[4], 0);
    EXPECT_FLOAT_EQ(bar.m_fLim[5], 2);
}

TEST(Bar3D, DrawsAndRecordsBoxes)
{
    if (!shape_test::MakeGLCurrent(200, 200))
        GTEST_SKIP() << "no OpenGL context";
    CNebFile doc = Figure(NebBar3D, {}, {3, 5, 4}, {}, 0.8f);
    SNebInfo& info = doc.GetInfo(0);
    info.bShowSurf = true;
    info.bShowEdge = true;
    info.nSurfColorTable = -1;
    info.nEdgeColorTable = -1;
    info.surfRGB[0] = info.surfRGB[1] = info.surfRGB[2] = 1;
    info.fAlpha = 1;
    info.nClipDir = -1;
    CTestBar3D bar;
    ASSERT_TRUE(bar.Read(0, doc));
    scene_test::StartFrame(200, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 4, -1, 6, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(20, 1, 0, 0);
    glRotatef(30, 0, 1, 0);
    bar.Draw(CSize2D<int>(200, 200));
    // Kept as the reference for the edges-only picture, which has to use the same projection and
    // rotation to be comparable.
    const int both = scene_test::LitPixels(0, 0, 200, 200);
    EXPECT_GT(both, 5000);
    info.bShowSurf = false;
    info.edgeRGB[0] = info.edgeRGB[1] = info.edgeRGB[2] = 1;
    // The object takes the changed settings from the document through Update, without another
    // Read.
    ASSERT_TRUE(bar.Update(0, doc));
    scene_test::StartFrame(200, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 4, -1, 6, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(20, 1, 0, 0);
    glRotatef(30, 0, 1, 0);
    bar.Draw(CSize2D<int>(200, 200));
    const int edges = scene_test::LitPixels(0, 0, 200, 200);
    EXPECT_GT(edges, 200);
    // An upper bound as well as a lower one, since filled faces left on by mistake would still
    // pass a plain check for lit pixels.
    EXPECT_LT(edges, both);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthRange(0, 1);

    info.bShowSurf = true;
    info.nSample = 2;
    ASSERT_TRUE(bar.Update(0, doc));
    std::vector<float> buf;
    CVertexFB::SetEnv(false, kIdentity, kIdentity, kViewport, kAmbient, kLight, 1, 1, 1, &buf);
    bar.DrawFB(CSize2D<int>(200, 200));
    const SRecord r = Records(buf);
    EXPECT_EQ(r.lines, 24);      // bars 0 and 2, twelve edges each
    EXPECT_EQ(r.polygons, 12);   // six faces each
    EXPECT_FALSE(CVertexFB::s_bLighting);
    CVertexFB::SetEnv(false, kIdentity, kIdentity, kViewport, kAmbient, kLight, 1, 1, 1, nullptr);
}

TEST(FigureColor, IndicesAlphaBytesAndTableEntries)
{
    struct Case { float v, lo, hi; int want; };
    // Values outside the range are clamped to 0 or 255. An empty range, as in 5 to 5, or a NaN in
    // the value or a limit gives 0. The value 3.9 lies at 0.45 of the range and gives 115.
    const Case cases[] = {
        {3, 3, 5, 0}, {5, 3, 5, 255}, {4, 3, 5, 128}, {3.9f, 3, 5, 115}, {7, 3, 5, 255}, {1, 3, 5, 0},
        {4, 5, 5, 0}, {NAN, 0, 1, 0}, {0.5f, 0, NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorIndex(c.v, c.lo, c.hi), c.want) << c.v << " " << c.lo << " " << c.hi;
    EXPECT_EQ(AlphaByte(1), 255);
    // One half gives 127 here but 128 from ColorIndex, so the two conversions are not
    // interchangeable.
    EXPECT_EQ(AlphaByte(0.5f), 127);
    EXPECT_EQ(AlphaByte(-1), 0);
    EXPECT_EQ(AlphaByte(NAN), 0);
    SColorTable::Initialize();
    SColor c(1, 2, 3);
    // A table number or entry out of range returns false and leaves the caller's colour untouched,
    // which the comparison with (1, 2, 3) confirms.
    EXPECT_FALSE(TableColor(14, 0, &c));
    EXPECT_FALSE(TableColor(-1, 0, &c));
    EXPECT_FALSE(TableColor(3, 256, &c));
    EXPECT_EQ(c, SColor(1, 2, 3));
    ASSERT_TRUE(TableColor(12, 1, &c));
    EXPECT_EQ(c, SColorTable::ppCT[12][1]);
}
