#pragma once
// The 2D nesting dialog of a VY window: the closed outlines of the window's drawing (or of the
// shape files of its batch) packed onto rectangular plates, one shape file per plate. The work is
// done by CNestJob, which tests and benchmarks drive without a window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

#include "Foundation/Records.h"
#include "Geom2D/Ring2D.h"
#include "Pack/PackPy.h"

namespace QOR {
class CDispMgr;
class CImgBatch;
class CShape;
}
class CVYFrame;
class CVYApp;
class CXAApp;
class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxTextCtrl;

// The largest plate side the fields and the settings file accept: the packer rasterises a
// plate with one cell per unit.
inline constexpr int kNestMaxPlate = 100000;

// The dialog's choices with their defaults.
struct SNestSettings {
    int m_nSeq = 2;       // 0 "Default", 1 "Area descending", 2 "Irregularity descending"
    int m_nAngles = 8;    // test angles, 1 .. 90
    int m_nBinW = 600;
    int m_nBinH = 450;
    double m_dItoB = 0;   // part-to-plate clearance
    double m_dItoI = 0;   // part-to-part clearance
    bool m_bBoundary = false;
    bool m_bInfo = false;
};

// The eight keys, in the order of their lines.
const std::vector<std::string>& NestKeys();
// Brings values read from the file into the ranges of the controls: sequence 0..2 (else 0),
// angles 1..90, plate sides 1..kNestMaxPlate, clearances finite and not negative (else 0).
void ClampNestSettings(SNestSettings* s);
// Reads the keys (exact first token, the last line wins, a non-number reads as 0) and clamps;
// false, s unchanged, when the file is missing or unreadable.
bool ReadNestSettings(const std::wstring& path, SNestSettings* s);
// Replaces only the lines whose first token is one of the keys.
bool SaveNestSettings(const std::wstring& path, const SNestSettings& s);
// The packing order of a sequence choice: 1 area, 2 irregularity, anything else input order.
QOR::EPackSequence NestSequence(int choice);
// The text of a dialog number field: "%.3g" when x + 0.5 truncated is below 101, else that
// integer; "%d" for an integer.
wxString NestValToStr(double x);
wxString NestValToStr(int x);

// Reports the packing step k of maximum; false aborts.
using FNestProgress = std::function<bool(int k, int maximum)>;

// One nesting run: the part list, the packer and the plates it filled.
class CNestJob {
public:
    CNestJob() = default;
    CNestJob(const CNestJob&) = delete;
    CNestJob& operator=(const CNestJob&) = delete;
    ~CNestJob();

    SNestSettings m_Set;
    QOR::SColor m_CanvColor;  // canvas colour of the last manager read
    int m_nPlateCount = 0;    // plates the packer used (oversize plates follow them)
    QOR::CPackPy<double> m_Packer;
    std::vector<QOR::CRing2D<double>> m_vRings;
    std::vector<QOR::CShape*> m_vParts;  // owned until Nest moves them onto the plates
    std::vector<wxString> m_vNames;
    std::vector<std::unique_ptr<QOR::CDispMgr>> m_vPlates;
    std::vector<std::vector<wxString>> m_vPlateNames;
    std::vector<std::vector<double>> m_vPlateAreas;  // area / 1 000 000, in placing order

    // Empties the part list, deleting the copies it still owns.
    void ClearParts();
    // Appends the closed outlines of the manager's shapes with copies of the shapes and their
    // texts; the canvas colour becomes the manager's.
    void ReadItem(const QOR::CDispMgr& mgr);
    // Appends the parts of every shape file of the batch, each read into a temporary manager;
    // the batch's selection is restored. Nothing else is loaded or changed.
    void ReadItem(QOR::CImgBatch& batch);
    // Packs the part list onto plates; a part larger than the plate gets a plate of its own after
    // the packer's. False (nothing placed) for no parts, refused parameters or an abort.
    bool Nest(const FNestProgress& progress);
    // Writes every plate holding shapes as folder/Nest_<n>.shp and appends the paths to written,
    // and those that could not be written to failed (may be null) as well.
    void Output(const wxString& folder, QOR::CImgBatch* written, std::vector<wxString>* failed = nullptr);
    // The header and the part labels of plate i below the plate.
    void Output_Info(const wxString& name, int plate, int items, double usage, QOR::CDispMgr* mgr);
    // The file number of the k-th written plate (k from 1) among count plates.
    static wxString PlateNumber(int k, int count);
    // The line Nest writes to standard output.
    std::string Summary(long long ms, double usage) const;
};

class Dlg_Nest : public wxDialog {
public:
    explicit Dlg_Nest(CVYFrame* frame);

    bool ReadSetting();
    void SaveSetting() const;
    bool ReadGUI();
    bool ReadItem();
    bool Nest();
    void Output();
    void OnOk(wxCommandEvent& event);
    static wxString ValToStr(int v) { return NestValToStr(v); }
    static wxString ValToStr(double v) { return NestValToStr(v); }

    CXAApp* m_pApp = nullptr;
    CVYApp* m_pVYApp = nullptr;
    CVYFrame* m_pFrame = nullptr;
    QOR::CDispMgr* m_pDispMgr = nullptr;
    QOR::CImgBatch* m_pImgBatch = nullptr;
    wxChoice* m_pSeq = nullptr;
    wxSpinCtrl* m_pAngles = nullptr;
    wxTextCtrl* m_pBinW = nullptr;
    wxTextCtrl* m_pBinH = nullptr;
    wxTextCtrl* m_pItoI = nullptr;
    wxTextCtrl* m_pItoB = nullptr;
    wxCheckBox* m_pBoundary = nullptr;
    wxCheckBox* m_pInfo = nullptr;
    CNestJob m_Job;

private:
    void CreateControls();
    wxDECLARE_EVENT_TABLE();
};
