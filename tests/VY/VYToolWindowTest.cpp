// The Tool and 3D commands in windows: arithmetic, body, colour and conversion, and the volume
// commands, each group run through the window's command table with answered prompts.
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/TextDisp.h"
#include "ShellFixture.h"
#include "VY/Dlg_Rotate.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "VYTestSupport.h"

using QOR::CPt2D;
using QOR::CRect;

// Fixture that stands in for the user. A test queues its answers in m_Texts or m_Number, starts a
// command through the menu and then looks at the windows, shapes and message boxes that result.
// The prompt handlers read these members when a command asks, so answers must be set before the
// command runs.
class VYTool : public CShellTest {
protected:
    // The base fixture is set up first and the handlers are replaced last, so that the prompts of
    // the commands in a test body reach this object.
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString& message, const wxString& caption, const wxString& value) {
            // The question is recorded before an answer is looked for, so m_Asked also shows
            // prompts that got an empty reply.
            m_Asked.push_back({message, caption, value});
            // An empty queue answers with an empty string, which the commands treat as no answer,
            // so a forgotten reply leads to a command that does nothing and not to a blocked test.
            if (m_Texts.empty())
                return wxString();
            const wxString answer = m_Texts.front();
            m_Texts.pop_front();
            return answer;
        };
        prompts.file = [](const wxString&, const wxString&, const wxString&, long) { return wxString(); };
        // The number is not used up: it answers each number prompt alike until the test changes
        // it.
        prompts.number = [this](const wxString&, const wxString&, const wxString&, long, long, long) { return m_Number; };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        // The old handlers go back in before the base is torn down. The lambdas hold this, and
        // would point at a destroyed fixture if they stayed installed.
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }

    // A window of w x h holding the given values in row order.
    CVYFrame* Image(const char* title, int w, int h, std::initializer_list<float> values)
    {
        // A depth of 0 makes a plain image without a volume. The list may be shorter than w * h,
        // but a longer one would write past the pixels.
        CVYFrame* f = VY().CreateFrame(title, w, h, 0);
        int i = 0;
        for (float v : values)
            f->m_FltImg.Data()[i++] = v;
        // The values were written straight into the buffer, so the image is told of the change
        // first and the display is refreshed after it.
        f->m_FltImg.FloatDataChanged();
        f->UpdateDisp(true, 1);
        return f;
    }
    // A volume window of w x h x d whose voxel i holds value(i).
    template <class F>
    CVYFrame* Volume(const char* title, int w, int h, int d, F value)
    {
        CVYFrame* f = VY().CreateFrame(title, w, h, d);
        // The index counts x fastest, then y, then z. The cast keeps the low eight bits, so
        // value(i) should stay within 0..255 to arrive unchanged.
        for (int i = 0; i < w * h * d; ++i)
            f->m_Img3D[i] = static_cast<unsigned char>(value(i));
        f->UpdateDisp(true, 3);
        return f;
    }
    // Runs a command of window from that picks the windows in order; returns the newest window
    // when one opened, else null.
    CVYFrame* Picked(CVYFrame* from, int id, std::initializer_list<CVYFrame*> picks)
    {
        // The number of windows is taken before the command so that a new one can be told from
        // those already open. If a command opens several, the last one is returned.
        const int before = VY().GetFrameCount();
        // The command has to run before the picks: it puts the program into its selection state,
        // and SelectFrame then supplies the windows in the order the command expects.
        MenuCommand(from, id);
        for (CVYFrame* f : picks)
            VY().SelectFrame(f);
        Pump();
        return VY().GetFrameCount() > before ? VY().GetFramePtr(VY().GetFrameCount() - 1) : nullptr;
    }
    // Like Picked, for commands that need no window selection. A null result means that no window
    // was added, which is right for commands that work in place and for refusals.
    CVYFrame* Run(CVYFrame* from, int id)
    {
        const int before = VY().GetFrameCount();
        MenuCommand(from, id);
        Pump();
        return VY().GetFrameCount() > before ? VY().GetFramePtr(VY().GetFrameCount() - 1) : nullptr;
    }
    // Draws a rectangle for a two-pass command from picture point a to b.
    void DrawRect(CVYFrame* frame, int id, const CPt2D<double>& a, const CPt2D<double>& b)
    {
        // The command is started first, as the clicks that follow are its input. The two clicks
        // are opposite corners of the rectangle.
        MenuCommand(frame, id);
        CVYView* view = frame->m_pView;
        const CRect<int> rc = view->m_View.rcImage;
        const float s = view->m_View.fScale;
        auto at = [&](const CPt2D<double>& p) {
            // Picture coordinates are scaled by the zoom and shifted by the corner of the shown
            // image; adding 0.5 before the cut rounds to the nearest view pixel.
            return wxPoint(rc.left + int(p.x * s + 0.5), rc.top + int(p.y * s + 0.5));
        };
        // The pointer is moved to a corner before it is clicked, as a real mouse would do, so the
        // view sees the position change as well as the button.
        MouseMove(view, at(a));
        Click(view, at(a));
        MouseMove(view, at(b));
        Click(view, at(b));
        Pump();
    }
    // Compares the whole message. The record of boxes is not emptied here, so a message from an
    // earlier step still counts; tests clear m_Boxes where the same text may appear twice.
    bool Shown(const wxString& text) const
    {
        for (const SShownBox& box : m_Boxes)
            if (box.message == text)
                return true;
        return false;
    }
    bool HasTimeText(CVYFrame* f) const
    {
        for (int i = 0; i < f->m_DispMgr.GetCount(); ++i) {
            wxString text;
            // GetText fails for shapes that are not texts, so these are passed over. The text must
            // begin with "Time: ", so a report that puts something before the time, as the extrema
            // command does, is not found by this helper.
            if (f->m_DispMgr.GetText(i, &text) && text.StartsWith("Time: ") && text.EndsWith("ms"))
                return true;
        }
        return false;
    }
    // Returns a copy, so a result kept before a command can be compared with the pixels after it.
    static std::vector<float> Pixels(CVYFrame* f)
    {
        return std::vector<float>(f->m_FltImg.Data(), f->m_FltImg.Data() + f->m_FltImg.Width() * f->m_FltImg.Height());
    }

    struct SAsked {
        wxString message, caption, value;
    };
    std::vector<SAsked> m_Asked;
    // The front is the next answer. An answer that no prompt took stays in the queue and would go
    // to the next prompt, which is why many tests assign the whole queue anew.
    std::deque<wxString> m_Texts;
    // The default of -1 acts as a refusal: the Y gradient below opens no window with it.
    long m_Number = -1;
    // Holds what SetVYPromptHandlers returned in SetUp until TearDown gives it back.
    SVYPromptHandlers m_Old;
};

TEST_F(VYTool, EnablingFollowsTheWindow)
{
    CVYFrame* empty = VY().CreateFrame("e", 0, 0, 0);
    EXPECT_FALSE(empty->IsCommandEnabled(EVYCmd::ToolBodyCrop));
    EXPECT_FALSE(empty->IsCommandEnabled(EVYCmd::ToolConvertVecBmp));
    EXPECT_FALSE(empty->IsCommandEnabled(EVYCmd::ThreeDBodyFlipLeftRight));
    // A window without pixels has no size of its own, so the canvas is sized before a shape goes
    // on it.
    empty->m_DispMgr.SetCanvSize(50, 40);
    empty->m_DispMgr.AddRect(CRect<double>(1, 1, 5, 5), QOR::SColor(1, 2, 3), true);
    EXPECT_TRUE(empty->IsCommandEnabled(EVYCmd::ToolConvertVecBmp));
    // The shape enabled the conversion to a bitmap, but the resize still needs pixels.
    EXPECT_FALSE(empty->IsCommandEnabled(EVYCmd::ToolBodyResize));
    CVYFrame* image = Image("i", 3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(image->IsCommandEnabled(EVYCmd::ToolBodyCrop));
    EXPECT_TRUE(image->IsCommandEnabled(EVYCmd::ToolBodyRotateAnticlockwise));
    EXPECT_FALSE(image->IsCommandEnabled(EVYCmd::ToolColorRemoveTrue));
    // This window has pixels but no depth, so the 3D commands stay off.
    EXPECT_FALSE(image->IsCommandEnabled(EVYCmd::ThreeDBodyRotate));
    CVYFrame* volume = Volume("v", 4, 3, 2, [](int i) { return i; });
    EXPECT_TRUE(volume->IsCommandEnabled(EVYCmd::ThreeDBodyRotate));
    EXPECT_TRUE(volume->IsCommandEnabled(EVYCmd::ThreeDBodyCrop));
}

TEST_F(VYTool, Arithmetic)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CVYFrame* a = Image("a", 3, 2, {1, 2, 3, 4, 5, 6});
    CVYFrame* b = Image("b", 3, 2, {6, 2, 1, 4, 0.5f, 8});
    struct SCase {
        int id;
        std::vector<float> expected;
    };
    // The values are chosen so that Img1 is below, equal to and above Img2 at different pixels.
    // 0.5 gives a quotient of 10 and a difference of 4.5, which integer arithmetic would miss.
    const SCase cases[] = {
        {EVYCmd::ToolArithTwoImagesImg1PlusImg2, {7, 4, 4, 8, 5.5f, 14}},
        {EVYCmd::ToolArithTwoImagesImg1MinusImg2, {-5, 0, 2, 0, 4.5f, -2}},
        {EVYCmd::ToolArithTwoImagesImg1TimesImg2, {6, 4, 3, 16, 2.5f, 48}},
        {EVYCmd::ToolArithTwoImagesImg1OverImg2, {1.0f / 6, 1, 3, 1, 10, 0.75f}},
        {EVYCmd::ToolArithTwoImagesMinImg1Img2, {1, 2, 1, 4, 0.5f, 6}},
        {EVYCmd::ToolArithTwoImagesMaxImg1Img2, {6, 2, 3, 4, 5, 8}},
    };
    for (const SCase& c : cases) {
        CVYFrame* r = Picked(a, c.id, {a, b});
        ASSERT_NE(r, nullptr) << c.id;
        // The title of the result is tied to the caption the window gives for the same command id,
        // so the text is not repeated here.
        EXPECT_EQ(r->GetTitle(), a->Caption(c.id)) << c.id;
        const std::vector<float> got = Pixels(r);
        ASSERT_EQ(got.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.id << " " << i;
        // The result is closed again, so the next round starts with the same windows.
        r->MarkSaved();
        r->Close(true);
        Pump();
    }
    // In a wx menu label the part after the tab is the shortcut, here the minus key.
    EXPECT_EQ(a->Label(EVYCmd::ToolArithTwoImagesImg1MinusImg2), "Img1 - Img2\t-");

    // Min and Max keep Img2's colour table; a true-colour operand gives each pixel its source's colour.
    b->m_FltImg.SetColorTable(5);
    CVYFrame* r = Picked(a, EVYCmd::ToolArithTwoImagesMinImg1Img2, {a, b});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_FltImg.GetColorTable(), 5);
    EXPECT_FALSE(r->m_FltImg.HasTrueColor());
    std::vector<unsigned char> red(18, 0);
    // Three bytes per pixel: setting every third byte gives six pixels that are red alone.
    for (int i = 0; i < 6; ++i)
        red[size_t(i) * 3] = 200;
    a->m_FltImg.SetTrueColor(red.data(), red.size());
    a->m_FltImg.SetColorTable(-1);
    b->m_FltImg.SetColorTable(0);
    // At pixel 2 Max compares 3 with 1 and takes a; at pixel 0 it compares 1 with 6 and takes b.
    // The colour has to follow the same choice as the value.
    r = Picked(a, EVYCmd::ToolArithTwoImagesMaxImg1Img2, {a, b});
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->m_FltImg.HasTrueColor());
    // Pixel 2 came from a (its displayed red), pixel 0 from b (grey).
    const std::vector<unsigned char> shownA = a->m_FltImg.GetwxImage()->rgb;
    // Pixel 2 starts at byte 2 * 3 = 6, so bytes 6 and 7 are its red and green.
    EXPECT_EQ(r->m_FltImg.Red().Ptr()[2], shownA[6]);
    EXPECT_EQ(r->m_FltImg.Green().Ptr()[2], shownA[7]);
    EXPECT_NE(r->m_FltImg.Red().Ptr()[2], r->m_FltImg.Green().Ptr()[2]);
    // Equal red and green mark a grey pixel, as b has no true colour and lends its displayed grey.
    EXPECT_EQ(r->m_FltImg.Red().Ptr()[0], r->m_FltImg.Green().Ptr()[0]);
    // The later steps need a as a plain image again, so its colour goes once the check is done.
    a->m_FltImg.RemoveTrueColor();

    // One zero denominator opens no window; NaN passes the test.
    CVYFrame* zero = Image("z", 3, 2, {1, 1, 0, 1, 1, 1});
    const int windows = VY().GetFrameCount();
    // The single 0 at pixel 2 is enough to refuse the division. The window count is compared as
    // well, to show that no window was left behind.
    EXPECT_EQ(Picked(a, EVYCmd::ToolArithTwoImagesImg1OverImg2, {a, zero}), nullptr);
    EXPECT_EQ(VY().GetFrameCount(), windows);
    EXPECT_TRUE(Shown("The denominator image has pixel value = 0.\n\nImage division is not valid."));
    CVYFrame* withNan = Image("n", 3, 2, {1, 1, nan, 1, 1, 1});
    r = Picked(a, EVYCmd::ToolArithTwoImagesImg1OverImg2, {a, withNan});
    ASSERT_NE(r, nullptr);
    // NaN == 0 is false, so the denominator test lets it through, and 3 / NaN is NaN.
    EXPECT_TRUE(std::isnan(Pixels(r)[2]));

    // In place: "2,5" adds 2; x value; abs; an empty answer does nothing.
    CVYFrame* c = Image("c", 3, 2, {-1, 2, -3, 4, -5, 6});
    // The comma separates tokens and is not a decimal sign, so the command reads 2 and the 5 is
    // left over.
    m_Texts = {"2,5"};
    // Null is the right result here: the command changes its own window and opens none.
    EXPECT_EQ(Run(c, EVYCmd::ToolArithOneImageImgPlusValue), nullptr);
    EXPECT_EQ(Pixels(c), (std::vector<float>{1, 4, -1, 6, -3, 8}));
    m_Texts = {"-2"};
    Run(c, EVYCmd::ToolArithOneImageImgTimesValue);
    EXPECT_EQ(Pixels(c), (std::vector<float>{-2, -8, 2, -12, 6, -16}));
    // Absolute asks nothing, so no answer is queued for it.
    Run(c, EVYCmd::ToolArithOneImageAbsolute);
    EXPECT_EQ(Pixels(c), (std::vector<float>{2, 8, 2, 12, 6, 16}));
    m_Texts = {""};
    Run(c, EVYCmd::ToolArithOneImageImgPlusValue);
    EXPECT_EQ(Pixels(c), (std::vector<float>{2, 8, 2, 12, 6, 16}));

    // New windows: signed sqrt, ln refusing 0 before a window opens, gradient X of distance 1.
    CVYFrame* s = Image("s", 3, 2, {-4, 9, 0, 1, 16, -1});
    r = Run(s, EVYCmd::ToolArithOneImageSqrtImg);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetTitle(), "s_Sqrt");
    EXPECT_EQ(Pixels(r), (std::vector<float>{-2, 3, 0, 1, 4, -1}));
    // The image holds -4, 0 and -1, for which the logarithm is refused.
    EXPECT_EQ(Run(s, EVYCmd::ToolArithOneImageLnImg), nullptr);
    EXPECT_TRUE(Shown("The denominator image has pixel value <= 0.\n\nImage logarithm is not valid."));
    m_Number = 1;
    r = Run(s, EVYCmd::ToolArithOneImageXDirectionGradient);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetTitle(), "s_Dx");
    // Each value is the pixel minus its left neighbour at distance 1: 9 - (-4) = 13, then 0 - 9 =
    // -9. The first column has no left neighbour and gets 0.
    EXPECT_EQ(Pixels(r), (std::vector<float>{0, 13, -9, 0, 15, -17}));
    m_Number = -1;
    EXPECT_EQ(Run(s, EVYCmd::ToolArithOneImageYDirectionGradient), nullptr);
}

TEST_F(VYTool, BodyInOneImage)
{
    // Crop with a drawn rectangle: shapes inside the region move with it, others stay behind.
    CVYFrame* f = VY().CreateFrame("src", 100, 100, 0);
    // A pixel holds its column plus its row, so a value tells how far a crop was shifted.
    for (int i = 0; i < 100 * 100; ++i)
        f->m_FltImg.Data()[i] = float(i % 100 + i / 100);
    f->UpdateDisp(true, 1);
    f->m_DispMgr.AddRect(CRect<double>(5, 5, 10, 10), QOR::SColor(1, 2, 3), true);
    f->m_DispMgr.AddRect(CRect<double>(40, 40, 70, 70), QOR::SColor(1, 2, 3), true);
    // The typed region replaces the drawn one. It starts at -10 and is cut at the image edge,
    // which leaves 0..50 in both directions.
    m_Texts = {"-10 -10 50 50"};
    DrawRect(f, EVYCmd::ToolBodyCrop, {10, 10}, {60, 60});
    ASSERT_EQ(VY().GetFrameCount(), 2);
    CVYFrame* crop = VY().GetFramePtr(1);
    ASSERT_EQ(m_Asked.size(), 1u);
    EXPECT_EQ(m_Asked[0].caption, "Crop");
    EXPECT_EQ(crop->GetTitle(), "src");
    EXPECT_EQ(crop->GetImageSize(), QOR::CSize2D<int>(50, 50));
    // Index 51 in a row of 50 is pixel (1, 1), so 2 is right for a crop that starts at the origin.
    // The drawn rectangle, starting at (10, 10), would have given 22.
    EXPECT_EQ(crop->m_FltImg.Data()[51], 2.0f);
    // The second rectangle reaches to 70, past the region's end at 50, so it is not taken along.
    // The first one keeps its place, because the region starts at 0.
    ASSERT_EQ(crop->m_DispMgr.GetCount(), 1);
    EXPECT_EQ(crop->m_DispMgr.GetPtr(0)->BoundingRect(), CRect<double>(5, 5, 10, 10));
    EXPECT_EQ(f->m_DispMgr.GetCount(), 3);  // the input rectangle stays
    crop->MarkSaved();
    crop->Close(true);
    Pump();

    // Resize: refusals, then shapes scaled with a time text.
    for (const char* wrong : {"0 10 1", "50 50 5", "70000 10 1"}) {
        m_Texts = {wrong};
        EXPECT_EQ(Run(f, EVYCmd::ToolBodyResize), nullptr) << wrong;
    }
    EXPECT_TRUE(Shown("Wrong parameters"));
    m_Texts = {"50 200 1"};
    CVYFrame* resized = Run(f, EVYCmd::ToolBodyResize);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->GetImageSize(), QOR::CSize2D<int>(50, 200));
    // The width is halved and the height doubled, so x values 5 and 10 become 2.5 and 5, and y
    // values 5 and 10 become 10 and 20.
    EXPECT_EQ(resized->m_DispMgr.GetPtr(0)->BoundingRect(), CRect<double>(2.5, 10, 5, 20));
    EXPECT_TRUE(HasTimeText(resized));

    // Quarter turns equal a plain index rotation; four give the image back; flips.
    CVYFrame* g = Image("g", 3, 2, {1, 2, 3, 4, 5, 6});
    Run(g, EVYCmd::ToolBodyRotateAnticlockwise);
    ASSERT_EQ(g->GetImageSize(), QOR::CSize2D<int>(2, 3));
    // Turning to the left makes the last column the first row: 3 and 6, then 2 and 5, then 1 and
    // 4.
    EXPECT_EQ(Pixels(g), (std::vector<float>{3, 6, 2, 5, 1, 4}));
    for (int turn = 0; turn < 3; ++turn)
        Run(g, EVYCmd::ToolBodyRotateAnticlockwise);
    EXPECT_EQ(Pixels(g), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    Run(g, EVYCmd::ToolBodyRotateClockwise);
    ASSERT_EQ(g->GetImageSize(), QOR::CSize2D<int>(2, 3));
    // Turning to the right makes the first column, read upwards, the first row: 4 and 1. The next
    // turn to the left must undo it exactly.
    EXPECT_EQ(Pixels(g), (std::vector<float>{4, 1, 5, 2, 6, 3}));
    Run(g, EVYCmd::ToolBodyRotateAnticlockwise);
    EXPECT_EQ(Pixels(g), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    Run(g, EVYCmd::ToolBodyFlipLeftRight);
    EXPECT_EQ(Pixels(g), (std::vector<float>{3, 2, 1, 6, 5, 4}));
    Run(g, EVYCmd::ToolBodyFlipTopBottom);
    // Both flips together amount to a half turn, so the six values stand in reverse order.
    EXPECT_EQ(Pixels(g), (std::vector<float>{6, 5, 4, 3, 2, 1}));

    // Fan: the default size, and the radius refusal.
    m_Texts = {"45 150 500 1"};
    CVYFrame* fan = Run(f, EVYCmd::ToolBodyFan);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->GetTitle(), "Fan");
    EXPECT_EQ(fan->GetImageSize(), QOR::CSize2D<int>(383, 361));
    EXPECT_TRUE(HasTimeText(fan));
    // Equal radii leave no ring between them and are refused with the message.
    m_Texts = {"45 150 150 1"};
    EXPECT_EQ(Run(f, EVYCmd::ToolBodyFan), nullptr);
    EXPECT_TRUE(Shown("Both radius should be > 0 and\nthe bottom radius should be > the top radius."));
    // Unfan without two lines.
    EXPECT_EQ(Run(g, EVYCmd::ToolBodyUnfan), nullptr);
    EXPECT_TRUE(Shown("Draw two lines on the edge of the fan.\n\nUse Draw -> Create -> Line."));
    // Unfan of a quarter fan opening downwards from (100, 0) over rows holding their own index:
    // rows of the result are radii, so the middle column climbs from the centre to the rim.
    CVYFrame* rows = VY().CreateFrame("rows", 200, 101, 0);
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 200; ++x)
            rows->m_FltImg.Data()[y * 200 + x] = float(y);
    rows->m_FltImg.FloatDataChanged();
    // These are the two edge lines of the BodySizes rule test: they cross at (100, 0) and lead to
    // 79 x 100.
    rows->m_DispMgr.AddLine(QOR::CLine2D<double>(0, 100, 50, 50), QOR::SColor(255, 0, 0), true);
    rows->m_DispMgr.AddLine(QOR::CLine2D<double>(200, 100, 150, 50), QOR::SColor(255, 0, 0), true);
    rows->UpdateDisp(true, 1);
    CVYFrame* unfan = Run(rows, EVYCmd::ToolBodyUnfan);
    ASSERT_NE(unfan, nullptr);
    EXPECT_EQ(unfan->GetTitle(), "Unfan");
    EXPECT_FALSE(HasTimeText(unfan));  // the one body command that reports no time
    EXPECT_EQ(unfan->GetImageSize(), QOR::CSize2D<int>(79, 100));
    const float* u = unfan->m_FltImg.Data();
    // Column 39 is the middle of the 79 columns. It looks straight down from the centre, where a
    // source row equals the radius, so its values start near 0 and end near 100.
    EXPECT_LT(u[39], 5.0f);
    EXPECT_GT(u[99 * 79 + 39], 90.0f);
    // Neighbouring radii may round to the same source row, so the values may repeat but must not
    // fall.
    for (int y = 1; y < 100; ++y)
        ASSERT_GE(u[y * 79 + 39], u[(y - 1) * 79 + 39]) << y;

    // Radial with k < 0 keeps the size; a huge k is refused before a window opens.
    m_Texts = {"49.5 49.5 -0.3 1"};
    CVYFrame* radial = Run(f, EVYCmd::ToolBodyRadial);
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial->GetImageSize(), QOR::CSize2D<int>(100, 100));
    m_Texts = {"0 0 1e9 1"};
    EXPECT_EQ(Run(f, EVYCmd::ToolBodyRadial), nullptr);
    // Two of the four values are given, and no window may open.
    m_Texts = {"1 2"};
    EXPECT_EQ(Run(f, EVYCmd::ToolBodyRadial), nullptr);

    // The identity warp gives the image back.
    m_Texts = {"1 0 0, 0 1 0, 0 0 1"};
    CVYFrame* proj = Run(f, EVYCmd::ToolBodyProjDefm);
    ASSERT_NE(proj, nullptr);
    EXPECT_EQ(proj->GetTitle(), "Projective");
    // Every pixel, the last row and column included.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(proj->m_FltImg.Data()[y * 100 + x], f->m_FltImg.Data()[y * 100 + x]) << x << " " << y;
}

TEST_F(VYTool, BodyInTwoImages)
{
    // Insert outside the destination opens nothing; inside, or partly outside, it replaces the
    // overlap and brings the inserted image's shapes along; blend averages the overlap.
    CVYFrame* dst = Image("d", 3, 2, {10, 10, 10, 10, 10, 10});
    CVYFrame* ins = Image("i", 2, 1, {2, 4});
    ins->m_DispMgr.AddRect(CRect<double>(0, 0, 1, 1), QOR::SColor(1, 2, 3), true);
    m_Texts = {"1 1"};
    // The inserted image is picked first and the destination second, although the command starts
    // from the destination.
    CVYFrame* inserted = Picked(dst, EVYCmd::ToolBodyInsert, {ins, dst});
    ASSERT_NE(inserted, nullptr);
    // At offset (1, 1) the 2 x 1 image covers indexes 4 and 5 of the 3 x 2 destination.
    EXPECT_EQ(Pixels(inserted), (std::vector<float>{10, 10, 10, 10, 2, 4}));
    ASSERT_EQ(inserted->m_DispMgr.GetCount(), 1);
    CRect<double> moved;
    ASSERT_TRUE(inserted->m_DispMgr.GetRect(0, &moved));
    // The shape moves by the same offset as the pixels.
    EXPECT_EQ(moved, CRect<double>(1, 1, 2, 2));
    // The insertion is made in a new window, and the destination itself keeps its values.
    EXPECT_EQ(Pixels(dst), (std::vector<float>{10, 10, 10, 10, 10, 10}));
    m_Texts = {"2,-0"};
    CVYFrame* clipped = Picked(dst, EVYCmd::ToolBodyInsert, {ins, dst});
    ASSERT_NE(clipped, nullptr);
    // At x = 2 the first inserted pixel lands on the last column and the second falls outside, so
    // index 2 alone changes. "-0" reads as 0.
    EXPECT_EQ(Pixels(clipped), (std::vector<float>{10, 10, 2, 10, 10, 10}));
    ins->m_DispMgr.Remove(0);
    // x = 5 is past the destination's width of 3, so there is no overlap at all.
    m_Texts = {"5 0"};
    EXPECT_EQ(Picked(dst, EVYCmd::ToolBodyInsert, {ins, dst}), nullptr);
    EXPECT_TRUE(Shown("The insertion region is completely outside\nthe image region. Nothing is done."));
    m_Texts = {"1 1 0.5 0.5"};
    CVYFrame* blend = Picked(dst, EVYCmd::ToolBodyInsertBlend, {ins, dst});
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->GetTitle(), "Blend");
    // With both weights at 0.5 the overlap becomes 10 * 0.5 + 2 * 0.5 = 6 and 10 * 0.5 + 4 * 0.5 =
    // 7; pixels outside it are kept.
    EXPECT_EQ(Pixels(blend), (std::vector<float>{10, 10, 10, 10, 6, 7}));

    // Join side by side resamples the taller image and moves its shapes.
    CVYFrame* j1 = VY().CreateFrame("j1", 100, 50, 0);
    CVYFrame* j2 = VY().CreateFrame("j2", 40, 100, 0);
    j2->m_DispMgr.AddRect(CRect<double>(0, 0, 20, 20), QOR::SColor(1, 2, 3), true);
    CVYFrame* join = Picked(j1, EVYCmd::ToolBodyJoinLeftRight, {j1, j2});
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->GetTitle(), "Join");
    // The 40 x 100 image is brought to the height of 50 and so becomes 20 wide: 100 + 20 = 120.
    EXPECT_EQ(join->GetImageSize(), QOR::CSize2D<int>(120, 50));
    ASSERT_EQ(join->m_DispMgr.GetCount(), 1);
    // The shape is halved with its image, from 20 to 10, and then moved right by the first image's
    // width of 100.
    EXPECT_EQ(join->m_DispMgr.GetPtr(0)->BoundingRect(), CRect<double>(100, 0, 110, 10));

    // Match finds a known offset of a textured child in its mother.
    const int W = 64, H = 48;
    // A scrambled pattern makes the child fit in one place; a smooth one could match nearly as
    // well a pixel away. The arithmetic is unsigned because its overflow is then defined to wrap.
    CVYFrame* mother = VY().CreateFrame("m", W, H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            mother->m_FltImg.Data()[y * W + x] = float(((unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u)) % 251u);
    CVYFrame* child = VY().CreateFrame("c", 16, 12, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            child->m_FltImg.Data()[y * 16 + x] = mother->m_FltImg.Data()[(y + 9) * W + x + 21];
    m_Number = 1;
    const int before = mother->m_DispMgr.GetCount();
    // The result is drawn into the mother window, so no new window is expected.
    EXPECT_EQ(Picked(mother, EVYCmd::ToolBodyMatch, {child, mother}), nullptr);
    ASSERT_EQ(mother->m_DispMgr.GetCount(), before + 2);
    // The child was cut at (21, 9) and is 16 x 12, so the box ends at 21 + 16 = 37 and 9 + 12 =
    // 21.
    EXPECT_EQ(mother->m_DispMgr.GetPtr(before + 1)->BoundingRect(), CRect<double>(21, 9, 37, 21));
    EXPECT_TRUE(HasTimeText(mother));

    // Motion with a window grid larger than the image opens no result windows.
    CVYFrame* m1 = Image("m1", 3, 2, {1, 2, 3, 4, 5, 6});
    CVYFrame* m2 = Image("m2", 3, 2, {1, 2, 3, 4, 5, 6});
    m_Texts = {"3, 1, 1, 3, 1, 1, 30, 20"};
    const int windows = VY().GetFrameCount();
    // The grid of 30 and 20 finds no place in 3 x 2 pixels. The command still finishes and writes
    // its time text, which tells this case from a refusal of the answer.
    Picked(m1, EVYCmd::ToolBodyMotion, {m1, m2});
    EXPECT_EQ(VY().GetFrameCount(), windows);
    EXPECT_TRUE(HasTimeText(m1));
}

TEST_F(VYTool, ColourAndConversion)
{
    // Separate and merge give the display picture back.
    CVYFrame* f = Image("f", 3, 2, {0, 50, 100, 150, 200, 255});
    // Six pixels of three bytes, with no two bytes alike, so channels or pixels that change places
    // show up.
    std::vector<unsigned char> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180};
    f->m_FltImg.SetTrueColor(rgb.data(), rgb.size());
    f->m_FltImg.SetColorTable(-1);
    f->UpdateDisp(false, 1);
    EXPECT_TRUE(f->IsCommandEnabled(EVYCmd::ToolColorRemoveTrue));
    // The reference is the displayed picture and not the bytes that were set, since the separation
    // works on what is shown.
    const std::vector<unsigned char> shown = f->m_FltImg.GetwxImage()->rgb;
    Run(f, EVYCmd::ToolColorSepRGB);
    // The source window plus one window for each of the three channels, opened in the order red,
    // green, blue.
    ASSERT_EQ(VY().GetFrameCount(), 4);
    CVYFrame* red = VY().GetFramePtr(1);
    CVYFrame* green = VY().GetFramePtr(2);
    CVYFrame* blue = VY().GetFramePtr(3);
    EXPECT_EQ(red->GetTitle(), "Red");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Pixels(green)[size_t(i)], shown[size_t(i) * 3 + 1]) << i;
    EXPECT_EQ(blue->m_FltImg.GetColorTable(), 3);
    // The channels are picked in the same order; another order would exchange the colours of the
    // merged picture.
    CVYFrame* merged = Picked(f, EVYCmd::ToolColorMergeRGB, {red, green, blue});
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetTitle(), "RGB");
    ASSERT_TRUE(merged->m_FltImg.HasTrueColor());
    // The round trip must be exact, byte for byte.
    EXPECT_EQ(merged->m_FltImg.GetwxImage()->rgb, shown);

    // Colour to intensity: the green weight alone gives the green channel.
    m_Texts = {"0 1 0"};
    CVYFrame* intensity = Run(f, EVYCmd::ToolColorRGBToInt);
    ASSERT_NE(intensity, nullptr);
    EXPECT_EQ(Pixels(intensity), Pixels(green));

    // Copy true colour from a grey source is refused; from a colour one it copies.
    CVYFrame* grey = Image("g", 3, 2, {1, 2, 3, 4, 5, 6});
    // The first pick is the source and the second the target. A refusal must leave the target
    // without colour.
    Picked(grey, EVYCmd::ToolColorCopyTrue, {grey, red});
    EXPECT_TRUE(Shown("Source image dose not have true color."));
    EXPECT_FALSE(red->m_FltImg.HasTrueColor());
    // Now the picks name the colour image first, so the grey window receives its colour.
    Picked(grey, EVYCmd::ToolColorCopyTrue, {f, grey});
    EXPECT_TRUE(grey->m_FltImg.HasTrueColor());
    Run(grey, EVYCmd::ToolColorRemoveTrue);
    EXPECT_FALSE(grey->m_FltImg.HasTrueColor());
    // Once the colour is gone the command for removing it is disabled again, so the state follows
    // the image and is not fixed when the window opens.
    EXPECT_FALSE(grey->IsCommandEnabled(EVYCmd::ToolColorRemoveTrue));

    // Bitmap -> vector of a filled square: one closed polygon, black, on a white canvas.
    CVYFrame* square = VY().CreateFrame("sq", 40, 40, 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            square->m_FltImg.Data()[y * 40 + x] = 255;
    square->UpdateDisp(true, 1);
    // The threshold lies halfway between the two values 0 and 255, so the square's outline is
    // unambiguous.
    m_Texts = {"127"};
    CVYFrame* vec = Run(square, EVYCmd::ToolConvertBmpVecBitmapBinaryImageVector);
    ASSERT_NE(vec, nullptr);
    EXPECT_EQ(vec->GetTitle(), "Vector");
    // The result is a vector window: shapes on a canvas of the source's size, without pixels. That
    // is why the commands that need pixels are off in it and the way back to a bitmap is on.
    EXPECT_TRUE(vec->m_FltImg.IsEmpty());
    ASSERT_EQ(vec->m_DispMgr.GetCount(), 1);
    EXPECT_EQ(vec->GetCanvasWidth(), 40);
    EXPECT_TRUE(vec->IsCommandEnabled(EVYCmd::ToolConvertVecBmp));
    EXPECT_FALSE(vec->IsCommandEnabled(EVYCmd::ToolConvertBmpVecBitmapBinaryImageVector));

    // Vector -> bitmap renders a rectangle's pixels over the canvas colour.
    CVYFrame* canvas = VY().CreateFrame("cv", 0, 0, 0);
    canvas->m_DispMgr.SetCanvSize(30, 20);
    const int rect = canvas->m_DispMgr.AddRect(CRect<double>(5, 5, 25, 15), QOR::SColor(0, 0, 0), true);
    // A width of 1 keeps the drawn line thin, so the corner pixel checked below stays clear of it.
    canvas->m_DispMgr.GetPtr(rect)->SetLineWidth(1);
    CVYFrame* bmp = Run(canvas, EVYCmd::ToolConvertVecBmp);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->GetTitle(), "Bitmap");
    ASSERT_EQ(bmp->GetImageSize(), QOR::CSize2D<int>(30, 20));
    EXPECT_FLOAT_EQ(bmp->m_FltImg.Data()[0], 255.0f);
    int dark = 0;
    for (float v : Pixels(bmp))
        dark += v < 128;
    // The outline of a 20 x 10 rectangle alone is about 60 pixels long, so 20 is a loose bound
    // that allows for smoothing of the line.
    EXPECT_GT(dark, 20);
}

TEST_F(VYTool, VolumeCommands)
{
    const int w = 4, h = 3, d = 2;
    // Index of a voxel: x counts fastest, then y, then z. The checks below use it to say where a
    // voxel came from.
    auto at = [&](int x, int y, int z) { return x + w * (y + h * z); };
    CVYFrame* a = Volume("a", w, h, d, [](int i) { return i * 10; });
    // a rises from 0 to 230 while b falls, so Max must change sides on the way. No voxel is equal
    // in both, and the extra 10 at index 5 breaks the regular slope.
    CVYFrame* b = Volume("b", w, h, d, [](int i) { return 235 - i * 10 + (i == 5 ? 10 : 0); });
    CVYFrame* mx = Picked(a, EVYCmd::ThreeDArithTwoImagesMaxImg1Img2, {a, b});
    ASSERT_NE(mx, nullptr);
    for (int i = 0; i < w * h * d; ++i)
        EXPECT_EQ(mx->m_Img3D[i], std::max(a->m_Img3D[i], b->m_Img3D[i])) << i;
    // Equal in width and height but three slices deep, to show that the depth is part of the size
    // check.
    CVYFrame* other = Volume("o", w, h, 3, [](int) { return 1; });
    EXPECT_EQ(Picked(a, EVYCmd::ThreeDArithTwoImagesMinImg1Img2, {a, other}), nullptr);
    EXPECT_TRUE(Shown("The size of the 3D images must be the same."));

    // + value, x value in place.
    m_Texts = {"1.9"};
    Run(a, EVYCmd::ThreeDArithOneImageImgPlusValue);
    EXPECT_EQ(a->m_Img3D[0], 1);
    // 1.9 adds 1 after the cut, so the last voxel goes from 230 to 231.
    EXPECT_EQ(a->m_Img3D[23], 231);
    // An unreadable word reads as 0, and multiplying by it clears the volume.
    m_Texts = {"word"};
    Run(a, EVYCmd::ThreeDArithOneImageImgTimesValue);
    EXPECT_EQ(a->m_Img3D[23], 0);

    // Flips against index arithmetic.
    CVYFrame* v = Volume("v", w, h, d, [](int i) { return i; });
    Run(v, EVYCmd::ThreeDBodyFlipLeftRight);
    // The last column of four goes to column 0, in the same row and slice.
    EXPECT_EQ(v->m_Img3D[at(0, 1, 1)], at(3, 1, 1));
    // A flip done twice gives the volume back, so the next flip starts from voxels that hold their
    // own index again.
    Run(v, EVYCmd::ThreeDBodyFlipLeftRight);
    Run(v, EVYCmd::ThreeDBodyFlipTopBottom);
    EXPECT_EQ(v->m_Img3D[at(2, 0, 1)], at(2, 2, 1));
    Run(v, EVYCmd::ThreeDBodyFlipTopBottom);
    Run(v, EVYCmd::ThreeDBodyFlipFrontBack);
    // With two slices, front to back means that slice 0 receives slice 1.
    EXPECT_EQ(v->m_Img3D[at(2, 1, 0)], at(2, 1, 1));
    Run(v, EVYCmd::ThreeDBodyFlipFrontBack);

    // Rotation about z by 90: an h x w x d volume with exchanged spacings; 45 is refused.
    v->m_Img3D.SetXSpacing(2);
    // The answer is the axis and then the angle. About z, x and y change places, so the x spacing
    // of 2 turns up as the y spacing.
    m_Texts = {"2 90"};
    CVYFrame* rot = Run(v, EVYCmd::ThreeDBodyRotate);
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(rot->m_Img3D.Size(), QOR::CSize3D<int>(h, w, d));
    EXPECT_EQ(rot->m_Img3D.YSpacing(), 2);
    EXPECT_TRUE(HasTimeText(rot));
    m_Texts = {"1 -90"};
    rot = Run(v, EVYCmd::ThreeDBodyRotate);
    ASSERT_NE(rot, nullptr);
    // About y, x and z change places: 4 x 3 x 2 becomes 2 x 3 x 4.
    EXPECT_EQ(rot->m_Img3D.Size(), QOR::CSize3D<int>(d, h, w));
    m_Texts = {"0 45"};
    EXPECT_EQ(Run(v, EVYCmd::ThreeDBodyRotate), nullptr);

    // Resize with its new spacing; code 5 refused.
    m_Texts = {"8 6 4 5"};
    EXPECT_EQ(Run(v, EVYCmd::ThreeDBodyResize), nullptr);
    m_Texts = {"8 6 4 0"};
    CVYFrame* rs = Run(v, EVYCmd::ThreeDBodyResize);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->m_Img3D.Size(), QOR::CSize3D<int>(8, 6, 4));
    // The extent of the volume is kept: 4 voxels at spacing 2 are spread over 8 and get spacing 1,
    // and in z 2 voxels at 1 spread over 4 get 0.5.
    EXPECT_DOUBLE_EQ(rs->m_Img3D.XSpacing(), 1.0);
    EXPECT_DOUBLE_EQ(rs->m_Img3D.ZSpacing(), 0.5);
    EXPECT_EQ(rs->m_Img3D[0], v->m_Img3D[0]);

    // Join front to back: image 2 follows in z.
    CVYFrame* j = Picked(v, EVYCmd::ThreeDBodyJoinFrontBack, {v, b});
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->m_Img3D.Size(), QOR::CSize3D<int>(w, h, 2 * d));
    // The second volume starts after the w * h * d = 24 voxels of the first, so its voxels keep
    // their index plus 24.
    EXPECT_EQ(j->m_Img3D[at(1, 2, 0) + w * h * d], b->m_Img3D[at(1, 2, 0)]);
    // Joining side by side needs equal depths, and the other volume has three slices against two.
    EXPECT_EQ(Picked(v, EVYCmd::ThreeDBodyJoinLeftRight, {v, other}), nullptr);

    // Match finds a known offset; motion refuses unequal volumes and sends its lines to NEB.
    CVYFrame* mother = Volume("m", 12, 10, 6, [](int i) { return ((unsigned(i) * 2654435761u) >> 13) % 251u; });
    CVYFrame* child = VY().CreateFrame("c", 4, 3, 2);
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                child->m_Img3D[x + 4 * (y + 3 * z)] = mother->m_Img3D[(x + 5) + 12 * ((y + 4) + 10 * (z + 3))];
    child->UpdateDisp(true, 3);
    m_Number = 1;
    const int shapes = mother->m_DispMgr.GetCount();
    Picked(mother, EVYCmd::ThreeDBodyMatch, {child, mother});
    ASSERT_EQ(mother->m_DispMgr.GetCount(), shapes + 2);
    // Two shapes were added and the second one carries the position. The first line of its info is
    // compared, and whatever follows the line break is left open.
    EXPECT_EQ(mother->m_DispMgr.GetInfo(shapes + 1).BeforeFirst('\n'), "L-T-F: (5, 4, 3)");
    // The same message was already shown by the Min command above, so the record is emptied to
    // make the next check count.
    m_Boxes.clear();
    EXPECT_EQ(Picked(v, EVYCmd::ThreeDBodyMotion, {v, other}), nullptr);
    EXPECT_TRUE(Shown("The size of the 3D images must be the same."));
    // A refusal must also end the selection; otherwise the next window picked would still go to
    // this command.
    EXPECT_FALSE(VY().IsSelecting());
    CVYFrame* twin = Volume("t", w, h, d, [](int i) { return i * 7; });
    // The count of NEB windows is taken beforehand, as the motion result goes to that program part
    // and not to a VY window.
    const int nebWindows = Neb().GetFrameCount();
    m_Texts = {"3, 1, 1, 3, 1, 1, 1, 1, 1"};
    Picked(v, EVYCmd::ThreeDBodyMotion, {v, twin});
    EXPECT_TRUE(HasTimeText(twin));
    EXPECT_EQ(Neb().GetFrameCount(), nebWindows + 1);

    // Crop with a drawn rectangle keeps the spacing.
    m_Texts = {"1 1 1 3 3 2"};
    // The typed box counts, not the drawn one: from (1, 1, 1) up to but not including (3, 3, 2),
    // which is 2 x 2 x 1 voxels.
    DrawRect(v, EVYCmd::ThreeDBodyCrop, {0, 0}, {3, 2});
    // DrawRect returns nothing, so the result is fetched as the newest window.
    CVYFrame* crop = VY().GetFramePtr(VY().GetFrameCount() - 1);
    ASSERT_EQ(crop->m_Img3D.Size(), QOR::CSize3D<int>(2, 2, 1));
    EXPECT_EQ(crop->m_Img3D[0], v->m_Img3D[at(1, 1, 1)]);
    EXPECT_EQ(crop->m_Img3D.XSpacing(), 2);
}

TEST_F(VYTool, RotationDialogPreviewsAndCancels)
{
    CVYFrame* f = VY().CreateFrame("r", 100, 60, 0);
    // A pixel holds its column, so a half turn can be read off the first pixel.
    for (int i = 0; i < 100 * 60; ++i)
        f->m_FltImg.Data()[i] = float(i % 100);
    f->UpdateDisp(true, 1);
    // A copy of the untouched pixels, taken before the dialog exists, to compare with after the
    // cancel.
    const std::vector<float> before = Pixels(f);
    Dlg_Rotate dialog(f);
    EXPECT_EQ(dialog.GetTitle(), f->Label(EVYCmd::ToolBodyRotate));
    struct SCase {
        int degrees, size;
        bool linear;
    };
    const SCase cases[] = {{0, 0, true}, {30, 0, true}, {45, 1, false}, {90, 2, true}, {-180, 1, true},
                           {30, 2, false}, {45, 0, false}, {90, 1, true}};
    // The cases run one after another in the same dialog. Their sizes are right only if each
    // preview starts from the stored source and not from the preview before it.
    for (const SCase& c : cases) {
        dialog.m_pSize[c.size]->SetValue(true);
        (c.linear ? dialog.m_pLinear : dialog.m_pNearest)->SetValue(true);
        dialog.m_pSlider->SetValue(c.degrees);
        // Setting a wx control from code sends no event, so the radio event is made by hand. By
        // then the buttons and the slider must already hold the values of the case.
        wxCommandEvent radio(wxEVT_RADIOBUTTON, c.size);
        dialog.GetEventHandler()->ProcessEvent(radio);
        int W = 0, H = 0;
        VYRotateTargetSize(c.degrees, 100, 60, EVYRotateSize(c.size), &W, &H);
        // The choice Same keeps the source size in the window, also at 90 degrees, where
        // VYRotateTargetSize would exchange the sides.
        if (c.size == 2)
            W = 100, H = 60;
        EXPECT_EQ(f->GetImageSize(), QOR::CSize2D<int>(W, H)) << c.degrees << " " << c.size;
    }
    // -180 turned the image exactly; one time text at a time.
    dialog.m_pSize[1]->SetValue(true);
    dialog.m_pSlider->SetValue(-180);
    dialog.RotateImage();
    // After a half turn the first pixel is the old last one, from column 99. Equality is exact, so
    // no interpolation may take part.
    EXPECT_EQ(Pixels(f)[0], 99.0f);
    int times = 0;
    for (int i = 0; i < f->m_DispMgr.GetCount(); ++i) {
        wxString text;
        times += f->m_DispMgr.GetText(i, &text) && text.StartsWith("Time: ");
    }
    // After nine previews a single time text is left, so a new preview replaces the old text.
    EXPECT_EQ(times, 1);
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog.GetEventHandler()->ProcessEvent(cancel);
    // Cancel must give the source back exactly, including its size, as comparing the vectors also
    // compares their lengths.
    EXPECT_EQ(Pixels(f), before);
}

TEST_F(VYTool, StitchAlignFocusAndEdges)
{
    // Two views of one smooth scene 40 pixels apart: the regions inside the margins (scene columns
    // 10 .. 70 and 60 .. 100, rows 10 .. 70) stitch into about 90 x 60.
    auto scene = [](int x, int y) {
        // A smooth scene given as a formula, so that two windows can show it at different offsets
        // without resampling.
        return float(100 + 60 * std::sin(x * 0.11) * std::cos(y * 0.13) + 40 * std::sin((x + 2 * y) * 0.05));
    };
    CVYFrame* left = VY().CreateFrame("left", 80, 80, 0);
    CVYFrame* right = VY().CreateFrame("right", 80, 80, 0);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            left->m_FltImg.Data()[y * 80 + x] = scene(x, y);
            // The right view starts 40 columns further on, so the two share the scene columns 40
            // to 79.
            right->m_FltImg.Data()[y * 80 + x] = scene(x + 40, y);
        }
    CVYFrame* stitched = Picked(left, EVYCmd::ToolBodyStitch, {left, right});
    ASSERT_NE(stitched, nullptr);
    EXPECT_EQ(stitched->GetTitle(), "Stitch");
    // From scene column 10 to 100 there are 90 columns. Two pixels are allowed, since the offset
    // is estimated from the images.
    EXPECT_NEAR(stitched->m_FltImg.Width(), 90, 2);
    EXPECT_NEAR(stitched->m_FltImg.Height(), 60, 2);
    // Too small for the margins: the message, no window.
    CVYFrame* tiny = Image("tiny", 3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(Picked(tiny, EVYCmd::ToolBodyStitch, {tiny, tiny}), nullptr);
    EXPECT_TRUE(Shown("Failed to stitch the images."));

    // All in focus of two equal images is the image; the alignment window is named a_to_b.
    CVYFrame* focus = Picked(left, EVYCmd::ToolBodyAllfocus, {left, left});
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->GetTitle(), "All focus");
    const std::vector<float> merged = Pixels(focus), source = Pixels(left);
    ASSERT_EQ(merged.size(), source.size());
    for (size_t i = 0; i < merged.size(); ++i)
        ASSERT_NEAR(merged[i], source[i], 1e-3) << i;
    CVYFrame* aligned = Picked(left, EVYCmd::ToolBodyAlignProjectiveAlignment, {left, right});
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(aligned->GetTitle(), "left_to_right");
    // A single shape is expected in the aligned window.
    EXPECT_EQ(aligned->m_DispMgr.GetCount(), 1);
    // Elastic alignment of a view bent by a displacement of up to 2 pixels opens its window with the
    // time text and the bent view warped back onto the straight one. The scene carries fine texture:
    // on 96 pixels the matching windows are 3 pixels wide, too small to place a smooth scene.
    auto textured = [&](int x, int y) {
        // The added part changes within a few pixels, which gives small matching windows something
        // to hold on to.
        return scene(x, y) + float(30 * std::sin(x * 0.9 + y * 0.4) * std::cos(y * 0.7));
    };
    CVYFrame* bent = VY().CreateFrame("bent", 96, 96, 0);
    CVYFrame* straight = VY().CreateFrame("straight", 96, 96, 0);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            straight->m_FltImg.Data()[y * 96 + x] = textured(x, y);
            // The displacement varies slowly: x moves by up to 2 pixels depending on the row, y by
            // up to 1.5 depending on the column. A single projective map would not describe it.
            const double dx = 2 * std::sin(y * 0.033), dy = 1.5 * std::cos(x * 0.033);
            // The bent view samples the formula at the nearest whole position, which may lie
            // outside the 96 pixels, so its edges hold true scene values as well.
            bent->m_FltImg.Data()[y * 96 + x] = textured(int(std::lround(x + dx)), int(std::lround(y + dy)));
        }
    CVYFrame* elastic = Picked(bent, EVYCmd::ToolBodyAlignElasticAlignment, {bent, straight});
    ASSERT_NE(elastic, nullptr);
    EXPECT_EQ(elastic->GetTitle(), "bent_to_straight");
    EXPECT_TRUE(HasTimeText(elastic));
    double bentError = 0, alignedError = 0;
    // A margin of 8 pixels is left out, because near the edge the warped view may need pixels that
    // its source does not have.
    for (int y = 8; y < 88; ++y)
        for (int x = 8; x < 88; ++x) {
            const float reference = straight->m_FltImg.Data()[y * 96 + x];
            bentError += std::fabs(bent->m_FltImg.Data()[y * 96 + x] - reference);
            alignedError += std::fabs(elastic->m_FltImg.Data()[y * 96 + x] - reference);
        }
    // The comparison is relative: the warp must remove at least nine tenths of the difference that
    // the bending caused.
    EXPECT_LT(alignedError, 0.1 * bentError);

    // Edges of a ring traced into lines; its outlines into two closed polygons.
    CVYFrame* ring = VY().CreateFrame("ring", 80, 80, 0);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const double r = std::hypot(x - 40, y - 40);
            // The ring between radius 15 and 25 has an outer and an inner boundary, hence the two
            // outlines expected below.
            ring->m_FltImg.Data()[y * 80 + x] = r >= 15 && r <= 25 ? 255.0f : 0.0f;
        }
    ring->UpdateDisp(true, 1);
    m_Number = 3;
    CVYFrame* edges = Run(ring, EVYCmd::ToolConvertBmpVecBitmapNaturalImageVector);
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->GetTitle(), "Vector");
    // The count has a lower bound only, since a traced edge may break into several lines.
    EXPECT_GE(edges->m_DispMgr.GetCount(), 2);
    m_Texts = {"127"};
    CVYFrame* outlines = Run(ring, EVYCmd::ToolConvertBmpVecBitmapBinaryImageVector);
    ASSERT_NE(outlines, nullptr);
    // The binary conversion closes its outlines, so here the count is exact: one polygon outside
    // and one around the hole.
    EXPECT_EQ(outlines->m_DispMgr.GetCount(), 2);
}


TEST_F(VYTool, DataValueMapsInPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase {
        int id;
        const char* answer;
        std::vector<float> in, expected;
        bool wrong;
    };
    // Invert maps v to min + max - v: for -1, 3, 1, 0 the sum is 2, so -1 becomes 3. Clamp takes a
    // missing upper limit as 0, so "-5" means -5..0, while "5" would mean 5..0 and is refused.
    // Linear sorts its two limits, so "1 0" acts like "0 1", and a flat image goes to the lower
    // one.
    const SCase cases[] = {
        {EVYCmd::ToolDataInvert, "", {0, 100, 255, 50}, {255, 155, 0, 205}, false},
        {EVYCmd::ToolDataInvert, "", {-1, 3, 1, 0}, {3, -1, 1, 2}, false},
        {EVYCmd::ToolDataClamp, "10 10", {0, 100, 255, 50}, {10, 10, 10, 10}, false},
        {EVYCmd::ToolDataClamp, "0 60", {0, 100, nan, 50}, {0, 60, nan, 50}, false},
        {EVYCmd::ToolDataClamp, "-5", {-9, 3, -2, 0}, {-5, 0, -2, 0}, false},
        {EVYCmd::ToolDataClamp, "255 0", {0, 100, 255, 50}, {0, 100, 255, 50}, true},
        {EVYCmd::ToolDataClamp, "5", {0, 100, 255, 50}, {0, 100, 255, 50}, true},
        {EVYCmd::ToolDataLinear, "0 1", {50, 100, 150, 75}, {0, 0.5f, 1, 0.25f}, false},
        {EVYCmd::ToolDataLinear, "1 0", {50, 100, 150, 75}, {0, 0.5f, 1, 0.25f}, false},
        {EVYCmd::ToolDataLinear, "0 1", {7, 7, 7, 7}, {0, 0, 0, 0}, false},
    };
    for (const SCase& c : cases) {
        CVYFrame* f = Image("m", 2, 2, {c.in[0], c.in[1], c.in[2], c.in[3]});
        // The message is the same in several cases, so the record is emptied for each round.
        m_Boxes.clear();
        // Replacing the queue also drops an answer that a command without a prompt left behind.
        m_Texts.assign({c.answer});
        EXPECT_EQ(Run(f, c.id), nullptr) << c.id;
        EXPECT_EQ(Shown("Wrong parameters"), c.wrong) << c.id << " " << c.answer;
        const std::vector<float> got = Pixels(f);
        for (size_t i = 0; i < 4; ++i) {
            // NaN is not equal to itself, so it needs its own check. Clamp must let it pass, as
            // neither limit compares with it.
            if (std::isnan(c.expected[i])) {
                EXPECT_TRUE(std::isnan(got[i])) << c.id << " " << c.answer;
            } else {
                EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.id << " " << c.answer << " " << i;
            }
        }
        f->MarkSaved();
        f->Close(true);
        Pump();
    }

    // A volume is inverted over the extremes of all its voxels, not of the shown slice.
    CVYFrame* v = Volume("v", 2, 2, 2, [](int i) { return 10 + 10 * i; });
    m_Texts.clear();
    Run(v, EVYCmd::ToolDataInvert);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v->m_Img3D[i], 80 - 10 * i) << i;
    // The shown slice has to be refreshed along with the volume.
    EXPECT_FLOAT_EQ(v->m_FltImg.Data()[0], 80);
}

TEST_F(VYTool, DataValueMapsInNewWindows)
{
    // Clamp extremes with 0 0 copies the image unchanged into "ClampExt"; 10 10 clamps both ends.
    std::vector<float> ramp(100);
    // The values 0 to 99 occur once each, so a clamp at either end is easy to see.
    for (int i = 0; i < 100; ++i)
        ramp[size_t(i)] = static_cast<float>(i);
    CVYFrame* f = VY().CreateFrame("ramp", 10, 10, 0);
    std::copy(ramp.begin(), ramp.end(), f->m_FltImg.Data());
    f->m_FltImg.FloatDataChanged();
    f->UpdateDisp(true, 1);
    m_Texts.assign({"0 0"});
    CVYFrame* r = Run(f, EVYCmd::ToolDataClampExt);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetTitle(), "ClampExt");
    EXPECT_EQ(Pixels(r), ramp);
    m_Texts.assign({"10 10"});
    r = Run(f, EVYCmd::ToolDataClampExt);
    ASSERT_NE(r, nullptr);
    const std::vector<float> clamped = Pixels(r);
    // The limits are kept loose on purpose: both ends must move inwards, but the exact cut is left
    // open.
    EXPECT_GT(*std::min_element(clamped.begin(), clamped.end()), 5.f);
    EXPECT_LT(*std::max_element(clamped.begin(), clamped.end()), 95.f);
    EXPECT_EQ(Pixels(f), ramp);

    // Equalize changes only the drawn rectangle, within the image's own range.
    DrawRect(f, EVYCmd::ToolDataEqualize, CPt2D<double>(2, 2), CPt2D<double>(6, 6));
    CVYFrame* eq = VY().GetFramePtr(VY().GetFrameCount() - 1);
    ASSERT_EQ(eq->GetTitle(), "Equalize");
    const std::vector<float> e = Pixels(eq);
    int changed = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const float got = e[size_t(y * 10 + x)];
            if (x < 2 || x >= 6 || y < 2 || y >= 6)
                EXPECT_EQ(got, ramp[size_t(y * 10 + x)]) << x << " " << y;
            else
                changed += got != ramp[size_t(y * 10 + x)];
            EXPECT_GE(got, 0.f);
            EXPECT_LE(got, 99.f);
        }
    // Without this check a plain copy of the image would pass the loop above.
    EXPECT_GT(changed, 0);

    // Add noise: the same answer gives the same noise; an unreachable ratio closes its window.
    m_Texts.assign({"12.7 0.3"});
    CVYFrame* n1 = Run(f, EVYCmd::ToolDataNoise);
    m_Texts.assign({"12.7 0.3"});
    CVYFrame* n2 = Run(f, EVYCmd::ToolDataNoise);
    // Both windows are needed by the comparisons below, so a missing one stops the test here.
    ASSERT_TRUE(n1 && n2);
    EXPECT_EQ(n1->GetTitle(), f->GetTitle());
    // The random sequence starts from the same seed on each run, so equal answers give equal
    // pixels.
    EXPECT_EQ(Pixels(n1), Pixels(n2));
    EXPECT_NE(Pixels(n1), ramp);
    // An amplitude of 0 is no error for the command: it opens its window with an unchanged copy.
    m_Texts.assign({"0 0.3"});
    CVYFrame* n3 = Run(f, EVYCmd::ToolDataNoise);
    ASSERT_NE(n3, nullptr);
    EXPECT_EQ(Pixels(n3), ramp);
    CVYFrame* zeros = Image("z", 2, 2, {0, 0, 0, 0});
    const int windows = VY().GetFrameCount();
    m_Boxes.clear();
    // A single number is read as the wanted ratio of signal to noise. An image of zeros has no
    // signal, so no noise level can reach it.
    m_Texts.assign({"10"});
    Run(zeros, EVYCmd::ToolDataNoise);
    EXPECT_EQ(VY().GetFrameCount(), windows);
    EXPECT_TRUE(Shown("Specified SNR is not achievable."));
    // An amplitude beyond the float range (or no number) would turn every pixel into inf or NaN:
    // refused before any window is made, the image unchanged.
    for (const char* bad : {"inf 1", "1e308 1", "nan 0.3", "12.7 inf"}) {
        // Adds the answer to the failure messages of this round.
        SCOPED_TRACE(bad);
        m_Boxes.clear();
        m_Texts.assign({bad});
        const int before = VY().GetFrameCount();
        Run(f, EVYCmd::ToolDataNoise);
        EXPECT_EQ(VY().GetFrameCount(), before);
        EXPECT_TRUE(Shown("Wrong parameters"));
        EXPECT_EQ(Pixels(f), ramp);
    }
}

TEST_F(VYTool, DataFindLocalExtrema)
{
    // Distinct values; the top-left pixel is the smallest so it never competes.
    const int W = 40, H = 30;
    CVYFrame* f = VY().CreateFrame("x", W, H, 0);
    float* p = f->m_FltImg.Data();
    // 7919 has no common factor with 1200, so the products run through all 1200 remainders and no
    // two pixels are equal. Adding 1 keeps 0 free for the corner.
    for (int i = 0; i < W * H; ++i)
        p[i] = static_cast<float>((i * 7919) % (W * H)) + 1;
    p[0] = 0;
    f->m_FltImg.FloatDataChanged();
    f->UpdateDisp(true, 1);
    // This shape tells the two outcomes apart: a refusal leaves it in place, and a successful run
    // replaces it with its own text and markers.
    f->m_DispMgr.AddRect(CRect<double>(1, 1, 5, 5), QOR::SColor(1, 2, 3), true);
    m_Boxes.clear();
    for (const char* bad : {"1", "1 5 0", "1 0"}) {
        m_Texts.assign({bad});
        Run(f, EVYCmd::ToolDataFindExtrema);
        EXPECT_TRUE(Shown("Wrong parameters")) << bad;
        EXPECT_EQ(f->m_DispMgr.GetCount(), 1) << bad;
    }
    // The second run must end with the same number of shapes, so the markers of the first may not
    // pile up.
    for (int run = 0; run < 2; ++run) {
        m_Texts.assign({"1 3 3"});
        Run(f, EVYCmd::ToolDataFindExtrema);
        std::vector<CPt2D<int>> want;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool top = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int u = x + dx, v = y + dy;
                        // Neighbours outside the image are skipped, so border pixels can be
                        // extrema too. The radius is 1 in both directions, which matches the 3 x 3
                        // window asked for.
                        if (u >= 0 && v >= 0 && u < W && v < H && p[v * W + u] > p[y * W + x])
                            top = false;
                    }
                if (top)
                    want.push_back(CPt2D<int>(x, y));
            }
        // One marker for each extremum plus the text, which comes first at index 0.
        ASSERT_EQ(f->m_DispMgr.GetCount(), int(want.size()) + 1);
        wxString text;
        ASSERT_TRUE(f->m_DispMgr.GetText(0, &text));
        EXPECT_TRUE(text.StartsWith(wxString::Format("%d extrema\nTime: ", int(want.size())))) << text;
        for (size_t i = 0; i < want.size(); ++i) {
            const QOR::CRect<double> box = f->m_DispMgr.GetPtr(int(i) + 1)->BoundingRect();
            // Markers follow the text in row order, as the search above collects them, and are
            // centred on their pixel.
            EXPECT_DOUBLE_EQ((box.left + box.right) / 2, want[i].x) << i;
            EXPECT_DOUBLE_EQ((box.top + box.bottom) / 2, want[i].y) << i;
        }
    }

    // Radius 30 on two separated bumps: one marker on each top.
    CVYFrame* g = VY().CreateFrame("g", 120, 60, 0);
    float* q = g->m_FltImg.Data();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            q[y * 120 + x] = static_cast<float>(std::exp(-((x - 25) * (x - 25) + (y - 30) * (y - 30)) / 200.0) +
                                                2 * std::exp(-((x - 90) * (x - 90) + (y - 28) * (y - 28)) / 200.0));
    g->m_FltImg.FloatDataChanged();
    g->UpdateDisp(true, 1);
    // The tops are 65 columns apart, so neither lies within 30 pixels of the other, though one is
    // twice as high.
    m_Texts.assign({"1 30"});
    Run(g, EVYCmd::ToolDataFindExtrema);
    ASSERT_EQ(g->m_DispMgr.GetCount(), 3);
    const QOR::CRect<double> a = g->m_DispMgr.GetPtr(1)->BoundingRect();
    const QOR::CRect<double> b = g->m_DispMgr.GetPtr(2)->BoundingRect();
    // The top at row 28 comes before the one at row 30, in the same row order as above.
    EXPECT_DOUBLE_EQ((a.left + a.right) / 2, 90);
    EXPECT_DOUBLE_EQ((a.top + a.bottom) / 2, 28);
    EXPECT_DOUBLE_EQ((b.left + b.right) / 2, 25);
    EXPECT_DOUBLE_EQ((b.top + b.bottom) / 2, 30);
}

TEST_F(VYTool, Filters)
{
    const int W = 7, H = 6;
    CVYFrame* f = VY().CreateFrame("src", W, H, 0);
    float* p = f->m_FltImg.Data();
    // With 42 pixels all remainders from 0 to 16 occur, so the source range is 0..16. The sharpen
    // checks below depend on it.
    for (int i = 0; i < W * H; ++i)
        p[i] = static_cast<float>((i * 13) % 17);
    f->m_FltImg.FloatDataChanged();
    f->UpdateDisp(true, 1);
    const std::vector<float> src = Pixels(f);
    auto at = [&](int x, int y) { return src[size_t(y * W + x)]; };
    // Closes a result after use, to keep the loop over the filters from piling up windows.
    auto close = [&](CVYFrame* r) {
        r->MarkSaved();
        r->Close(true);
        Pump();
    };

    // Refused sizes open no window.
    for (auto [id, answer] : {std::pair{EVYCmd::ToolFilterMean, "5"},
                              {EVYCmd::ToolFilterMean, "3 3 0"},
                              {EVYCmd::ToolFilterMean, "3 3 101"},
                              {EVYCmd::ToolFilterMean, "32 3"},
                              {EVYCmd::ToolFilterMedian, "32 3"},
                              {EVYCmd::ToolFilterGauss, "0"}}) {
        // The same message is expected in each round, so the record starts empty.
        m_Boxes.clear();
        m_Texts.assign({answer});
        EXPECT_EQ(Run(f, id), nullptr) << id << " " << answer;
        EXPECT_TRUE(Shown("Wrong parameters")) << id << " " << answer;
    }

    // Mean, median and sharpen against direct 3 x 3 computations away from the border.
    m_Texts.assign({"3 3"});
    CVYFrame* mean = Run(f, EVYCmd::ToolFilterMean);
    ASSERT_NE(mean, nullptr);
    EXPECT_EQ(mean->GetTitle(), "srcMean");
    EXPECT_TRUE(HasTimeText(mean));
    // The window of 5 is checked by its title; the run with 3 that follows is the one compared
    // with the direct computation.
    m_Texts.assign({"5"});
    CVYFrame* median = Run(f, EVYCmd::ToolFilterMedian);
    ASSERT_NE(median, nullptr);
    EXPECT_EQ(median->GetTitle(), "srcMedian");
    m_Texts.assign({"3"});
    median = Run(f, EVYCmd::ToolFilterMedian);
    ASSERT_NE(median, nullptr);
    CVYFrame* sharp = Run(f, EVYCmd::ToolFilterSharpen);
    ASSERT_NE(sharp, nullptr);
    // The nine weights add up to 3.8 - 4 * 0.2 - 4 * 0.5 = 1, so a flat area keeps its value.
    const float kMask[9] = {-0.2f, -0.5f, -0.2f, -0.5f, 3.8f, -0.5f, -0.2f, -0.5f, -0.2f};
    // The outermost pixels are left out, as their 3 x 3 window would reach past the image.
    for (int y = 1; y + 1 < H; ++y)
        for (int x = 1; x + 1 < W; ++x) {
            std::vector<float> win;
            double sum = 0, conv = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    win.push_back(at(x + dx, y + dy));
                    sum += at(x + dx, y + dy);
                    conv += kMask[(dy + 1) * 3 + dx + 1] * at(x + dx, y + dy);
                }
            // Puts the fifth of the nine values in its sorted place, which is the median. It
            // reorders the window, which no longer matters since the sums are already made.
            std::nth_element(win.begin(), win.begin() + 4, win.end());
            EXPECT_NEAR(Pixels(mean)[size_t(y * W + x)], sum / 9, 1e-4) << x << " " << y;
            EXPECT_EQ(Pixels(median)[size_t(y * W + x)], win[4]) << x << " " << y;
            // Sharpening overshoots at steps, so the result is held to the source's own range of
            // 0..16. The loop after this one checks that for the border pixels too.
            EXPECT_NEAR(Pixels(sharp)[size_t(y * W + x)], std::clamp(conv, 0.0, 16.0), 1e-4) << x << " " << y;
        }
    for (float v : Pixels(sharp)) {
        EXPECT_GE(v, 0.f);
        EXPECT_LE(v, 16.f);
    }

    // A weight of all ones gives the plain mean away from the border.
    CVYFrame* ones = Image("ones", W, H, {});
    std::fill(ones->m_FltImg.Data(), ones->m_FltImg.Data() + W * H, 1.0f);
    ones->m_FltImg.FloatDataChanged();
    m_Texts.assign({"3 3"});
    // The image is picked first and the weight second. Both have the same size here.
    CVYFrame* weighted = Picked(f, EVYCmd::ToolFilterMeanWithWeight, {f, ones});
    ASSERT_NE(weighted, nullptr);
    for (int y = 1; y + 1 < H; ++y)
        for (int x = 1; x + 1 < W; ++x)
            EXPECT_NEAR(Pixels(weighted)[size_t(y * W + x)], Pixels(mean)[size_t(y * W + x)], 1e-4);

    // Constant images: variance 0, Gauss and sharpen keep the value, Sobel 0 with its frame.
    CVYFrame* flat = Image("flat", 5, 5, {});
    std::fill(flat->m_FltImg.Data(), flat->m_FltImg.Data() + 25, 6.0f);
    flat->m_FltImg.FloatDataChanged();
    m_Texts.assign({"3"});
    for (auto [id, want] : {std::pair{EVYCmd::ToolFilterVariance, 0.0f},
                            {EVYCmd::ToolFilterGauss, 6.0f},
                            {EVYCmd::ToolFilterSobel, 0.0f},
                            {EVYCmd::ToolFilterSharpen, 6.0f}}) {
        // Set again in each round, because a filter that asks nothing leaves its answer in the
        // queue.
        m_Texts.assign({"3"});
        CVYFrame* r = Run(flat, id);
        ASSERT_NE(r, nullptr) << id;
        for (float v : Pixels(r))
            EXPECT_NEAR(v, want, 1e-4) << id;
        close(r);
    }

    // Sobel of a vertical unit step: 4 on the two columns beside it, no colour planes.
    CVYFrame* step = Image("step", 6, 4, {});
    for (int i = 0; i < 24; ++i)
        step->m_FltImg.Data()[i] = i % 6 >= 3 ? 1.0f : 0.0f;
    step->m_FltImg.FloatDataChanged();
    CVYFrame* sobel = Run(step, EVYCmd::ToolFilterSobel);
    ASSERT_NE(sobel, nullptr);
    EXPECT_FALSE(sobel->m_FltImg.HasTrueColor());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inner = y > 0 && y < 3 && (x == 2 || x == 3);
            // The Sobel column weights 1, 2 and 1 add up to 4 for a step of 1. The centre
            // difference spans three columns, so the step between columns 2 and 3 shows in both.
            // The outer frame stays 0.
            EXPECT_FLOAT_EQ(Pixels(sobel)[size_t(y * 6 + x)], inner ? 4.0f : 0.0f) << x << " " << y;
        }

    // Mosaic of a 10 x 10 rectangle in 3 x 3 blocks; the rectangle stays on the source.
    CVYFrame* big = VY().CreateFrame("big", 12, 12, 0);
    for (int i = 0; i < 144; ++i)
        big->m_FltImg.Data()[i] = static_cast<float>(i);
    big->m_FltImg.FloatDataChanged();
    big->UpdateDisp(true, 1);
    const std::vector<float> b0 = Pixels(big);
    m_Number = 3;
    // The source holds its own index in each pixel, so the average of a block shows exactly which
    // pixels went into it.
    DrawRect(big, EVYCmd::ToolFilterMosaic, CPt2D<double>(1, 1), CPt2D<double>(10, 10));  // the end pixel is inside
    CVYFrame* mosaic = VY().GetFramePtr(VY().GetFrameCount() - 1);
    ASSERT_EQ(mosaic->GetTitle(), "bigMosaic");
    EXPECT_EQ(big->m_DispMgr.GetCount(), 1);
    const std::vector<float> m = Pixels(mosaic);
    // The block grid starts at the drawn rectangle's corner; blocks at its far sides are cut.
    const QOR::CRect<double> box = big->m_DispMgr.GetPtr(0)->BoundingRect();
    // The limits are read back from the drawn shape, so the check holds even if a click was
    // rounded to a neighbouring pixel. They are cut at the image size of 12.
    const int l = int(box.left), t = int(box.top), r = std::min(int(box.right), 12), b = std::min(int(box.bottom), 12);
    // Makes sure that the rectangle is large enough for several blocks; otherwise the loop might
    // compare little more than untouched pixels.
    ASSERT_GE(r - l, 8);
    ASSERT_GE(b - t, 8);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            if (x < l || y < t || x >= r || y >= b) {
                EXPECT_EQ(m[size_t(y * 12 + x)], b0[size_t(y * 12 + x)]);
                continue;
            }
            // Integer division finds the corner of the block: a pixel 4 to the right of l gives 4
            // / 3 * 3 = 3, so its block starts at l + 3.
            const int bx = l + (x - l) / 3 * 3, by = t + (y - t) / 3 * 3;
            double sum = 0;
            int count = 0;
            for (int v = by; v < std::min(by + 3, b); ++v)
                for (int u = bx; u < std::min(bx + 3, r); ++u, ++count)
                    sum += b0[size_t(v * 12 + u)];
            // A block cut by the far side is averaged over the pixels it really has, so the sum is
            // divided by the count and not by 9.
            EXPECT_NEAR(m[size_t(y * 12 + x)], sum / count, 1e-3) << x << " " << y;
        }

    // sin/cos: constant phases come back wrapped; alternating 3.1 and -3.1 stays near +-pi.
    m_Number = 4;
    CVYFrame* phase = Image("ph", 4, 4, {});
    std::fill(phase->m_FltImg.Data(), phase->m_FltImg.Data() + 16, 4.0f);
    phase->m_FltImg.FloatDataChanged();
    CVYFrame* sc = Run(phase, EVYCmd::ToolFilterSinCos);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->GetTitle(), "ph_SinCos");
    for (float v : Pixels(sc))
        EXPECT_NEAR(v, 4.0 - 2 * std::acos(-1.0), 1e-5);
    for (int i = 0; i < 16; ++i)
        phase->m_FltImg.Data()[i] = i % 2 ? 3.1f : -3.1f;
    phase->m_FltImg.FloatDataChanged();
    sc = Run(phase, EVYCmd::ToolFilterSinCos);
    ASSERT_NE(sc, nullptr);
    for (float v : Pixels(sc))
        EXPECT_GT(std::fabs(v), 3.0f);
}

TEST_F(VYTool, Features)
{
    // Harris: a 2 x 2 checkerboard of 16-pixel squares has its one inner corner at (16, 16).
    CVYFrame* board = VY().CreateFrame("board", 32, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            board->m_FltImg.Data()[y * 32 + x] = ((x / 16) + (y / 16)) % 2 ? 255.0f : 0.0f;
    board->m_FltImg.FloatDataChanged();
    board->UpdateDisp(true, 1);
    // The earlier rectangle is centred on (3, 3) and would fail the position check below, so the
    // command has to remove it.
    board->m_DispMgr.AddRect(CRect<double>(1, 1, 5, 5), QOR::SColor(1, 2, 3), true);
    m_Texts.assign({"9 10000"});
    CVYFrame* strength = Run(board, EVYCmd::ToolFeatHarris);
    ASSERT_NE(strength, nullptr);
    EXPECT_EQ(strength->GetTitle(), "Corner strength");
    ASSERT_GE(board->m_DispMgr.GetCount(), 1);
    for (int i = 0; i < board->m_DispMgr.GetCount(); ++i) {
        const QOR::CRect<double> box = board->m_DispMgr.GetPtr(i)->BoundingRect();
        // The corner lies where four pixels meet, between 15 and 16, and the strength is smoothed,
        // hence the tolerance of 1.5.
        EXPECT_NEAR((box.left + box.right) / 2, 16, 1.5) << i;
        EXPECT_NEAR((box.top + box.bottom) / 2, 16, 1.5) << i;
    }

    // Sub-pixel edge points of a blurred step centred at x = 20.3 lie within 0.1 pixel of it.
    CVYFrame* step = VY().CreateFrame("step", 40, 20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            step->m_FltImg.Data()[y * 40 + x] = static_cast<float>(200 / (1 + std::exp(-(x - 20.3) / 1.5)));
    step->m_FltImg.FloatDataChanged();
    step->UpdateDisp(true, 1);
    m_Texts.assign({"100 1 5 1 5"});
    Run(step, EVYCmd::ToolFeatEdge1DXDirectionEdgePoints);
    // The time text and at least one edge point. Without the lower bound the loop below could pass
    // with nothing to check.
    ASSERT_GE(step->m_DispMgr.GetCount(), 2);
    EXPECT_TRUE(HasTimeText(step));
    for (int i = 0; i < step->m_DispMgr.GetCount(); ++i) {
        wxString text;
        // The text is no edge point and its place does not matter.
        if (step->m_DispMgr.GetText(i, &text))
            continue;
        const QOR::CRect<double> box = step->m_DispMgr.GetPtr(i)->BoundingRect();
        EXPECT_NEAR((box.left + box.right) / 2, 20.3, 0.1) << i;
    }

    // Curvature of a paraboloid: equal positive values in both windows away from the border.
    CVYFrame* bowl = VY().CreateFrame("bowl", 30, 30, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            bowl->m_FltImg.Data()[y * 30 + x] = static_cast<float>((x - 15) * (x - 15) + (y - 15) * (y - 15));
    bowl->m_FltImg.FloatDataChanged();
    m_Number = 2;
    const int before = VY().GetFrameCount();
    // The command opens two windows and Run would return the last one alone, so the count is kept
    // here and both are fetched by index.
    MenuCommand(bowl, EVYCmd::ToolFeatCurvature);
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), before + 2);
    CVYFrame* lo = VY().GetFramePtr(before);
    CVYFrame* hi = VY().GetFramePtr(before + 1);
    EXPECT_EQ(lo->GetTitle(), "Min curvature");
    EXPECT_EQ(hi->GetTitle(), "Max curvature");
    const float centre = lo->m_FltImg.Data()[15 * 30 + 15];
    EXPECT_GT(centre, 0.f);
    for (int y = 8; y < 22; ++y)
        for (int x = 8; x < 22; ++x) {
            // The tolerance is relative to the value at the centre, so the test does not depend on
            // the scale of the curvature.
            EXPECT_NEAR(lo->m_FltImg.Data()[y * 30 + x], centre, 1e-3 * centre) << x << " " << y;
            EXPECT_NEAR(hi->m_FltImg.Data()[y * 30 + x], centre, 1e-3 * centre) << x << " " << y;
        }

    // Canny and Shen-Castan edge maps of a disc: edge pixels only near its rim.
    CVYFrame* disc = VY().CreateFrame("disc", 48, 48, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            disc->m_FltImg.Data()[y * 48 + x] = (x - 24) * (x - 24) + (y - 24) * (y - 24) <= 144 ? 200.0f : 0.0f;
    disc->m_FltImg.FloatDataChanged();
    // The two edge filters share one check. Their answers differ in the last number, which is a
    // whole size for the one and a fraction for the other.
    for (auto [id, answer, title] : {std::tuple{EVYCmd::ToolFeatEdge2DCannyEdge, "20 50 5", "Canny edge"}, {EVYCmd::ToolFeatEdge2DShenCastanEdge, "20 50 0.5", "Shen-Castan edge"}}) {
        m_Texts.assign({answer});
        CVYFrame* edges = Run(disc, id);
        ASSERT_NE(edges, nullptr) << id;
        EXPECT_EQ(edges->GetTitle(), title);
        EXPECT_TRUE(HasTimeText(edges));
        int marked = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (edges->m_FltImg.Data()[y * 48 + x] != 0) {
                    ++marked;
                    // The disc has a radius of 12 pixels. Smoothing may move an edge a little, so
                    // marks within 3 pixels of the rim are accepted.
                    EXPECT_NEAR(std::hypot(x - 24, y - 24), 12, 3) << id << " " << x << " " << y;
                }
        // The rim is about 2 * pi * 12 = 75 pixels long, so an empty or mostly broken edge map
        // fails here.
        EXPECT_GT(marked, 30) << id;
    }
}
