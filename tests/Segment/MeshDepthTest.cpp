#include "Segment/MeshDepth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace QOR;

namespace {

// Two triangles covering the square [x0, x1] x [y0, y1] at height z.
void AddSquare(std::vector<float>* t, float x0, float y0, float x1, float y1, float z)
{
    const float tri[18] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z};
    t->insert(t->end(), tri, tri + 18);
}

std::vector<float> Render(const std::vector<float>& t, int n, int view, int w = 8, int h = 8)
{
    std::vector<float> img(size_t(w * h), -1.0f);
    ImgMeshToDepth(img.data(), w, h, CRect<int>(0, 0, w, h), t.data(), n, view);
    return img;
}

}  // namespace

TEST(MeshDepth, IncompleteTrianglesAndFlatSquares)
{
    std::vector<float> t;
    AddSquare(&t, 0, 0, 4, 4, 5);
    // Fewer than nine floats: the region is cleared only.
    EXPECT_EQ(Render(t, 8, 4), std::vector<float>(64, 0.0f));
    // A trailing vertex at z = 0 counts for the box (not for drawing): the square stands 5 high
    // everywhere; one covered depth, so no rebase.
    t.insert(t.end(), {2, 2, 0, 7});
    EXPECT_EQ(Render(t, 22, 4), std::vector<float>(64, 5.0f));
    // Twenty floats: two triangles and two ignored floats.
    std::vector<float> two(t.begin(), t.begin() + 18);
    two.insert(two.end(), {1, 1});
    EXPECT_EQ(Render(two, 20, 4), std::vector<float>(64, 0.0f));  // flat: 0 above its own box
}

TEST(MeshDepth, StackedSquaresAndViewDirections)
{
    std::vector<float> t;
    AddSquare(&t, 0, 0, 4, 4, 1);
    AddSquare(&t, 0, 0, 4, 2, 3);  // the upper square covers the low half of y
    const int n = int(t.size());
    // From above: the upper square (depth 2 above z0 = 1) where it lies, the lower one (depth 0)
    // elsewhere. Covered depths 2 only (0 is no surface): no rebase. v grows upward, so y < 2
    // lies in the lower half of the image rows.
    const std::vector<float> top = Render(t, n, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(top[size_t(y * 8 + x)], y >= 4 ? 2.0f : 0.0f) << x << "," << y;
    // From below the lower square shows everywhere (2 below z1 = 3); the upper one is hidden.
    EXPECT_EQ(Render(t, n, 5), std::vector<float>(64, 2.0f));
    // From the side (code 0) every square is edge-on: its pixels stay untouched.
    EXPECT_EQ(Render(t, n, 0), std::vector<float>(64, 0.0f));
}

TEST(MeshDepth, SharedEdgeTakesTheLargerDepthAndRebaseLowersToZero)
{
    // Two triangles meeting on the square's diagonal, at heights 1 and 3; a degenerate third
    // triangle at the origin only extends the box down to z = 0.
    std::vector<float> t = {0, 0, 1, 8, 0, 1, 8, 8, 1,   // lower right half at z = 1
                            0, 0, 3, 8, 8, 3, 0, 8, 3,   // upper left half at z = 3
                            0, 0, 0, 0, 0, 0, 0, 0, 0};  // degenerate: only extends the box
    const std::vector<float> img = Render(t, 27, 4);
    // Covered depths 1 and 3: rebased to 0 and 2.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(img[size_t((7 - k) * 8 + k)], 2.0f) << k;  // pixel centres on the diagonal
    EXPECT_EQ(img[size_t(7 * 8 + 7)], 0.0f);                // lower right: the lowest surface
    EXPECT_EQ(img[size_t(0 * 8 + 0)], 2.0f);                // upper left
    EXPECT_EQ(*std::max_element(img.begin(), img.end()), 2.0f);
}

TEST(MeshDepth, NoExtentAlongAnImageAxisWritesZeros)
{
    // All triangles in the plane x = 2: from above (u = x) the pixel size would be 0.
    const std::vector<float> t = {2, 0, 0, 2, 4, 0, 2, 4, 4, 2, 0, 0, 2, 4, 4, 2, 0, 4};
    EXPECT_EQ(Render(t, 18, 4), std::vector<float>(64, 0.0f));
    // Seen along x the same triangles fill the view.
    const std::vector<float> side = Render(t, 18, 1);
    EXPECT_EQ(side, std::vector<float>(64, 0.0f));  // flat along x: depth 0 above its own box
    // Only the region is written; an unknown view clears it and says so.
    std::vector<float> img(64, -1.0f);
    testing::internal::CaptureStderr();
    ImgMeshToDepth(img.data(), 8, 8, CRect<int>(2, 2, 4, 4), t.data(), 18, 9);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgMeshToDepth] Unknown view code 9.\n");
    EXPECT_EQ(std::count(img.begin(), img.end(), 0.0f), 4);
    EXPECT_EQ(std::count(img.begin(), img.end(), -1.0f), 60);
}

TEST(MeshDepth, PyramidHeightsFromEverySide)
{
    // A square pyramid of four sides over [0, 4]^2, apex (2, 2, 2); closed by its base.
    std::vector<float> t = {0, 0, 0, 4, 0, 0, 2, 2, 2, 4, 0, 0, 4, 4, 0, 2, 2, 2,
                            4, 4, 0, 0, 4, 0, 2, 2, 2, 0, 4, 0, 0, 0, 0, 2, 2, 2};
    AddSquare(&t, 0, 0, 4, 4, 0);
    const int w = 16, h = 16;
    const std::vector<float> top = Render(t, int(t.size()), 4, w, h);
    // From above, at the centres of 0.25-unit pixels: height 2 - (max-norm distance from the
    // apex), 1.875 next to the apex and 0.125 in the corners; the rebase lowers both by 0.125.
    float lowest = 1e9f, highest = 0;
    for (float v : top) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_NEAR(highest, 1.75f, 1e-4f);
    const int c = h / 2;
    EXPECT_GT(top[size_t(c * w + c)], top[size_t(c * w + 2)]);
    // From below the base is flat: depth 2 under the box's top everywhere, a single value.
    const std::vector<float> bottom = Render(t, int(t.size()), 5, w, h);
    EXPECT_EQ(bottom, std::vector<float>(size_t(w * h), 2.0f));
}
