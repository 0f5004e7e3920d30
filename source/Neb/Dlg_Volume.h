#pragma once
#include <vector>

#include <wx/dialog.h>

#include "Foundation/Records.h"
#include "Geom2D/Pt2D.h"
#include "Mesh/Pt3D.h"

namespace QOR {
class CNebFile;
}  // namespace QOR

class CNEBFrame;
class wxScrollBar;
class wxStaticText;

// The colour map of a volume figure: RGB positions 0..255 with their colours (components 0..1),
// and alpha points (value, alpha), both 0..255.
struct SVolColorMap {
    std::vector<int32_t> pos;
    std::vector<QOR::CPt3D<float>> rgb;
    std::vector<QOR::CPt2D<int>> alpha;

    bool operator==(const SVolColorMap&) const = default;
};

// The map the dialog starts from: positions 0, 127, 191, 255, black, black, white, white, alpha
// points (0, 0), (127, 0), (255, 255), taking over from the saved map its inner positions (when it
// has four), its third colour (four colours) and the value of its middle alpha point (three points).
SVolColorMap VolumeMapStart(const SVolColorMap& saved);
// Red, Green or Blue bar (channel 0, 1, 2) at p: that component of colours 2 and 3 becomes p/255.
void VolumeMapSetColor(SVolColorMap* map, int channel, int p);
// Alpha bar at p: the ramp starts at max(p, 1) (254 at most) and the colour ramp just above it;
// the top position 255 makes the whole volume transparent.
void VolumeMapSetAlpha(SVolColorMap* map, int p);
// The bar positions a map shows: channels 0..2 from colour 2, 3 the value of alpha point 1.
int VolumeMapBarPos(const SVolColorMap& map, int bar);

// The volume figure a colour-map dialog follows: its index and its header at opening. The dialog
// writes only while that figure is still the selected one, unchanged and a volume.
struct SVolFigure {
    int index = -1;
    QOR::SNebHeader header{};

    // The selected figure of doc when it is a volume; index -1 otherwise.
    static SVolFigure Selected(const QOR::CNebFile& doc);
    // The figure is still in doc at its index, with the same header, and a volume.
    bool Exists(const QOR::CNebFile& doc) const;
    // ... and still the selected one.
    bool IsSelected(const QOR::CNebFile& doc) const;
};

// The modeless dialog of Edit > Volume > Color map: four bars written into the figure live, OK
// keeps the result, Cancel restores the map the figure had at opening. It closes itself when the
// selection moves to another figure or its figure goes away.
class Dlg_Volume : public wxDialog {
public:
    explicit Dlg_Volume(CNEBFrame* frame);

    CNEBFrame* m_pFrame = nullptr;
    QOR::CNebFile* m_pNebFile = nullptr;
    wxScrollBar* m_pScroll[4] = {};      // Red, Green, Blue, Alpha: ids 0 .. 3
    wxStaticText* m_pValue[4] = {};
    wxStaticText* m_pName[4] = {};
    int m_nLast[4] = {-1, -1, -1, -1};    // last position handled per bar
    SVolColorMap m_Map;                   // the working map
    SVolColorMap m_Save;                  // the figure's map at opening
    SVolFigure m_Figure;

    // The same as a scroll event of bar id at position p.
    void ChangeBar(int id, int p);
    // Closes through the window when the followed figure is no longer selected or gone; true
    // when it did.
    bool CloseIfStale();
    // A language switch: the title, the bars' names and Cancel take the new language; the bars,
    // the place and the map Cancel restores stay.
    void Retranslate();

    void OnChange(wxScrollEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);

private:
    // The bars' names and Cancel in the current language; the dialog fits them.
    void SetTexts();
    void Update();
    void Close();
    bool m_bClosing = false;
    wxDECLARE_EVENT_TABLE();
};
