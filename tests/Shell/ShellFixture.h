#pragma once
// The GUI fixture of the shell tests: one suite object and toolkit per test program, started on
// first use (tests run under Xvfb), every window closed after each test, and the modal boxes
// answered by the test.
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/string.h>

#include "XAApp.h"

class wxWindow;

// One message box the code under test showed.
struct SShownBox {
    wxString message;
    wxString caption;
    long style;
    wxWindow* parent;
};

// Collects what the code logs through the toolkit, by level.
class CLogRecorder : public wxLog {
public:
    std::vector<std::pair<wxLogLevel, wxString>> records;

    bool Has(wxLogLevel level, const wxString& text) const;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;
};

// Collects the toolkit's failed checks while it lives, instead of its box: the code under test
// must not fail one (a canvas made current before it is shown, a veto of a forced close).
class CAssertRecorder {
public:
    CAssertRecorder();
    ~CAssertRecorder();
    CAssertRecorder(const CAssertRecorder&) = delete;
    CAssertRecorder& operator=(const CAssertRecorder&) = delete;
    // Each failed check as "file(line): condition: message".
    const std::vector<wxString>& Failures() const;

private:
    wxAssertHandler_t m_previous;
};

class CShellTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CXAApp& App() { return wxGetApp(); }
    CNEBApp& Neb() { return wxGetApp().m_NebApp; }
    CVYApp& VY() { return wxGetApp().m_VYApp; }

    // Runs the toolkit's queued events, posted commands and idle work (deferred deletions).
    void Pump();
    // The start-up steps that let windows open pictures: the toolkit's image handlers, the
    // program's picture readers and the float image's display toolkit.
    static void InstallPictureReaders();
    // What the log window shows, its messages flushed first; empty without a log window.
    wxString LogWindowText();
    // Closes every window of both applications and ends any selection.
    void CloseAll();
    // A new NEB window of the given size holding a box, not modified, with one of its side panels
    // opened: kind 0 the mesh split, 1 the fabrication, 2 the lithophane, 3 the photo-magic panel
    // (a unit question is answered with millimetres). The panel, or null when none opened.
    wxScrolledWindow* OpenSidePanel(int kind, const wxSize& size);
    // Picks entry k of a side panel's first choice, the method or shape that decides its rows, as
    // the user would; false, nothing picked, when the choice has no entry k.
    bool ChooseSidePanelMethod(wxScrolledWindow* panel, int k);

    // Answers for the next message boxes, in order; without one a box gets wxYES (questions)
    // or wxOK.
    std::deque<int> m_Answers;
    std::vector<SShownBox> m_Boxes;
    std::vector<std::pair<wxString, int>> m_Choices;  // message and preselected index
    std::deque<int> m_ChoiceAnswers;
    // Answers of the file dialogs (an empty list cancels), folder choosers and text prompts; a
    // dialog without an answer is cancelled. The messages they were shown with, in order.
    std::deque<wxArrayString> m_FileAnswers;
    std::deque<wxString> m_DirAnswers;
    std::deque<wxString> m_TextAnswers;
    std::vector<wxString> m_Prompts;
    // Answers of the number prompts (a prompt without one is cancelled: -1) and the captions
    // they were shown with.
    std::deque<long> m_NumberAnswers;
    std::vector<wxString> m_NumberCaptions;
    // Every update of a progress dialog (title and message, value); the update with index
    // m_nProgressAbortAt (counted over the test) aborts.
    struct SProgressStep {
        wxString title;
        wxString message;
        int value;
        int maximum;
    };
    std::vector<SProgressStep> m_ProgressSteps;
    int m_nProgressAbortAt = -1;
    CLogRecorder* m_pLog = nullptr;  // the active log target while no log window exists
};
