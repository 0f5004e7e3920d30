// The View and Object menus: window size and viewing-angle answers, the presets, the object
// transform answers, and the commands through the window's handlers.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/slider.h>

#include "Figure/NebFile.h"
#include "Foundation/Token.h"
#include "Mesh/Cube.h"
#include "Mesh/Mesh.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebObject.h"
#include "Neb/NebView.h"
#include "Shell/ShellFixture.h"

using namespace QOR;

namespace {

// Wraps the text as a token of one line, the form in which the answer parsers below take what a
// user typed.
CToken ViewTestAnswer(const std::string& text)
{
    CToken t;
    t.AddLine(text);
    return t;
}

// The stored angles of a document in whole degrees.
std::vector<int> ViewTestAngles(const CNebFile& doc)
{
    const float* a = doc.GetSharedInfo().viewAngle;
    return {ViewWholeDegrees(a[0]), ViewWholeDegrees(a[1]), ViewWholeDegrees(a[2])};
}

// Takes whole or fractional degrees and stores radians, so 30 goes in as about 0.5236. Z is reset
// too, so a caller that wants another Z must set it afterwards.
void ViewTestSetAngles(CNebFile* doc, float x, float y)
{
    doc->SetXAngle(float(x * M_PI / 180));
    doc->SetYAngle(float(y * M_PI / 180));
    doc->SetZAngle(0);
}

}  // namespace

TEST(NebViewRules, WindowSizeAndAngles)
{
    struct Size {
        const char* answer;
        bool ok;
    };
    // Both limits are exclusive: with a 1280 by 1024 screen, a width of 1279 and a height of 1023
    // pass, while a width of 1280 is refused. Zero, a single number and plain words are refused as
    // well.
    const Size sizes[] = {{"500 400", true}, {"0 400", false}, {"1280 400", false}, {"1279 1023", true},
                          {"500", false},    {"a b", false}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.answer);
        int w = 0, h = 0;
        EXPECT_EQ(ParseWindowSize(ViewTestAnswer(s.answer), 1280, 1024, &w, &h), s.ok);
    }

    // A new document starts at 30, -15, 0 before anything is set, which is also the first answer
    // tried below.
    CNebFile doc;
    EXPECT_EQ(ViewTestAngles(doc), (std::vector<int>{30, -15, 0}));
    struct Angles {
        const char* answer;
        std::vector<int> stored;
    };
    // The same document serves every row, so an answer has to overwrite all three angles. Numbers
    // left out become 0, X stops at 90 (120 gives 90), Z wraps (270 gives -90), and a word counts
    // as 0 but keeps its place, so "x 10 y" sets Y alone.
    const Angles angles[] = {{"30 -15", {30, -15, 0}}, {"120", {90, 0, 0}}, {"0 0 270", {0, 0, -90}},
                             {"x 10 y", {0, 10, 0}}};
    for (const Angles& a : angles) {
        SCOPED_TRACE(a.answer);
        SetViewingAngles(&doc, ViewTestAnswer(a.answer));
        EXPECT_EQ(ViewTestAngles(doc), a.stored);
    }

    // Presets: start angles (X, Y), the preset and the angles after one and two presses.
    struct Preset {
        float x, y;
        int id;
        std::vector<int> once, twice;
    };
    // The X, Y and Z presets flip to the opposite side on a second press: Y goes to 90, then to
    // -90. The Normal preset goes to the nearest right angle instead, so 50 becomes 90, 100
    // becomes 90, and a second press changes nothing.
    const Preset presets[] = {
        {30, -15, ENebCmd::ViewViewingAngleX, {0, 180, 0}, {0, 0, 0}},
        {30, -15, ENebCmd::ViewViewingAngleY, {0, 90, 0}, {0, -90, 0}},
        {30, -15, ENebCmd::ViewViewingAngleZ, {-90, 0, 0}, {90, 0, 0}},
        {30, -15, ENebCmd::ViewViewingAngleNormal, {0, 0, 0}, {0, 0, 0}},
        {50, 100, ENebCmd::ViewViewingAngleNormal, {90, 90, 0}, {90, 90, 0}},
    };
    for (const Preset& p : presets) {
        SCOPED_TRACE(p.id);
        ViewTestSetAngles(&doc, p.x, p.y);
        // A Z of half a radian, about 29 degrees, makes the expected 0 meaningful: the helper has
        // just set Z to 0, so without this a preset that ignored Z would pass.
        doc.SetZAngle(0.5f);
        ApplyViewingPreset(&doc, p.id);
        EXPECT_EQ(ViewTestAngles(doc), p.once);
        ApplyViewingPreset(&doc, p.id);
        EXPECT_EQ(ViewTestAngles(doc), p.twice);
    }
    // Rounding goes to the nearest degree on both sides of zero. Truncation would turn -0.6 into
    // 0, and rounding down would turn 0.6 into 0.
    EXPECT_EQ(ViewWholeDegrees(float(-0.6 * M_PI / 180)), -1);
    EXPECT_EQ(ViewWholeDegrees(float(0.6 * M_PI / 180)), 1);
}

TEST(NebObjectRules, TransformAnswers)
{
    struct Rescale {
        const char* answer;
        bool ok;
        float f[3];
        bool all;
    };
    // One factor is spread over all three axes. The word "all" counts in lower case only: "2 ALL"
    // is still a valid rescale, but of the selected object. A zero or negative factor refuses the
    // whole answer, even when the first number is good.
    const Rescale rescales[] = {
        {"2", true, {2, 2, 2}, false},          {"2 all", true, {2, 2, 2}, true},
        {"1 2.1 0.8", true, {1, 2.1f, 0.8f}, false}, {"1 2.1 0.8 all", true, {1, 2.1f, 0.8f}, true},
        {"2 ALL", true, {2, 2, 2}, false},      {"2 0 -1", false, {9, 9, 9}, false},
        {"word", false, {9, 9, 9}, false},
    };
    for (const Rescale& r : rescales) {
        SCOPED_TRACE(r.answer);
        // The 9s are markers: a refused answer must leave the caller's factors as they were, so
        // they have to come back unchanged.
        float f[3] = {9, 9, 9};
        bool all = false;
        EXPECT_EQ(ParseRescaleAnswer(ViewTestAnswer(r.answer), f, &all), r.ok);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(f[k], r.f[k]);
        EXPECT_EQ(all, r.all);
    }
    // The angles start without values, so the parser has to write all three, the two unused axes
    // included. The axis index 1 puts -7 degrees, in radians, in the middle slot.
    double angles[3];
    bool all = false;
    ParseRotateAnswer(ViewTestAnswer("-7 all"), 1, angles, &all);
    EXPECT_TRUE(all);
    EXPECT_EQ(angles[0], 0.0);
    EXPECT_NEAR(angles[1], -7 * M_PI / 180, 1e-12);
    EXPECT_EQ(angles[2], 0.0);
    float v[3];
    // The flag is still true from the rotate answer, so this call shows that the parser clears it
    // when the word is absent. Unlike a rescale, a single number here moves X only and the other
    // two become 0.
    ParseTranslateAnswer(ViewTestAnswer("5"), v, &all);
    EXPECT_FALSE(all);
    EXPECT_EQ(v[0], 5.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 0.0f);
    ParseTranslateAnswer(ViewTestAnswer("0 1.2 0 all"), v, &all);
    EXPECT_TRUE(all);

    // The last argument chooses between exploding (false) and restoring (true). Exploding needs at
    // least two objects and stops being offered at a factor of 3.0; restoring is refused at 1.0,
    // where there is nothing to undo, and allowed at 1.1.
    EXPECT_FALSE(ExplodeEnabled(1, true, 1.0, false));
    EXPECT_FALSE(ExplodeEnabled(3, false, 1.0, false));
    EXPECT_TRUE(ExplodeEnabled(2, true, 1.0, false));
    EXPECT_FALSE(ExplodeEnabled(2, true, 3.0, false));
    EXPECT_FALSE(ExplodeEnabled(2, true, 1.0, true));
    EXPECT_TRUE(ExplodeEnabled(2, true, 1.1, true));

    // Each point's x equals its index, so the survivors can be told apart. A step of 1 keeps all
    // 7; a step of 3 keeps 3 points, of which the last is index 6, as with 0, 3 and 6.
    std::vector<CPt3D<float>> cloud;
    for (int k = 0; k < 7; ++k)
        cloud.emplace_back(float(k), 0.0f, 0.0f);
    ThinCloud(&cloud, 1);
    EXPECT_EQ(cloud.size(), 7u);
    ThinCloud(&cloud, 3);
    ASSERT_EQ(cloud.size(), 3u);
    EXPECT_EQ(cloud[2].x, 6.0f);
}

// Builds windows from plain boxes and calls their command handlers directly. The tests queue
// dialog answers in m_TextAnswers and m_Answers before a command runs, and read the messages it
// showed from m_Boxes.
class NebViewObjectCommands : public CShellTest {
protected:
    // A window with one box figure per entry: boxes (x0, y0, z0, x1, y1, z1).
    CNEBFrame* Boxes(const std::vector<std::vector<float>>& boxes)
    {
        CNEBFrame* frame = Neb().CreateFrame();
        bool append = false;
        for (const std::vector<float>& b : boxes) {
            // A box is 12 triangles of 3 vertices with 3 coordinates, which makes 108 floats.
            std::vector<float> tri(108);
            CCube<float>(b[0], b[1], b[2], b[3], b[4], b[5]).GetTri(tri.data());
            CMesh<float> mesh;
            EXPECT_TRUE(mesh.SetMesh(tri.data(), int(tri.size()), nullptr));
            // The first box replaces the document's contents and later ones are appended, so the
            // object index follows the order of the entries.
            EXPECT_TRUE(frame->m_NebFile.ReadMesh(mesh, 1.0f, append, !append));
            append = true;
        }
        // Object 0 becomes the one that commands without "all" act on. The scene is brought up to
        // date only after every box is in the document.
        frame->m_NebFile.SetSel(0);
        frame->SynScene();
        Pump();
        return frame;
    }

    // Returns a copy of object i's floats in stored order (x, z, y), so a snapshot taken before a
    // command stays valid for comparison after it.
    static std::vector<float> Coords(CNEBFrame* frame, int i)
    {
        std::vector<float> x;
        frame->m_NebFile.OutputData(i, 0, &x);
        return x;
    }

    // The id travels in the event because one handler can serve several menu items, as with
    // rotation about Y and Z. The call is direct, so the menu's event table plays no part.
    static void Run(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }
};

// Rescale, Translate and Rotate against coordinates computed by hand; "all" moves every object.
TEST_F(NebViewObjectCommands, TransformsMoveTheSelectedOrAllObjects)
{
    CNEBFrame* frame = Boxes({{0, 0, 0, 1, 2, 3}, {5, 5, 5, 6, 6, 6}});
    const std::vector<float> a0 = Coords(frame, 0), b0 = Coords(frame, 1);
    // The coordinate loops below would pass without checking anything if the object had no floats.
    ASSERT_FALSE(a0.empty());
    m_TextAnswers = {"1 2.1 0.8"};
    Run(frame, &CNEBFrame::OnObjectRescale, ENebCmd::ObjectRescale);
    std::vector<float> a1 = Coords(frame, 0);
    ASSERT_EQ(a1.size(), a0.size());
    // The vertex floats are stored (x, z, y): the factors go 1, 0.8, 2.1 along a vertex.
    const float stored[3] = {1, 0.8f, 2.1f};
    for (size_t k = 0; k < a0.size(); ++k)
        EXPECT_FLOAT_EQ(a1[k], a0[k] * stored[k % 3]);
    EXPECT_EQ(Coords(frame, 1), b0);

    // Two answers serve two runs, one each. Both are refused, so the coordinates stay at a1 and
    // one message box appears per run.
    m_TextAnswers = {"2 0 -1", "word"};
    Run(frame, &CNEBFrame::OnObjectRescale, ENebCmd::ObjectRescale);
    Run(frame, &CNEBFrame::OnObjectRescale, ENebCmd::ObjectRescale);
    EXPECT_EQ(Coords(frame, 0), a1);
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[1].message, "Wrong parameters");
    EXPECT_EQ(m_Boxes[1].caption, "Rescale");

    m_TextAnswers = {"5"};
    Run(frame, &CNEBFrame::OnObjectTranslate, ENebCmd::ObjectTranslate);
    std::vector<float> a2 = Coords(frame, 0);
    for (size_t k = 0; k < a1.size(); ++k)
        EXPECT_FLOAT_EQ(a2[k], a1[k] + (k % 3 == 0 ? 5.0f : 0.0f));

    // Upper case "ALL" scales object 0 alone, so the second box must still match b0. It is then
    // scaled once by "2 all", and exact doubling of every float shows that the scaling is about
    // the origin.
    m_TextAnswers = {"2 ALL"};
    Run(frame, &CNEBFrame::OnObjectRescale, ENebCmd::ObjectRescale);
    EXPECT_EQ(Coords(frame, 1), b0);
    m_TextAnswers = {"2 all"};
    Run(frame, &CNEBFrame::OnObjectRescale, ENebCmd::ObjectRescale);
    const std::vector<float> b1 = Coords(frame, 1);
    for (size_t k = 0; k < b0.size(); ++k)
        EXPECT_FLOAT_EQ(b1[k], 2 * b0[k]);

    // Rotate Y "-7 all": every object turns about the scene's centre; the model Y (third
    // stored float) stays and each vertex keeps its distance to the centre in X and Z.
    const CCube<float> box = frame->m_Axis.BoundingCube();
    // The box is in stored axes, so its y range is the model's Z. It is read before the rotation
    // because the turn can change the bounds and with them the centre.
    const double cx = (box.x0 + box.x1) / 2.0, cz = (box.y0 + box.y1) / 2.0;
    const std::vector<float> before[2] = {Coords(frame, 0), Coords(frame, 1)};
    m_TextAnswers = {"-7 all"};
    Run(frame, &CNEBFrame::OnObjectRotate, ENebCmd::ObjectRotateY);
    for (int i = 0; i < 2; ++i) {
        const std::vector<float> after = Coords(frame, i);
        ASSERT_EQ(after.size(), before[i].size());
        // Without this check a command that did nothing would pass, since unmoved vertices keep
        // their height and distance too.
        EXPECT_NE(after, before[i]);
        for (size_t k = 0; k + 2 < after.size(); k += 3) {
            EXPECT_NEAR(after[k + 2], before[i][k + 2], 1e-4);
            const double r0 = std::hypot(before[i][k] - cx, before[i][k + 1] - cz);
            const double r1 = std::hypot(after[k] - cx, after[k + 1] - cz);
            EXPECT_NEAR(r0, r1, 1e-3);
        }
    }
}

TEST_F(NebViewObjectCommands, ExplodeLimitsAndDeleteInHighlightMode)
{
    CNEBFrame* frame = Boxes({{0, 0, 0, 1, 1, 1}, {3, 0, 0, 4, 1, 1}, {0, 3, 0, 1, 4, 1}});
    wxUpdateUIEvent restore(ENebCmd::ObjectExplodeRestore);
    frame->OnUpdateObjectExplode(restore);
    EXPECT_FALSE(restore.GetEnabled());
    // Twenty presses are more than the range allows, so the factor has to stop at 3.0, where the
    // menu item is disabled.
    for (int k = 0; k < 20; ++k)
        Run(frame, &CNEBFrame::OnObjectExplode, ENebCmd::ObjectExplode);
    EXPECT_NEAR(frame->m_Axis.GetExplode()[0], 3.0, 1e-9);
    wxUpdateUIEvent explode(ENebCmd::ObjectExplode);
    frame->OnUpdateObjectExplode(explode);
    EXPECT_FALSE(explode.GetEnabled());

    Run(frame, &CNEBFrame::OnObjectSelect, ENebCmd::ObjectSelect);
    ASSERT_TRUE(frame->IsHighlighting());
    // Only the first question is answered No, which must leave all three objects in place.
    m_Answers = {wxNO};
    Run(frame, &CNEBFrame::OnObjectDelete, ENebCmd::ObjectDelete);
    EXPECT_EQ(frame->m_NebFile.NebCount(), 3);
    Run(frame, &CNEBFrame::OnObjectDelete, ENebCmd::ObjectDelete);  // answered Yes
    EXPECT_EQ(frame->m_NebFile.NebCount(), 2);
    EXPECT_EQ(frame->m_Axis.GetChildCount(), 2);
    EXPECT_TRUE(frame->IsHighlighting());
    // The slider holds an object index, so with two objects left its maximum is 1. Deleting down
    // to a single object then ends highlight mode.
    EXPECT_EQ(frame->m_pSliderObject->GetMax(), 1);
    Run(frame, &CNEBFrame::OnObjectDelete, ENebCmd::ObjectDelete);
    EXPECT_EQ(frame->m_NebFile.NebCount(), 1);
    EXPECT_FALSE(frame->IsHighlighting());
}

// Align: the first window picked moves onto the second under a known rigid motion.
TEST_F(NebViewObjectCommands, AlignMovesTheFirstPickedWindow)
{
    // The boxes differ in size and no turn maps the pair onto itself, so only one placement is
    // right.
    const std::vector<std::vector<float>> boxes = {{0, 0, 0, 4, 2, 1}, {6, 0, 0, 7, 5, 3}};
    CNEBFrame* fixed = Boxes(boxes);
    CNEBFrame* moving = Boxes(boxes);
    m_TextAnswers = {"4 all", "0.3 0.2 -0.1 all"};
    Run(moving, &CNEBFrame::OnObjectRotate, ENebCmd::ObjectRotateZ);
    Run(moving, &CNEBFrame::OnObjectTranslate, ENebCmd::ObjectTranslate);
    const std::vector<float> target = Coords(fixed, 0);
    ASSERT_NE(Coords(moving, 0), target);
    // Picks through the application's selection: moving first, then fixed.
    Run(moving, &CNEBFrame::OnObjectAlign, ENebCmd::ObjectAlign);
    // The order of the picks decides which window moves. The text answer has to be queued before
    // Pump, which is where the alignment is carried out.
    Neb().SelectFrame(moving);
    Neb().SelectFrame(fixed);
    m_TextAnswers = {"1 0"};
    Pump();
    const std::vector<float> after = Coords(moving, 0);
    ASSERT_EQ(after.size(), target.size());
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_NEAR(after[k], target[k], 1e-2);
    EXPECT_EQ(Coords(fixed, 0), target);
}

TEST_F(NebViewObjectCommands, ViewPresetsCopyAndPasteOfFileNames)
{
    CNEBFrame* frame = Boxes({{0, 0, 0, 1, 1, 1}});
    Run(frame, &CNEBFrame::OnViewViewingAngle, ENebCmd::ViewViewingAngleX);
    EXPECT_EQ(ViewTestAngles(frame->m_NebFile), (std::vector<int>{0, 180, 0}));
    m_TextAnswers = {"30 -15"};
    Run(frame, &CNEBFrame::OnViewViewingAngle, ENebCmd::ViewViewingAngleArbitrary);
    EXPECT_EQ(ViewTestAngles(frame->m_NebFile), (std::vector<int>{30, -15, 0}));
    EXPECT_EQ(m_Prompts.empty(), false);

    // Window size: refused answers keep the size.
    const wxSize before = frame->GetClientSize();
    // A zero width is refused with a message, and the client size read above must not change.
    m_TextAnswers = {"0 400"};
    Run(frame, &CNEBFrame::OnViewSize, ENebCmd::ViewSize);
    EXPECT_EQ(frame->GetClientSize(), before);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.back().message, "Window size must be > 0 and < screen size.");

    // Copy puts a bitmap of the canvas size on the clipboard (GTK passes it as PNG; the
    // program installs the picture handlers at start-up, the test fixture does not).
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    Run(frame, &CNEBFrame::OnViewCopy, ENebCmd::ViewCopy);
    const size_t boxes = m_Boxes.size();
    // The size comparison runs only if the clipboard opens and offers a bitmap. A successful Open
    // is paired with Close on every path.
    if (wxTheClipboard->Open()) {
        wxBitmapDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data)) {
            EXPECT_EQ(data.GetBitmap().GetSize(), frame->m_pView->GetClientSize());
        }
        wxTheClipboard->Close();
    }
    EXPECT_EQ(m_Boxes.size(), boxes);

    // Pasted file names go to a new window's batch when this one is not empty.
    const int count = Neb().GetFrameCount();
    wxArrayString names;
    // Two names open one new window, not one each, and this window's own batch stays empty.
    names.Add("/nonexistent/a.nbs");
    names.Add("/nonexistent/b.nbs");
    frame->PasteFileNames(names);
    EXPECT_EQ(Neb().GetFrameCount(), count + 1);
    EXPECT_TRUE(frame->m_vBatch.empty());
}
