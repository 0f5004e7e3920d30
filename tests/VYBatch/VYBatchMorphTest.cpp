// Batch > Morphology and Batch > Transform without a window: the five-point element against
// direct extremes, and the output names of the inverse transform.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"

using QOR::CFltImg;

namespace {

// The extreme of the pixel and its four neighbours at distance d that lie inside the image.
float MorphDirect(const CFltImg& img, int x, int y, int d, bool maximum)
{
    const int w = img.Width(), h = img.Height();
    // Starting from the pixel itself keeps the result defined when all four neighbours fall
    // outside the image.
    float r = img.Data()[y * w + x];
    const int offsets[4][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}};
    for (const auto& o : offsets) {
        const int px = x + o[0], py = y + o[1];
        // Neighbours past the border are skipped, neither clamped nor read as zero, so at (0, 0)
        // with d = 1 only the pixel, (1, 0) and (0, 1) count.
        if (px < 0 || py < 0 || px >= w || py >= h)
            continue;
        const float v = img.Data()[py * w + px];
        r = maximum ? std::max(r, v) : std::min(r, v);
    }
    return r;
}

CFltImg MorphTestImage(int w, int h)
{
    CFltImg img(w, h);
    // The pattern repeats every 11 pixels as -3, 1, 5, -2, 2, 6, -1, 3, 7, 0, 4. These are whole
    // numbers that a float holds exactly, so results can be compared with plain equality.
    for (int i = 0; i < w * h; ++i)
        img.Data()[i] = float((i * 37) % 11) - 3.0f;
    return img;
}

}  // namespace

TEST(VYBatchMorph, FivePointElementMatchesDirectExtremes)
{
    struct Case {
        int w, h, d;
    };
    // Distance 30 on an image 20 wide: only the vertical offsets ever fall inside.
    for (const Case c : {Case{7, 5, 1}, Case{9, 6, 2}, Case{20, 40, 30}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " d " << c.d);
        // In the 20 x 40 case, rows 10 to 29 have no neighbour at distance 30 in either direction,
        // so their pixels must come back unchanged.
        const CFltImg src = MorphTestImage(c.w, c.h);
        // The morph call works in place, so each operation gets its own copy and src stays intact
        // as the reference input.
        CFltImg dilated = src, eroded = src, opened = src, closed = src;
        ASSERT_TRUE(VYBatchMorphImage(EVYCmd::BatchMorphologyDilation, dilated, c.d));
        ASSERT_TRUE(VYBatchMorphImage(EVYCmd::BatchMorphologyErosion, eroded, c.d));
        ASSERT_TRUE(VYBatchMorphImage(EVYCmd::BatchMorphologyOpen, opened, c.d));
        ASSERT_TRUE(VYBatchMorphImage(EVYCmd::BatchMorphologyClose, closed, c.d));
        CFltImg openedDirect = src, closedDirect = src;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                EXPECT_EQ(dilated.Data()[y * c.w + x], MorphDirect(src, x, y, c.d, true));
                EXPECT_EQ(eroded.Data()[y * c.w + x], MorphDirect(src, x, y, c.d, false));
            }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // Opening is erosion followed by dilation, and closing is the reverse. The second
                // step therefore starts from the images checked against direct extremes in the
                // loop above.
                openedDirect.Data()[y * c.w + x] = MorphDirect(eroded, x, y, c.d, true);
                closedDirect.Data()[y * c.w + x] = MorphDirect(dilated, x, y, c.d, false);
            }
        EXPECT_TRUE(std::equal(opened.Data(), opened.Data() + c.w * c.h, openedDirect.Data()));
        EXPECT_TRUE(std::equal(closed.Data(), closed.Data() + c.w * c.h, closedDirect.Data()));
    }
    CFltImg empty, other = MorphTestImage(3, 3);
    // Two refusals: an image without pixels under a valid command, then a valid image under a
    // command that is no morphology operation.
    EXPECT_FALSE(VYBatchMorphImage(EVYCmd::BatchMorphologyDilation, empty, 1));
    EXPECT_FALSE(VYBatchMorphImage(EVYCmd::BatchReportStat, other, 1));
}

TEST(VYBatchMorph, InverseTransformNamesCutAtTheLastUnderscore)
{
    struct Case {
        const char* path;
        const char* base;
    };
    // Only the last underscore cuts, so "my_pic_imaginary" keeps its first one and gives "my_pic".
    // A name that starts with its only underscore leaves just the folder, "/d/".
    const Case cases[] = {{"/d/a_real.flt", "/d/a"},
                          {"/d/x_1.flt", "/d/x"},
                          {"/d/my_pic_imaginary.flt", "/d/my_pic"},
                          {"/d/b.flt", "/d/b"},  // no "_": the whole name, never an empty one
                          {"/d/_real.flt", "/d/"}};
    for (const Case& c : cases)
        EXPECT_EQ(VYBatchIfftBase(c.path), c.base) << c.path;
}
