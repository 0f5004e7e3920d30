// The File menu's document commands and the pieces the NEB commands and panels share: the side
// panel host, the number prompt and the progress dialog.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/splitter.h>

#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Shape/RectDisp.h"
#include "Shell/ShellFixture.h"
#include "ShellDialogs.h"
#include "WriteFailure.h"

using namespace QOR;

namespace {

// Panels standing in for the real ones: one that restores the display when it closes, one
// that does not.
int g_nStandInRestores = 0;

class CStandInPanel : public wxPanel {
public:
    CStandInPanel(wxSplitterWindow* parent, CNEBFrame*) : wxPanel(parent) {}
};

class CRestoringStandInPanel : public wxPanel {
public:
    CRestoringStandInPanel(wxSplitterWindow* parent, CNEBFrame*) : wxPanel(parent) {}
    void RestoreDisplay() { ++g_nStandInRestores; }
};

// A closed tetrahedron, 9 floats per triangle.
const float kFileCmdTetra[36] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

class NebFileCommands : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        g_nStandInRestores = 0;
    }

    CNEBFrame* Window(bool figure)
    {
        CNEBFrame* frame = Neb().CreateFrame();
        if (figure) {
            EXPECT_TRUE(frame->m_NebFile.ReadTri(kFileCmdTetra, 36, nullptr));
            frame->SynScene();
            frame->UpdateDisp(0);
        }
        Pump();
        return frame;
    }

    static void Run(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }

    CStandInPanel* m_pPlain = nullptr;
    CRestoringStandInPanel* m_pRestoring = nullptr;
    QOR::Test::TempFolder m_Folder{"wexlo-neb-file"};
};

}  // namespace

TEST_F(NebFileCommands, SidePanelIsHostedLeftOfTheCanvasAndReplacedByAnotherKind)
{
    CNEBFrame* frame = Window(false);
    frame->AddToBatch("/tmp/a.nbs");
    CStandInPanel* plain = frame->OpenSidePanel(&m_pPlain);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(m_pPlain, plain);
    EXPECT_EQ(frame->GetSidePanel(), plain);
    EXPECT_TRUE(frame->m_vBatch.empty());
    EXPECT_EQ(frame->m_nBatchIdx, -1);
    ASSERT_TRUE(frame->m_pSplitter->IsSplit());
    EXPECT_EQ(frame->m_pSplitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(frame->m_pSplitter->GetWindow1(), plain);
    EXPECT_EQ(frame->m_pSplitter->GetWindow2(), frame->m_pView);
    EXPECT_EQ(frame->m_pSplitter->GetSashPosition(), 150);

    EXPECT_EQ(frame->OpenSidePanel(&m_pPlain), nullptr) << "that kind is open already";
    EXPECT_EQ(m_pPlain, plain);

    // Another kind closes the hosted one first.
    CRestoringStandInPanel* restoring = frame->OpenSidePanel(&m_pRestoring);
    ASSERT_NE(restoring, nullptr);
    EXPECT_EQ(m_pPlain, nullptr);
    EXPECT_EQ(frame->m_pSplitter->GetWindow1(), restoring);
    EXPECT_EQ(g_nStandInRestores, 0);

    // File > Close closes it, with its RestoreDisplay.
    Run(frame, &CNEBFrame::OnFileClose, wxID_CLOSE);
    EXPECT_EQ(m_pRestoring, nullptr);
    EXPECT_EQ(g_nStandInRestores, 1);
    EXPECT_EQ(frame->GetSidePanel(), nullptr);
    EXPECT_FALSE(frame->m_pSplitter->IsSplit());
    EXPECT_EQ(frame->m_pSplitter->GetWindow1(), frame->m_pView);
}

TEST_F(NebFileCommands, HandOverClosesTheHostedPanelUnlessItsKindStays)
{
    CNEBFrame* frame = Window(false);
    const float y[3] = {1, 2, 3};
    ASSERT_NE(frame->OpenSidePanel(&m_pRestoring), nullptr);
    ASSERT_TRUE(frame->Read(NebCurve, y, 3, y, 3, y, 0, nullptr, 0, true));
    EXPECT_EQ(m_pRestoring, nullptr);
    EXPECT_EQ(g_nStandInRestores, 1);

    frame->SetModified(false);
    ASSERT_NE(frame->OpenSidePanel(&m_pPlain, true), nullptr);
    ASSERT_TRUE(frame->Read(NebCurve, y, 3, y, 3, y, 0, nullptr, 0, true));
    EXPECT_NE(m_pPlain, nullptr) << "this kind stays on reads";
    frame->CloseSidePanel();
    EXPECT_EQ(m_pPlain, nullptr);
}

TEST_F(NebFileCommands, SidePanelAsksAboutUnsavedFiguresFirst)
{
    CNEBFrame* frame = Window(true);
    frame->SetModified(true);
    m_Answers = {wxCANCEL};
    EXPECT_EQ(frame->OpenSidePanel(&m_pPlain), nullptr);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_TRUE(m_Boxes[0].style & wxCANCEL);
    EXPECT_FALSE(frame->m_pSplitter->IsSplit());

    m_Answers = {wxNO};
    EXPECT_NE(frame->OpenSidePanel(&m_pPlain), nullptr);
}

TEST_F(NebFileCommands, NumberPromptAndProgressAreAnsweredByTheTest)
{
    m_NumberAnswers = {42};
    EXPECT_EQ(ShellNumberEntry("m", "p", "Caption", 75, 0, 100, nullptr), 42);
    EXPECT_EQ(ShellNumberEntry("m", "p", "Again", 75, 0, 100, nullptr), -1) << "no answer cancels";
    EXPECT_EQ(m_NumberCaptions, (std::vector<wxString>{"Caption", "Again"}));

    m_nProgressAbortAt = 1;
    CShellProgress progress("Title", "Progress", 3, nullptr);
    EXPECT_TRUE(progress.Update(0, "one"));
    EXPECT_FALSE(progress.Update(1, "two"));
    EXPECT_FALSE(progress.Update(2, "three")) << "an aborted dialog stays aborted";
    ASSERT_EQ(m_ProgressSteps.size(), 2u);
    EXPECT_EQ(m_ProgressSteps[1].title, "Title");
    EXPECT_EQ(m_ProgressSteps[1].message, "two");
    EXPECT_EQ(m_ProgressSteps[1].maximum, 3);
}

TEST_F(NebFileCommands, NewCopiesFiguresOverlayAndLock)
{
    CNEBFrame* frame = Window(true);
    frame->m_NebFile.SetPassword(0x64636261);
    frame->m_DispMgr.Add(new CRectDisp(CRect<double>(10, 10, 50, 40), SColor(255, 0, 0), true));
    frame->SetTitle("source");
    Run(frame, &CNEBFrame::OnFileNew, wxID_NEW);
    ASSERT_EQ(Neb().GetFrameCount(), 2);
    CNEBFrame* copy = Neb().GetFramePtr(1);
    EXPECT_EQ(copy->m_NebFile.NebCount(), 1);
    EXPECT_EQ(copy->m_NebFile.GetPassword(), 0x64636261u);
    EXPECT_EQ(copy->m_DispMgr.GetCount(), 1);
    EXPECT_EQ(copy->GetTitle(), "source");
    EXPECT_EQ(copy->m_Axis.GetChildCount(), 1);
    EXPECT_TRUE(copy->IsModified());
    EXPECT_EQ(frame->m_NebFile.NebCount(), 1) << "the source stays";
}

TEST_F(NebFileCommands, MergeOfTwoPickedWindowsKeepsTheFirstsShapesAndView)
{
    CNEBFrame* first = Window(true);
    CNEBFrame* second = Window(true);
    const float y[4] = {1, 2, 3, 4};
    ASSERT_TRUE(second->m_NebFile.ReadCurve(nullptr, y, nullptr, 4, false));
    second->SynScene();
    first->m_DispMgr.Add(new CRectDisp(CRect<double>(10, 10, 50, 40), SColor(255, 0, 0), true));
    first->m_NebFile.GetSharedInfo().bAxis = false;
    second->m_NebFile.GetSharedInfo().bAxis = true;
    CNEBFrame* requester = Window(false);

    Run(requester, &CNEBFrame::OnFileMerge, 6003);
    EXPECT_TRUE(Neb().IsSelecting());
    Neb().SelectFrame(first);
    Neb().SelectFrame(second);
    Pump();  // the second pass is the posted command

    EXPECT_FALSE(Neb().IsSelecting());
    ASSERT_EQ(requester->m_NebFile.NebCount(), 2) << "the empty requester receives the result";
    EXPECT_EQ(requester->m_NebFile.GetNebType(0), NebBasicShape);
    EXPECT_EQ(requester->m_NebFile.GetNebType(1), NebCurve);
    EXPECT_EQ(requester->m_DispMgr.GetCount(), 1);
    EXPECT_FALSE(requester->m_NebFile.GetSharedInfo().bAxis);
    EXPECT_EQ(requester->m_Axis.GetChildCount(), 2);
    EXPECT_EQ(first->m_NebFile.NebCount(), 1);
    EXPECT_EQ(second->m_NebFile.NebCount(), 1);

    // A picked window that holds figures gets the result in a new window.
    Run(first, &CNEBFrame::OnFileMerge, 6003);
    Neb().SelectFrame(first);
    Neb().SelectFrame(second);
    Pump();
    EXPECT_EQ(first->m_NebFile.NebCount(), 1);
    ASSERT_EQ(Neb().GetFrameCount(), 4);
    EXPECT_EQ(Neb().GetFramePtr(3)->m_NebFile.NebCount(), 2);
}

TEST_F(NebFileCommands, MergeRefusesALockedOperand)
{
    CNEBFrame* first = Window(true);
    CNEBFrame* second = Window(true);
    second->m_NebFile.SetPassword(0x64636261);
    CNEBFrame* requester = Window(false);
    Run(requester, &CNEBFrame::OnFileMerge, 6003);
    Neb().SelectFrame(first);
    Neb().SelectFrame(second);
    m_Boxes.clear();
    Pump();
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Cannot merge password-protected files.");
    EXPECT_EQ(m_Boxes[0].caption, "Merge");
    EXPECT_TRUE(requester->IsEmpty());
    EXPECT_EQ(Neb().GetFrameCount(), 3);
}

TEST_F(NebFileCommands, SetPasswordKeepsTheFourCharacterRule)
{
    const unsigned kLock = unsigned('a') | unsigned('B') << 8 | unsigned('3') << 16 | unsigned('z') << 24;
    struct Case {
        const char* name;
        unsigned before;
        std::vector<wxString> answers;  // old lock first when there is one
        unsigned after;
        const char* box;
    };
    const Case cases[] = {
        {"set", 0, {"aB3z"}, kLock, "Password has been set successfully."},
        {"remove without lock", 0, {"0"}, 0, "Password has been removed."},
        {"remove with lock", kLock, {"aB3z", "0"}, 0, "Password has been removed."},
        {"five characters", 0, {"aB3zz"}, 0, "Wrong password."},
        {"two zeros", kLock, {"aB3z", "00"}, kLock, "Wrong password."},
        {"punctuation", 0, {"aB3!"}, 0, "Wrong password."},
        {"not ASCII", 0, {wxString::FromUTF8("aB3\xc3\xa9")}, 0, "Wrong password."},
        {"not ASCII, four bytes", 0, {wxString::FromUTF8("a\xc3\xa9")}, 0, "Wrong password."},
        {"wrong old lock", kLock, {"AB3z", "0"}, kLock, "Wrong password."},
        {"case matters", kLock, {"ab3z"}, kLock, "Wrong password."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNEBFrame* frame = Window(true);
        frame->m_NebFile.SetPassword(c.before);
        m_Boxes.clear();
        m_TextAnswers.assign(c.answers.begin(), c.answers.end());
        Run(frame, &CNEBFrame::OnFileSetPassword, 6004);
        EXPECT_EQ(frame->m_NebFile.GetPassword(), c.after);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message, c.box);
        CloseAll();
    }
    EXPECT_EQ(kLock & 0xFF, unsigned('a')) << "the first character in the lowest byte";
}

TEST_F(NebFileCommands, SetPasswordIsOfferedForSurfacesOnly)
{
    CNEBFrame* frame = Window(true);
    wxUpdateUIEvent update(6004);
    frame->OnUpdateFileSetPassword(update);
    EXPECT_TRUE(update.GetEnabled());
    const float y[3] = {1, 2, 3};
    ASSERT_TRUE(frame->m_NebFile.ReadCurve(nullptr, y, nullptr, 3, false));
    wxUpdateUIEvent curve(6004);
    frame->OnUpdateFileSetPassword(curve);
    EXPECT_FALSE(curve.GetEnabled());
}

TEST_F(NebFileCommands, FailedSaveKeepsTheTitle)
{
    CNEBFrame* frame = Window(true);
    frame->SetTitle("before");
    m_FileAnswers.push_back(wxArrayString(1, wxString(m_Folder.Path("missing/after.nbs").wstring())));
    Run(frame, &CNEBFrame::OnFileSave, wxID_SAVE);
    EXPECT_EQ(frame->GetTitle(), "before");
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to save: "));

    m_FileAnswers.push_back(wxArrayString(1, wxString(m_Folder.Path("after.nbs").wstring())));
    Run(frame, &CNEBFrame::OnFileSave, wxID_SAVE);
    EXPECT_EQ(frame->GetTitle(), "after");
}

// A figure file that cannot be written whole (a full disk while its 2D shapes or its data file are
// written, a data file that cannot be written) leaves the old figure file byte for byte, says which file failed
// and why in the log, and leaves the window unsaved, so that closing it still asks.
TEST_F(NebFileCommands, FailedSaveLeavesTheOldFileAndTheWindowUnsaved)
{
    // The saves run in fresh processes, which share this folder.
    const QOR::Test::CSaveFolder saves;
    const std::filesystem::path folder = saves.path;
    const std::wstring curvePath = (folder / "curve.nbs").wstring();
    CNEBFrame* frame = Window(false);
    std::vector<float> x = {0, 1, 2, 3};
    ASSERT_TRUE(frame->m_NebFile.AppendFloatFigure(NebCurve, x, {0, 1, 4, 9}, {}, {}, "curve"));
    frame->SynScene();
    frame->m_DispMgr.SetCanvSize(200, 100);
    frame->m_DispMgr.Add(new CRectDisp(CRect<double>(1, 1, 5, 4), SColor(255, 0, 0), false));
    m_FileAnswers.push_back(wxArrayString(1, wxString(curvePath)));
    Run(frame, &CNEBFrame::OnFileSave, wxID_SAVE);
    ASSERT_FALSE(frame->IsModified());
    const std::string old = QOR::Test::ReadBytes(curvePath);
    ASSERT_NE(old.find("CANVASRGB"), std::string::npos);   // the shapes follow the figure text

    // Shapes the disk has no room for.
    for (int k = 0; k < 2000; ++k)
        frame->m_DispMgr.Add(new CRectDisp(CRect<double>(k % 10, 1, k % 10 + 5, 4), SColor(0, 255, 0), false));
    frame->SetModified(true);
    QOR::Test::ExpectSaveFailsOnAFullDisk(24 * 1024, [&] {
        m_FileAnswers.push_back(wxArrayString(1, wxString(curvePath)));
        Run(frame, &CNEBFrame::OnFileSave, wxID_SAVE);
        for (const auto& [level, message] : m_pLog->records)
            if (level == wxLOG_Error)
                std::fprintf(stderr, "log: %s\n", message.utf8_str().data());
        const bool unsaved = frame->IsModified();
        m_Answers = {wxCANCEL};
        frame->Close(false);
        Pump();
        const bool asked = Neb().GetFrameCount() == 1 && m_Boxes.back().message.Contains("have not been saved");
        return !(unsaved && asked);
    }, "log: [^\n]*Failed to save: [^\n]*curve\\.nbs \\(File too large\\)");
    EXPECT_EQ(QOR::Test::ReadBytes(curvePath), old);

    // A surface whose data file the disk has no room for: the old figure and data files stay.
    const std::wstring meshPath = (folder / "mesh.nbs").wstring();
    CNEBFrame* mesh = Window(true);
    m_FileAnswers.push_back(wxArrayString(1, wxString(meshPath)));
    Run(mesh, &CNEBFrame::OnFileSave, wxID_SAVE);
    ASSERT_FALSE(mesh->IsModified());
    const std::string oldText = QOR::Test::ReadBytes(meshPath);
    const std::string oldData = QOR::Test::ReadBytes((folder / "mesh.nbd").wstring());
    std::vector<float> many;
    for (int k = 0; k < 1000; ++k)
        for (float v : kFileCmdTetra)
            many.push_back(v + float(k));
    ASSERT_TRUE(mesh->m_NebFile.ReadTri(many.data(), int(many.size()), nullptr));
    mesh->SetModified(true);
    QOR::Test::ExpectSaveFailsOnAFullDisk(24 * 1024, [&] {
        m_FileAnswers.push_back(wxArrayString(1, wxString(meshPath)));
        Run(mesh, &CNEBFrame::OnFileSave, wxID_SAVE);
        for (const auto& [level, message] : m_pLog->records)
            if (level == wxLOG_Error)
                std::fprintf(stderr, "log: %s\n", message.utf8_str().data());
        return !mesh->IsModified();
    }, "log: [^\n]*Failed to save: [^\n]*mesh\\.nbd \\(File too large\\)");
    EXPECT_EQ(QOR::Test::ReadBytes(meshPath), oldText);
    EXPECT_EQ(QOR::Test::ReadBytes((folder / "mesh.nbd").wstring()), oldData);

    // A surface whose data file cannot be written: a folder stands in its place.
    const std::wstring surfacePath = (folder / "surface.nbs").wstring();
    QOR::Test::WriteBytes(surfacePath, "the figure file that was there before");
    std::filesystem::create_directories(folder / "surface.nbd" / "inside");
    CNEBFrame* surface = Window(true);
    surface->SetModified(true);
    m_FileAnswers.push_back(wxArrayString(1, wxString(surfacePath)));
    Run(surface, &CNEBFrame::OnFileSave, wxID_SAVE);
    EXPECT_TRUE(surface->IsModified());
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to save: " + wxString(surfacePath)));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "surface.nbd"));
    EXPECT_EQ(QOR::Test::ReadBytes(surfacePath), "the figure file that was there before");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 5);   // curve.nbs, mesh.nbs and .nbd, surface.nbs and the folder
}
