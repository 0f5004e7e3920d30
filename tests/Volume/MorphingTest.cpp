#include "Volume/Morphing.h"

#include "Mesh/TriMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace QOR;

namespace {

// A w x h float image: 255 inside the disc, 0 outside.
std::vector<float> Disc(int w, int h, double cx, double cy, double r)
{
    std::vector<float> img(size_t(w) * h, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                img[size_t(y) * w + x] = 255.0f;
    return img;
}

}  // namespace

TEST(Morphing, TwoDiscsGiveCrossedCylinders)
{
    const int w = 30, h = 24;
    const auto img = Disc(w, h, 14.0, 11.0, 8.0);
    const CRect<int> all(0, 0, w, h);
    std::vector<unsigned char> vol;
    int nx = 0, ny = 0, nz = 0;
    ASSERT_TRUE((ImgMorphing<float, unsigned char>(img.data(), w, h, all, img.data(), w, h, all, true, &vol, &nx, &ny,
                                                   &nz)));
    EXPECT_EQ(nx, 17);
    EXPECT_EQ(ny, 17);
    EXPECT_EQ(nz, 17);
    ASSERT_EQ(vol.size(), size_t(nx) * ny * nz);
    // Row z of the object rectangle (rows 3 .. 19, columns 6 .. 22): the voxels set form the
    // square of the disc's chord on that row.
    for (int z = 0; z < nz; ++z) {
        std::vector<bool> chord(static_cast<size_t>(nx));
        for (int x = 0; x < nx; ++x)
            chord[size_t(x)] = img[size_t(z + 3) * w + size_t(x + 6)] > 0;
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                ASSERT_EQ(vol[size_t(x) + size_t(nx) * (size_t(y) + size_t(ny) * size_t(z))],
                          chord[size_t(x)] && chord[size_t(y)] ? 127 : 0)
                    << x << "," << y << "," << z;
    }
}

TEST(Morphing, ObjectRuleAndSizes)
{
    // A pixel at exactly the mid level counts as object (a 3 x 1 image 0, 50, 100 on a border
    // that is the image itself: border mean 50 = mid, side 0, nothing is background).
    const float line[3] = {0.0f, 50.0f, 100.0f};
    std::vector<unsigned char> vol;
    int nx = 0, ny = 0, nz = 0;
    ASSERT_TRUE((ImgMorphing<float, unsigned char>(line, 3, 1, CRect<int>(0, 0, 3, 1), line, 3, 1,
                                                   CRect<int>(0, 0, 3, 1), true, &vol, &nx, &ny, &nz)));
    // Side 0: the rectangle of the pixels below the mid level, the single pixel 0.
    EXPECT_EQ(nx, 1);
    EXPECT_EQ(nz, 1);
    EXPECT_EQ(vol, std::vector<unsigned char>{127});

    // First rectangle 40 x 100 against a second 30 x 50: the first becomes 20 x 50.
    std::vector<float> a(size_t(60) * 120, 0.0f), b(size_t(50) * 70, 0.0f);
    for (int y = 10; y < 110; ++y)
        for (int x = 5; x < 45; ++x)
            a[size_t(y) * 60 + x] = 200.0f;
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 40; ++x)
            b[size_t(y) * 50 + x] = 200.0f;
    ASSERT_TRUE((ImgMorphing<float, unsigned char>(a.data(), 60, 120, CRect<int>(0, 0, 60, 120), b.data(), 50, 70,
                                                   CRect<int>(0, 0, 50, 70), true, &vol, &nx, &ny, &nz)));
    EXPECT_EQ(nx, 20);
    EXPECT_EQ(ny, 30);
    EXPECT_EQ(nz, 50);
    EXPECT_EQ(std::count(vol.begin(), vol.end(), 127), 20 * 30 * 50);

    // A first rectangle 1 pixel wide and 100 high against a second 10 high: width 0, false.
    std::vector<float> thin(size_t(5) * 104, 0.0f), small(size_t(14) * 14, 0.0f);
    for (int y = 2; y < 102; ++y)
        thin[size_t(y) * 5 + 2] = 200.0f;
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 12; ++x)
            small[size_t(y) * 14 + x] = 200.0f;
    EXPECT_FALSE((ImgMorphing<float, unsigned char>(thin.data(), 5, 104, CRect<int>(0, 0, 5, 104), small.data(), 14, 14,
                                                    CRect<int>(0, 0, 14, 14), true, &vol, &nx, &ny, &nz)));
    // A flat image has no object rectangle.
    const std::vector<float> flat(100, 7.0f);
    EXPECT_FALSE((ImgMorphing<float, unsigned char>(flat.data(), 10, 10, CRect<int>(0, 0, 10, 10), a.data(), 60, 120,
                                                    CRect<int>(0, 0, 60, 120), true, &vol, &nx, &ny, &nz)));
    std::vector<float> tri = {1.0f};
    EXPECT_FALSE(ImgMorphing(flat.data(), 10, 10, CRect<int>(0, 0, 10, 10), a.data(), 60, 120,
                             CRect<int>(0, 0, 60, 120), true, 1, 1, &tri));
    EXPECT_TRUE(tri.empty());
}

TEST(Morphing, TwoSilhouettesGiveAClosedSolidTopUp)
{
    // First silhouette: a triangle wide at the top, narrow at the bottom (a dark figure on a
    // bright ground, signed 8-bit); second: a square.
    const int w = 24, h = 24;
    std::vector<char> first(size_t(w) * h, 100), second(size_t(w) * h, 100);
    for (int y = 2; y < 22; ++y) {
        const int half = (22 - y) / 2;
        for (int x = 12 - half; x <= 12 + half; ++x)
            first[size_t(y) * w + x] = -100;
        for (int x = 4; x < 20; ++x)
            second[size_t(y) * w + x] = -100;
    }
    const CRect<int> all(0, 0, w, h);
    std::vector<unsigned char> vol;
    int nx = 0, ny = 0, nz = 0;
    ASSERT_TRUE((ImgMorphing<char, unsigned char>(first.data(), w, h, all, second.data(), w, h, all, true, &vol, &nx,
                                                  &ny, &nz)));
    std::vector<float> tri;
    for (int gap : {0, 2}) {
        SCOPED_TRACE(gap);
        ASSERT_TRUE(ImgMorphing(first.data(), w, h, all, second.data(), w, h, all, true, gap, 0, &tri));
        ASSERT_EQ(tri.size() % 9, 0u);
        CMesh<float> mesh;
        ASSERT_TRUE(mesh.SetMesh(tri.data(), int(tri.size()), nullptr));
        for (const auto& e : mesh.edges)
            ASSERT_FALSE(e.IsOpen());
        EXPECT_EQ(long(mesh.vertices.size()) - long(mesh.edges.size() / 2) + long(mesh.faces.size()), 2);
        // Outward normals: positive enclosed volume.
        double volume = 0;
        for (size_t i = 0; i < tri.size(); i += 9)
            volume += (tri[i] * (tri[i + 4] * tri[i + 8] - tri[i + 5] * tri[i + 7]) -
                       tri[i + 1] * (tri[i + 3] * tri[i + 8] - tri[i + 5] * tri[i + 6]) +
                       tri[i + 2] * (tri[i + 3] * tri[i + 7] - tri[i + 4] * tri[i + 6])) /
                      6.0;
        EXPECT_GT(volume, 0.5 * nx * ny * nz * 0.5);
        // The wide rows of the first image (its top) lie at the top: the x extent near the
        // highest z exceeds the one near the lowest z.
        float zmin = 1e9f, zmax = -1e9f;
        for (size_t i = 2; i < tri.size(); i += 3)
            zmin = std::min(zmin, tri[i]), zmax = std::max(zmax, tri[i]);
        float topWidth = 0, bottomWidth = 0;
        float tx0 = 1e9f, tx1 = -1e9f, bx0 = 1e9f, bx1 = -1e9f;
        const float band = (zmax - zmin) * 0.2f;
        for (size_t i = 0; i < tri.size(); i += 3) {
            if (tri[i + 2] > zmax - band)
                tx0 = std::min(tx0, tri[i]), tx1 = std::max(tx1, tri[i]);
            if (tri[i + 2] < zmin + band)
                bx0 = std::min(bx0, tri[i]), bx1 = std::max(bx1, tri[i]);
        }
        topWidth = tx1 - tx0;
        bottomWidth = bx1 - bx0;
        EXPECT_GT(topWidth, bottomWidth + 5);
    }
}

// The surface form tells a missing object from a shortage of memory, and its padded block is the
// volume form's block with a margin of zeros.
TEST(Morphing, SurfaceFormNamesAMissingObject)
{
    std::vector<float> flat(40 * 30, 2.0f), disc(40 * 30, 0.0f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            disc[size_t(y * 40 + x)] = std::hypot(x - 20, y - 15) < 10 ? 1.0f : 0.0f;
    std::vector<float> tri;
    testing::internal::CaptureStderr();
    // A uniform image: every pixel sits at the mid level, so none lies beyond it.
    const bool made = ImgMorphing<float>(disc.data(), 40, 30, QOR::CRect<int>(0, 0, 40, 30), flat.data(), 40, 30,
                                         QOR::CRect<int>(0, 0, 40, 30), true, 2, 3, &tri);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(made);
    EXPECT_TRUE(tri.empty());
    EXPECT_EQ(said, "[ImgMorphing] No object in an image.\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ImgMorphing<float>(disc.data(), 40, 30, QOR::CRect<int>(0, 0, 40, 30), disc.data(), 40, 30,
                                   QOR::CRect<int>(0, 0, 40, 30), true, 2, 3, &tri));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(tri.empty());
}
