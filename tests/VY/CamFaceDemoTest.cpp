#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "VY/CamFaceDemo.h"

namespace {

TEST(CamFaceDemo, MaskNamesScheduleAndPlacement)
{
    // Names in a 400 x 300 picture: only three parts with the eyes inside the picture count.
    struct SName {
        const char* path;
        bool used;
        int ex, ey;
    };
    const SName names[] = {
        {"/masks/sub/mask_120_95.png", true, 120, 95},
        {"clown_1_0.png", true, 1, 0},
        {"mask_0_95.png", false, 0, 0},
        {"mask_400_95.png", false, 0, 0},
        {"mask_120_300.png", false, 0, 0},
        {"mask_120.png", false, 0, 0},
        {"a_b_120_95.png", false, 0, 0},
        {"mask_x_95.png", false, 0, 0},
        {"mask_-5_95.png", false, 0, 0},
        {"mask__95.png", false, 0, 0},
    };
    for (const SName& n : names) {
        QOR::CPt2D<int> anchor(-1, -1);
        EXPECT_EQ(FaceMaskAnchor(n.path, 400, 300, &anchor), n.used) << n.path;
        if (n.used) {
            EXPECT_EQ(anchor, QOR::CPt2D<int>(n.ex, n.ey)) << n.path;
        }
    }

    // Two masks at 15 fps: 90 masked frames each, the counter wraps after 180.
    int counter = 0;
    std::vector<int> shown;
    for (int frame = 0; frame < 360; ++frame)
        shown.push_back(FaceMaskIndex(&counter, 2, 15.0f));
    EXPECT_EQ(shown[0], 0);    // counter 1
    EXPECT_EQ(shown[88], 0);   // counter 89
    EXPECT_EQ(shown[89], 1);   // counter 90
    EXPECT_EQ(shown[178], 1);  // counter 179
    EXPECT_EQ(shown[179], 0);  // counter 180 wraps to 0
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1), 180);
    // No masks, or a rate that is not a number, neither divide by zero nor run out of range.
    counter = 7;
    EXPECT_EQ(FaceMaskIndex(&counter, 0, 15.0f), 0);
    EXPECT_EQ(counter, 7);
    for (float fps : {0.0f, -3.0f, std::nanf(""), 1e30f}) {
        const int index = FaceMaskIndex(&counter, 3, fps);
        EXPECT_TRUE(index >= 0 && index < 3) << fps;
    }

    // The face (100, 100)-(200, 220): eyes at (125, 130) and (175, 130); a 400 x 300 mask with
    // eye distance 100 at height 150 is halved and put at (50, 55).
    const SFaceMaskPlace place = FaceMaskPlacement(QOR::CRect<int>(100, 100, 200, 220), 400, 300, {100, 150});
    EXPECT_EQ(place.width, 200);
    EXPECT_EQ(place.height, 150);
    EXPECT_EQ(place.x, 50);
    EXPECT_EQ(place.y, 55);
}

}  // namespace
