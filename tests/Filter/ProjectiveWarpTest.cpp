#include "Filter/ProjectiveWarp.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QOR;

TEST(ProjectiveWarp, IdentityAndRejectedPositions)
{
    const int w = 4, h = 3;
    const std::vector<float> src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const CRect<int> all(0, 0, w, h);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<float> dst(12, -1.0f);
    ImgProjDefm(src.data(), w, h, all, dst.data(), w, h, all, identity, false);
    EXPECT_EQ(dst, src);
    // The bilinear identity copies too, the last column and row included (they used to come
    // out 0); half a pixel beyond the last centre is outside.
    ImgProjDefm(src.data(), w, h, all, dst.data(), w, h, all, identity, true);
    EXPECT_EQ(dst, src);
    const double halfRight[9] = {1, 0, 0.5, 0, 1, 0.5, 0, 0, 1};
    ImgProjDefm(src.data(), w, h, all, dst.data(), w, h, all, halfRight, true);
    EXPECT_EQ(dst, (std::vector<float>{3.5f, 4.5f, 5.5f, 0, 7.5f, 8.5f, 9.5f, 0, 0, 0, 0, 0}));
    // Scaled homographies are the same map.
    const double scaled[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    ImgProjDefm(src.data(), w, h, all, dst.data(), w, h, all, scaled, false);
    EXPECT_EQ(dst, src);

    struct Case {
        double shiftX;
        bool linear;
        float first;  // destination pixel (0, 0)
    };
    const Case cases[] = {{-0.3, false, 1}, {-0.3, true, 0}, {-0.7, false, 0}, {-0.7, true, 0}, {0.5, true, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shiftX << " " << c.linear);
        const double H[9] = {1, 0, c.shiftX, 0, 1, 0, 0, 0, 1};
        ImgProjDefm(src.data(), w, h, all, dst.data(), w, h, all, H, c.linear);
        EXPECT_FLOAT_EQ(dst[0], c.first);
    }
    // q = 0 on the column x = 2 leaves it 0.
    const double vanishing[9] = {1, 0, 0, 0, 1, 0, -0.5, 0, 1};
    ImgProjDefm(src.data(), w, h, all, dst.data(), w, h, all, vanishing, false);
    EXPECT_EQ(dst[2], 0.0f);
    EXPECT_EQ(dst[0], 1.0f);
    // The byte instance truncates its bilinear samples.
    const std::vector<unsigned char> bytes = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    std::vector<unsigned char> out(12, 99);
    const double half[9] = {1, 0, 0.5, 0, 1, 0, 0, 0, 1};
    ImgProjDefm(bytes.data(), w, h, all, out.data(), w, h, all, half, true);
    EXPECT_EQ(out[0], 10);
}
