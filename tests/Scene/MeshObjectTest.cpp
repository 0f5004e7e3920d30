#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Scene/GLState.h"
#include "Scene/MeshObject.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

// Opens the protected data of the base to the tests.
class CTestMesh : public CMeshObject {
public:
    using CMeshObject::m_bLighting;
    using CMeshObject::m_fLim;
    using CMeshObject::m_RelClip;
    using CMeshObject::m_vColor;
    using CMeshObject::m_vX;
    using CMeshObject::m_vY;
    using CMeshObject::m_vZ;
};

// A document with one curve figure; colours when withColours.
CNebFile CurveDoc(bool withColours)
{
    CNebFile doc;
    const float x[3] = {1, 2, 3}, y[3] = {4, 5, 6}, z[3] = {7, 8, 9};
    const SColor c[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    EXPECT_TRUE((doc.ReadBuffer<float, float, float>(NebCurve, x, 3, y, 3, z, 3, withColours ? c : nullptr,
                                                     withColours ? 3 : 0)));
    return doc;
}

}  // namespace

TEST(MeshObject, ReadsTheFigureAndItsStyle)
{
    CNebFile doc = CurveDoc(true);
    ASSERT_EQ(doc.NebCount(), 1);
    SNebInfo& info = doc.GetInfo(0);
    info.fAlpha = 0.5f;
    info.nLineWidth = 3;
    info.surfRGB[1] = 0.25f;
    info.nSurfColorTable = -2;
    doc.GetSharedInfo().bLighting = true;

    CTestMesh obj;
    EXPECT_FALSE(obj.Read(1, doc));
    EXPECT_FALSE(obj.Read(-1, doc));
    ASSERT_TRUE(obj.Read(0, doc));
    EXPECT_EQ(obj.m_vX, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(obj.m_vY, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(obj.m_vZ, (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(obj.m_vColor.size(), 3u);
    EXPECT_TRUE(obj.m_bLighting);
    EXPECT_FALSE(obj.IsOpaque());
    EXPECT_EQ(obj.GetSurfColorTable(), -2);  // true colours exist

    // Alpha 0.99 is opaque, 0.98 is not.
    info.fAlpha = 0.99f;
    ASSERT_TRUE(obj.Update(0, doc));
    EXPECT_TRUE(obj.IsOpaque());
    info.fAlpha = 0.98f;
    ASSERT_TRUE(obj.Update(0, doc));
    EXPECT_FALSE(obj.IsOpaque());

    // The lighting switch is taken even for an index outside the document.
    doc.GetSharedInfo().bLighting = false;
    EXPECT_FALSE(obj.Update(4, doc));
    EXPECT_FALSE(obj.m_bLighting);
}

TEST(MeshObject, TrueColourTablesFallBackToSolidWithoutColours)
{
    CNebFile doc = CurveDoc(false);
    SNebInfo& info = doc.GetInfo(0);
    info.nSurfColorTable = -2;
    info.nEdgeColorTable = -2;
    info.nPointColorTable = 3;
    CTestMesh obj;
    ASSERT_TRUE(obj.Read(0, doc));
    EXPECT_EQ(obj.GetSurfColorTable(), -1);
    EXPECT_EQ(obj.GetEdgeColorTable(), -1);
    EXPECT_EQ(obj.GetPointColorTable(), 3);
}

TEST(MeshObject, SampleBelowOneCountsAsOne)
{
    CNebFile doc = CurveDoc(false);
    CTestMesh obj;
    for (int sample : {0, -3, 1, 4}) {
        doc.GetInfo(0).nSample = sample;
        ASSERT_TRUE(obj.Update(0, doc));
        EXPECT_EQ(obj.GetSample(), sample < 1 ? 1 : sample);
    }
}

TEST(MeshObject, ClipBoxFollowsTheCurrentLimits)
{
    CNebFile doc = CurveDoc(false);
    SNebInfo& info = doc.GetInfo(0);
    info.clipBox = CCube<float>(0.25f, 0, 0.5f, 0.5f, 1, 1);
    info.nClipDir = 2;
    CTestMesh obj;
    const float lim[6] = {-1, 3, 10, 20, 0, 4};
    obj.SetLimits(lim);
    ASSERT_TRUE(obj.Update(0, doc));
    EXPECT_EQ(obj.GetClip().GetBox(), CCube<float>(0, 10, 2, 1, 20, 4));
    EXPECT_EQ(obj.GetClip().GetClipDir(), 2);
    EXPECT_EQ(obj.BoundingCube(), CCube<float>(-1, 10, 0, 3, 20, 4));
    float lo = 0, hi = 0;
    obj.GetMinMax(&lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);

    // A copy takes the style and data but starts with an empty clip box and no frame.
    obj.m_vX = {5, 6};
    CTestMesh parent;
    parent.AddChild(new CMeshObject);
    const CMeshObject copy(obj);
    EXPECT_EQ(copy.GetClip().GetBox(), CCube<float>());
    EXPECT_EQ(copy.GetClip().GetClipDir(), -1);
    EXPECT_EQ(copy.BoundingCube(), obj.BoundingCube());
    EXPECT_EQ(copy.GetParent(), nullptr);
    std::unique_ptr<CGLObject> clone(parent.GetChild(0)->Clone());
    EXPECT_EQ(clone->GetParent(), nullptr);

    // Assignment keeps the target's clip box.
    CTestMesh target;
    target.SetLimits(lim);
    ASSERT_TRUE(target.Update(0, doc));
    const CCube<float> targetClip = target.GetClip().GetBox();
    target = obj;
    target = *&target;  // self-assignment, spelled so no compiler warns
    EXPECT_EQ(target.GetClip().GetBox(), targetClip);
    EXPECT_EQ(target.m_vX, (std::vector<float>{5, 6}));
}

TEST(MeshObject, ValidateLimitsRepairsEveryAxis)
{
    struct Case { float lo, hi, wantLo, wantHi; bool message; };
    const Case cases[] = {{5, 5, 4.5f, 5.5f, false},      {1e30f, 1e30f, 0, 1, true}, {3, 2, 2.5f, 3.5f, false},
                          {-1, 2, -1, 2, false},          {NAN, 1, 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        CTestMesh obj;
        const float lim[6] = {c.lo, c.hi, 0, 1, 0, 1};
        obj.SetLimits(lim);
        testing::internal::CaptureStderr();
        obj.ValidateLimits();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(obj.GetLimits()[0], c.wantLo);
        EXPECT_EQ(obj.GetLimits()[1], c.wantHi);
        EXPECT_EQ(err, c.message ? "[CMeshObject::ValidateLimits] Float data overflow\n" : "");
    }
}

namespace {

// One recorded line segment with the colour of its first vertex.
struct SFbLine {
    float p[2][3];
    float rgb[3];
};

// Runs draw in feedback mode (3D with colour) and returns the line segments it produced.
template <class Draw>
std::vector<SFbLine> CaptureLines(Draw draw)
{
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int n = glRenderMode(GL_RENDER);
    std::vector<SFbLine> lines;
    for (int k = 0; k < n;) {
        const GLfloat token = buffer[k++];
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            SFbLine line{};
            for (int v = 0; v < 2; ++v) {
                for (int a = 0; a < 3; ++a)
                    line.p[v][a] = buffer[k + a];
                if (v == 0)
                    for (int a = 0; a < 3; ++a)
                        line.rgb[a] = buffer[k + 3 + a];
                k += 7;
            }
            lines.push_back(line);
        } else if (token == GL_POINT_TOKEN) {
            k += 7;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            k += 1;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return lines;
}

}  // namespace

TEST(MeshObject, ClipPlanesOnlyForInnerSides)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    CNebFile doc = CurveDoc(false);
    SNebInfo& info = doc.GetInfo(0);
    CTestMesh obj;
    const float lim[6] = {0, 10, 0, 10, 0, 10};
    obj.SetLimits(lim);
    struct Case { CCube<float> rel; bool on[6]; };
    const Case cases[] = {
        {CCube<float>(0, 0, 0, 1, 1, 1), {false, false, false, false, false, false}},
        {CCube<float>(0.0005f, 0, 0, 1, 1, 1), {false, false, false, false, false, false}},
        {CCube<float>(0.002f, 0, 0, 1, 1, 1), {true, false, false, false, false, false}},
        {CCube<float>(0, 0.5f, 0, 1, 0.9f, 0.5f), {false, false, true, true, false, true}},
    };
    for (const Case& c : cases) {
        info.clipBox = c.rel;
        ASSERT_TRUE(obj.Update(0, doc));
        obj.EnableClip();
        for (int p = 0; p < 6; ++p)
            EXPECT_EQ(bool(glIsEnabled(GL_CLIP_PLANE0 + p)), c.on[p]) << p;
        obj.DisableClip();
        for (int p = 0; p < 6; ++p)
            EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0 + p));
    }
    // The maximum-y plane keeps y <= 9: a, b, c, d = 0, -1, 0, 9 in data coordinates.
    info.clipBox = CCube<float>(0, 0, 0, 1, 0.9f, 1);
    ASSERT_TRUE(obj.Update(0, doc));
    obj.EnableClip();
    GLdouble eq[4];
    glGetClipPlane(GL_CLIP_PLANE3, eq);
    EXPECT_DOUBLE_EQ(eq[1], -1);
    EXPECT_NEAR(eq[3], 9, 1e-5);
    obj.DisableClip();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(MeshObject, ClipFrameFacesTheViewer)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    CClipBox clip;
    // The context maps x, y to pixels one to one and z from -1..1 to depth 1..0.
    clip.SetBox(CCube<float>(10, 20, -0.5f, 30, 40, 0.5f));
    for (int dir : {-1, 3}) {
        clip.SetClipDir(dir);
        EXPECT_TRUE(CaptureLines([&] { clip.Draw(CPt3D<float>(1, 1, 1)); }).empty()) << dir;
    }

    // Direction X seen from (1, 1, 1): the grey loop on the minimum x face, the red one on the maximum.
    clip.SetClipDir(0);
    auto lines = CaptureLines([&] { clip.Draw(CPt3D<float>(1, 1, 1)); });
    ASSERT_EQ(lines.size(), 12u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(lines[k].p[0][0], 10);
        EXPECT_FLOAT_EQ(lines[k].p[1][0], 10);
        EXPECT_NEAR(lines[k].rgb[0], 0.8f, 1e-3);
        EXPECT_NEAR(lines[k].rgb[1], 0.8f, 1e-3);
        // The edges along x run from the back face to the front face.
        EXPECT_FLOAT_EQ(lines[4 + k].p[0][0], 10);
        EXPECT_FLOAT_EQ(lines[4 + k].p[1][0], 30);
        EXPECT_FLOAT_EQ(lines[8 + k].p[0][0], 30);
        EXPECT_NEAR(lines[8 + k].rgb[0], 1.0f, 1e-3);
        EXPECT_NEAR(lines[8 + k].rgb[1], 0.3f, 1e-3);
    }
    // Front corner first: (front y, front z) = (40, 0.5), i.e. window y 40 and the nearer depth.
    EXPECT_FLOAT_EQ(lines[8].p[0][1], 40);
    EXPECT_FLOAT_EQ(lines[0].p[0][1], 40);

    // Seen from -y along Z: back is the maximum y and the minimum z face.
    clip.SetClipDir(2);
    lines = CaptureLines([&] { clip.Draw(CPt3D<float>(1, -1, 1)); });
    ASSERT_EQ(lines.size(), 12u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(lines[k].p[0][2], 0.75f, 1e-5);  // z = -0.5 lies at depth 0.75
    EXPECT_FLOAT_EQ(lines[0].p[0][0], 30);  // front x
    EXPECT_FLOAT_EQ(lines[0].p[0][1], 20);  // front y
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(MeshObject, ReadMakesAndDropsTheTexture)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    CNebFile doc = CurveDoc(false);
    SPicture& picture = doc.GetInfo(0).texture;
    picture.width = 2;
    picture.height = 1;
    picture.rgb = {255, 0, 0, 0, 255, 0};
    CTestMesh obj;
    ASSERT_TRUE(obj.Read(0, doc));
    ASSERT_TRUE(obj.GetTex().HasTex());
    const unsigned first = obj.GetTex().GetTexName();
    // A copy shares the texture.
    {
        const CMeshObject copy(obj);
        EXPECT_EQ(copy.GetTex().GetTexName(), first);
    }
    EXPECT_TRUE(glIsTexture(first));

    // A new image replaces the old one on re-reading; no image drops the texture.
    picture.rgb = {0, 0, 255, 255, 255, 255};
    ASSERT_TRUE(obj.Read(0, doc));
    std::vector<unsigned char> rgb(6);
    glBindTexture(GL_TEXTURE_2D, obj.GetTex().GetTexName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(rgb, picture.rgb);
    picture.width = 0;
    ASSERT_TRUE(obj.Read(0, doc));
    EXPECT_FALSE(obj.GetTex().HasTex());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
