// Metrology > Line scan: one edge followed through the batch, the sub-pixel edge column of every
// image row side by side in a new window (one column per image).
#include <vector>

#include <wx/intl.h>

#include "MenuTable.h"
#include "ShellDialogs.h"
#include "Shape/DispMgr.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroFieldLogic.h"

namespace {

// The VY text of the label "&Line scan".
constexpr int kMetroLineScanTextLabel = 433;

}  // namespace

void CVYFrame::OnMetroLineScan(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroLineScanTextLabel]);
    if (WarnEmptyBatch(caption))
        return;
    // Without an image there is no reference size to match.
    const int w = m_FltImg.Width(), h = m_FltImg.Height();
    if (m_FltImg.IsEmpty() || w < 1 || h < 1)
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter edge (left-to-right scan)\n(1) contrast,\n(2) type (1: dark to bright, -1: bright to "
                         "dark),\n(3) half filter length,\n(4) edge index.\n\nExample 1: 127 1 5 1\nContrast: "
                         "127,\nType: dark to bright,\nHalf filter length: 5\nIndex: first edge on each "
                         "line.\n\nExample 2: 100 -1 3 -2\nContrast: 100,\nType: bright to dark,\nHalf filter "
                         "length: 3\nIndex: second last edge on each line.\n"),
        caption, "100 1 5 1");
    if (answer.IsEmpty())
        return;
    const SVYLineScanParams params = VYLineScanParse(answer.ToStdString());
    // Index 0 asks for every edge of a row, which one column per image cannot show.
    if (params.nIndex == 0) {
        ToolWrongParameters(caption);
        return;
    }
    const int remembered = m_ImgBatch.GetSel();
    const int n = m_ImgBatch.GetCount();
    std::vector<float> values;
    values.reserve(size_t(h) * size_t(n));
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), n, this);
        const wxString working = wxGetTranslation("Working on: ");
        QOR::CFltImg scratch;
        for (int k = 0; k < n; ++k) {
            m_ImgBatch.SetSel(k);
            if (!progress.Update(k, working + m_ImgBatch.GetFullName()))
                break;
            QOR::CDispMgr shapes;
            if (m_ImgBatch.GetFltImg(&scratch, &shapes, nullptr) != 1 || scratch.Width() != w ||
                scratch.Height() != h)
                continue;
            VYLineScanColumn(scratch.Data(), w, h, params, &values);
        }
    }
    m_ImgBatch.SetSel(remembered);
    QOR::CImg2D<float> scan;
    if (!VYLineScanImage(values, h, &scan))
        return;
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Line scan"), 0, 0, 0);
    if (!result)
        return;
    result->m_FltImg.Swap(scan);
    result->m_FltImg.FloatDataChanged();
    result->m_DispMgr.SetCanvSize(result->m_FltImg.Width(), result->m_FltImg.Height());
    result->UpdateDisp(true, 0);
}
