// The instrument menu: the instruments that hand over to acquisition and image correlation, the
// phase-to-deformation conversions, fringe projection, direct strain measurement on the live
// camera and the piezo-stepped continuous recording.
#include <memory>

#include <wx/busyinfo.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "MenuTable.h"
#include "Segment/PhaseUnwrap.h"
#include "ShellDialogs.h"
#include "VY/CamThread.h"
#include "VY/Dlg_PS.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroInstrLogic.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

namespace {

// VY texts of the instrument menu and the ones its commands borrow.
constexpr int kVYInstrTextSaveFilter = 18;
constexpr int kVYInstrTextRemindQuill = 33;
constexpr int kVYInstrTextBatchArith = 102;  // "&Arithmetic" of the Batch menu
constexpr int kVYInstrTextInPlane = 549;
constexpr int kVYInstrTextOutOfPlane = 551;
constexpr int kVYInstrTextGradient = 553;
constexpr int kVYInstrTextFringe = 555;
constexpr int kVYInstrTextStart = 557;
constexpr int kVYInstrTextStop = 558;
constexpr int kVYInstrTextConRecord = 560;

const char* const kVYConRecordPrompt = wxTRANSLATE(
    "Enter number of steps (>1), start voltage,\nvoltage increment per step, number of repeats,\nand time lag (s) "
    "between two repeats.\n\nExample 1: 4 20 3 10 (4 steps, start at 20V,\n3V/step, repeat 10 times, no time "
    "lag)\n\nExample 2: 7 62 -4.5 100 10 (7 steps, start at 62V,\n-4.5V/step, repeat 100 times, time lag 10s)\n");

}  // namespace

// OvrinForward1, OvrinForward2, OvrinForward3 and OvrinForward4: the event goes again, under the id of the
// command that does the work.
void CVYFrame::OnOvrinForward(wxCommandEvent& event)
{
    // The pending event is a queued copy that already carries the new id, so the command it names
    // runs after this handler has returned.
    event.SetId(VYOvrinForwardId(event.GetId()));
    AddPendingEvent(event);
}

// Multiplies phase values by one factor k: first the window's image in place, then the batch
// entries, which are written to files in a chosen folder. VYPhaseToDeformationFactor works out k
// from the command and the answer. Since the window's image is changed in place, a second run
// multiplies it again.
void CVYFrame::OnOvrinPtoD(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (IsEmpty())
        return;
    float k = 0;
    wxString caption;
    // This conversion has a fixed factor and asks nothing, so the empty answer passed here is not
    // read and the result needs no check.
    if (id == EVYCmd::OvrinPtoD2) {
        VYPhaseToDeformationFactor(id, std::wstring(), &k);
    } else {
        caption = MenuTextPlain(m_pVYApp->m_Text[id == EVYCmd::OvrinPtoD1 ? kVYInstrTextInPlane : kVYInstrTextGradient]);
        const wxString answer =
            id == EVYCmd::OvrinPtoD1 ? VYGetText(wxGetTranslation("Enter calibrated angle (degree)."), caption, wxEmptyString, this)
                       : VYGetText(wxGetTranslation("Enter calibrated angle (degree)\nand shearing distance (mm)."),
                                   caption, "10 10", this);
        if (answer.empty())
            return;
        switch (VYPhaseToDeformationFactor(id, answer.ToStdWstring(), &k)) {
        case EVYPtoD::Ok:
            break;
        // An answer of blanks only counts as a cancel and ends without a message.
        case EVYPtoD::Cancelled:
            return;
        case EVYPtoD::WrongRange:
            ShellMessageBox(id == EVYCmd::OvrinPtoD1 ? wxGetTranslation("Angle must be > 0.")
                                       : wxGetTranslation("Angle and shearing distance must be > 0."),
                            caption, wxOK | wxICON_ERROR, this);
            return;
        }
    }
    // The window can hold a volume or a batch without a float image, so the image is tested by
    // itself before it is scaled.
    if (!m_FltImg.IsEmpty()) {
        VYScaleFloats(m_FltImg.Data(), size_t(m_FltImg.Width()) * size_t(m_FltImg.Height()), k);
        m_FltImg.FloatDataChanged();
        UpdateDisp(false, 1);
    }
    // Without a batch the work is done, and no folder is asked for.
    if (m_ImgBatch.GetCount() < 1)
        return;
    const wxString arith = MenuTextPlain(m_pVYApp->m_Text[kVYInstrTextBatchArith]);
    wxString folder;
    if (!SelectExportFolder(arith, &folder))
        return;
    // Entries are read aside: the window keeps its own image and drawing.
    RunBatch(arith, folder, false, [k](SVYBatchEntry& e) {
        VYScaleFloats(e.image->Data(), size_t(e.image->Width()) * size_t(e.image->Height()), k);
        e.image->FloatDataChanged();
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false);
        // The outcome of the save is handed to Wrote, and the entry returns true either way.
        e.Wrote(e.image->Save(out.wc_str()), out);
        return true;
    });
    FinishBatchRun();
}

// Computes a wrapped phase map from the batch through the dialog, unwraps it and opens it in a new
// window. That window is then sent the polynomial fit command.
void CVYFrame::OnOvrinFringeProjection(wxCommandEvent& event)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYInstrTextFringe]);
    if (WarnEmptyBatch(caption))
        return;
    const int w = m_FltImg.Width(), h = m_FltImg.Height();
    Dlg_PS dialog(this, &m_ImgBatch, false, false);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    std::unique_ptr<wxBusyInfo> busy = ToolBusy();
    QOR::CImg2D<float> maps[3];
    if (!dialog.Compute(0, maps))
        return;
    // Compute succeeded, but its map takes its size from the batch, while the region and buffers
    // below use the window's w and h.
    if (maps[0].Width() != w || maps[0].Height() != h) {
        // The quality and the unwrapping work at the window's size: another size is refused.
        busy.reset();
        ShellMessageBox(wxGetTranslation("The phase map differs in size from the image."), caption,
                        wxOK | wxICON_ERROR, this);
        return;
    }
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::CImg2D<float> quality(w, h, 0.0f), unwrapped(w, h, 0.0f);
    // The quality map must be filled before the unwrapping, which reads it along with the wrapped
    // phase.
    QOR::ImgPhaseGradVar(maps[0].Ptr(), w, h, region, quality.Ptr(), w, h, region);
    QOR::ImgPhaseUnwrapping_QG(maps[0].Ptr(), w, h, region, quality.Ptr(), w, h, region, unwrapped.Ptr(), w, h,
                               region);
    CVYFrame* result = m_pVYApp->CreateFrame(wxGetTranslation("Phase"), w, h, 0);
    if (!result)
        return;
    result->m_FltImg.Swap(unwrapped);
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 1);
    // The menu event is used again under another id and queued for the result window, so the fit
    // works on the new map and starts after this handler has returned.
    event.SetId(EVYCmd::ToolFitPolynomialBasedOnPoints);
    result->AddPendingEvent(event);
}

// Switches the strain measurement of the running camera thread on or off. OnUpdateOvrinDSMOnoff
// reads the same flag to name the menu item.
void CVYFrame::OnOvrinDSMOnoff(wxCommandEvent&)
{
    if (WarnStartCamera())
        return;
    // The lock guards the thread pointer as well as its flag. The pointer is tested again under
    // the lock, since the check above was made before the lock was taken.
    wxCriticalSectionLocker lock(m_CamLock);
    if (m_pCamThread)
        m_pCamThread->m_bDSM = !m_pCamThread->m_bDSM;
}

void CVYFrame::OnUpdateOvrinDSMOnoff(wxUpdateUIEvent& event)
{
    // The state is copied under the lock and the menu text is set after it is released, so the
    // lock is held only for the read.
    bool on = false;
    {
        wxCriticalSectionLocker lock(m_CamLock);
        on = m_pCamThread && m_pCamThread->m_bDSM;
    }
    event.SetText(m_pVYApp->m_Text[on ? kVYInstrTextStop : kVYInstrTextStart]);
    event.Enable(true);
}

// Tells the camera thread to set its base length. It gives no warning without a thread, as the
// menu item is disabled then.
void CVYFrame::OnOvrinDSMZero(wxCommandEvent&)
{
    wxCriticalSectionLocker lock(m_CamLock);
    if (m_pCamThread)
        m_pCamThread->SetBaseLength();
}

void CVYFrame::OnUpdateOvrinDSMZero(wxUpdateUIEvent& event)
{
    wxCriticalSectionLocker lock(m_CamLock);
    event.Enable(m_pCamThread && m_pCamThread->m_bDSM);
}

// Sets up a stepped recording: the answer is parsed and checked, the start voltage is sent, a
// group name is asked for, and VYConRecordFill writes the settings into the application's
// acquisition record.
void CVYFrame::OnOvrinConRecord(wxCommandEvent&)
{
    if (WarnStartCamera())
        return;
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYInstrTextConRecord]);
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    // Yes keeps the reminder for the next time; any other reply clears the flag, and the question
    // is not asked again while it stays cleared.
    if (acq.bRemindQuill)
        acq.bRemindQuill = ShellMessageBox(m_pVYApp->m_Text[kVYInstrTextRemindQuill], caption,
                                           wxYES_NO | wxICON_INFORMATION, this) == wxYES;
    const wxString answer = VYGetText(wxGetTranslation(kVYConRecordPrompt), caption, "4 50 1.78 10", this);
    if (answer.empty())
        return;
    SVYConRecord p;
    if (!VYConRecordParse(answer.ToStdWstring(), &p)) {
        ShellMessageBox(m_pVYApp->m_Text[kVYToolTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // Sent only after VYConRecordParse has accepted the numbers, so a refused answer never reaches
    // the piezo.
    SendVoltageTL(p.start);
    const wxArrayString paths = VYGetFiles(wxGetTranslation("Enter group name"), "Rec",
                                           m_pVYApp->m_Text[kVYInstrTextSaveFilter], wxFD_SAVE, this);
    // A cancelled file dialog ends here, before the acquisition record gets any of the recording
    // settings.
    if (paths.empty() || paths[0].empty())
        return;
    VYConRecordFill(p, paths[0], this, &acq);
}
