// The CT, fitting, geometry and morphology commands in windows, each group in one window run
// through the command table with answered prompts.
#include <cmath>
#include <deque>
#include <filesystem>

#include <gtest/gtest.h>

#include "Shape/ArcDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/MeasureTool.h"
#include "Shape/RectDisp.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "VYTestSupport.h"

// Tests build small images from formulas, queue the prompt answers, send a menu command and then
// check the new window, the message boxes or the shapes left on the source. The handlers installed
// at set-up take answers from the front of the queues, so answers must be queued before the
// command and in the order its prompts appear. Run serves commands that need a menu event and
// perhaps picked windows, while Draw serves those that need clicks on the picture. Steps within a
// test build on the windows, shapes and stored settings of earlier steps, so moving one can change
// what later checks expect.
class VYToolGeomWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString&, const wxString& caption, const wxString& value) {
            // Records what the prompt offered before any answer is taken, so a test can read a
            // command's stored settings from the default of its next prompt.
            m_Defaults.push_back(caption + "|" + value);
            return Next(&m_Texts, wxString());
        };
        prompts.number = [this](const wxString&, const wxString&, const wxString&, long, long, long) {
            return Next(&m_Numbers, -1L);
        };
        prompts.folder = [this](const wxString&) { return Next(&m_Folders, wxString()); };
        // The handlers capture this, so the previous ones are kept and put back in TearDown before
        // the fixture goes away.
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    // Both arguments must give the same T, which is why the number handler passes -1L and not -1.
    // An empty queue yields none, so a prompt without a queued answer gets an empty text or -1.
    template <class T>
    static T Next(std::deque<T>* list, T none)
    {
        if (list->empty())
            return none;
        T v = list->front();
        list->pop_front();
        return v;
    }
    // A window of w x h with pixel (x, y) = value(x, y).
    template <class F>
    CVYFrame* Image(int w, int h, F value)
    {
        // The depth of 0 makes a flat picture whose pixels are in m_FltImg; the volume tests pass
        // a depth and fill m_Img3D instead.
        CVYFrame* f = VY().CreateFrame("src", w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                f->m_FltImg.Data()[y * w + x] = static_cast<float>(value(x, y));
        f->m_FltImg.FloatDataChanged();
        f->UpdateDisp(true, 1);
        return f;
    }
    CVYFrame* Run(CVYFrame* from, int id, std::initializer_list<CVYFrame*> picks = {})
    {
        // The count is taken before the command so that growth can be told afterwards. If a
        // command opens several windows, only the last is returned; null means that the number of
        // windows did not grow.
        const int before = VY().GetFrameCount();
        MenuCommand(from, id);
        // The picks follow the command and keep their order, which matters where the windows have
        // different roles, as with a source and its weight.
        for (CVYFrame* f : picks)
            VY().SelectFrame(f);
        Pump();
        return VY().GetFrameCount() > before ? VY().GetFramePtr(VY().GetFrameCount() - 1) : nullptr;
    }
    bool Shown(const wxString& text) const
    {
        for (const SShownBox& box : m_Boxes)
            if (box.message == text)
                return true;
        return false;
    }
    // Starts a two-pass shape command and clicks the picture points in order.
    void Draw(CVYFrame* frame, int id, std::initializer_list<QOR::CPt2D<double>> clicks)
    {
        MenuCommand(frame, id);
        CVYView* view = frame->m_pView;
        const QOR::CRect<int> rc = view->m_View.rcImage;
        const float s = view->m_View.fScale;
        for (const QOR::CPt2D<double>& p : clicks) {
            // Scales a picture point to window pixels, rounds to the nearest and adds the image's
            // corner. With a scale of 2 and rc.left of 10, x = 12.3 gives 10 + int(25.1) = 35.
            const wxPoint at(rc.left + int(p.x * s + 0.5), rc.top + int(p.y * s + 0.5));
            MouseMove(view, at);
            Click(view, at);
        }
        Pump();
    }
    static wxString LastText(CVYFrame* f)
    {
        wxString text;
        // Each text found overwrites the one before, so the text with the highest index wins; a
        // window without texts gives an empty string.
        for (int i = 0; i < f->m_DispMgr.GetCount(); ++i)
            f->m_DispMgr.GetText(i, &text);
        return text;
    }

    // Unused answers stay queued, so steps assign a whole new list instead of appending to the old
    // one.
    std::deque<wxString> m_Texts, m_Folders;
    std::deque<long> m_Numbers;
    std::vector<wxString> m_Defaults;
    SVYPromptHandlers m_Old;
};

TEST_F(VYToolGeomWindow, CTCommands)
{
    CVYFrame* disc = Image(40, 30, [](int x, int y) { return std::hypot(x - 20, y - 15) < 9 ? 100 : 0; });
    // Refused steps open nothing.
    for (const char* step : {"0", "-1", "200", "1e-9", "word"}) {
        // Without clearing, the box from the previous refused step would satisfy Shown for this
        // one.
        m_Boxes.clear();
        m_Texts = {step};
        EXPECT_EQ(Run(disc, EVYCmd::ToolCTRadon), nullptr) << step;
        EXPECT_TRUE(Shown("Wrong parameters")) << step;
    }
    m_Texts = {"2"};
    CVYFrame* radon = Run(disc, EVYCmd::ToolCTRadon);
    ASSERT_NE(radon, nullptr);
    EXPECT_EQ(radon->GetTitle(), "Radon");
    EXPECT_EQ(radon->m_FltImg.Width(), 40);
    // One line per angle: 180 degrees in steps of 2 give 90 lines, each as wide as the source.
    EXPECT_EQ(radon->m_FltImg.Height(), 90);
    // The prompt still offers 1 after five refused answers, so a refused step is not kept as the
    // next default.
    EXPECT_EQ(m_Defaults.back(), "Radon transform| 1");
    EXPECT_TRUE(LastText(radon).StartsWith("Each line stores the"));

    m_Texts = {"0 2.9"};
    CVYFrame* fbp = Run(radon, EVYCmd::ToolCTFBP);
    ASSERT_NE(fbp, nullptr);
    EXPECT_EQ(fbp->m_FltImg.Width(), 40);
    // The result is square with the side of a Radon line, 40 x 40, although the disc's picture was
    // only 30 high.
    EXPECT_EQ(fbp->m_FltImg.Height(), 40);
    EXPECT_TRUE(LastText(fbp).StartsWith("Time: "));
    // The disc comes back brighter at its centre than in a corner.
    EXPECT_GT(fbp->m_FltImg.Data()[20 * 40 + 20], fbp->m_FltImg.Data()[3 * 40 + 3] + 10);

    // The 3D commands want a volume.
    m_Boxes.clear();
    EXPECT_EQ(Run(disc, EVYCmd::ToolCTRadon3D), nullptr);
    EXPECT_TRUE(Shown("This function works on 3D image only."));

    CVYFrame* volume = VY().CreateFrame("vol", 16, 12, 5);
    for (int i = 0; i < 16 * 12 * 5; ++i)
        volume->m_Img3D[i] = static_cast<unsigned char>((i % 16 > 4 && i % 16 < 11) ? 100 : 0);
    volume->UpdateDisp(true, 3);
    m_Texts = {"30"};
    CVYFrame* radon3 = Run(volume, EVYCmd::ToolCTRadon3D);
    ASSERT_NE(radon3, nullptr);
    EXPECT_TRUE(radon3->GetTitle().StartsWith("Radon3D"));
    EXPECT_EQ(radon3->m_Img3D.Width(), 16);
    EXPECT_EQ(radon3->m_Img3D.Height(), 5);
    // Here the angles run along the depth, 180 / 30 = 6, while the height of 5 is the slice count
    // of the source volume.
    EXPECT_EQ(radon3->m_Img3D.Depth(), 6);

    QOR::Test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const size_t before = m_ProgressSteps.size();
    // Progress steps add up over the whole test, so the abort position is counted from those
    // already recorded. Three more steps pass, which leaves FBP_1 to FBP_3 on disk and three batch
    // entries.
    m_nProgressAbortAt = int(before) + 3;  // abort at the fourth slice
    m_Texts = {"0 1"};
    m_Folders = {wxString(folder.path.string())};
    CVYFrame* slices = Run(radon3, EVYCmd::ToolCTFBP3D);
    ASSERT_NE(slices, nullptr);
    EXPECT_EQ(slices->m_FltImg.Width(), 16);
    EXPECT_EQ(slices->m_ImgBatch.GetCount(), 3);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("FBP_1.flt")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("FBP_3.flt")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("FBP_4.flt")));
    // Slices that cannot be written are no batch entries.
    m_nProgressAbortAt = -1;
    m_Texts = {"0 1"};
    // This subfolder is never created, so the slice files cannot be written, yet the result window
    // is still expected to open.
    m_Folders = {wxString(folder.Path("missing").string())};
    CVYFrame* unwritten = Run(radon3, EVYCmd::ToolCTFBP3D);
    ASSERT_NE(unwritten, nullptr);
    EXPECT_EQ(unwritten->m_ImgBatch.GetCount(), 0);
}

TEST_F(VYToolGeomWindow, GeometryAndMorphologyCommands)
{
    // Two separate blocks and one pixel.
    CVYFrame* src = Image(30, 20, [](int x, int y) {
        return (x >= 2 && x < 8 && y >= 3 && y < 7) || (x >= 15 && x < 25 && y >= 10 && y < 18) || (x == 28 && y == 1)
                   ? 200
                   : 0;
    });
    // This shape must be gone after labeling; the count of 2 below would otherwise be 3.
    src->m_DispMgr.AddText("old");
    m_Texts = {"127 1 2"};
    CVYFrame* labels = Run(src, EVYCmd::ToolGeomLabeling);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->GetTitle(), "Labeling");
    EXPECT_TRUE(LastText(labels).EndsWith("ms, 2 objects"));
    EXPECT_EQ(labels->m_FltImg.Data()[4 * 30 + 3], 1);
    EXPECT_EQ(labels->m_FltImg.Data()[12 * 30 + 20], 2);
    // The single pixel stays background here and is left out of the 2 objects, whereas the circle
    // command further down counts it and reports 3.
    EXPECT_EQ(labels->m_FltImg.Data()[1 * 30 + 28], 0);
    // The source shows one rectangle per object, and nothing else.
    ASSERT_EQ(src->m_DispMgr.GetCount(), 2);
    auto* rect = dynamic_cast<QOR::CRectDisp*>(src->m_DispMgr.GetPtr(1));
    ASSERT_NE(rect, nullptr);
    // The second block covers x 15 to 24 and y 10 to 17, both ends included, so it is 10 wide and
    // 8 high with 80 pixels.
    EXPECT_EQ(src->m_DispMgr.GetPtr(1)->GetInfo(), "L, T: 15, 10\nW, H: 10, 8\nArea: 80");

    // Smallest circles replace the rectangles, with the report text.
    m_Texts = {"127 1"};
    EXPECT_EQ(Run(src, EVYCmd::ToolGeomOthersSmallestBoundingCircle), nullptr);
    // Three circles and the report text; the two rectangles from labeling are gone.
    ASSERT_EQ(src->m_DispMgr.GetCount(), 4);
    EXPECT_NE(dynamic_cast<QOR::CCircleDisp*>(src->m_DispMgr.GetPtr(0)), nullptr);
    EXPECT_TRUE(LastText(src).EndsWith("ms, 3 objects"));

    m_Numbers = {2};
    CVYFrame* dilated = Run(src, EVYCmd::ToolMorphologyDilation);
    ASSERT_NE(dilated, nullptr);
    EXPECT_EQ(dilated->m_FltImg.Data()[1 * 30 + 26], 200);  // two steps left of the single pixel
    // The pixel between stays 0, so the answer 2 acts as the distance to the neighbour and not as
    // a filled reach.
    EXPECT_EQ(dilated->m_FltImg.Data()[1 * 30 + 27], 0);
    m_Texts = {"127"};
    CVYFrame* distance = Run(src, EVYCmd::ToolGeomDistance);
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->GetTitle(), "Distance map");
    EXPECT_EQ(distance->m_FltImg.Data()[1 * 30 + 28], 0);
    // Outside an object the distance is negative and in hundredths of a pixel: x = 25 is 3 columns
    // from the pixel at x = 28, hence -300.
    EXPECT_EQ(distance->m_FltImg.Data()[1 * 30 + 25], -300);

    // Detection parameters reach every tool; a wrong answer is refused.
    src->m_DispMgr.Add(new QOR::CLineDet(&src->m_FltImg, QOR::CRect<int>(1, 1, 20, 10), QOR::SColor(250, 150, 0)));
    m_Texts = {"40 8 15 0 1"};
    Run(src, EVYCmd::ToolGeomDetPara);
    EXPECT_EQ(m_Defaults.back(), "Detection parameters|50 7 20 1 1");
    m_Boxes.clear();
    m_Texts = {"50 2 20 1 0"};
    Run(src, EVYCmd::ToolGeomDetPara);
    // This second prompt shows what the first answer stored: the even 8 came back as the odd 9,
    // and the other four values were kept as given.
    EXPECT_EQ(m_Defaults.back(), "Detection parameters|40 9 15 0 1");
    EXPECT_TRUE(Shown("Wrong parameters"));
}

TEST_F(VYToolGeomWindow, FittingWithAWeightImage)
{
    CVYFrame* src = Image(20, 16, [](int x, int y) { return 0.5 * x - 2.0 * y + 7; });
    // Only the left half counts in the fit. The plane check at (19, 15) lies in the half with
    // weight 0, so it passes only if the plane is carried on beyond the weighted pixels: 9.5 - 30
    // + 7 = -13.5.
    CVYFrame* weight = Image(20, 16, [](int x, int) { return x < 10 ? 1 : 0; });
    weight->SetTitle("weight");
    // Output the plane: a new window with the bare surface, the source untouched (the first two
    // answers confirm the picked windows).
    m_Answers = {wxYES, wxYES, wxNO};
    CVYFrame* plane = Run(src, EVYCmd::ToolFitPlaneWithWeight, {src, weight});
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetTitle(), "Plane");
    EXPECT_NEAR(plane->m_FltImg.Data()[15 * 20 + 19], 0.5 * 19 - 2.0 * 15 + 7, 1e-3);
    EXPECT_EQ(src->m_FltImg.Data()[0], 7);
    // Remove the order-2 surface: the source becomes zeros.
    m_Answers = {wxYES, wxYES, wxYES};
    m_Numbers = {2};
    // No window opens because the source itself changes, so this step must come after the checks
    // that need the source intact. An order-2 surface contains the plane exactly, which leaves
    // zeros everywhere.
    EXPECT_EQ(Run(src, EVYCmd::ToolFitPolynomialWithWeight, {src, weight}), nullptr);
    for (int i = 0; i < 20 * 16; ++i)
        ASSERT_NEAR(src->m_FltImg.Data()[i], 0, 1e-3) << i;
}

TEST_F(VYToolGeomWindow, DetectionToolsFindSyntheticEdges)
{
    // A bright disc of radius 25 at (60, 50) and a step edge at x = 150.
    CVYFrame* f = Image(200, 100, [](int x, int y) { return x >= 150 || std::hypot(x - 60, y - 50) <= 25 ? 200 : 0; });
    // Draw uses the view's current image rectangle and scale, so events still pending from the
    // window's creation are run first.
    Pump();
    Draw(f, EVYCmd::ToolGeomLineDet, {{130, 10}, {170, 90}});
    ASSERT_EQ(f->m_DispMgr.GetCount(), 1);
    auto* line = dynamic_cast<QOR::CLineDet*>(f->m_DispMgr.GetPtr(0));
    ASSERT_NE(line, nullptr);
    ASSERT_GT(line->Results().GetCount(), 0);
    // The fitted line is read as the last entry of the tool's results, hence the check above that
    // there is at least one.
    const QOR::CShape* fitted = line->Results().GetPtr(line->Results().GetCount() - 1);
    ASSERT_NE(dynamic_cast<const QOR::CLineDisp*>(fitted), nullptr);
    // The edge lies between the last dark column, 149, and the first bright one, 150.
    EXPECT_NEAR(fitted->Center().x, 149.5, 1.5);

    // The clicks give the centre and a point 35 away, so the drawn circle encloses the disc's edge
    // at 25 and stays clear of the step at x = 150.
    Draw(f, EVYCmd::ToolGeomCircleDet, {{60, 50}, {95, 50}});
    auto* circle = dynamic_cast<QOR::CCircleDet*>(f->m_DispMgr.GetPtr(f->m_DispMgr.GetCount() - 1));
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->m_bEllipse);
    const auto* found =
        dynamic_cast<const QOR::CCircleDisp*>(circle->Results().GetPtr(circle->Results().GetCount() - 1));
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->GetCircle().centre.x, 60, 2);
    EXPECT_NEAR(found->GetCircle().centre.y, 50, 2);
    EXPECT_NEAR(found->GetCircle().radius, 25, 2);

    Draw(f, EVYCmd::ToolGeomEllipseDet, {{60, 50}, {95, 50}});
    auto* ellipse = dynamic_cast<QOR::CCircleDet*>(f->m_DispMgr.GetPtr(f->m_DispMgr.GetCount() - 1));
    ASSERT_NE(ellipse, nullptr);
    // Circle and ellipse detection share one class; this flag and the type of the last result tell
    // them apart.
    EXPECT_TRUE(ellipse->m_bEllipse);
    EXPECT_NE(dynamic_cast<const QOR::CEllipseDisp*>(ellipse->Results().GetPtr(ellipse->Results().GetCount() - 1)),
              nullptr);
    // One shape per tool: the fitted shapes are held in each tool's own results and do not count
    // among the window's shapes.
    EXPECT_EQ(f->m_DispMgr.GetCount(), 3);
}
