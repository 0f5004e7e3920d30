#include <cmath>

#include <gtest/gtest.h>

#include "VY/VYView.h"

using QOR::CPt2D;
using QOR::CRect;

namespace {

SVYViewContext Context(int w, int h, int clientW, int clientH, bool pixels = true)
{
    SVYViewContext ctx;
    ctx.nWidth = w;
    ctx.nHeight = h;
    ctx.bHasPixels = pixels;
    ctx.nClientWidth = clientW;
    ctx.nClientHeight = clientH;
    ctx.nScreenWidth = 1920;
    ctx.nScreenHeight = 1080;
    return ctx;
}

}  // namespace

TEST(VYView, ResetViewFitsThreeQuartersOfTheScreen)
{
    // 2000 x 1500 on 1920 x 1080: 1587 x 1190, 1260 x 945, 1000 x 750.
    SVYView view;
    int w = 0, h = 0;
    EXPECT_TRUE(VYUpdateView(&view, Context(2000, 1500, 400, 300), true, &w, &h));
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 750);
    EXPECT_NEAR(view.fScale, 1 / std::pow(1.26, 3), 1e-6);
    EXPECT_EQ(view.rcImage, CRect<int>(0, 0, 1000, 750));

    // A maximised window keeps its size and centres the picture.
    SVYView kept;
    SVYViewContext maximised = Context(2000, 1500, 1900, 1000);
    maximised.bKeepsSize = true;
    EXPECT_FALSE(VYUpdateView(&kept, maximised, true, &w, &h));
    EXPECT_NEAR(kept.fScale, view.fScale, 1e-7);
    EXPECT_EQ(kept.rcImage, CRect<int>(450, 125, 1450, 875));

    // Without reset the scale only shrinks past the display limit: 5000 wide goes to 3968.
    SVYView wide;
    EXPECT_FALSE(VYUpdateView(&wide, Context(5000, 100, 800, 600), false, &w, &h));
    EXPECT_NEAR(wide.fScale, 1 / 1.26, 1e-6);
    EXPECT_EQ(wide.rcImage.Width(), 3968);

    // No extent: scale 1 and an empty rectangle.
    SVYView none;
    none.fScale = 2;
    EXPECT_FALSE(VYUpdateView(&none, Context(0, 0, 800, 600), true, &w, &h));
    EXPECT_EQ(none.fScale, 1.0f);
    EXPECT_TRUE(none.rcImage.IsEmpty());
    EXPECT_TRUE(VYIsMinScale(none, Context(0, 0, 800, 600)));
    EXPECT_TRUE(VYIsNormalScale(none, Context(0, 0, 800, 600)));
}

TEST(VYView, ZoomLimits)
{
    // A 3 x 3 image zooms out twice; the third step is refused.
    SVYView small;
    const SVYViewContext tiny = Context(3, 3, 400, 400);
    int w = 0, h = 0;
    VYUpdateView(&small, tiny, false, &w, &h);
    bool resize = false;
    EXPECT_TRUE(VYChangeScale(&small, tiny, -1, nullptr, &resize, &w, &h));
    EXPECT_TRUE(VYChangeScale(&small, tiny, -1, nullptr, &resize, &w, &h));
    EXPECT_NEAR(small.fScale, 0.630, 1e-3);
    EXPECT_TRUE(VYIsMinScale(small, tiny));
    EXPECT_FALSE(VYChangeScale(&small, tiny, -1, nullptr, &resize, &w, &h));

    // A 1000 x 1000 image zooms in six times, to 4002 pixels; the seventh is refused. With a
    // drawing canvas alone the limit is 65535.
    SVYView big;
    const SVYViewContext image = Context(1000, 1000, 800, 800);
    for (int step = 0; step < 6; ++step)
        EXPECT_TRUE(VYChangeScale(&big, image, 1, nullptr, &resize, &w, &h)) << step;
    EXPECT_EQ(big.rcImage.Width(), 4002);
    EXPECT_TRUE(VYIsMaxScale(big, image));
    EXPECT_FALSE(VYChangeScale(&big, image, 1, nullptr, &resize, &w, &h));
    EXPECT_FALSE(VYIsMaxScale(big, Context(1000, 1000, 800, 800, false)));

    // Back to 1 : 1, which then is refused as already there.
    EXPECT_TRUE(VYChangeScale(&big, image, 0, nullptr, &resize, &w, &h));
    EXPECT_EQ(big.fScale, 1.0f);
    EXPECT_TRUE(VYIsNormalScale(big, image));
    EXPECT_FALSE(VYChangeScale(&big, image, 0, nullptr, &resize, &w, &h));

    // From a best-fit scale of 0.8 one step in lands exactly on 1 and ends best fit.
    SVYView fit;
    fit.fScale = 0.8f;
    fit.bBestFit = true;
    EXPECT_TRUE(VYChangeScale(&fit, image, 1, nullptr, &resize, &w, &h));
    EXPECT_EQ(fit.fScale, 1.0f);
    EXPECT_FALSE(fit.bBestFit);
}

TEST(VYView, PlacementOnTheCanvas)
{
    struct Case {
        CRect<int> before;
        int canvasW, canvasH;
        CRect<int> after;
        bool moved;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, 500, 400, {200, 150, 300, 250}, true},      // centred
        {{10, 0, 1010, 400}, 600, 400, {0, 0, 1000, 400}, true},       // gap at the left closed
        {{-900, 0, 100, 400}, 600, 400, {-400, 0, 600, 400}, true},    // gap at the right closed
        {{-100, -50, 900, 950}, 600, 400, {-100, -50, 900, 950}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.left << "," << c.before.top);
        SVYView view;
        view.rcImage = c.before;
        EXPECT_EQ(VYCorrectImageRect(&view, Context(100, 100, c.canvasW, c.canvasH), c.canvasW, c.canvasH), c.moved);
        EXPECT_EQ(view.rcImage, c.after);
    }

    // A zoom with an anchor keeps the picture point under it.
    SVYView view;
    view.rcImage = CRect<int>(0, 0, 2000, 2000);
    const SVYViewContext ctx = Context(2000, 2000, 800, 800);
    const CPt2D<int> anchor(400, 300);
    bool resize = false;
    int w = 0, h = 0;
    ASSERT_TRUE(VYChangeScale(&view, ctx, 1, &anchor, &resize, &w, &h));
    EXPECT_EQ(view.rcImage.left, static_cast<int>(std::lround(400 - 400 * 1.26)));
    EXPECT_EQ(view.rcImage.top, static_cast<int>(std::lround(300 - 300 * 1.26)));
    EXPECT_EQ(VYPointAtViewCenter(view, ctx), CPt2D<int>(static_cast<int>((400 - view.rcImage.left) / view.fScale),
                                                         static_cast<int>((400 - view.rcImage.top) / view.fScale)));

    // Best fit switched off snaps to a power of 1.26 at or below the scale.
    SVYView fitted;
    fitted.fScale = 0.7f;
    fitted.bBestFit = true;
    VYSetBestFit(&fitted, false);
    EXPECT_NEAR(fitted.fScale, 1 / 1.26 / 1.26, 1e-6);
    EXPECT_FALSE(fitted.bBestFit);
}
