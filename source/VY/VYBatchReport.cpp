// Batch > Report: per-image statistics of the batch in the log window.
#include <cmath>

#include <wx/filename.h>
#include <wx/log.h>

#include "Image/ImgStatistics.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "XAApp.h"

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
