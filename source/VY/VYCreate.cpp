// File > Create of the VY window: cosine fringe patterns, window functions, Mandelbrot images
// and the sphere volume.
#include <new>

#include <wx/filename.h>
#include <wx/log.h>

#include "Foundation/Token.h"
#include "Segment/Profile.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCreateLogic.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

namespace {

// Positions in the application's m_Text table, shared by the handlers below; they must stay in
// step with the order of that table.
constexpr int kCreateTextInputRect = 8;
constexpr int kCreateTextWrong = 16;
constexpr int kCreateTextFolder = 23;

// Asks for the numbers of a create command; false when cancelled.
bool CreateAsk(CVYFrame* frame, const char* prompt, const wxString& caption, const wxString& value,
               QOR::CToken* token)
{
    // The prompts arrive marked with wxTRANSLATE, which only registers the text for translation,
    // so the lookup happens here. An empty answer counts as cancel. Otherwise the whole answer
    // becomes row 0 of the token, and the callers read their numbers as (0, column).
    const wxString answer = VYGetText(wxGetTranslation(prompt), caption, value, frame);
    if (answer.empty())
        return false;
    token->AddToken(std::string(answer.utf8_str()));
    return true;
}

void CreateNoMemory(CVYFrame* frame)
{
    ShellMessageBox(wxGetTranslation("Insufficient memory."), frame->m_pApp->AppName(), wxOK, frame);
}

// Allocates the receiving window's image; false (after the message) when it cannot be had.
bool CreateImage(CVYFrame* self, CVYFrame* frame, int w, int h)
{
    // The message goes to self, the window that ran the command, while frame, which may be another
    // window, receives the image.
    try {
        frame->m_FltImg.Alloc(w, h);
    } catch (const std::bad_alloc&) {
        CreateNoMemory(self);
        return false;
    }
    // Input still pending in the receiving window would refer to the image just replaced, so it is
    // dropped once the allocation has succeeded.
    frame->m_Input.Reset();
    frame->m_bSliceTitle = false;
    // A size other than the one asked for also counts as failure, because the callers go on to
    // write w * h floats through Data().
    return frame->GetImageSize() == QOR::CSize2D<int>(w, h);
}

bool CreateSideOk(int s)
{
    return s >= 1 && s <= kCreateMaxSide;
}

// Renders the Mandelbrot view of frame into its image with at most limit iterations.
void CreateMandelbrot(CVYFrame* frame, int limit)
{
    // The view must already be in the frame's m_dMande fields, and its image must have its final
    // size: both are read here rather than passed in.
    QOR::CFltImg& img = frame->m_FltImg;
    const int low = QOR::ImgMandelbrot<float>(img.Data(), img.Width(), img.Height(),
                                              QOR::CRect<int>(0, 0, img.Width(), img.Height()), frame->m_dMandeLeft,
                                              frame->m_dMandeTop, frame->m_dMandeRight, frame->m_dMandeBottom, limit);
    // The stored result feeds the next zoom, which uses it plus 255 as its limit. If this render
    // returns 40, a zoom from this window runs with at most 295 iterations.
    frame->m_nMandeIter = low;
    img.SetColorTable(13);
    frame->UpdateDisp(true, 1);
}

}  // namespace

// One step is drawn and shown in the window; several steps are drawn one after another into the
// same image and saved as a numbered series. The handler asks for everything first and only then
// touches the receiving window, so cancelling either prompt leaves its image alone.
void CVYFrame::OnFileCreateCos(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    QOR::CToken t;
    if (!CreateAsk(
            this,
            wxTRANSLATE(
                "Enter image (1) width, (2) height, (3) start angle and\n(4) pitch of the cosine patterns, and\n(5) "
                "the number of phase-shifting steps.\n\nExample: 256 256 0 40 4 (w: 256, h: 256,\nstart angle: "
                "0-deg, 40 pixels/cycle,\n4-step 90-degree phase-shifted patterns)\n"),
            caption, "256 256 0 40 1", &t))
        return;
    const int w = t.ToInt(0, 0), h = t.ToInt(0, 1), pitch = t.ToInt(0, 3), n = t.ToInt(0, 4);
    const float angle = t.ToFloat(0, 2);
    // The lower bound on pitch also keeps zero out of the division in FillCosineStep, and the one
    // on n does the same for the phase. With n at most 360, neighbouring steps differ by one
    // degree or more.
    if (!CreateSideOk(w) || !CreateSideOk(h) || pitch < 2 || n < 1 || n > 360) {
        ShellMessageBox(m_pVYApp->m_Text[kCreateTextWrong] + wxGetTranslation("\n\nPitch must be >= 2.") +
                            wxGetTranslation("\n\nThe number of steps must be [1, 360]."),
                        caption, wxOK | wxICON_ERROR, this);
        return;
    }
    wxString folder;
    if (n > 1) {
        folder = VYGetFolder(m_pVYApp->m_Text[kCreateTextFolder], this);
        if (folder.empty())
            return;
    }
    CVYFrame* frame = ReceivingFrame();
    if (!frame || !CreateImage(this, frame, w, h))
        return;
    bool failed = false;
    for (int i = 0; i < n; ++i) {
        // Each pass overwrites the previous step, so the save has to follow before the next one.
        // For n = 4 the phases are 0, 90, 180 and 270 degrees.
        FillCosineStep(frame->m_FltImg.Data(), w, h, angle, pitch, i, n);
        if (n == 1)
            break;
        // Padding makes the names sort in step order: n = 12 gives Cos_01.flt to Cos_12.flt.
        const wxString path = wxFileName(folder, "Cos_" + PaddedIndex(i + 1, n), "flt").GetFullPath();
        if (frame->m_FltImg.Save(path.wc_str())) {
            frame->m_ImgBatch.Add(path);
        } else {
            // A failed file does not stop the series. It is logged and left out of the batch, and
            // the log window opens once after the loop.
            wxLogError("%s", wxGetTranslation("Failed to save: ") + path);
            failed = true;
        }
    }
    if (failed)
        m_pApp->ShowLogWindow();
    if (n == 1) {
        frame->SetTitle("Cos");
        frame->UpdateDisp(true, 1);
    } else {
        frame->UpdateDisp(true, 2);
    }
}

// Writes one file per level and step, the level number first. The default 256 256 4 6 2 gives 24
// files, Cos_1_1.flt to Cos_6_4.flt, with periods of 512, 256, 128, 64, 32 and 16 pixels.
void CVYFrame::OnFileCreateMFCos(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    QOR::CToken t;
    if (!CreateAsk(
            this,
            wxTRANSLATE(
                "Enter image (1) width, (2) height,\n(3) the number of phase-shifting steps,\n(4) the level and (5) "
                "amplification of frequencies.\n\nExample 1: 256 256 4 6 2 (w: 256, h: 256,\n4-step 90-degree "
                "phase-shifted cosine patterns,\n6 levels, double frequency)\n\nExample 2: 400 600 8 3 3 (w: 400, "
                "h: 600,\n8-step 45-degree phase-shifted cosine patterns,\n3 levels, triple frequency)\n"),
            caption, "256 256 4 6 2", &t))
        return;
    const int w = t.ToInt(0, 0), h = t.ToInt(0, 1), n = t.ToInt(0, 2), levels = t.ToInt(0, 3), amp = t.ToInt(0, 4);
    // An amplification of at least 2 makes the period shrink from level to level. The level count
    // needs no upper limit here because CosineLevels cuts it: even the largest width allows no
    // more than 16.
    if (!CreateSideOk(w) || !CreateSideOk(h) || n < 1 || n > 360 || levels < 1 || amp < 2) {
        ShellMessageBox(m_pVYApp->m_Text[kCreateTextWrong], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    const int used = CosineLevels(w, levels, amp);
    // A folder is needed as soon as there is more than one pattern, be it through steps or levels.
    // The test uses the reduced level count, not the one typed in.
    const bool files = n > 1 || used > 1;
    wxString folder;
    if (files) {
        folder = VYGetFolder(m_pVYApp->m_Text[kCreateTextFolder], this);
        if (folder.empty())
            return;
    }
    CVYFrame* frame = ReceivingFrame();
    if (!frame || !CreateImage(this, frame, w, h))
        return;
    bool failed = false;
    // The coarsest pattern is twice as long as the image is wide, so the width covers half a
    // cycle.
    float period = float(2 * w);
    for (int l = 0; l < used; ++l) {
        for (int j = 0; j < n; ++j) {
            FillCosinePeriod(frame->m_FltImg.Data(), w, h, period, j, n);
            if (!files)
                continue;
            const wxString name = "Cos_" + PaddedIndex(l + 1, used) + "_" + PaddedIndex(j + 1, n);
            const wxString path = wxFileName(folder, name, "flt").GetFullPath();
            if (frame->m_FltImg.Save(path.wc_str())) {
                frame->m_ImgBatch.Add(path);
            } else {
                wxLogError("%s", wxGetTranslation("Failed to save: ") + path);
                failed = true;
            }
        }
        period = period / float(amp);
    }
    if (failed)
        m_pApp->ShowLogWindow();
    if (files) {
        frame->UpdateDisp(true, 2);
    } else {
        frame->SetTitle("Cos");
        frame->UpdateDisp(true, 1);
    }
}

// Serves three command ids; an id that is neither Gauss nor Hamming yields the Hann window.
void CVYFrame::OnFileCreateWindowFunction(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    const bool gauss = id == EVYCmd::FileCreateWindowFunctionGauss;
    QOR::CToken t;
    if (!CreateAsk(this,
                   gauss ? wxTRANSLATE("Enter image width, height and Gauss function alpha value.")
                         : wxTRANSLATE("Enter image width and height."),
                   caption, gauss ? "256 256 0.5" : "256 256", &t))
        return;
    const int w = t.ToInt(0, 0), h = t.ToInt(0, 1);
    // Only Gauss reads alpha. The value 1 lets the other two pass the zero check below, which
    // protects the Gauss division by the squared widths.
    const float alpha = gauss ? t.ToFloat(0, 2) : 1.0f;
    if (!CreateSideOk(w) || !CreateSideOk(h) || alpha == 0) {
        ShellMessageBox(m_pVYApp->m_Text[kCreateTextWrong], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    CVYFrame* frame = ReceivingFrame();
    if (!frame || !CreateImage(this, frame, w, h))
        return;
    const EWindowFunction kind =
        gauss ? EWindowFunction::Gauss : id == EVYCmd::FileCreateWindowFunctionHamming ? EWindowFunction::Hamming : EWindowFunction::Hann;
    FillWindowFunction(frame->m_FltImg.Data(), w, h, kind, alpha);
    frame->SetTitle(caption);
    frame->UpdateDisp(true, 1);
}

void CVYFrame::OnFileCreateMande(wxCommandEvent&)
{
    CVYFrame* frame = ReceivingFrame();
    if (!frame || !CreateImage(this, frame, 768, 576))
        return;
    // The view is set after the allocation, so a failed one keeps the old view, and before
    // CreateMandelbrot, which reads it.
    frame->m_dMandeLeft = -2.05;
    frame->m_dMandeTop = -1.3;
    frame->m_dMandeRight = 0.7;
    frame->m_dMandeBottom = 1.3;
    frame->SetTitle("Mandelbrot");
    CreateMandelbrot(frame, 255);
}

void CVYFrame::OnUpdateFileCreateZoominMande(wxUpdateUIEvent& event)
{
    // A view whose left is not below its right, or top not below its bottom, counts as no view.
    event.Enable(m_dMandeLeft < m_dMandeRight && m_dMandeTop < m_dMandeBottom && !m_Input.IsPending());
}

void CVYFrame::OnFileCreateZoominMande(wxCommandEvent& event)
{
    const int id = event.GetId();
    // A posted command can arrive without passing through the enabled state of the menu item, so
    // the view is tested again.
    if (!(m_dMandeLeft < m_dMandeRight && m_dMandeTop < m_dMandeBottom))
        return;
    const wxString prompt = m_pVYApp->m_Text[kCreateTextInputRect] + " [" + Caption(id) + "]";
    QOR::CRect<int> r;
    // A true result means there is no rectangle to work with in this call; r is read only after
    // false.
    if (!CreateRect(id, prompt, &r, true))
        return;
    EndCreateShape();
    const double view[4] = {m_dMandeLeft, m_dMandeTop, m_dMandeRight, m_dMandeBottom};
    double zoomed[4];
    ZoomMandelbrotView(view, r.left, r.top, r.right, r.bottom, m_FltImg.Width(), m_FltImg.Height(), zoomed);
    // The zoom opens in a window of its own, so this one keeps its view and can be zoomed again
    // elsewhere. The picture is 768 x 576 whatever the proportions of the rectangle.
    CVYFrame* frame = m_pVYApp->CreateFrame("Mandelbrot", 768, 576, 0);
    if (!frame)
        return;
    frame->m_dMandeLeft = zoomed[0];
    frame->m_dMandeTop = zoomed[1];
    frame->m_dMandeRight = zoomed[2];
    frame->m_dMandeBottom = zoomed[3];
    CreateMandelbrot(frame, m_nMandeIter + 255);
}

void CVYFrame::OnFileCreateSphere(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    QOR::CToken t;
    if (!CreateAsk(this, wxTRANSLATE("Enter 3D image width, height and depth."), caption, "256 256 256", &t))
        return;
    const int w = t.ToInt(0, 0), h = t.ToInt(0, 1), d = t.ToInt(0, 2);
    if (!SphereSizeOk(w, h, d)) {
        ShellMessageBox(m_pVYApp->m_Text[kCreateTextWrong], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    CVYFrame* frame = ReceivingFrame();
    if (!frame)
        return;
    try {
        frame->m_Img3D.Alloc(w, h, d);
    } catch (const std::bad_alloc&) {
        CreateNoMemory(this);
        return;
    }
    FillSphere(frame->m_Img3D.Ptr(), w, h, d);
    frame->m_nSlice = 0;
    // Fixed limits show a voxel value with the same brightness in every slice. Slice 0 of a cube
    // is entirely 0, since even its middle lies a full radius from the centre.
    frame->m_FltImg.SetDisplayMode(QOR::CFltImg::FixedLimits);
    frame->m_FltImg.SetDisplayLimit(0, 255);
    frame->m_bSliceTitle = false;
    frame->SetTitle("Sphere");
    frame->UpdateDisp(true, 3);
}
