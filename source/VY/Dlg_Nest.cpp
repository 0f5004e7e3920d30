/*
 * Packs closed part outlines onto rectangular plates and writes the filled plates as .shp files,
 * with a settings dialog in front. The settings travel from the settings file through the clamp
 * into CNestJob::m_Set, from there into the controls, and back when the user presses OK. OnOk then
 * runs a fixed chain: read the fields, collect the parts, pack, write, save the settings. In the
 * job the order is ReadItem, Nest, Output, because Nest consumes the copied shapes and Output
 * works on the plates Nest filled. Rings, parts and names are parallel lists with one index per
 * part; plates, plate names and plate areas are parallel in the same way.
 */
#include "VY/Dlg_Nest.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ControlWidth.h"
#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "SettingFile.h"
#include "Shape/DispMgr.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgBatch.h"
#include "Shape/ShapeFileHeader.h"
#include "Shape/TextDisp.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// Indices into CVYApp::m_Text, so the numbers have to follow that table.
enum ENestText {
    kNestTextExportFolder = 23,
    kNestTextMenu = 544,  // "&Nesting"
};

// Window ids of the input controls. The two check boxes share kNestCheckId, which works because
// the dialog reads them through their pointers and its event table handles only wxID_OK.
enum ENestControl {
    kNestSeqId = 0,
    kNestAnglesId = 1,
    kNestBinWId = 2,
    kNestBinHId = 3,
    kNestCheckId = 4,
    kNestItoBId = 5,
    kNestItoIId = 6,
};

// Up to ten significant digits without padding zeros, so 0.1 is stored as "0.1" where
// std::to_string would give "0.100000".
std::string NestRealText(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

int NestClampInt(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

// Turns NaN, infinity and negative values into 0. The finite test comes first because infinity
// would pass v > 0.
double NestClearance(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0;
}

}  // namespace

// ---- settings and field texts ----

const std::vector<std::string>& NestKeys()
{
    // Built once on the first call and alive until the program ends, so callers may keep the
    // reference.
    static const std::vector<std::string> keys = {"NEST_SEQ",  "NEST_ANG",  "NEST_BINW",     "NEST_BINH",
                                                  "NEST_ITOB", "NEST_ITOI", "NEST_BOUNDARY", "NEST_INFO"};
    return keys;
}

void ClampNestSettings(SNestSettings* s)
{
    // An unknown sequence falls back to 0 instead of the nearest choice: 7 gives 0, not 2. The
    // angles and plate sides do go to the nearest limit, so 200 angles become 90 and a plate side
    // of -5 becomes 1.
    if (s->m_nSeq < 0 || s->m_nSeq > 2)
        s->m_nSeq = 0;
    s->m_nAngles = NestClampInt(s->m_nAngles, 1, 90);
    s->m_nBinW = NestClampInt(s->m_nBinW, 1, kNestMaxPlate);
    s->m_nBinH = NestClampInt(s->m_nBinH, 1, kNestMaxPlate);
    s->m_dItoB = NestClearance(s->m_dItoB);
    s->m_dItoI = NestClearance(s->m_dItoI);
}

bool ReadNestSettings(const std::wstring& path, SNestSettings* s)
{
    // Lines are collected in a copy that starts from the caller's values. A key absent from the
    // file therefore keeps its current value, and a failed read leaves *s as it was.
    SNestSettings r = *s;
    const bool read = ReadSettingLines(path, NestKeys(), [&r](const CToken& table, int row) {
        const std::string key = table.GetToken(row, 0);
        bool ok = false;
        const double real = table.ToDouble(row, 1, &ok);
        const double v = ok ? real : 0;
        // Integers from the file are taken in range before they are converted.
        const int whole = std::isfinite(v) ? int(std::clamp(v, -2e9, 2e9)) : 0;
        if (key == "NEST_SEQ") r.m_nSeq = whole;
        else if (key == "NEST_ANG") r.m_nAngles = whole;
        else if (key == "NEST_BINW") r.m_nBinW = whole;
        else if (key == "NEST_BINH") r.m_nBinH = whole;
        else if (key == "NEST_ITOB") r.m_dItoB = v;
        else if (key == "NEST_ITOI") r.m_dItoI = v;
        else if (key == "NEST_BOUNDARY") r.m_bBoundary = whole > 0;
        else if (key == "NEST_INFO") r.m_bInfo = whole > 0;
    });
    if (!read)
        return false;
    // Clamping waits until the lines are read. A width of 5e12, for example, is cut to 2e9 by the
    // conversion above and to kNestMaxPlate only here.
    ClampNestSettings(&r);
    *s = r;
    return true;
}

bool SaveNestSettings(const std::wstring& path, const SNestSettings& s)
{
    // One line per key, in the order of NestKeys(). A new setting needs an entry in both lists and
    // a branch in ReadNestSettings.
    const std::vector<std::string> lines = {
        "NEST_SEQ " + std::to_string(s.m_nSeq),
        "NEST_ANG " + std::to_string(s.m_nAngles),
        "NEST_BINW " + std::to_string(s.m_nBinW),
        "NEST_BINH " + std::to_string(s.m_nBinH),
        "NEST_ITOB " + NestRealText(s.m_dItoB),
        "NEST_ITOI " + NestRealText(s.m_dItoI),
        std::string("NEST_BOUNDARY ") + (s.m_bBoundary ? "1" : "0"),
        std::string("NEST_INFO ") + (s.m_bInfo ? "1" : "0"),
    };
    return SaveSettingLines(path, NestKeys(), lines);
}

// Anything but 1 and 2 means input order, including the -1 that a choice control reports when
// nothing is selected.
EPackSequence NestSequence(int choice)
{
    if (choice == 1)
        return ePackArea;
    if (choice == 2)
        return ePackIrregular;
    return ePackInput;
}

// Adding 0.5 and truncating rounds positive values to the nearest integer. 100.4 gives 100.9,
// truncated to 100, and prints through "%.3g" as "100"; 100.6 gives 101.1 and prints as "101".
// Plain "%.3g" would show 1234 as "1.23e+03", which is why larger values take the integer path.
// The negated comparison also sends NaN to "%.3g", before any conversion to int.
wxString NestValToStr(double x)
{
    const double rounded = x + 0.5;
    // Values beyond int print through "%.3g" as well: the truncation would not fit.
    if (!(std::fabs(rounded) < 2e9) || int(rounded) < 101)
        return wxString::Format("%.3g", x);
    return wxString::Format("%d", int(rounded));
}

wxString NestValToStr(int x)
{
    return wxString::Format("%d", x);
}

// ---- the nesting run ----

CNestJob::~CNestJob()
{
    ClearParts();
}

// Entries that Nest has moved to a plate are null here, and deleting null does nothing. The plates
// and their lists are not touched.
void CNestJob::ClearParts()
{
    for (CShape* s : m_vParts)
        delete s;
    m_vParts.clear();
    m_vRings.clear();
    m_vNames.clear();
}

// A shape without a nesting outline is skipped before anything is appended, so the three lists
// stay the same length. The shapes are cloned because Nest rotates and moves them, and the manager
// must keep its own unchanged.
void CNestJob::ReadItem(const CDispMgr& mgr)
{
    for (int i = 0; i < mgr.GetCount(); ++i) {
        CRing2D<double> ring;
        if (!mgr.GetNestItem(i, &ring))
            continue;
        wxString name;
        mgr.GetText(i, &name);
        m_vRings.push_back(std::move(ring));
        m_vParts.push_back(mgr.GetPtr(i)->Clone());
        m_vNames.push_back(name);
    }
    m_CanvColor = mgr.GetCanvColor();
}

// Works by selecting one entry after another and loading it. The temporary manager dies at the end
// of its loop pass, which the parts survive because the other overload clones them. An entry that
// fails to load or holds no shapes is passed over and does not affect the canvas colour.
void CNestJob::ReadItem(CImgBatch& batch)
{
    const int remembered = batch.GetSel();
    for (int i = 0; i < batch.GetCount(); ++i) {
        batch.SetSel(i);
        CDispMgr loaded;
        if (batch.GetShp(&loaded) && loaded.GetCount() > 0)
            ReadItem(loaded);
    }
    batch.SetSel(remembered);
}

// The usage is a fraction of the packer's plates taken together. With usage 0.5 on two plates of
// 600 x 450 the area is 0.5 * 2 * 600 * 450 / 1000000 = 0.27. Starting the product with the double
// keeps it out of int arithmetic, where two sides of 100000 would overflow.
std::string CNestJob::Summary(long long ms, double usage) const
{
    std::ostringstream line;
    line << "Time: " << ms << " ms.   Total items: " << m_vRings.size() << ",   Usage: " << usage * 100
         << "%,   Area: " << usage * m_nPlateCount * m_Set.m_nBinW * m_Set.m_nBinH / 1000000.0;
    return line.str();
}

// Runs in two stages: the packer computes placements from the rings alone, then the shape copies
// are moved to match. The early false returns come before the plates are cleared or a part is
// moved. After success the entries of m_vParts that were placed are null while m_vRings is still
// filled, so another run needs ClearParts and ReadItem first.
bool CNestJob::Nest(const FNestProgress& progress)
{
    const int n = int(m_vRings.size());
    if (n == 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    // A fresh packer: a refused job must not leave the previous job's placements behind.
    CPackPy<double> fresh;
    m_Packer.Swap(fresh);
    m_Packer.SetPackingInfo(NestSequence(m_Set.m_nSeq), m_Set.m_nBinW, m_Set.m_nBinH, m_Set.m_nAngles, m_Set.m_dItoB,
                            m_Set.m_dItoI, m_vRings.data(), n, nullptr);
    if (int(m_Packer.Parts().size()) != n)
        return false;  // refused, and said why
    // The loop counts ten parts per step. For 25 parts the maximum is 3 and the steps are 0, 1 and
    // 2, since 10 * 3 >= 25 ends it; the reported step thus stays below the maximum.
    const int maximum = n / 10 + 1;
    for (int k = 0;; ++k) {
        if (progress && !progress(k, maximum))
            return false;
        m_Packer.Pack(10);
        if (10LL * (k + 1) >= n)
            break;
    }
    std::vector<CPt2D<int>> binOf, positions;
    std::vector<double> angles;
    m_Packer.GetPackedInfo(&binOf, &positions, &angles);
    if (binOf.empty())
        return false;

    // One empty plate is made per packer plate, so a plate index from the packer is also an index
    // into these lists. Indices from m_nPlateCount upwards are left for oversize parts.
    m_nPlateCount = m_Packer.GetNumBin();
    m_vPlates.clear();
    for (int b = 0; b < m_nPlateCount; ++b)
        m_vPlates.push_back(std::make_unique<CDispMgr>());
    m_vPlateNames.assign(size_t(m_nPlateCount), {});
    m_vPlateAreas.assign(size_t(m_nPlateCount), {});
    const double usage = m_Packer.GetUsage(nullptr, nullptr);
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << Summary(ms, usage) << std::endl;

    // In binOf, x is the part index and y the plate index.
    for (size_t e = 0; e < binOf.size() && e < positions.size() && e < angles.size(); ++e) {
        const int p = binOf[e].x;
        const int b = binOf[e].y;
        // A part that is already placed has a null entry, so a repeated index cannot put one shape
        // on two plates.
        if (p < 0 || p >= n || !m_vParts[size_t(p)])
            continue;
        CShape* s = m_vParts[size_t(p)];
        // Cleared at the handover to the plate; otherwise ClearParts would delete a shape the
        // plate now holds.
        m_vParts[size_t(p)] = nullptr;
        if (angles[e] != 0)
            s->Rotate(angles[e], CPt2D<double>(0, 0));
        CRect<double> ref;
        // In a group the reference box comes from the first member that is not text and has a box
        // with some area. Text is left out because a label reaching past the outline would shift
        // the part from its packed position.
        if (auto* group = dynamic_cast<CGroupDisp*>(s)) {
            for (int m = 0; m < group->GetCount(); ++m) {
                CShape* member = group->GetPtr(m);
                if (dynamic_cast<CTextDisp*>(member)) {
                    member->SetLayer(2);
                    continue;
                }
                member->SetLayer(1);
                if (ref.right <= ref.left || ref.bottom <= ref.top)
                    ref = member->BoundingRect();
            }
        } else {
            ref = s->BoundingRect();
        }
        s->SetLayer(1);
        // Moves the left and top of the reference box onto the packed position. If the rotated
        // part has left = -30 and the packer says x = 100, the shift is 130. The box has to be
        // measured after the rotation, because turning about the origin moves it.
        s->Offset(CPt2D<double>(positions[e].x - ref.left, positions[e].y - ref.top));
        const double area = m_vRings[size_t(p)].Area() / 1000000.0;
        wxString name = std::move(m_vNames[size_t(p)]);
        if (b >= 0 && b < int(m_vPlates.size())) {
            m_vPlates[size_t(b)]->Add(s);
            m_vPlateNames[size_t(b)].push_back(std::move(name));
            m_vPlateAreas[size_t(b)].push_back(area);
        } else {
            // No plate can hold it: a plate of its own after the packer's, nothing dropped.
            std::cout << "Item larger than plate.   Item ID (area): " << name.utf8_string() << " (" << area << ")"
                      << std::endl;
            // The three plate lists grow together, so Output_Info can look up names and areas by
            // the plate's index here too.
            m_vPlates.push_back(std::make_unique<CDispMgr>());
            m_vPlates.back()->Add(s);
            m_vPlateNames.push_back({std::move(name)});
            m_vPlateAreas.push_back({area});
        }
    }
    return true;
}

// Pads with zeros to the digits of count, so names sort in plate order. For count 12, v grows to
// 100 and k = 3 gives 103, which without its first digit is "03"; for count 9, v stays 10 and k =
// 3 gives "3".
wxString CNestJob::PlateNumber(int k, int count)
{
    long long v = 10;
    while (v <= count)
        v *= 10;
    return wxString(std::to_string(v + k).substr(1));
}

// Labels stand in rows of four below the plate, and the canvas is enlarged to hold them. On a 600
// x 450 plate the unit is 6, the header starts at y = 454 and the first row at 466, with labels at
// x = 6, 156, 306 and 456; the fifth part starts the next row at 478.
void CNestJob::Output_Info(const wxString& name, int plate, int items, double usage, CDispMgr* mgr)
{
    const int W = m_Set.m_nBinW;
    const int H = m_Set.m_nBinH;
    // The text size and the label spacing: a hundredth of the plate width, at least 1.
    const int unit = std::max(W / 100, 1);
    const SColor& c = m_CanvColor;
    // Each channel goes to the extreme opposite the canvas, to keep the text readable: a canvas of
    // (200, 50, 128) gives (0, 255, 0).
    const SColor colour(c.r < 128 ? 255 : 0, c.g < 128 ? 255 : 0, c.b < 128 ? 255 : 0);
    const SFontInfo font(unit, 70, 90, 400, "Arial");
    wxString header;
    if (plate < m_nPlateCount)
        header = wxString::Format(
            wxGetTranslation("%s,  Items: %d,  Usage: %.4g%%,  Area: %.4g.    List of item ID (area):"), name, items,
            usage * 100, W * usage * H / 1000000.0);
    else
        header = name + wxGetTranslation(".   Item larger than plate.   Item ID (area):");
    int y = int(H * 1.01);
    auto addText = [&](const wxString& text, int x, int top) {
        const int index = mgr->AddText(text, CPt2D<double>(x, top), 0, HorAlignLeft, VerAlignTop, font, colour, false);
        mgr->GetPtr(index)->SetLayer(2);
    };
    addText(header, unit, y);
    const std::vector<wxString>& names = m_vPlateNames[size_t(plate)];
    const std::vector<double>& areas = m_vPlateAreas[size_t(plate)];
    for (size_t j = 0; j < names.size() && j < areas.size(); ++j) {
        // Uses j as a shape index, which holds because Nest added the parts first and in the order
        // of the names. The boundary and texts come after them, and Output reorders the shapes
        // only once this method is done.
        mgr->SetInfo(int(j), wxString::Format(wxGetTranslation("Area: %.3g"), areas[j]));
        const wxString label = wxString::Format("%s (%.3g)", names[j], areas[j]);
        const int column = int(j % 4);
        if (column == 0)
            y += 2 * unit;
        const int x = unit + int((long long)W * column / 4);
        addText(label, x, y);
    }
    mgr->SetCanvSize(W, y + 2 * unit);
}

// Adds the boundary and texts to the plates themselves, so a second call after the same Nest would
// add them again. The written batch must not be null.
void CNestJob::Output(const wxString& folder, CImgBatch* written, std::vector<wxString>* failed)
{
    if (folder.empty() || m_vPlates.empty())
        return;
    std::vector<int> counts;
    std::vector<double> usages;
    m_Packer.GetUsage(&counts, &usages);
    // The position in this table is the layer number given to the shapes: 1 for parts, 2 for
    // texts, 3 for the plate boundary.
    SLayer layers[4];
    layers[0].Set(255, "0");
    layers[1].Set(3, "PART");
    layers[2].Set(2, "TEXT");
    layers[3].Set(4, "PLATE");
    const int W = m_Set.m_nBinW;
    const int H = m_Set.m_nBinH;
    int k = 0;
    for (size_t i = 0; i < m_vPlates.size(); ++i) {
        CDispMgr* plate = m_vPlates[i].get();
        if (plate->GetCount() == 0)
            continue;
        // The number advances only for plates that hold shapes, so the file names have no gaps,
        // while the padding follows the full plate count.
        const wxString name = "Nest_" + PlateNumber(++k, int(m_vPlates.size()));
        const wxString path = wxFileName(folder, name + ".shp").GetFullPath();
        plate->SetCanvColor(m_CanvColor.r, m_CanvColor.g, m_CanvColor.b);
        plate->SetCanvSize(W, H);
        plate->SetLayerTable(layers, 4);
        if (m_Set.m_bBoundary) {
            const int index = plate->AddRect(CRect<int>(0, 0, W, H), SColor(0, 128, 255), false);
            plate->GetPtr(index)->SetLayer(3);
        }
        if (m_Set.m_bInfo) {
            // The packer's counts and usages cover only its own plates. For an oversize plate
            // zeros are passed, and Output_Info does not print them there.
            const bool packed = int(i) < m_nPlateCount && i < counts.size() && i < usages.size();
            Output_Info(name, int(i), packed ? counts[i] : 0, packed ? usages[i] : 0, plate);
        }
        // The shape added last is drawn first.
        for (int s = plate->GetCount() - 2; s >= 0; --s)
            plate->MoveToBack(s);
        // A failed save does not stop the loop; the remaining plates are still written.
        if (!SaveSHP(path.wc_str(), plate) && failed)
            failed->push_back(path);
        written->Add(path);
    }
}

// ---- the dialog ----

wxBEGIN_EVENT_TABLE(Dlg_Nest, wxDialog)
    EVT_BUTTON(wxID_OK, Dlg_Nest::OnOk)
wxEND_EVENT_TABLE()

Dlg_Nest::Dlg_Nest(CVYFrame* frame)
    : wxDialog(frame, wxID_ANY, MenuTextPlain(frame->m_pVYApp->m_Text[kNestTextMenu]), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_pApp(frame->m_pApp),
      m_pVYApp(frame->m_pVYApp),
      m_pFrame(frame),
      m_pDispMgr(&frame->m_DispMgr),
      m_pImgBatch(&frame->m_ImgBatch)
{
    // Has to precede CreateControls, which fills the controls from m_Job.m_Set. If the read fails,
    // the defaults of SNestSettings remain.
    ReadSetting();
    CreateControls();
}

bool Dlg_Nest::ReadSetting()
{
    return ReadNestSettings(SettingFilePath(), &m_Job.m_Set);
}

void Dlg_Nest::SaveSetting() const
{
    SaveNestSettings(SettingFilePath(), m_Job.m_Set);
}

void Dlg_Nest::CreateControls()
{
    const SNestSettings& s = m_Job.m_Set;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto label = [this](const wxString& text) { return new wxStaticText(this, wxID_ANY, text); };

    auto* algorithm = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Nesting algorithm"));
    auto* seqRow = new wxBoxSizer(wxHORIZONTAL);
    seqRow->Add(label(wxGetTranslation("Sequence: ")), 0, wxALIGN_CENTER_VERTICAL);
    seqRow->AddStretchSpacer();
    // The order of the entries defines the meaning of m_nSeq, since the selection index is stored
    // as it is and later mapped by NestSequence.
    wxArrayString sequences;
    sequences.Add(wxGetTranslation("Default"));
    sequences.Add(wxGetTranslation("Area descending"));
    sequences.Add(wxGetTranslation("Irregularity descending"));
    m_pSeq = new wxChoice(this, kNestSeqId, wxDefaultPosition, wxSize(150, -1), sequences);
    m_pSeq->SetSelection(s.m_nSeq);
    seqRow->Add(WideEnough(m_pSeq, 150), 0, wxALIGN_CENTER_VERTICAL);
    algorithm->Add(seqRow, 0, wxEXPAND | wxALL, 2);
    auto* angleRow = new wxBoxSizer(wxHORIZONTAL);
    angleRow->Add(label(wxGetTranslation("Number of test angles: ")), 0, wxALIGN_CENTER_VERTICAL);
    angleRow->AddStretchSpacer();
    m_pAngles = new wxSpinCtrl(this, kNestAnglesId, wxEmptyString, wxDefaultPosition, wxSize(60, -1),
                               wxSP_ARROW_KEYS, 1, 90, s.m_nAngles);
    angleRow->Add(WideEnough(m_pAngles, 60), 0, wxALIGN_CENTER_VERTICAL);
    algorithm->Add(angleRow, 0, wxEXPAND | wxALL, 2);
    top->Add(algorithm, 0, wxEXPAND | wxALL, 5);

    auto* plate = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Plate size"));
    m_pBinW = new wxTextCtrl(this, kNestBinWId, ValToStr(s.m_nBinW), wxDefaultPosition, wxSize(60, -1));
    m_pBinH = new wxTextCtrl(this, kNestBinHId, ValToStr(s.m_nBinH), wxDefaultPosition, wxSize(60, -1));
    plate->Add(label("X: "), 0, wxALIGN_CENTER_VERTICAL);
    plate->Add(m_pBinW, 0, wxALIGN_CENTER_VERTICAL);
    plate->AddStretchSpacer();
    plate->Add(label("Y: "), 0, wxALIGN_CENTER_VERTICAL);
    plate->Add(m_pBinH, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(plate, 0, wxEXPAND | wxALL, 5);

    auto* clearance = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Clearance"));
    m_pItoI = new wxTextCtrl(this, kNestItoIId, ValToStr(s.m_dItoI), wxDefaultPosition, wxSize(30, -1));
    m_pItoB = new wxTextCtrl(this, kNestItoBId, ValToStr(s.m_dItoB), wxDefaultPosition, wxSize(30, -1));
    clearance->Add(label(wxGetTranslation("Part-to-part: ")), 0, wxALIGN_CENTER_VERTICAL);
    clearance->Add(m_pItoI, 0, wxALIGN_CENTER_VERTICAL);
    clearance->AddStretchSpacer();
    clearance->Add(label(wxGetTranslation("Part-to-plate: ")), 0, wxALIGN_CENTER_VERTICAL);
    clearance->Add(m_pItoB, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(clearance, 0, wxEXPAND | wxALL, 5);

    auto* output = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Output"));
    m_pBoundary = new wxCheckBox(this, kNestCheckId, wxGetTranslation("Plate boundary"));
    m_pBoundary->SetValue(s.m_bBoundary);
    m_pInfo = new wxCheckBox(this, kNestCheckId, wxGetTranslation("Part information"));
    m_pInfo->SetValue(s.m_bInfo);
    output->Add(m_pBoundary, 0, wxALIGN_CENTER_VERTICAL);
    output->AddStretchSpacer();
    output->Add(m_pInfo, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(output, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&Ok");
    ok->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxALL, 5);
    // Has no handler in the event table; wxDialog closes itself on wxID_CANCEL, so the settings
    // are not saved.
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0, wxALL, 5);
    top->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(top);
}

// Writes into m_Job.m_Set before the check, so refused values stay there until the next OK. They
// do not reach the settings file, because SaveSetting runs only at the end of OnOk.
bool Dlg_Nest::ReadGUI()
{
    SNestSettings& s = m_Job.m_Set;
    s.m_nSeq = m_pSeq->GetSelection();
    s.m_nAngles = m_pAngles->GetValue();
    long whole = 0;
    // Text that is not a whole number, such as "12.5" or an empty field, leaves the earlier value
    // in force without a message. The range test guards the conversion where long is wider than
    // int.
    if (m_pBinW->GetValue().ToLong(&whole) && whole >= INT_MIN && whole <= INT_MAX)
        s.m_nBinW = int(whole);
    if (m_pBinH->GetValue().ToLong(&whole) && whole >= INT_MIN && whole <= INT_MAX)
        s.m_nBinH = int(whole);
    double real = 0;
    // ToCDouble expects a decimal point whatever the user's locale.
    if (m_pItoB->GetValue().ToCDouble(&real))
        s.m_dItoB = real;
    if (m_pItoI->GetValue().ToCDouble(&real))
        s.m_dItoI = real;
    s.m_bBoundary = m_pBoundary->GetValue();
    s.m_bInfo = m_pInfo->GetValue();
    // Out-of-range values are refused here, not clamped as they are when read from the file, so
    // the user can correct them in the open dialog.
    const bool accepted = s.m_nBinW >= 1 && s.m_nBinW <= kNestMaxPlate && s.m_nBinH >= 0 &&
                          s.m_nBinH <= kNestMaxPlate && std::isfinite(s.m_dItoB) && s.m_dItoB >= 0 &&
                          std::isfinite(s.m_dItoI) && s.m_dItoI >= 0;
    if (!accepted) {
        ShellMessageBox(wxGetTranslation("Wrong parameters"), GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    }
    return true;
}

bool Dlg_Nest::ReadItem()
{
    // The job's readers append, so without this a second OK after a failed run would nest the
    // parts twice.
    m_Job.ClearParts();
    if (m_pImgBatch->GetCount() == 0)
        m_Job.ReadItem(*m_pDispMgr);
    else
        m_Job.ReadItem(*m_pImgBatch);  // the window's own drawing is left as it is
    if (m_Job.m_vRings.empty()) {
        ShellMessageBox(wxGetTranslation("No part information."), GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    }
    return true;
}

// The maximum repeats the formula in CNestJob::Nest and must change with it. When Update returns
// false the job stops and this returns false.
bool Dlg_Nest::Nest()
{
    const int n = int(m_Job.m_vRings.size());
    CShellProgress progress(GetTitle(), wxGetTranslation("Progress"), n / 10 + 1, this);
    const wxString message = wxGetTranslation("Processing... please wait...");
    return m_Job.Nest([&](int k, int) { return progress.Update(k, message); });
}

void Dlg_Nest::Output()
{
    const wxString folder = VYGetFolder(m_pVYApp->m_Text[kNestTextExportFolder], this);
    if (folder.empty() || m_Job.m_vPlates.empty())
        return;
    // The window is created before anything is written, so no files appear if there is no window
    // to show them.
    CVYFrame* target = m_pVYApp->CreateFrame(wxEmptyString, 0, 0, 0);
    if (!target)
        return;
    CImgBatch written;
    std::vector<wxString> failed;
    m_Job.Output(folder, &written, &failed);
    // The path goes in as an argument of "%s", so a percent sign in a file name is not taken as a
    // format.
    for (const wxString& path : failed)
        wxLogError("%s", wxGetTranslation("Failed to save: ") + path);
    if (!failed.empty())
        m_pApp->ShowLogWindow();
    // Hands the list of written files to the new window, whose batch then shows the plates.
    target->m_ImgBatch.Swap(written);
    target->UpdateDisp(true, 2);
}

// A failed step leaves the dialog open for another try. Output reports nothing back: if the user
// picks no folder, the settings are still saved and the dialog closes.
void Dlg_Nest::OnOk(wxCommandEvent&)
{
    if (!ReadGUI() || !ReadItem())
        return;
    if (!Nest()) {
        // Frees the shape copies at once, so they are not held while the dialog stays open.
        m_Job.ClearParts();
        return;
    }
    Output();
    SaveSetting();
    EndModal(wxID_OK);
}
