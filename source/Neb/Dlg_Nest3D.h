#pragma once
// The 3D nesting dialog: the STL files of a NEB window's batch packed into box bins, one STL
// file per filled bin. The settings, the placement and the bin files are plain functions that
// tests and benchmarks call without a window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

#include "Pack/PackMesh.h"
#include "Pack/PackRc.h"

class CNEBFrame;
class CXAApp;
class CNEBApp;
class wxChoice;
class wxTextCtrl;

// The dialog's settings with their defaults: sequence index, inner bin size (model units) and
// the part-to-bin and part-to-part clearances.
struct SNest3DSettings {
    int m_nSeq = 2;  // 0 "Default", 1 "Area descending", 2 "Volume descending"
    int m_nBinW = 300;
    int m_nBinH = 200;
    int m_nBinD = 250;
    double m_dItoB = 0;
    double m_dItoI = 0;
};

// The six keys of the settings file, in the order they are written.
const std::vector<std::string>& Nest3DKeys();
// Brings stored values into their controls' ranges: a sequence outside 0-2 becomes 0, a bin size
// of 0 or less its default, a negative or non-finite clearance 0. True when nothing changed.
bool ValidateNest3DSettings(SNest3DSettings* s);
// The packer's order for a sequence index; any other index gives input order.
QOR::EPackSequence Nest3DSequence(int index);
// "%d"; for a real: "%.3g" when its rounded value is below 101, else the rounded value.
std::string Nest3DValToStr(int v);
std::string Nest3DValToStr(double v);
// The settings of the file at path over s (later lines win; values unchecked); false when the
// file is missing or unreadable.
bool ReadNest3DSettings(const std::wstring& path, SNest3DSettings* s);
// Replaces the six lines of the file at path by those of s, appended at its end.
bool SaveNest3DSettings(const std::wstring& path, const SNest3DSettings& s);

// One nesting run: the scale (voxels per model unit), the files of the parts in part order and
// the packer that placed them.
struct SNest3DRun {
    float m_fScale = 1;
    int m_nBinX = 0, m_nBinY = 0, m_nBinZ = 0;  // the bin in voxels
    bool m_bBinRefused = false;  // the clearance leaves no room: nothing is placed
    std::vector<std::wstring> m_vPartFiles;
    std::unique_ptr<QOR::CPackMesh<float>> m_pPacker;
};

// Reports a step of the run: value (0 .. 2 n) and the file name without folder and extension
// while reading (values below n), the processing text while placing; false aborts.
using FNest3DProgress = std::function<bool(int value, const std::wstring& message)>;

// Reads every file (unreadable ones are skipped), scales it to voxels and places the parts one
// at a time. False when progress aborted. processingText is the message of the placing steps.
bool Nest3DPlace(const SNest3DSettings& s, const std::vector<std::wstring>& files, const FNest3DProgress& progress,
                 const std::wstring& processingText, SNest3DRun* run);

// What writing the bins gave: the bin files written (in bin order), the files of the parts
// that fit no bin, the bin files that failed to write and the parts that failed to read again.
struct SNest3DOutput {
    std::vector<std::wstring> m_vWritten;
    std::vector<std::wstring> m_vTooBig;
    std::vector<std::wstring> m_vFailedBins;
    int m_nUnreadParts = 0;
};

// Writes "Nest_" + bin number (zero-padded to the digits of the bin count) + ".stl" into the
// folder: each placed part read again, turned and moved to its place.
void Nest3DWriteBins(const SNest3DRun& run, const std::wstring& folder, SNest3DOutput* out);

class Dlg_Nest3D : public wxDialog {
public:
    Dlg_Nest3D(CNEBFrame* parent, const std::vector<wxString>& batch);
    ~Dlg_Nest3D() override;

    void ReadSetting();
    void SaveSetting();
    static wxString ValToStr(int v);
    static wxString ValToStr(double v);
    // The steps of Ok; each says whether to go on.
    bool ReadGUI();
    bool Nest();
    void Output();
    void OnOk(wxCommandEvent& event);

    CXAApp* m_pApp = nullptr;
    CNEBApp* m_pNebApp = nullptr;
    CNEBFrame* m_pFrame = nullptr;
    wxChoice* m_pSeq = nullptr;
    wxTextCtrl* m_pBinX = nullptr;
    wxTextCtrl* m_pBinY = nullptr;
    wxTextCtrl* m_pBinZ = nullptr;
    wxTextCtrl* m_pItoB = nullptr;
    wxTextCtrl* m_pItoI = nullptr;
    std::vector<wxString> m_vBatch;
    SNest3DSettings m_Setting;
    float m_fScale = 1;
    SNest3DRun m_Run;

private:
    void CreateControls();
    wxDECLARE_EVENT_TABLE();
};
