/*
 * Turns the window's image in place as a live preview, always starting from a private copy. A
 * slider move or a radio button leads to RotateImage, which asks VYRotateTargetSize for the new
 * size, rotates the copy into the frame's image and refreshes the display. OK has no handler of
 * its own because the preview already is the result; OnCancel swaps the copy back.
 */
#include "VY/Dlg_Rotate.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stopwatch.h>

#include "Geom2D/Intersection.h"
#include "VY/VYCommandIds.h"
#include "VY/VYDlgRow.h"
#include "VY/VYFrame.h"
#include "VY/VYTool.h"

void VYRotateTargetSize(int degrees, int w, int h, EVYRotateSize choice, int* W, int* H)
{
    // Half and quarter turns have exact sizes, so they skip the trigonometry and its rounding, and
    // the size choice plays no part in them.
    if (degrees == 0 || degrees == 180 || degrees == -180) {
        *W = w;
        *H = h;
        return;
    }
    if (degrees == 90 || degrees == -90) {
        *W = h;
        *H = w;
        return;
    }
    // acos(-1) is pi. The absolute values make one formula serve both directions and angles beyond
    // 90 degrees. For 200 x 100 at 30 degrees the box is 0.866 * 200 + 0.5 * 100 = 223 wide and
    // 0.5 * 200 + 0.866 * 100 = 187 high, rounded.
    const double t = degrees * std::acos(-1.0) / 180;
    const double c = std::fabs(std::cos(t)), s = std::fabs(std::sin(t));
    const int Wb = static_cast<int>(c * w + s * h + 0.5);
    const int Hb = static_cast<int>(s * w + c * h + 0.5);
    *W = Wb;
    *H = Hb;
    if (choice == EVYRotateSize::Full)
        return;
    // The compact size: the crossings of the bounding box's diagonals with the turned outline.
    QOR::CLine2D<int> diagonal[2];
    diagonal[0].SetLine(0, 0, Wb, Hb);
    diagonal[1].SetLine(0, Hb, Wb, 0);
    QOR::CPt2D<int> corner[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const QOR::CPt2D<int> centre(w / 2, h / 2);
    // The corners are turned about the centre of the source and then moved so that this centre
    // falls on the centre of the box. In the example the shift is 111 - 100 = 11 across and 93 -
    // 50 = 43 down.
    for (QOR::CPt2D<int>& p : corner) {
        p.Rotate(t, centre);
        p.x += Wb / 2 - w / 2;
        p.y += Hb / 2 - h / 2;
    }
    QOR::CPt2D<int> cross[2][2];
    int count[2] = {0, 0};
    // Tests each diagonal against the four edges and keeps at most two crossings, which are the
    // ends of the stretch inside the turned image.
    for (int d = 0; d < 2; ++d)
        for (int k = 0; k < 4 && count[d] < 2; ++k) {
            QOR::CPt2D<int> p;
            if (QOR::IntsecSegSeg(diagonal[d], QOR::CLine2D<int>(corner[k], corner[(k + 1) % 4]), &p) == 1)
                cross[d][count[d]++] = p;
        }
    // W and H already hold the bounding box, so returning here is enough to fall back to it.
    if (count[0] < 2 || count[1] < 2)
        return;
    // Taken in 64 bits so that neither the differences nor the products compared below overflow an
    // int.
    long long dx[2], dy[2];
    for (int d = 0; d < 2; ++d) {
        dx[d] = std::llabs(static_cast<long long>(cross[d][1].x) - cross[d][0].x);
        dy[d] = std::llabs(static_cast<long long>(cross[d][1].y) - cross[d][0].y);
    }
    // Takes the diagonal with the smaller span, since a centred rectangle has corners on both
    // diagonals and the longer one would push two of them outside the image. The example gives
    // roughly 81 x 68.
    const int pick = dx[0] * dy[0] >= dx[1] * dy[1] ? 1 : 0;
    *W = static_cast<int>(dx[pick]);
    *H = static_cast<int>(dy[pick]);
}

wxBEGIN_EVENT_TABLE(Dlg_Rotate, wxDialog)
    EVT_SCROLL(Dlg_Rotate::OnScorllChanged)
    EVT_COMMAND_RANGE(0, 4, wxEVT_RADIOBUTTON, Dlg_Rotate::OnRadioButton)
    EVT_BUTTON(wxID_CANCEL, Dlg_Rotate::OnCancel)
wxEND_EVENT_TABLE()

Dlg_Rotate::Dlg_Rotate(CVYFrame* frame)
    : wxDialog(frame, wxID_ANY, frame->Caption(EVYCmd::ToolBodyRotate)), m_pFrame(frame), m_pImage(&frame->m_FltImg),
      m_pDispMgr(&frame->m_DispMgr)
{
    // Every preview is computed from this copy, so interpolation losses do not add up while the
    // slider moves.
    m_Source = *m_pImage;

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    m_pSlider = new wxSlider(this, wxID_ANY, 0, -180, 180, wxDefaultPosition, wxDefaultSize,
                             wxSL_HORIZONTAL | wxSL_LABELS);
    m_pSlider->SetPageSize(10);
    top->Add(m_pSlider, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* size = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Rotated image size"));
    const char* sizeLabels[3] = {wxTRANSLATE("Full"), wxTRANSLATE("Compact"), wxTRANSLATE("Same as source")};
    size->AddStretchSpacer();
    for (int i = 0; i < 3; ++i) {
        m_pSize[i] = new wxRadioButton(size->GetStaticBox(), i, wxGetTranslation(sizeLabels[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        size->Add(m_pSize[i], 0, wxALIGN_CENTER | wxALL, 5);
        size->AddStretchSpacer();
    }
    top->Add(size, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* method = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Interpolation method"));
    m_pLinear = new wxRadioButton(method->GetStaticBox(), 3, wxGetTranslation("Linear"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    m_pNearest = new wxRadioButton(method->GetStaticBox(), 4, wxGetTranslation("Nearest neighbour"));
    VYAddSpaced(method, {m_pLinear, m_pNearest});
    top->Add(method, 0, wxEXPAND | wxALL, 5);

    top->Add(VYOkCancelRow(this), 0, wxEXPAND);

    // Selecting from code sends no event, so the window's image stays untouched until the user
    // moves a control.
    m_pSize[1]->SetValue(true);
    m_pLinear->SetValue(true);
    SetSizerAndFit(top);
}

void Dlg_Rotate::RotateImage()
{
    const int a = m_pSlider->GetValue();
    // One slider movement can send several scroll events for the same position; only a new angle
    // is worth computing.
    if (a == m_nLastAngle)
        return;
    m_nLastAngle = a;
    const int w = m_Source.Width(), h = m_Source.Height();
    if (w < 1 || h < 1)
        return;
    const EVYRotateSize choice = m_pSize[0]->GetValue()   ? EVYRotateSize::Full
                                 : m_pSize[1]->GetValue() ? EVYRotateSize::Compact
                                                          : EVYRotateSize::Same;
    int W = 0, H = 0;
    VYRotateTargetSize(a, w, h, choice, &W, &H);
    const bool linear = m_pLinear->GetValue();
    wxStopWatch watch;
    watch.Start(0);
    try {
        // Full and Compact are rotated straight into the window's image. Same goes through a
        // temporary of the compact size, which is then scaled to w x h: at 30 degrees about 81 x
        // 68 is enlarged to 200 x 100. If the sizes already agree, the scaling is skipped.
        if (choice != EVYRotateSize::Same || (W == w && H == h)) {
            m_pImage->Alloc(W, H, 0.0f);
            // The angle is passed in hundredths of a degree: 30 becomes 3000.
            m_Source.Rotate(m_pImage, a * 100, linear);
        } else {
            QOR::CFltImg turned(W, H, 0.0f);
            m_Source.Rotate(&turned, a * 100, linear);
            turned.Resize(m_pImage, w, h, linear ? 1 : 0);
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    const long long elapsed = watch.TimeInMicro().GetValue();
    // Removes the time of the previous preview so that the texts do not pile up. The index is
    // checked against the current count because the list may have become shorter since.
    if (m_nTimeText >= 0 && m_nTimeText < m_pDispMgr->GetCount())
        m_pDispMgr->Clear(m_nTimeText);
    m_nTimeText = m_pDispMgr->AddText(VYTimeText(elapsed));
    m_pFrame->UpdateDisp(false, 0);
}

void Dlg_Rotate::OnScorllChanged(wxScrollEvent&)
{
    RotateImage();
}

void Dlg_Rotate::OnRadioButton(wxCommandEvent&)
{
    // 300 lies outside the slider's -180 to 180, so the check for an unchanged angle cannot stop
    // the new size or method from being applied.
    m_nLastAngle = 300;
    RotateImage();
}

void Dlg_Rotate::OnCancel(wxCommandEvent&)
{
    m_pImage->Swap(m_Source);
    m_pFrame->UpdateDisp(false, 0);
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
