#pragma once
#include <list>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/string.h>

#include "Foundation/Records.h"
#include "FrameSelection.h"
#include "Neb/NebTexts.h"

class CNEBFrame;

// The NEB application: not a toolkit application of its own but a part of the suite object,
// which holds exactly one. It keeps the registry of open NEB windows (oldest first), the data
// receiver, the NEB side of the frame selection and the NEB text table. The registry does not
// own its windows: a window removes itself when it closes and then destroys itself.
class CNEBApp {
public:
    // The data receiver: null only while the registry is empty.
    CNEBFrame* m_pRecFrame = nullptr;
    std::list<CNEBFrame*> m_lpFrame;
    CFrameSelection<CNEBFrame> m_Select;
    // NEB text k; empty until the first language switch.
    wxString m_Text[kNebTextCount];

    // Start state before any window exists: no receiver, selection idle.
    void OnInit();
    // Releases what the NEB canvases share: the scene's tessellator and 3D-text font and the
    // shared GL context.
    void OnExit();

    // Opens a new window; the first one of an empty registry becomes the receiver.
    CNEBFrame* CreateFrame();
    // Makes w the receiver and switches tool FileSetDataRec of w and of the former receiver.
    void SetRecFrame(CNEBFrame* w);
    bool IsRecFrame(const CNEBFrame* w) const { return w == m_pRecFrame; }
    // The window at registry index i (oldest first); null outside 0 .. count-1.
    CNEBFrame* GetFramePtr(int i) const;
    // The window addressing rule of the hand-over: i < 0 the receiver (a new window when there is
    // none), an index of the registry that window, any larger index a new window (it lands at
    // index count, so the same index reaches it again).
    CNEBFrame* GetFrame(int i);
    int GetFrameCount() const { return static_cast<int>(m_lpFrame.size()); }
    // Takes w out of the registry, hands the receiver role on and ends the program when no
    // window of either application is left.
    void RemoveFrameFromList(CNEBFrame* w);
    // Posts a menu command with this id to every window, oldest first.
    void SendMessageToAll(int id);
    void RaiseLatestFrame();

    // Frame selection of two-pass commands.
    bool RequestFrameSelection(const wxString* prompts, int n, int commandId, CNEBFrame* requester);
    void SelectFrame(CNEBFrame* w);
    void GetSelectedFrames(std::vector<CNEBFrame*>* out) const { m_Select.GetSelected(out); }
    void EndFrameSelection();
    bool IsFrameSelected(const CNEBFrame* w) const { return m_Select.IsSelected(w); }
    bool IsSelecting() const { return m_Select.IsPending(); }

    // The hand-over: figures from headers and raw blocks, figure 0 from typed arrays, or a
    // command text, to the window that GetFrame(i) addresses; the window's result.
    bool ShowNeb(QOR::SNebHeader* headers, void** data, int n, bool update, int i);
    template <class X, class Y, class Z>
    bool ShowNeb(QOR::ENebType type, const X* x, int nx, const Y* y, int ny, const Z* z, int nz,
                 const QOR::SColor* colors, int nc, bool update, int i);
    bool CmdNeb(const std::string& text, bool update, int i);

    // Re-translates the text table, then rebuilds the menus and toolbar of every window in order.
    void SetLanguage(const QOR::ELanguage& language);
};

// The 16 x 15 icons of the receiver tool: a green mast sending blue waves in the data receiver,
// a plain red mast in every other window.
wxBitmap NebReceiverBitmap(bool receiver);
