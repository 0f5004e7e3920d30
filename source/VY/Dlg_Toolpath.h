#pragma once
// The toolpath dialog of a VY window: part outlines turned into cutting paths, with bridges
// between neighbouring parts, bridges to the plate and lead moves. The generation is a set of
// plain functions that tests call without a window.
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

namespace QOR {
class CDispMgr;
class CImgBatch;
}
class CVYFrame;
class CVYApp;
class wxTextCtrl;

// The five lengths, in shape units; a value of 0 or less switches its feature off.
struct SToolpathSettings {
    double m_dItoB = 0;     // width of the part-to-plate bridges
    double m_dItoI = 0;     // width of the part-to-part bridges
    double m_dGap = 0;      // spacing of the part-to-plate bridges
    double m_dLeadIn = 0;
    double m_dLeadOut = 0;
};

const std::vector<std::string>& ToolpathKeys();
// Reads the keys (exact first token, the last line wins); values that are not finite numbers
// read as 0. False, s unchanged, when the file is missing or unreadable.
bool ReadToolpathSettings(const std::wstring& path, SToolpathSettings* s);
// Replaces only the lines whose first token is one of the keys.
bool SaveToolpathSettings(const std::wstring& path, const SToolpathSettings& s);

// On one manager in place: with a part-to-part width the closed outlines become parts, the
// parts' regions are joined by bridges and replace their outlines as region shapes in the
// inverse of the canvas colour; then ItoB_LeadIO.
void GenToolpath(const SToolpathSettings& s, QOR::CDispMgr* mgr);
// Every region shape (or a group's first member that is one) becomes its cutting paths with
// part-to-plate bridges every 1.2 x the gap and the lead moves.
void ItoB_LeadIO(const SToolpathSettings& s, QOR::CDispMgr* mgr);

// True when the folder is the folder of one of the batch's shape files: writing there would
// replace a source.
bool ToolpathFolderHoldsSources(const QOR::CImgBatch& batch, const wxString& folder);
// Reports entry i of count with the entry's file name; false aborts.
using FToolpathProgress = std::function<bool(int i, const wxString& name)>;
// Runs GenToolpath on every shape file of the batch and writes each result under its own file
// name into folder, appending the paths to written (failed saves are listed all the same) and
// those that could not be written to failed (may be null). The batch's selection is restored.
// The folder must not hold the sources.
void GenToolpathBatch(const SToolpathSettings& s, QOR::CImgBatch& batch, const wxString& folder,
                      const FToolpathProgress& progress, QOR::CImgBatch* written,
                      std::vector<wxString>* failed = nullptr);

// "%.3g" when x + 0.5 truncated is below 101, else that integer.
wxString ToolpathValToStr(double x);

class Dlg_Toolpath : public wxDialog {
public:
    explicit Dlg_Toolpath(CVYFrame* frame);

    bool ReadSetting();
    void SaveSetting() const;
    void ReadGUI();
    void GenToolpath();
    void OnOk(wxCommandEvent& event);

    CVYApp* m_pVYApp = nullptr;
    CVYFrame* m_pFrame = nullptr;
    QOR::CDispMgr* m_pDispMgr = nullptr;
    QOR::CImgBatch* m_pImgBatch = nullptr;
    wxTextCtrl* m_pText[5] = {};  // by id: part-to-plate width, part-to-part width, gap, lead-in, lead-out
    SToolpathSettings m_Set;

private:
    double* Value(int id);
    void CreateControls();
    wxDECLARE_EVENT_TABLE();
};
