// Metrology > Image correlation: two images and a mask into displacement and strain maps,
// written as float, picture and shape files whose shape files become a new window's batch.
#include <memory>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/intl.h>

#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroFieldLogic.h"
#include "VY/VYPrompts.h"

// The target's image and overlay are passed straight to the run as its outputs. Shape files join
// the batch only after success, and there may be fewer than five, since one that fails to save is
// left out.
bool CVYFrame::DIC(QOR::CFltImg& img1, QOR::CFltImg& img2, QOR::CFltImg& mask, const wxString& folder,
                   const wxString& suffix, CVYFrame* target)
{
    if (!target)
        return false;
    std::vector<wxString> files;
    if (!VYDICRun(img1, img2, mask, folder, suffix, &target->m_FltImg, &target->m_DispMgr, &files))
        return false;
    for (const wxString& file : files)
        target->m_ImgBatch.Add(file);
    return true;
}

void CVYFrame::OnMetroDIC(wxCommandEvent& event)
{
    const wxString prompts[3] = {wxGetTranslation("Correlation image 1"), wxGetTranslation("Correlation image 2"),
                                 wxGetTranslation("Mask image")};
    std::vector<CVYFrame*> picked;
    // The count check guards the indexing of picked[0] to picked[2] further down.
    if (!SelectFrame(prompts, 3, true, event.GetId(), &picked) || picked.size() < 3)
        return;
    const wxString folder = VYGetFolder(wxGetTranslation("Select an exporting folder"), this);
    if (folder.IsEmpty())
        return;
    // The window is created only after the images and the folder are chosen, so cancelling either
    // choice leaves no empty window behind.
    CVYFrame* result = ToolResultFrame(wxString(), 0, 0, 0);
    if (!result)
        return;
    // The inner block ends the busy notice before result, its parent window, is redrawn or
    // discarded.
    bool done = false;
    {
        wxBusyInfo busy(wxGetTranslation("Processing... please wait..."), result);
        done = DIC(picked[0]->m_FltImg, picked[1]->m_FltImg, picked[2]->m_FltImg, folder, wxString(), result);
    }
    if (done)
        result->UpdateDisp(true, 2);
    else
        ToolDiscard(result);
}
