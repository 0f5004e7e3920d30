// The File menu's commands on the document as a whole: New, Merge and Set password.
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "MenuTable.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "ShellDialogs.h"
#include "WindowPlace.h"

using namespace QOR;

namespace {

// NEB texts of the document commands.
enum ENebFileCmdText {
    // Indexes into the application's text table m_Text, used here for the captions of the message
    // boxes.
    kFileCmdTextMerge = 28,
    kFileCmdTextSetPassword = 29,
};

}  // namespace

// An empty window takes the new document itself; otherwise a fresh one is opened, so a loaded
// document is not replaced. CreateFrame can give null, so callers test the result before using it.
CNEBFrame* CNEBFrame::ReceivingFrame()
{
    return IsEmpty() ? this : m_pNebApp->CreateFrame();
}

// Applies the window state kept in the shared settings of the document just swapped in. The size
// comes as an argument because both callers read it from the source document before anything in
// the receiving window changes.
void CNEBFrame::RestoreViewState(const CSize2D<int>& storedSize)
{
    CSharedInfo& shared = m_NebFile.GetSharedInfo();
    Maximize(shared.bMaximized);
    // The stored size is for a window that is not maximised. A maximised one skips both the resize
    // and the move back onto the screen.
    if (!shared.bMaximized) {
        const wxSize client = GetClientSize();
        if (client.x != storedSize.width || client.y != storedSize.height)
            SetClientSize(storedSize.width, storedSize.height);
        KeepInsideScreen(this);
    }
    if (shared.bColorbar) {
        // The position is copied before the bar is enabled and set again afterwards, so the stored
        // place wins over any place that enabling gives it. The legend below follows the same
        // order.
        const CPt2D<float> position = shared.colorbarPos;
        EnableColorbar(true);
        SetColorbarPos(position);
    }
    if (shared.bLegend) {
        const CPt2D<float> position = shared.legendPos;
        EnableLegend(true);
        SetLegendPos(position);
    }
}

// Makes this window hold a copy of source's figures and 2D shapes. Both copies are finished in
// locals before this window is touched, then swapped in; the old contents leave in the locals and
// are destroyed on return. The volume dialog and the highlight are ended before the swap, while
// the document they were opened on is still in place.
void CNEBFrame::TakeCopyOf(const CNEBFrame& source)
{
    const CSize2D<int> storedSize = source.m_NebFile.GetSharedInfo().winSize;
    CNebFile doc;
    doc = source.m_NebFile;
    CDispMgr shapes(source.m_DispMgr);
    CloseDlg_Volume();
    EndHighlight();
    m_NebFile.Swap(doc);
    m_DispMgr.Swap(shapes);
    SynScene();
    RestoreViewState(storedSize);
}

// Opens a second window on a copy of this window's document, under the same title; it does not
// start an empty one. This window stays as it is.
void CNEBFrame::OnFileNew(wxCommandEvent&)
{
    CNEBFrame* frame = m_pNebApp->CreateFrame();
    if (!frame)
        return;
    frame->TakeCopyOf(*this);
    frame->SetTitle(GetTitle());
    // A copy without figures has nothing worth a save question, so it starts unmodified.
    frame->m_bModified = frame->m_NebFile.NebCount() > 0;
    frame->UpdateDisp(0);
}

// Two passes: the first starts the pick of two windows, the second (posted when both are
// picked) merges them.
void CNEBFrame::OnFileMerge(wxCommandEvent& event)
{
    const wxString prompts[2] = {wxGetTranslation("Figure 1"), wxGetTranslation("Figure 2")};
    if (m_pView)
        m_pView->StopTimerFloat();
    std::vector<CNEBFrame*> picked;
    if (!SelectFrame(prompts, 2, event.GetId(), &picked) || picked.size() < 2)
        return;
    const CNEBFrame* first = picked[0];
    const CNEBFrame* second = picked[1];
    // Tested before any copying, so a refusal costs nothing and leaves all windows unchanged.
    if (first->m_NebFile.HasPassword() || second->m_NebFile.HasPassword()) {
        ShellMessageBox(wxGetTranslation("Cannot merge password-protected files."),
                        MenuTextPlain(m_pNebApp->m_Text[kFileCmdTextMerge]), wxOK | wxICON_INFORMATION, this);
        return;
    }
    // Both operands are copied before the receiving window changes: it may be one of them.
    const CSize2D<int> storedSize = first->m_NebFile.GetSharedInfo().winSize;
    // The result begins as a copy of the first document, so its settings lead, and the second's
    // figures are appended. The 2D shapes come from the first window alone.
    CNebFile doc;
    doc = first->m_NebFile;
    doc.Append(second->m_NebFile);
    CDispMgr shapes(first->m_DispMgr);
    // The receiver is chosen last, so a cancelled or refused merge opens no window. An empty
    // window that receives the merge is reused.
    CNEBFrame* target = ReceivingFrame();
    if (!target)
        return;
    target->CloseDlg_Volume();
    target->EndHighlight();
    target->m_NebFile.Swap(doc);
    target->m_DispMgr.Swap(shapes);
    target->SynScene();
    target->RestoreViewState(storedSize);
    target->m_bModified = target->m_NebFile.NebCount() > 0;
    target->UpdateDisp(0);
}

// Sets, replaces or removes the document's password. An existing one must be entered first, for
// removal too. An empty or cancelled entry changes nothing.
void CNEBFrame::OnFileSetPassword(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kFileCmdTextSetPassword]);
    if (m_NebFile.HasPassword() && !EnterPassword(wxGetTranslation("Enter old password.")))
        return;
    const wxString answer = ShellTextEntry(
        wxGetTranslation("Enter a 4-character password.\n\nEach character must be a number or\na letter (case "
                         "sensitive).\n\nEnter 0 to remove any existing password.\n"),
        caption, wxEmptyString, this);
    if (answer.empty())
        return;
    // UTF-8: a character outside ASCII becomes bytes the lock refuses, never a lossy match.
    const std::string typed = answer.utf8_string();
    unsigned packed = 0;
    // The single character 0 is tested before packing, so it means removal whatever PackFigureLock
    // would make of it. Zero is also the value stored for no password.
    if (typed == "0") {
        m_NebFile.SetPassword(0);
        ShellMessageBox(wxGetTranslation("Password has been removed."), caption, wxOK | wxICON_INFORMATION, this);
    } else if (PackFigureLock(typed, &packed)) {
        m_NebFile.SetPassword(packed);
        ShellMessageBox(wxGetTranslation("Password has been set successfully."), caption,
                        wxOK | wxICON_INFORMATION, this);
    } else {
        ShellMessageBox(wxGetTranslation("Wrong password."), wxGetTranslation("Password"), wxOK | wxICON_ERROR, this);
        return;
    }
    // Reached only after the password was set or removed, since a refused entry has returned.
    // Without figures the document is not marked as changed.
    if (m_NebFile.NebCount() > 0)
        m_bModified = true;
}

// The command is offered for these four figure types and greyed out for the others.
void CNEBFrame::OnUpdateFileSetPassword(wxUpdateUIEvent& event)
{
    const int type = m_NebFile.GetNebType();
    event.Enable(type == NebHeightMap || type == NebPolarMap || type == NebBasicShape || type == NebPlate);
}
