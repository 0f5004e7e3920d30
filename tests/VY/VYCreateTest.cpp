/*
 * Tests the generated pictures at two levels. The plain tests call the fill and size functions on
 * their own buffers and compare pixels with the closed formula. The fixture tests send the menu
 * command to a window, with prompt answers queued beforehand, and then look at the window, the
 * files written and the message boxes. An answer must therefore be queued before the command that
 * asks for it.
 */
#include <cmath>
#include <deque>
#include <filesystem>

#include <gtest/gtest.h>

#include "Display/FltImg.h"
#include "Segment/Profile.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCreateLogic.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "VYTestSupport.h"

TEST(VYCreateLogic, CosineStepsAndLevels)
{
    std::vector<float> img(256 * 4);
    // Step i of 4 is shifted by i quarter cycles; pitch 40.
    for (int step = 0; step < 4; ++step) {
        // The arguments after the buffer are width, height, start angle in degrees, pitch, step
        // and step count. With pitch 40, x = 10 is a quarter cycle, so step 0 gives cos 90 = 0 and
        // step 1 gives cos 180 = -1.
        FillCosineStep(img.data(), 256, 4, 0, 40, step, 4);
        for (int x : {0, 10, 37, 255}) {
            EXPECT_NEAR(img[size_t(3 * 256 + x)], std::cos(2 * M_PI * x / 40 + step * M_PI / 2), 1e-5) << step << " " << x;
            // The pattern depends on x alone, so the last row must equal the first bit for bit.
            EXPECT_EQ(img[size_t(x)], img[size_t(3 * 256 + x)]);
        }
    }
    // A start angle of 90 degrees is a quarter cycle.
    FillCosineStep(img.data(), 256, 1, 90, 40, 0, 1);
    EXPECT_NEAR(img[0], 0, 1e-6);
    // Multi-frequency: a quarter cycle back from the cosine, period 512 over a 256 width.
    FillCosinePeriod(img.data(), 256, 1, 512, 0, 4);
    // At x = 128 the phase is a quarter cycle, which the shift back cancels, so the expected value
    // is cos 0 = 1.
    EXPECT_NEAR(img[128], std::cos(2 * M_PI * 128 / 512 - M_PI / 2), 1e-5);

    // A width too small for the levels asked for lowers the count: with factor 2, a width of 256
    // keeps all six, 40 keeps five and 1 leaves none.
    const struct {
        int width, levels, amp, expected;
    } levels[] = {{256, 6, 2, 6}, {40, 6, 2, 5}, {1, 3, 2, 0}, {256, 1, 2, 1}, {400, 3, 3, 3}, {20, 9, 3, 3}};
    for (const auto& c : levels)
        EXPECT_EQ(CosineLevels(c.width, c.levels, c.amp), c.expected) << c.width << " " << c.levels;
    // The padding follows the digits of the total, not of the index: out of 12, index 3 becomes
    // "03", which keeps names of one series equally long.
    EXPECT_EQ(PaddedIndex(3, 4), "3");
    EXPECT_EQ(PaddedIndex(3, 12), "03");
    EXPECT_EQ(PaddedIndex(12, 12), "12");
    EXPECT_EQ(PaddedIndex(7, 100), "007");
}

TEST(VYCreateLogic, WindowFunctions)
{
    const int n = 256;
    std::vector<float> img(size_t(n) * n);
    // The width parameter is a fraction of half the image: 0.5 * 128 = 64 pixels is one standard
    // deviation, where the curve has fallen to exp(-0.5), about 0.607. The peak sits on pixel 128.
    FillWindowFunction(img.data(), n, n, EWindowFunction::Gauss, 0.5f);
    EXPECT_FLOAT_EQ(img[128 * n + 128], 1.0f);
    EXPECT_NEAR(img[128 * n + 128 + 64], std::exp(-0.5), 1e-6);
    EXPECT_NEAR(img[128 * n + 128 - 64], std::exp(-0.5), 1e-6);
    EXPECT_NEAR(img[(128 - 64) * n + 128], std::exp(-0.5), 1e-6);

    for (EWindowFunction kind : {EWindowFunction::Hann, EWindowFunction::Hamming}) {
        FillWindowFunction(img.data(), n, n, kind, 0);
        // Unlike the Gauss peak, the centre of these two lies between pixels 127 and 128, so the
        // four middle pixels share the largest value.
        const float centre = img[127 * n + 127];
        // Both start values lie outside what the loop can leave standing: the window stays above 0
        // and does not reach 2.
        float largest = 0, smallest = 2;
        for (float v : img) {
            largest = std::max(largest, v);
            smallest = std::min(smallest, v);
        }
        EXPECT_EQ(largest, centre);
        for (int i : {127 * n + 128, 128 * n + 127, 128 * n + 128})
            EXPECT_EQ(img[size_t(i)], centre);
        // The corner is the lowest point but still above zero, for Hann too, so no pixel is wiped
        // out completely.
        EXPECT_EQ(img[0], smallest);
        EXPECT_GT(smallest, 0.0f);
    }
}

TEST(VYCreateLogic, SphereAndSizes)
{
    std::vector<unsigned char> v(8);
    // Index 7 is (1 * 2 + 1) * 2 + 1, the voxel at (1, 1, 1). In the smallest sphere it alone is
    // set, which fixes the centre at half the size.
    FillSphere(v.data(), 2, 2, 2);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(v[size_t(i)], 0) << i;
    EXPECT_EQ(v[7], 255);
    std::vector<unsigned char> big(size_t(9) * 9 * 9);
    FillSphere(big.data(), 9, 9, 9);
    EXPECT_EQ(big[0], 0);
    // Slices come first, then rows, then columns: (4 * 9 + 4) * 9 + 4 is the middle voxel of the
    // cube, and the value falls off towards its neighbour in the row.
    EXPECT_GT(big[(4 * 9 + 4) * 9 + 4], big[(4 * 9 + 4) * 9 + 3]);

    EXPECT_TRUE(SphereSizeOk(2, 2, 2));
    EXPECT_FALSE(SphereSizeOk(1, 2, 2));
    EXPECT_FALSE(SphereSizeOk(2, 65537, 2));
    // 2048 * 2048 * 512 is 2^31, one more than a signed 32-bit int can hold. With 511 slices the
    // volume is 2143289344 and still fits.
    EXPECT_FALSE(SphereSizeOk(2048, 2048, 512));
    EXPECT_TRUE(SphereSizeOk(2048, 2048, 511));
}

TEST(VYCreateLogic, MandelbrotZoomMapsThroughTheImageSize)
{
    // The order is left, top, right, bottom in the complex plane, the same order as the pixel
    // rectangle passed in.
    const double view[4] = {-2.05, -1.3, 0.7, 1.3};
    double out[4];
    // Selecting the whole picture must give the view back unchanged.
    ZoomMandelbrotView(view, 0, 0, 768, 576, 768, 576, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(out[i], view[i]);
    // A resized image of half the size: its right half is the view's right half.
    ZoomMandelbrotView(view, 192, 0, 384, 288, 384, 288, out);
    EXPECT_DOUBLE_EQ(out[0], -2.05 + 2.75 / 2);
    EXPECT_DOUBLE_EQ(out[2], 0.7);
    EXPECT_DOUBLE_EQ(out[3], 1.3);
}

// Fixture that answers the text and folder prompts from its own members, so the commands run
// without a dialog waiting for a user.
class VYCreate : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString&, const wxString& caption, const wxString& value) {
            // The caption and the proposed value are kept, so a test can check what the user would
            // have seen. When the queue is empty the handler answers with an empty string.
            m_Defaults.push_back(caption + "|" + value);
            if (m_Texts.empty())
                return wxString();
            const wxString answer = m_Texts.front();
            m_Texts.pop_front();
            return answer;
        };
        prompts.folder = [this](const wxString&) {
            ++m_FolderAsked;
            return m_FolderAnswer;
        };
        // The earlier handlers are kept for TearDown. The new ones capture this fixture, so they
        // must not stay installed after it is gone.
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }

    QOR::Test::TempFolder m_Folder;
    std::deque<wxString> m_Texts;
    std::vector<wxString> m_Defaults;
    wxString m_FolderAnswer;
    int m_FolderAsked = 0;
    SVYPromptHandlers m_Old;
};

TEST_F(VYCreate, CosinePatterns)
{
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    // The five numbers are width, height, start angle, pitch and step count. One step needs no
    // files, so the picture goes into the empty window and no folder is asked for.
    m_Texts = {"256 256 0 40 1"};
    MenuCommand(frame, EVYCmd::FileCreateCos);
    EXPECT_EQ(m_Defaults.back(), "Cosine|256 256 0 40 1");
    EXPECT_EQ(frame->GetTitle(), "Cos");
    ASSERT_EQ(frame->GetImageSize(), QOR::CSize2D<int>(256, 256));
    EXPECT_NEAR(frame->m_FltImg.Data()[10], std::cos(2 * M_PI * 10 / 40), 1e-5);
    EXPECT_EQ(m_FolderAsked, 0);

    // Four steps into a new window: four files in the folder and a batch of four showing the first.
    m_FolderAnswer = wxString(m_Folder.path.string());
    m_Texts = {"64 8 0 40 4"};
    MenuCommand(frame, EVYCmd::FileCreateCos);
    ASSERT_EQ(VY().GetFrameCount(), 2);
    CVYFrame* batch = VY().GetFramePtr(1);
    EXPECT_EQ(batch->m_ImgBatch.GetCount(), 4);
    for (int i = 1; i <= 4; ++i) {
        QOR::CFltImg read;
        ASSERT_TRUE(read.Open(m_Folder.WPath("Cos_" + std::to_string(i) + ".flt").c_str())) << i;
        // File numbers start at 1 and steps at 0, so Cos_2 holds step 1 and its first pixel is cos
        // 90 = 0.
        EXPECT_NEAR(read.Data()[0], std::cos((i - 1) * M_PI / 2), 1e-6) << i;
    }
    EXPECT_NEAR(batch->m_FltImg.Data()[0], 1, 1e-6);

    // Pitch 1 and 361 steps: the message with its extra lines, nothing made.
    for (const char* bad : {"256 256 0 1 1", "256 256 0 40 361", "0 256 0 40 1", "70000 2 0 40 1"}) {
        // The other two inputs fail on the size, a width of 0 and one of 70000, and get the same
        // message as the pitch and step errors.
        m_Texts = {bad};
        MenuCommand(batch, EVYCmd::FileCreateCos);
        EXPECT_EQ(m_Boxes.back().message,
                  "Wrong parameters\n\nPitch must be >= 2.\n\nThe number of steps must be [1, 360].")
            << bad;
        EXPECT_EQ(m_Boxes.back().caption, "Cosine");
    }
    EXPECT_EQ(VY().GetFrameCount(), 2);
}

TEST_F(VYCreate, MultiFrequencyWindowFunctionsSphere)
{
    m_FolderAnswer = wxString(m_Folder.path.string());
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    // Here the numbers are width, height, steps, levels and the factor between levels: 4 steps * 6
    // levels = 24 files, named with the level first and the step second.
    m_Texts = {"256 256 4 6 2"};
    MenuCommand(frame, EVYCmd::FileCreateMFCos);
    EXPECT_EQ(frame->m_ImgBatch.GetCount(), 24);
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("Cos_1_1.flt")));
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("Cos_6_4.flt")));
    QOR::CFltImg finest;
    ASSERT_TRUE(finest.Open(m_Folder.WPath("Cos_6_1.flt").c_str()));
    // The period starts at 512 and halves per level, so level 6 has 512 / 32 = 16. At x = 4 the
    // quarter cycle and the shift cancel and the value is 1.
    EXPECT_NEAR(finest.Data()[4], std::cos(2 * M_PI * 4 / 16 - M_PI / 2), 1e-5);

    // One level, one step: no folder, title "Cos".
    const int asked = m_FolderAsked;
    CVYFrame* single = VY().CreateFrame("", 0, 0, 0);
    m_Texts = {"256 256 1 1 2"};
    MenuCommand(single, EVYCmd::FileCreateMFCos);
    EXPECT_EQ(m_FolderAsked, asked);
    EXPECT_EQ(single->GetTitle(), "Cos");

    CVYFrame* gauss = VY().CreateFrame("", 0, 0, 0);
    // A width parameter of 0 is refused. The window stays empty, so the same one can take the
    // valid input that follows.
    m_Texts = {"256 256 0"};
    MenuCommand(gauss, EVYCmd::FileCreateWindowFunctionGauss);
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");
    EXPECT_EQ(m_Boxes.back().caption, "Gauss");
    m_Texts = {"256 256 0.5"};
    MenuCommand(gauss, EVYCmd::FileCreateWindowFunctionGauss);
    EXPECT_EQ(gauss->GetTitle(), "Gauss");
    EXPECT_FLOAT_EQ(gauss->m_FltImg.Data()[128 * 256 + 128], 1.0f);

    CVYFrame* hann = VY().CreateFrame("", 0, 0, 0);
    m_Texts = {"16 8"};
    MenuCommand(hann, EVYCmd::FileCreateWindowFunctionHann);
    EXPECT_EQ(hann->GetTitle(), "Hann");
    EXPECT_EQ(hann->GetImageSize(), QOR::CSize2D<int>(16, 8));

    CVYFrame* sphere = VY().CreateFrame("", 0, 0, 0);
    // A depth of 1 is below the smallest side of 2 that a sphere needs.
    m_Texts = {"2 2 1"};
    MenuCommand(sphere, EVYCmd::FileCreateSphere);
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");
    m_Texts = {"2 2 2"};
    MenuCommand(sphere, EVYCmd::FileCreateSphere);
    EXPECT_TRUE(sphere->GetTitle().StartsWith("Sphere")) << sphere->GetTitle();  // and the slice
    ASSERT_EQ(sphere->m_Img3D.Depth(), 2);
    EXPECT_EQ(sphere->m_Img3D.Ptr()[7], 255);
    EXPECT_EQ(sphere->m_Img3D.Ptr()[0], 0);
}

TEST_F(VYCreate, MandelbrotAndZoom)
{
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    // Zooming needs a Mandelbrot view to start from, so the command is off until the window holds
    // one.
    EXPECT_FALSE(frame->IsCommandEnabled(EVYCmd::FileCreateZoominMande));
    MenuCommand(frame, EVYCmd::FileCreateMande);
    ASSERT_EQ(frame->GetImageSize(), QOR::CSize2D<int>(768, 576));
    EXPECT_EQ(frame->GetTitle(), "Mandelbrot");
    EXPECT_TRUE(frame->IsCommandEnabled(EVYCmd::FileCreateZoominMande));
    // The counts equal a direct escape-time loop.
    for (int y : {0, 100, 288, 400})
        for (int x : {0, 300, 500, 700}) {
            const double cr = -2.05 + 2.75 * x / 768, ci = -1.3 + 2.6 * y / 576;
            // The loop starts at z = c, not at 0, so a point already outside radius 2 counts 0:
            // pixel (0, 0) has 2.05^2 + 1.3^2 = 5.89. Counting stops at 255.
            double zr = cr, zi = ci;
            int k = 0;
            while (k < 255 && zr * zr + zi * zi < 4) {
                // The new real part waits in t, because the imaginary part must still be computed
                // from the old one.
                const double t = zr * zr - zi * zi + cr;
                zi = 2 * zr * zi + ci;
                zr = t;
                ++k;
            }
            EXPECT_EQ(frame->m_FltImg.Data()[y * 768 + x], float(k)) << x << " " << y;
        }
}

TEST_F(VYCreate, ZoomMapsTheDrawnRectangleThroughTheImageSize)
{
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    MenuCommand(frame, EVYCmd::FileCreateMande);
    // A resized image of half the size: the drawn rectangle is its right half.
    frame->m_FltImg.Alloc(384, 288);
    // The canvas has to follow the new image size, or the rectangle would be drawn in coordinates
    // of the old one.
    frame->m_DispMgr.SetCanvSize(384, 288);
    frame->UpdateDisp(true, 1);
    Pump();
    // Setting handlers returns the previous ones, so an empty set goes in for a moment just to
    // read the fixture's. A copy with a colour answer added is then installed.
    SVYPromptHandlers withColour = SetVYPromptHandlers({});
    SVYPromptHandlers prompts = withColour;
    prompts.colour = [](const wxString&, const wxColour&) { return wxColour(255, 0, 0); };
    SetVYPromptHandlers(prompts);
    MenuCommand(frame, EVYCmd::FileCreateZoominMande);
    EXPECT_FALSE(frame->IsCommandEnabled(EVYCmd::FileCreateZoominMande));  // while the rectangle is pending
    // The picture's place and scale in the view turn image coordinates into mouse positions.
    // Adding 0.5 before the cut to int rounds to the nearest pixel.
    const QOR::CRect<int> rc = frame->m_pView->m_View.rcImage;
    const float s = frame->m_pView->m_View.fScale;
    auto at = [&](double x, double y) { return wxPoint(rc.left + int(x * s + 0.5), rc.top + int(y * s + 0.5)); };
    Click(frame->m_pView, at(192, 0));
    MouseMove(frame->m_pView, at(384, 288));
    Click(frame->m_pView, at(384, 288));
    Pump();
    SetVYPromptHandlers(withColour);
    ASSERT_EQ(VY().GetFrameCount(), 2);
    CVYFrame* zoom = VY().GetFramePtr(1);
    EXPECT_EQ(zoom->GetImageSize(), QOR::CSize2D<int>(768, 576));
    // The mouse works in whole pixels, so the result is not exact. One image pixel spans 2.75 /
    // 384, about 0.007, so the tolerance is under three pixels.
    EXPECT_NEAR(zoom->m_dMandeLeft, -2.05 + 2.75 / 2, 0.02);
    EXPECT_NEAR(zoom->m_dMandeRight, 0.7, 0.02);
    EXPECT_NEAR(zoom->m_dMandeBottom, 1.3, 0.02);
    EXPECT_TRUE(zoom->IsCommandEnabled(EVYCmd::FileCreateZoominMande));
}
