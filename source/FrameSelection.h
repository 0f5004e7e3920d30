#pragma once
#include <algorithm>
#include <vector>

#include <wx/event.h>
#include <wx/msgdlg.h>
#include <wx/string.h>

#include "ShellDialogs.h"

// The selection record of a two-pass command that takes other windows of one application as
// operands. The application object holds one; the windows drive it:
//   Idle     (m_bSelecting and m_bSelected false)
//   Pending  (m_bSelecting): the requester waits while the user clicks operand windows;
//   Complete (m_bSelected): every operand is picked and the command id has been posted back.
// TFrame needs GetTitle(), GetEventHandler() and EndFrameSelection() (clears its canvas message).
template <class TFrame>
class CFrameSelection {
public:
    bool m_bSelecting = false;
    bool m_bSelected = false;
    bool m_bSelectBusy = false;  // a pick is being confirmed in a modal box
    int m_nSelect = 0;
    int m_nSelectCmd = 0;
    TFrame* m_pSelectReq = nullptr;
    std::vector<TFrame*> m_vpSelected;
    std::vector<wxString> m_vstrSelect;

    bool IsPending() const { return m_bSelecting; }
    bool IsComplete() const { return m_bSelected; }

    // Back to Idle without touching any window.
    void Reset()
    {
        m_bSelecting = m_bSelected = m_bSelectBusy = false;
        m_nSelect = m_nSelectCmd = 0;
        m_pSelectReq = nullptr;
        m_vpSelected.clear();
        m_vstrSelect.clear();
    }

    // True only when a completed selection waits to be read. A request for no window at all
    // completes at once: the command id is posted back and the second pass gets an empty list.
    bool Request(const wxString* prompts, int n, int commandId, TFrame* requester)
    {
        if (n < 0 || m_bSelecting)
            return false;
        if (m_bSelected)
            return true;
        m_bSelecting = true;
        m_bSelected = m_bSelectBusy = false;
        m_nSelect = n;
        m_nSelectCmd = commandId;
        m_pSelectReq = requester;
        m_vpSelected.clear();
        m_vstrSelect.assign(static_cast<size_t>(n), wxString());
        if (prompts)
            std::copy(prompts, prompts + n, m_vstrSelect.begin());
        if (n == 0)
            Complete();
        return false;
    }

    // One click on window w while Pending. refused(w) runs the application's data tests, shows
    // its own refusal box and returns true when w may not be picked now.
    template <class FRefused>
    void Select(TFrame* w, const wxString& caption, FRefused refused)
    {
        if (!m_bSelecting || m_bSelectBusy || !w)
            return;
        m_bSelectBusy = true;
        const wxString title = w->GetTitle();
        if (!refused(w)) {
            const size_t k = m_vpSelected.size();
            const wxString question = (k < m_vstrSelect.size() ? m_vstrSelect[k] : wxString()) + ": " + title;
            if (ShellMessageBox(question, caption, wxYES_NO | wxICON_QUESTION, nullptr) != wxNO) {
                m_vpSelected.push_back(w);
                if (static_cast<int>(m_vpSelected.size()) >= m_nSelect)
                    Complete();
            }
        }
        m_bSelectBusy = false;
    }

    // Empties out; fills it with the picks in pick order when Complete.
    void GetSelected(std::vector<TFrame*>* out) const
    {
        if (!out)
            return;
        out->clear();
        if (m_bSelected)
            *out = m_vpSelected;
    }

    // Clears the requester's canvas message, then back to Idle.
    void End()
    {
        if (m_pSelectReq)
            m_pSelectReq->EndFrameSelection();
        Reset();
    }

    // The requester or one of the picks, in any state but Idle.
    bool IsSelected(const TFrame* w) const
    {
        if (!m_bSelecting && !m_bSelected)
            return false;
        return w == m_pSelectReq || std::find(m_vpSelected.begin(), m_vpSelected.end(), w) != m_vpSelected.end();
    }

private:
    // The command runs its second pass later from the event loop.
    void Complete()
    {
        if (m_pSelectReq) {
            wxCommandEvent event(wxEVT_MENU, m_nSelectCmd);
            m_pSelectReq->GetEventHandler()->AddPendingEvent(event);
        }
        m_bSelecting = false;
        m_bSelected = true;
    }
};
