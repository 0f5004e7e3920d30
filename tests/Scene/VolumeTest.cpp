/*
 * Checks how a volume figure gets from document data to pixels: its colour map, the refusal of
 * inconsistent data, the slice polygons, the rendered frame, style updates and the shader
 * programs. The colour map test calls a static function on plain vectors, while the tests after it
 * need a current OpenGL context and skip themselves without one. Volumes come from small documents
 * built by VolumeDoc, are loaded with Read and brought up to date with Update before Draw.
 * Rendering is judged by counting lit pixels within wide bounds, so the tests do not depend on
 * exact rasterisation.
 */
#include <cmath>
#include <string>
#include <vector>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Scene/GLShader.h"
#include "Scene/PixelCount.h"
#include "Scene/Volume.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

// The using declarations make inherited members public, so a test can set the view or dimensions
// directly and look into the colour map without going through a document.
class CTestVolume : public CVolume {
public:
    using CVolume::m_fColorMap;
    using CVolume::m_nDim;
    using CVolume::m_nSample;
    using CVolume::m_RelClip;
    using CVolume::m_ViewVec;
};

// Opens the shader sources to the tests, which replace one with broken GLSL before Install to
// force a failure in a chosen program.
class CTestShader : public CVolumeShader {
public:
    using CVolumeShader::m_strLightFS;
    using CVolumeShader::m_strPlainFS;
};

// Colour map entries e of channel c.
float Entry(const std::vector<float>& map, int e, int c)
{
    // An entry is four consecutive floats in the order red, green, blue, alpha, so 256 entries
    // fill the 1024 floats used below. Entry 255, channel 3 is index 1023.
    return map[size_t(4 * e + c)];
}

}  // namespace

TEST(Volume, ColourMapFollowsTheNodeLines)
{
    SColorTable::Initialize();
    // Fill value that shows whether FillColorMap wrote to the map: a refused call must leave all
    // 1024 floats at it.
    const float kOld = 0.5f;
    struct Case {
        const char* name;
        int table;
        std::vector<int> pos;
        std::vector<CPt3D<float>> rgb;
        std::vector<CPt2D<int>> alpha;
        bool built;
    };
    // A table index of -1 takes the colours from the nodes. The colour value 9 in the table cases
    // lies outside 0..1, so using the nodes in place of the table would show up at once.
    const Case cases[] = {
        {"grey ramp", -1, {0, 255}, {{0, 0, 0}, {1, 1, 1}}, {{0, 0}, {255, 255}}, true},
        {"pinned ends", -1, {10, 200}, {{0, 0, 0}, {1, 1, 1}}, {{30, 0}, {100, 255}}, true},
        {"three nodes", -1, {0, 64, 255}, {{0, 0, 0}, {1, 0.5f, 0}, {0, 0, 1}}, {{0, 255}, {128, 0}, {255, 255}}, true},
        {"one RGB node", -1, {0}, {{1, 1, 1}}, {{0, 0}, {255, 255}}, false},
        {"counts differ", -1, {0, 255}, {{1, 1, 1}}, {{0, 0}, {255, 255}}, false},
        {"one alpha node", -1, {0, 255}, {{0, 0, 0}, {1, 1, 1}}, {{0, 0}}, false},
        {"table", 5, {0}, {{9, 9, 9}}, {{0, 0}, {255, 255}}, false},   // one RGB node still refuses
        {"table with nodes", 5, {0, 255}, {{9, 9, 9}, {9, 9, 9}}, {{0, 0}, {255, 255}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> map(1024, kOld);
        // FillColorMap moves the end nodes to 0 and 255 in the caller's vectors, so each case
        // works on copies. In "pinned ends" the positions {10, 200} become {0, 255}, and the
        // expected values below are computed from these changed copies.
        std::vector<int> pos = c.pos;
        std::vector<CPt2D<int>> alpha = c.alpha;
        ASSERT_EQ(CVolume::FillColorMap(c.table, &pos, c.rgb, &alpha, map.data()), c.built);
        if (!c.built) {
            EXPECT_EQ(map, std::vector<float>(1024, kOld));
            continue;
        }
        EXPECT_EQ(pos.front(), 0);
        EXPECT_EQ(pos.back(), 255);
        EXPECT_EQ(alpha.front().x, 0);
        EXPECT_EQ(alpha.back().x, 255);
        // The rule: between consecutive (pinned) nodes each channel is the straight line.
        for (int e = 0; e < 256; ++e) {
            SCOPED_TRACE(e);
            for (int ch = 0; ch < 3; ++ch) {
                float want;
                if (c.table >= 0) {
                    const SColor t = SColorTable::ppCT[c.table][e];
                    // Table colours are bytes, so dividing by 255 brings them to the 0..1 scale of
                    // the map.
                    want = (ch == 0 ? t.r : ch == 1 ? t.g : t.b) / 255.0f;
                } else {
                    // Finds the node pair around entry e; the bound k + 2 < size keeps k + 1 a
                    // valid index. With nodes at 0, 64 and 255, entry 64 still uses the first pair
                    // and entry 65 the second. Both lines meet at 64, so the choice there makes no
                    // difference.
                    size_t k = 0;
                    while (k + 2 < pos.size() && e > pos[k + 1])
                        ++k;
                    const auto comp = [&](size_t n) { return ch == 0 ? c.rgb[n].x : ch == 1 ? c.rgb[n].y : c.rgb[n].z; };
                    want = comp(k) + float(e - pos[k]) * (comp(k + 1) - comp(k)) / float(pos[k + 1] - pos[k]);
                }
                EXPECT_NEAR(Entry(map, e, ch), want, 1e-6);
            }
            size_t k = 0;
            while (k + 2 < alpha.size() && e > alpha[k + 1].x)
                ++k;
            // Alpha nodes hold the position in x and the opacity in y, both on the 0..255 scale.
            // For nodes (0, 255) and (128, 0), entry 64 gives 255 - 64 * 255 / 128 = 127.5, which
            // is 0.5 after the division.
            const float a = float(alpha[k].y) + float(e - alpha[k].x) * float(alpha[k + 1].y - alpha[k].y) /
                                                    float(alpha[k + 1].x - alpha[k].x);
            EXPECT_NEAR(Entry(map, e, 3), a / 255, 1e-6);
        }
    }

    // Nodes at equal positions write nothing between them; positions beyond 255 are never written.
    std::vector<float> map(1024, kOld);
    // The last node is pinned from 400 to 255, so the third pair runs from 100 to 255. The middle
    // pair has zero width and no slope that could be computed. Entry 50 lies on the first pair, at
    // 50 / 100 = 0.5.
    std::vector<int> pos{0, 100, 100, 400};
    std::vector<CPt3D<float>> rgb{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}};
    std::vector<CPt2D<int>> alpha{{0, 0}, {255, 255}};
    ASSERT_TRUE(CVolume::FillColorMap(-1, &pos, rgb, &alpha, map.data()));
    EXPECT_EQ(pos.back(), 255);
    EXPECT_NEAR(Entry(map, 50, 0), 0.5f, 1e-6);
    EXPECT_NEAR(Entry(map, 100, 0), 0.0f, 1e-6);   // the third pair starts at the black node
    EXPECT_NEAR(Entry(map, 255, 0), 1.0f, 1e-6);
}

namespace {

// A document with one volume figure of typed blocks (no resizing).
CNebFile VolumeDoc(const std::vector<int>& sizes, const std::vector<float>& spacing,
                   const std::vector<unsigned char>& voxels)
{
    CNebFile doc;
    // EXPECT is used because ASSERT needs a function returning void. The extra parentheses keep
    // the commas of the template arguments from splitting the macro's argument.
    EXPECT_TRUE((doc.ReadBuffer<int, float, unsigned char>(NebVolume, sizes.data(), int(sizes.size()), spacing.data(),
                                                           int(spacing.size()), voxels.data(), int(voxels.size()),
                                                           nullptr, 0)));
    return doc;
}

// An n^3 volume of a ball of value 255 and radius r about the centre, 0 elsewhere.
std::vector<unsigned char> Ball(int n, float r)
{
    std::vector<unsigned char> v(size_t(n) * n * n, 0);
    // For even n the centre falls between voxels, 7.5 for n = 16, which keeps the ball symmetric.
    // In the index below x runs fastest, then y, then z.
    const float c = (n - 1) / 2.0f;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if ((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c) <= r * r)
                    v[(size_t(z) * n + y) * n + x] = 255;
    return v;
}

}  // namespace

TEST(Volume, FiguresWhoseCountsDoNotMatchTheirDataAreRefused)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    const std::vector<unsigned char> voxels(4 * 3 * 2, 7);
    struct Case {
        const char* name;
        std::vector<int> sizes;
        std::vector<float> spacing;
        size_t voxelCount;
    };
    // Several cases are chosen to slip past a simple check. The negative sizes multiply to 24, the
    // true voxel count; 65536 * 65536 is 2^32, which wraps to 0 in 32 bits; NAN makes each ordered
    // comparison false; and 4 * 3e38 exceeds the largest float, so the box would be infinite.
    const Case cases[] = {
        {"one voxel short", {4, 3, 2}, {1, 1, 1}, 23},
        {"one voxel over", {4, 3, 2}, {1, 1, 1}, 25},
        {"two sizes", {4, 3}, {1, 1, 1}, 24},
        {"two spacings", {4, 3, 2}, {1, 1}, 24},
        {"zero size", {4, 0, 2}, {1, 1, 1}, 24},
        {"negative size", {-4, -3, 2}, {1, 1, 1}, 24},
        {"zero spacing", {4, 3, 2}, {1, 0, 1}, 24},
        {"negative spacing", {4, 3, 2}, {1, 1, -1}, 24},
        {"no number", {4, 3, 2}, {NAN, 1, 1}, 24},
        {"infinite box", {4, 3, 2}, {3e38f, 1, 1}, 24},
        {"products beyond 64 bits", {2000000000, 2000000000, 2000000000}, {1, 1, 1}, 24},
        {"area beyond the block", {65536, 65536, 1}, {1, 1, 1}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> block(c.voxelCount, 7);
        CNebFile doc = VolumeDoc(c.sizes, c.spacing, block);
        // A fresh volume for each case, so the empty bounding cube checked at the end cannot be a
        // leftover from an earlier read.
        CVolume volume;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(volume.Read(0, doc));
        const std::string err = testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest of the message is left open.
        EXPECT_EQ(err.rfind("[CVolume::Read] ", 0), 0u) << err;
        EXPECT_EQ(volume.BoundingCube(), CCube<float>());
    }

    // Voxels of another element type are refused too; the matching figure is read silently.
    CNebFile wide;
    // The counts agree here, 4 * 3 * 2 = 24, so the int voxels are the only reason left to refuse
    // the figure.
    const int sizes[3] = {4, 3, 2};
    const float spacing[3] = {1, 2, 3};
    const std::vector<int> wideVoxels(24, 1);
    ASSERT_TRUE((wide.ReadBuffer<int, float, int>(NebVolume, sizes, 3, spacing, 3, wideVoxels.data(), 24,
                                                      nullptr, 0)));
    {
        CVolume volume;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(volume.Read(0, wide));
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    }
    // With sizes 4, 3, 2 and spacings 1, 2, 3 the box measures 4 * 1 in x, 2 * 3 in y and 3 * 2 in
    // z: the third data axis maps to y and the second to z.
    CNebFile good = VolumeDoc({4, 3, 2}, {1, 2, 3}, voxels);
    CVolume volume;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(volume.Read(0, good));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // x 0..W sx, y 0..D sz, z 0..H sy.
    EXPECT_EQ(volume.BoundingCube(), CCube<float>(0, 0, 0, 4, 6, 6));
    // The document holds a single figure, so index 1 does not exist. The curve below has a valid
    // index but is the wrong kind of figure.
    EXPECT_FALSE(volume.Read(1, good));
    CNebFile curve;
    const float y[3] = {1, 2, 3};
    ASSERT_TRUE((curve.ReadBuffer<float, float, float>(NebCurve, nullptr, 0, y, 3, nullptr, 0, nullptr, 0)));
    EXPECT_FALSE(volume.Read(0, curve));
}

TEST(Volume, SlicesRunBackToFrontAlongTheView)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    // Slicing needs only the dimensions, the view and the sampling value, so these are set
    // directly and no figure is read.
    CTestVolume volume;
    volume.m_nDim[0] = volume.m_nDim[1] = volume.m_nDim[2] = 64;
    const CPt3D<float> view(1, 1, 1);
    volume.m_ViewVec = view;
    // Length of the unit cube's diagonal. Dividing x + y + z by it projects a point onto the unit
    // vector along (1, 1, 1). A slice lies across the view, so its first vertex stands for the
    // whole plane.
    const double root3 = std::sqrt(3.0);
    // The distance of slice k's plane from corner (0, 0, 0) along the view.
    auto offset = [&](int k) {
        const CPt3D<float>& p = volume.GetSlices()[size_t(k)].vertices.at(0);
        return (double(p.x) + p.y + p.z) / root3;
    };
    // GetSlices returns what the last call of this method built, so it has to run again after each
    // change of view or sampling.
    volume.GetTextureMappingPolygons();
    // The volume's diagonal in voxels, about 110.9. At a sampling value of 1 neighbouring slices
    // are one voxel apart along it, 1 / 110.9 = 0.0090 in cube units.
    const double d = std::sqrt(3.0 * 64 * 64);
    // An ASSERT, because offset indexes the slices without a bounds check. From 0.1 to nearly 1.73
    // in steps of 0.0090 there is room for about 180.
    ASSERT_GT(volume.GetSlices().size(), 100u);
    EXPECT_NEAR(offset(0), 0.1, 1e-5);
    EXPECT_NEAR(offset(1) - offset(0), 1 / d, 1e-5);   // about 0.0090
    EXPECT_NEAR(1 / d, 0.0090, 1e-4);
    EXPECT_LT(offset(int(volume.GetSlices().size()) - 1), 1.73);
    for (const CPoly3D<float>& slice : volume.GetSlices())
        EXPECT_GE(slice.Count(), 3);

    volume.m_nSample = 3;
    volume.GetTextureMappingPolygons();
    EXPECT_NEAR(offset(1) - offset(0), 0.0386, 1e-4);
    EXPECT_GT(offset(2) - offset(1), 0);
    EXPECT_LT(offset(2) - offset(1), offset(1) - offset(0));   // spread most near the far corner

    // Seen from the other side the far corner is (1, 1, 1).
    volume.m_nSample = 1;
    volume.m_ViewVec = CPt3D<float>(-1, -1, -1);
    volume.GetTextureMappingPolygons();
    // offset still measures from (0, 0, 0), so starting 0.1 inside the opposite corner reads as
    // 1.732 - 0.1 = 1.632.
    EXPECT_NEAR(offset(0), root3 - 0.1, 1e-5);
}

namespace {

// Draws the volume into a 64 x 64 frame that shows its box face on, as the scene's volume pass
// would (blending on), and returns the lit pixels.
int Render(CVolume* volume, const CNebFile& doc)
{
    scene_test::StartFrame(64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Sixteen units across 64 pixels make a voxel 4 pixels wide. The deep near and far range keeps
    // the box from being clipped.
    glOrtho(0, 16, 0, 16, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1}, diffuse[4] = {1, 1, 1, 1}, position[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // A fourth component of 0 makes this a directional light along z. OpenGL transforms it by the
    // modelview matrix current at this call.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    // Callers change the document between frames, and Update carries those changes into the volume
    // before it draws.
    EXPECT_TRUE(volume->Update(0, doc));
    glEnable(GL_BLEND);
    // This blend equation gives the right mix only when slices arrive from back to front.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    volume->Draw(CSize2D<int>(64, 64));
    glDisable(GL_BLEND);
    return scene_test::LitPixels(0, 0, 64, 64);
}

}  // namespace

TEST(Volume, SmallVolumeRendersWithBothShaders)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    CNebFile doc = VolumeDoc({16, 16, 16}, {1, 1, 1}, Ball(16, 6));
    // A reference into the document, so the later assignments to info reach the next Render
    // through doc.
    SNebInfo& info = doc.GetInfo(0);
    info.bShowSurf = true;
    info.nSurfColorTable = -1;
    info.vrMode = VRFull;
    info.volRGBPos = {0, 255};
    info.volRGB = {{1, 0, 0}, {1, 1, 1}};
    // Value 0 becomes fully transparent and 255 fully opaque, so only the ball can leave pixels
    // behind.
    info.volAlphaPos = {{0, 0}, {255, 255}};
    info.nClipDir = -1;
    CTestVolume volume;
    ASSERT_TRUE(volume.Read(0, doc));
    if (!volume.HasShader())
        GTEST_SKIP() << "no volume rendering on this OpenGL";
    EXPECT_NE(volume.GetColorMap()[4 * 255 + 3], 0.0f);

    // The ball covers a disc of radius 24 pixels, about 1800 of the 4096; outside it the map's
    // alpha is 0 and every fragment is dropped.
    doc.GetSharedInfo().bLighting = false;
    const int plain = Render(&volume, doc);
    EXPECT_GT(plain, 1400);
    EXPECT_LT(plain, 2300);
    // The pixel of this corner block nearest the centre is still about 28 pixels away, beyond the
    // disc's radius of 24.
    EXPECT_EQ(scene_test::LitPixels(0, 0, 12, 12), 0);
    // Lighting changes colours but not coverage, so the same bounds apply.
    doc.GetSharedInfo().bLighting = true;
    const int lit = Render(&volume, doc);
    EXPECT_GT(lit, 1400);
    EXPECT_LT(lit, 2300);

    info.vrMode = VRTriplane;
    doc.GetSharedInfo().bLighting = false;
    const int triplane = Render(&volume, doc);
    EXPECT_GT(triplane, 1400);
    EXPECT_LT(triplane, 2300);

    // Surface off: only the clip frame, which shows for clip directions 0..2 alone.
    info.bShowSurf = false;
    EXPECT_EQ(Render(&volume, doc), 0);
    info.nClipDir = 2;
    EXPECT_GT(Render(&volume, doc), 0);
}

TEST(Volume, StyleChangesRebuildTheColourMapOnlyWhenItsNodesChange)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    CNebFile doc = VolumeDoc({4, 4, 4}, {1, 1, 1}, std::vector<unsigned char>(64, 100));
    SNebInfo& info = doc.GetInfo(0);
    info.nSurfColorTable = -1;
    info.volRGBPos = {10, 200};
    info.volRGB = {{0, 0, 0}, {1, 1, 1}};
    info.volAlphaPos = {{0, 0}, {255, 255}};
    CTestVolume volume;
    ASSERT_TRUE(volume.Read(0, doc));
    if (!volume.HasShader())
        GTEST_SKIP() << "no volume rendering on this OpenGL";
    // Entry 51 lies at 51 / 255 = 0.2 between the pinned ends. With the nodes left at 10 and 200
    // it would be 41 / 190, about 0.216.
    EXPECT_NEAR(volume.m_fColorMap[4 * 51], 0.2f, 1e-6);   // the nodes were pinned to 0 and 255

    volume.m_fColorMap[0] = 0.75f;   // a mark a rebuild would overwrite
    info.nSample = 3;
    ASSERT_TRUE(volume.Update(0, doc));
    EXPECT_EQ(volume.m_nSample, 3);
    EXPECT_EQ(volume.m_fColorMap[0], 0.75f);
    // Changing a node's colour must trigger the rebuild: entry 0 turns from the mark 0.75 into the
    // new red of 0.5.
    info.volRGB[0] = CPt3D<float>(0.5f, 0, 0);
    ASSERT_TRUE(volume.Update(0, doc));
    EXPECT_NEAR(volume.m_fColorMap[0], 0.5f, 1e-6);
    EXPECT_FALSE(volume.Update(3, doc));
}

TEST(Volume, ShaderInstallFailuresAndTheLitFallback)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    if (!CglShader::IsAvailable())
        GTEST_SKIP() << "no OpenGL 2.0";
    CglShader shader;
    // An arbitrary start value: Install without any source must fail and leave the caller's
    // program number alone.
    unsigned long prog = 12345;
    EXPECT_FALSE(shader.Install(nullptr, nullptr, &prog));
    EXPECT_EQ(prog, 12345u);

    CTestShader good;
    ASSERT_TRUE(good.Install());
    const unsigned long plain = good.GetPlainProg();
    EXPECT_NE(plain, 0u);
    EXPECT_NE(good.GetLightProg(), 0u);
    EXPECT_EQ(good.Program(true), good.GetLightProg());
    // A fragment source that does not compile leaves the old program in place.
    unsigned long kept = plain;
    EXPECT_FALSE(shader.Install(nullptr, "void main() { this is not GLSL }", &kept));
    EXPECT_EQ(kept, plain);
    EXPECT_TRUE(glIsProgram(GLuint(plain)));
    // OpenGL keeps a deleted program alive while it is in use, so the check below also relies on
    // this program not being current.
    good.Uninstall();
    EXPECT_FALSE(glIsProgram(GLuint(plain)));

    // A lit program that fails: one line, and lit volumes draw with the plain program.
    CTestShader broken;
    // The lit program is optional: Install still succeeds, GetLightProg stays 0 and Program(true)
    // falls back to the plain one.
    broken.m_strLightFS = "void main() { gl_FragColor = undefinedName; }";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(broken.Install());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CVolumeShader::Install] Failed to install lighting shader\n");
    EXPECT_EQ(broken.GetLightProg(), 0u);
    EXPECT_EQ(broken.Program(true), broken.GetPlainProg());
    broken.Uninstall();

    CTestShader none;
    // The plain program is required, so its failure makes Install return false with this single
    // message.
    none.m_strPlainFS = "not a shader";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(none.Install());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CVolumeShader::Install] Failed to install volume shader.\n");
}
