// The Edit menu: the document-wide view settings (projection, aspect, background, axes, colour
// bar, legend, lighting) and the styles of the selected figure, with the menu's enable rules.
#include <cstdio>
#include <string>

#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/log.h>

#include "Figure/NebFile.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Neb/Dlg_Axis.h"
#include "Neb/Dlg_Volume.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebEdit.h"
#include "ReadReport.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// NEB texts of the Edit menu.
enum ENebEditText {
    // The values are indexes into the application's m_Text table and must follow it when texts are
    // inserted or moved.
    kEditTextEnable = 1,
    kEditTextDisable = 2,
    kEditTextShow = 3,
    kEditTextHide = 4,
    kEditTextWrongParameters = 20,
    kEditTextFailedToOpen = 21,
    kEditTextColorbarSize = 114,
    kEditTextAmbient = 120,
    kEditTextPointSize = 141,
    kEditTextLineWidth = 158,
    kEditText3DTextSize = 181,
    kEditTextBarWidth = 182,
    kEditTextName = 183,
    kEditTextSampling = 184,
    kEditTextTransparency = 185,
};

// Passed to the file dialog as it stands, without translation. Float images are not offered here,
// unlike in the picture dialog of the Draw menu.
const char kEditTextureWildcard[] =
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.gif;*.GIF;*.ico;*.ICO;*.jpeg;*.JPEG;*.jpg;*.JPG;*.pcx;*.PCX;"
    "*.png;*.PNG;*.tiff;*.TIFF;*.tif;*.TIF;*.xbm;*.XBM;*.xpm;*.XPM|BMP image (*.bmp)|*.bmp;*.BMP|JPEG image (*.jpg, "
    "*.jpeg)|*.jpeg;*.JPEG;*.jpg;*.JPG|PNG image (*.png)|*.png;*.PNG|All files (*)|*";

// The label names what a click will do, not the present state: a visible item reads "Hide".
int EditShowHide(bool shown)
{
    return shown ? kEditTextHide : kEditTextShow;
}

// A document colour as the chooser's start: channels x 255, truncated, low 8 bits.
wxColour EditChooserStart(const float* rgb)
{
    // Example: 0.5 gives 127.5, truncated to 127. Values above 1 wrap round instead of stopping at
    // 255: 1.01 gives 257, of which 1 is left.
    auto channel = [](float c) { return static_cast<unsigned char>(static_cast<int>(c * 255.0f) & 0xFF); };
    return wxColour(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

// The chosen colour as document floats; false when the chooser was cancelled.
bool EditChooseColor(wxWindow* parent, const float* start, const char* title, float* rgb)
{
    // start and rgb may be the same array, as in the callers below: start is read before rgb is
    // written. After a cancel rgb still holds the old colour.
    const wxColour chosen = ShellColourChooser(parent, EditChooserStart(start), wxGetTranslation(title));
    if (!chosen.IsOk())
        return false;
    rgb[0] = chosen.Red() / 255.0f;
    rgb[1] = chosen.Green() / 255.0f;
    rgb[2] = chosen.Blue() / 255.0f;
    return true;
}

// The figure types that ToggleLighting and ApplyColorScheme treat as surfaces with edges. Volumes,
// curves, 2-D vector maps and 2-D bars are not among them.
bool IsSurfaceFigure(int type)
{
    return type == NebHeightMap || type == NebPolarMap || type == NebBasicShape || type == NebBar3D ||
           type == NebPlate || type == NebText3D;
}

}  // namespace

// ---- plain rules ----

int EditColorTable(int index)
{
    // The order is that of the colouring submenus, from the true colour item to the solid colour
    // item, and is used both for setting a table and for ticking the current one. Example: the
    // seventh item, index 6, is table 11. An index outside 0 to 8 gives -1, the same as solid
    // colour.
    static const int kTables[9] = {-2, 0, 7, 8, 9, 10, 11, 13, -1};
    return index >= 0 && index < 9 ? kTables[index] : -1;
}

// Works through the menu block by block, and the first matching range decides. Inside a block the
// tests compare with the last id of each run, so the ids must keep their order. An id that matches
// nothing leaves with the default state.
SEditItemState EditItemState(int id, const CNebFile& doc, bool volumeDialogOpen)
{
    const CSharedInfo& shared = doc.GetSharedInfo();
    const int type = doc.GetNebType();
    // The document can be empty, so rules that exclude certain types test any as well; otherwise
    // they could enable an item with no figure to work on.
    const bool any = doc.NebCount() > 0;
    const bool trueColor = doc.HasTrueColor();
    SEditItemState s;
    // Sets the mark to 0 or 1, never leaving it at -1, so that an item which is no longer current
    // loses its tick.
    auto tick = [&s](bool on) { s.check = on ? 1 : 0; };
    if (id == ENebCmd::EditAxisSH) {
        s.label = EditShowHide(shared.bAxis);
    } else if (id == ENebCmd::EditAxisColor) {
        s.enable = shared.bAxis;
    } else if (id == ENebCmd::EditColorbarShowOrHide || id == ENebCmd::EditColorbarSize) {
        // Show/hide and size share one enable rule, but the label is replaced just for the first,
        // since the size item keeps its fixed text.
        s.enable = any && type != NebVolume && type != NebPlate && type != NebText3D;
        if (id == ENebCmd::EditColorbarShowOrHide)
            s.label = EditShowHide(shared.bColorbar);
    } else if (id == ENebCmd::EditLegendShowOrHide) {
        s.enable = any;
        s.label = EditShowHide(shared.bLegend);
    } else if (id == ENebCmd::EditLegendFont) {
        s.enable = shared.bLegend;
    } else if (id == ENebCmd::EditLightEnableOrDisable) {
        s.enable = doc.Has3DNeb();
        // As with show and hide, the label offers the opposite of the current state.
        s.label = shared.bLighting ? kEditTextDisable : kEditTextEnable;
    } else if (id == ENebCmd::EditLightAmbientLight) {
        s.enable = shared.bLighting;
    } else if (id >= ENebCmd::EditPointShowOrHide && id <= ENebCmd::EditPointSize) {
        // Points can be shown for curves, height maps and polar maps. The remaining point items
        // also need the points to be visible.
        const bool base = any && (type == NebCurve || type == NebHeightMap || type == NebPolarMap);
        const bool shown = doc.IsPointEnabled();
        if (id == ENebCmd::EditPointShowOrHide) {
            s.enable = base;
            s.label = EditShowHide(shown);
        } else if (id <= ENebCmd::EditPointSolidColor) {
            // The true colour item additionally needs a figure that has true colour data; the
            // other tables work without it.
            s.enable = base && shown && (id != ENebCmd::EditPointTrueColor || trueColor);
            // The tick does not depend on the enable rule, so a greyed-out item can still show
            // which table is set. Example: the first item has offset 0, hence table -2, and is
            // ticked when the figure uses true colour.
            tick(doc.GetPointColorTable() == EditColorTable(id - ENebCmd::EditPointTrueColor));
        } else if (id <= ENebCmd::EditPointStar) {
            // Point styles apply to curves alone; the maps can change the colour and size of their
            // points but not the style.
            s.enable = type == NebCurve && shown;
            tick(doc.GetPointStyle() == id - ENebCmd::EditPointDot);
        } else {
            s.enable = base && shown;
        }
    } else if (id >= ENebCmd::EditEdgeShowOrHide && id <= ENebCmd::EditEdgeLineWidth) {
        const bool base = any && type != NebVolume;
        const bool shown = doc.IsEdgeEnabled();
        if (id == ENebCmd::EditEdgeShowOrHide) {
            s.enable = base;
            s.label = EditShowHide(shown);
        } else if (id <= ENebCmd::EditEdgeSolidColor) {
            s.enable = base && shown && (id != ENebCmd::EditEdgeTrueColor || trueColor);
            tick(doc.GetEdgeColorTable() == EditColorTable(id - ENebCmd::EditEdgeTrueColor));
        } else if (id <= ENebCmd::EditEdgeDotDash) {
            // Line styles need a curve whose edges are visible and drawn in a solid colour, table
            // -1. With any colour table set, the styles are greyed out.
            s.enable = type == NebCurve && shown && doc.GetEdgeColorTable() == -1;
            tick(doc.GetLineStyle() == id - ENebCmd::EditEdgeSolidLine);
        } else {
            s.enable = base && shown;
        }
    } else if (id >= ENebCmd::EditSurfShowOrHide && id <= ENebCmd::EditSurfSolidColor) {
        // Curves and 2-D vector maps have no surface to show.
        const bool base = any && type != NebCurve && type != NebVectorMap2D;
        const bool shown = doc.IsSurfEnabled();
        if (id == ENebCmd::EditSurfShowOrHide) {
            s.enable = base;
            s.label = EditShowHide(shown);
        } else {
            s.enable = base && shown && (id != ENebCmd::EditSurfTrueColor || trueColor);
            tick(doc.GetSurfColorTable() == EditColorTable(id - ENebCmd::EditSurfTrueColor));
        }
    } else if (id >= ENebCmd::EditTexShowOrHide && id <= ENebCmd::EditTexRemove) {
        const bool map = type == NebHeightMap || type == NebPolarMap;
        // Opening an image must be possible before there is a texture; showing, hiding and
        // removing need one. All of them are limited to height maps and polar maps.
        s.enable = map && (id == ENebCmd::EditTexOpenImage || doc.HasTexture());
        if (id == ENebCmd::EditTexShowOrHide)
            s.label = EditShowHide(doc.IsTexEnabled());
    } else if (id == ENebCmd::EditVolumeColorMap) {
        // Greyed out while the dialog is open, in step with OnEditVolume, which keeps a single
        // dialog per window.
        s.enable = type == NebVolume && !volumeDialogOpen;
    } else if (id == ENebCmd::EditVolumeFull || id == ENebCmd::EditVolumeTriplane) {
        s.enable = type == NebVolume;
        // The mode is counted from the colour map id, not from the first mode item, so the item
        // right after it stands for mode 1. The ids and the values of the rendering mode must stay
        // in step.
        tick(int(doc.GetVolumeRenderingMode()) == id - ENebCmd::EditVolumeColorMap);
    } else if (id == ENebCmd::Edit3DTextSize) {
        s.enable = type == NebPlate || type == NebText3D;
    } else if (id == ENebCmd::EditBarwidth) {
        s.enable = type == NebBar2D || type == NebBar3D;
    } else if (id >= ENebCmd::EditName && id <= ENebCmd::EditTransparency) {
        s.enable = any;
    }
    return s;
}

bool ToggleProjection(CNebFile* doc)
{
    CSharedInfo& shared = doc->GetSharedInfo();
    // Going back to orthographic needs no condition, so a window can leave perspective whatever it
    // shows.
    if (!shared.bOrthoProj) {
        shared.bOrthoProj = true;
        return true;
    }
    if (doc->NebCount() == 0 || doc->Has3DNeb()) {
        shared.bOrthoProj = false;
        return true;
    }
    // Refused for purely 2-D content; OnEditEnv then skips the redraw.
    return false;
}

bool ParseColorbarSize(const CToken& answer, int* width, int* height)
{
    // Both numbers are read into locals first, so a refused answer changes neither output.
    // Example: "15 200" is accepted, "15" gives height 0 and is accepted too, and "15 1001" is
    // refused.
    const int w = answer.ToInt(0, 0);
    const int h = answer.ToInt(0, 1);
    if (w < 0 || w > 1000 || h < 0 || h > 1000)
        return false;
    *width = w;
    *height = h;
    return true;
}

void ToggleLighting(CNebFile* doc)
{
    CSharedInfo& shared = doc->GetSharedInfo();
    // Flipped first, so the test below sees the new state. Switching off ends there and restores
    // nothing: edges hidden or a table changed when the light went on stay that way.
    shared.bLighting = !shared.bLighting;
    if (!shared.bLighting)
        return;
    if (IsSurfaceFigure(doc->GetNebType()))
        doc->EnableEdge(false);
    doc->EnableSurf(true);
    float rgb[3];
    doc->GetSurfColor(rgb);
    // Diffuse light on pure black stays black, so such a surface gets a colour table. The case
    // does arise: the default colour scheme gives surface types exactly this solid black. The
    // comparison is exact, so a very dark colour is kept.
    if (doc->GetSurfColorTable() == -1 && rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0)
        doc->SetSurfColorTable(11);
}

int AmbientPercent(const CNebFile& doc)
{
    float ambient[4];
    doc.GetAmbientLight(ambient);
    // Red stands for all three channels. Adding 0.5 before truncating rounds to the nearest
    // percent, so a value stored as slightly less than 0.29 still shows as 29.
    return static_cast<int>(ambient[0] * 100 + 0.5f);
}

void SetAmbientPercent(CNebFile* doc, long percent)
{
    float ambient[4];
    // The current light is read first because the setter takes four values and the fourth, alpha,
    // must go back unchanged.
    doc->GetAmbientLight(ambient);
    ambient[0] = ambient[1] = ambient[2] = static_cast<float>(percent) / 100.0f;
    doc->SetAmbientLight(ambient);
}

void ApplyColorScheme(CNebFile* doc, bool gray)
{
    static const float kBlack[3] = {0, 0, 0};
    static const float kWhite[3] = {1, 1, 1};
    static const float kLight[3] = {0.8f, 0.8f, 0.8f};
    static const float kMid[3] = {0.5f, 0.5f, 0.5f};
    static const float kVolumeBK[3] = {0.0f, 0.5f, 0.4f};
    CSharedInfo& shared = doc->GetSharedInfo();
    shared.bAxis = true;
    shared.bLighting = false;
    // Background and axis colours are set before the check for an empty document, so the scheme
    // also takes effect in a window without figures.
    doc->SetBKColor(gray ? kWhite : kBlack);
    doc->SetAxisColor(gray ? kBlack : kWhite);
    if (doc->NebCount() == 0)
        return;
    const int type = doc->GetNebType();
    if (type == NebBar2D) {
        doc->EnableSurf(true);
        // Gray means a solid colour, table -1, with the colour given next; default means table 11
        // with the stored solid colour left alone.
        doc->SetSurfColorTable(gray ? -1 : 11);
        if (gray)
            doc->SetSurfColor(kLight);
    } else if (type == NebCurve || type == NebVectorMap2D) {
        // Hidden points are not switched on and keep their colouring. Edges are switched on
        // regardless, as they carry the lines of these types.
        if (doc->IsPointEnabled()) {
            doc->SetPointColorTable(gray ? -1 : 11);
            if (gray)
                doc->SetPointColor(kMid);
        }
        doc->EnableEdge(true);
        doc->SetEdgeColorTable(gray ? -1 : 11);
        if (gray)
            doc->SetEdgeColor(kBlack);
    } else if (IsSurfaceFigure(type)) {
        doc->EnableEdge(true);
        doc->EnableSurf(true);
        doc->SetEdgeColorTable(gray ? -1 : 11);
        // In both schemes the surface is solid and the edges carry the contrast: black edges on a
        // light surface for gray, edges coloured by table 11 on black for default. In gray, 3-D
        // bars get light grey and the other types white.
        doc->SetSurfColorTable(-1);
        if (gray) {
            doc->SetEdgeColor(kBlack);
            doc->SetSurfColor(type == NebBar3D ? kLight : kWhite);
        } else {
            doc->SetSurfColor(kBlack);
        }
    } else if (type == NebVolume && !gray) {
        // Replaces the black background set above. In the gray scheme a volume keeps the white
        // one, and its own style is not touched in either scheme.
        doc->SetBKColor(kVolumeBK);
    }
}

int TransparencyPercent(float alpha)
{
    // Rounds the opacity, not the transparency. Example: an alpha of 0.75 gives 75 and so 25
    // percent; 1 gives 0 and 0 gives 100.
    return 100 - static_cast<int>(alpha * 100 + 0.5f);
}

float TransparencyAlpha(long percent)
{
    // The way back from the prompt: 25 percent becomes 0.75. Going through both functions rounds
    // alpha to a whole percent.
    return 1.0f - static_cast<float>(percent) / 100.0f;
}

// ---- scene style ----

void CNEBFrame::ApplyEditItemState(wxUpdateUIEvent& event)
{
    // Shared by the update handlers of this menu. The window adds the one thing the document does
    // not know, whether the volume dialog is open, which it reads from the dialog pointer.
    const SEditItemState s = EditItemState(event.GetId(), m_NebFile, m_pDlgVolume != nullptr);
    event.Enable(s.enable);
    // -1 means the item has no mark. Check is then not called, so plain items are not treated as
    // check items.
    if (s.check >= 0)
        event.Check(s.check == 1);
    // The label -1 must not reach the text table; it stands for an item with a fixed label.
    if (s.label >= 0)
        event.SetText(m_pNebApp->m_Text[s.label]);
}

void CNEBFrame::OnEditEnv(wxCommandEvent& event)
{
    if (event.GetId() == ENebCmd::EditEnvOrthogonalOrPerspectiveProjection) {
        if (!ToggleProjection(&m_NebFile))
            return;
    } else {
        // Whatever id is not the projection item toggles the fixed aspect ratio.
        CSharedInfo& shared = m_NebFile.GetSharedInfo();
        shared.bFixedAspect = !shared.bFixedAspect;
    }
    UpdateDisp(0);
}

void CNEBFrame::OnEditBackground(wxCommandEvent&)
{
    float rgb[3];
    m_NebFile.GetBKColor(rgb);
    // rgb is both the start colour and the result. A cancel leaves before anything is set, redrawn
    // or saved.
    if (!EditChooseColor(this, rgb, wxTRANSLATE("Background color"), rgb))
        return;
    m_NebFile.SetBKColor(rgb);
    // Colour bar and legend are refreshed before the redraw, since the new colour concerns them as
    // well. The settings are saved last, after an actual change.
    UpdateColorbar();
    UpdateLegend();
    UpdateDisp(0);
    SaveSetting();
}

void CNEBFrame::OnEditAxisSH(wxCommandEvent&)
{
    CSharedInfo& shared = m_NebFile.GetSharedInfo();
    shared.bAxis = !shared.bAxis;
    SaveSetting();
    UpdateDisp(0);
}

void CNEBFrame::OnEditAxisColor(wxCommandEvent&)
{
    float rgb[3];
    m_NebFile.GetAxisColor(rgb);
    if (!EditChooseColor(this, rgb, wxTRANSLATE("Axis color"), rgb))
        return;
    m_NebFile.SetAxisColor(rgb);
    UpdateColorbar();
    UpdateLegend();
    UpdateDisp(0);
    SaveSetting();
}

void CNEBFrame::OnEditAxisTickFont(wxCommandEvent&)
{
    // The chooser starts from the font of the first axis, but the choice goes to all three.
    // Different fonts on the other axes are therefore replaced.
    const wxFont chosen = ShellFontChooser(this, AxisFontToToolkit(m_NebFile.GetTickFontInfo(0)),
                                           wxGetTranslation("Select axis tick font"));
    if (!chosen.IsOk())
        return;
    const SFontInfo info = AxisFontFromToolkit(chosen);
    for (int n = 0; n < 3; ++n)
        m_NebFile.SetTickFontInfo(n, info);
    UpdateColorbar();
    UpdateDisp(0);
}

void CNEBFrame::OnEditAxisProperty(wxCommandEvent&)
{
    // The automatically found limits and ticks are written into the document before the dialog is
    // built, so they are in place for it from the start.
    m_Axis.ExportAutoLimitsTicks(&m_NebFile);
    Dlg_Axis dialog(this);
    // Closing the dialog in any way other than Cancel redraws the figure.
    if (dialog.ShowModal() != wxID_CANCEL)
        UpdateDisp(0);
}

void CNEBFrame::OnUpdateEditAxis(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditColorbar(wxCommandEvent& event)
{
    CSharedInfo& shared = m_NebFile.GetSharedInfo();
    if (event.GetId() == ENebCmd::EditColorbarShowOrHide) {
        // Showing and hiding is left wholly to EnableColorbar, which gets the opposite of the
        // current state; the rest of this handler deals with the size.
        EnableColorbar(!shared.bColorbar);
        return;
    }
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kEditTextColorbarSize]);
    const wxString typed =
        ShellTextEntry(wxGetTranslation("Enter colorbar size.\n\nExample: 15 200 (width: 15, height: 200 pixels)\n"),
                       caption, wxString::Format("%d %d", shared.colorbarSize.width, shared.colorbarSize.height), this);
    // An empty answer changes nothing and raises no error message, unlike an answer out of range.
    if (typed.empty())
        return;
    CToken answer;
    answer.AddLine(typed.utf8_string());
    int w = 0, h = 0;
    // The size goes into w and h first, so the shared size changes only after both numbers have
    // passed the check.
    if (!ParseColorbarSize(answer, &w, &h)) {
        ShellMessageBox(m_pNebApp->m_Text[kEditTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    shared.colorbarSize.width = w;
    shared.colorbarSize.height = h;
    UpdateColorbar();
}

void CNEBFrame::OnUpdateEditColorbar(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditLegend(wxCommandEvent& event)
{
    if (event.GetId() == ENebCmd::EditLegendShowOrHide) {
        // As with the colour bar, showing and hiding goes through its own method, and the
        // remainder handles the font.
        EnableLegend(!m_NebFile.GetSharedInfo().bLegend);
        return;
    }
    const wxFont chosen = ShellFontChooser(this, AxisFontToToolkit(m_NebFile.GetLegendFontInfo()),
                                           wxGetTranslation("Select legend font"));
    if (!chosen.IsOk())
        return;
    m_NebFile.SetLegendFontInfo(AxisFontFromToolkit(chosen));
    UpdateLegend();
}

void CNEBFrame::OnUpdateEditLegend(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditLight(wxCommandEvent& event)
{
    if (event.GetId() == ENebCmd::EditLightEnableOrDisable) {
        ToggleLighting(&m_NebFile);
    } else {
        const wxString label = MenuTextPlain(m_pNebApp->m_Text[kEditTextAmbient]);
        const long value = ShellNumberEntry(wxGetTranslation("Enter ambient light strength (0 ~ 100)."), label, label,
                                            AmbientPercent(m_NebFile), 0, 100, this);
        // 0 is a valid strength, so only -1 counts as cancelled. Accepting the suggested number
        // still stores it: with red 0.2 and green 0.5 the prompt shows 20, and confirming it sets
        // all three channels to 0.2.
        if (value == -1)
            return;
        SetAmbientPercent(&m_NebFile, value);
    }
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateEditLight(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

// ---- figure style ----

void CNEBFrame::OnEditPoint(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ENebCmd::EditPointShowOrHide) {
        m_NebFile.EnablePoint(!m_NebFile.IsPointEnabled());
    } else if (id >= ENebCmd::EditPointTrueColor && id <= ENebCmd::EditPointHighContrast) {
        // Covers the tables at index 0 to 7. The solid colour item, index 8, is handled separately
        // because it has to ask for a colour first.
        m_NebFile.SetPointColorTable(EditColorTable(id - ENebCmd::EditPointTrueColor));
    } else if (id == ENebCmd::EditPointSolidColor) {
        float rgb[3];
        m_NebFile.GetPointColor(rgb);
        // Cancelling keeps the current table as well: the switch to solid colour, -1, comes after
        // the colour has been chosen.
        if (!EditChooseColor(this, rgb, wxTRANSLATE("Point color"), rgb))
            return;
        m_NebFile.SetPointColor(rgb);
        m_NebFile.SetPointColorTable(-1);
    } else if (id >= ENebCmd::EditPointDot && id <= ENebCmd::EditPointStar) {
        // The style is the distance from the first style item, the same count EditItemState uses
        // to place the tick.
        m_NebFile.SetPointStyle(id - ENebCmd::EditPointDot);
    } else if (id == ENebCmd::EditPointSize) {
        const wxString label = MenuTextPlain(m_pNebApp->m_Text[kEditTextPointSize]);
        const long start = static_cast<long>(m_NebFile.GetPointSize() + 0.5f);
        const long value =
            ShellNumberEntry(wxGetTranslation("Enter point size (1 ~ 20)."), wxGetTranslation("Point size"), label,
                             start, 1, 20, this);
        // An unchanged number is treated like a cancel, so the stored size is not rounded by
        // merely confirming it: 2.4 is shown as 2, and accepting 2 keeps 2.4.
        if (value == -1 || value == start)
            return;
        m_NebFile.SetPointSize(static_cast<float>(value));
    } else {
        // An unknown id leaves here, before the legend and the figure are refreshed.
        return;
    }
    UpdateLegend();
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateEditPoint(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditEdge(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ENebCmd::EditEdgeShowOrHide) {
        m_NebFile.EnableEdge(!m_NebFile.IsEdgeEnabled());
    } else if (id >= ENebCmd::EditEdgeTrueColor && id <= ENebCmd::EditEdgeHighContrast) {
        // Same order of tables as for the points, counted from the first edge colouring item.
        m_NebFile.SetEdgeColorTable(EditColorTable(id - ENebCmd::EditEdgeTrueColor));
    } else if (id == ENebCmd::EditEdgeSolidColor) {
        float rgb[3];
        m_NebFile.GetEdgeColor(rgb);
        if (!EditChooseColor(this, rgb, wxTRANSLATE("Edge color"), rgb))
            return;
        m_NebFile.SetEdgeColor(rgb);
        m_NebFile.SetEdgeColorTable(-1);
    } else if (id >= ENebCmd::EditEdgeSolidLine && id <= ENebCmd::EditEdgeDotDash) {
        // EditItemState offers the line styles just for curves in solid colour; the style is
        // stored here without testing that again.
        m_NebFile.SetLineStyle(id - ENebCmd::EditEdgeSolidLine);
    } else if (id == ENebCmd::EditEdgeLineWidth) {
        const wxString label = MenuTextPlain(m_pNebApp->m_Text[kEditTextLineWidth]);
        const long start = m_NebFile.GetLineWidth();
        const long value = ShellNumberEntry(wxGetTranslation("Enter line width (0 ~ 10)."),
                                            wxGetTranslation("Line Width"), label, start, 0, 10, this);
        // 0 is a valid width, so the cancel value -1 is tested for itself rather than by treating
        // 0 as no answer.
        if (value == -1 || value == start)
            return;
        m_NebFile.SetLineWidth(static_cast<int>(value));
    } else {
        return;
    }
    // Reached after any change of the edges, so that colour bar and legend match the new style
    // before the figure is redrawn.
    UpdateColorbar();
    UpdateLegend();
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateEditEdge(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditSurf(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ENebCmd::EditSurfShowOrHide) {
        m_NebFile.EnableSurf(!m_NebFile.IsSurfEnabled());
    } else if (id >= ENebCmd::EditSurfTrueColor && id <= ENebCmd::EditSurfHighContrast) {
        m_NebFile.SetSurfColorTable(EditColorTable(id - ENebCmd::EditSurfTrueColor));
    } else if (id == ENebCmd::EditSurfSolidColor) {
        if (m_NebFile.GetNebType() == NebVolume) {
            wxCommandEvent open(wxEVT_MENU, ENebCmd::EditVolumeColorMap);
            // For a volume, solid colour leads to the colour map dialog instead of the colour
            // chooser. The event is queued, not run at once, so the table is already -1 when
            // OnEditVolume opens the dialog. OnEditVolume also does the redraw, which is why this
            // branch returns without one.
            wxPostEvent(this, open);
            m_NebFile.SetSurfColorTable(-1);
            return;
        }
        float rgb[3];
        m_NebFile.GetSurfColor(rgb);
        if (!EditChooseColor(this, rgb, wxTRANSLATE("Surface color"), rgb))
            return;
        m_NebFile.SetSurfColor(rgb);
        m_NebFile.SetSurfColorTable(-1);
    } else {
        return;
    }
    UpdateColorbar();
    UpdateLegend();
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateEditSurf(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditTex(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ENebCmd::EditTexShowOrHide) {
        m_NebFile.EnableTex(!m_NebFile.IsTexEnabled());
    } else if (id == ENebCmd::EditTexOpenImage) {
        // One file only: the dialog is opened without multiple selection, and the code takes the
        // first entry. The file need not exist as far as the dialog is concerned; a failed read is
        // reported below.
        const wxArrayString chosen = ShellFileDialog(wxGetTranslation("Open texture image"), wxEmptyString,
                                                     kEditTextureWildcard, wxFD_OPEN, this);
        if (chosen.empty())
            return;
        const std::wstring path = chosen[0].ToStdWstring();
        CReadReport report;
        const bool read = m_NebFile.OpenTexImage(path.c_str());
        if (report.Log(read, m_pNebApp->m_Text[kEditTextFailedToOpen], chosen[0]))
            m_pApp->ShowLogWindow();
        // Leaves before the styles below are changed, so after a failed read the figure keeps its
        // edges and surface colouring.
        if (!read)
            return;
        static const float kWhite[3] = {1, 1, 1};
        // Prepares the figure to show the picture: edges off, surface and texture on, and a plain
        // white surface in place of a colour table. The earlier style is not remembered, so
        // removing the texture does not bring it back.
        m_NebFile.EnableEdge(false);
        m_NebFile.EnableSurf(true);
        m_NebFile.EnableTex(true);
        m_NebFile.SetSurfColorTable(-1);
        m_NebFile.SetSurfColor(kWhite);
        // Needed after the texture itself has changed, by opening or by removing one. Switching
        // its display on or off goes straight to the redraw.
        SynScene();
    } else if (id == ENebCmd::EditTexRemove) {
        m_NebFile.RemoveTex();
        SynScene();
    } else {
        return;
    }
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateEditTex(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditVolume(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ENebCmd::EditVolumeColorMap) {
        // The pointer doubles as the sign that the dialog is open: while it is set no second
        // dialog is made, and EditItemState keeps the menu item greyed out. The dialog is
        // modeless, so the handler goes on at once.
        if (!m_pDlgVolume) {
            m_pDlgVolume = new Dlg_Volume(this);
            m_pDlgVolume->Show();
        }
    } else if (id == ENebCmd::EditVolumeFull) {
        m_NebFile.SetVolumeRenderingMode(VRFull);
    } else if (id == ENebCmd::EditVolumeTriplane) {
        m_NebFile.SetVolumeRenderingMode(VRTriplane);
    }
    // Also runs after opening the dialog, which completes the switch to solid colour begun in
    // OnEditSurf.
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateEditVolume(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditColorScheme(wxCommandEvent& event)
{
    // Any id other than the gray item applies the default scheme.
    ApplyColorScheme(&m_NebFile, event.GetId() == ENebCmd::EditColorSchemeGray);
    UpdateColorbar();
    UpdateLegend();
    UpdateDisp(0);
}

// Asks for one float with the "%.3g" default; false on an empty answer.
static bool EditAskFloat(CNEBFrame* frame, const char* message, const wxString& caption, float current, float* value)
{
    // The default has three significant digits, so 0.123456 is offered as 0.123, and confirming it
    // stores the shorter value.
    const wxString typed =
        ShellTextEntry(wxGetTranslation(message), caption, wxString::Format("%.3g", double(current)), frame);
    if (typed.empty())
        return false;
    CToken answer;
    answer.AddLine(typed.utf8_string());
    *value = answer.ToFloat(0, 0);
    // True says that something was typed, not that it lies in the range named in the message; the
    // callers store the value as it comes.
    return true;
}

void CNEBFrame::OnEdit3DTextSize(wxCommandEvent&)
{
    float value = 0;
    if (!EditAskFloat(
            this,
            wxTRANSLATE("Enter ratio of the font size to the longest\nside of the 3D scene (0 ~ 1).\n\nEnter 0 to "
                        "disable the display of 3D text."),
            MenuTextPlain(m_pNebApp->m_Text[kEditText3DTextSize]), m_NebFile.Get3DTextSize(), &value))
        return;
    // A size of 0 is meaningful here, as it switches the 3-D text off.
    m_NebFile.Set3DTextSize(value);
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateEdit3DTextSize(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditBarwidth(wxCommandEvent&)
{
    float value = 0;
    if (!EditAskFloat(this, wxTRANSLATE("Enter bar width percentage (0.1 ~ 1)."),
                      MenuTextPlain(m_pNebApp->m_Text[kEditTextBarWidth]), m_NebFile.GetBarWidth(), &value))
        return;
    m_NebFile.SetBarWidth(value);
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateEditBarwidth(wxUpdateUIEvent& event) { ApplyEditItemState(event); }

void CNEBFrame::OnEditName(wxCommandEvent&)
{
    const wxString typed = ShellTextEntry(wxGetTranslation("Enter a name of the active object."),
                                          MenuTextPlain(m_pNebApp->m_Text[kEditTextName]),
                                          wxString::FromUTF8(m_NebFile.GetNebName()), this);
    // An empty answer keeps the old name, so a figure cannot be given an empty one through this
    // prompt.
    if (typed.empty())
        return;
    // Names are kept as UTF-8 in the document, hence the conversion here and the reverse one for
    // the prompt.
    m_NebFile.SetNebName(typed.utf8_string());
    // With a single figure the window title follows its name. With several, the title stays, as
    // the name belongs to one of them only.
    if (m_NebFile.NebCount() == 1)
        SetTitle(typed);
    UpdateLegend();
}

void CNEBFrame::OnEditSample(wxCommandEvent&)
{
    const wxString label = MenuTextPlain(m_pNebApp->m_Text[kEditTextSampling]);
    const long start = m_NebFile.GetSample();
    const long value =
        ShellNumberEntry(wxGetTranslation("Enter sampling gap (1 - 1000)."), label, label, start, 1, 1000, this);
    // Confirming the current gap skips both the setter and the redraw.
    if (value == -1 || value == start)
        return;
    m_NebFile.SetSample(static_cast<int>(value));
    UpdateDisp(0);
}

void CNEBFrame::OnEditTransparency(wxCommandEvent&)
{
    const wxString label = MenuTextPlain(m_pNebApp->m_Text[kEditTextTransparency]);
    const long value = ShellNumberEntry(wxGetTranslation("Enter transparency (0 - 100)."), label, label,
                                        TransparencyPercent(m_NebFile.GetAlpha()), 0, 100, this);
    if (value == -1)
        return;
    const float alpha = TransparencyAlpha(value);
    // The comparison is made on alpha, not on the percent shown. With alpha 0.75 the prompt shows
    // 25, and confirming it changes nothing; with 0.753 it also shows 25, but confirming it stores
    // 0.75.
    if (alpha == m_NebFile.GetAlpha())
        return;
    m_NebFile.SetAlpha(alpha);
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateEditOthers(wxUpdateUIEvent& event) { ApplyEditItemState(event); }
