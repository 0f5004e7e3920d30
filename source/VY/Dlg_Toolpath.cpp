/*
 * Turns the part outlines held by a display manager into cutting paths, for one drawing or for a
 * whole batch of shape files. The dialog fills an SToolpathSettings from the setting file, lets
 * five text fields edit it and passes it to the free functions, which know nothing of the dialog.
 * GenToolpath joins the parts first and then ends in ItoB_LeadIO, which cuts the joined regions
 * into pieces, so the two steps cannot change places. Results appear in a newly created window,
 * while the source window keeps its own drawing.
 */
#include "VY/Dlg_Toolpath.h"

#include <cmath>
#include <cstdio>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"
#include "Geom2D/Bridge.h"
#include "MenuTable.h"
#include "SettingFile.h"
#include "Shape/DispMgr.h"
#include "Shape/Dxf.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgBatch.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// Indices into the application's m_Text table; they must follow that table's numbering.
enum EToolpathText {
    kToolpathTextExportFolder = 23,
    kToolpathTextMenu = 545,  // "&Toolpath"
};

// Each value is at once the window id of a text field, its slot in m_pText and a case of Value.
// ReadGUI walks 0 to 4, so the ids must stay contiguous from 0.
enum EToolpathControl {
    kToolpathItoBId = 0,
    kToolpathItoIId = 1,
    kToolpathGapId = 2,
    kToolpathLeadInId = 3,
    kToolpathLeadOutId = 4,
};

// Ten significant digits are kept: a third is stored as 0.3333333333.
std::string ToolpathLine(const char* key, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return std::string(key) + " " + text;
}

// The extension is compared without regard to case, so "PART.SHP" counts as well.
bool ToolpathIsShapeFile(const wxString& path)
{
    return wxFileName(path).GetExt().IsSameAs("shp", false);
}

}  // namespace

// ---- settings ----

const std::vector<std::string>& ToolpathKeys()
{
    // Reading and saving share this list. A new key also needs a branch in ReadToolpathSettings
    // and a line in SaveToolpathSettings.
    static const std::vector<std::string> keys = {"TOOLPATH_ITOB", "TOOLPATH_ITOI", "TOOLPATH_GAP", "TOOLPATH_LEADIN",
                                                  "TOOLPATH_LEADOUT"};
    return keys;
}

bool ReadToolpathSettings(const std::wstring& path, SToolpathSettings* s)
{
    // The values are gathered in a copy, so a failed read leaves *s alone and a key absent from
    // the file keeps the caller's value.
    SToolpathSettings r = *s;
    const bool read = ReadSettingLines(path, ToolpathKeys(), [&r](const CToken& table, int row) {
        const std::string key = table.GetToken(row, 0);
        bool ok = false;
        double v = table.ToDouble(row, 1, &ok);
        // An unreadable or infinite value becomes 0, which switches the feature off instead of
        // keeping the previous length.
        if (!ok || !std::isfinite(v))
            v = 0;
        if (key == "TOOLPATH_ITOB") r.m_dItoB = v;
        else if (key == "TOOLPATH_ITOI") r.m_dItoI = v;
        else if (key == "TOOLPATH_GAP") r.m_dGap = v;
        else if (key == "TOOLPATH_LEADIN") r.m_dLeadIn = v;
        else if (key == "TOOLPATH_LEADOUT") r.m_dLeadOut = v;
    });
    if (!read)
        return false;
    *s = r;
    return true;
}

bool SaveToolpathSettings(const std::wstring& path, const SToolpathSettings& s)
{
    const std::vector<std::string> lines = {
        ToolpathLine("TOOLPATH_ITOB", s.m_dItoB),     ToolpathLine("TOOLPATH_ITOI", s.m_dItoI),
        ToolpathLine("TOOLPATH_GAP", s.m_dGap),       ToolpathLine("TOOLPATH_LEADIN", s.m_dLeadIn),
        ToolpathLine("TOOLPATH_LEADOUT", s.m_dLeadOut),
    };
    return SaveSettingLines(path, ToolpathKeys(), lines);
}

wxString ToolpathValToStr(double x)
{
    const double rounded = x + 0.5;
    // The negated test also catches NaN, and the bound keeps the cast to int defined. 100.4 gives
    // 100.9, truncated to 100, and is shown by "%.3g" as 100; 1234.6 gives 1235.1 and is shown as
    // 1235, where "%.3g" would print 1.23e+03.
    if (!(std::fabs(rounded) < 2e9) || int(rounded) < 101)
        return wxString::Format("%.3g", x);
    return wxString::Format("%d", int(rounded));
}

// ---- generation ----

void GenToolpath(const SToolpathSettings& s, CDispMgr* mgr)
{
    SColor path = mgr->GetCanvColor();
    path.Invert();
    if (s.m_dItoI > 0) {
        // The manager's shapes as a list the part functions can edit; the layers stay.
        std::vector<CShape*> shapes;
        // Clones are needed because the manager is cleared next. The list owns them until they are
        // handed back through Add.
        for (int i = 0; i < mgr->GetCount(); ++i)
            shapes.push_back(mgr->GetPtr(i)->Clone());
        mgr->Clear(-2);
        // The regions are read from the parts, so the outlines must become parts first, and the
        // parts may be deleted only after the extraction.
        CDxf::ConvertToPart(&shapes, mgr->GetLayerTable());
        std::vector<CRing2D<double>> regions;
        CShape::ExtractRingOfPart(shapes, -1, &regions);
        // The last argument grows with the bridge width: a width of 2 passes 6.
        CBridge<double>().Gen(&regions, s.m_dItoI, 3 * s.m_dItoI);
        CShape::DeletePart(-1, &shapes);
        // What is left after the parts are gone returns to the manager, which takes over the
        // pointers.
        for (CShape* shape : shapes)
            mgr->Add(shape);
        // A region whose outer rim is empty has nothing to cut and is left out.
        for (const CRing2D<double>& region : regions)
            if (!region.ORim().empty())
                mgr->AddRing(region, path, false);
    }
    // This also runs without a part-to-part width, so region shapes already in the drawing still
    // get plate bridges and leads.
    ItoB_LeadIO(s, mgr);
}

void ItoB_LeadIO(const SToolpathSettings& s, CDispMgr* mgr)
{
    // Plate bridges need both a width and a gap, but one lead length is reason enough to go on.
    // Width 2 with gap 0 and no leads returns here; with a lead-in of 5 it continues.
    if ((s.m_dItoB <= 0 || s.m_dGap <= 0) && s.m_dLeadIn <= 0 && s.m_dLeadOut <= 0)
        return;
    // Additions and removals wait until the loop is over, so k keeps pointing at the right shape
    // and new pieces are not visited.
    std::vector<CPolyDisp*> kept;
    std::vector<int> removed;
    for (int k = 0; k < mgr->GetCount(); ++k) {
        CShape* shape = mgr->GetPtr(k);
        auto* group = dynamic_cast<CGroupDisp*>(shape);
        // An empty group has no first member to look at.
        if (group && group->GetCount() == 0)
            continue;
        const auto* region = dynamic_cast<const CRingDisp*>(group ? group->GetPtr(0) : shape);
        if (!region)
            continue;
        std::vector<CPolyDisp*> pieces;
        // No pieces means the shape stays as it is. A gap of 10 is passed on as a spacing of 12.
        if (region->BreakEdge_LeadIO(s.m_dItoB, 1.2 * s.m_dGap, s.m_dLeadIn, s.m_dLeadOut, &pieces) == 0)
            continue;
        kept.insert(kept.end(), pieces.begin(), pieces.end());
        // The group keeps its other members; the pieces go to the manager itself, not into the
        // group.
        if (group)
            group->Remove(0);
        else
            removed.push_back(k);
    }
    // Removal runs from the highest index down. With 1 and 3 to remove, taking 1 first would move
    // the other shape to index 2.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        mgr->Remove(*it);
    for (CPolyDisp* piece : kept)
        mgr->Add(piece);
}

bool ToolpathFolderHoldsSources(const CImgBatch& batch, const wxString& folder)
{
    // Both sides are parsed as directories, so a trailing separator in the chosen folder makes no
    // difference.
    const wxFileName chosen = wxFileName::DirName(folder);
    for (int i = 0; i < batch.GetCount(); ++i)
        if (ToolpathIsShapeFile(batch.GetAt(i)) &&
            wxFileName::DirName(wxFileName(batch.GetAt(i)).GetPath()).SameAs(chosen))
            return true;
    return false;
}

void GenToolpathBatch(const SToolpathSettings& s, CImgBatch& batch, const wxString& folder,
                      const FToolpathProgress& progress, CImgBatch* written, std::vector<wxString>* failed)
{
    // The check is repeated here for callers that do not come through the dialog; nothing is
    // written in that case.
    if (folder.empty() || ToolpathFolderHoldsSources(batch, folder))
        return;
    // The batch reads names and shapes from its selected entry, so the loop has to move the
    // selection. An abort leaves by break and still reaches the restoring call.
    const int remembered = batch.GetSel();
    for (int i = 0; i < batch.GetCount(); ++i) {
        batch.SetSel(i);
        // Progress is reported before the entry is worked on, so an abort keeps the files already
        // written and their entries in the list.
        if (progress && !progress(i, batch.GetFullName()))
            break;
        // A fresh manager per entry keeps the shapes of one file out of the next. Entries that
        // yield no shapes are passed over.
        CDispMgr working;
        if (!batch.GetShp(&working) || working.GetCount() == 0)
            continue;
        GenToolpath(s, &working);
        const wxString out = wxFileName(folder, batch.GetFullName()).GetFullPath();
        // SaveSHP stands first in the condition, so the file is written even when the caller
        // passes no failure list.
        if (!SaveSHP(out.wc_str(), &working) && failed)
            failed->push_back(out);
        written->Add(out);
    }
    batch.SetSel(remembered);
}

// ---- the dialog ----

wxBEGIN_EVENT_TABLE(Dlg_Toolpath, wxDialog)
    EVT_BUTTON(wxID_OK, Dlg_Toolpath::OnOk)
wxEND_EVENT_TABLE()

Dlg_Toolpath::Dlg_Toolpath(CVYFrame* frame)
    : wxDialog(frame, wxID_ANY, MenuTextPlain(frame->m_pVYApp->m_Text[kToolpathTextMenu]), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_pVYApp(frame->m_pVYApp),
      m_pFrame(frame),
      m_pDispMgr(&frame->m_DispMgr),
      m_pImgBatch(&frame->m_ImgBatch)
{
    // The settings come first because CreateControls fills the fields from m_Set.
    ReadSetting();
    CreateControls();
}

bool Dlg_Toolpath::ReadSetting()
{
    return ReadToolpathSettings(SettingFilePath(), &m_Set);
}

void Dlg_Toolpath::SaveSetting() const
{
    SaveToolpathSettings(SettingFilePath(), m_Set);
}

// The one place that ties a control id to its setting; the default case serves the lead-out id.
double* Dlg_Toolpath::Value(int id)
{
    switch (id) {
    case kToolpathItoBId: return &m_Set.m_dItoB;
    case kToolpathItoIId: return &m_Set.m_dItoI;
    case kToolpathGapId: return &m_Set.m_dGap;
    case kToolpathLeadInId: return &m_Set.m_dLeadIn;
    default: return &m_Set.m_dLeadOut;
    }
}

void Dlg_Toolpath::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The id, not the order of the rows, decides which setting a field shows: the first row is id
    // 1.
    auto row = [this](wxStaticBoxSizer* group, int id, const wxString& text) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
        line->AddSpacer(15);
        line->AddStretchSpacer();
        m_pText[id] = new wxTextCtrl(this, id, ToolpathValToStr(*Value(id)), wxDefaultPosition, wxSize(50, -1));
        line->Add(m_pText[id], 0, wxALIGN_CENTER_VERTICAL);
        group->Add(line, 0, wxEXPAND | wxALL, 2);
    };
    auto* bridge = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Bridge"));
    row(bridge, kToolpathItoIId, wxGetTranslation("Part-to-part bridge width: "));
    row(bridge, kToolpathItoBId, wxGetTranslation("Part-to-plate bridge width: "));
    row(bridge, kToolpathGapId, wxGetTranslation("Part-to-plate bridge gap: "));
    top->Add(bridge, 0, wxEXPAND | wxALL, 5);
    auto* lead = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Lead"));
    row(lead, kToolpathLeadInId, wxGetTranslation("Lead-in length: "));
    row(lead, kToolpathLeadOutId, wxGetTranslation("Lead-out length: "));
    top->Add(lead, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&Ok");
    ok->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(top);
}

// A field that does not parse as a finite number leaves the earlier setting in place, without a
// message.
void Dlg_Toolpath::ReadGUI()
{
    for (int id = 0; id < 5; ++id) {
        double v = 0;
        if (m_pText[id]->GetValue().ToCDouble(&v) && std::isfinite(v))
            *Value(id) = v;
    }
}

void Dlg_Toolpath::GenToolpath()
{
    wxString folder;
    // The folder is asked for before the target window is created, so cancelling leaves no empty
    // window behind.
    if (m_pImgBatch->GetCount() > 0) {
        folder = VYGetFolder(m_pVYApp->m_Text[kToolpathTextExportFolder], this);
        if (folder.empty())
            return;
        // The results would replace their sources.
        if (ToolpathFolderHoldsSources(*m_pImgBatch, folder)) {
            ShellMessageBox(wxGetTranslation("Select an export folder that holds none of the source files."),
                            GetTitle(), wxOK | wxICON_ERROR, this);
            return;
        }
    }
    CVYFrame* target = m_pVYApp->CreateFrame(wxEmptyString, 0, 0, 0);
    if (!target)
        return;
    if (m_pImgBatch->GetCount() == 0) {
        // The generation works on a copy, which is then swapped into the new window; the source
        // drawing stays as it was. The "::" is needed because the member function hides the free
        // one.
        CDispMgr working(*m_pDispMgr);
        ::GenToolpath(m_Set, &working);
        target->m_DispMgr.Swap(working);
        target->UpdateDisp(true, 0);
        return;
    }
    CImgBatch written;
    std::vector<wxString> failed;
    {
        // The enclosing block destroys the progress display before failures are logged and the
        // window is updated.
        CShellProgress progress(GetTitle(), wxGetTranslation("Progress"), m_pImgBatch->GetCount(), target);
        const wxString working = wxGetTranslation("Working on: ");
        GenToolpathBatch(m_Set, *m_pImgBatch, folder,
                         [&](int i, const wxString& name) { return progress.Update(i, working + name); }, &written,
                         &failed);
    }
    for (const wxString& path : failed)
        wxLogError("%s", wxGetTranslation("Failed to save: ") + path);
    if (!failed.empty())
        m_pFrame->m_pApp->ShowLogWindow();
    // The window's own drawing is not reloaded from its entry: unsaved shapes stay.
    target->m_ImgBatch.Swap(written);
    target->UpdateDisp(true, 2);
}

void Dlg_Toolpath::OnOk(wxCommandEvent&)
{
    // The fields must be read first, since both the generation and the saving work from m_Set.
    // Cancelling the folder question still saves the settings and closes the dialog.
    ReadGUI();
    GenToolpath();
    SaveSetting();
    EndModal(wxID_OK);
}
