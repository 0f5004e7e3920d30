/*
 * Follows a figure from its type number, or from a document, to a drawn scene object. One test
 * asks the factory for an object of each registered type and clones it; the other appends three
 * figures to one document, lets a root axis build its children from it and draws them. Both
 * register the real classes first, because the factory's table is shared with other tests, and
 * both are skipped without an OpenGL context.
 */
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Scene/Axis.h"
#include "Scene/Bar.h"
#include "Scene/Curve2D.h"
#include "Scene/PixelCount.h"
#include "Scene/SceneFactory.h"
#include "Scene/Text3D.h"
#include "Scene/Volume.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

// Other tests put stand-ins in the factory; these tests want the real classes.
template <class T>
void Register(int type)
{
    RegisterSceneClass(type, &MakeSceneObject<T>, &IsSceneObject<T>, &SceneObjectLayersOf<T>);
}

void RegisterFigureClasses()
{
    Register<CBar2D>(NebBar2D);
    Register<CCurve2D>(NebCurve);
    Register<CVolume>(NebVolume);
    Register<CVectorMap2D>(NebVectorMap2D);
    Register<CBar3D>(NebBar3D);
    Register<CText3D>(NebText3D);
}

template <class T>
bool Is(const CGLObject* p)
{
    // A null pointer gives false, and an object of a class derived from T passes too.
    return dynamic_cast<const T*>(p) != nullptr;
}

}  // namespace

TEST(FigureScene, TheFactoryMakesTheChartTextAndVolumeObjects)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";   // a volume needs a context for its textures
    RegisterFigureClasses();
    struct Case { int type; bool (*is)(const CGLObject*); };
    const Case cases[] = {
        {NebBar2D, &Is<CBar2D>},       {NebCurve, &Is<CCurve2D>}, {NebVolume, &Is<CVolume>},
        {NebVectorMap2D, &Is<CVectorMap2D>}, {NebBar3D, &Is<CBar3D>}, {NebText3D, &Is<CText3D>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CGLObject* p = CreateSceneObject(c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(c.is(p));
        EXPECT_EQ(SceneObjectType(p), c.type);
        // The caller owns both the made object and its clone, so each is deleted here. The clone
        // must report the same type number, which a copy made as a base class would not.
        CGLObject* copy = p->Clone();
        EXPECT_EQ(SceneObjectType(copy), c.type);
        delete copy;
        delete p;
    }
}

TEST(FigureScene, ARootBuildsAndDrawsTheFigures)
{
    if (!shape_test::MakeGLCurrent(200, 200))
        GTEST_SKIP() << "no OpenGL context";
    RegisterFigureClasses();
    SColorTable::Initialize();
    CNebFile doc;
    const float bars[3] = {3, 5, 4};
    ASSERT_TRUE((doc.ReadBuffer<float, float, float>(NebBar3D, nullptr, 0, bars, 3, nullptr, 0, nullptr, 0)));
    CNebFile text;
    const float chars[3] = {'O', 'K', 0}, pos[3] = {1, 6, 1}, dir[3] = {0, 0, 1};
    ASSERT_TRUE((text.ReadBuffer<float, float, float>(NebText3D, chars, 3, pos, 3, dir, 3, nullptr, 0)));
    doc.Append(text);
    CNebFile volume;
    const int sizes[3] = {4, 4, 4};
    const float spacing[3] = {0.5f, 0.5f, 0.5f};
    // One byte for each voxel of the 4 x 4 x 4 grid in sizes, hence 64.
    const std::vector<unsigned char> voxels(64, 200);
    ASSERT_TRUE((volume.ReadBuffer<int, float, unsigned char>(NebVolume, sizes, 3, spacing, 3, voxels.data(), 64,
                                                               nullptr, 0)));
    doc.Append(volume);
    ASSERT_EQ(doc.NebCount(), 3);

    CAxis root;
    // The children must come in the order of the figures in the document: bars, text, volume.
    root.SynNebFile(&doc);
    ASSERT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(SceneObjectType(root.GetChild(0)), NebBar3D);
    EXPECT_EQ(SceneObjectType(root.GetChild(1)), NebText3D);
    EXPECT_EQ(SceneObjectType(root.GetChild(2)), NebVolume);
    EXPECT_TRUE(root.Has3DNeb());

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    root.Draw(CSize2D<int>(200, 200));
    // A low bound, 1000 of 40000 pixels, shows that something was drawn without fixing the exact
    // picture.
    EXPECT_GT(scene_test::LitPixels(0, 0, 200, 200), 1000);
    // Puts polygon mode and depth range back to the GL defaults for later tests.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthRange(0, 1);
}
