// The File menu's document commands and the pieces the NEB commands and panels share: the side
// panel host, the number prompt and the progress dialog.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/splitter.h>

#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Shape/RectDisp.h"
#include "Shell/ShellFixture.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "WriteFailure.h"

using namespace QOR;

namespace {

// Panels standing in for the real ones: one that restores the display when it closes, one
// that does not.
int g_nStandInRestores = 0;

// No test constructs this panel itself. OpenSidePanel builds it from the type of the pointer it is
// given, so the constructor has to accept the splitter and the frame. There is no RestoreDisplay
// here, so the host must also manage a kind that lacks it.
class CStandInPanel : public wxPanel {
public:
    CStandInPanel(wxSplitterWindow* parent, CNEBFrame*) : wxPanel(parent) {}
};

class CRestoringStandInPanel : public wxPanel {
public:
    CRestoringStandInPanel(wxSplitterWindow* parent, CNEBFrame*) : wxPanel(parent) {}
    // The count lives outside the panel because the tests read it after the panel has been closed
    // and its pointer set to null.
    void RestoreDisplay() { ++g_nStandInRestores; }
};

// A closed tetrahedron, 9 floats per triangle.
const float kFileCmdTetra[36] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

// The dialogs these commands open are answered from queues such as m_Answers, m_TextAnswers and
// m_FileAnswers, and the boxes shown are recorded in m_Boxes. A test fills the queue before it
// runs the command and inspects the records afterwards.
class NebFileCommands : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // The counter is a global and would otherwise carry over from an earlier test in the same
        // process.
        g_nStandInRestores = 0;
    }

    // With a figure, the window holds one surface and already counts as modified, which the exit
    // tests assert before they rely on it. Without one it is an empty window that can receive a
    // result.
    CNEBFrame* Window(bool figure)
    {
        CNEBFrame* frame = Neb().CreateFrame();
        if (figure) {
            // The second argument counts floats, not triangles: 4 triangles of 9 floats give 36.
            EXPECT_TRUE(frame->m_NebFile.ReadTri(kFileCmdTetra, 36, nullptr));
            frame->SynScene();
            frame->UpdateDisp(0);
        }
        Pump();
        return frame;
    }

    // Calls the handler directly, without event dispatch, so its effects are there when this
    // returns, except for work it posts, which needs a Pump. The id matters because OnFileExport
    // serves several formats and tells them apart by it.
    static void Run(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }

    // OpenSidePanel receives the address of this pointer, fills it when the panel opens, and the
    // host sets it to null when the panel closes. The pointer must therefore live as long as the
    // panel can be hosted.
    CStandInPanel* m_pPlain = nullptr;
    CRestoringStandInPanel* m_pRestoring = nullptr;
    QOR::Test::TempFolder m_Folder{"wexlo-neb-file"};
};

}  // namespace

TEST_F(NebFileCommands, SidePanelIsHostedLeftOfTheCanvasAndReplacedByAnotherKind)
{
    CNEBFrame* frame = Window(false);
    // Gives the window a pending batch, so that the checks below can show that opening a panel
    // drops the batch and sets its index to -1.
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

    // A second request for the same kind returns null yet leaves the open panel and its pointer
    // untouched, so a null result alone does not mean that no such panel is open.
    EXPECT_EQ(frame->OpenSidePanel(&m_pPlain), nullptr) << "that kind is open already";
    EXPECT_EQ(m_pPlain, plain);

    // Another kind closes the hosted one first.
    CRestoringStandInPanel* restoring = frame->OpenSidePanel(&m_pRestoring);
    ASSERT_NE(restoring, nullptr);
    EXPECT_EQ(m_pPlain, nullptr);
    EXPECT_EQ(frame->m_pSplitter->GetWindow1(), restoring);
    // Still zero: the panel that was replaced has nothing to restore, and opening the new one must
    // not trigger its own restore.
    EXPECT_EQ(g_nStandInRestores, 0);

    // File > Close closes it, with its RestoreDisplay.
    Run(frame, &CNEBFrame::OnFileClose, wxID_CLOSE);
    // The window survives this File > Close, since the command took the panel away; the checks
    // below go on using the frame.
    EXPECT_EQ(m_pRestoring, nullptr);
    EXPECT_EQ(g_nStandInRestores, 1);
    EXPECT_EQ(frame->GetSidePanel(), nullptr);
    EXPECT_FALSE(frame->m_pSplitter->IsSplit());
    // With the split gone the canvas moves from the second place to the first, where
    // wxSplitterWindow keeps its single remaining window.
    EXPECT_EQ(frame->m_pSplitter->GetWindow1(), frame->m_pView);
}

// Read hands new data to a window. A panel opened with the default arguments is closed by it, with
// its RestoreDisplay, while one opened with true as the second argument remains until
// CloseSidePanel.
TEST_F(NebFileCommands, HandOverClosesTheHostedPanelUnlessItsKindStays)
{
    CNEBFrame* frame = Window(false);
    const float y[3] = {1, 2, 3};
    ASSERT_NE(frame->OpenSidePanel(&m_pRestoring), nullptr);
    ASSERT_TRUE(frame->Read(NebCurve, y, 3, y, 3, y, 0, nullptr, 0, true));
    EXPECT_EQ(m_pRestoring, nullptr);
    EXPECT_EQ(g_nStandInRestores, 1);

    // The curve just read would otherwise count as unsaved, and OpenSidePanel would ask about it
    // before opening.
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
    // Cancel must stop the opening before anything changes: the call returns null and the splitter
    // stays unsplit.
    m_Answers = {wxCANCEL};
    EXPECT_EQ(frame->OpenSidePanel(&m_pPlain), nullptr);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_TRUE(m_Boxes[0].style & wxCANCEL);
    EXPECT_FALSE(frame->m_pSplitter->IsSplit());

    // No gives up the unsaved figures without saving them, so this time the panel opens.
    m_Answers = {wxNO};
    EXPECT_NE(frame->OpenSidePanel(&m_pPlain), nullptr);
}

TEST_F(NebFileCommands, NumberPromptAndProgressAreAnsweredByTheTest)
{
    m_NumberAnswers = {42};
    EXPECT_EQ(ShellNumberEntry("m", "p", "Caption", 75, 0, 100, nullptr), 42);
    // The single answer was spent on the first call. The result is -1, outside the range 0 to 100
    // and different from the default 75, so a cancelled prompt cannot be mistaken for a number.
    EXPECT_EQ(ShellNumberEntry("m", "p", "Again", 75, 0, 100, nullptr), -1) << "no answer cancels";
    EXPECT_EQ(m_NumberCaptions, (std::vector<wxString>{"Caption", "Again"}));

    // The abort applies to the step with value 1: step 0 returns true, step 1 returns false.
    m_nProgressAbortAt = 1;
    CShellProgress progress("Title", "Progress", 3, nullptr);
    EXPECT_TRUE(progress.Update(0, "one"));
    EXPECT_FALSE(progress.Update(1, "two"));
    EXPECT_FALSE(progress.Update(2, "three")) << "an aborted dialog stays aborted";
    // Three updates leave two records: the aborting step is still recorded, the one after it is
    // not.
    ASSERT_EQ(m_ProgressSteps.size(), 2u);
    EXPECT_EQ(m_ProgressSteps[1].title, "Title");
    EXPECT_EQ(m_ProgressSteps[1].message, "two");
    EXPECT_EQ(m_ProgressSteps[1].maximum, 3);
}

TEST_F(NebFileCommands, NewCopiesFiguresOverlayAndLock)
{
    CNEBFrame* frame = Window(true);
    // A password of 0 means no lock, so any other value makes the source locked; the copy must
    // carry the same value.
    frame->m_NebFile.SetPassword(0x64636261);
    // The shape is passed as a raw new and no test deletes it, which leaves its ownership with the
    // display manager.
    frame->m_DispMgr.Add(new CRectDisp(CRect<double>(10, 10, 50, 40), SColor(255, 0, 0), true));
    frame->SetTitle("source");
    Run(frame, &CNEBFrame::OnFileNew, wxID_NEW);
    ASSERT_EQ(Neb().GetFrameCount(), 2);
    // Windows are indexed in the order they were created, so the source is 0 and the copy is 1.
    CNEBFrame* copy = Neb().GetFramePtr(1);
    EXPECT_EQ(copy->m_NebFile.NebCount(), 1);
    EXPECT_EQ(copy->m_NebFile.GetPassword(), 0x64636261u);
    EXPECT_EQ(copy->m_DispMgr.GetCount(), 1);
    EXPECT_EQ(copy->GetTitle(), "source");
    // The axis node has one child for each figure in the scene, so a count of 1 shows that the
    // copy's scene was built and not just its data.
    EXPECT_EQ(copy->m_Axis.GetChildCount(), 1);
    EXPECT_TRUE(copy->IsModified());
    EXPECT_EQ(frame->m_NebFile.NebCount(), 1) << "the source stays";
}

// The command runs in two passes. The first only starts the selection; picking the second window
// posts the command again, and that pass merges the two figures once events are pumped.
TEST_F(NebFileCommands, MergeOfTwoPickedWindowsKeepsTheFirstsShapesAndView)
{
    CNEBFrame* first = Window(true);
    CNEBFrame* second = Window(true);
    const float y[4] = {1, 2, 3, 4};
    // This replaces the tetrahedron instead of joining it, so the second window still holds one
    // figure and the merged result has 1 + 1 = 2.
    ASSERT_TRUE(second->m_NebFile.ReadCurve(nullptr, y, nullptr, 4, false));
    second->SynScene();
    first->m_DispMgr.Add(new CRectDisp(CRect<double>(10, 10, 50, 40), SColor(255, 0, 0), true));
    // The two windows are given opposite axis flags, so the flag in the result tells whose
    // settings were taken.
    first->m_NebFile.GetSharedInfo().bAxis = false;
    second->m_NebFile.GetSharedInfo().bAxis = true;
    CNEBFrame* requester = Window(false);

    Run(requester, &CNEBFrame::OnFileMerge, ENebCmd::FileMerge);
    EXPECT_TRUE(Neb().IsSelecting());
    Neb().SelectFrame(first);
    Neb().SelectFrame(second);
    Pump();  // the second pass is the posted command

    EXPECT_FALSE(Neb().IsSelecting());
    // Figures keep the order of picking: the surface from the first window gets index 0 and the
    // curve from the second gets index 1.
    ASSERT_EQ(requester->m_NebFile.NebCount(), 2) << "the empty requester receives the result";
    EXPECT_EQ(requester->m_NebFile.GetNebType(0), NebBasicShape);
    EXPECT_EQ(requester->m_NebFile.GetNebType(1), NebCurve);
    EXPECT_EQ(requester->m_DispMgr.GetCount(), 1);
    EXPECT_FALSE(requester->m_NebFile.GetSharedInfo().bAxis);
    EXPECT_EQ(requester->m_Axis.GetChildCount(), 2);
    EXPECT_EQ(first->m_NebFile.NebCount(), 1);
    EXPECT_EQ(second->m_NebFile.NebCount(), 1);

    // A picked window that holds figures gets the result in a new window.
    Run(first, &CNEBFrame::OnFileMerge, ENebCmd::FileMerge);
    // The requesting window may be one of the operands too. It is not empty, so its own figure
    // must stay as it was.
    Neb().SelectFrame(first);
    Neb().SelectFrame(second);
    Pump();
    EXPECT_EQ(first->m_NebFile.NebCount(), 1);
    // Three windows existed before, so the result window is the fourth and has index 3.
    ASSERT_EQ(Neb().GetFrameCount(), 4);
    EXPECT_EQ(Neb().GetFramePtr(3)->m_NebFile.NebCount(), 2);
}

TEST_F(NebFileCommands, MergeRefusesALockedOperand)
{
    CNEBFrame* first = Window(true);
    CNEBFrame* second = Window(true);
    second->m_NebFile.SetPassword(0x64636261);
    CNEBFrame* requester = Window(false);
    Run(requester, &CNEBFrame::OnFileMerge, ENebCmd::FileMerge);
    Neb().SelectFrame(first);
    Neb().SelectFrame(second);
    // Cleared after both picks and before the pump, so the one box counted below comes from the
    // posted second pass, where the locked operand is refused.
    m_Boxes.clear();
    Pump();
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Cannot merge password-protected files.");
    EXPECT_EQ(m_Boxes[0].caption, "Merge");
    EXPECT_TRUE(requester->IsEmpty());
    // A refused merge leaves the requester empty and opens no result window, so the three windows
    // made here remain.
    EXPECT_EQ(Neb().GetFrameCount(), 3);
}

TEST_F(NebFileCommands, SetPasswordKeepsTheFourCharacterRule)
{
    // Packs one character per byte, the first lowest: 'a' is 0x61, 'B' 0x42, '3' 0x33 and 'z'
    // 0x7A, giving 0x7A334261.
    const unsigned kLock = unsigned('a') | unsigned('B') << 8 | unsigned('3') << 16 | unsigned('z') << 24;
    // One run of the command on a window whose lock is set to before. Without a lock a single
    // prompt asks for the new password; with one, the old password is asked for first. A refused
    // entry leaves after equal to before.
    struct Case {
        const char* name;
        unsigned before;
        std::vector<wxString> answers;  // old lock first when there is one
        unsigned after;
        const char* box;
    };
    // A new password needs exactly four ASCII letters or digits, and a single "0" removes the
    // lock. "00" is therefore refused, as is "aB3é", which has four characters but five bytes in
    // UTF-8. In the "wrong old lock" row the "0" that would remove the lock has no effect, because
    // the first answer already failed.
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
        // Assigning replaces the queue, so an answer the previous case left unread cannot slip
        // into this one.
        m_TextAnswers.assign(c.answers.begin(), c.answers.end());
        Run(frame, &CNEBFrame::OnFileSetPassword, ENebCmd::FileSetPassword);
        EXPECT_EQ(frame->m_NebFile.GetPassword(), c.after);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message, c.box);
        // Ends the case with its window closed; the frame pointer must not be used after this.
        CloseAll();
    }
    EXPECT_EQ(kLock & 0xFF, unsigned('a')) << "the first character in the lowest byte";
}

TEST_F(NebFileCommands, SetPasswordIsOfferedForSurfacesOnly)
{
    CNEBFrame* frame = Window(true);
    // The handler writes its verdict into the event, so each state of the window gets a fresh
    // event.
    wxUpdateUIEvent update(ENebCmd::FileSetPassword);
    frame->OnUpdateFileSetPassword(update);
    EXPECT_TRUE(update.GetEnabled());
    const float y[3] = {1, 2, 3};
    // The curve takes the place of the surface, and from then on the command is disabled.
    ASSERT_TRUE(frame->m_NebFile.ReadCurve(nullptr, y, nullptr, 3, false));
    wxUpdateUIEvent curve(ENebCmd::FileSetPassword);
    frame->OnUpdateFileSetPassword(curve);
    EXPECT_FALSE(curve.GetEnabled());
}

TEST_F(NebFileCommands, FailedSaveKeepsTheTitle)
{
    CNEBFrame* frame = Window(true);
    frame->SetTitle("before");
    // The folder "missing" does not exist, so the chosen path is valid as text but the file cannot
    // be created there.
    m_FileAnswers.push_back(wxArrayString(1, wxString(m_Folder.Path("missing/after.nbs").wstring())));
    Run(frame, &CNEBFrame::OnFileSave, wxID_SAVE);
    EXPECT_EQ(frame->GetTitle(), "before");
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_TRUE(m_Boxes[0].message.StartsWith("Failed to save: ")) << m_Boxes[0].message;

    m_FileAnswers.push_back(wxArrayString(1, wxString(m_Folder.Path("after.nbs").wstring())));
    Run(frame, &CNEBFrame::OnFileSave, wxID_SAVE);
    // After a successful save the title becomes the file name without folder and extension.
    EXPECT_EQ(frame->GetTitle(), "after");
}

// A figure file that cannot be written whole (a full disk while its 2D shapes or its data file are
// written, a data file that cannot be written) leaves the old figure file byte for byte, says which file failed
// and why in an error box, and leaves the window unsaved, so that closing it still asks.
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
    // The bytes of a good save are the reference: after the failing save the file must match them
    // exactly.
    const std::string old = QOR::Test::ReadBytes(curvePath);
    ASSERT_NE(old.find("CANVASRGB"), std::string::npos);   // the shapes follow the figure text

    // Shapes the disk has no room for.
    for (int k = 0; k < 2000; ++k)
        frame->m_DispMgr.Add(new CRectDisp(CRect<double>(k % 10, 1, k % 10 + 5, 4), SColor(0, 255, 0), false));
    frame->SetModified(true);
    // The limit is 24 * 1024 = 24576 bytes, which 2000 shapes pass at an average of 13 bytes each.
    // The save runs in another process, so its window and m_Boxes cannot be checked from here; the
    // outcome comes back through the return value and the text on stderr.
    QOR::Test::ExpectSaveFailsOnAFullDisk(24 * 1024, [&] {
        m_FileAnswers.push_back(wxArrayString(1, wxString(curvePath)));
        Run(frame, &CNEBFrame::OnFileSave, wxID_SAVE);
        // Prints each line of a box with the prefix "box: ", because the pattern below is matched
        // against stderr and has to find the file name and reason on one line.
        for (const SShownBox& box : m_Boxes)
            for (const wxString& line : wxSplit(box.message, '\n', '\0'))
                std::fprintf(stderr, "box: %s\n", line.utf8_str().data());
        // Read before the close attempt, so that it reflects the failed save alone.
        const bool unsaved = frame->IsModified();
        m_Answers = {wxCANCEL};
        // A close that may be refused must ask again and, on Cancel, leave the one window open.
        frame->Close(false);
        Pump();
        const bool asked = Neb().GetFrameCount() == 1 && m_Boxes.back().message.Contains("have not been saved");
        // False stands for success, as a zero exit status does: it needs both the modified mark
        // and the question.
        return !(unsaved && asked);
    }, "box: [^\n]*Failed to save: [^\n]*curve\\.nbs \\(File too large\\)");
    EXPECT_EQ(QOR::Test::ReadBytes(curvePath), old);

    // A surface whose data file the disk has no room for: the old figure and data files stay.
    const std::wstring meshPath = (folder / "mesh.nbs").wstring();
    CNEBFrame* mesh = Window(true);
    m_FileAnswers.push_back(wxArrayString(1, wxString(meshPath)));
    Run(mesh, &CNEBFrame::OnFileSave, wxID_SAVE);
    ASSERT_FALSE(mesh->IsModified());
    const std::string oldText = QOR::Test::ReadBytes(meshPath);
    // A surface is stored in two files with the same stem, the figure text in .nbs and its data in
    // .nbd, so both need a reference copy.
    const std::string oldData = QOR::Test::ReadBytes((folder / "mesh.nbd").wstring());
    // 1000 shifted copies of the 36 floats make 36000 floats, or 144000 bytes at four bytes each,
    // far beyond the 24576 byte limit. The data file is thus the one that fails, as the pattern
    // below expects.
    std::vector<float> many;
    for (int k = 0; k < 1000; ++k)
        for (float v : kFileCmdTetra)
            many.push_back(v + float(k));
    ASSERT_TRUE(mesh->m_NebFile.ReadTri(many.data(), int(many.size()), nullptr));
    mesh->SetModified(true);
    QOR::Test::ExpectSaveFailsOnAFullDisk(24 * 1024, [&] {
        m_FileAnswers.push_back(wxArrayString(1, wxString(meshPath)));
        Run(mesh, &CNEBFrame::OnFileSave, wxID_SAVE);
        for (const SShownBox& box : m_Boxes)
            for (const wxString& line : wxSplit(box.message, '\n', '\0'))
                std::fprintf(stderr, "box: %s\n", line.utf8_str().data());
        return !mesh->IsModified();
    }, "box: [^\n]*Failed to save: [^\n]*mesh\\.nbd \\(File too large\\)");
    EXPECT_EQ(QOR::Test::ReadBytes(meshPath), oldText);
    EXPECT_EQ(QOR::Test::ReadBytes((folder / "mesh.nbd").wstring()), oldData);

    // A surface whose data file cannot be written: a folder stands in its place.
    const std::wstring surfacePath = (folder / "surface.nbs").wstring();
    QOR::Test::WriteBytes(surfacePath, "the figure file that was there before");
    // The folder inside keeps surface.nbd from being empty, so a save can neither overwrite it as
    // a file nor replace it by a rename.
    std::filesystem::create_directories(folder / "surface.nbd" / "inside");
    CNEBFrame* surface = Window(true);
    surface->SetModified(true);
    m_FileAnswers.push_back(wxArrayString(1, wxString(surfacePath)));
    m_Boxes.clear();
    Run(surface, &CNEBFrame::OnFileSave, wxID_SAVE);
    EXPECT_TRUE(surface->IsModified());
    ASSERT_EQ(m_Boxes.size(), 1u);
    // The box starts with the figure file the user chose, and the next check wants the data file
    // that caused the failure named as well.
    EXPECT_TRUE(m_Boxes[0].message.StartsWith("Failed to save: " + wxString(surfacePath))) << m_Boxes[0].message;
    EXPECT_TRUE(m_Boxes[0].message.Contains("surface.nbd")) << m_Boxes[0].message;
    EXPECT_EQ(m_Boxes[0].style & wxICON_ERROR, wxICON_ERROR);
    EXPECT_EQ(QOR::Test::ReadBytes(surfacePath), "the figure file that was there before");
    int entries = 0;
    // Counts the direct entries of the folder, so a temporary file left behind by one of the
    // failed saves would raise the number.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 5);   // curve.nbs, mesh.nbs and .nbd, surface.nbs and the folder
}

namespace {

// Sends a menu command to a window as its menu or accelerator does, then runs what it posted.
void Command(CNEBFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    // Goes through the window's event handling, unlike Run, so the binding of the id to its
    // handler is tested too. Work the handler defers waits for the caller's Pump.
    frame->ProcessWindowEvent(event);
}

// Compares the pointer with the open windows and never follows it, so it can be asked about a
// window that has already been destroyed.
bool IsOpen(CNEBFrame* frame)
{
    for (int i = 0; i < wxGetApp().m_NebApp.GetFrameCount(); ++i)
        if (wxGetApp().m_NebApp.GetFramePtr(i) == frame)
            return true;
    return false;
}

}  // namespace

// File > Exit (Ctrl+Q) with unsaved figures offers Cancel; a cancelled question, a cancelled file
// chooser and a failed save keep the window. A close that cannot be refused (the session ends)
// answered with Escape closes the window and fails no check of the toolkit.
TEST_F(NebFileCommands, ExitIsCancelledByTheQuestionOrAFailedSave)
{
    CAssertRecorder asserts;
    CNEBFrame* frame = Window(true);
    ASSERT_TRUE(frame->IsModified());

    m_Answers = {wxCANCEL};
    Command(frame, wxID_EXIT);
    Pump();
    EXPECT_TRUE(IsOpen(frame));
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].style & (wxYES_NO | wxCANCEL), wxYES_NO | wxCANCEL);

    // Yes leads on to the file chooser, which finds no entry in m_FileAnswers and so counts as
    // cancelled. That must keep the window just as Cancel does.
    m_Answers = {wxYES};   // the file chooser is cancelled
    Command(frame, wxID_EXIT);
    Pump();
    EXPECT_TRUE(IsOpen(frame));

    m_Answers = {wxYES};
    m_FileAnswers.push_back(wxArrayString(1, wxString(m_Folder.Path("missing/figures.nbs").wstring())));
    Command(frame, wxID_EXIT);
    Pump();
    EXPECT_TRUE(IsOpen(frame));
    // Four boxes so far: one question in each of the three attempts, then the error box of the
    // failed save at index 3.
    ASSERT_EQ(m_Boxes.size(), 4u);
    EXPECT_TRUE(m_Boxes[3].message.StartsWith("Failed to save: " + wxString(m_Folder.Path("missing/figures.nbs").wstring())))
        << m_Boxes[3].message;
    EXPECT_EQ(m_Boxes[3].style & wxICON_ERROR, wxICON_ERROR);
    EXPECT_TRUE(frame->IsModified());

    m_Answers = {wxCANCEL};
    // A forced close cannot be vetoed, so the window goes even though the queued answer is Cancel.
    frame->Close(true);
    Pump();
    EXPECT_FALSE(IsOpen(frame));
    ASSERT_EQ(m_Boxes.size(), 5u);
    EXPECT_EQ(m_Boxes[4].style & wxCANCEL, 0) << "a forced close offers no Cancel";
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(asserts.Failures().empty()) << asserts.Failures().front();
}

// Exit all asks the windows in turn, VY windows first; the first window that stays ends the round,
// so the windows after it are neither asked nor closed.
TEST_F(NebFileCommands, ExitAllStopsAtTheFirstWindowThatStays)
{
    // The creation order matters: the round takes the VY window, then the empty window, then the
    // first and second with figures.
    CVYFrame* image = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    CNEBFrame* empty = Window(false);
    CNEBFrame* first = Window(true);
    CNEBFrame* second = Window(true);
    ASSERT_TRUE(image && first->IsModified() && second->IsModified());

    m_Answers = {wxCANCEL};
    // The command is sent from a window that the round itself will close, so the closing has to
    // wait until the handler has returned.
    Command(empty, ENebCmd::FileExitAll);
    EXPECT_TRUE(m_Boxes.empty()) << "the round starts once the command has returned";
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 0);
    EXPECT_FALSE(IsOpen(empty));
    EXPECT_TRUE(IsOpen(first));
    EXPECT_TRUE(IsOpen(second));
    ASSERT_EQ(m_Boxes.size(), 1u) << "the second window is not asked";
    // The parent of the box tells which window asked, and with it where the round stopped.
    EXPECT_EQ(m_Boxes[0].parent, first);

    // One answer for each remaining window. Two more questions bring the total from 1 to 3, and
    // sending the command from the second window does not spare the first.
    m_Answers = {wxNO, wxNO};
    Command(second, ENebCmd::FileExitAll);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 0);
    EXPECT_EQ(m_Boxes.size(), 3u);
}

// Every change a figure file would keep makes the window modified, so that File > Close (and every
// other close) asks first: 2D shapes drawn, moved or recoloured, and the figures' own names and
// settings. Resizing the window, turning the view and zooming change nothing the question is about.
TEST_F(NebFileCommands, CloseAsksAboutEveryChangeTheFigureFileKeeps)
{
    const wxString saved = wxString(m_Folder.Path("kept.nbs").wstring());
    {
        CNEBFrame* source = Window(true);
        source->m_DispMgr.SetCanvSize(200, 100);
        source->m_DispMgr.Add(new CRectDisp(CRect<double>(10, 10, 50, 40), SColor(255, 0, 0), false));
        // Writes the file that each case below reads back: one surface and one red rectangle.
        ASSERT_TRUE(source->SaveFile(saved));
        source->Close(true);
        Pump();
    }
    // A change to make on a freshly read window, and whether File > Close must ask afterwards.
    struct Case {
        const char* change;
        bool asks;
        std::function<void(CNEBFrame*)> make;
    };
    const Case cases[] = {
        {"nothing", false, [](CNEBFrame*) {}},
        {"a drawn rectangle", true,
         [](CNEBFrame* f) { f->m_DispMgr.Add(new CRectDisp(CRect<double>(5, 5, 9, 9), SColor(0, 0, 255), false)); }},
        {"a moved shape", true, [](CNEBFrame* f) { f->m_DispMgr.GetPtr(0)->Offset(CPt2D<double>(3, 0)); }},
        {"a recoloured shape", true, [](CNEBFrame* f) { f->m_DispMgr.GetPtr(0)->SetColor(SColor(0, 255, 0)); }},
        {"all shapes deleted", true, [](CNEBFrame* f) { Run(f, &CNEBFrame::OnDrawDelAll, ENebCmd::DrawDelAll); }},
        {"a figure renamed", true,
         [this](CNEBFrame* f) {
             // Queued before the command runs, because the rename prompt takes its answer from
             // here.
             m_TextAnswers = {"renamed"};
             Run(f, &CNEBFrame::OnEditName, ENebCmd::EditName);
         }},
        {"the axis hidden", true, [](CNEBFrame* f) { Run(f, &CNEBFrame::OnEditAxisSH, ENebCmd::EditAxisSH); }},
        {"the window resized", false, [](CNEBFrame* f) { f->SetClientSize(f->GetClientSize() + wxSize(60, 40)); }},
        {"the view turned and zoomed", false,
         [](CNEBFrame* f) {
             f->m_NebFile.SetXAngle(0.7f);
             f->m_NebFile.SetYAngle(-0.3f);
             f->m_pView->ChangeScale(1);
             f->UpdateDisp(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CNEBFrame* frame = Window(false);
        ASSERT_TRUE(frame->ReadFile(saved, false));
        Pump();
        ASSERT_EQ(frame->m_DispMgr.GetCount(), 1);
        // The precondition for each case: reading a file alone must not mark the window modified,
        // or the cases that expect no question would mean nothing.
        ASSERT_FALSE(frame->IsModified());
        c.make(frame);
        // Lets the events caused by the change run, such as those of a resize, so that a modified
        // mark set by them is seen too.
        Pump();
        m_Boxes.clear();
        m_Answers = {wxCANCEL};
        Run(frame, &CNEBFrame::OnFileClose, wxID_CLOSE);
        EXPECT_EQ(m_Boxes.size(), c.asks ? 1u : 0u);
        // Without a question File > Close empties the window but keeps it open, so the count drops
        // to 0; with the question the queued Cancel keeps the one figure.
        EXPECT_EQ(frame->m_NebFile.NebCount(), c.asks ? 1 : 0) << "Cancel keeps the figures";
        // Clears the mark so that the forced close ends the case without another question.
        frame->SetModified(false);
        frame->Close(true);
        Pump();
    }
}

// A failed save the user asked for shows an error box naming the file and the reason, whatever is
// written: the figure file, each format of File > Export and the point cloud.
TEST_F(NebFileCommands, AFailedSaveOrExportShowsTheFileAndTheReason)
{
    CNEBFrame* frame = Window(true);
    struct Case {
        const char* name;
        // The exports share one handler, so a case needs both the handler and the id that selects
        // the format.
        void (CNEBFrame::*handler)(wxCommandEvent&);
        int id;
        const char* written;  // the path the command writes
    };
    const Case cases[] = {
        {"figures.nbs", &CNEBFrame::OnFileSave, wxID_SAVE, "figures.nbs"},
        {"view.bmp", &CNEBFrame::OnFileExport, ENebCmd::FileExportBMP, "view.bmp"},
        {"view.dxf", &CNEBFrame::OnFileExport, ENebCmd::FileExportDXF, "view.dxf"},
        {"view.eps", &CNEBFrame::OnFileExport, ENebCmd::FileExportEPS, "view.eps"},
        {"mesh.obj", &CNEBFrame::OnFileExport, ENebCmd::FileExportOBJ, "mesh.obj"},
        {"view.png", &CNEBFrame::OnFileExport, ENebCmd::FileExportPNG, "view.png"},
        {"mesh.stl", &CNEBFrame::OnFileExport, ENebCmd::FileExportSTL, "mesh.stl"},
        {"view.tif", &CNEBFrame::OnFileExport, ENebCmd::FileExportTIFF, "view.tif"},
        {"points.txt", &CNEBFrame::OnFileExportPtc, ENebCmd::FileExportPtc, "points.txt"},
    };
    // One window serves the whole table, since a failed write must leave it fit for the next
    // command and still modified at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = wxString((m_Folder.Path("missing") / c.name).wstring());
        m_Boxes.clear();
        m_FileAnswers.push_back(wxArrayString(1, path));
        Run(frame, c.handler, c.id);
        ASSERT_EQ(m_Boxes.size(), 1u);
        const wxString written = wxString((m_Folder.Path("missing") / c.written).wstring());
        EXPECT_TRUE(m_Boxes[0].message.StartsWith("Failed to save: " + written)) << m_Boxes[0].message;
        EXPECT_TRUE(m_Boxes[0].message.Contains("(")) << "the reason follows: " << m_Boxes[0].message;
        EXPECT_EQ(m_Boxes[0].style & wxICON_ERROR, wxICON_ERROR);
        // The box belongs to the window whose command failed, not to the application as a whole.
        EXPECT_EQ(m_Boxes[0].parent, frame);
    }
    EXPECT_TRUE(frame->IsModified());
    EXPECT_TRUE(m_pLog->records.empty()) << "the box says it, not the hidden log window";
}

// The save dialog offers "name.stl" with only the name selected: a whole name typed with its
// extension comes back as "other.stl.stl", which is written as "other.stl".
TEST_F(NebFileCommands, AnExtensionTypedTwiceIsWrittenOnce)
{
    // wxImage can write PNG only when the handler for it is registered. The lookup skips the
    // registration if an earlier test has already done it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    CNEBFrame* frame = Window(true);
    frame->SetTitle("name");
    struct Case {
        void (CNEBFrame::*handler)(wxCommandEvent&);
        int id;
        const char* answer;
        const char* written;
    };
    // A repeated extension is dropped whatever its case, and the last spelling is kept:
    // "upper.STL.stl" becomes "upper.stl". In "part.obj.stl" the two extensions differ, so the
    // name stays whole.
    const Case cases[] = {
        {&CNEBFrame::OnFileExport, ENebCmd::FileExportSTL, "other.stl.stl", "other.stl"},
        {&CNEBFrame::OnFileExport, ENebCmd::FileExportSTL, "upper.STL.stl", "upper.stl"},
        {&CNEBFrame::OnFileExport, ENebCmd::FileExportPNG, "shot.png.png", "shot.png"},
        {&CNEBFrame::OnFileExportPtc, ENebCmd::FileExportPtc, "cloud.txt.txt", "cloud.txt"},
        {&CNEBFrame::OnFileSave, wxID_SAVE, "figures.nbs.nbs", "figures.nbs"},
        {&CNEBFrame::OnFileExport, ENebCmd::FileExportSTL, "part.obj.stl", "part.obj.stl"},  // not a repeat
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        m_FileAnswers.push_back(wxArrayString(1, wxString(m_Folder.Path(c.answer).wstring())));
        Run(frame, c.handler, c.id);
        EXPECT_TRUE(std::filesystem::exists(m_Folder.Path(c.written)));
    }
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path("other.stl.stl")));
    // The title comes from the save row, where both extensions of "figures.nbs.nbs" are gone. The
    // export that runs after it does not change the title.
    EXPECT_EQ(frame->GetTitle(), "figures");
}
