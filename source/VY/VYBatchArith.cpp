// Batch > Arithmetic: two batches pair by pair, a batch with an image, a batch with a value, a
// point function or a gradient, and the average, minimum and maximum of a batch.
#include <memory>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "Image/PixelArith.h"
#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "XAApp.h"

namespace {

// Index into the application's m_Text. MenuTextPlain turns the menu text found there into a dialog
// caption.
constexpr int kBatchArithTextCaption = 102;  // "&Arithmetic"
// Logged for a pair in the two-batch run, but shown in a message box when a single divisor image
// is checked before the run.
const char* const kBatchArithZero =
    wxTRANSLATE("The denominator image has pixel value = 0.\n\nImage division is not valid.");
const char* const kBatchArithSize = wxTRANSLATE("Different-sized image skipped.");

}  // namespace

// Combines entry i of the first batch with entry i of the second and saves the result under the
// first entry's name as flt. It has its own loop because RunBatch walks a single batch.
void CVYFrame::OnBatchArithTwoBatches(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString prompts[2] = {wxGetTranslation("Batch 1"), wxGetTranslation("Batch 2")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, true, id, &picked) || picked.size() < 2)
        return;
    CVYFrame* one = picked[0];
    CVYFrame* two = picked[1];
    // The shorter batch sets the number of pairs: with 5 and 3 entries, three pairs are processed
    // and the last two entries of the longer batch are left out.
    const int n = std::min(one->m_ImgBatch.GetCount(), two->m_ImgBatch.GetCount());
    if (n == 0)
        return;
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchArithTextCaption]);
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    // The loop moves the selection of both batches, so the user's selections are kept here and put
    // back after it.
    const int sel1 = one->m_ImgBatch.GetSel(), sel2 = two->m_ImgBatch.GetSel();
    SVYBatchRun run;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), n, this);
        // Declared outside the loop so that each turn reads into the same objects.
        QOR::CFltImg a, b;
        QOR::CDispMgr ma, mb;
        for (int i = 0; i < n; ++i) {
            one->m_ImgBatch.SetSel(i);
            two->m_ImgBatch.SetSel(i);
            if (!progress.Update(i, wxGetTranslation("Working on: ") + one->m_ImgBatch.GetFullName())) {
                run.aborted = true;
                break;
            }
            // Both entries are read before either result is tested, so a pair with two unreadable
            // files gets both errors logged.
            const int readA = VYReadBatchEntry(one->m_ImgBatch, &a, &ma, nullptr, &run.errors);
            const int readB = VYReadBatchEntry(two->m_ImgBatch, &b, &mb, nullptr, &run.errors);
            if (readA != 1 || readB != 1)
                continue;
            // VYPairOp is given only one pixel count, so equal sizes must be ensured here. A 4 by
            // 6 and a 6 by 4 image both have 24 pixels but would be paired at wrong positions.
            if (a.Width() != b.Width() || a.Height() != b.Height())
                continue;
            // The distance from the Plus command is the operation number, 0 for plus, so the
            // command ids must stay consecutive and in the order VYPairOp expects. The result
            // lands in a; a refused operation is logged and nothing is saved for the pair.
            if (!VYPairOp(id - EVYCmd::BatchArithTwoBatchesBatch1PlusBatch2, a.Data(), b.Data(),
                          size_t(a.Width()) * size_t(a.Height()))) {
                run.messages.push_back(wxGetTranslation(kBatchArithZero));
                continue;
            }
            // The pixels were written directly through Data(), so the image has to be told before
            // it is saved.
            a.FloatDataChanged();
            const wxString out = VYBatchOutputPath(one->m_ImgBatch.GetFullPath(), folder, wxEmptyString, wxEmptyString,
                                                   wxEmptyString, "flt");
            if (a.Save(out.wc_str()))
                run.written.push_back(out);
            else
                run.errors.push_back(wxGetTranslation("Failed to save: ") + out);
        }
    }
    // Must come before FinishBatchRun, which looks at the selected entry and its file.
    one->m_ImgBatch.SetSel(sel1);
    two->m_ImgBatch.SetSel(sel2);
    LogBatchRun(run);
    one->FinishBatchRun();
    // The same window can serve as both operands; it is then finished only once.
    if (two != one)
        two->FinishBatchRun();
    // This window only started the command if it is neither operand, so a plain display update is
    // enough.
    if (this != one && this != two)
        UpdateDisp(false, 0);
}

// Applies one fixed image to every entry. The operand is checked once, before a folder is asked
// for and before a file is written.
void CVYFrame::OnBatchArithBatchImage(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString prompt = wxGetTranslation("Image 2");
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(&prompt, 1, false, id, &picked) || picked.empty())
        return;
    // A copy: the operand window may be this one, whose image the run does not touch either.
    const QOR::CFltImg img2 = picked[0]->m_FltImg;
    const size_t count = size_t(img2.Width()) * size_t(img2.Height());
    // One zero pixel anywhere in the divisor would spoil every entry, so the whole command is
    // refused, not just one file.
    if (id == EVYCmd::BatchArithBatchImageBatch1OverImg2)
        for (size_t i = 0; i < count; ++i)
            if (img2.Data()[i] == 0.0f) {
                ShellMessageBox(wxGetTranslation(kBatchArithZero), Caption(id), wxOK | wxICON_INFORMATION, this);
                return;
            }
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchArithTextCaption]);
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    // The lambda captures locals by reference; that holds because RunBatch finishes before this
    // method returns.
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        QOR::CFltImg& f = *e.image;
        // count was taken from img2, so an entry of another size must not reach VYPairOp.
        // Returning true lets the run go on with the next entry.
        if (f.Width() != img2.Width() || f.Height() != img2.Height()) {
            e.Error(wxGetTranslation(kBatchArithSize));
            return true;
        }
        // The return value is not needed: for division, zeros in img2 were ruled out before the
        // run.
        VYPairOp(id - EVYCmd::BatchArithBatchImageBatch1PlusImg2, f.Data(), img2.Data(), count);
        f.FloatDataChanged();
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, "flt", false);
        e.Wrote(f.Save(out.wc_str()), out);
        return true;
    });
    FinishBatchRun();
}

// Asks only for what the command needs: a value for plus and times, a distance for the gradients,
// nothing for absolute and square root. An id outside these six leaves before the folder dialog.
void CVYFrame::OnBatchArithOneBatch(wxCommandEvent& event)
{
    const int id = event.GetId();
    float value = 0;
    int distance = 1;
    if (id == EVYCmd::BatchArithOneBatchPlusValue || id == EVYCmd::BatchArithOneBatchTimesValue) {
        const wxString answer = VYGetText(wxGetTranslation("Enter a value."), Caption(id), "1.0", this);
        if (answer.empty())
            return;
        value = VYAnswerTokens(answer).ToFloat(0, 0);
    } else if (id == EVYCmd::BatchArithOneBatchXDirectionGradient || id == EVYCmd::BatchArithOneBatchYDirectionGradient) {
        const long d = VYGetNumber(wxGetTranslation("Enter gradient distance (1 ~ 100 pixels)."),
                                   wxGetTranslation("Gradient distance"), Caption(id), 1, 1, 100, this);
        // Valid distances run from 1 to 100, so a negative number can only mean that the dialog
        // was cancelled.
        if (d < 0)
            return;
        distance = static_cast<int>(d);
    } else if (id != EVYCmd::BatchArithOneBatchAbsolute && id != EVYCmd::BatchArithOneBatchSqrt) {
        return;
    }
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchArithTextCaption]);
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        QOR::CFltImg& f = *e.image;
        const int w = f.Width(), h = f.Height();
        // Built before the pixels are touched, because the extension of the output decides below
        // whether absolute value applies to this entry.
        wxString out = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false);
        if (id == EVYCmd::BatchArithOneBatchAbsolute && wxFileName(out).GetExt().Lower() != "flt") {
            e.Error(wxGetTranslation("Non-float image skipped."));
            return true;
        }
        if (id == EVYCmd::BatchArithOneBatchXDirectionGradient || id == EVYCmd::BatchArithOneBatchYDirectionGradient) {
            const QOR::CRect<int> all(0, 0, w, h);
            if (id == EVYCmd::BatchArithOneBatchXDirectionGradient)
                QOR::ImgGradientX<float>(f.Data(), w, h, all, distance);
            else
                QOR::ImgGradientY<float>(f.Data(), w, h, all, distance);
            // Gradients can be negative, so they go to a float file whatever the type of the
            // entry; this replaces the path built above.
            out = e.OutPath(wxEmptyString, wxEmptyString, "flt", false);
        } else {
            // Unlike VYPairOp, this takes the command id itself. For absolute and square root,
            // value is still 0.
            VYValueOp(id, f.Data(), size_t(w) * size_t(h), value);
        }
        f.FloatDataChanged();
        e.Wrote(f.Save(out.wc_str()), out);
        return true;
    });
    FinishBatchRun();
}

// Folds the batch into one image held by a new window. No file is written, hence the empty folder
// passed to VYRunBatch and the direct call that lets the progress dialog belong to the result
// window.
void CVYFrame::OnBatchArithAveMinMax(wxCommandEvent& event)
{
    const int id = event.GetId();
    const char* title = id == EVYCmd::BatchArithAveMinMaxAverageOfBatch ? "Ave" : id == EVYCmd::BatchArithAveMinMaxMinimumOfBatch ? "Min" : "Max";
    CVYFrame* result = m_pVYApp->CreateFrame(title, 0, 0, 0);
    if (!result)
        return;
    // run and count live outside the block, so the progress dialog is gone before the outcome is
    // logged and the average is finished.
    SVYBatchRun run;
    int count = 0;
    {
        CShellProgress progress(MenuTextPlain(m_pVYApp->m_Text[kBatchArithTextCaption]), wxGetTranslation("Progress"),
                                         m_ImgBatch.GetCount(), result);
        QOR::CFltImg& r = result->m_FltImg;
        run = VYRunBatch(
            &m_ImgBatch, m_DispMgr, wxEmptyString, false,
            [&](int i, const wxString& name) { return progress.Update(i, wxGetTranslation("Working on: ") + name); },
            [&](SVYBatchEntry& e) {
                QOR::CFltImg& p = *e.image;
                // The first entry becomes the accumulator by swapping its pixels in, without a
                // copy. Its size is the one later entries must match. True colour is removed
                // because the folding works on the float data alone.
                if (count == 0) {
                    r.Swap(p);
                    r.RemoveTrueColor();
                    count = 1;
                    return true;
                }
                if (p.Width() != r.Width() || p.Height() != r.Height()) {
                    e.Error(wxGetTranslation(kBatchArithSize));
                    return true;
                }
                VYFoldOp(id, r.Data(), p.Data(), size_t(r.Width()) * size_t(r.Height()));
                // Only folded entries count; one skipped for its size must not lower the average.
                ++count;
                return true;
            });
    }
    LogBatchRun(run);
    FinishBatchRun();
    // Until here the image holds the sum. Pixels of 10, 20 and 60 give 90, and with count 3 the
    // average is 30. After a stopped run, the average covers the entries folded so far.
    if (id == EVYCmd::BatchArithAveMinMaxAverageOfBatch && count > 0) {
        QOR::CFltImg& r = result->m_FltImg;
        const size_t n = size_t(r.Width()) * size_t(r.Height());
        for (size_t i = 0; i < n; ++i)
            r.Data()[i] = r.Data()[i] / static_cast<float>(count);
    }
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 0);
}
