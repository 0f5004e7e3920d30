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

constexpr int kSize = 96;

std::vector<float> Cat(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Drawing-order triple of a model point.
std::vector<float> D(float x, float y, float z) { return {x, z, y}; }

// Every kind of primitive and solid, inside the view -1.5 .. 1.5.
CNebFile SceneDoc()
{
    const std::vector<std::pair<int, std::vector<float>>> prims = {
        {11, Cat({D(-1.2f, -1.2f, -1.2f), D(-0.6f, -0.6f, -0.6f)})},
        {13, Cat({D(0.8f, -0.8f, 0), {0.4f, 12, 0}})},
        {12, Cat({D(-0.8f, 0.8f, 0.2f), D(-0.8f, 0.8f, 0.8f), {0.3f, 12, 0}})},
        {14, Cat({D(0.8f, 0.8f, 0), D(0, 1, 1), {0.35f, 16, 0.1f}})},
        {15, Cat({D(-0.3f, -0.3f, -1), D(0.3f, 0.3f, -0.6f), {2, 0, 2}})},
        {5, Cat({D(-0.2f, -1.3f, 0), D(0.3f, -1.3f, 0.3f), D(0, -0.9f, 1)})},
        {6, Cat({D(-1.4f, 0, 0), D(-1.0f, 0, 0), D(-1.4f, 0.3f, 0), D(-1.0f, 0.3f, 0.2f), D(-1.4f, 0.6f, 0)})},
        {7, Cat({D(1.2f, 0, 0), D(1.45f, 0, 0), D(1.4f, 0.3f, 0), D(1.2f, 0.4f, 0.1f)})},
        {9, Cat({D(0, 1.1f, 0), D(0.3f, 1.1f, 0), D(0, 1.3f, 0.1f), D(0.3f, 1.3f, 0.1f), D(0, 1.45f, 0),
                 D(0.3f, 1.45f, 0)})},
        {10, Cat({D(-0.2f, 0.2f, 0), D(0.4f, 0.2f, 0), D(0.4f, 0.6f, 0), D(0.1f, 0.35f, 0), D(-0.2f, 0.6f, 0)})},
        {1, Cat({D(-1.3f, -0.2f, 0), D(1.3f, -0.3f, 0)})},
        {2, Cat({D(-0.5f, -0.1f, 0), D(0.5f, -0.1f, 0.5f)})},
        {4, Cat({D(0.6f, 0.1f, 0), D(1.0f, 0.1f, 0), D(0.8f, 0.4f, 0)})},
    };
    std::vector<float> x, y, z;
    for (const auto& [code, f] : prims) {
        y.push_back(IndexToFloat(static_cast<int>(x.size())));
        z.push_back(static_cast<float>(code));
        x.insert(x.end(), f.begin(), f.end());
    }
    CNebFile doc = FloatFigure(NebBasicShape, x, y, z);
    SNebInfo& info = doc.GetInfo(0);
    info.nSample = 1;
    info.bShowEdge = true;
    info.bShowSurf = true;
    info.nEdgeColorTable = -1;
    info.edgeRGB[0] = 1;
    info.nSurfColorTable = 7;
    info.fAlpha = 1;
    info.nClipDir = -1;
    return doc;
}

void SetView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -1.5, 1.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glDisable(GL_DEPTH_TEST);
}

std::vector<unsigned char> Render(CglShape& s)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    s.Draw(CSize2D<int>(kSize, kSize));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthRange(0, 1);
    std::vector<unsigned char> rgba(size_t(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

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
    if (!shape_test::MakeGLCurrent(kSize, kSize))
        GTEST_SKIP() << "no OpenGL context";
    SColorTable::Initialize();
    SetView();
    CNebFile doc = SceneDoc();
    for (bool lighting : {false, true}) {
        for (bool edges : {false, true}) {
            SCOPED_TRACE(testing::Message() << "lighting " << lighting << " edges " << edges);
            doc.GetSharedInfo().bLighting = lighting;
            doc.GetInfo(0).bShowEdge = edges;
            CglShape s;
            ASSERT_TRUE(s.Read(0, doc));
            s.UseGLBuffers(false);
            const std::vector<unsigned char> immediate = Render(s);
            s.UseGLBuffers(true);
            const std::vector<unsigned char> first = Render(s);
            const std::vector<unsigned char> again = Render(s);
            EXPECT_GT(Covered(immediate), kSize * kSize / 10);
            EXPECT_TRUE(first == immediate);
            EXPECT_TRUE(again == immediate);
        }
    }
}

TEST(GLShapeDraw, CoverageOfABoxAndRebuildAfterAStyleChange)
{
    if (!shape_test::MakeGLCurrent(kSize, kSize))
        GTEST_SKIP() << "no OpenGL context";
    SColorTable::Initialize();
    SetView();
    // A box of one unit in a view of three: a third of the width on each side.
    const std::vector<float> x = Cat({D(-0.5f, -0.5f, -0.5f), D(0.5f, 0.5f, 0.5f)});
    const float y[1] = {IndexToFloat(0)}, z[1] = {11};
    CNebFile doc;
    ASSERT_TRUE((doc.ReadBuffer<float, float, float>(NebBasicShape, x.data(), 6, y, 1, z, 1, nullptr, 0)));
    SNebInfo& info = doc.GetInfo(0);
    info.bShowEdge = false;
    info.bShowSurf = true;
    info.nSurfColorTable = -1;
    info.surfRGB[0] = 0;
    info.surfRGB[1] = 1;
    info.surfRGB[2] = 0;
    info.nClipDir = -1;
    doc.GetSharedInfo().bLighting = false;
    CglShape s;
    ASSERT_TRUE(s.Read(0, doc));
    std::vector<unsigned char> px = Render(s);
    const int side = kSize / 3;
    EXPECT_NEAR(Covered(px), side * side, 2 * side + 1);
    const size_t centre = (size_t(kSize / 2) * kSize + kSize / 2) * 4;
    EXPECT_EQ(px[centre + 1], 255);

    // A new surface colour reaches the kept buffers through Update.
    info.surfRGB[0] = 1;
    info.surfRGB[1] = 0;
    ASSERT_TRUE(s.Update(0, doc));
    px = Render(s);
    EXPECT_EQ(px[centre], 255);
    EXPECT_EQ(px[centre + 1], 0);

    // Nothing shown: nothing drawn.
    info.bShowSurf = false;
    ASSERT_TRUE(s.Update(0, doc));
    EXPECT_EQ(Covered(Render(s)), 0);
    // ... except the clip frame, drawn whatever the show switches.
    info.nClipDir = 1;
    ASSERT_TRUE(s.Update(0, doc));
    EXPECT_GT(Covered(Render(s)), side);
}
