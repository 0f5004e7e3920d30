#pragma once
// The photo-collage panel of a VY window: photos laid out at random on a canvas as image shapes
// of the window's overlay, saved as a JPEG picture with a report of the settings. The layout,
// the overlay building and the outputs are plain functions that tests call without a window.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/scrolwin.h>
#include <wx/string.h>

#include "Display/FltImg.h"
#include "Foundation/Records.h"
#include "Geom2D/Rect.h"

namespace QOR {
class CDispMgr;
}
class CVYFrame;
class CVYApp;
class CXAApp;
class wxButton;
class wxChoice;
class wxDateTime;
class wxImage;
class wxSplitterWindow;
class wxStaticText;
class wxTextCtrl;

// The largest canvas side: the picture Save renders has the canvas size.
inline constexpr int kCollageMaxSide = 10000;

struct SCollageSettings {
    QOR::SColor m_BKColor = QOR::SColor(0, 0, 0);
    int m_nCF = 3;      // critical factor: area of a critical photo over a typical one
    int m_nW = 3000;    // canvas, pixels
    int m_nH = 2000;
    int m_nPBC = 20;    // photo-to-boundary clearance
    int m_nPPC = 10;    // photo-to-photo clearance; negative overlaps
    int m_nAR = 0;      // rotation range, degrees 0 .. 45
    int m_nFrame = 0;   // 0 None, 1 Rounded, 2 Circle, 3 Ellipse
};

const std::vector<std::string>& CollageKeys();
// Brings values into the ranges of the fields: colour components 0..255, critical factor at
// least 1, canvas sides 1..kCollageMaxSide, clearances within +-kCollageMaxSide (the boundary
// one not negative), rotation 0..45, frame 0..3.
void ClampCollageSettings(SCollageSettings* s);
// Reads the keys (exact first token, the last line wins, non-numbers as 0) and clamps; false,
// s unchanged, when the file is missing or unreadable.
bool ReadCollageSettings(const std::wstring& path, SCollageSettings* s);
// Replaces only the lines whose first token is one of the keys.
bool SaveCollageSettings(const std::wstring& path, const SCollageSettings& s);

// Uniform 32-bit random values. The program seeds a generator with the time in seconds at
// every layout; tests pass a fixed one.
using FCollageRandom = std::function<uint32_t()>;
FCollageRandom CollageTimeRandom();

// One photo of a layout: its index, tilt in degrees and untilted size on the canvas.
struct SCollageRecord {
    int photo = 0;
    int tilt = 0;
    int width = 0;
    int height = 0;
};
// The records before shrinking: every typical photo the same area, a critical one (the first
// `critical` photos) the critical factor times it, together 95 % of the canvas.
void CollageRecords(const std::vector<QOR::CSize2D<int>>& photos, int critical, const SCollageSettings& s,
                    const FCollageRandom& random, std::vector<SCollageRecord>* out);
// The rectangle a record reserves: its tilted extent, less the clearance when that is negative.
QOR::CSize2D<int> CollagePackSize(const SCollageRecord& r, int photoToPhoto);
// A random arrangement: per photo its tilt and its untilted rectangle on the canvas (empty when
// it did not fit). passes, when given, receives the number of shrink passes made.
void CalcCollage(const std::vector<QOR::CSize2D<int>>& photos, int critical, const SCollageSettings& s,
                 const FCollageRandom& random, std::vector<int>* angles, std::vector<QOR::CRect<int>>* places,
                 int* passes = nullptr);
// Replaces the overlay by the arrangement: canvas size and colour, one image shape per placed
// photo, scaled once to its place, framed and tilted.
void DrawCollage(const std::vector<const QOR::CFltImg*>& photos, const std::vector<int>& angles,
                 const std::vector<QOR::CRect<int>>& places, const SCollageSettings& s, QOR::CDispMgr* overlay);
// Writes "Collage_setting.txt" into the folder; false when it cannot be written.
bool SavePara(const wxString& folder, const SCollageSettings& s);
// Writes "Save"'s files into the folder: the picture as "Collage.jpg" and the settings. The
// paths of the files that could not be written.
std::vector<wxString> SaveCollageFiles(const wxString& folder, const wxImage& picture, const SCollageSettings& s);
// Creates and returns parent/Collage_HH-MM-SS for the time, or, when that exists, the first free
// one of Collage_HH-MM-SS_2, _3, ...; empty when no folder could be made.
wxString CollageOutputFolder(const wxString& parent, const wxDateTime& now);
// Renders the overlay at its canvas size (at most kCollageMaxSide a side) into a picture, with
// no selection marks; false when the size is out of range or no drawing context can be made.
bool RenderCollage(QOR::CDispMgr* overlay, wxImage* picture);

class Panel_CL : public wxScrolledWindow {
public:
    Panel_CL(wxSplitterWindow* splitter, CVYFrame* window);
    ~Panel_CL() override;

    void OnCriticalPhoto(wxCommandEvent& event);
    void OnTypicalPhoto(wxCommandEvent& event);
    void OnBKColor(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnPhotoFrame(wxCommandEvent& event);
    void OnNextLayout(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    bool ReadSetting();
    void SaveSetting() const;
    void CalcCollage();
    void Draw();
    void SavePara(const wxString& folder);
    // A language switch: the controls are made anew in the new language, keeping their values.
    void Retranslate();

    CXAApp* m_pApp = nullptr;
    CVYApp* m_pVYApp = nullptr;
    CVYFrame* m_pFrame = nullptr;
    wxSplitterWindow* m_pSplitter = nullptr;
    wxStaticText* m_pCritical = nullptr;
    wxStaticText* m_pTypical = nullptr;
    wxButton* m_pColor = nullptr;
    wxTextCtrl* m_pText[6] = {};  // critical factor, width, height, photo to boundary, photo to photo, rotation
    wxChoice* m_pFrameChoice = nullptr;
    wxButton* m_pSave = nullptr;
    SCollageSettings m_Set;
    int m_nCritical = 0;
    std::vector<int> m_vAngles;
    std::vector<QOR::CRect<int>> m_vPlaces;
    std::vector<QOR::CFltImg> m_vPhotos;
    // The layout's random source; empty: a generator seeded with the time at every layout.
    FCollageRandom m_Random;

private:
    wxBitmap Swatch() const;
    // Opens the chosen photos (failures logged); false when the chooser was cancelled.
    bool LoadPhotos(std::vector<QOR::CFltImg>* photos);
    void CreateControls();
    // The panel scrolls over its rows; the sash moves to their width and the scroll bar's.
    void FitInSplitter();
    wxDECLARE_EVENT_TABLE();
};
