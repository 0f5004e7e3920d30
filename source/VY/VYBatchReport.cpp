// Batch > Report: per-image statistics of the batch in the log window, and the cross-sections
// through the stack of the batch's images (or of two batches), plotted by a point tool.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "Foundation/SmallFunctions.h"
#include "Image/ImgStatistics.h"
#include "Shape/MeasureTool.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYFrame.h"
#include "XAApp.h"

namespace {

inline constexpr int kBatchReportTextInputPoint = 6;  // "Input point"
uint64_t g_batchStackLimit = 0;                       // 0: the machine's physical memory

uint64_t BatchStackBytes(const QOR::CImg3D<float>& stack)
{
    return uint64_t(stack.Width()) * uint64_t(stack.Height()) * uint64_t(stack.Depth()) * sizeof(float);
}

}  // namespace

void VYSetBatchStackLimit(uint64_t bytes)
{
    g_batchStackLimit = bytes;
}

uint64_t VYBatchStackLimit()
{
    return g_batchStackLimit > 0 ? g_batchStackLimit : QOR::PhysicalMemoryBytes();
}

int VYBatchStackAppend(QOR::CImg3D<float>& stack, const QOR::CFltImg& image, uint64_t limit)
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return 0;
    if (!stack.IsEmpty() && (w != stack.Width() || h != stack.Height()))
        return 0;
    // The grown stack, counted in 64 bits, must stay within the limit: on Linux a large
    // allocation seldom fails at once, the program is ended later instead.
    const uint64_t slice = uint64_t(w) * uint64_t(h) * sizeof(float);
    const uint64_t bytes = BatchStackBytes(stack) + slice;
    if (bytes > limit || stack.Depth() >= INT32_MAX - 1)
        return -1;
    try {
        stack.AddXYImg(image.Data(), w, h);
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
    return 1;
}

const char* const kVYBatchStatHeader = "Name\tW\tH\tMin\tMax\tMean\tStdDev\tRMS";

wxString VYBatchStatLine(const wxString& name, const QOR::CFltImg& image)
{
    const int w = image.Width(), h = image.Height();
    float minimum = 0, maximum = 0, mean = 0;
    double stdDev = 0;
    QOR::ImgStatistics<float>(image.Data(), w, h, QOR::CRect<int>(0, 0, w, h), &minimum, &maximum, &mean, &stdDev);
    const size_t n = size_t(w) * size_t(h);
    double squares = 0;
    for (size_t i = 0; i < n; ++i) {
        const float v = image.Data()[i];
        const float square = v * v;
        squares += double(square);
    }
    const double rms = n > 0 ? std::sqrt(squares / double(n)) : 0.0;
    // The name is data: it is placed before the formatted numbers, never read as a format.
    return name + wxString::Format("\t%d\t%d\t%g\t%g\t%g\t%g\t%g", w, h, double(minimum), double(maximum),
                                   double(mean), stdDev, rms);
}

void CVYFrame::OnBatchReportStat(wxCommandEvent&)
{
    m_pApp->ShowLogWindow();
    wxLogMessage("%s", kVYBatchStatHeader);
    // Every entry loads into the run's scratch image: the window's image and tools stay.
    VYRunBatch(&m_ImgBatch, m_DispMgr, wxEmptyString, false, nullptr, [](SVYBatchEntry& e) {
        wxLogMessage("%s", VYBatchStatLine(wxFileName(e.path).GetFullName(), *e.image));
        return true;
    });
    FinishBatchRun();
}

void CVYFrame::OnBatchReportZCS(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = wxGetTranslation("Z axis cross-section");
    QOR::CPt2D<int> pixel;
    if (!CreatePoint(id, m_pVYApp->m_Text[kBatchReportTextInputPoint] + " [" + caption + "]", &pixel, true))
        return;
    EndCreateShape();
    QOR::CImg3D<float> stack;
    const uint64_t limit = VYBatchStackLimit();
    bool outOfMemory = false;
    // Every entry loads into the run's scratch image: the window's image and tools stay.
    RunBatch(caption, wxEmptyString, false, [&](SVYBatchEntry& e) {
        outOfMemory = VYBatchStackAppend(stack, *e.image, limit) < 0;
        return !outOfMemory;
    });
    if (outOfMemory) {
        ShellMessageBox(wxGetTranslation("Insufficient memory."), m_pApp->AppName(), wxOK | wxICON_INFORMATION, this);
        return;
    }
    FinishBatchRun();
    if (stack.IsEmpty())
        return;
    // Added after the reload, so that a shape-file entry's overlay does not replace the tool.
    m_DispMgr.Add(new QOR::CPtLnStat(&stack, pixel, QOR::SColor(250, 150, 0)));
    UpdateDisp(false, 0);
}

void CVYFrame::OnBatchReportDBCS(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString prompts[2] = {wxGetTranslation("Batch 1 for X axis"), wxGetTranslation("Batch 2 for Y axis")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, false, id, &picked) || picked.size() < 2)
        return;
    CVYFrame* first = picked[0];
    CVYFrame* second = picked[1];
    QOR::CImgBatch& b1 = first->m_ImgBatch;
    QOR::CImgBatch& b2 = second->m_ImgBatch;
    const int sel1 = b1.GetSel(), sel2 = b2.GetSel();
    const int n = std::min(b1.GetCount(), b2.GetCount());
    const wxString caption = wxGetTranslation("Dual batch cross-section");
    const uint64_t limit = VYBatchStackLimit();
    QOR::CImg3D<float> stack1, stack2;
    // The pairs load into scratch images: both windows keep their images and tools.
    QOR::CFltImg img1, img2;
    QOR::CDispMgr shapes1, shapes2;
    bool outOfMemory = false;
    SVYBatchRun run;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), n, this);
        const wxString working = wxGetTranslation("Working on: ");
        for (int i = 0; i < n; ++i) {
            b1.SetSel(i);
            b2.SetSel(i);
            if (!progress.Update(i, working + b1.GetFullName()))
                break;
            shapes1.Clear(-1);
            shapes2.Clear(-1);
            const int read1 = VYReadBatchEntry(b1, &img1, &shapes1, nullptr, &run.errors);
            const int read2 = VYReadBatchEntry(b2, &img2, &shapes2, nullptr, &run.errors);
            if (read1 != 1 || read2 != 1)
                continue;
            // A pair of two sizes, or of another size than the first pair used, is skipped.
            if (img1.Width() != img2.Width() || img1.Height() != img2.Height())
                continue;
            if (!stack1.IsEmpty() && (img1.Width() != stack1.Width() || img1.Height() != stack1.Height()))
                continue;
            if (VYBatchStackAppend(stack1, img1, limit - std::min(limit, BatchStackBytes(stack2))) < 0 ||
                VYBatchStackAppend(stack2, img2, limit - std::min(limit, BatchStackBytes(stack1))) < 0) {
                outOfMemory = true;
                break;
            }
        }
    }
    if (n > 0) {
        b1.SetSel(sel1);
        b2.SetSel(sel2);
    }
    LogBatchRun(run);
    if (outOfMemory) {
        ShellMessageBox(wxGetTranslation("Insufficient memory."), m_pApp->AppName(), wxOK | wxICON_INFORMATION, this);
        return;
    }
    first->FinishBatchRun();
    if (second != first)
        second->FinishBatchRun();
    if (stack1.IsEmpty() || stack2.Depth() != stack1.Depth())
        return;
    const QOR::CPt2D<int> centre(stack1.Width() / 2, stack1.Height() / 2);
    second->m_DispMgr.Add(new QOR::CPtLnStat(&stack1, &stack2, centre, QOR::SColor(250, 150, 0)));
    second->UpdateDisp(false, 0);
}
