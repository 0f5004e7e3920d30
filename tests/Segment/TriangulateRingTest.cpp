#include "Segment/TriangulateRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include "Geom2D/Polygon.h"
#include <vector>

using namespace QOR;

namespace {

struct SHeights {
    int w, h;
    std::vector<float> z;
    SHeights(int w_, int h_) : w(w_), h(h_), z(size_t(w_ * h_))
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                z[size_t(y * w + x)] = float(x + 100 * y);
    }
};

// Checks the invariants of a triangulation of the ring over the region and returns the number of
// grid-sized triangles (unit right triangles on pixel centres).
void CheckCover(const SHeights& hm, const CRect<int>& region, const CRing2D<float>& ring,
                const std::vector<CPt3D<float>>& tri, int count)
{
    ASSERT_EQ(tri.size(), size_t(3 * count));
    double area = 0;
    for (size_t i = 0; i < tri.size(); i += 3) {
        const CPt3D<float>&a = tri[i], &b = tri[i + 1], &c = tri[i + 2];
        const double cross = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        ASSERT_GE(cross, 0.0) << i;
        area += cross / 2;
    }
    // Grid and strips tile the region exactly.
    EXPECT_NEAR(area, ring.Area(), 1e-3);
    // Every height is the nearest pixel's, clamped into the region, in image coordinates.
    for (const CPt3D<float>& p : tri) {
        const int ix = std::clamp(int(std::trunc(p.x + 0.5)), region.left, region.right - 1);
        const int iy = std::clamp(int(std::trunc(p.y + 0.5)), region.top, region.bottom - 1);
        ASSERT_EQ(p.z, hm.z[size_t(iy * hm.w + ix)]) << p.x << "," << p.y;
    }
}

}  // namespace

TEST(TriangulateRing, AlignedSquareGivesGridAndStrips)
{
    const SHeights hm(12, 12);
    CRing2D<float> ring(std::vector<CPt2D<float>>{{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    const CRing2D<float> copy = ring;
    CRing3D<float> rims;
    std::vector<CPt3D<float>> tri;
    const CRect<int> all(0, 0, 12, 12);
    const int n = ImgTriangulateRing(hm.z.data(), 12, 12, all, ring, &rims, &tri);
    ASSERT_GT(n, 32);
    CheckCover(hm, all, ring, tri, n);
    // The 5 x 5 inside pixels give 4 x 4 cells of two triangles, after the strips.
    const std::vector<CPt3D<float>> firstCell(tri.end() - 96, tri.end() - 90);
    EXPECT_EQ(firstCell[0], CPt3D<float>(3, 3, 303));
    EXPECT_EQ(firstCell[1], CPt3D<float>(4, 3, 304));
    EXPECT_EQ(firstCell[2], CPt3D<float>(4, 4, 404));
    EXPECT_EQ(firstCell[3], CPt3D<float>(4, 4, 404));
    EXPECT_EQ(firstCell[4], CPt3D<float>(3, 4, 403));
    EXPECT_EQ(firstCell[5], CPt3D<float>(3, 3, 303));
    // Rims lifted point for point; the ring unchanged.
    ASSERT_EQ(rims.ORim().size(), 4u);
    EXPECT_EQ(rims.ORim()[1], CPt3D<float>(8, 2, 208));
    EXPECT_EQ(rims.CountIRim(), 0);
    EXPECT_EQ(ring.ORim(), copy.ORim());
}

TEST(TriangulateRing, RegionAwayFromTheOriginAndHoles)
{
    const SHeights hm(20, 18);
    CRing2D<float> ring(std::vector<CPt2D<float>>{{4.3f, 2.6f}, {17.2f, 3.1f}, {16.4f, 15.8f}, {3.7f, 14.2f}});
    ring.AddIRim(std::vector<CPt2D<float>>{{8.5f, 6.5f}, {8.5f, 10.5f}, {12.5f, 10.5f}, {12.5f, 6.5f}});
    const CRect<int> region(3, 2, 19, 17);
    CRing3D<float> rims;
    std::vector<CPt3D<float>> tri;
    const int n = ImgTriangulateRing(hm.z.data(), 20, 18, region, ring, &rims, &tri);
    ASSERT_GT(n, 200);
    CheckCover(hm, region, ring, tri, n);
    ASSERT_EQ(rims.CountIRim(), 1);
    ASSERT_EQ(rims.IRim(0).size(), 4u);
    EXPECT_EQ(rims.IRim(0)[0], CPt3D<float>(8.5f, 6.5f, 709));  // nearest pixel (9, 7)
    EXPECT_EQ(rims.ORim()[3], CPt3D<float>(3.7f, 14.2f, 1404));
    // A rim point beyond the region takes the nearest pixel inside it.
    CRing2D<float> wide(std::vector<CPt2D<float>>{{0, 0}, {19, 0}, {19, 17}, {0, 17}});
    ImgTriangulateRing(hm.z.data(), 20, 18, region, wide, &rims, &tri);
    EXPECT_EQ(rims.ORim()[0].z, hm.z[size_t(2 * 20 + 3)]);
}

TEST(TriangulateRing, SpikyRegionsStillCoverTheirAreaOnce)
{
    // Spikes a pixel or so wide: a traced boundary would cross the rims between pixel centres.
    const SHeights hm(80, 80);
    for (int k : {9, 11, 13}) {
        SCOPED_TRACE(k);
        std::vector<CPt2D<float>> star;
        for (int i = 0; i < 2 * k; ++i) {
            const double a = -3.141592653589793 * i / k, radius = i % 2 ? 3.2 : 33.0;
            star.emplace_back(float(40.2 + radius * std::cos(a)), float(39.7 + radius * std::sin(a)));
        }
        const CRing2D<float> ring(star);
        CRing3D<float> rims;
        std::vector<CPt3D<float>> tri;
        const int n = ImgTriangulateRing(hm.z.data(), 80, 80, CRect<int>(0, 0, 80, 80), ring, &rims, &tri);
        ASSERT_GT(n, 0);
        CheckCover(hm, CRect<int>(0, 0, 80, 80), ring, tri, n);
    }
}

TEST(TriangulateRing, ThinRegionsAndEmptyRegions)
{
    const SHeights hm(8, 8);
    // Narrower than the pixel spacing: no inside pixel, the strip is the region itself.
    CRing2D<float> sliver(std::vector<CPt2D<float>>{{2.1f, 2.1f}, {2.9f, 2.1f}, {2.5f, 2.9f}});
    CRing3D<float> rims;
    std::vector<CPt3D<float>> tri;
    EXPECT_EQ(ImgTriangulateRing(hm.z.data(), 8, 8, CRect<int>(0, 0, 8, 8), sliver, &rims, &tri), 1);
    CheckCover(hm, CRect<int>(0, 0, 8, 8), sliver, tri, 1);
    EXPECT_EQ(ImgTriangulateRing(hm.z.data(), 8, 8, CRect<int>(9, 9, 12, 12), sliver, &rims, &tri), 0);
    EXPECT_TRUE(tri.empty());
}

// The same spikes as a hole in a square plate: a fold of half a pixel cell where a strip crosses
// a spike is still a fault when the region around it is large.
TEST(TriangulateRing, SpikyHoleInALargeRegionIsCoveredOnce)
{
    const SHeights hm(160, 160);
    for (int k : {5, 9}) {
        SCOPED_TRACE(k);
        std::vector<CPt2D<float>> star;
        for (int i = 0; i < 2 * k; ++i) {
            const double a = -3.141592653589793 * i / k, radius = i % 2 ? 2.2 : 33.0;
            star.emplace_back(float(80.2 + radius * std::cos(a)), float(79.7 + radius * std::sin(a)));
        }
        CRing2D<float> ring(std::vector<CPt2D<float>>{{2, 2}, {157, 2}, {157, 157}, {2, 157}});
        if ((Area2(star.data(), int(star.size())) > 0) == (Area2(ring.ORim().data(), 4) > 0))
            std::reverse(star.begin(), star.end());
        ring.AddIRim(star);
        CRing3D<float> rims;
        std::vector<CPt3D<float>> tri;
        const int n = ImgTriangulateRing(hm.z.data(), 160, 160, CRect<int>(0, 0, 160, 160), ring, &rims, &tri);
        ASSERT_GT(n, 0);
        CheckCover(hm, CRect<int>(0, 0, 160, 160), ring, tri, n);
    }
}
