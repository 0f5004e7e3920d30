// Batch > Export: every entry of the batch written in one of 22 formats.
#include <wx/filename.h>
#include <wx/intl.h>

#include "Foundation/Token.h"
#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"

namespace {

// Writes a batch out in a chosen format. The handler collects the few settings that some formats
// need, asks for a folder, and passes the same command id and settings to VYExportEntry for the
// entries of the run.
constexpr int kBatchExportTextMenu = 149;  // "&Export" of the Batch menu

}  // namespace

void CVYFrame::OnBatchExport(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The formats are recognised by id range, so their ids must stay consecutive between these two
    // ends.
    if (id < EVYCmd::BatchExportBMP || id > EVYCmd::BatchExport8ByteFloatDbl)
        return;
    SVYExportParams params;
    if (id == EVYCmd::BatchExportJPEG) {
        const long quality = VYGetNumber(wxGetTranslation("Enter JPEG quality (0 ~ 100)."), wxGetTranslation("Quality"),
                              wxGetTranslation("JPEG qualtiy"), 75, 0, 100, this);
        // A quality of 0 is a valid answer, so only a negative number ends the command.
        if (quality < 0)
            return;
        params.quality = static_cast<int>(quality);
    } else if (id == EVYCmd::BatchExportSTL) {
        const wxString answer = VYGetText(wxGetTranslation("Enter a thickness.\n"), "STL", "10", this);
        if (answer.empty())
            return;
        QOR::CToken t;
        t.SetString(std::string(answer.utf8_str()));
        params.thickness = t.ToDouble(0, 0);
    } else if (id == EVYCmd::BatchExportRawData) {
        // The position in this list is what rawType carries, counted from 0: "4-byte float" is 6.
        // Reordering the list would change the meaning of the number that VYExportEntry receives.
        wxArrayString types;
        for (const char* type : {wxTRANSLATE("1-byte unsigned integer"), wxTRANSLATE("1-byte signed integer"),
                                 wxTRANSLATE("2-byte unsigned integer"), wxTRANSLATE("2-byte signed integer"),
                                 wxTRANSLATE("4-byte unsigned integer"), wxTRANSLATE("4-byte signed integer"),
                                 wxTRANSLATE("4-byte float"), wxTRANSLATE("8-byte double")})
            types.Add(wxGetTranslation(type));
        params.rawType = ShellChoice(wxGetTranslation("Select raw data type"), wxGetTranslation("Export raw data"), types, 0,
                              this);
        // A negative index means that no type was chosen, and nothing is exported.
        if (params.rawType < 0)
            return;
    }
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchExportTextMenu]);
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    // params is filled completely before the run and captured by reference, so it must outlive the
    // callback.
    RunBatch(caption, folder, true, [&](SVYBatchEntry& e) {
        VYExportEntry(id, params, e);
        return true;
    });
    FinishBatchRun();
}
