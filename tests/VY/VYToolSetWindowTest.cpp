// Tool > Data manual set, masks and replace, the gamma, Wiener, threshold and transparency
// dialogs and the face commands, in windows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "Display/FltImg.h"
#include "MenuTable.h"
#include "Shape/ArcDisp.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "SettingFile.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellFixture.h"
#include "VY/Dlg_Gamma.h"
#include "VY/Dlg_Thre.h"
#include "VY/Dlg_Transpa.h"
#include "VY/Dlg_Wiener.h"
#include "VY/VYAdjust.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "VYTestSupport.h"

using QOR::CPt2D;
using QOR::CRect;

// Scripts the answers to text and folder prompts, so that a test can drive whole commands through
// menu ids, mouse clicks and dialog events without anyone at the screen. Each test builds its
// windows with Image, queues its answers, runs a command and compares the float plane with a model
// it computed itself. The queues are read while the command runs, so they have to be filled before
// it starts.
class VYToolSet : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        // Answers are handed out first in, first out. With the queue empty the prompt returns an
        // empty string, which the drawing commands take as giving up.
        prompts.text = [this](const wxString& message, const wxString& caption, const wxString&) {
            m_Asked.push_back(caption);
            (void)message;
            if (m_Texts.empty())
                return wxString();
            const wxString answer = m_Texts.front();
            m_Texts.pop_front();
            return answer;
        };
        prompts.folder = [this](const wxString&) {
            ++m_FoldersAsked;
            return m_Folder;
        };
        // The handlers capture this fixture, so the previous set is kept and put back in TearDown
        // before the fixture is destroyed.
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        // The face test installs a lambda that refers to its own local variables. Those are gone
        // once the test body returns, so the detector is dropped here first.
        SetVYFaceDetector(nullptr);
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }

    // Fills the plane row by row from value(x, y). Data() is written directly, so FloatDataChanged
    // has to follow the loop before UpdateDisp builds the picture from the new values.
    template <class F>
    CVYFrame* Image(const char* title, int w, int h, F value)
    {
        CVYFrame* f = VY().CreateFrame(title, w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                f->m_FltImg.Data()[y * w + x] = value(x, y);
        f->m_FltImg.FloatDataChanged();
        f->UpdateDisp(true, 1);
        Pump();
        return f;
    }
    // The answer is queued before the command because the prompt comes up inside it. A command
    // that asks nothing would leave the answer for the next prompt.
    void Run(CVYFrame* f, int id, const wxString& answer)
    {
        m_Texts.push_back(answer);
        MenuCommand(f, id);
        Pump();
    }
    // Runs a command that asks for two windows; the order of a and b decides their roles. The
    // result is the last window of the application if the count grew, and null if the command
    // worked in place.
    CVYFrame* Picked(CVYFrame* from, int id, CVYFrame* a, CVYFrame* b)
    {
        const int before = VY().GetFrameCount();
        MenuCommand(from, id);
        VY().SelectFrame(a);
        VY().SelectFrame(b);
        Pump();
        return VY().GetFrameCount() > before ? VY().GetFramePtr(VY().GetFrameCount() - 1) : nullptr;
    }
    // Draws with two clicks at opposite corners given in image coordinates. With a scale of 2 and
    // an image starting at view x 5, image x 10 becomes 5 + int(20.5) = 25. Adding 0.5 and
    // truncating rounds correctly only for coordinates that are not negative. A value prompt comes
    // up during these events, so its answer must already be queued.
    void DrawRect(CVYFrame* frame, int id, const CPt2D<double>& a, const CPt2D<double>& b)
    {
        MenuCommand(frame, id);
        CVYView* view = frame->m_pView;
        const CRect<int> rc = view->m_View.rcImage;
        const float s = view->m_View.fScale;
        auto at = [&](const CPt2D<double>& p) { return wxPoint(rc.left + int(p.x * s + 0.5), rc.top + int(p.y * s + 0.5)); };
        MouseMove(view, at(a));
        Click(view, at(a));
        MouseMove(view, at(b));
        Click(view, at(b));
        Pump();
    }
    // Returns a copy, so a plane saved before a command stays as it was. Comparing two such
    // vectors uses float equality: -0 equals 0, and a NaN differs even from itself.
    static std::vector<float> Pixels(CVYFrame* f)
    {
        return std::vector<float>(f->m_FltImg.Data(), f->m_FltImg.Data() + f->m_FltImg.Width() * f->m_FltImg.Height());
    }
    // Looks through every box recorded so far, not just the last. A test that expects the same
    // message again has to clear m_Boxes first, or an older box would satisfy it.
    bool Shown(const wxString& text, const wxString& caption) const
    {
        for (const SShownBox& box : m_Boxes)
            if (box.message == text && box.caption == caption)
                return true;
        return false;
    }
    // SetValue moves the slider without sending an event, so the scroll event is built by hand and
    // given to the dialog. The handler has finished when this returns.
    static void Scroll(wxWindow* dialog, wxSlider* slider, int value)
    {
        slider->SetValue(value);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value);
        event.SetEventObject(slider);
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    static void Button(wxWindow* dialog, int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    // As with the slider, SetValue alone does not notify the dialog. The box is set first, so a
    // handler finds the same state in the control and in the event.
    static void Check(wxWindow* dialog, wxCheckBox* box, bool on)
    {
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(on);
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    // The picture's colour at (x, y).
    static QOR::SColor Shows(CVYFrame* f, int x, int y)
    {
        const QOR::SDispPicture* p = f->m_FltImg.GetwxImage();
        // Three bytes per pixel and no padding between rows: in a picture 40 wide, (20, 10) starts
        // at byte (10 * 40 + 20) * 3 = 1260.
        const unsigned char* c = p->rgb.data() + (size_t(y) * p->width + x) * 3;
        return QOR::SColor(c[0], c[1], c[2]);
    }

    // Captions of the text prompts in the order they came up, so back() is the caption of the
    // latest one.
    std::vector<wxString> m_Asked;
    std::deque<wxString> m_Texts;
    wxString m_Folder;
    // Counts the folder prompts, which lets a test tell a remembered folder from one that was
    // asked for again.
    int m_FoldersAsked = 0;
    SVYPromptHandlers m_Old;
};

TEST_F(VYToolSet, ValueFormsOfSetReplaceAndMasks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CVYFrame* f = Image("set", 60, 40, [](int x, int y) { return float((x + y) % 7 * 10); });
    // A near miss for the later replace of 30: the float spacing there is about 0.000002, so
    // 30.0001 is a different number. The next line plants a negative zero, which does compare
    // equal to 0.
    f->m_FltImg.Data()[2 * 60 + 2] = 30.0001f;
    f->m_FltImg.Data()[3 * 60 + 3] = -0.0f;
    // The model of the plane. It is changed alongside each command below and compared as a whole,
    // so a stray write to another pixel is noticed too.
    std::vector<float> expect = Pixels(f);

    // Set pixel value: a table of answers; the pixels outside the image refused.
    struct SPixel {
        const char* answer;
        int x, y;
        float value;
    };
    // The answer is x, y, value. Without a value the pixel becomes 0: (5, 5) held 10 % 7 * 10 = 30
    // before. A fourth number is ignored, since a colour needs three numbers after the position.
    const SPixel pixels[] = {{"20 34 2.3", 20, 34, 2.3f}, {"5 5", 5, 5, 0.0f}, {"0 0 1 2", 0, 0, 1.0f}};
    for (const SPixel& p : pixels) {
        Run(f, EVYCmd::ToolDataPixel, p.answer);
        expect[p.y * 60 + p.x] = p.value;
        ASSERT_EQ(Pixels(f), expect) << p.answer;
    }
    EXPECT_EQ(m_Asked.back(), "Set pixel value");
    // Each answer misses the 60 x 40 image by exactly one pixel: left of column 0, right of column
    // 59 and below row 39.
    for (const char* answer : {"-1 0 5", "60 0 5", "0 40 5"}) {
        m_Boxes.clear();
        Run(f, EVYCmd::ToolDataPixel, answer);
        EXPECT_TRUE(Shown("Wrong parameters", "Set pixel value")) << answer;
        EXPECT_EQ(Pixels(f), expect) << answer;
    }

    // Replace value: exactly 30 only; -0 counts as 0.
    Run(f, EVYCmd::ToolDataReplace, "30 5");
    for (float& v : expect)
        if (v == 30)
            v = 5;
    EXPECT_EQ(Pixels(f), expect);
    EXPECT_EQ(f->m_FltImg.Data()[2 * 60 + 2], 30.0001f);
    Run(f, EVYCmd::ToolDataReplace, "0 -4");
    // This pixel held -0, so it shows that the comparison is by value and not by bits.
    EXPECT_EQ(f->m_FltImg.Data()[3 * 60 + 3], -4.0f);
    for (float& v : expect)
        if (v == 0)
            v = -4;
    EXPECT_EQ(Pixels(f), expect);

    // Set rectangle with a value: one block of 7, the input shape gone.
    const int shapes = f->m_DispMgr.GetCount();
    m_Texts.push_back("7");
    DrawRect(f, EVYCmd::ToolDataManualSetRectangle, CPt2D<double>(10, 10), CPt2D<double>(20, 16));
    EXPECT_EQ(f->m_DispMgr.GetCount(), shapes);
    EXPECT_FALSE(f->m_Input.IsPending());
    // The bounds start inverted, so the first pixel found sets all four of them.
    int left = 60, right = -1, top = 40, bottom = -1, sevens = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (f->m_FltImg.Data()[y * 60 + x] == 7 && expect[y * 60 + x] != 7) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
                ++sevens;
            }
    // The corners pass through view pixels and back, so each edge may be off by one. The right and
    // bottom corners are exclusive: 10 to 20 covers columns 10 .. 19.
    EXPECT_NEAR(left, 10, 1);
    EXPECT_NEAR(right, 19, 1);
    EXPECT_NEAR(top, 10, 1);
    EXPECT_NEAR(bottom, 15, 1);
    int block = 0;  // every pixel of the block is 7, and nothing else changed
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            block += f->m_FltImg.Data()[y * 60 + x] == 7;
            expect[y * 60 + x] = 7;
        }
    // If nothing had been painted, the inverted bounds would skip the loop and leave block at 0,
    // while the right side gives -60 * -40 = 2400. The check therefore fails for an empty result
    // as well.
    EXPECT_EQ(block, (right - left + 1) * (bottom - top + 1));
    EXPECT_GT(sevens, 40);
    EXPECT_EQ(Pixels(f), expect);

    // Set mask value: mask pixels <= 0 select, NaN never; the mask window is unchanged.
    CVYFrame* src = Image("src", 8, 4, [](int x, int y) { return float(x + 10 * y); });
    // The mask repeats every four columns, so columns 1, 2, 5 and 6 are selected. NaN <= 0 is
    // false, which leaves columns 3 and 7 alone.
    const float maskValues[4] = {1, 0, -2, nan};
    CVYFrame* mask = Image("mask", 8, 4, [&](int x, int) { return maskValues[x % 4]; });
    const std::vector<float> maskBefore = Pixels(mask);
    m_Texts.push_back("27.7");
    // The first window picked is the target and the second is the mask. Null is expected because
    // the command changes the target in place and opens no window.
    EXPECT_EQ(Picked(mask, EVYCmd::ToolDataSetMask, src, mask), nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(src->m_FltImg.Data()[y * 8 + x], x % 4 == 1 || x % 4 == 2 ? 27.7f : float(x + 10 * y)) << x;
    // Compared by bytes, because the NaN pixels would make an ordinary comparison of the vectors
    // fail even when nothing changed.
    EXPECT_EQ(std::memcmp(Pixels(mask).data(), maskBefore.data(), maskBefore.size() * 4), 0);

    // Fill mask: a disc of mask -1 filled from its rim by inverse squared distances, in a new
    // window with the source unchanged; a mask above 0 everywhere gives an unchanged copy.
    auto scene = [](int x, int y) { return float(20 + 3 * x + 0.5 * y * y); };
    CVYFrame* smooth = Image("smooth", 30, 24, scene);
    // A disc of radius 4 around (14, 11). It may be asked about points outside the image, which
    // the neighbour search below relies on.
    auto inDisc = [](int x, int y) { return (x - 14) * (x - 14) + (y - 11) * (y - 11) <= 16; };
    CVYFrame* disc = Image("disc", 30, 24, [&](int x, int y) { return inDisc(x, y) ? -1.0f : 1.0f; });
    CVYFrame* filled = Picked(smooth, EVYCmd::ToolDataFillMask, smooth, disc);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->GetTitle(), "smooth");
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x) {
            if (!inDisc(x, y)) {
                ASSERT_EQ(filled->m_FltImg.Data()[y * 30 + x], scene(x, y));
                continue;
            }
            // Works out the expected value the slow way, over all rim pixels. For the centre (14,
            // 11), the rim pixel (19, 11) has the value 20 + 57 + 60.5 = 137.5 and the weight 1 /
            // 25.
            double sum = 0, weights = 0;
            for (int v = 0; v < 24; ++v)
                for (int u = 0; u < 30; ++u) {
                    if (inDisc(u, v))
                        continue;
                    bool rim = false;
                    // A pixel outside the disc belongs to the rim if one of its eight neighbours
                    // is inside, diagonal ones included.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            rim = rim || inDisc(u + dx, v + dy);
                    if (!rim)
                        continue;
                    // The divisor cannot be 0: (x, y) lies inside the disc and (u, v) outside it.
                    const double w = 1.0 / ((u - x) * (u - x) + (v - y) * (v - y));
                    sum += w * scene(u, v);
                    weights += w;
                }
            ASSERT_NEAR(filled->m_FltImg.Data()[y * 30 + x], sum / weights, 1e-3) << x << " " << y;
        }
    CVYFrame* ones = Image("ones", 30, 24, [](int, int) { return 1.0f; });
    CVYFrame* copy = Picked(smooth, EVYCmd::ToolDataFillMask, smooth, ones);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Pixels(copy), Pixels(smooth));
}

TEST_F(VYToolSet, DrawnShapesSetTheirRaster)
{
    // The input shape of each command is given exact geometry before the second run.
    CVYFrame* f = Image("r", 100, 40, [](int, int) { return -1.0f; });
    // One drawing command, the shape it is to finish with, and a test that says which pixels that
    // shape must set.
    struct SCase {
        int id;
        QOR::CShape* shape;
        std::function<bool(int, int)> inside;
    };
    // The circle is rastered around its rounded centre, (20, 11), while the radius keeps its
    // fraction. With 3.2 * 3.2 = 10.24, an offset of (3, 1) is inside at 10 and (3, 2) is outside
    // at 13.
    const long cx = std::lround(20.3), cy = std::lround(10.6);
    // The slanted side runs from (45, 2) to (30, 17), where x + y = 47. Pixels on that line belong
    // to the triangle.
    const std::vector<CPt2D<double>> triangle = {{30, 2}, {45, 2}, {30, 17}};
    // The corners round to (50, 20), (60, 20), (60, 30) and (50, 30), so the filled area is a
    // plain square with its edges included, although the outline is not closed.
    const std::vector<CPt2D<double>> square = {{50.2, 20}, {60, 19.8}, {60, 30}, {49.6, 30.4}};  // open outline
    // The cases also cover the limits: the line starts outside the image at x = -10 and sets just
    // columns 0 .. 5, and the circle of radius 0.4 still sets its centre pixel.
    const SCase cases[] = {
        {EVYCmd::ToolDataManualSetLine,
         new QOR::CLineDisp(QOR::CLine2D<double>(-10, 5, 5, 5), QOR::SColor(50, 250, 50), false),
         [](int x, int y) { return y == 5 && x <= 5; }},
        {EVYCmd::ToolDataManualSetCircle,
         new QOR::CCircleDisp(QOR::CCircle<double>(20.3, 10.6, 3.2), QOR::SColor(50, 250, 50), false),
         [&](int x, int y) { return float((x - cx) * (x - cx) + (y - cy) * (y - cy)) <= float(3.2 * 3.2); }},
        {EVYCmd::ToolDataManualSetCircle,
         new QOR::CCircleDisp(QOR::CCircle<double>(70, 3, 0.4), QOR::SColor(50, 250, 50), false),
         [](int x, int y) { return x == 70 && y == 3; }},
        {EVYCmd::ToolDataManualSetPolygon, new QOR::CPolyDisp(triangle, true, QOR::SColor(50, 250, 50), false),
         [](int x, int y) { return x >= 30 && y >= 2 && x + y <= 47; }},
        {EVYCmd::ToolDataManualSetFreeForm, new QOR::CPolyDisp(square, false, QOR::SColor(50, 250, 50), false),
         [](int x, int y) { return x >= 50 && x <= 60 && y >= 20 && y <= 30; }},
    };
    // Goes up by one per case, so the pixels of a shape differ from the -1 of the background and
    // from those of the cases before it.
    float value = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.id);
        // The first run only puts an input shape into the window and leaves it pending. Running
        // the same command again finishes it, which is when the value is asked for.
        MenuCommand(f, c.id);
        ASSERT_TRUE(f->m_Input.IsPending());
        EXPECT_EQ(f->m_pView->m_strMessage.AfterFirst('[').BeforeLast(']'), "Data");
        // Swaps the pending shape for the exact one at the same index, so the expected raster does
        // not depend on mouse positions or the view scale.
        f->m_DispMgr.Replace(f->m_Input.Index(), c.shape);
        const std::vector<float> before = Pixels(f);
        Run(f, c.id, wxString::Format("%g", value));
        EXPECT_EQ(m_Asked.back(), "Data");
        EXPECT_EQ(f->m_DispMgr.GetCount(), 0);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(f->m_FltImg.Data()[y * 100 + x], c.inside(x, y) ? value : before[y * 100 + x]) << x << " " << y;
        ++value;
    }
    // An empty answer ends the command with the input shape gone and nothing set.
    MenuCommand(f, EVYCmd::ToolDataManualSetRectangle);
    const std::vector<float> before = Pixels(f);
    // The rectangle covers real pixels, none of which is 0. An empty answer read as the value 0
    // would therefore show up in the comparison below.
    f->m_DispMgr.Replace(f->m_Input.Index(), new QOR::CRectDisp(CRect<double>(0, 0, 10, 10), QOR::SColor(50, 250, 50), false));
    Run(f, EVYCmd::ToolDataManualSetRectangle, "");
    EXPECT_EQ(f->m_DispMgr.GetCount(), 0);
    EXPECT_EQ(Pixels(f), before);
}

TEST_F(VYToolSet, ColourFormsRepaintTheShownPicture)
{
    // A 16-bit range shown with a colour table: every colour form turns the whole plane into the
    // displayed intensities with fixed limits 0 .. 255.
    CVYFrame* f = Image("c", 40, 30, [](int x, int y) { return float(x * 100 + y * 3); });
    f->m_FltImg.SetColorTable(0);
    // Read before the first colour command, because that command replaces the plane by the
    // intensities of the colours shown at that moment.
    const QOR::SColor grey = Shows(f, 20, 10);
    // Five numbers make the colour form: x, y, then red, green and blue.
    Run(f, EVYCmd::ToolDataPixel, "0 0 35 28 100");
    // The true-colour display may round a component by one.
    const QOR::SColor painted = Shows(f, 0, 0);
    EXPECT_NEAR(painted.r, 35, 1);
    EXPECT_NEAR(painted.g, 28, 1);
    EXPECT_NEAR(painted.b, 100, 1);
    EXPECT_TRUE(f->m_FltImg.HasTrueColor());
    EXPECT_EQ(f->m_FltImg.GetColorTable(), QOR::CFltImg::kTrueColor);
    EXPECT_EQ(f->m_FltImg.GetDisplayMode(), QOR::CFltImg::FixedLimits);
    float low = -1, high = -1;
    f->m_FltImg.GetDisplayLimit(&low, &high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 255.0f);
    // This pixel was not painted. It held 20 * 100 + 10 * 3 = 2030 and now holds the luminance of
    // the grey it was displayed with.
    EXPECT_EQ(f->m_FltImg.Data()[10 * 40 + 20], QOR::Luminance(grey.r, grey.g, grey.b));
    EXPECT_EQ(f->m_FltImg.Data()[0], QOR::Luminance(35, 28, 100));
    for (float v : Pixels(f))
        ASSERT_TRUE(v >= 0 && v <= 255);
    // Components keep their low 8 bits; replace compares shown colours.
    Run(f, EVYCmd::ToolDataPixel, "1 0 300 -1 0");
    const QOR::SColor cut = Shows(f, 1, 0);
    EXPECT_NEAR(cut.r, 44, 1);
    EXPECT_NEAR(cut.g, 255, 1);
    EXPECT_EQ(Shows(f, 0, 0), painted);
    // The search colour is the one read back from the picture, not 35 28 100: the display may
    // differ by one, and the replacement needs an exact match.
    Run(f, EVYCmd::ToolDataReplace, wxString::Format("%d %d %d 1 2 3", painted.r, painted.g, painted.b));
    EXPECT_EQ(Shows(f, 0, 0), QOR::SColor(1, 2, 3));
    EXPECT_EQ(Shows(f, 1, 0), cut);
    // A rectangle painted red.
    m_Texts.push_back("255 0 0");
    DrawRect(f, EVYCmd::ToolDataManualSetRectangle, CPt2D<double>(10, 10), CPt2D<double>(20, 16));
    EXPECT_NEAR(Shows(f, 15, 13).r, 255, 1);
    EXPECT_EQ(Shows(f, 15, 13).g, 0);
    EXPECT_EQ(f->m_FltImg.Data()[13 * 40 + 15], QOR::Luminance(255, 0, 0));

    // Set mask value in colour with a mask above 0 everywhere: nothing painted, still converted.
    CVYFrame* g = Image("g", 10, 10, [](int x, int) { return float(x * 1000); });
    CVYFrame* ones = Image("ones", 10, 10, [](int, int) { return 1.0f; });
    m_Texts.push_back("0 200 100");
    // The same window is both source and target here, and the mask selects no pixel of it.
    Picked(g, EVYCmd::ToolDataSetMask, g, ones);
    EXPECT_EQ(g->m_FltImg.GetDisplayMode(), QOR::CFltImg::FixedLimits);
    // The largest value, 9000 at x = 9, was shown as white and the 0 at x = 0 as black, so the
    // converted plane ends at 255 and 0.
    EXPECT_EQ(g->m_FltImg.Data()[9], 255.0f);
    EXPECT_EQ(g->m_FltImg.Data()[0], 0.0f);
    EXPECT_FALSE(g->m_FltImg.HasTrueColor());
}

TEST_F(VYToolSet, WienerDialogSharpensKeepsScaleAndCancels)
{
    // A point of 100 on 10, blurred by the Gaussian of the last alpha position (sum 1).
    const int W = 128, H = 96;
    // The blur uses the same alpha as slider position 50, so the dialog can undo it with a
    // matching filter.
    const float alpha = VYWienerAlpha(50);
    std::vector<float> psf(W * H);
    VYWienerPSF(alpha, W, H, psf.data());
    double sum = 0;
    for (float v : psf)
        sum += v;
    // The PSF has its centre at index 0 and wraps around the edges. Pixel (60, 40) therefore reads
    // index 0, and x = 0 reads column 68. Adding W and H before the remainder keeps negative
    // offsets valid. Dividing by the sum spreads exactly 100 over the background of 10.
    auto blurred = [&](int x, int y) { return float(10 + 100 * psf[((y - 40 + H) % H) * W + (x - 60 + W) % W] / sum); };
    CVYFrame* f = Image("w", W, H, blurred);
    // Set to something other than the Linear mode the preview switches to, so that the restoring
    // on Cancel can be seen.
    f->m_FltImg.SetDisplayMode(QOR::CFltImg::FixedLimits);
    const std::vector<float> before = Pixels(f);
    const float peak = before[40 * W + 60];
    // Makes sure the blur really flattened the point; otherwise the demand for twice the peak
    // further down would mean little.
    ASSERT_LT(peak, 40.0f);
    {
        Dlg_Wiener dialog(f);
        EXPECT_EQ(dialog.GetTitle(), "Filter Wiener");
        EXPECT_EQ(dialog.m_pAlphaText->GetLabel(), "Alpha 0.00");
        EXPECT_EQ(dialog.m_pSNRText->GetLabel(), "SNR 1000");
        // NSR alone at alpha 0: the text changes, the plane stays.
        const std::pair<int, const char*> snr[] = {{45, "SNR 200"}, {41, "SNR 111.1"}, {40, "SNR 100"}, {-9, "SNR 2"}, {49, "SNR 1000"}};
        for (const auto& [position, text] : snr) {
            Scroll(&dialog, dialog.m_pNSRSlider, position);
            EXPECT_EQ(dialog.m_pSNRText->GetLabel(), text);
            EXPECT_FLOAT_EQ(dialog.GetNSRFromSlider(), VYWienerNSR(position));
        }
        EXPECT_EQ(Pixels(f), before);
        Scroll(&dialog, dialog.m_pAlphaSlider, 50);
        EXPECT_EQ(dialog.m_pAlphaText->GetLabel(), "Alpha 0.010");
        EXPECT_EQ(f->m_FltImg.GetDisplayMode(), QOR::CFltImg::Linear);
        const std::vector<float> sharp = Pixels(f);
        EXPECT_GT(sharp[40 * W + 60], 2 * peak);
        // The maximum has to stay at (60, 40): a filter with its origin in the wrong place would
        // sharpen the point but also move it.
        EXPECT_EQ(std::max_element(sharp.begin(), sharp.end()) - sharp.begin(), 40 * W + 60);
        EXPECT_NEAR(sharp[5 * W + 5], 10.0f, 0.5f);  // the background keeps its level
        // Back to 0: the saved plane.
        Scroll(&dialog, dialog.m_pAlphaSlider, 0);
        EXPECT_EQ(Pixels(f), before);
        // Leaves a changed preview in the window, so that Cancel has something to undo.
        Scroll(&dialog, dialog.m_pAlphaSlider, 30);
        EXPECT_NE(Pixels(f), before);
        Button(&dialog, wxID_CANCEL);
        EXPECT_EQ(Pixels(f), before);
        EXPECT_EQ(f->m_FltImg.GetDisplayMode(), QOR::CFltImg::FixedLimits);
    }
    // An NSR event after an alpha change it did not report still filters with that alpha.
    {
        Dlg_Wiener dialog(f);
        Scroll(&dialog, dialog.m_pAlphaSlider, 50);
        const std::vector<float> sharp = Pixels(f);
        // Cancel puts the blurred plane back, so the second dialog starts from the same data as
        // the first.
        Button(&dialog, wxID_CANCEL);
        Dlg_Wiener again(f);
        // Moves the slider without an event. The NSR event that follows must take alpha from the
        // control itself, not from a value remembered at the last alpha event.
        again.m_pAlphaSlider->SetValue(50);
        Scroll(&again, again.m_pNSRSlider, 49);
        EXPECT_EQ(Pixels(f), sharp);
        Button(&again, wxID_CANCEL);
    }
    // A constant image stays that constant; OK keeps the result.
    CVYFrame* flat = Image("flat", 64, 48, [](int, int) { return 42.0f; });
    Dlg_Wiener dialog(flat);
    // The lowest SNR of 2 is the hard case. A plain Wiener filter would scale the mean by 1 / (1 +
    // 0.5) and turn 42 into 28, so the mean has to be kept separately.
    Scroll(&dialog, dialog.m_pNSRSlider, -9);
    Scroll(&dialog, dialog.m_pAlphaSlider, 17);
    for (float v : Pixels(flat))
        ASSERT_NEAR(v, 42.0f, 1e-3);
    Button(&dialog, wxID_OK);
    EXPECT_EQ(flat->m_FltImg.GetDisplayMode(), QOR::CFltImg::Linear);
}

TEST_F(VYToolSet, GammaDialogPreviewsAppliesAndCleansUp)
{
    // Grey image: the preview is a colour table, OK bends the data and puts the table back.
    CVYFrame* f = Image("g", 40, 30, [](int x, int y) { return float(x * 6 + y); });
    f->m_FltImg.SetColorTable(3);
    // A shape of the window's own. Closing the dialog has to remove the curve it added and leave
    // this one in place.
    f->m_DispMgr.AddRect(CRect<int>(1, 1, 5, 5), QOR::SColor(1, 2, 3), true);
    const int shapes = f->m_DispMgr.GetCount();
    // Works on a copy, so the window keeps its data while the expected result is computed without
    // the dialog.
    QOR::CFltImg expected = f->m_FltImg;
    expected.Gamma(4.8);
    {
        Dlg_Gamma dialog(f);
        EXPECT_EQ(dialog.GetTitle(), "Gamma transform");
        EXPECT_FALSE(dialog.m_pMode->IsEnabled());
        EXPECT_EQ(f->m_FltImg.GetColorTable(), 0);
        ASSERT_EQ(f->m_DispMgr.GetCount(), shapes + 1);
        // The curve is appended as a single group, so its index equals the count of shapes before
        // the dialog opened.
        auto* group = dynamic_cast<QOR::CGroupDisp*>(f->m_DispMgr.GetPtr(shapes));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetCount(), 51);
        const std::vector<float> data = Pixels(f);
        Scroll(&dialog, dialog.m_pSlider[0], 20);
        EXPECT_EQ(dialog.m_pValue[0]->GetLabel(), "4.8");
        // For a grey image only the colour table bends while the slider moves; the data waits for
        // OK.
        EXPECT_EQ(Pixels(f), data);
        QOR::SColor table[256];
        VYGammaTable(4.8, table);
        ASSERT_EQ(f->m_FltImg.CustomTable().size(), 256u);
        EXPECT_EQ(f->m_FltImg.CustomTable()[200], table[200]);
        Button(&dialog, wxID_OK);
        EXPECT_EQ(Pixels(f), std::vector<float>(expected.Data(), expected.Data() + 40 * 30));
        EXPECT_EQ(f->m_FltImg.GetColorTable(), 3);
        EXPECT_EQ(f->m_DispMgr.GetCount(), shapes);
        EXPECT_EQ(f->m_DispMgr.GetPtr(shapes - 1)->GetColor(), QOR::SColor(1, 2, 3));
    }

    // True colour: intensity and RGB previews from the backup; Cancel restores it.
    QOR::Test::TempFolder folder;
    const wxString a = WritePicture(folder, "a.png", 20, 12);
    const wxString b = WritePicture(folder, "b.png", 20, 12);
    const wxString c = WritePicture(folder, "c.png", 20, 12);
    CVYFrame* t = VY().CreateFrame("t", 0, 0, 0);
    for (const wxString& path : {a, b, c})
        t->m_ImgBatch.Add(path);
    // The middle entry is chosen so that the batch run at the end has to come back to it rather
    // than stop on the first or last picture.
    t->m_ImgBatch.SetSel(1);
    t->UpdateDisp(true, 2);
    ASSERT_TRUE(t->m_FltImg.HasTrueColor());
    const std::vector<float> original = Pixels(t);
    {
        Dlg_Gamma dialog(t);
        EXPECT_TRUE(dialog.m_pMode->IsEnabled());
        QOR::CFltImg dark = t->m_FltImg;
        dark.Gamma(0.2);
        Scroll(&dialog, dialog.m_pSlider[0], -20);
        // A true-colour picture is previewed in the plane itself, unlike the grey one. 240 is 20 *
        // 12 pixels.
        EXPECT_EQ(Pixels(t), std::vector<float>(dark.Data(), dark.Data() + 240));
        Button(&dialog, 4);  // RGB mode
        EXPECT_TRUE(dialog.m_bRGBMode);
        EXPECT_EQ(dialog.m_pMode->GetLabel(), "Intensity mode");
        EXPECT_EQ(dialog.m_pSlider[0]->GetValue(), 1);
        // Switching modes starts again from the saved picture with the sliders at 1, the neutral
        // position, so the two modes do not add up.
        EXPECT_EQ(Pixels(t), original);
        EXPECT_EQ(t->m_FltImg.GetColorTable(), QOR::CFltImg::kTrueColor);
        // Copied after the switch, when the window shows the original again. Taken earlier, it
        // would still contain the gamma of 0.2.
        QOR::CFltImg red = t->m_FltImg;
        red.Gamma(4.8, 1.0, 1.0);
        Scroll(&dialog, dialog.m_pSlider[1], 20);
        EXPECT_EQ(dialog.m_pValue[1]->GetLabel(), "Red 4.8");
        EXPECT_EQ(Pixels(t), std::vector<float>(red.Data(), red.Data() + 240));
        Button(&dialog, wxID_CANCEL);
        EXPECT_EQ(Pixels(t), original);
        EXPECT_EQ(t->m_DispMgr.GetCount(), 0);
    }
    // The batch: every entry bent and written to the chosen folder, the window's entry shown
    // again from its own file, the curve gone.
    QOR::Test::TempFolder out;
    m_Folder = wxString(out.path.string());
    {
        Dlg_Gamma dialog(t);
        Scroll(&dialog, dialog.m_pSlider[0], 20);
        // Both answers must be waiting before OK is pressed, as the questions come up while the
        // button event is handled. They lead to the batch run and to the folder in m_Folder.
        m_Answers = {wxYES, wxYES};
        Button(&dialog, wxID_OK);
    }
    EXPECT_TRUE(Shown("Apply gamma transformation to the batch?", "Gamma transform"));
    EXPECT_EQ(m_ProgressSteps.size(), 3u);
    EXPECT_EQ(t->m_ImgBatch.GetSel(), 1);
    EXPECT_EQ(Pixels(t), original);
    EXPECT_EQ(t->m_DispMgr.GetCount(), 0);
    QOR::CFltImg source, written;
    ASSERT_TRUE(source.Open(a.wc_str()));
    ASSERT_TRUE(written.Open(out.WPath("a.png").c_str()));
    source.Gamma(4.8);
    ASSERT_EQ(written.Width(), 20);
    // The written file went through 8-bit storage while the expected values are floats, hence the
    // tolerance.
    for (int i = 0; i < 240; ++i)
        ASSERT_NEAR(written.Data()[i], source.Data()[i], 1.5) << i;
    // A copy written without the gamma would not be lower by this much.
    EXPECT_LT(written.Data()[100], original[100] - 5);
    EXPECT_TRUE(wxFileName::FileExists(wxString(out.Path("c.png").string())));
}

TEST_F(VYToolSet, ThresholdDialogPreviewsBakesAndCloses)
{
    CVYFrame* f = Image("t", 32, 8, [](int x, int) { return float(x * 8); });
    f->m_FltImg.SetColorTable(0);
    std::vector<int> level(32);
    // Takes the display level of each column with the grey table, since the dialog compares these
    // levels with the threshold and not the data, which ends at 31 * 8 = 248.
    for (int x = 0; x < 32; ++x)
        level[x] = Shows(f, x, 0).r;
    // A table other than grey, so that the return to table 0 after OK is a real change.
    f->m_FltImg.SetColorTable(5);
    Dlg_Thre* dialog = Dlg_Thre::Open(f);
    EXPECT_EQ(f->m_pDlgThre, dialog);
    EXPECT_EQ(Dlg_Thre::Open(f), dialog);  // one dialog per window
    EXPECT_EQ(dialog->GetTitle(), "Threshold (Manual)");
    EXPECT_EQ(f->m_FltImg.GetColorTable(), QOR::CFltImg::kCustomTable);
    // The dialog opens with threshold 128. The threshold itself counts as high: 127 gets the low
    // colour and 128 the high one.
    EXPECT_EQ(f->m_FltImg.CustomTable()[127], QOR::SColor(0, 0, 100));
    EXPECT_EQ(f->m_FltImg.CustomTable()[128], QOR::SColor(255, 150, 0));
    // At most one box ticked.
    Check(dialog, dialog->m_pPreserveHigh, true);
    // A ticked box keeps the grey levels on its side of the threshold, so entry 200 shows as 200
    // instead of the high colour.
    EXPECT_EQ(f->m_FltImg.CustomTable()[200], QOR::SColor(200, 200, 200));
    Check(dialog, dialog->m_pPreserveLow, true);
    EXPECT_FALSE(dialog->m_pPreserveHigh->GetValue());
    EXPECT_EQ(f->m_FltImg.CustomTable()[20], QOR::SColor(20, 20, 20));
    Check(dialog, dialog->m_pPreserveLow, false);
    Scroll(dialog, dialog->m_pSlider, 100);
    EXPECT_EQ(f->m_FltImg.CustomTable()[99], QOR::SColor(0, 0, 100));
    EXPECT_EQ(f->m_FltImg.CustomTable()[100], QOR::SColor(255, 150, 0));
    // OK without a box: 0 and 255 by display level, grey, auto-stretched, dialog gone.
    Button(dialog, wxID_OK);
    EXPECT_EQ(f->m_pDlgThre, nullptr);
    // With no box ticked the result has two values, split at 100 as set by the slider.
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(f->m_FltImg.Data()[x], level[x] >= 100 ? 255.0f : 0.0f) << x;
    EXPECT_EQ(f->m_FltImg.GetColorTable(), 0);
    EXPECT_FALSE(f->m_FltImg.HasTrueColor());
    EXPECT_EQ(f->m_FltImg.GetDisplayMode(), QOR::CFltImg::Linear);
    Pump();

    // Preserve high at threshold 0 keeps the levels and selects the saved table again.
    CVYFrame* g = Image("g", 32, 8, [](int x, int) { return float(x * 8); });
    g->m_FltImg.SetColorTable(4);
    // The pointer from the first part is no longer valid after OK, so it is set anew. This window
    // has the same data as the first, which is why level[] can be used again.
    dialog = Dlg_Thre::Open(g);
    Check(dialog, dialog->m_pPreserveHigh, true);
    // Every level is at or above 0, so preserving the high side keeps the whole picture.
    Scroll(dialog, dialog->m_pSlider, 0);
    Button(dialog, wxID_OK);
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(g->m_FltImg.Data()[x], QOR::Luminance(level[x], level[x], level[x])) << x;
    EXPECT_EQ(g->m_FltImg.GetColorTable(), 4);
    Pump();

    // A language switch retitles the open dialogs of every window.
    Dlg_Thre* other = Dlg_Thre::Open(f);
    dialog = Dlg_Thre::Open(g);
    // Both titles are overwritten first; otherwise a dialog that the language switch passed over
    // could not be told from one it retitled.
    dialog->SetTitle("old");
    other->SetTitle("other");
    m_ChoiceAnswers = {QOR::LangGerman};
    MenuCommand(g, EVYCmd::HelpLanguage);
    // Built from the text table after the switch, so it holds the words of the new language.
    const wxString title = MenuTextPlain(VY().m_Text[400]) + " (" + MenuTextPlain(VY().m_Text[401]) + ")";
    EXPECT_EQ(dialog->GetTitle(), title);
    EXPECT_EQ(other->GetTitle(), title);
    // The language is shared by the whole application. It is set back and the setting file deleted
    // so that later tests start in English; the error code keeps a missing file from throwing.
    App().SetLanguage(QOR::LangEnglish);
    std::error_code ignored;
    std::filesystem::remove(SettingFilePath(), ignored);
    Button(other, wxID_CANCEL);
    EXPECT_EQ(f->m_pDlgThre, nullptr);

    // Cancel restores the table; a new batch entry and File > Close close the dialog untouched.
    Button(dialog, wxID_CANCEL);
    EXPECT_EQ(g->m_FltImg.GetColorTable(), 4);
    EXPECT_EQ(g->m_pDlgThre, nullptr);
    Pump();
    QOR::Test::TempFolder folder;
    g->m_ImgBatch.Add(WritePicture(folder, "a.png", 10, 6));
    Dlg_Thre::Open(g);
    // Loads the 10 x 6 entry in place of the 32 x 8 image. The open dialog belongs to the old
    // picture and has to close without applying anything.
    g->UpdateDisp(true, 2);
    EXPECT_EQ(g->m_pDlgThre, nullptr);
    EXPECT_EQ(g->GetImageSize(), QOR::CSize2D<int>(10, 6));
    Pump();
    Dlg_Thre::Open(g);
    m_Answers = {wxNO};
    MenuCommand(g, EVYCmd::FileClose);
    // The window is read before Pump, since it may be gone once the pending events have run.
    EXPECT_EQ(g->m_pDlgThre, nullptr);
    Pump();
}

TEST_F(VYToolSet, WindowTransparencyFollowsCompositing)
{
    CVYFrame* f = Image("t", 8, 8, [](int x, int) { return float(x); });
    // Whether a window can be transparent depends on the platform, so the menu entry is compared
    // with what the window reports and not with a fixed answer.
    EXPECT_EQ(f->IsCommandEnabled(EVYCmd::ViewTransparency), f->CanSetTransparent());
    Dlg_Transpa dialog(f);
    EXPECT_EQ(dialog.GetTitle(), "Window transparency");
    EXPECT_EQ(dialog.m_pSlider->GetValue(), 255);
    // 0 is the transparent end and 255 is opaque. Cancel must bring the slider back to the opening
    // value.
    Scroll(&dialog, dialog.m_pSlider, 0);
    Button(&dialog, wxID_CANCEL);
    EXPECT_EQ(dialog.m_pSlider->GetValue(), 255);
}

TEST_F(VYToolSet, FaceCommandsOverTheDetector)
{
    // The library's detector finds nothing here: detection still clears and counts.
    CVYFrame* f = Image("faces", 80, 60, [](int x, int y) { return float(x + y); });
    f->m_DispMgr.AddRect(CRect<int>(1, 1, 3, 3), QOR::SColor(1, 1, 1), true);
    MenuCommand(f, EVYCmd::ToolFeatFaceDetect);
    // One shape is left, the text with the count: the rectangle added above was cleared even
    // though no face was found.
    ASSERT_EQ(f->m_DispMgr.GetCount(), 1);
    wxString text;
    EXPECT_TRUE(f->m_DispMgr.GetText(0, &text));
    EXPECT_EQ(text, "0 faces");

    // A detector of two faces: 68 landmarks for the first, 5 for the second; one descriptor each.
    std::vector<std::string> models;
    std::vector<std::vector<float>> descriptorOf = {{0, 0}, {3, 3}};
    // The lambda holds references to the local variables, so a later assignment to descriptorOf
    // takes effect without installing it again. Landmarks and descriptors may be null when a
    // command does not need them.
    SetVYFaceDetector([&](const float*, int, int, const CRect<int>&, std::vector<CRect<int>>* faces, const char* landmark,
                          const char* recognition, std::vector<std::vector<CPt2D<int>>>* landmarks,
                          std::vector<std::vector<float>>* descriptors) {
        models.push_back(std::string(landmark ? landmark : "") + "|" + (recognition ? recognition : ""));
        *faces = {CRect<int>(10, 10, 30, 40), CRect<int>(40, 5, 70, 35)};
        if (landmarks) {
            landmarks->assign(2, {});
            // Puts the points in rows of 20 inside the first face: point 0 at (10, 10) and point
            // 67 at (17, 13).
            for (int i = 0; i < 68; ++i)
                (*landmarks)[0].push_back(CPt2D<int>(10 + i % 20, 10 + i / 20));
            for (int i = 0; i < 5; ++i)
                (*landmarks)[1].push_back(CPt2D<int>(45 + i, 20));
        }
        if (descriptors)
            *descriptors = descriptorOf;
        return 2;
    });
    MenuCommand(f, EVYCmd::ToolFeatFaceDetect);
    // Two face rectangles followed by the text, which is why the count is read from index 2.
    ASSERT_EQ(f->m_DispMgr.GetCount(), 3);
    EXPECT_EQ(f->m_DispMgr.GetPtr(0)->GetColor(), QOR::SColor(255, 0, 0));
    EXPECT_FALSE(f->m_DispMgr.GetPtr(0)->IsDragEnabled());
    EXPECT_TRUE(f->m_DispMgr.GetText(2, &text));
    EXPECT_EQ(text, "2 faces");

    // Landmarks: the model is looked for in the folder; missing, the folder is forgotten.
    QOR::Test::TempFolder models68;
    VY().m_strFaceDir = wxString(models68.path.string());
    MenuCommand(f, EVYCmd::ToolFeatFaceLandmark);
    EXPECT_TRUE(Shown("Trained face model not found.", "Face landmark"));
    EXPECT_TRUE(VY().m_strFaceDir.empty());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the command looks for it.
    std::ofstream(models68.Path("shape_predictor_68_face_landmarks.dat")) << "model";
    m_Folder = wxString(models68.path.string());
    MenuCommand(f, EVYCmd::ToolFeatFaceLandmark);
    // Still one prompt after two runs: the first run had a folder set and just failed to find the
    // model, and only the second, with the folder forgotten, had to ask.
    EXPECT_EQ(m_FoldersAsked, 1);
    EXPECT_EQ(VY().m_strFaceDir, m_Folder);
    // Nine shapes for the face with 68 landmarks, five for the one with 5 landmarks, and the text
    // last.
    ASSERT_EQ(f->m_DispMgr.GetCount(), 9 + 5 + 1);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(f->m_DispMgr.GetPtr(i)->GetLineWidth(), 0);
        EXPECT_EQ(f->m_DispMgr.GetPtr(i)->GetColor(), QOR::SColor(0, 255, 0));
    }
    // Nothing follows the bar, as landmarks alone need no recognition model.
    EXPECT_EQ(models.back(), models68.Path("shape_predictor_68_face_landmarks.dat").string() + "|");

    // Recognition: an empty batch is refused; without the descriptor model the folder goes.
    m_Boxes.clear();
    MenuCommand(f, EVYCmd::ToolFeatFaceRecog);
    EXPECT_TRUE(Shown("Please load source images into a batch.", "Face recognition"));
    QOR::Test::TempFolder pictures;
    const wxString paths[3] = {WritePicture(pictures, "a.png", 80, 60), WritePicture(pictures, "b.png", 80, 60),
                               WritePicture(pictures, "c.png", 80, 60)};
    for (const wxString& p : paths)
        f->m_ImgBatch.Add(p);
    f->m_ImgBatch.SetSel(0);
    // Only one of the two models needed for recognition exists at this point, and that is not
    // enough for the command to start.
    std::ofstream(models68.Path("shape_predictor_5_face_landmarks.dat")) << "model";
    MenuCommand(f, EVYCmd::ToolFeatFaceRecog);
    EXPECT_TRUE(Shown("Trained face model not found.", "Face recognition"));
    EXPECT_TRUE(VY().m_strFaceDir.empty());
    std::ofstream(models68.Path("dlib_face_recognition_resnet_model_v1.dat")) << "model";
    // Beside the sources: no separate folder, overwrite yes. Two faces per image; the second
    // face of every image is the same person, the first faces another one.
    m_Answers = {wxNO, wxYES};
    // The two descriptors are sqrt(18), about 4.24, apart within a picture and identical from one
    // picture to the next, so the same two people have to be found in all three.
    descriptorOf = {{0, 0}, {3, 3}};
    MenuCommand(f, EVYCmd::ToolFeatFaceRecog);
    Pump();
    // Six steps for three pictures; the maximum of 5 is one less than the number of steps.
    EXPECT_EQ(m_ProgressSteps.size(), 6u);
    EXPECT_EQ(m_ProgressSteps.front().maximum, 5);
    EXPECT_EQ(m_ProgressSteps.front().title, "Face recognition");
    ASSERT_EQ(f->m_ImgBatch.GetCount(), 3);
    // The batch now lists the written shape files in place of the pictures, in the same order.
    EXPECT_TRUE(f->m_ImgBatch.GetAt(2).EndsWith("c.shp"));
    for (const char* name : {"a.shp", "b.shp", "c.shp"}) {
        QOR::CFltImg image;
        QOR::CDispMgr shapes;
        ASSERT_TRUE(QOR::OpenSHP(pictures.WPath(name).c_str(), &image, &shapes, false, nullptr)) << name;
        // Two shapes per face, with the person's number at indexes 1 and 3. The numbers have to
        // agree across the files, which shows that people are matched over the whole batch.
        ASSERT_EQ(shapes.GetCount(), 4) << name;
        wxString first, second;
        EXPECT_TRUE(shapes.GetText(1, &first));
        EXPECT_TRUE(shapes.GetText(3, &second));
        EXPECT_EQ(first, "1") << name;
        EXPECT_EQ(second, "2") << name;
        EXPECT_EQ(image.Width(), 80);
    }
    EXPECT_EQ(models.back(), models68.Path("shape_predictor_5_face_landmarks.dat").string() + "|" +
                                 models68.Path("dlib_face_recognition_resnet_model_v1.dat").string());
}
