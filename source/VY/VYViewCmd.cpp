// The View menu of the VY window: window states, background colour, display mode, zoom, colour
// table, clipboard and stepping through the batch or the volume.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "Foundation/Token.h"
#include "MenuTable.h"
#include "ReadReport.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTextIds.h"
#include "VY/VYView.h"
#include "XAApp.h"

namespace {

// Index into the application's m_Text table for the text passed to the read report when a pasted
// volume is opened.
constexpr int kVYViewCmdTextFailedOpen = 17;

}  // namespace

// VYMenuText turns the command id into an index into m_Text; a negative index means the command
// has no text and gives an empty string, so the table is never indexed below zero.
wxString CVYFrame::Label(int id) const
{
    const int text = VYMenuText(id);
    return text >= 0 ? m_pVYApp->m_Text[text] : wxString();
}

// Dialogs raised by a command take their title from here, so the title follows the menu text
// without its menu markup.
wxString CVYFrame::Caption(int id) const
{
    return MenuTextPlain(Label(id));
}

void CVYFrame::OnViewMaximize(wxCommandEvent&)
{
    // Maximised and full screen exclude each other: this handler ends full screen after toggling,
    // and OnViewFullScreen drops maximised before toggling.
    Maximize(!IsMaximized());
    ShowFullScreen(false, wxFULLSCREEN_ALL);
}

void CVYFrame::OnUpdateViewMaximize(wxUpdateUIEvent& event)
{
    event.SetText(IsMaximized() ? wxGetTranslation("Restore window\tAlt+Enter") : Label(EVYCmd::ViewMaximize));
}

void CVYFrame::OnViewFullScreen(wxCommandEvent&)
{
    // Read before Maximize changes the window, so that the toggle depends on the state the user
    // saw when choosing the command.
    const bool full = IsFullScreen();
    Maximize(false);
    ShowFullScreen(!full, wxFULLSCREEN_ALL);
}

void CVYFrame::OnUpdateViewFullScreen(wxUpdateUIEvent& event)
{
    event.SetText(IsFullScreen() ? wxGetTranslation("Restore window\tAlt+Enter") : Label(EVYCmd::ViewFullScreen));
}

void CVYFrame::OnViewBKColor(wxCommandEvent& event)
{
    const wxColour colour = VYGetColour(this, m_pVYApp->m_BKColor, Caption(event.GetId()));
    if (colour.IsOk())
        m_pVYApp->SetBKColor(colour);
}

// Each case only changes how m_FltImg maps its values; the shared UpdateDisp at the end shows the
// result. A dismissed dialog, a bad range or an unknown id returns early and leaves the display as
// it was.
void CVYFrame::OnViewDispMode(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case EVYCmd::ViewDispModeAutoStretch:
        m_FltImg.SetDisplayMode(QOR::CFltImg::Linear);
        break;
    case EVYCmd::ViewDispModeEqualization:
        // Choosing equalization a second time goes back to the linear mode.
        m_FltImg.SetDisplayMode(m_FltImg.GetDisplayMode() == QOR::CFltImg::Equalized ? QOR::CFltImg::Linear
                                                                                     : QOR::CFltImg::Equalized);
        break;
    case EVYCmd::ViewDispModeNormalization: {
        float low = 0, high = 255;
        // The current limits are asked for only in fixed-limits mode, so from any other mode the
        // dialog proposes "0 255". The defaults are set again on failure because the call may
        // already have written to one of them.
        if (m_FltImg.GetDisplayMode() == QOR::CFltImg::FixedLimits && !m_FltImg.GetDisplayLimit(&low, &high)) {
            low = 0;
            high = 255;
        }
        const wxString caption = Caption(EVYCmd::ViewDispModeNormalization);
        const wxString answer = VYGetText(
            wxGetTranslation("Enter normalization range.\n\nExample 1: 0 255 (Display data in [0, 255])\n\nExample 2: "
                             "-3.14 3.14 (Display data in [-3.14, 3.14])\n"),
            caption, wxString::Format("%.5g %.5g", low, high), this);
        if (answer.empty())
            return;
        QOR::CToken tokens;
        tokens.AddToken(std::string(answer.utf8_str()));
        const double a = tokens.ToDouble(0, 0), b = tokens.ToDouble(0, 1);
        // Written as a negation so that NaN is refused too, along with equal or reversed limits:
        // "5 5" and "10 2" fail, "-3.14 3.14" passes.
        if (!(a < b)) {
            ShellMessageBox(m_pVYApp->m_Text[kVYTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
            return;
        }
        SetNormalizedDisplay(static_cast<float>(a), static_cast<float>(b));
        break;
    }
    default:
        return;
    }
    UpdateDisp(false, 0);
}

void CVYFrame::OnViewDispModeAll(wxCommandEvent& event)
{
    // Each command for all windows must have an id exactly three above its single-window
    // counterpart, in the same order; renumbering one group without the other sends the wrong
    // command.
    m_pVYApp->SendMessageToAll(event.GetId() - 3);
}

void CVYFrame::OnViewZoom100InOut(wxCommandEvent& event)
{
    switch (event.GetId()) {
    // The step's sign gives the direction and 0 returns to scale 1. The anchor is null because a
    // menu command has no pointer position to hold still.
    case wxID_ZOOM_100: m_pView->ChangeScale(0, nullptr); break;
    case wxID_ZOOM_IN: m_pView->ChangeScale(1, nullptr); break;
    case wxID_ZOOM_OUT: m_pView->ChangeScale(-1, nullptr); break;
    default: break;
    }
}

void CVYFrame::OnUpdateViewZoom100InOut(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case wxID_ZOOM_100: event.Enable(!m_pView->IsNormalScale()); break;
    case wxID_ZOOM_IN: event.Enable(!m_pView->IsMaxScale()); break;
    case wxID_ZOOM_OUT: event.Enable(!m_pView->IsMinScale()); break;
    default: break;
    }
}

void CVYFrame::OnViewZoom(wxCommandEvent& event)
{
    switch (event.GetId()) {
    // The commands for all windows are sent on as the standard zoom ids, which OnViewZoom100InOut
    // handles. Best fit and the magnifier toggle a flag of this window's view alone.
    case EVYCmd::ViewZoom1To1All: m_pVYApp->SendMessageToAll(wxID_ZOOM_100); break;
    case EVYCmd::ViewZoomInAll: m_pVYApp->SendMessageToAll(wxID_ZOOM_IN); break;
    case EVYCmd::ViewZoomOutAll: m_pVYApp->SendMessageToAll(wxID_ZOOM_OUT); break;
    case EVYCmd::ViewZoomBestFit: m_pView->EnableBestFit(!m_pView->m_View.bBestFit); break;
    case EVYCmd::ViewZoomMagnifier: m_pView->EnableMagnifier(!m_pView->m_bMagnifier); break;
    default: break;
    }
}

void CVYFrame::OnUpdateViewZoom(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case EVYCmd::ViewZoomBestFit:
        // Best fit needs a drawing canvas that is at least one pixel in both directions after
        // rounding, whereas the magnifier below needs image pixels.
        event.Enable(VYRounded(m_DispMgr.GetCanvWidth()) > 0 && VYRounded(m_DispMgr.GetCanvHeight()) > 0);
        event.Check(m_pView->m_View.bBestFit);
        break;
    case EVYCmd::ViewZoomMagnifier:
        event.Enable(!m_FltImg.IsEmpty());
        event.Check(m_pView->m_bMagnifier);
        break;
    default:
        event.Enable(!IsEmpty());
        break;
    }
}

void CVYFrame::OnViewColor(wxCommandEvent& event)
{
    // The distance from ViewColorGray is the table number, so gray is 0 and the id after it is 1;
    // the colour ids must stay consecutive and in table order.
    m_FltImg.SetColorTable(event.GetId() - EVYCmd::ViewColorGray);
    UpdateDisp(false, 0);
}

// Copies the picture at its own size with the shapes drawn over it, whatever the view's zoom.
// Without an image the shapes go on a bitmap of the canvas size. The clipboard is open from the
// first check on, so every way out has to close it.
void CVYFrame::OnViewCopy(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    if (!wxTheClipboard->Open()) {
        ShellMessageBox(wxGetTranslation("Failed to copy image."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    const bool hasImage = !m_FltImg.IsEmpty();
    wxBitmap bitmap;
    if (hasImage) {
        const QOR::SDispPicture* picture = m_FltImg.GetwxImage();
        if (picture) {
            wxImage image(picture->width, picture->height, false);
            // The wxImage buffer holds width * height * 3 bytes and was left uncleared, so rgb
            // must supply exactly that many: a 4 x 2 picture needs 24.
            std::copy(picture->rgb.begin(), picture->rgb.end(), image.GetData());
            bitmap = wxBitmap(image);
        }
    } else {
        bitmap = wxBitmap(VYRounded(m_DispMgr.GetCanvWidth()), VYRounded(m_DispMgr.GetCanvHeight()));
    }
    // Also catches a null picture above, which leaves the bitmap unset.
    if (!bitmap.IsOk()) {
        wxTheClipboard->Close();
        return;
    }
    {
        // The inner block ends the DC's life, which releases the bitmap before it is handed to the
        // clipboard.
        wxMemoryDC dc(bitmap);
        if (!dc.IsOk()) {
            wxTheClipboard->Close();
            return;
        }
        m_DispMgr.Draw(&dc, QOR::CRect<int>(0, 0, bitmap.GetWidth(), bitmap.GetHeight()), !hasImage);
    }
    // The clipboard takes ownership of the data object, so it is not deleted here.
    if (wxTheClipboard->SetData(new wxBitmapDataObject(bitmap))) {
        // Asks for the data to stay available after the application exits.
        wxTheClipboard->Flush();
        wxTheClipboard->Close();
    } else {
        wxTheClipboard->Close();
        ShellMessageBox(wxGetTranslation("Failed to copy image."), caption, wxOK | wxICON_ERROR, this);
    }
}

// File names take precedence over a bitmap. Each im3 file becomes a volume in a receiving frame,
// while all other files form one batch: a.im3, b.png and c.png give one volume and a batch of two.
void CVYFrame::OnViewPaste(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    if (wxTheClipboard->IsSupported(wxDF_FILENAME)) {
        wxFileDataObject files;
        const bool got = wxTheClipboard->Open() && wxTheClipboard->GetData(files);
        wxTheClipboard->Close();
        if (!got) {
            ShellMessageBox(wxGetTranslation("Failed to load files."), caption, wxOK | wxICON_ERROR, this);
            return;
        }
        QOR::CImgBatch batch;
        for (const wxString& path : files.GetFilenames()) {
            const wxFileName file(path);
            // The comparison ignores case, so "IM3" counts as well.
            if (!file.GetExt().IsSameAs("im3", false)) {
                batch.Add(path);
                continue;
            }
            QOR::CImg3D<unsigned char> volume;
            CReadReport report;
            const bool read = volume.Open(path.wc_str());
            if (report.Log(read, m_pVYApp->m_Text[kVYViewCmdTextFailedOpen], path))
                m_pApp->ShowLogWindow();
            if (!read)
                continue;
            // Asked for only after a successful read, so an unreadable file claims no frame.
            CVYFrame* frame = ReceivingFrame();
            if (!frame)
                continue;
            frame->m_bSliceTitle = false;
            frame->SetTitle(file.GetName());
            // Swapping hands the voxels over without a copy; the frame's former volume goes away
            // with the local one at the end of this pass.
            frame->m_Img3D.Swap(volume);
            frame->m_nSlice = 0;
            frame->SetNormalizedDisplay(0, 255);
            // The second argument names the source to show: 3 for the volume, 2 for the batch, 0
            // for what m_FltImg already holds. New content passes true first, stepping passes
            // false.
            frame->UpdateDisp(true, 3);
        }
        if (batch.GetCount() > 0) {
            CVYFrame* frame = ReceivingFrame();
            if (!frame)
                return;
            frame->m_ImgBatch = batch;
            frame->m_ImgBatch.SetSel(0);
            frame->UpdateDisp(true, 2);
        }
        return;
    }
    if (wxTheClipboard->IsSupported(wxDF_BITMAP)) {
        QOR::CFltImg image;
        if (!image.GetBitmapFromClipboard()) {
            ShellMessageBox(wxGetTranslation("Failed to paste image."), caption, wxOK | wxICON_ERROR, this);
            return;
        }
        CVYFrame* frame = ReceivingFrame();
        if (!frame)
            return;
        frame->m_FltImg.Swap(image);
        frame->m_bSliceTitle = false;
        frame->SetTitle("Clipboard");
        frame->UpdateDisp(true, 0);
    }
}

void CVYFrame::OnUpdateViewPaste(wxUpdateUIEvent& event)
{
    event.Enable(wxTheClipboard->IsSupported(wxDF_BITMAP) || wxTheClipboard->IsSupported(wxDF_FILENAME));
}

void CVYFrame::OnViewGoto(wxCommandEvent& event)
{
    // Stepping needs a batch or a volume, and is held back while input is pending or this frame is
    // selected, so the picture does not change under either.
    if ((m_ImgBatch.GetCount() == 0 && m_Img3D.IsEmpty()) || m_Input.IsPending() || m_pVYApp->IsFrameSelected(this))
        return;
    const int id = event.GetId();
    // A volume takes precedence over a batch. The slice is not bounded here: a page up from slice
    // 2 hands -3 to UpdateDisp.
    if (!m_Img3D.IsEmpty()) {
        switch (id) {
        case EVYCmd::ViewGotoFirst: m_nSlice = 0; break;
        case EVYCmd::ViewGotoLast: m_nSlice = m_Img3D.Depth() - 1; break;
        case EVYCmd::ViewGotoPageUp: m_nSlice -= 5; break;
        case EVYCmd::ViewGotoPageDown: m_nSlice += 5; break;
        case EVYCmd::ViewGotoPreviousUpOrLeft: m_nSlice -= 1; break;
        case EVYCmd::ViewGotoNextDownOrRight: m_nSlice += 1; break;
        default: return;
        }
        UpdateDisp(false, 3);
        return;
    }
    const int sel = m_ImgBatch.GetSel();
    int target = sel;
    switch (id) {
    case EVYCmd::ViewGotoFirst: target = 0; break;
    case EVYCmd::ViewGotoLast: target = m_ImgBatch.GetCount() - 1; break;
    case EVYCmd::ViewGotoPageUp: target = sel - 5; break;
    case EVYCmd::ViewGotoPageDown: target = sel + 5; break;
    case EVYCmd::ViewGotoPreviousUpOrLeft: target = sel - 1; break;
    case EVYCmd::ViewGotoNextDownOrRight: target = sel + 1; break;
    default: return;
    }
    // The target may lie outside the batch, such as -2 after a page up from 3; the display is
    // updated only when SetSel returns true.
    if (m_ImgBatch.SetSel(target))
        UpdateDisp(false, 2);
}
