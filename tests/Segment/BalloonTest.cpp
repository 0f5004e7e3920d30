/*
 * Runs ImgBalloon on synthetic images and checks the height map it writes for the pixels a
 * predicate selects. The disc is judged by the shape of its dome within bounds, while a thin bar
 * and an empty selection must give exactly zero everywhere.
 */
#include "Segment/Balloon.h"

#include "Foundation/Binder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace QOR;

TEST(Balloon, DiscInflatesToADome)
{
    const int n = 120;
    const CRect<int> all(0, 0, n, n);
    std::vector<float> img(size_t(n) * n, 0.0f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (std::hypot(x - 60.0, y - 60.0) <= 50)
                img[size_t(y) * n + size_t(x)] = 255;
    // Starts at -1, a value no result may have, so a pixel left unwritten fails the final check.
    std::vector<float> height(img.size(), -1.0f);
    ImgBalloon(img.data(), n, n, all, height.data(), n, n, all, binder2nd(std::greater<float>(), 128.0f));
    auto at = [&](int x, int y) { return height[size_t(y) * n + size_t(x)]; };
    const float top = at(60, 60);
    EXPECT_GT(top, 30.0f);
    EXPECT_LT(top, 55.0f);
    // Falling from the centre towards the rim, nearly 0 outside.
    EXPECT_GT(top, at(60, 30));
    // The disc's rim on this column is at y = 10, so these samples lie 30, 45 and 49 pixels from
    // the centre.
    EXPECT_GT(at(60, 30), at(60, 15));
    EXPECT_GT(at(60, 15), at(60, 11));
    EXPECT_LT(at(2, 2), 0.5f);
    for (float v : height)
        EXPECT_GE(v, 0.0f);
}

TEST(Balloon, NoRidgeGivesZero)
{
    const int w = 60, h = 40;
    const CRect<int> all(0, 0, w, h);
    struct Case {
        const char* name;
        float threshold;
        int barWidth;
    };
    // The second bar is 30 rows high and just fits the image, but no pixel of 255 exceeds 300.
    const Case cases[] = {{"bar eight pixels wide", 128, 8}, {"threshold above everything", 300, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> img(size_t(w) * h, 0.0f);
        for (int y = 10; y < 10 + c.barWidth; ++y)
            for (int x = 5; x < 55; ++x)
                img[size_t(y) * w + size_t(x)] = 255;
        std::vector<float> height(img.size(), -1.0f);
        ImgBalloon(img.data(), w, h, all, height.data(), w, h, all, binder2nd(std::greater<float>(), c.threshold));
        EXPECT_EQ(height, std::vector<float>(height.size(), 0.0f));
    }
}
