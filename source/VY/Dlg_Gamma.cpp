/*
 * Previews a gamma change on the window's own image while the dialog is open, then keeps it,
 * applies it to the batch files or undoes it. A true-colour image is restored from m_Backup before
 * each new gamma, so slider moves do not pile up; another image is previewed through a colour
 * table, and its data changes only in OnOk. Both kinds share m_dGamma, which the sliders fill and
 * DrawGroupDisp plots as a curve over the image. OnOk and OnCancel take that curve out of the
 * display manager and put the saved colour table back where the preview replaced it, before Finish
 * closes the dialog.
 */
#include "VY/Dlg_Gamma.h"

#include <algorithm>
#include <vector>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/RectDisp.h"
#include "ShellDialogs.h"
#include "VY/VYAdjust.h"
#include "VY/VYApp.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"
#include "VY/VYDlgRow.h"
#include "VY/VYFrame.h"
#include "XAApp.h"

namespace {
// The sliders use their channel numbers 0 to 3 as window ids, so the button must stay outside that
// range.
constexpr int kGammaModeButton = 4;
// wxTRANSLATE only marks the texts for the catalogue; they are translated where they are used,
// through wxGetTranslation.
const char* const kGammaChannelLabel[4] = {"%.2g", wxTRANSLATE("Red %.2g"), wxTRANSLATE("Green %.2g"),
                                           wxTRANSLATE("Blue %.2g")};
const char* const kGammaChannelStart[4] = {"1", wxTRANSLATE("Red 1"), wxTRANSLATE("Green 1"), wxTRANSLATE("Blue 1")};
}  // namespace

wxBEGIN_EVENT_TABLE(Dlg_Gamma, wxDialog)
    EVT_SCROLL(Dlg_Gamma::OnScorllChanged)
    EVT_BUTTON(kGammaModeButton, Dlg_Gamma::OnModeChanged)
    EVT_BUTTON(wxID_OK, Dlg_Gamma::OnOk)
    EVT_BUTTON(wxID_CANCEL, Dlg_Gamma::OnCancel)
wxEND_EVENT_TABLE()

Dlg_Gamma::Dlg_Gamma(CVYFrame* window)
    : wxDialog(window, wxID_ANY, window->Caption(EVYCmd::ToolDataGamma)), m_pWindow(window),
      m_pImage(&window->m_FltImg), m_pDispMgr(&window->m_DispMgr), m_pBatch(&window->m_ImgBatch),
      m_nSavedTable(window->m_FltImg.GetColorTable())
{
    // The group is added empty and m_pCurve remembers it; DrawGroupDisp fills it once the controls
    // exist.
    auto* group = new QOR::CGroupDisp();
    group->SetColor(QOR::SColor(0, 0, 0));
    m_pDispMgr->Add(group);
    m_pCurve = group;

    // Builds one channel: its value text between the end labels, with the slider below. Channel 0
    // is the intensity, 1 to 3 are red, green and blue.
    auto channel = [this](int k, wxBoxSizer* into, int border) {
        const wxString start = k == 0 ? wxString("1") : wxGetTranslation(kGammaChannelStart[k]);
        m_pValue[k] = new wxStaticText(this, wxID_ANY, start);
        wxBoxSizer* row = VYScaleRow(this, "0.2", m_pValue[k], "4.8");
        // The id k tells OnScorllChanged which channel moved. Position 1 is the neutral one, which
        // OnModeChanged also pairs with gamma 1.0.
        m_pSlider[k] = new wxSlider(this, k, 1, -20, 20);
        into->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
        into->Add(m_pSlider[k], 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    };
    m_pTop = new wxBoxSizer(wxVERTICAL);
    m_pIntensityGroup = new wxBoxSizer(wxVERTICAL);
    channel(0, m_pIntensityGroup, 10);
    m_pRGBGroup = new wxBoxSizer(wxVERTICAL);
    for (int k = 1; k < 4; ++k)
        channel(k, m_pRGBGroup, 5);
    m_pTop->Add(m_pIntensityGroup, 0, wxEXPAND);
    m_pTop->Add(m_pRGBGroup, 0, wxEXPAND);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* ok = new wxButton(this, wxID_OK, "&Ok");
    m_pMode = new wxButton(this, kGammaModeButton, wxGetTranslation("RGB mode"));
    VYAddSpaced(buttons, {ok, m_pMode, new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel"))});
    m_pTop->Add(buttons, 0, wxEXPAND);
    ok->SetDefault();
    // Hidden before the fit, so that the dialog opens at the size of the intensity group alone.
    m_pTop->Show(m_pRGBGroup, false);
    SetSizerAndFit(m_pTop);

    DrawGroupDisp();
    if (!m_pImage->HasTrueColor())
        m_pImage->SetColorTable(0);
    m_pWindow->Refresh();
    // The backup is taken only for true colour. Without it the mode button is disabled, so the
    // per-channel mode cannot be reached.
    if (m_pImage->HasTrueColor())
        m_Backup = *m_pImage;
    else
        m_pMode->Disable();
    m_pWindow->UpdateDisp(false, 0);
}

Dlg_Gamma::~Dlg_Gamma() = default;

double Dlg_Gamma::MapGamma(int v) const
{
    return VYMapGamma(v);
}

// The position is looked up at each use, because it shifts when shapes before the curve are added
// or removed. Gives -1 once the curve is gone.
int Dlg_Gamma::CurveIndex() const
{
    if (!m_pCurve)
        return -1;
    for (int i = 0; i < m_pDispMgr->GetCount(); ++i)
        if (m_pDispMgr->GetPtr(i) == m_pCurve)
            return i;
    return -1;
}

void Dlg_Gamma::RemoveCurve()
{
    const int index = CurveIndex();
    if (index >= 0) {
        // The window's input is told first, while the index still refers to the curve.
        m_pWindow->m_Input.OnShapeRemoved(index);
        m_pDispMgr->Clear(index);
    }
    m_pCurve = nullptr;
}

void Dlg_Gamma::DrawGroupDisp()
{
    // The plot's side is a quarter of the shorter image side: 640 x 480 gives s = 120, and the
    // final offset of s / 20 = 6 puts the frame at 6 to 126.
    const double s = 0.25 * std::min(m_pImage->Width(), m_pImage->Height());
    const int index = CurveIndex();
    auto* group = index >= 0 ? dynamic_cast<QOR::CGroupDisp*>(m_pDispMgr->GetPtr(index)) : nullptr;
    if (!group)
        return;
    group->Clear();
    auto* frame = new QOR::CRectDisp(QOR::CRect<double>(0, 0, s, s), QOR::SColor(200, 200, 200), false, 0);
    frame->SetBKColor(m_bRGBMode ? QOR::SColor(255, 255, 255) : QOR::SColor(0, 0, 0));
    frame->SetSolidBK(true);
    group->Add(frame);
    auto segment = [&](double g, int k, double shift, const QOR::SColor& colour) {
        QOR::CPt2D<double> a = VYGammaCurvePoint(g, s, k), b = VYGammaCurvePoint(g, s, k + 1);
        a.x += shift;
        b.x += shift;
        group->Add(new QOR::CLineDisp(QOR::CLine2D<double>(a, b), colour, false));
    };
    for (int k = 0; k < 50; ++k) {
        if (!m_bRGBMode) {
            segment(m_dGamma[0], k, 0, QOR::SColor(255, 255, 255));
        } else {
            // Red and blue are moved one unit left and right, so that three equal gammas still
            // show as three lines.
            segment(m_dGamma[1], k, -1, QOR::SColor(255, 0, 0));
            segment(m_dGamma[2], k, 0, QOR::SColor(0, 200, 0));
            segment(m_dGamma[3], k, 1, QOR::SColor(0, 0, 255));
        }
    }
    // Must follow the last Add, since it moves the parts already in the group.
    group->Offset(QOR::CPt2D<double>(s / 20, s / 20));
}

void Dlg_Gamma::OnScorllChanged(wxScrollEvent& event)
{
    const int id = event.GetId();
    if (id == 0) {
        m_dGamma[0] = MapGamma(m_pSlider[0]->GetValue());
        m_pValue[0]->SetLabel(wxString::Format("%.2g", m_dGamma[0]));
        if (m_pImage->HasTrueColor()) {
            *m_pImage = m_Backup;
            if (m_dGamma[0] != 1.0)
                m_pImage->Gamma(m_dGamma[0]);
        } else {
            // Only the table changes here and the samples stay, so moving the slider back loses
            // nothing.
            QOR::SColor table[256];
            VYGammaTable(m_dGamma[0], table);
            m_pImage->SetColorTable(table);
        }
    } else {
        if (id >= 1 && id <= 3) {
            m_dGamma[id] = MapGamma(m_pSlider[id]->GetValue());
            m_pValue[id]->SetLabel(wxString::Format(wxGetTranslation(kGammaChannelLabel[id]), m_dGamma[id]));
        }
        // Only a true-colour image has a backup to start from (an empty one would wipe the image).
        if (!m_Backup.IsEmpty()) {
            *m_pImage = m_Backup;
            // All three gammas are applied together to the fresh copy, so moving one slider keeps
            // the effect of the other two.
            m_pImage->Gamma(m_dGamma[1], m_dGamma[2], m_dGamma[3]);
        }
    }
    DrawGroupDisp();
    m_pWindow->UpdateDisp(false, 0);
    // The new value text may have another width.
    Layout();
}

void Dlg_Gamma::OnModeChanged(wxCommandEvent&)
{
    // A switch starts afresh: all gammas return to 1 and the image to its backup, so nothing set
    // in one mode carries over to the other.
    m_bRGBMode = !m_bRGBMode;
    for (int k = 0; k < 4; ++k) {
        m_dGamma[k] = 1.0;
        m_pSlider[k]->SetValue(1);
        m_pValue[k]->SetLabel(k == 0 ? wxString("1") : wxGetTranslation(kGammaChannelStart[k]));
    }
    if (m_pImage->HasTrueColor())
        *m_pImage = m_Backup;
    if (m_bRGBMode) {
        m_pTop->Show(m_pRGBGroup, true);
        m_pTop->Show(m_pIntensityGroup, false);
        m_pMode->SetLabel(wxGetTranslation("Intensity mode"));
        m_pSlider[1]->SetFocus();
        m_pImage->SetColorTable(QOR::CFltImg::kTrueColor);
    } else {
        m_pTop->Show(m_pIntensityGroup, true);
        m_pTop->Show(m_pRGBGroup, false);
        m_pMode->SetLabel(wxGetTranslation("RGB mode"));
        m_pSlider[0]->SetFocus();
        if (!m_pImage->HasTrueColor())
            m_pImage->SetColorTable(0);
    }
    m_pTop->Layout();
    // Refits the dialog to the group now shown and renews its minimum size.
    m_pTop->SetSizeHints(this);
    DrawGroupDisp();
    m_pWindow->UpdateDisp(false, 0);
}

void Dlg_Gamma::Finish(int code)
{
    // EndModal is valid only for a dialog run with ShowModal; a modeless one is just hidden.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

void Dlg_Gamma::OnOk(wxCommandEvent&)
{
    const wxString title = GetTitle();
    // With at most one batch entry the question is skipped; answering no goes on to change the
    // window's image alone.
    if (m_pBatch->GetCount() > 1 &&
        ShellMessageBox(wxGetTranslation("Apply gamma transformation to the batch?"), title,
                        wxYES_NO | wxICON_QUESTION, this) == wxYES) {
        wxString folder;
        // Without a folder the dialog stays open with its preview, and no file has been written.
        if (!m_pWindow->SelectExportFolder(title, &folder))
            return;
        const int count = m_pBatch->GetCount();
        const int selected = m_pBatch->GetSel();
        bool failed = false;
        {
            // The block ends the progress window before the log window can open.
            CShellProgress progress(title, wxGetTranslation("Progress"), count, this);
            for (int i = 0; i < count; ++i) {
                m_pBatch->SetSel(i);
                // Stopping here keeps the files already saved; the clean-up after the loop still
                // runs.
                if (!progress.Update(i, wxGetTranslation("Working on: ") + m_pBatch->GetFullName()))
                    break;
                // Each entry is read aside: the window's own image and shapes stay as they are.
                QOR::CFltImg image;
                QOR::CDispMgr shapes;
                wxString imageName;
                std::vector<wxString> unread;
                const int read = VYReadBatchEntry(*m_pBatch, &image, &shapes, &imageName, &unread);
                for (const wxString& line : unread)
                    wxLogError("%s", line);
                // Unread parts are logged and remembered, but the entry is still processed if the
                // read gave 1.
                failed = failed || !unread.empty();
                if (read != 1)
                    continue;
                // With an empty folder the result goes to the entry's own path; otherwise the
                // entry's file name is placed in the chosen folder.
                wxFileName out(folder.empty() ? m_pBatch->GetFullPath()
                                              : wxFileName(folder, m_pBatch->GetFullName()).GetFullPath());
                // Only the file name is replaced by that of the image actually read; the output
                // folder stays.
                if (!imageName.empty())
                    out.SetFullName(wxFileName(imageName).GetFullName());
                if (m_bRGBMode)
                    image.Gamma(m_dGamma[1], m_dGamma[2], m_dGamma[3]);
                else
                    image.Gamma(m_dGamma[0]);
                if (!image.Save(out.GetFullPath().wc_str())) {
                    wxLogError("%s", wxGetTranslation("Failed to save: ") + out.GetFullPath());
                    failed = true;
                }
            }
        }
        if (failed)
            wxGetApp().ShowLogWindow();
        // The loop moved the selection, so it is put back before the window is updated.
        m_pBatch->SetSel(selected);
        // The preview goes before the selected entry is shown again from its file.
        if (m_pImage->HasTrueColor())
            *m_pImage = m_Backup;
        m_pImage->SetColorTable(m_nSavedTable);
        RemoveCurve();
        m_pWindow->UpdateDisp(false, 2);
        Finish(wxID_OK);
        return;
    }
    // A true-colour image already holds the previewed gamma. Any other has shown it only through
    // the table, so the data is changed now and the original table returns; keeping both would
    // show the gamma twice.
    if (!m_pImage->HasTrueColor()) {
        m_pImage->Gamma(m_dGamma[0]);
        m_pImage->SetColorTable(m_nSavedTable);
    }
    RemoveCurve();
    m_pWindow->Refresh();
    m_pWindow->UpdateDisp(false, 0);
    Finish(wxID_OK);
}

void Dlg_Gamma::OnCancel(wxCommandEvent&)
{
    // Only true colour had its data changed by the preview; for other images restoring the table
    // is enough.
    if (m_pImage->HasTrueColor())
        *m_pImage = m_Backup;
    m_pImage->SetColorTable(m_nSavedTable);
    RemoveCurve();
    m_pWindow->Refresh();
    m_pWindow->UpdateDisp(false, 0);
    Finish(wxID_CANCEL);
}
