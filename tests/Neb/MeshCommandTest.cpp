// The Mesh menu: its enable rule, the mesh panels' opening steps, the processing commands and the
// single-step commands, as plain functions and through the window's handlers.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/splitter.h>

#include "Fabricate/MeshSeparate.h"
#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/Token.h"
#include "Mesh/Mesh.h"
#include "Mesh/StlFile.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebMesh.h"
#include "Scene/GLShape.h"
#include "Scene/MeshCheck.h"
#include "Shape/TextDisp.h"
#include "Shell/ShellFixture.h"
#include "VY/VYApp.h"
#include "VY/DispToolkitWx.h"
#include "VY/VYFrame.h"

using namespace QOR;

namespace {

// Triangles of the box (outward), appended to list.
void AddMeshTestBox(std::vector<float>* list, float x0, float y0, float z0, float x1, float y1, float z1)
{
    // The box is written behind what the list already holds, so several calls build one mesh. A
    // box takes 108 floats: 12 triangles of 3 corners with 3 coordinates. The resize must come
    // first, because GetTri writes through a bare pointer and resizing may move the storage.
    const size_t at = list->size();
    list->resize(at + 108);
    CCube<float>(x0, y0, z0, x1, y1, z1).GetTri(list->data() + at);
}

// The count handed to SetMesh is in floats, not triangles, so one box passes 108. The check is an
// EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
CMesh<float> MeshTestMesh(const std::vector<float>& list)
{
    CMesh<float> mesh;
    EXPECT_TRUE(mesh.SetMesh(list.data(), int(list.size()), nullptr));
    return mesh;
}

// The volume is signed: triangles facing outward count positive, triangles facing inward negative.
// The tests rely on this, since a cavity then subtracts itself and a reversed mesh gives the
// negated volume. The helper returns six times the volume, hence the division.
double MeshTestVolume(const std::vector<float>& list)
{
    return scene_test::SignedVolume6(list) / 6.0;
}

// Stand-in panels of two kinds for the mesh panels' opening steps.
struct SMeshPanelLog {
    // The counts live outside the panels because the tests read them after a panel has been
    // closed. The -1 in faces tells a panel that was never built from one given an empty mesh.
    int built = 0;
    int restored = 0;
    int faces = -1;
    wxString title;
};
// Indexed by the Kind of the panel. These are globals shared by the whole test run, so SetUp
// resets both entries.
SMeshPanelLog g_MeshPanelLog[2];

// Kind makes two distinct panel types out of one body, so a test can tell reopening the same kind
// from switching to the other one. The mesh is read inside the constructor and its pointer is not
// kept.
template <int Kind>
class CMeshTestPanel : public wxPanel {
public:
    CMeshTestPanel(wxSplitterWindow* splitter, CNEBFrame*, const wxString& title, CMesh<float>* mesh)
        : wxPanel(splitter)
    {
        ++g_MeshPanelLog[Kind].built;
        g_MeshPanelLog[Kind].faces = mesh->FaceCount();
        g_MeshPanelLog[Kind].title = title;
    }
    void RestoreDisplay() { ++g_MeshPanelLog[Kind].restored; }
};

// Tests queue prompt answers in m_TextAnswers and m_DirAnswers before they run a command, then
// read the message boxes from m_Boxes and the prompts from m_Prompts. A prompt without a queued
// answer counts as cancelled. The lists build up within a test, so a test clears them where it
// wants to count afresh.
class NebMeshCommands : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        ASSERT_TRUE(m_Folder.Ok());
        g_MeshPanelLog[0] = SMeshPanelLog();
        g_MeshPanelLog[1] = SMeshPanelLog();
    }

    // A window titled "part" holding the triangles as one figure, coloured when colours are given.
    CNEBFrame* Window(const std::vector<float>& list, std::vector<SColor> colours = {})
    {
        // ReadTri works on a copy, so the caller's list stays as it was and can serve as the
        // expected value later. Colours go one per corner, that is one for every three floats. An
        // empty list leaves the window without a figure.
        CNEBFrame* frame = Neb().CreateFrame();
        if (!list.empty()) {
            std::vector<float> copy = list;
            EXPECT_TRUE(frame->m_NebFile.ReadTri(copy.data(), int(copy.size()),
                                                 colours.empty() ? nullptr : colours.data()));
            // Loading fills the document; SynScene then builds the scene from it. The commands and
            // SceneTriangles look at the scene, so a missing call would leave them without
            // triangles.
            frame->SynScene();
        }
        frame->SetTitle("part");
        // Cleared after loading, so that a later IsModified reflects the command under test and
        // not the set-up.
        frame->SetModified(false);
        Pump();
        return frame;
    }

    // New windows go to the end of the list. If a command opened nothing, this is still an earlier
    // window, so tests compare the frame count as well where that matters.
    CNEBFrame* Latest() { return Neb().GetFramePtr(Neb().GetFrameCount() - 1); }

    // Calls the handler directly, past the menu and its enable rule. The id still matters, because
    // OnMeshProc serves several commands and picks one by it.
    static void Run(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }

    // The triangles of a window's scene.
    static std::vector<float> SceneTriangles(CNEBFrame* frame)
    {
        // The triangles come from the scene, not the document. When the scene has no mesh the list
        // stays empty, which gives a size of 0 and not a failure.
        CMesh<float> mesh;
        std::vector<float> list;
        if (frame->m_Axis.GetMesh(&mesh))
            mesh.GetCoord(&list, nullptr);
        return list;
    }

    QOR::Test::TempFolder m_Folder{"wexlo-neb-mesh"};
};

}  // namespace

TEST(NebMesh, EnabledOnlyForUnlockedMeshFigures)
{
    // The password is checked with a figure type that is otherwise enabled, so that row shows the
    // lock winning over the type. Type 0 must be disabled like the figures that hold no mesh.
    struct Case { bool password; int type; bool enabled; };
    const Case cases[] = {
        {false, NebHeightMap, true}, {false, NebPolarMap, true}, {false, NebBasicShape, true}, {false, NebPlate, true},
        {true, NebBasicShape, false}, {false, 0, false},  {false, NebCurve, false},     {false, NebBar2D, false},
        {false, NebBar3D, false},    {false, NebVolume, false}, {false, NebVectorMap2D, false},
        {false, NebText3D, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MeshMenuEnabled(c.password, c.type), c.enabled);
    }
}

TEST(NebMesh, AnswerParsers)
{
    // Text that matches no direction gives 5, and the match is case sensitive: "+X" ends there
    // too, while "+x" gives 0.
    EXPECT_EQ(DepthMapDirection("+x"), 0);
    EXPECT_EQ(DepthMapDirection("-y"), 3);
    EXPECT_EQ(DepthMapDirection("+z"), 4);
    EXPECT_EQ(DepthMapDirection("abc"), 5);
    EXPECT_EQ(DepthMapDirection("+X"), 5);

    // The target is the ratio times the triangle count, with negative results raised to 0. There
    // is no upper limit here: 1.5 of 10 gives 15. Refusing such ratios is the job of PlanSimplify.
    EXPECT_EQ(SimplifyTarget(0.3, 1000), 300);
    EXPECT_EQ(SimplifyTarget(0, 1000), 0);
    EXPECT_EQ(SimplifyTarget(-1, 1000), 0);
    EXPECT_EQ(SimplifyTarget(1.5, 10), 15);

    EXPECT_EQ(ImprintText("AB CD"), "AB\nCD");

    // Simplify's ratio: the share kept, in (0, 1]; 1 is the mesh itself; a ratio that keeps fewer
    // than the 4 triangles the simplification stops at is refused like one outside.
    struct Ratio { double ratio; int triangles; SSimplifyPlan::EKind kind; int target; };
    // The rows sit on the limits. 0.003 of 1000 keeps 3 triangles and is refused, 0.004 keeps 4
    // and is the smallest accepted. 0.001 of 1001990 is 1001.99 and is cut to 1001, not rounded. A
    // ratio of 1 passes even with 2 triangles, so it has to be decided before the limit of 4. NAN
    // fails every ordered comparison, so it needs a condition that does not let it through.
    const Ratio ratios[] = {
        {0, 1000, SSimplifyPlan::Refused, 0},        {-0.5, 1000, SSimplifyPlan::Refused, 0},
        {NAN, 1000, SSimplifyPlan::Refused, 0},      {1e-9, 1000000, SSimplifyPlan::Refused, 0},
        {INFINITY, 1000, SSimplifyPlan::Refused, 0}, {1.5, 1000, SSimplifyPlan::Refused, 0},
        {1.0000001, 1000, SSimplifyPlan::Refused, 0}, {0.003, 1000, SSimplifyPlan::Refused, 3},
        {0.004, 1000, SSimplifyPlan::Reduce, 4},     {0.3, 1000, SSimplifyPlan::Reduce, 300},
        {0.001, 1001990, SSimplifyPlan::Reduce, 1001}, {1, 1000, SSimplifyPlan::Unchanged, 1000},
        {1, 2, SSimplifyPlan::Unchanged, 2},
    };
    for (const Ratio& r : ratios) {
        SCOPED_TRACE(r.ratio);
        const SSimplifyPlan plan = PlanSimplify(r.ratio, r.triangles);
        EXPECT_EQ(plan.kind, r.kind);
        // A refused plan is judged by its message, the others by their target; the target column
        // of the refused rows is not compared.
        if (r.kind == SSimplifyPlan::Refused) {
            ASSERT_NE(plan.message, nullptr);
            EXPECT_STREQ(plan.message, "The ratio must be > 0 and <= 1 and keep at least 4 triangles.");
        } else {
            EXPECT_EQ(plan.target, r.target);
        }
    }
    // The first number is what was asked, the second what was made. The text is empty when the
    // result reaches the target or goes below it, as with 990 made for 1001 asked.
    EXPECT_EQ(SimplifyShortfall(1001, 4044, nullptr),
              "The mesh could not be simplified below 4044 triangles; 1001 were asked.");
    EXPECT_EQ(SimplifyShortfall(1001, 1001, nullptr), "");
    EXPECT_EQ(SimplifyShortfall(1001, 990, nullptr), "");

    // The ratio is the second number divided by the first, so "10 5" gives 0.5. The outputs are
    // filled even when the answer is refused: "-4 2" still yields -4 and -0.5. A first number of 0
    // must leave the ratio at 0 and not divide. A comma separates like a space, and a word that is
    // no number reads as 0.
    struct Relief { const char* answer; bool ok; float size; double ratio; };
    const Relief reliefs[] = {
        {"10 5", true, 10, 0.5}, {"10", false, 10, 0}, {"0 5", false, 0, 0}, {"10 0", false, 10, 0},
        {"-4 2", false, -4, -0.5}, {"4,abc", false, 4, 0},
    };
    for (const Relief& r : reliefs) {
        SCOPED_TRACE(r.answer);
        CToken t;
        t.AddLine(r.answer);
        float size = 0;
        double ratio = 0;
        EXPECT_EQ(ReliefHoleParams(t, &size, &ratio), r.ok);
        EXPECT_EQ(size, r.size);
        EXPECT_DOUBLE_EQ(ratio, r.ratio);
    }

    // The number is padded to the digits of the total, not of itself: 7 of 100 becomes 007, 3 of
    // 12 becomes 03. File names then sort in the order of the parts.
    EXPECT_EQ(NumberedName("Mesh_", 7, 100), "Mesh_007");
    EXPECT_EQ(NumberedName("Mesh_", 1, 9), "Mesh_1");
    EXPECT_EQ(NumberedName("Nest_", 3, 12), "Nest_03");
    EXPECT_EQ(NumberedName("Nest_", 1, 1), "Nest_1");
}

TEST(NebMesh, DepthMapSizeFollowsTheBoxAcrossTheDirection)
{
    // Three different sides show which two span the image. Along z they are 20 and 10, so a width
    // of 600 gives 600 * 10 / 20 = 300 rows. Along x they are 10 and 5, so 100 gives 50; along y
    // they are 20 and 5, so 100 gives 25.
    const CCube<float> box(0, 0, 0, 20, 10, 5);
    struct Case { int direction; int w; bool ok; int h; };
    const Case cases[] = {
        {5, 600, true, 300}, {4, 600, true, 300}, {0, 100, true, 50}, {2, 100, true, 25},
        {5, 0, false, 0},    {5, -3, false, 0},
    };
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure text: direction 5 with width 600 reads
        // 50600.
        SCOPED_TRACE(c.direction * 10000 + c.w);
        // Starting from -1 shows that the outputs are written on refusal too, where both are
        // expected to be 0.
        int h = -1;
        int64_t pixels = -1;
        EXPECT_EQ(DepthMapSize(box, c.direction, c.w, &h, &pixels), c.ok);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(pixels, int64_t(c.ok ? c.w : 0) * c.h);
    }
    // Width times height is counted in 64 bits.
    int h = 0;
    int64_t pixels = 0;
    // 100000 squared is 10^10, beyond the 2^31 - 1 a 32-bit int holds, so a product formed in int
    // would overflow.
    ASSERT_TRUE(DepthMapSize(CCube<float>(0, 0, 0, 1, 1, 1), 4, 100000, &h, &pixels));
    EXPECT_EQ(pixels, int64_t(100000) * 100000);
}

TEST(NebMesh, BoxIsAClosedSolidWithTheModelAsCavity)
{
    std::vector<float> model;
    AddMeshTestBox(&model, 0, 0, 0, 20, 10, 6);
    const CMesh<float> mesh = MeshTestMesh(model);
    const double modelVolume = MeshTestVolume(model);
    ASSERT_NEAR(modelVolume, 1200, 1e-6);

    std::vector<float> cube;
    ASSERT_TRUE(BuildMeshBox(mesh, 10, "", &cube));
    // The model is the last 108 floats of the result. Without them the outer wall must be closed
    // by itself.
    EXPECT_TRUE(scene_test::EdgesSharedTwice(std::vector<float>(cube.begin(), cube.end() - 108)));
    // The wall of 10 is added on both sides of each axis: 20, 10 and 6 grow to 40, 30 and 26. The
    // model's volume goes off because its triangles are turned inward there.
    EXPECT_NEAR(MeshTestVolume(cube), 40.0 * 30 * 26 - modelVolume, 1e-3);

    // A shape word that is not exactly "cylinder" or "sphere" builds the cube.
    std::vector<float> other;
    ASSERT_TRUE(BuildMeshBox(mesh, 10, "Cylinder", &other));
    EXPECT_EQ(other, cube);

    std::vector<float> cylinder;
    ASSERT_TRUE(BuildMeshBox(mesh, 10, "cylinder", &cylinder));
    // The cylinder stands around the half diagonal of the 20 by 10 base, about 11.18, plus the
    // wall of 10. It is a prism with 72 sides, so the expected value uses the polygon's area and
    // not that of the circle; its height is 6 + 2 * 10 = 26.
    const double radius = std::sqrt(10.0 * 10 + 5 * 5) + 10;
    const double prism = 0.5 * 72 * radius * radius * std::sin(2 * std::numbers::pi / 72) * 26;
    EXPECT_NEAR(MeshTestVolume(cylinder), prism - modelVolume, prism * 1e-4);
    std::vector<float> outer(cylinder.begin(), cylinder.end() - std::ptrdiff_t(model.size()));
    EXPECT_TRUE(scene_test::EdgesSharedTwice(outer));

    std::vector<float> sphere;
    ASSERT_TRUE(BuildMeshBox(mesh, 0, "sphere", &sphere));
    std::vector<float> ball(sphere.begin(), sphere.end() - std::ptrdiff_t(model.size()));
    EXPECT_TRUE(scene_test::EdgesSharedTwice(ball));
    const double ballVolume = MeshTestVolume(ball);
    EXPECT_GT(ballVolume, modelVolume);
    EXPECT_NEAR(MeshTestVolume(sphere), ballVolume - modelVolume, 1e-3 * ballVolume);
    // A wall of 0 keeps the model's own bounding sphere: the corners lie on it.
    const double half = std::sqrt(10.0 * 10 + 5 * 5 + 3 * 3);
    // The half diagonal is about 11.58, which makes a sphere of about 6500. The 1 percent margin
    // leaves room for a faceted ball that reaches slightly past it, but not for an added wall.
    EXPECT_LT(ballVolume, 4.0 / 3 * std::numbers::pi * half * half * half * 1.01);
}

TEST(NebMesh, HollowKeepsAShellOfTheDistanceWhateverItsSign)
{
    std::vector<float> model;
    AddMeshTestBox(&model, 0, 0, 0, 40, 40, 40);
    const CMesh<float> mesh = MeshTestMesh(model);
    std::vector<float> plus, minus;
    // A coarser grid than the command's 300 voxels keeps the test quick.
    ASSERT_GT(HollowMesh(mesh, 5, &plus, 80), 0);
    ASSERT_GT(HollowMesh(mesh, -5, &minus, 80), 0);
    EXPECT_EQ(plus, minus);
    // The inner surface comes first, turned inward; the model follows unchanged.
    std::vector<float> inner(plus.begin(), plus.end() - std::ptrdiff_t(model.size()));
    EXPECT_TRUE(std::equal(model.begin(), model.end(), plus.end() - std::ptrdiff_t(model.size())));
    EXPECT_LT(MeshTestVolume(inner), 0);
    EXPECT_NEAR(MeshTestVolume(plus), 64000 + MeshTestVolume(inner), 1e-2);
    // A distance of 5 on each side leaves a cavity of 40 - 2 * 5 = 30 per edge, so 27000. The 10
    // percent tolerance allows for the coarse grid.
    EXPECT_NEAR(-MeshTestVolume(inner), 30.0 * 30 * 30, 0.1 * 27000);
    EXPECT_TRUE(scene_test::EdgesSharedTwice(plus));
}

TEST(NebMesh, StatisticsOfABox)
{
    std::vector<float> model;
    AddMeshTestBox(&model, -1, 0, 2, 3, 5, 8);
    // The numbers follow from the corners: sides 4, 5 and 6 give 120. The 12 triangles have 36
    // corners, and equal ones are merged, so 8 vertices are counted.
    const std::string text = MeshStatisticsText(MeshTestMesh(model));
    EXPECT_EQ(text,
              "Bounding cube X: 4, [-1, 3]\nBounding cube Y: 5, [0, 5]\nBounding cube Z: 6, [2, 8]\n\n"
              "Cube volume: 120\nMesh volume: 120\n\nNumber of vertices: 8\nNumber of triangles: 12");
}

TEST_F(NebMeshCommands, ImprintTextRastersOneLinePerWord)
{
    // Both tests that raster text install the toolkit before the first text is drawn.
    InstallDispToolkit();
    CTextDisp one(wxString::FromUTF8(ImprintText("AB")), CPt2D<double>(0, 0), 0, HorAlignLeft, EVerAlign(0),
                  SFontInfo(12, 70, 90, 400, "Arial"), SColor(250, 50, 100), false);
    CTextDisp two(wxString::FromUTF8(ImprintText("AB CD")), CPt2D<double>(0, 0), 0, HorAlignLeft, EVerAlign(0),
                  SFontInfo(12, 70, 90, 400, "Arial"), SColor(250, 50, 100), false);
    CImg2D<char> a, b;
    ASSERT_TRUE(one.GetTextImage(&a));
    ASSERT_TRUE(two.GetTextImage(&b));
    // Two lines: about twice as tall, with an empty band of rows between the words.
    EXPECT_GT(b.Height(), a.Height() * 3 / 2);
    // A row counts as inked when at least one of its pixels is above 0.
    std::vector<bool> inked(size_t(b.Height()), false);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Ptr()[size_t(y) * b.Width() + x] > 0)
                inked[size_t(y)] = true;
    // A band starts at an inked row with none directly above it, so rows 0 1 1 0 1 hold two.
    // Testing y == 0 first keeps the index y - 1 in range. The words use capitals without detached
    // parts; a dotted letter could add a band of its own.
    int bands = 0;
    for (int y = 0; y < b.Height(); ++y)
        if (inked[size_t(y)] && (y == 0 || !inked[size_t(y - 1)]))
            ++bands;
    EXPECT_EQ(bands, 2);
}

TEST_F(NebMeshCommands, PanelOpeningClosesTheOtherTakesTheMeshAndSplitsAt150)
{
    std::vector<float> model;
    AddMeshTestBox(&model, 0, 0, 0, 4, 4, 4);
    CNEBFrame* frame = Window(model);
    // Both pointers must start as null, because a pointer already set means that kind is open and
    // OpenMeshPanel then returns null without building.
    CMeshTestPanel<0>* first = nullptr;
    CMeshTestPanel<1>* second = nullptr;
    // A batch entry is added before each opening to show what becomes of the list: a successful
    // opening empties it and puts the index back to -1.
    frame->AddToBatch("a.stl");
    ASSERT_NE(frame->OpenMeshPanel(&first), nullptr);
    EXPECT_EQ(g_MeshPanelLog[0].faces, 12);
    EXPECT_EQ(g_MeshPanelLog[0].title, "part");
    EXPECT_TRUE(frame->m_vBatch.empty());
    EXPECT_EQ(frame->m_nBatchIdx, -1);
    EXPECT_EQ(frame->m_pSplitter->GetWindow1(), first);
    EXPECT_EQ(frame->m_pSplitter->GetSashPosition(), 150);
    // The same kind again: nothing.
    EXPECT_EQ(frame->OpenMeshPanel(&first), nullptr);
    EXPECT_EQ(g_MeshPanelLog[0].built, 1);

    frame->AddToBatch("b.stl");
    ASSERT_NE(frame->OpenMeshPanel(&second), nullptr);
    Pump();
    // The call was given the address of second, yet first is reset as well. The address passed at
    // opening therefore stays in use until the panel closes, and the pointer has to live at least
    // that long.
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(g_MeshPanelLog[0].restored, 1);
    EXPECT_EQ(frame->GetSidePanel(), second);
    EXPECT_TRUE(frame->m_vBatch.empty());
    EXPECT_TRUE(m_Boxes.empty());

    // A window without triangles: the other panel is closed, then the mesh message stops it.
    frame->m_NebFile = CNebFile();
    // Replacing the document is not enough: the scene keeps the old triangles until it is rebuilt
    // from the now empty document.
    frame->SynScene();
    CMeshTestPanel<0>* none = nullptr;
    frame->AddToBatch("c.stl");
    EXPECT_EQ(frame->OpenMeshPanel(&none), nullptr);
    Pump();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(g_MeshPanelLog[1].restored, 1);
    EXPECT_EQ(frame->GetSidePanel(), nullptr);
    // The batch survives a failed opening, so it may be cleared only once the mesh has been
    // obtained, while the other panel is closed before that.
    EXPECT_EQ(frame->m_vBatch.size(), 1u);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Failed to get mesh data.");
}

TEST_F(NebMeshCommands, ProcessingResultsGoToNewWindowsTitledWithTheLabel)
{
    std::vector<float> model;
    AddMeshTestBox(&model, 0, 0, 0, 20, 10, 6);
    CNEBFrame* frame = Window(model);
    const int before = Neb().GetFrameCount();

    m_TextAnswers.push_back("10,cylinder");
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcBox);
    ASSERT_EQ(Neb().GetFrameCount(), before + 1);
    CNEBFrame* result = Latest();
    EXPECT_EQ(result->GetTitle(), "part_Box");
    EXPECT_TRUE(result->IsModified());
    std::vector<float> expected;
    // The expected mesh comes from the plain function with the same wall and shape, so a
    // difference points to the way through the prompt and the window. Triangle counts must match
    // exactly, volumes within 0.1 percent.
    ASSERT_TRUE(BuildMeshBox(MeshTestMesh(model), 10, "cylinder", &expected));
    const std::vector<float> got = SceneTriangles(result);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_NEAR(MeshTestVolume(got), MeshTestVolume(expected), 1e-3 * MeshTestVolume(expected));
    // The source window is never changed.
    EXPECT_EQ(SceneTriangles(frame).size(), model.size());
    EXPECT_NEAR(MeshTestVolume(SceneTriangles(frame)), 1200, 1e-3);
    EXPECT_FALSE(frame->IsModified());

    // Reverse turns every triangle over.
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcReverse);
    EXPECT_EQ(Latest()->GetTitle(), "part_Reverse");
    EXPECT_NEAR(MeshTestVolume(SceneTriangles(Latest())), -1200, 1e-3);

    // Cancelled answers do nothing; refusals show the failure and open nothing.
    const int count = Neb().GetFrameCount();
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcHollow);  // no answer: cancelled
    m_TextAnswers.push_back("0");
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcDensify);  // densify to no length
    EXPECT_EQ(Neb().GetFrameCount(), count);
    // Two commands ran but one box is expected: the cancelled Hollow must stay silent, the refused
    // Densify must not.
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Failed to densify the mesh.");
    EXPECT_EQ(m_Boxes[0].caption, "Densify");
}

TEST_F(NebMeshCommands, RepairOutcomes)
{
    std::vector<float> closed;
    AddMeshTestBox(&closed, 0, 0, 0, 4, 4, 4);
    CNEBFrame* frame = Window(closed);
    const int before = Neb().GetFrameCount();
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcRepair);
    EXPECT_EQ(Neb().GetFrameCount(), before);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "No holes found on the mesh.");
    EXPECT_EQ(m_Boxes[0].caption, "Repair");

    // One triangle missing: the hole is filled and the result is closed, without a message.
    std::vector<float> open(closed.begin(), closed.end() - 9);
    CNEBFrame* holed = Window(open);
    m_Boxes.clear();
    Run(holed, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcRepair);
    EXPECT_TRUE(m_Boxes.empty());
    // Two more than before: the holed window itself and the one with the result.
    ASSERT_EQ(Neb().GetFrameCount(), before + 2);
    const std::vector<float> repaired = SceneTriangles(Latest());
    EXPECT_TRUE(scene_test::EdgesSharedTwice(repaired));
    // The sign is dropped, so the test fixes the size of the solid, 4 * 4 * 4, but not which way
    // its triangles face.
    EXPECT_NEAR(std::fabs(MeshTestVolume(repaired)), 64, 1e-3);
}

TEST_F(NebMeshCommands, DepthMapOpensAVYWindowWithTheDepths)
{
    // Two blocks side by side in x; the right one's bottom is 4 higher. Seen from -z a pixel
    // holds the top minus the lowest surface point on its line, lowered by the smallest depth.
    std::vector<float> model;
    AddMeshTestBox(&model, 0, 0, 0, 10, 10, 10);
    AddMeshTestBox(&model, 10, 0, 4, 20, 10, 10);
    CNEBFrame* frame = Window(model);
    const int vyBefore = VY().GetFrameCount();
    m_TextAnswers.push_back("-z 600");
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcDepthMap);
    ASSERT_EQ(VY().GetFrameCount(), vyBefore + 1);
    // Windows are appended, so the old count is the index of the new one.
    const CFltImg& image = VY().GetFramePtr(vyBefore)->GetImage();
    ASSERT_EQ(image.Width(), 600);
    // The model is 20 wide and 10 deep, so 600 columns need 300 rows.
    ASSERT_EQ(image.Height(), 300);
    for (int y = 5; y < 295; y += 29)
        for (int x = 5; x < 595; x += 17) {
            // 600 columns over 20 units make 30 per unit, so the step at x = 10 falls on column
            // 300. The columns next to it are skipped because a pixel there may belong to either
            // block.
            if (x > 290 && x < 310)
                continue;
            SCOPED_TRACE(x * 1000 + y);
            // The top is at 10, so the left block gives 10 - 0 = 10 and the right one 10 - 4 = 6.
            // Less the smallest depth of 6, that leaves 4 and 0.
            EXPECT_NEAR(image.Data()[size_t(y) * 600 + x], x < 300 ? 4.0f : 0.0f, 1e-4);
        }

    // A width of 0 is refused; a flat model is refused before any prompt.
    m_TextAnswers.push_back("+x 0");
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcDepthMap);
    EXPECT_EQ(VY().GetFrameCount(), vyBefore + 1);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Wrong parameters");

    const std::vector<float> flat = {0, 0, 0, 5, 0, 0, 0, 5, 0};
    CNEBFrame* flatFrame = Window(flat);
    m_Prompts.clear();
    // An answer is queued on purpose: if a prompt did appear, the command would run on with it and
    // not pass for a cancelled one.
    m_TextAnswers.push_back("+x 100");
    Run(flatFrame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcDepthMap);
    EXPECT_TRUE(m_Prompts.empty());
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[1].message, "Failed to generate the depth map.");
    EXPECT_EQ(VY().GetFrameCount(), vyBefore + 1);
}

TEST_F(NebMeshCommands, SeparateWritesOnlyFilesItCanAndListsThem)
{
    std::vector<float> model;
    // A 10 by 10 grid of cubes with edge 2 at a spacing of 3, so a gap of 1 keeps them separate
    // parts. Cube 42 spans x from 6 to 8 and y from 12 to 14. With 100 parts the names need three
    // digits.
    for (int k = 0; k < 100; ++k)
        AddMeshTestBox(&model, float(3 * (k % 10)), float(3 * (k / 10)), 0, float(3 * (k % 10) + 2),
                       float(3 * (k / 10) + 2), 2);
    CNEBFrame* frame = Window(model);
    const int before = Neb().GetFrameCount();
    m_DirAnswers.push_back(wxString(m_Folder.path.wstring()));
    Run(frame, &CNEBFrame::OnMeshSeparate, ENebCmd::MeshSeparate);
    ASSERT_EQ(Neb().GetFrameCount(), before + 1);
    CNEBFrame* result = Latest();
    ASSERT_EQ(result->m_vBatch.size(), 100u);
    const std::string ext = std::filesystem::path(result->m_vBatch[0].ToStdString()).extension().string();
    EXPECT_EQ(std::filesystem::path(result->m_vBatch[0].ToStdString()).stem().string(), "Mesh_001");
    EXPECT_EQ(std::filesystem::path(result->m_vBatch[99].ToStdString()).stem().string(), "Mesh_100");
    for (const wxString& path : result->m_vBatch)
        EXPECT_TRUE(std::filesystem::exists(path.ToStdString()));
    // The outside checker is optional: without it, or with another file format, the test goes on
    // without this check.
    if (ext == ".stl" && std::system(QOR::Test::kAdmeshProbe) == 0) {
        EXPECT_TRUE(QOR::Test::CheckSTL(result->m_vBatch[42].ToStdString()).Closed());
    }

    // A folder that cannot be written: every failure is counted, no window lists unwritten files.
    m_Boxes.clear();
    // /proc is the kernel's own file system, where no folder can be created even by root, so
    // writing fails whatever rights the test runs with. All 100 failures must end up in one
    // message.
    m_DirAnswers.push_back("/proc/no-such-folder");
    Run(frame, &CNEBFrame::OnMeshSeparate, ENebCmd::MeshSeparate);
    EXPECT_EQ(Neb().GetFrameCount(), before + 1);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "100 of 100 files could not be written.");

    // A coloured mesh gives OBJ files; three parts take one digit.
    std::vector<float> three;
    for (int k = 0; k < 3; ++k)
        AddMeshTestBox(&three, float(3 * k), 0, 0, float(3 * k + 2), 2, 2);
    const std::filesystem::path objFolder = m_Folder.Path("obj");
    std::filesystem::create_directories(objFolder);
    m_DirAnswers.push_back(wxString(objFolder.wstring()));
    // One colour per corner: three boxes hold 324 floats, so 108 colours.
    Run(Window(three, std::vector<SColor>(three.size() / 3, SColor(200, 10, 10))), &CNEBFrame::OnMeshSeparate,
        ENebCmd::MeshSeparate);
    ASSERT_EQ(Latest()->m_vBatch.size(), 3u);
    EXPECT_EQ(std::filesystem::path(Latest()->m_vBatch[2].ToStdString()).filename().string(), "Mesh_3.obj");

    // One part only.
    std::vector<float> single;
    AddMeshTestBox(&single, 0, 0, 0, 1, 1, 1);
    m_Boxes.clear();
    // No folder answer is queued, and the message still appears, so the part count is settled
    // without one.
    Run(Window(single), &CNEBFrame::OnMeshSeparate, ENebCmd::MeshSeparate);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Only one mesh object found.");
}

TEST_F(NebMeshCommands, SingleStepsMessagesAndZeroZ)
{
    std::vector<float> model;
    AddMeshTestBox(&model, 0, 0, 0, 30, 20, 2);  // a plate lying on its large face
    CNEBFrame* frame = Window(model);
    const int before = Neb().GetFrameCount();

    Run(frame, &CNEBFrame::OnMeshMinSupt, ENebCmd::MeshMinSupt);
    EXPECT_EQ(Neb().GetFrameCount(), before);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Change of orientation is not needed.");
    EXPECT_EQ(m_Boxes[0].caption, "Min support");

    // The same answers that ReliefHoleParams refuses: a missing second number, a zero first one
    // and a zero second one.
    for (const char* answer : {"10", "0 5", "10 0"}) {
        SCOPED_TRACE(answer);
        m_Boxes.clear();
        m_TextAnswers.push_back(answer);
        Run(frame, &CNEBFrame::OnMeshBaseRelief, ENebCmd::MeshBaseRelief);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message, "Wrong parameters");
        EXPECT_TRUE(m_Boxes[0].style & wxICON_ERROR);
    }
    EXPECT_EQ(Neb().GetFrameCount(), before);

    m_Boxes.clear();
    Run(frame, &CNEBFrame::OnMeshStat, ENebCmd::MeshStat);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].caption, "Message");
    // The statistics box is shown without a parent window.
    EXPECT_EQ(m_Boxes[0].parent, nullptr);
    EXPECT_NE(m_Boxes[0].message.find("Number of triangles: 12"), wxString::npos);

    // Zero Z: the two basic shapes stand on Z = 0, the height map stays.
    CNEBFrame* mixed = Neb().CreateFrame();
    const float heights[6] = {5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(mixed->m_NebFile.ReadHMap(heights, 3, 2));
    std::vector<float> high, low;
    // One box floats above zero and one lies below it, so the command has to move down as well as
    // up. Their heights differ, 2 and 3, which tells them apart afterwards.
    AddMeshTestBox(&high, 0, 0, 7, 1, 1, 9);
    AddMeshTestBox(&low, 3, 0, -4, 4, 1, -1);
    ASSERT_TRUE(mixed->m_NebFile.ReadMesh(MeshTestMesh(high), 1, true, false));
    ASSERT_TRUE(mixed->m_NebFile.ReadMesh(MeshTestMesh(low), 1, true, false));
    mixed->SynScene();
    ASSERT_EQ(mixed->m_Axis.GetChildCount(), 3);
    // Taken as a value before the command, because the scene is rebuilt before the second reading.
    const CCube<float> mapBefore = mixed->m_Axis.GetChild(0)->BoundingCube();
    Run(mixed, &CNEBFrame::OnMeshZeroZ, ENebCmd::MeshZeroZ);
    mixed->SynScene();  // rebuilt from the document: the moves were written back
    const CCube<float> mapAfter = mixed->m_Axis.GetChild(0)->BoundingCube();
    // The map's bounds are compared exactly, as it must not be touched at all; the moved shapes
    // are allowed rounding.
    EXPECT_EQ(mapAfter.y0, mapBefore.y0);
    EXPECT_EQ(mapAfter.y1, mapBefore.y1);
    EXPECT_FLOAT_EQ(mixed->m_Axis.GetChild(1)->BoundingCube().y0, 0);
    // The height appears as y in the scene: this box had z from 7 to 9 and y from 0 to 1, and is
    // expected to span 0 to 2 here.
    EXPECT_FLOAT_EQ(mixed->m_Axis.GetChild(1)->BoundingCube().y1, 2);
    EXPECT_FLOAT_EQ(mixed->m_Axis.GetChild(2)->BoundingCube().y0, 0);
    EXPECT_FLOAT_EQ(mixed->m_Axis.GetChild(2)->BoundingCube().y1, 3);
    EXPECT_TRUE(mixed->IsModified());
}

TEST_F(NebMeshCommands, WindowWithoutTrianglesOnlyGetsTheMeshMessage)
{
    CNEBFrame* frame = Window({});
    const int before = Neb().GetFrameCount();
    // The loop needs the ids from MeshProcBox to MeshProcSimplify to be consecutive. They are 9,
    // which with the two single commands makes the 11 messages below; an id added in between
    // changes that number.
    for (int id = ENebCmd::MeshProcBox; id <= ENebCmd::MeshProcSimplify; ++id)
        Run(frame, &CNEBFrame::OnMeshProc, id);
    Run(frame, &CNEBFrame::OnMeshSeparate, ENebCmd::MeshSeparate);
    Run(frame, &CNEBFrame::OnMeshMinSupt, ENebCmd::MeshMinSupt);
    // No prompt may appear: the mesh is fetched before the user is asked for anything.
    EXPECT_TRUE(m_Prompts.empty());
    EXPECT_EQ(Neb().GetFrameCount(), before);
    ASSERT_EQ(m_Boxes.size(), 11u);
    for (const SShownBox& box : m_Boxes)
        EXPECT_EQ(box.message, "Failed to get mesh data.");
}

TEST_F(NebMeshCommands, SimplifyAndImprintThroughTheWindow)
{
    // A closed torus of 1000 triangles.
    std::vector<float> torus;
    const int nu = 25, nv = 20;
    auto at = [&](int i, int j, float* p) {
        // The modulo makes the last ring reuse the very angles of the first. Computed at a full
        // turn, the sine would not be exactly 0, the corners would differ in their last bits and
        // the torus would not close.
        const double u = 2 * std::numbers::pi * (i % nu) / nu, v = 2 * std::numbers::pi * (j % nv) / nv;
        p[0] = float((30 + 10 * std::cos(v)) * std::cos(u));
        p[1] = float((30 + 10 * std::cos(v)) * std::sin(u));
        p[2] = float(10 * std::sin(v));
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            float q[4][3];
            at(i, j, q[0]);
            at(i + 1, j, q[1]);
            at(i + 1, j + 1, q[2]);
            at(i, j + 1, q[3]);
            // Cuts each four-sided patch into two triangles along the diagonal from corner 0 to
            // corner 2. 25 * 20 patches give 1000 triangles, or 9000 floats.
            for (int k : {0, 1, 2, 0, 2, 3})
                torus.insert(torus.end(), q[k], q[k] + 3);
        }
    ASSERT_EQ(torus.size(), 9000u);
    CNEBFrame* frame = Window(torus);
    m_TextAnswers.push_back("0.3");
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcSimplify);
    ASSERT_EQ(Latest()->GetTitle(), "part_Simplify");
    const size_t faces = SceneTriangles(Latest()).size() / 9;
    // 0.3 of 1000 asks for 300. The result may end a little below that, but not above.
    EXPECT_LE(faces, 300u);
    EXPECT_GE(faces, 290u);

    // Ratios outside (0, 1] or keeping fewer than 4 triangles are refused with the rule and make
    // nothing; 1 gives the mesh itself.
    for (const char* typed : {"0", "-0.5", "nan", "1e-9", "1.5"}) {
        SCOPED_TRACE(typed);
        m_Boxes.clear();
        const int count = Neb().GetFrameCount();
        m_TextAnswers.push_back(typed);
        Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcSimplify);
        EXPECT_EQ(Neb().GetFrameCount(), count);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message, "The ratio must be > 0 and <= 1 and keep at least 4 triangles.");
    }
    m_Boxes.clear();
    m_TextAnswers.push_back("1");
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcSimplify);
    EXPECT_TRUE(m_Boxes.empty());
    ASSERT_EQ(Latest()->GetTitle(), "part_Simplify");
    // The title is the same as that of the earlier result, so the size is what proves a new
    // window: 9000 floats against at most 2700 before.
    EXPECT_EQ(SceneTriangles(Latest()).size(), torus.size());
    // A torus cannot close with 4 triangles: the result comes with the numbers asked and made.
    m_Boxes.clear();
    m_TextAnswers.push_back("0.004");
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcSimplify);
    ASSERT_EQ(Latest()->GetTitle(), "part_Simplify");
    const size_t made = SceneTriangles(Latest()).size() / 9;
    // The result window opens although the target was missed, and the message must state the count
    // found in that window, not an estimate.
    EXPECT_GT(made, 4u);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message,
              "The mesh could not be simplified below " + std::to_string(made) + " triangles; 4 were asked.");

    InstallDispToolkit();
    std::vector<float> plate;
    AddMeshTestBox(&plate, 0, 0, 0, 80, 50, 10);
    CNEBFrame* plateFrame = Window(plate);
    m_TextAnswers.push_back("AB CD");
    Run(plateFrame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcImprint);
    ASSERT_EQ(Latest()->GetTitle(), "part_Imprint");
    const std::vector<float> imprinted = SceneTriangles(Latest());
    EXPECT_GT(imprinted.size(), plate.size());
    EXPECT_TRUE(scene_test::EdgesSharedTwice(imprinted));
    // The plate holds 40000. The letters must take something away, but less than a tenth, which
    // shows they are cut into the surface and not through a large part of the plate.
    EXPECT_LT(MeshTestVolume(imprinted), 80.0 * 50 * 10);
    EXPECT_GT(MeshTestVolume(imprinted), 80.0 * 50 * 9);
}

TEST_F(NebMeshCommands, OffsetsThatRoundToNothingAndReliefHoles)
{
    std::vector<float> model;
    AddMeshTestBox(&model, 0, 0, 0, 40, 30, 20);
    CNEBFrame* frame = Window(model);
    const int before = Neb().GetFrameCount();
    m_TextAnswers.push_back("0");
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcHollow);
    m_TextAnswers.push_back("0");
    Run(frame, &CNEBFrame::OnMeshProc, ENebCmd::MeshProcInflateDeflate);
    EXPECT_EQ(Neb().GetFrameCount(), before);
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[0].message, "Failed to hollow the mesh.");
    EXPECT_EQ(m_Boxes[1].message, "Failed to inflate/deflate the mesh.");
    EXPECT_EQ(m_Boxes[1].caption, "Inflate/Deflate");

    // Relief holes in the flat base: the model without its lowest percent, still closed.
    m_Boxes.clear();
    // The two numbers give a ratio of 3 / 6 = 0.5.
    m_TextAnswers.push_back("6 3");
    Run(frame, &CNEBFrame::OnMeshBaseRelief, ENebCmd::MeshBaseRelief);
    EXPECT_TRUE(m_Boxes.empty());
    ASSERT_EQ(Neb().GetFrameCount(), before + 1);
    EXPECT_EQ(Latest()->GetTitle(), "part_Base relief hole");
    const std::vector<float> upper = SceneTriangles(Latest());
    EXPECT_TRUE(scene_test::EdgesSharedTwice(upper));
    EXPECT_GT(upper.size() / 9, 12u * 4);  // the base carries the holes
    const double volume = std::fabs(MeshTestVolume(upper));
    // One percent of the height of 20 is 0.2, which leaves 19.8. The volume must be below 40 * 30
    // * 19.8 = 23760 because the holes remove more, and the lower limit allows them a fifth of it.
    EXPECT_LT(volume, 40.0 * 30 * 19.8);
    EXPECT_GT(volume, 40.0 * 30 * 19.8 * 0.8);
}

TEST_F(NebMeshCommands, MenuStateFollowsTheSelectedFigureAndTheLock)
{
    std::vector<float> model;
    AddMeshTestBox(&model, 0, 0, 0, 4, 4, 4);
    CNEBFrame* frame = Window(model);
    // Asks the update handler directly and reads back the state it set, so no menu has to be
    // opened.
    auto enabled = [](CNEBFrame* window, int id) {
        wxUpdateUIEvent event(id);
        window->OnUpdateMesh(event);
        return event.GetEnabled();
    };
    // The state depends on the selected figure, so one must be selected before asking.
    frame->m_NebFile.SetSel(0);
    EXPECT_TRUE(enabled(frame, ENebCmd::MeshProcBox));
    EXPECT_TRUE(enabled(frame, ENebCmd::MeshMinSupt));
    // The selection stays as it was, so the password alone turns the state from enabled to
    // disabled.
    frame->m_NebFile.SetPassword(0x41424344u);
    EXPECT_FALSE(enabled(frame, ENebCmd::MeshProcReverse));

    CNEBFrame* curve = Neb().CreateFrame();
    const float y[3] = {1, 2, 3};
    ASSERT_TRUE(curve->m_NebFile.ReadCurve(nullptr, y, nullptr, 3, false));
    curve->m_NebFile.SetSel(0);
    EXPECT_FALSE(enabled(curve, ENebCmd::MeshProcBox));
}
