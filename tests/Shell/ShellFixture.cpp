/*
 * Runs GUI tests inside one process-wide toolkit that the first SetUp starts and a global test
 * environment stops. SetUp swaps the shell's modal dialogs for lambdas that record what was asked
 * and take the next queued answer, so no test waits for a user. Events move only when Pump runs
 * them, since no main loop is started here; the helpers that open, change or close windows
 * therefore end with it. TearDown closes the windows while the lambdas are still installed, and
 * removes those afterwards.
 */
#include "ShellFixture.h"

#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "Mesh/Cube.h"
#include "Neb/Fab/Panel_WO.h"
#include "Neb/Litho/Panel_LP.h"
#include "Neb/NEBFrame.h"
#include "Neb/PhotoMagic/Panel_PM.h"
#include "Neb/Split/Panel_SP.h"
#include "PictureLoader.h"
#include "ShellDialogs.h"
#include "VY/DispToolkitWx.h"
#include "VY/VYFrame.h"

namespace {

wxGUIEventLoop* g_pLoop = nullptr;

// Stops the toolkit once, after the last test of the program.
class CToolkitEnvironment : public testing::Environment {
public:
    void TearDown() override
    {
        // A run whose tests never used the fixture has no application, so there is nothing to
        // stop.
        if (!wxTheApp)
            return;
        // The active pointer is cleared before the loop is deleted, otherwise the toolkit would
        // keep a dangling one during cleanup.
        wxEventLoopBase::SetActive(nullptr);
        delete g_pLoop;
        g_pLoop = nullptr;
        wxEntryCleanup();
    }
};

// Registered during static initialisation, before the tests run; the test framework owns the
// object and deletes it.
const auto* const g_pEnvironment = testing::AddGlobalTestEnvironment(new CToolkitEnvironment);

// Starts the toolkit with a suite object on first use.
void EnsureToolkit()
{
    if (wxTheApp)
        return;
    // The instance must be set before wxEntryStart, which then initialises this object instead of
    // creating one.
    wxApp::SetInstance(new CXAApp);
    int argc = 1;
    char name[] = "test_Shell";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    UsePermanentScrollbars();
    g_pLoop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(g_pLoop);
}

}  // namespace

namespace {

// The toolkit takes a plain function as handler, which can't carry an object, so the list is
// shared: constructing another recorder empties it for all.
std::vector<wxString> g_assertFailures;

void RecordAssertFailure(const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg)
{
    g_assertFailures.push_back(wxString::Format("%s(%d): %s: %s", file, line, cond, msg));
}

}  // namespace

CAssertRecorder::CAssertRecorder() : m_previous(wxSetAssertHandler(&RecordAssertFailure))
{
    g_assertFailures.clear();
}

CAssertRecorder::~CAssertRecorder()
{
    wxSetAssertHandler(m_previous);
}

const std::vector<wxString>& CAssertRecorder::Failures() const
{
    return g_assertFailures;
}

bool CLogRecorder::Has(wxLogLevel level, const wxString& text) const
{
    // The level must match exactly, while the text may be any part of the message.
    for (const auto& [recordLevel, message] : records)
        if (recordLevel == level && message.Contains(text))
            return true;
    return false;
}

void CLogRecorder::DoLogTextAtLevel(wxLogLevel level, const wxString& msg)
{
    records.emplace_back(level, msg);
}

void CShellTest::SetUp()
{
    EnsureToolkit();
    m_pLog = new CLogRecorder;
    // SetActiveTarget returns the former target and leaves it to the caller to delete. The
    // recorder now belongs to the log system, and m_pLog only refers to it.
    delete wxLog::SetActiveTarget(m_pLog);
    SetShellMessageBox([this](const wxString& message, const wxString& caption, long style, wxWindow* parent) {
        m_Boxes.push_back({message, caption, style, parent});
        if (!m_Answers.empty()) {
            const int answer = m_Answers.front();
            m_Answers.pop_front();
            return answer;
        }
        return (style & wxYES_NO) ? wxYES : wxOK;
    });
    SetShellChoice([this](const wxString& message, const wxString&, const wxArrayString&, int initial, wxWindow*) {
        m_Choices.emplace_back(message, initial);
        if (m_ChoiceAnswers.empty())
            return -1;
        const int answer = m_ChoiceAnswers.front();
        m_ChoiceAnswers.pop_front();
        return answer;
    });
    SetShellFileDialog([this](const wxString& message, const wxString&, const wxString&, long, wxWindow*) {
        m_Prompts.push_back(message);
        wxArrayString answer;
        if (!m_FileAnswers.empty()) {
            answer = m_FileAnswers.front();
            m_FileAnswers.pop_front();
        }
        return answer;
    });
    SetShellDirSelector([this](const wxString& message, wxWindow*) {
        m_Prompts.push_back(message);
        wxString answer;
        if (!m_DirAnswers.empty()) {
            answer = m_DirAnswers.front();
            m_DirAnswers.pop_front();
        }
        return answer;
    });
    SetShellTextEntry([this](const wxString& message, const wxString&, const wxString&, wxWindow*) {
        m_Prompts.push_back(message);
        wxString answer;
        if (!m_TextAnswers.empty()) {
            answer = m_TextAnswers.front();
            m_TextAnswers.pop_front();
        }
        return answer;
    });
    SetShellNumberEntry([this](const wxString&, const wxString&, const wxString& caption, long, long, long,
                               wxWindow*) {
        m_NumberCaptions.push_back(caption);
        // The suffix on -1L matters: both returns must be long for the lambda's return type to be
        // deduced.
        if (m_NumberAnswers.empty())
            return -1L;
        const long answer = m_NumberAnswers.front();
        m_NumberAnswers.pop_front();
        return answer;
    });
    SetShellProgress([this](const wxString& title, int value, int maximum, const wxString& message) {
        // Compared before the step is stored, so the count is this update's index: with
        // m_nProgressAbortAt 2 the third update returns false and is still recorded. The default
        // -1 matches none.
        const bool abort = int(m_ProgressSteps.size()) == m_nProgressAbortAt;
        m_ProgressSteps.push_back({title, message, value, maximum});
        return !abort;
    });
    // A fresh state of both applications with their texts, without start-up's settings file.
    App().m_Language = QOR::LangEnglish;
    Neb().OnInit();
    VY().OnInit();
    Neb().SetLanguage(QOR::LangEnglish);
    VY().SetLanguage(QOR::LangEnglish);
}

void CShellTest::TearDown()
{
    CloseAll();
    // Whatever dialogs or frames a test left behind.
    for (wxWindow* window : wxTopLevelWindows)
        window->Destroy();
    // Destroy only queues a top-level window for deletion, which lets the loop above walk the
    // list; the deletion happens here.
    Pump();
    App().DeleteLogWindow();
    App().OnExit();
    // The lambdas capture this fixture, which is gone after the test, so none may stay installed.
    SetShellMessageBox(nullptr);
    SetShellChoice(nullptr);
    SetShellFileDialog(nullptr);
    SetShellDirSelector(nullptr);
    SetShellTextEntry(nullptr);
    SetShellNumberEntry(nullptr);
    SetShellProgress(nullptr);
    // The log target may have been replaced or deleted by the code under test.
    delete wxLog::SetActiveTarget(nullptr);
    m_pLog = nullptr;
}

wxString CShellTest::LogWindowText()
{
    wxString shown;
    if (!App().m_pLogWindow)
        return shown;
    wxLog::FlushActive();
    for (wxWindow* child : App().m_pLogWindow->GetFrame()->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            shown += text->GetValue();
    return shown;
}

void CShellTest::InstallPictureReaders()
{
    // The PNG handler stands for the whole set, so repeated calls don't register the handlers
    // again.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    InstallPictureLoader();
    InstallDispToolkit();
}

void CShellTest::Pump()
{
    // Handling one kind of event can queue another, hence several rounds. The number is fixed and
    // ProcessIdle's result ignored, so a window that keeps asking for idle time can't hold up the
    // test.
    for (int round = 0; round < 4; ++round) {
        while (g_pLoop->Pending())
            g_pLoop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void CShellTest::CloseAll()
{
    // Selections end first, while the frames still exist.
    Neb().m_Select.Reset();
    VY().m_Select.Reset();
    // Whatever a test left unsaved is dropped without the question.
    while (!VY().m_lpFrame.empty()) {
        VY().m_lpFrame.front()->MarkSaved();
        // The forced close must take the frame out of m_lpFrame, or this loop would not end;
        // front() is read anew each round because the list shrinks.
        VY().m_lpFrame.front()->Close(true);
    }
    while (!Neb().m_lpFrame.empty()) {
        Neb().m_lpFrame.front()->SetModified(false);
        Neb().m_lpFrame.front()->Close(true);
    }
    Pump();
}

wxScrolledWindow* CShellTest::OpenSidePanel(int kind, const wxSize& size)
{
    CNEBFrame* frame = Neb().CreateFrame();
    if (!frame)
        return nullptr;
    frame->SetSize(size);
    // A box has 6 faces of 2 triangles, each with 3 corners of 3 coordinates: 12 * 9 = 108 floats.
    // ReadTri is given this float count, not the number of triangles.
    std::vector<float> tri(108);
    QOR::CCube<float>(10, -5, 3, 40, 15, 8).GetTri(tri.data());
    if (!frame->m_NebFile.ReadTri(tri.data(), int(tri.size()), nullptr))
        return nullptr;
    frame->SynScene();
    frame->SetModified(false);
    Pump();
    // Replaces any choice answers the test had queued; if the panel asks nothing, the 3 stays for
    // the next choice.
    m_ChoiceAnswers = {3};
    wxCommandEvent open(wxEVT_MENU);
    wxScrolledWindow* panel = nullptr;
    // The handlers return nothing, so success is read from the frame's panel pointer; any other
    // kind leaves it null.
    if (kind == 0) {
        frame->OnMeshSplit(open);
        panel = frame->m_pPanelSP;
    } else if (kind == 1) {
        frame->OnMeshWexlo(open);
        panel = frame->m_pPanelWO;
    } else if (kind == 2) {
        frame->OnFileCreateLithophane(open);
        panel = frame->m_pPanelLP;
    } else if (kind == 3) {
        frame->OnFileCreatePhotomagic(open);
        panel = frame->m_pPanelPM;
    }
    Pump();
    return panel;
}

bool CShellTest::ChooseSidePanelMethod(wxScrolledWindow* panel, int k)
{
    // Looks the control up by window id 0; the cast gives null when it is missing or of another
    // type.
    auto* method = dynamic_cast<wxChoice*>(panel->FindWindow(0));
    if (!method || k < 0 || k >= int(method->GetCount()))
        return false;
    method->SetSelection(k);
    // SetSelection sends no event, so the one a user's pick would cause is built by hand and given
    // to the panel.
    wxCommandEvent chosen(wxEVT_CHOICE, 0);
    chosen.SetEventObject(method);
    chosen.SetInt(k);
    panel->GetEventHandler()->ProcessEvent(chosen);
    Pump();
    return true;
}
