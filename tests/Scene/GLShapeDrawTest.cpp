/*
 * Draws shape figures into a small frame and checks the pixels read back. Drawing through kept GL
 * buffers must match immediate drawing, and changes of style or colour must reach those buffers
 * without leaving old pixels behind. The documents are built by hand, read into a shape and drawn
 * under a fixed orthographic view. That view has to be set after the context is made current and
 * before the first draw. Each comparison takes place within one context, so no stored reference
 * pictures are needed.
 */
#include <algorithm>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "FigureDoc.h"
#include "Foundation/ColorTable.h"
#include "Scene/GLShape.h"
#include "Shape/GLContext.h"

using namespace QOR;
using scene_test::FloatFigure;

namespace {

// A multiple of three, so that the unit box in the view of three units covers exactly 32 pixels a
// side.
constexpr int kDrawSize = 96;

std::vector<float> DrawCat(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Drawing-order triple of a model point.
std::vector<float> DrawPt(float x, float y, float z) { return {x, z, y}; }

// Every kind of primitive and solid, inside the view -1.5 .. 1.5.
CNebFile SceneDoc()
{
    // Each entry is a type code with its run of floats. The points are in drawing order, and the
    // solids 12, 13, 14 and 15 end with a triple of their own sizes and counts instead of a point.
    const std::vector<std::pair<int, std::vector<float>>> prims = {
        {11, DrawCat({DrawPt(-1.2f, -1.2f, -1.2f), DrawPt(-0.6f, -0.6f, -0.6f)})},
        {13, DrawCat({DrawPt(0.8f, -0.8f, 0), {0.4f, 12, 0}})},
        {12, DrawCat({DrawPt(-0.8f, 0.8f, 0.2f), DrawPt(-0.8f, 0.8f, 0.8f), {0.3f, 12, 0}})},
        {14, DrawCat({DrawPt(0.8f, 0.8f, 0), DrawPt(0, 1, 1), {0.35f, 16, 0.1f}})},
        {15, DrawCat({DrawPt(-0.3f, -0.3f, -1), DrawPt(0.3f, 0.3f, -0.6f), {2, 0, 2}})},
        {5, DrawCat({DrawPt(-0.2f, -1.3f, 0), DrawPt(0.3f, -1.3f, 0.3f), DrawPt(0, -0.9f, 1)})},
        {6, DrawCat({DrawPt(-1.4f, 0, 0), DrawPt(-1.0f, 0, 0), DrawPt(-1.4f, 0.3f, 0), DrawPt(-1.0f, 0.3f, 0.2f), DrawPt(-1.4f, 0.6f, 0)})},
        {7, DrawCat({DrawPt(1.2f, 0, 0), DrawPt(1.45f, 0, 0), DrawPt(1.4f, 0.3f, 0), DrawPt(1.2f, 0.4f, 0.1f)})},
        {9, DrawCat({DrawPt(0, 1.1f, 0), DrawPt(0.3f, 1.1f, 0), DrawPt(0, 1.3f, 0.1f), DrawPt(0.3f, 1.3f, 0.1f), DrawPt(0, 1.45f, 0),
                 DrawPt(0.3f, 1.45f, 0)})},
        {10, DrawCat({DrawPt(-0.2f, 0.2f, 0), DrawPt(0.4f, 0.2f, 0), DrawPt(0.4f, 0.6f, 0), DrawPt(0.1f, 0.35f, 0), DrawPt(-0.2f, 0.6f, 0)})},
        {1, DrawCat({DrawPt(-1.3f, -0.2f, 0), DrawPt(1.3f, -0.3f, 0)})},
        {2, DrawCat({DrawPt(-0.5f, -0.1f, 0), DrawPt(0.5f, -0.1f, 0.5f)})},
        {4, DrawCat({DrawPt(0.6f, 0.1f, 0), DrawPt(1.0f, 0.1f, 0), DrawPt(0.8f, 0.4f, 0)})},
    };
    std::vector<float> x, y, z;
    for (const auto& [code, f] : prims) {
        // The start of a run is the size of x before the run is added, so this line must come
        // before the insert. The first three runs hold 6, 6 and 9 floats and start at 0, 6 and 12.
        y.push_back(IndexToFloat(static_cast<int>(x.size())));
        z.push_back(static_cast<float>(code));
        x.insert(x.end(), f.begin(), f.end());
    }
    CNebFile doc = FloatFigure(NebBasicShape, x, y, z);
    SNebInfo& info = doc.GetInfo(0);
    info.nSample = 1;
    info.bShowEdge = true;
    info.bShowSurf = true;
    // Table -1 selects the single colour in edgeRGB, while the surfaces take their colours from
    // table 7.
    info.nEdgeColorTable = -1;
    info.edgeRGB[0] = 1;
    info.nSurfColorTable = 7;
    info.fAlpha = 1;
    // Without a clip direction no clip frame is drawn into the picture.
    info.nClipDir = -1;
    return doc;
}

void SetView()
{
    // The matrices stay in the context, and every draw of the test that follows relies on them.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -1.5, 1.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    // With the depth test off, overlaps are settled by drawing order, so a changed order would
    // show in the pixels.
    glDisable(GL_DEPTH_TEST);
}

std::vector<unsigned char> DrawRender(CglShape& s)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    s.Draw(CSize2D<int>(kDrawSize, kDrawSize));
    // Draw can leave polygon mode and depth range changed; both go back to their defaults before
    // the next draw.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthRange(0, 1);
    std::vector<unsigned char> rgba(size_t(kDrawSize) * kDrawSize * 4);
    glReadPixels(0, 0, kDrawSize, kDrawSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Counts the pixels that are not black. Alpha is left out, because the clear itself sets it to 1.
int Covered(const std::vector<unsigned char>& rgba)
{
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        n += rgba[i] || rgba[i + 1] || rgba[i + 2];
    return n;
}

}  // namespace

TEST(GLShapeDraw, BufferedAndImmediateDrawsGiveTheSamePixels)
{
    if (!shape_test::MakeGLCurrent(kDrawSize, kDrawSize))
        GTEST_SKIP() << "no OpenGL context";
    SColorTable::Initialize();
    SetView();
    CNebFile doc = SceneDoc();
    for (bool lighting : {false, true}) {
        for (bool edges : {false, true}) {
            SCOPED_TRACE(testing::Message() << "lighting " << lighting << " edges " << edges);
            doc.GetSharedInfo().bLighting = lighting;
            doc.GetInfo(0).bShowEdge = edges;
            // A new shape for each combination, so that no recording from the previous settings is
            // used.
            CglShape s;
            ASSERT_TRUE(s.Read(0, doc));
            // The immediate picture is taken first and serves as the reference for both buffered
            // draws.
            s.UseGLBuffers(false);
            const std::vector<unsigned char> immediate = DrawRender(s);
            s.UseGLBuffers(true);
            const std::vector<unsigned char> first = DrawRender(s);
            // The second buffered draw replays what the first one kept.
            const std::vector<unsigned char> again = DrawRender(s);
            // At least 921 of the 9216 pixels must be lit, so equal but empty frames fail.
            EXPECT_GT(Covered(immediate), kDrawSize * kDrawSize / 10);
            // Compared with == because a failing EXPECT_EQ would try to print vectors of 36864
            // bytes.
            EXPECT_TRUE(first == immediate);
            EXPECT_TRUE(again == immediate);
        }
    }
}

TEST(GLShapeDraw, CoverageOfABoxAndRebuildAfterAStyleChange)
{
    if (!shape_test::MakeGLCurrent(kDrawSize, kDrawSize))
        GTEST_SKIP() << "no OpenGL context";
    SColorTable::Initialize();
    SetView();
    // A box of one unit in a view of three: a third of the width on each side.
    const std::vector<float> x = DrawCat({DrawPt(-0.5f, -0.5f, -0.5f), DrawPt(0.5f, 0.5f, 0.5f)});
    const float y[1] = {IndexToFloat(0)}, z[1] = {11};
    CNebFile doc;
    ASSERT_TRUE((doc.ReadBuffer<float, float, float>(NebBasicShape, x.data(), 6, y, 1, z, 1, nullptr, 0)));
    // A reference into the document: the later edits through it change what Update reads, without
    // a new document.
    SNebInfo& info = doc.GetInfo(0);
    info.bShowEdge = false;
    info.bShowSurf = true;
    info.nSurfColorTable = -1;
    info.surfRGB[0] = 0;
    info.surfRGB[1] = 1;
    info.surfRGB[2] = 0;
    info.nClipDir = -1;
    // Without lighting the surface colour arrives unchanged, so full green can be expected as
    // exactly 255.
    doc.GetSharedInfo().bLighting = false;
    CglShape s;
    ASSERT_TRUE(s.Read(0, doc));
    std::vector<unsigned char> px = DrawRender(s);
    const int side = kDrawSize / 3;
    // The box covers 32 * 32 = 1024 pixels. The tolerance of 65 allows one extra row and column,
    // since 33 * 33 = 1089.
    EXPECT_NEAR(Covered(px), side * side, 2 * side + 1);
    // Byte offset of the pixel at row 48, column 48: (48 * 96 + 48) * 4 = 18624. Red is at the
    // offset and green one byte after it.
    const size_t centre = (size_t(kDrawSize / 2) * kDrawSize + kDrawSize / 2) * 4;
    EXPECT_EQ(px[centre + 1], 255);

    // A new surface colour reaches the kept buffers through Update.
    info.surfRGB[0] = 1;
    info.surfRGB[1] = 0;
    ASSERT_TRUE(s.Update(0, doc));
    px = DrawRender(s);
    EXPECT_EQ(px[centre], 255);
    EXPECT_EQ(px[centre + 1], 0);

    // Nothing shown: nothing drawn.
    info.bShowSurf = false;
    ASSERT_TRUE(s.Update(0, doc));
    EXPECT_EQ(Covered(DrawRender(s)), 0);
    // ... except the clip frame, drawn whatever the show switches.
    info.nClipDir = 1;
    ASSERT_TRUE(s.Update(0, doc));
    // The frame has to light more pixels than one 32-pixel side of the box.
    EXPECT_GT(Covered(DrawRender(s)), side);
}

// New true colours reach the kept GL recordings in place: the frame after ReadColors shows the
// pixels of a shape read afresh with those colours, for edges and surfaces in true colour, from
// one colour to many and back, and with a polygon (drawn by the tessellator at each replay).
TEST(GLShapeDraw, NewTrueColoursGiveThePixelsOfARebuild)
{
    if (!shape_test::MakeGLCurrent(kDrawSize, kDrawSize))
        GTEST_SKIP() << "no OpenGL context";
    SColorTable::Initialize();
    SetView();
    const CNebFile geometry = SceneDoc();
    std::vector<float> x, y, z;
    // Takes the three blocks back out of the document so that the same geometry can be combined
    // with other codes and colours.
    ASSERT_TRUE(geometry.OutputData<float>(0, 0, &x) && geometry.OutputData<float>(0, 1, &y) &&
                geometry.OutputData<float>(0, 2, &z));
    // One colour for every three floats of x, the size triples of the solids included. A list of
    // another length would be dropped by the shape.
    const size_t points = x.size() / 3;
    // Seed 0 gives all points one colour; other seeds give each point its own. The casts wrap at
    // 256: point 7 with seed 7 has red 40 * 7 + 7 = 287, stored as 31.
    auto colours = [points](int seed) {
        std::vector<SColor> c(points);
        for (size_t k = 0; k < points; ++k)
            c[k] = seed == 0 ? SColor(200, 60, 30)
                             : SColor(static_cast<unsigned char>(40 * k + seed), static_cast<unsigned char>(255 - 17 * k),
                                      static_cast<unsigned char>(90 + seed * k));
        return c;
    };
    auto doc = [&](const std::vector<float>& codes, const std::vector<SColor>& c) {
        CNebFile d;
        EXPECT_TRUE((d.ReadBuffer<float, float, float>(NebBasicShape, x.data(), int(x.size()), y.data(), int(y.size()),
                                                       codes.data(), int(codes.size()), c.data(), int(c.size()))));
        SNebInfo& info = d.GetInfo(0);
        info.nSample = 1;
        info.bShowEdge = true;
        info.bShowSurf = true;
        // Table -2 asks for the true colours of the document, here for edges and surfaces alike.
        info.nEdgeColorTable = -2;
        info.nSurfColorTable = -2;
        info.fAlpha = 1;
        info.nClipDir = -1;
        return d;
    };
    // The scene as given, and without its polygon (code 10 becomes a line loop).
    std::vector<float> noPolygon = z;
    // Both codes use a plain list of points, so the starts in y stay valid. Comparing floats with
    // == is exact here, as the codes are small whole numbers.
    std::replace(noPolygon.begin(), noPolygon.end(), 10.0f, 4.0f);
    for (const std::vector<float>* codes : {&noPolygon, &z}) {
        for (bool lighting : {false, true}) {
            SCOPED_TRACE(testing::Message() << "polygon " << (codes == &z) << " lighting " << lighting);
            CNebFile shown = doc(*codes, colours(0));
            shown.GetSharedInfo().bLighting = lighting;
            CglShape s;
            ASSERT_TRUE(s.Read(0, shown));
            std::vector<unsigned char> previous = DrawRender(s);
            // The shape starts with seed 0, so the steps go from one colour to many, back to one
            // and to many again.
            for (int seed : {7, 0, 3}) {
                CNebFile next = doc(*codes, colours(seed));
                next.GetSharedInfo().bLighting = lighting;
                ASSERT_TRUE(s.ReadColors(0, next));
                const std::vector<unsigned char> inPlace = DrawRender(s);
                // A shape without any earlier recording gives the reference for the new colours.
                CglShape fresh;
                ASSERT_TRUE(fresh.Read(0, next));
                const std::vector<unsigned char> rebuilt = DrawRender(fresh);
                EXPECT_TRUE(inPlace == rebuilt) << seed;
                EXPECT_TRUE(DrawRender(s) == rebuilt) << seed;
                // Guards against a ReadColors that changes nothing, and against colour sets that
                // happen to look alike.
                EXPECT_FALSE(inPlace == previous) << seed;
                previous = inPlace;
            }
        }
    }
}
