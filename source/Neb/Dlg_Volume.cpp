/*
 * Edits the colour map of a volume figure with four scroll bars and shows each change at once. On
 * opening, the dialog remembers the selected figure and its map; a bar movement then goes through
 * ChangeBar into the working map, and Update writes that map to the document and refreshes the
 * frame. Ok therefore only closes, while Cancel puts the remembered map back. The document can
 * change while the dialog is open, so the figure is checked before writing and in idle time, and
 * the dialog closes once its figure is gone or no longer selected.
 */
#include "Neb/Dlg_Volume.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "Figure/NebFile.h"
#include "MenuTable.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebTextIds.h"

using QOR::CNebFile;
using QOR::CPt2D;
using QOR::CPt3D;

namespace {

// Bars 0 to 2 are red, green and blue. The number serves as window id, array index and colour
// channel alike.
constexpr int kBarAlpha = 3;
constexpr int kBarWidth = 150;
constexpr int kBarRange = 256;
constexpr int kBarPage = 10;

// The figure's identity beyond its index: the header (without the document-wide figure count
// and edit lock) and its data block.
bool SameFigure(const QOR::SNebHeader& a, const QOR::SNebHeader& b)
{
    return a.nNebType == b.nNebType && a.nDataBytes == b.nDataBytes && a.nXCount == b.nXCount &&
           a.nYCount == b.nYCount && a.nZCount == b.nZCount && a.nXType == b.nXType && a.nYType == b.nYType &&
           a.nZType == b.nZType && a.nColorCount == b.nColorCount;
}

SVolColorMap ReadMap(const CNebFile& doc)
{
    SVolColorMap map;
    doc.GetVolColorMap(&map.pos, &map.rgb, &map.alpha);
    return map;
}

void WriteMap(CNebFile* doc, const SVolColorMap& map)
{
    // The call names no figure, so Update first makes sure that the followed one is selected.
    doc->SetVolColorMap(map.pos, map.rgb, map.alpha);
}

}  // namespace

SVolColorMap VolumeMapStart(const SVolColorMap& saved)
{
    SVolColorMap map;
    map.pos = {0, 127, 191, 255};
    map.rgb = {CPt3D<float>(0, 0, 0), CPt3D<float>(0, 0, 0), CPt3D<float>(1, 1, 1), CPt3D<float>(1, 1, 1)};
    map.alpha = {CPt2D<int>(0, 0), CPt2D<int>(127, 0), CPt2D<int>(255, 255)};
    // Saved values are used only when the stops have the layout edited here, four for the colour
    // and three for alpha; otherwise the defaults above stay.
    if (saved.pos.size() == 4) {
        map.pos[1] = saved.pos[1];
        map.pos[2] = saved.pos[2];
    }
    if (saved.rgb.size() == 4)
        map.rgb[2] = saved.rgb[2];
    if (saved.alpha.size() == 3)
        map.alpha[1].x = saved.alpha[1].x;
    return map;
}

void VolumeMapSetColor(SVolColorMap* map, int channel, int p)
{
    const float v = p / 255.0f;
    // Both upper stops get the same value, so the colour is constant from pos[2] on. Position 51
    // stores 51 / 255 = 0.2.
    for (int k = 2; k <= 3; ++k) {
        CPt3D<float>& c = map->rgb[size_t(k)];
        (channel == 0 ? c.x : channel == 1 ? c.y : c.z) = v;
    }
}

void VolumeMapSetAlpha(SVolColorMap* map, int p)
{
    // The middle alpha stop is kept within 1 to 254, strictly between its neighbours at 0 and 255.
    // At position 255 the last alpha becomes 0 as well, so no stop is opaque.
    const int a = std::max(p, 1);
    map->alpha[1].x = a == 255 ? 254 : a;
    map->alpha[2].y = p == 255 ? 0 : 255;
    const int p1 = a <= 253 ? a : 253;
    map->pos[1] = p1;
    // Puts the third colour stop halfway between p1 and 255, rounded: p1 = 127 gives 255 - 64 +
    // 0.5 = 191.5, cut to 191. The limit of 253 on p1 leaves room for this stop below 255.
    int m = static_cast<int>(255 - (255 - p1) * 0.5 + 0.5);
    if (m == 255)
        m = 254;
    map->pos[2] = m > p1 ? m : p1 + 1;
}

int VolumeMapBarPos(const SVolColorMap& map, int bar)
{
    if (bar == kBarAlpha)
        return map.alpha[1].x;
    const CPt3D<float>& c = map.rgb[2];
    const float v = bar == 0 ? c.x : bar == 1 ? c.y : c.z;
    // Reverses VolumeMapSetColor; the added 0.5 keeps a float slightly below its exact value from
    // losing a step.
    return static_cast<int>(255 * v + 0.5f);
}

SVolFigure SVolFigure::Selected(const CNebFile& doc)
{
    SVolFigure f;
    const int sel = doc.GetSel();
    if (sel >= 0 && sel < doc.NebCount() && doc.GetNebType(sel) == QOR::NebVolume) {
        f.index = sel;
        f.header = doc.GetHeader(sel);
    }
    return f;
}

bool SVolFigure::Exists(const CNebFile& doc) const
{
    // The range test must come first, since the later calls use the index. Comparing headers
    // detects that a figure of another kind or size now has this index.
    return index >= 0 && index < doc.NebCount() && doc.GetNebType(index) == QOR::NebVolume &&
           SameFigure(doc.GetHeader(index), header);
}

bool SVolFigure::IsSelected(const CNebFile& doc) const
{
    return Exists(doc) && doc.GetSel() == index;
}

// The close box of the title bar also arrives as wxID_CANCEL through wxDialog, so it restores the
// map too.
wxBEGIN_EVENT_TABLE(Dlg_Volume, wxDialog)
    EVT_SCROLL(Dlg_Volume::OnChange)
    EVT_BUTTON(wxID_OK, Dlg_Volume::OnOk)
    EVT_BUTTON(wxID_CANCEL, Dlg_Volume::OnCancel)
    EVT_IDLE(Dlg_Volume::OnIdle)
wxEND_EVENT_TABLE()

Dlg_Volume::Dlg_Volume(CNEBFrame* frame)
    : wxDialog(frame, wxID_ANY, MenuTextPlain(frame->m_pNebApp->m_Text[kNebTextColorMap]),
               wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_pFrame(frame), m_pNebFile(&frame->m_NebFile), m_Figure(SVolFigure::Selected(frame->m_NebFile))
{
    // Without a selected volume m_Save stays empty, and VolumeMapStart then gives its defaults.
    if (m_Figure.index >= 0)
        m_Save = ReadMap(*m_pNebFile);
    m_Map = VolumeMapStart(m_Save);

    auto* grid = new wxFlexGridSizer(3, 5, 5);
    for (int bar = 0; bar < 4; ++bar) {
        m_pScroll[bar] = new wxScrollBar(this, bar, wxDefaultPosition, wxSize(kBarWidth, -1), wxSB_HORIZONTAL);
        const int pos = VolumeMapBarPos(m_Map, bar);
        // A thumb of 1 in a range of 256 gives positions 0 to 255.
        m_pScroll[bar]->SetScrollbar(pos, 1, kBarRange, kBarPage);
        m_pValue[bar] = new wxStaticText(this, wxID_ANY, wxString::Format("%d", pos));
        m_pName[bar] = new wxStaticText(this, wxID_ANY, wxEmptyString);
        grid->Add(m_pName[bar], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(m_pScroll[bar], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(m_pValue[bar], 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* ok = new wxButton(this, wxID_OK, "&Ok");
    ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, wxEmptyString), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttons->AddStretchSpacer();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 10);
    top->Add(buttons, 0, wxEXPAND);
    SetSizer(top);
    SetTexts();
}

void Dlg_Volume::SetTexts()
{
    const wxString names[4] = {_("Red"), _("Green"), _("Blue"), _("Alpha")};
    for (int bar = 0; bar < 4; ++bar)
        m_pName[bar]->SetLabel(names[bar]);
    FindWindow(wxID_CANCEL)->SetLabel(_("&Cancel"));
    // Translated labels differ in width, so the dialog is fitted again.
    GetSizer()->SetSizeHints(this);
}

void Dlg_Volume::Retranslate()
{
    SetTitle(MenuTextPlain(m_pFrame->m_pNebApp->m_Text[kNebTextColorMap]));
    SetTexts();
}

void Dlg_Volume::ChangeBar(int id, int p)
{
    if (id >= 0 && id < 4) {
        // One drag can send several scroll events for the same position; repeats are dropped to
        // spare a redraw.
        if (p == m_nLast[id])
            return;
        m_nLast[id] = p;
        if (id == kBarAlpha)
            VolumeMapSetAlpha(&m_Map, p);
        else
            VolumeMapSetColor(&m_Map, id, p);
        m_pValue[id]->SetLabel(wxString::Format("%d", p));
    }
    Update();
}

// Writes the working map into the followed figure, never into another one.
void Dlg_Volume::Update()
{
    if (CloseIfStale())
        return;
    WriteMap(m_pNebFile, m_Map);
    m_pFrame->UpdateDisp(0);
}

bool Dlg_Volume::CloseIfStale()
{
    if (m_bClosing)
        return true;
    if (m_Figure.IsSelected(*m_pNebFile))
        return false;
    Close();
    return true;
}

// The window destroys the dialog later; nothing it does after this reaches the document.
void Dlg_Volume::Close()
{
    if (m_bClosing)
        return;
    // Set before the frame is called, so that a nested or later call returns at once.
    m_bClosing = true;
    m_pFrame->CloseDlg_Volume();
}

void Dlg_Volume::OnChange(wxScrollEvent& event)
{
    ChangeBar(event.GetId(), event.GetPosition());
}

void Dlg_Volume::OnOk(wxCommandEvent&)
{
    Close();
}

// Restores the map of the followed figure, wherever the selection stands now.
void Dlg_Volume::OnCancel(wxCommandEvent&)
{
    if (m_bClosing)
        return;
    if (m_Figure.Exists(*m_pNebFile)) {
        // Writes by index, because the selection may have moved to another figure.
        QOR::SNebInfo& info = m_pNebFile->GetInfo(m_Figure.index);
        info.volRGBPos = m_Save.pos;
        info.volRGB = m_Save.rgb;
        info.volAlphaPos = m_Save.alpha;
    }
    m_pFrame->UpdateDisp(0);
    Close();
}

void Dlg_Volume::OnIdle(wxIdleEvent& event)
{
    // Skip lets the normal idle processing go on. The check finds a changed selection even when no
    // bar is moved.
    event.Skip();
    CloseIfStale();
}
