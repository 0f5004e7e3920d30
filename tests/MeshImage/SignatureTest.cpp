#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Mesh/MeshFixtures.h"
#include "Mesh/TriMesh.h"
#include "MeshImage/Signature.h"

using namespace QOR;
using Pt = CPt3D<float>;

namespace {

// A flat sheet of unit squares, nx x ny, in the plane z = 0 with normals up.
CMesh<float> SignatureSheet(int nx, int ny)
{
    std::vector<float> t;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const float a = float(i), b = float(j);
            t.insert(t.end(), {a, b, 0, a + 1, b, 0, a + 1, b + 1, 0, a, b, 0, a + 1, b + 1, 0, a, b + 1, 0});
        }
    CMesh<float> m;
    EXPECT_TRUE(m.SetMesh(t.data(), int(t.size()), nullptr));
    return m;
}

// The vertices that moved, and a check that every move is a dent straight down of at most
// maxDepth.
std::vector<size_t> Dents(const CMesh<float>& before, const CMesh<float>& after, float maxDepth)
{
    std::vector<size_t> moved;
    for (size_t i = 0; i < before.vertices.size(); ++i) {
        const Pt& a = before.vertices[i].pos;
        const Pt& b = after.vertices[i].pos;
        if (a == b) continue;
        moved.push_back(i);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_LT(b.z, a.z);
        EXPECT_GE(b.z, a.z - maxDepth * 1.0001f);
    }
    return moved;
}

}  // namespace

TEST(Signature, FlatSheetGetsShallowDentsUnderThePicture)
{
    const CMesh<float> sheet = SignatureSheet(100, 50);   // seen along z, ratio 2
    const char raster[8] = {1, 1, 0, 1,
                            1, 1, 0, 1};
    CMesh<float> a = sheet;
    ASSERT_TRUE(Signature(&a, raster, 4, 2, 7));
    const std::vector<size_t> moved = Dents(sheet, a, 0.01f);
    ASSERT_FALSE(moved.empty());
    // The dents stay within about the picture's size: 4 x 2 cells of a 60 x 30 grid.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (size_t i : moved) {
        const Pt& p = a.vertices[i].pos;
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    EXPECT_LE(x1 - x0, 4 * 100.0f / 59 + 1);
    EXPECT_LE(y1 - y0, 2 * 50.0f / 29 + 1);
    // Links, box and orientation stay.
    EXPECT_EQ(a.box, sheet.box);
    EXPECT_EQ(a.faces.size(), sheet.faces.size());
    for (size_t f = 0; f < a.faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a.faces[f].vtx[k], sheet.faces[f].vtx[k]);

    // The same seed gives the same relief; other seeds normally choose other places.
    CMesh<float> b = sheet;
    ASSERT_TRUE(Signature(&b, raster, 4, 2, 7));
    for (size_t i = 0; i < a.vertices.size(); ++i) ASSERT_EQ(a.vertices[i].pos, b.vertices[i].pos);
    int differing = 0;
    for (unsigned int seed = 8; seed < 12; ++seed) {
        CMesh<float> c = sheet;
        ASSERT_TRUE(Signature(&c, raster, 4, 2, seed));
        if (Dents(sheet, c, 0.01f) != moved) ++differing;
    }
    EXPECT_GE(differing, 3);
    CMesh<float> timed = sheet;   // seeded with the clock
    EXPECT_TRUE(Signature(&timed, raster, 4, 2));
}

TEST(Signature, ThinAxisChoosesTheView)
{
    // A sheet standing in the plane x = 0 (seen along x) and one in y = 0 (seen along y).
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        std::vector<float> t = MeshFixtures::Sheet(40, true);   // in y = 0
        if (vertical)
            for (size_t i = 0; i < t.size(); i += 3) std::swap(t[i], t[i + 1]);   // into x = 0
        CMesh<float> before;
        ASSERT_TRUE(before.SetMesh(t.data(), int(t.size()), nullptr));
        CMesh<float> after = before;
        const char raster[4] = {1, 1, 1, 1};
        ASSERT_TRUE(Signature(&after, raster, 2, 2, 3));
        int moved = 0;
        for (size_t i = 0; i < before.vertices.size(); ++i) {
            const Pt& a = before.vertices[i].pos;
            const Pt& b = after.vertices[i].pos;
            if (a == b) continue;
            ++moved;
            EXPECT_EQ(a.z, b.z);
            EXPECT_NE(vertical ? a.x : a.y, vertical ? b.x : b.y);
            EXPECT_LE(std::fabs((vertical ? b.x : b.y) - (vertical ? a.x : a.y)), 0.004f * 1.0001f);
        }
        EXPECT_GT(moved, 0);
    }
}

TEST(Signature, PictureWiderThanTheSilhouetteIsClipped)
{
    const CMesh<float> sheet = SignatureSheet(30, 30);
    std::vector<char> raster(200 * 3, 1);
    CMesh<float> a = sheet;
    ASSERT_TRUE(Signature(&a, raster.data(), 200, 3, 1));
    EXPECT_FALSE(Dents(sheet, a, 0.003f).empty());
}

TEST(Signature, RefusesWhatItCannotPress)
{
    const char one[1] = {1};
    // All vertices on one line along z: flat in x and y.
    CMesh<float> line;
    const std::vector<float> t = {0, 0, 0, 0, 0, 1, 0, 0, 2};
    ASSERT_TRUE(line.SetMesh(t.data(), 9, nullptr));
    EXPECT_FALSE(Signature(&line, one, 1, 1, 1));
    // Silhouettes far too long or too narrow for a grid of the picture's rows.
    for (const std::vector<float>& strip : {std::vector<float>{0, 0, 0, 1e4f, 0, 0, 1e4f, 1e-4f, 0},
                                            std::vector<float>{0, 0, 0, 1e-4f, 0, 0, 1e-4f, 1e4f, 0}}) {
        CMesh<float> m;
        ASSERT_TRUE(m.SetMesh(strip.data(), 9, nullptr));
        const CMesh<float> kept = m;
        EXPECT_FALSE(Signature(&m, one, 1, 1, 1));
        for (size_t i = 0; i < m.vertices.size(); ++i) EXPECT_EQ(m.vertices[i].pos, kept.vertices[i].pos);
    }
    // An empty raster, and an empty mesh.
    CMesh<float> sheet = SignatureSheet(4, 4);
    const CMesh<float> before = sheet;
    EXPECT_FALSE(Signature(&sheet, nullptr, 1, 1, 1));
    EXPECT_FALSE(Signature(&sheet, one, 0, 1, 1));
    EXPECT_FALSE(Signature(&sheet, one, 1, -2, 1));
    CMesh<float> empty;
    EXPECT_FALSE(Signature(&empty, one, 1, 1, 1));
    for (size_t i = 0; i < sheet.vertices.size(); ++i) EXPECT_EQ(sheet.vertices[i].pos, before.vertices[i].pos);
}

namespace {

template <class T>
CMesh<T> MeshOf(const std::vector<float>& t)
{
    const std::vector<T> values(t.begin(), t.end());
    CMesh<T> m;
    EXPECT_TRUE(m.SetMesh(values.data(), int(values.size()), nullptr));
    return m;
}

std::vector<float> SheetTriangles(int nx, int ny)
{
    std::vector<float> t;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const float a = float(i), b = float(j);
            t.insert(t.end(), {a, b, 0, a + 1, b, 0, a + 1, b + 1, 0, a, b, 0, a + 1, b + 1, 0, a, b + 1, 0});
        }
    return t;
}

}  // namespace

TEST(Signature, DoubleMeshGetsTheFloatReliefUpToRounding)
{
    // The grid, the place and the bell are single precision in both meshes, so with one seed
    // the same vertices sink, by depths that agree to float rounding, along the thin axis.
    std::vector<float> standingInY = MeshFixtures::Sheet(40, true), standingInX = standingInY;
    for (size_t i = 0; i < standingInX.size(); i += 3) std::swap(standingInX[i], standingInX[i + 1]);
    const char two[8] = {1, 1, 0, 1, 1, 1, 0, 1}, square[4] = {1, 1, 1, 1};
    const std::vector<char> wide(200 * 3, 1);
    struct Case { const char* name; std::vector<float> t; const char* raster; int w, h; unsigned seed; int axis; float depth; };
    const Case cases[] = {
        {"seen along z", SheetTriangles(100, 50), two, 4, 2, 7, 2, 0.01f},
        {"seen along y", standingInY, square, 2, 2, 3, 1, 0.004f},
        {"seen along x", standingInX, square, 2, 2, 3, 0, 0.004f},
        {"clipped at the border", SheetTriangles(30, 30), wide.data(), 200, 3, 1, 2, 0.003f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CMesh<float> singleBefore = MeshOf<float>(c.t);
        const CMesh<double> wideBefore = MeshOf<double>(c.t);
        CMesh<float> single = singleBefore;
        CMesh<double> dbl = wideBefore;
        ASSERT_TRUE(Signature(&single, c.raster, c.w, c.h, c.seed));
        ASSERT_TRUE(Signature(&dbl, c.raster, c.w, c.h, c.seed));
        ASSERT_EQ(dbl.vertices.size(), single.vertices.size());
        EXPECT_EQ(dbl.box, wideBefore.box);
        int moved = 0;
        for (size_t i = 0; i < dbl.vertices.size(); ++i) {
            const CPt3D<double>& a = wideBefore.vertices[i].pos;
            const CPt3D<double>& b = dbl.vertices[i].pos;
            const double sink[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
            const double singleSink[3] = {double(singleBefore.vertices[i].pos.x) - single.vertices[i].pos.x,
                                          double(singleBefore.vertices[i].pos.y) - single.vertices[i].pos.y,
                                          double(singleBefore.vertices[i].pos.z) - single.vertices[i].pos.z};
            moved += sink[c.axis] != 0;
            for (int k = 0; k < 3; ++k) {
                if (k != c.axis) {
                    ASSERT_EQ(sink[k], 0);
                }
                ASSERT_LE(std::fabs(sink[k]), c.depth * 1.0001);
                ASSERT_NEAR(sink[k], singleSink[k], 1e-8) << i;
            }
        }
        EXPECT_GT(moved, 0);
    }
}

TEST(Signature, DoubleMeshRefusesWhatItCannotPress)
{
    const char one[1] = {1};
    // Flat in two axes; silhouettes too long or too narrow for a grid; a sheet so small that
    // its cells per unit length overflow single precision; an empty raster and an empty mesh.
    const std::vector<float> sheet = SheetTriangles(4, 4);
    std::vector<double> tiny(sheet.begin(), sheet.end());
    for (double& v : tiny) v *= 1e-200;
    CMesh<double> tinySheet;
    ASSERT_TRUE(tinySheet.SetMesh(tiny.data(), int(tiny.size()), nullptr));
    struct Case { const char* name; CMesh<double> mesh; const char* raster; int w, h; };
    const Case cases[] = {
        {"line", MeshOf<double>({0, 0, 0, 0, 0, 1, 0, 0, 2}), one, 1, 1},
        {"long strip", MeshOf<double>({0, 0, 0, 1e4f, 0, 0, 1e4f, 1e-4f, 0}), one, 1, 1},
        {"narrow strip", MeshOf<double>({0, 0, 0, 1e-4f, 0, 0, 1e-4f, 1e4f, 0}), one, 1, 1},
        {"tiny sheet", tinySheet, one, 1, 1},
        {"null raster", MeshOf<double>(sheet), nullptr, 1, 1},
        {"no columns", MeshOf<double>(sheet), one, 0, 1},
        {"negative rows", MeshOf<double>(sheet), one, 1, -2},
        {"empty mesh", CMesh<double>(), one, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMesh<double> m = c.mesh;
        EXPECT_FALSE(Signature(&m, c.raster, c.w, c.h, 1));
        ASSERT_EQ(m.vertices.size(), c.mesh.vertices.size());
        for (size_t i = 0; i < m.vertices.size(); ++i) EXPECT_EQ(m.vertices[i].pos, c.mesh.vertices[i].pos);
    }
    // Seeded with the clock.
    CMesh<double> timed = MeshOf<double>(SheetTriangles(100, 50));
    const char two[8] = {1, 1, 0, 1, 1, 1, 0, 1};
    EXPECT_TRUE(Signature(&timed, two, 4, 2));
}

TEST(Signature, FloatSheetTooSmallForTheGridScaleIsRefused)
{
    // Extents of 4e-40 make 4 cells per extent overflow single precision: no grid, nothing moved.
    std::vector<float> t = SheetTriangles(4, 4);
    for (float& v : t) v *= 1e-40f;
    CMesh<float> m;
    ASSERT_TRUE(m.SetMesh(t.data(), int(t.size()), nullptr));
    const CMesh<float> before = m;
    const char one[1] = {1};
    EXPECT_FALSE(Signature(&m, one, 1, 1, 1));
    for (size_t i = 0; i < m.vertices.size(); ++i) EXPECT_EQ(m.vertices[i].pos, before.vertices[i].pos);
}
