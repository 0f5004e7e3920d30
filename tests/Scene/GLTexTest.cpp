/*
 * Checks the shared ownership of GL texture names, the upload of RGB images and the saving and
 * restoring of the matrices against a real OpenGL context. Each test first makes a 64 x 64 context
 * current and skips itself where there is none, since every later GL call depends on it. The
 * texture tests build byte patterns, hand them to CglTex and ask GL itself whether the name is
 * alive, what is bound and which bytes came back. GL state carries over from call to call, so the
 * order of the steps matters, and each test ends by checking that no GL error was recorded.
 */
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Shape/GLContext.h"
#include "Scene/GLState.h"
#include "Scene/GLTex.h"

using namespace QOR;

namespace {

// Reads back level 0 of the texture as tightly packed RGB rows.
std::vector<unsigned char> ReadBack(const CglTex& tex, int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3, 0);
    glBindTexture(GL_TEXTURE_2D, tex.GetTexName());
    // Rows must be packed without gaps: at the default alignment of 4, a row of 3 RGB pixels would
    // take 12 bytes instead of 9 and GL would write past the end of rgb.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return rgb;
}

// Byte i is seed + 7 * i modulo 256, so seed 10 gives 255 at i = 35 and 6 at i = 36. Two seeds
// that differ modulo 256 differ in every byte.
std::vector<unsigned char> Pattern(int width, int height, unsigned char seed)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(seed + i * 7);
    return rgb;
}

}  // namespace

TEST(GLTex, SharedTextureLivesUntilItsLastHolder)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    const auto rgb = Pattern(4, 2, 1);
    // Declared outside the block so that the name can still be queried once all holders are
    // destroyed.
    GLuint name = 0;
    {
        CglTex a;
        EXPECT_FALSE(a.HasTex());
        a.GenerateTex(rgb.data(), 4, 2);
        ASSERT_TRUE(a.HasTex());
        name = a.GetTexName();
        EXPECT_TRUE(glIsTexture(name));
        CglTex b(a);
        EXPECT_EQ(b.GetTexName(), name);
        EXPECT_EQ(a.GetShareCount(), 2);
        a = *&a;  // self-assignment changes nothing
        EXPECT_EQ(a.GetShareCount(), 2);
        // Gives up only a's share: the count falls from 2 to 1 and the GL texture stays alive
        // through b.
        a.DeleteTex();
        EXPECT_FALSE(a.HasTex());
        EXPECT_TRUE(glIsTexture(name));
        EXPECT_EQ(b.GetShareCount(), 1);

        // Assignment gives up the own share: c's texture dies, c then shares b's.
        CglTex c;
        c.GenerateTex(rgb.data(), 4, 2);
        const GLuint cName = c.GetTexName();
        c = b;
        EXPECT_FALSE(glIsTexture(cName));
        EXPECT_EQ(c.GetTexName(), name);
        EXPECT_EQ(b.GetShareCount(), 2);
    }
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLTex, UploadsOddWidthRowsUnpaddedAndKeepsTheFirstImage)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    // Rows of 3 * 3 = 9 bytes: with the default alignment of 4 the upload would read past the data.
    const auto first = Pattern(3, 3, 10);
    const auto second = Pattern(3, 3, 99);
    CglTex tex;
    tex.GenerateTex(first.data(), 3, 3);
    tex.GenerateTex(second.data(), 3, 3);
    EXPECT_EQ(ReadBack(tex, 3, 3), first);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);  // restored

    tex.Activate();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), tex.GetTexName());
    tex.Deactivate();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLState, MatrixStackAndProjections)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    PushEnvironment();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    SetOrthoProjection(0, 200, 0, 100, -1, 1);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    float pj[16];
    glGetFloatv(GL_PROJECTION_MATRIX, pj);
    // 2 / (200 - 0): the projection replaces the context's own one instead of being multiplied
    // onto it.
    EXPECT_FLOAT_EQ(pj[0], 2.0f / 200);
    EXPECT_FLOAT_EQ(pj[15], 1);
    SetPerspectiveProjection(-1, 1, -1, 1, 1, 10);
    glGetFloatv(GL_PROJECTION_MATRIX, pj);
    // Column-major index 11 is row 3, column 2: the -1 there makes w the negated eye z, and
    // element 15 drops to 0.
    EXPECT_FLOAT_EQ(pj[11], -1);
    EXPECT_FLOAT_EQ(pj[15], 0);

    // The current modelview (a 90 degree turn about Y) gives the same direction as the stored one.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 0, 1, 0);
    CPt3D<float> v;
    ASSERT_TRUE(GetViewingVector(&v));
    EXPECT_NEAR(v.x, -1, 1e-6);
    EXPECT_NEAR(v.z, 0, 1e-6);

    PopEnvironment();
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    float mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_FLOAT_EQ(mv[12], 0);
    glGetFloatv(GL_PROJECTION_MATRIX, pj);
    EXPECT_FLOAT_EQ(pj[15], 1);
    EXPECT_FLOAT_EQ(pj[0], 2.0f / 64);  // the context's own pixel projection is back
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
