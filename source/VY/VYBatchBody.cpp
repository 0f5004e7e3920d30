// Batch > Body: crop, insert, blend, resize, rotate, radial and projective deformation and the
// flips of every entry, and the joins of two batches.
#include <memory>

#include <wx/filename.h>
#include <wx/intl.h>

#include "MenuTable.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "XAApp.h"

namespace {

// Index into m_Text for the caption of the run itself; the parameter prompts take theirs from
// kCaptions.
constexpr int kBatchBodyTextCaption = 121;  // "&Body"

// The three numbers are read in this order by the default case of OnBatchBody: token 0 is the
// alignment, tokens 1 and 2 are the offset.
const char* const kBatchBodyInsertMessage = wxTRANSLATE(
    "Enter alignment and offset.\nAlignment option: (0 ~ 8)\n0: left-top, 1: center-top, 2: right-top,\n3: "
    "left-center, 4: center-center, 5: right-center,\n6: left-bottom, 7: center-bottom, 8: right-bottom.\n\nExample "
    "1: 0 20 15\n(left-top align, offset x: 20, y: 15)\n\nExample 2: 4 0 0\n(center-center align, offset x: 0, y: "
    "0)\n\nExample 3: 8 -15 -20\n(right-bottom align, offset x: -15, y: -20)\n");
// The first three tokens are those of insert; tokens 3 and 4 are c1 for the inserted image and c2
// for the entry. Changing the order in the text means changing the Blend call too.
const char* const kBatchBodyBlendMessage = wxTRANSLATE(
    "Enter alignment, offset and blending coefficients.\nAlignment option: (0 ~ 8)\n0: left-top, 1: center-top, 2: "
    "right-top,\n3: left-center, 4: center-center, 5: right-center,\n6: left-bottom, 7: center-bottom, 8: "
    "right-bottom.\n\nBlending equation: c1 * img + c2 * batch.\n\nExample 1: 0 20 15 0.5 1 (left-top align,\noffset "
    "x: 20, y: 15, blend c1: 0.5, c2: 1)\n\nExample 2: 4 0 0 0.5 0.5 (center-center align,\noffset x: 0, y: 0, blend "
    "c1: 0.5, c2: 0.5)\n\nExample 3: 8 -15 -20 -0.5 0.7 (right-bottom align,\noffset x: -15, y: -20, blend c1: -0.5, "
    "c2: 0.7)\n");
// The algorithm number is token 2 and goes to Resize as typed.
const char* const kBatchBodyResizeMessage = wxTRANSLATE(
    "Enter resize ratios in X and Y and resize algorithm.\n0: nearest neighbour algorithm,\n1: linear "
    "interpolation,\n2: cubic B-spline interpolation,\n3: Catmull-Rom spline interpolation,\n4: natural cubic spline "
    "interpolation.\n\nExample: 0.5 0.5 1 (half size, linear interpolation)\n\nNote: as unsigned char is used to "
    "store color data,\nalgorithm 3 and 4 wrap data < 0 or > 255 onto [0, 255].\n");
const char* const kBatchBodyRotateMessage = wxTRANSLATE(
    "Enter angle of rotation and interpolation algorithm.\n(0: nearest neighbour, 1: linear "
    "interpolation),\n\nExample: "
    "30 1 (angle: 30 degree, linear interpolation)\n");
const char* const kBatchBodyRadialMessage = wxTRANSLATE(
    "Enter radial center, distortion coefficient and whether\nto expand the resultant image to include all "
    "pixels.\n\nExample 1: 452 511 0.1 1 (center x: 452, y: 511,\ndistortion equation: 1 + 0.1R^2, expand "
    "image)\n\nExample 2: 98 -12 -0.3 0 (center x: 98, y: -12,\ndistortion equation: 1 - 0.3R^2, no expansion)\n");

}  // namespace

// Collects everything first, in the order operand image, parameters, folder, and only then runs
// over the batch. Cancelling any of these dialogs leaves before a file is written.
void CVYFrame::OnBatchBody(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The range test and the caption lookup below both rely on consecutive ids from crop to the
    // top-bottom flip.
    if (id < EVYCmd::BatchBodyCrop || id > EVYCmd::BatchBodyFlipTopBottom)
        return;
    // Filled only for insert and blend. It is a copy, so the run does not depend on the picked
    // window, which may be this one.
    QOR::CFltImg insert;
    if (id == EVYCmd::BatchBodyInsert || id == EVYCmd::BatchBodyBlend) {
        const wxString prompt = wxGetTranslation("Image to insert");
        std::vector<CVYFrame*> picked;
        if (!SelectFrame(&prompt, 1, false, id, &picked) || picked.empty())
            return;
        insert = picked[0]->m_FltImg;
    }
    // Indexed by the distance from the crop id, so the order must follow the ids. The flips have
    // no caption here because they ask for no parameters.
    static const char* const kCaptions[] = {wxTRANSLATE("Crop"),
                                            wxTRANSLATE("Insert"),
                                            wxTRANSLATE("Blend"),
                                            wxTRANSLATE("Resize"),
                                            wxTRANSLATE("Rotate"),
                                            wxTRANSLATE("Radial distortion"),
                                            wxTRANSLATE("Projective deformation")};
    QOR::CToken t;
    // The flips come after projective deformation in the id order and skip the prompt, leaving t
    // empty.
    if (id <= EVYCmd::BatchBodyProjectiveDeformation) {
        const wxString caption = wxGetTranslation(kCaptions[id - EVYCmd::BatchBodyCrop]);
        wxString message, value;
        switch (id) {
        case EVYCmd::BatchBodyCrop:
            message = wxGetTranslation("Enter crop region: left top right bottom.\n\nExample: 26 11 400 300\nCrop "
                                       "region: x: [26, 400), y: [11, 300)\nNote: x = 400, y = 300 are not included.");
            // Proposes the whole image shown in this window: 640 by 480 gives "0 0 640 480".
            value = wxString::Format("0 0 %d %d", m_FltImg.Width(), m_FltImg.Height());
            break;
        case EVYCmd::BatchBodyInsert: message = wxGetTranslation(kBatchBodyInsertMessage); value = "4 0 0"; break;
        case EVYCmd::BatchBodyBlend: message = wxGetTranslation(kBatchBodyBlendMessage); value = "4 0 0 0.5 1"; break;
        case EVYCmd::BatchBodyResize: message = wxGetTranslation(kBatchBodyResizeMessage); value = "0.5 0.5 1"; break;
        case EVYCmd::BatchBodyRotate: message = wxGetTranslation(kBatchBodyRotateMessage); value = "90 0"; break;
        case EVYCmd::BatchBodyRadialDistortion: message = wxGetTranslation(kBatchBodyRadialMessage); value = "100 100 0.1 1"; break;
        // The identity matrix is the starting value. Its nine numbers are later read as tokens 0
        // to 8 of one line, so the commas must not start a new line of tokens.
        default: message = wxGetTranslation("Enter 3-by-3 projective transformation matrix."); value = "1 0 0, 0 1 0, 0 0 1";
        }
        const wxString answer = VYGetText(message, caption, value, this);
        if (answer.empty())
            return;
        t = VYAnswerTokens(answer);
        // The centre and the coefficient are required; the fourth number, the expand flag, is not.
        if (id == EVYCmd::BatchBodyRadialDistortion && t.TokenCount(0) < 3) {
            ToolWrongParameters(caption);
            return;
        }
    }
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchBodyTextCaption]);
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    // Set inside the work and read after the run, so that the message box appears only once the
    // progress dialog is closed.
    bool noMemory = false;
    // Returning true goes on to the next entry, also after an error; false is returned only when a
    // resize fails, to end the run.
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        const wxString name = wxFileName(e.path).GetFullName();
        if (wxFileName(e.path).GetExt().Lower() == "sw") {
            e.Error(wxGetTranslation("Stradwin *.sw files skipped."));
            return true;
        }
        QOR::CFltImg& s = *e.image;
        const int w = s.Width(), h = s.Height();
        // Each case leaves its result in o, and done tells whether it succeeded; the saving below
        // is shared by all of them.
        QOR::CFltImg o;
        bool done = false;
        switch (id) {
        case EVYCmd::BatchBodyCrop: {
            // The typed region is cut to the image. "26 11 400 300" on a 320 by 200 entry becomes
            // x [26, 320), y [11, 200), that is 294 by 189 pixels. Because entries differ in size,
            // a region can fit one and be empty for the next, which is then skipped.
            const QOR::CRect<int> r =
                QOR::CRect<int>(t.ToInt(0, 0), t.ToInt(0, 1), t.ToInt(0, 2), t.ToInt(0, 3)) & QOR::CRect<int>(0, 0, w, h);
            if (r.IsEmpty()) {
                e.Error(wxGetTranslation("Crop region empty: ") + name);
                return true;
            }
            done = s.Crop(&o, r);
            break;
        }
        case EVYCmd::BatchBodyResize: {
            // Adding 0.5 rounds to the nearest pixel: ratio 0.5 on width 101 gives 50.5 + 0.5 =
            // 51. A tiny ratio such as 0.001 gives 0 and is rejected below, as is a negative one.
            const int nw = static_cast<int>(t.ToDouble(0, 0) * w + 0.5);
            const int nh = static_cast<int>(t.ToDouble(0, 1) * h + 0.5);
            // Tested before Resize, so that an oversized result is refused without trying to
            // allocate it.
            if (nw < 1 || nh < 1 || !VYResultSizeAllowed(nw, nh)) {
                e.Error(wxGetTranslation("Wrong parameters") + ": " + name);
                return true;
            }
            done = s.Resize(&o, nw, nh, t.ToInt(0, 2));
            // The parameters have passed the test above, so a failure here is taken as lack of
            // memory and ends the whole run, where other failures skip one entry.
            if (!done) {
                noMemory = true;
                return false;
            }
            // The shapes are scaled by the real sizes, not by the typed ratio, because of the
            // rounding: 101 to 51 pixels is about 0.505, not 0.5. This keeps them aligned with the
            // pixels.
            e.mgr->Rescale(double(nw) / w, double(nh) / h);
            break;
        }
        case EVYCmd::BatchBodyRotate: {
            int rw = 0, rh = 0, a = 0;
            // Fills in the size of the rotated image and the angle to use, so the size can be
            // checked before o is allocated.
            VYRotateSize(t.ToInt(0, 0), w, h, &rw, &rh, &a);
            if (!VYResultSizeAllowed(rw, rh)) {
                e.Error(wxGetTranslation("Insufficient memory.") + " " + name);
                return true;
            }
            // Rotate, like ProjDefm below, is handed an output already allocated and filled with
            // 0, while Crop, Resize and Radial get an empty image.
            o.Alloc(rw, rh, 0.0f);
            done = s.Rotate(&o, a * 100, t.ToInt(0, 1) > 0);
            break;
        }
        case EVYCmd::BatchBodyRadialDistortion:
            // The image is expanded only if the flag is set and the coefficient is positive. With
            // "98 -12 -0.3 1" it is not expanded, despite the flag.
            done = s.Radial(&o, QOR::CPt2D<double>(t.ToDouble(0, 0), t.ToDouble(0, 1)), t.ToDouble(0, 2),
                            t.ToInt(0, 3) > 0 && t.ToDouble(0, 2) > 0);
            break;
        case EVYCmd::BatchBodyProjectiveDeformation: {
            double m[9];
            for (int i = 0; i < 9; ++i)
                m[i] = t.ToDouble(0, i);
            // The result keeps the size of the entry, whatever the matrix does.
            o.Alloc(w, h, 0.0f);
            done = s.ProjDefm(&o, m, true);
            break;
        }
        case EVYCmd::BatchBodyFlipLeftRight:
        case EVYCmd::BatchBodyFlipTopBottom:
            // The flip works in place on the entry's own pixels, moved over without a copy. From
            // here on s no longer holds the image and must not be read.
            o.Swap(s);
            done = o.Flip(id == EVYCmd::BatchBodyFlipLeftRight);
            break;
        // Insert and blend share the placement and differ only in the last call.
        default: {
            const QOR::CPt2D<int> anchor =
                VYInsertAnchor(t.ToInt(0, 0), w, h, insert.Width(), insert.Height());
            // The anchor is the top left corner of the inserted image for the chosen alignment.
            // With "0 20 15" the left-top anchor (0, 0) moves to (20, 15).
            const int x = anchor.x + t.ToInt(0, 1), y = anchor.y + t.ToInt(0, 2);
            o.Swap(s);
            // Offsets may push the inserted image partly or wholly outside. On an entry 100 pixels
            // wide, x = 100 leaves no common pixel, while x = 99 still leaves one column.
            const bool meets = !(QOR::CRect<int>(x, y, x + insert.Width(), y + insert.Height()) &
                                 QOR::CRect<int>(0, 0, w, h))
                                    .IsEmpty();
            if (!meets)
                done = true;  // nothing to paste: the entry's image is written unchanged
            else if (id == EVYCmd::BatchBodyInsert)
                done = o.Insert(insert, x, y);
            else
                done = o.Blend(insert, x, y, t.ToDouble(0, 3), t.ToDouble(0, 4));
        }
        }
        // A step that failed writes nothing for this entry.
        if (!done || o.IsEmpty()) {
            e.Error(wxGetTranslation("Failed to process: ") + name);
            return true;
        }
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, true);
        // An entry with an image name is written as a shape file together with that image and the
        // shapes in e.mgr; the others are saved as a plain image.
        if (!e.imageName.empty())
            e.Wrote(QOR::SaveSHP(out.wc_str(), e.imageName.wc_str(), &o, e.mgr), out);
        else
            e.Wrote(o.Save(out.wc_str()), out);
        return true;
    });
    if (noMemory) {
        ShellMessageBox(wxGetTranslation("Insufficient memory."), m_pApp->AppName(), wxOK, this);
        UpdateDisp(false, 0);
        return;
    }
    FinishBatchRun();
}

// Joins entry i of one batch with entry i of the other, saves each result and gathers the saved
// files as the batch of a new window.
void CVYFrame::OnBatchBodyJoin(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString prompts[2] = {wxGetTranslation("Batch 1"), wxGetTranslation("Batch 2")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, false, id, &picked) || picked.size() < 2)
        return;
    CVYFrame* one = picked[0];
    CVYFrame* two = picked[1];
    const wxString caption = wxGetTranslation("Batch join");
    const bool asFloat =
        ShellMessageBox(wxGetTranslation("Join float or bitmap data ?\n\nFloat data are saved as *.flt files.\nBitmap "
                                         "data are save as *.png files.\n\nYes: float.  No: bitmap."),
                        caption, wxYES_NO | wxICON_QUESTION, this) == wxYES;
    const wxString ext = asFloat ? "flt" : "png";
    // Asked before the new window is created, so cancelling leaves no window to remove.
    const wxString folder = VYGetFolder(wxGetTranslation("Select an exporting folder"), this);
    if (folder.empty())
        return;
    CVYFrame* result = m_pVYApp->CreateFrame(wxEmptyString, 0, 0, 0);
    if (!result)
        return;
    // Bitmap values lie between 0 and 255, so the display range is fixed to that instead of
    // following each image.
    if (!asFloat)
        result->SetNormalizedDisplay(0, 255);
    const int n = std::min(one->m_ImgBatch.GetCount(), two->m_ImgBatch.GetCount());
    const int sel1 = one->m_ImgBatch.GetSel(), sel2 = two->m_ImgBatch.GetSel();
    SVYBatchRun run;
    {
        // With an empty batch n is 0 and the loop does nothing; the dialog still gets a range of
        // at least 1.
        CShellProgress progress(caption, wxGetTranslation("Progress"), std::max(n, 1), result);
        QOR::CFltImg a, b;
        QOR::CDispMgr ma, mb;
        for (int i = 0; i < n; ++i) {
            one->m_ImgBatch.SetSel(i);
            two->m_ImgBatch.SetSel(i);
            // Stopping keeps the files joined so far; they are still shown in the result window.
            if (!progress.Update(i, wxGetTranslation("Working on: ") + one->m_ImgBatch.GetFullName()))
                break;
            const int readA = VYReadBatchEntry(one->m_ImgBatch, &a, &ma, nullptr, &run.errors);
            const int readB = VYReadBatchEntry(two->m_ImgBatch, &b, &mb, nullptr, &run.errors);
            if (readA != 1 || readB != 1)
                continue;
            const bool sideBySide = id == EVYCmd::BatchBodyJoinLeftRight;
            // Only the touching sides have to match. Side by side, 300 by 200 and 100 by 200 fit
            // and give 400 by 200; one above the other they do not, as the widths differ.
            if (sideBySide ? a.Height() != b.Height() : a.Width() != b.Width())
                continue;
            if (!asFloat) {
                // Done on both images before the join, so that both halves hold bitmap values. a
                // and b are read from file, so the operand windows are not affected.
                a.SetBitmapToFloat();
                b.SetBitmapToFloat();
            }
            // Every pair overwrites the same image, so a joined result lasts only through the file
            // saved below.
            if (!result->m_FltImg.Join(a, b, sideBySide))
                continue;
            wxFileName out = wxFileName::DirName(folder);
            // The names lose their extensions and are put together: cell.tif and mask.bmp give
            // cell_mask.flt or cell_mask.png.
            out.SetFullName(wxFileName(one->m_ImgBatch.GetFullPath()).GetName() + "_" +
                            wxFileName(two->m_ImgBatch.GetFullPath()).GetName() + "." + ext);
            // Only a file that was really saved enters the new batch, so each entry can be opened
            // later.
            if (result->m_FltImg.Save(out.GetFullPath().wc_str()))
                result->m_ImgBatch.Add(out.GetFullPath());
            else
                run.errors.push_back(wxGetTranslation("Failed to save: ") + out.GetFullPath());
        }
    }
    // As in the two-batch arithmetic, the selections go back before FinishBatchRun uses them.
    one->m_ImgBatch.SetSel(sel1);
    two->m_ImgBatch.SetSel(sel2);
    LogBatchRun(run);
    one->FinishBatchRun();
    if (two != one)
        two->FinishBatchRun();
    // Nothing was saved, so the new window has no entry to show and is removed before the message.
    if (result->m_ImgBatch.GetCount() == 0) {
        ToolDiscard(result);
        ShellMessageBox(wxGetTranslation("No image has been joined, possibly\ndue to mismatch of the image size."),
                        m_pApp->AppName(), wxOK | wxICON_INFORMATION, this);
        return;
    }
    // The image still held is that of the last join; selecting entry 0 before the update makes the
    // window start at the first result.
    result->m_ImgBatch.SetSel(0);
    result->UpdateDisp(true, 2);
}
