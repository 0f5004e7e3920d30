/*
 * Packs the STL files of a batch into box bins of one size and writes an STL file for each bin
 * that receives a part. Nest3DPlace works on a voxel grid: it scales the parts, feeds them to the
 * packer and leaves the scale, the part files and the packer in an SNest3DRun. Nest3DWriteBins
 * then needs that same run and the original files, which it reads again to turn and move the parts
 * in model units. In the dialog, Ok runs ReadGUI, Nest, Output and SaveSetting in this order and
 * stops early when ReadGUI or Nest returns false.
 */
#include "Neb/Dlg_Nest3D.h"
#include "ControlWidth.h"
#include "Foundation/SmallFunctions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Mesh/Planar.h"
#include "Mesh/StlFile.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebMesh.h"
#include "SettingFile.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// Indexes into the m_Text table of the NEB application; each number has to match its entry there.
enum ENest3DText {
    kNest3DTextProcessing = 19,
    kNest3DTextWrongParameters = 20,
    kNest3DTextSelectFolder = 24,
    kNest3DTextNesting = 221,
};

// Window ids of the input controls. The event table handles only wxID_OK, so the fields are read
// when Ok is pressed and not while they change.
enum ENest3DControl {
    kNest3DSeqId = 0,
    kNest3DBinXId = 2,
    kNest3DBinYId = 3,
    kNest3DBinZId = 4,
    kNest3DItoBId = 7,
    kNest3DItoIId = 8,
};

constexpr int kNest3DGrid = 300;  // voxels along the largest bin side

std::wstring Nest3DStem(const std::wstring& path)
{
    return QOR::WideFromPath(QOR::PathFromWide(path).stem());
}

}  // namespace

// ---- plain functions ----

const std::vector<std::string>& Nest3DKeys()
{
    // ReadNest3DSettings and SaveNest3DSettings address these keys by position, so a change of
    // order here has to be made in both of them too.
    static const std::vector<std::string> keys = {"NEST3D_SEQ",  "NEST3D_BINW", "NEST3D_BINH",
                                                  "NEST3D_BIND", "NEST3D_ITOB", "NEST3D_ITOI"};
    return keys;
}

bool ValidateNest3DSettings(SNest3DSettings* s)
{
    const SNest3DSettings defaults;
    bool unchanged = true;
    // Clears the flag only when the value really changes. NaN differs from every number, itself
    // included, so replacing it counts as a change.
    auto fix = [&unchanged](auto* value, auto good) {
        if (*value != good) {
            *value = good;
            unchanged = false;
        }
    };
    if (s->m_nSeq < 0 || s->m_nSeq > 2)
        fix(&s->m_nSeq, 0);
    if (s->m_nBinW <= 0)
        fix(&s->m_nBinW, defaults.m_nBinW);
    if (s->m_nBinH <= 0)
        fix(&s->m_nBinH, defaults.m_nBinH);
    if (s->m_nBinD <= 0)
        fix(&s->m_nBinD, defaults.m_nBinD);
    // The negated comparison also catches NaN, for which every ordering test is false. Infinity
    // passes that test and is caught by isfinite.
    if (!(s->m_dItoB >= 0) || !std::isfinite(s->m_dItoB))
        fix(&s->m_dItoB, 0.0);
    if (!(s->m_dItoI >= 0) || !std::isfinite(s->m_dItoI))
        fix(&s->m_dItoI, 0.0);
    return unchanged;
}

EPackSequence Nest3DSequence(int index)
{
    // Index 0 has no case of its own and shares the default. The numbers follow the order in which
    // CreateControls adds the entries to the choice.
    switch (index) {
    case 1: return ePackArea;
    case 2: return ePackVolume;
    default: return ePackInput;
    }
}

std::string Nest3DValToStr(int v)
{
    return std::to_string(v);
}

std::string Nest3DValToStr(double v)
{
    // The rounded value picks the format. 12.345 shows as 12.3 and 100.4 as 100 through the three
    // digits, while 100.6 rounds to 101 and takes the second branch. Large values need that
    // branch, because "%.3g" would print 1234 as 1.23e+03.
    const double rounded = std::trunc(v + 0.5);
    char text[64];
    if (rounded < 101)
        std::snprintf(text, sizeof text, "%.3g", v);
    else
        std::snprintf(text, sizeof text, "%.0f", rounded);
    return text;
}

bool ReadNest3DSettings(const std::wstring& path, SNest3DSettings* s)
{
    const std::vector<std::string>& keys = Nest3DKeys();
    return ReadSettingLines(path, keys, [&](const CToken& t, int row) {
        // Token 0 of the row is the key and token 1 its value. A setting whose key does not turn
        // up keeps what the caller had put into s.
        const std::string key = t.GetToken(row, 0);
        if (key == keys[0])
            s->m_nSeq = t.ToInt(row, 1);
        else if (key == keys[1])
            s->m_nBinW = t.ToInt(row, 1);
        else if (key == keys[2])
            s->m_nBinH = t.ToInt(row, 1);
        else if (key == keys[3])
            s->m_nBinD = t.ToInt(row, 1);
        else if (key == keys[4])
            s->m_dItoB = t.ToDouble(row, 1);
        else if (key == keys[5])
            s->m_dItoI = t.ToDouble(row, 1);
    });
}

bool SaveNest3DSettings(const std::wstring& path, const SNest3DSettings& s)
{
    const std::vector<std::string>& keys = Nest3DKeys();
    auto real = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.10g", v);
        return std::string(text);
    };
    const std::vector<std::string> lines = {
        keys[0] + " " + std::to_string(s.m_nSeq),  keys[1] + " " + std::to_string(s.m_nBinW),
        keys[2] + " " + std::to_string(s.m_nBinH), keys[3] + " " + std::to_string(s.m_nBinD),
        keys[4] + " " + real(s.m_dItoB),           keys[5] + " " + real(s.m_dItoI),
    };
    return SaveSettingLines(path, keys, lines);
}

// The run is filled step by step, so after an abort it holds only what was read and placed until
// then; the dialog writes no bins from such a run.
bool Nest3DPlace(const SNest3DSettings& s, const std::vector<std::wstring>& files, const FNest3DProgress& progress,
                 const std::wstring& processingText, SNest3DRun* run)
{
    // Every run starts with a new packer: nothing of an aborted run stays.
    run->m_vPartFiles.clear();
    run->m_pPacker = std::make_unique<CPackMesh<float>>();
    // The largest bin side gets kNest3DGrid voxels and the others follow in proportion: a bin of
    // 600 x 300 x 150 has scale 0.5 and becomes 300 x 150 x 75 voxels. The largest side must be
    // above 0, or this divides by zero.
    const float scale = float(kNest3DGrid) / float(std::max({s.m_nBinW, s.m_nBinH, s.m_nBinD}));
    run->m_fScale = scale;
    run->m_nBinX = int(float(s.m_nBinW) * scale + 0.5f);
    run->m_nBinY = int(float(s.m_nBinH) * scale + 0.5f);
    run->m_nBinZ = int(float(s.m_nBinD) * scale + 0.5f);
    // A clearance that fills the bin leaves no room; the packer would keep no job at all.
    const double toBin = std::max(0.0, s.m_dItoB) * scale, toPart = std::max(0.0, s.m_dItoI) * scale;
    // The whole voxels of clearance on both sides plus one voxel for a part. A clearance of 5 at
    // scale 0.5 gives toBin = 2.5 and wall = 2 * 2 + 1 = 5, so a bin with a side of 4 voxels is
    // refused.
    const int wall = 2 * int(std::trunc(toBin)) + 1;
    run->m_bBinRefused = run->m_nBinX < wall || run->m_nBinY < wall || run->m_nBinZ < wall;
    if (!run->m_bBinRefused)
        run->m_pPacker->SetPackingInfo(Nest3DSequence(s.m_nSeq), run->m_nBinX, run->m_nBinY, run->m_nBinZ, true, true,
                                       toBin, toPart);
    const int n = int(files.size());
    std::vector<float> list;
    for (int i = 0; i < n; ++i) {
        // Progress is asked before the file is read, so the message names the file in work and an
        // abort spares the reading.
        if (progress && !progress(i, Nest3DStem(files[size_t(i)])))
            return false;
        // A skipped file uses up its progress value but gets no part number, so part numbers can
        // lag behind i.
        if (!ReadSTL(files[size_t(i)].c_str(), &list))
            continue;
        for (float& v : list)
            v *= scale;
        // The position in this list is the part number that Nest3DWriteBins looks up in the
        // packer's result, so the push and AddMesh have to stay paired. With a refused bin the
        // name is still kept, which lets the part be reported as too big.
        run->m_vPartFiles.push_back(files[size_t(i)]);
        if (!run->m_bBinRefused)
            run->m_pPacker->AddMesh(list.data(), int(list.size()));
    }
    const int count = run->m_bBinRefused ? 0 : run->m_pPacker->Count();
    // One part is placed per call so that the run can be aborted between parts. The progress
    // values continue after the reading steps: with 5 files the first placing step reports 5.
    for (int k = 0; k < count; ++k) {
        if (progress && !progress(n + k, processingText))
            return false;
        run->m_pPacker->Pack(1);
    }
    return true;
}

void Nest3DWriteBins(const SNest3DRun& run, const std::wstring& folder, SNest3DOutput* out)
{
    *out = SNest3DOutput();
    const int parts = int(run.m_vPartFiles.size());
    // A bin of -1 marks a part for which the packer reported no place.
    std::vector<int> binOf(size_t(parts), -1), turnOf(size_t(parts), 0);
    std::vector<CPt3D<int>> cornerOf(static_cast<size_t>(parts));
    int bins = 0;
    if (run.m_pPacker && !run.m_bBinRefused) {
        std::vector<CPt3D<int>> info, positions;
        run.m_pPacker->GetPackedInfo(&info, &positions);
        // Each info entry holds the part number in x, the bin in y and the quarter turns in z;
        // positions holds the corner in voxels. The lists need not be in part order, so the
        // results are stored under the part number, which is checked first because it serves as an
        // index.
        for (size_t k = 0; k < info.size() && k < positions.size(); ++k) {
            const int part = info[k].x;
            if (part < 0 || part >= parts)
                continue;
            binOf[size_t(part)] = info[k].y;
            turnOf[size_t(part)] = info[k].z;
            cornerOf[size_t(part)] = positions[k];
        }
        bins = run.m_pPacker->GetNumBin();
    }
    // Without a packer or with a refused bin, bins is still 0 and every part ends up in m_vTooBig.
    for (int p = 0; p < parts; ++p)
        if (binOf[size_t(p)] < 0 || binOf[size_t(p)] >= bins)
            out->m_vTooBig.push_back(run.m_vPartFiles[size_t(p)]);

    const float scale = run.m_fScale;
    std::vector<float> part;
    for (int b = 0; b < bins; ++b) {
        std::vector<float> bin;
        for (int p = 0; p < parts; ++p) {
            if (binOf[size_t(p)] != b)
                continue;
            // The run keeps only the file names, and the packer was given scaled coordinates, so
            // the model coordinates come from the file again. A part that can no longer be read is
            // counted, and the rest of its bin is still written.
            if (!ReadSTL(run.m_vPartFiles[size_t(p)].c_str(), &part)) {
                ++out->m_nUnreadParts;
                continue;
            }
            // Brings the turns into 0 to 3. The remainder of a negative number is not positive in
            // C++, so -1 needs the added 4 to become 3.
            const int turn = ((turnOf[size_t(p)] % 4) + 4) % 4;
            for (size_t i = 0; i + 2 < part.size(); i += 3) {
                const float x = part[i], y = part[i + 1];
                // Quarter turns about the Z axis, counterclockwise seen from above: turn 1 sends
                // (2, 1) to (-1, 2). Both coordinates were copied first, because part[i] is
                // overwritten before part[i + 1] is computed.
                switch (turn) {
                case 1: part[i] = -y; part[i + 1] = x; break;
                case 2: part[i] = -x; part[i + 1] = -y; break;
                case 3: part[i] = y; part[i + 1] = -x; break;
                default: break;
                }
            }
            // The box has to be taken after the turn, since turning about the origin changes where
            // the part's lowest corner lies.
            const CCube<float> box = BoundingCube<float>(part.data(), int(part.size()));
            const CPt3D<int> corner = cornerOf[size_t(p)];
            // Shifts the lowest corner of the part to its place, with the voxels divided by the
            // scale to get model units. A corner at 150 voxels, scale 0.5 and box.x0 = 20 give dx
            // = 300 - 20 = 280.
            const float dx = float(corner.x) / scale - box.x0, dy = float(corner.y) / scale - box.y0,
                        dz = float(corner.z) / scale - box.z0;
            for (size_t i = 0; i + 2 < part.size(); i += 3) {
                part[i] += dx;
                part[i + 1] += dy;
                part[i + 2] += dz;
            }
            bin.insert(bin.end(), part.begin(), part.end());
        }
        // A bin left without triangles gets no file, but later bins keep their numbers, so the
        // file names can have a gap.
        if (bin.empty())
            continue;
        const std::wstring path =
            QOR::WideFromPath(QOR::PathFromWide(folder) / (NumberedName("Nest_", b + 1, bins) + ".stl"));
        if (SaveSTL(path.c_str(), bin.data(), int(bin.size())))
            out->m_vWritten.push_back(path);
        else
            out->m_vFailedBins.push_back(path);
    }
}

// ---- the dialog ----

wxBEGIN_EVENT_TABLE(Dlg_Nest3D, wxDialog)
    EVT_BUTTON(wxID_OK, Dlg_Nest3D::OnOk)
wxEND_EVENT_TABLE()

Dlg_Nest3D::Dlg_Nest3D(CNEBFrame* parent, const std::vector<wxString>& batch)
    : wxDialog(parent, wxID_ANY, MenuTextPlain(parent->m_pNebApp->m_Text[kNest3DTextNesting])),
      m_pApp(&wxGetApp()),
      m_pNebApp(parent->m_pNebApp),
      m_pFrame(parent),
      m_vBatch(batch)
{
    // The settings have to be read first, because CreateControls fills the controls from
    // m_Setting.
    ReadSetting();
    CreateControls();
}

Dlg_Nest3D::~Dlg_Nest3D() = default;

void Dlg_Nest3D::ReadSetting()
{
    // The result is not needed: without a file the defaults stay in m_Setting. Reading checks no
    // values, so the validation must follow; SetSelection in CreateControls relies on an index
    // from 0 to 2.
    ReadNest3DSettings(SettingFilePath(), &m_Setting);
    ValidateNest3DSettings(&m_Setting);
}

void Dlg_Nest3D::SaveSetting()
{
    SaveNest3DSettings(SettingFilePath(), m_Setting);
}

wxString Dlg_Nest3D::ValToStr(int v)
{
    return wxString(Nest3DValToStr(v));
}

wxString Dlg_Nest3D::ValToStr(double v)
{
    return wxString(Nest3DValToStr(v));
}

void Dlg_Nest3D::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* algorithm = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Nesting algorithm"));
    algorithm->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Sequence: ")), 0, wxALIGN_CENTER_VERTICAL);
    algorithm->AddStretchSpacer();
    wxArrayString sequences;
    sequences.Add(wxGetTranslation("Default"));
    sequences.Add(wxGetTranslation("Area descending"));
    sequences.Add(wxGetTranslation("Volume descending"));
    m_pSeq = new wxChoice(this, kNest3DSeqId, wxDefaultPosition, wxSize(150, -1), sequences);
    m_pSeq->SetSelection(m_Setting.m_nSeq);
    algorithm->Add(WideEnough(m_pSeq, 150), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(algorithm, 0, wxEXPAND | wxALL, 5);

    auto* bin = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Bin"));
    // The eight columns form one row: label, field and spacer for X and for Y, then label and
    // field for Z. Columns 2 and 5, counted from 0, are the spacers and take up the extra width.
    auto* grid = new wxFlexGridSizer(8, 5, 5);
    auto field = [this](int id, int value) {
        return new wxTextCtrl(this, id, ValToStr(value), wxDefaultPosition, wxSize(40, -1));
    };
    m_pBinX = field(kNest3DBinXId, m_Setting.m_nBinW);
    m_pBinY = field(kNest3DBinYId, m_Setting.m_nBinH);
    m_pBinZ = field(kNest3DBinZId, m_Setting.m_nBinD);
    grid->Add(new wxStaticText(this, wxID_ANY, "X:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pBinX);
    grid->AddSpacer(5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Y:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pBinY);
    grid->AddSpacer(5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Z:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pBinZ);
    grid->AddGrowableCol(2);
    grid->AddGrowableCol(5);
    bin->Add(grid, 1, wxEXPAND);
    top->Add(bin, 0, wxEXPAND | wxALL, 5);

    auto* clearance = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Clearance"));
    m_pItoB = new wxTextCtrl(this, kNest3DItoBId, ValToStr(m_Setting.m_dItoB), wxDefaultPosition, wxSize(30, -1));
    m_pItoI = new wxTextCtrl(this, kNest3DItoIId, ValToStr(m_Setting.m_dItoI), wxDefaultPosition, wxSize(30, -1));
    clearance->AddSpacer(5);
    clearance->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Part-to-Bin: ")), 0, wxALIGN_CENTER_VERTICAL);
    clearance->Add(m_pItoB);
    clearance->AddSpacer(15);
    clearance->AddStretchSpacer();
    clearance->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Part-to-Part: ")), 0, wxALIGN_CENTER_VERTICAL);
    clearance->Add(m_pItoI);
    clearance->AddSpacer(5);
    top->Add(clearance, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&Ok");
    ok->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
    buttons->AddStretchSpacer();
    // The event table has no entry for wxID_CANCEL, so wxDialog's own handling closes the dialog
    // and SaveSetting is not reached.
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0, wxALIGN_CENTER | wxALL, 5);
    buttons->AddStretchSpacer();
    top->Add(buttons, 0, wxEXPAND);

    // The dialog takes ownership of the top sizer and, through it, of the nested ones.
    SetSizerAndFit(top);
}

// Text that does not parse leaves its setting as it was. The values go into m_Setting before the
// sizes are checked, so after a false result it can hold refused ones; OnOk then stops before
// saving them.
bool Dlg_Nest3D::ReadGUI()
{
    m_Setting.m_nSeq = m_pSeq->GetSelection();
    long whole = 0;
    // A long can be wider than an int, so the range is tested before the cast.
    if (m_pBinX->GetValue().ToLong(&whole, 10) && whole >= INT_MIN && whole <= INT_MAX)
        m_Setting.m_nBinW = int(whole);
    if (m_pBinY->GetValue().ToLong(&whole, 10) && whole >= INT_MIN && whole <= INT_MAX)
        m_Setting.m_nBinH = int(whole);
    double real = 0;
    // The depth is read as a real and cut toward zero, so 250.9 becomes 250. The bound comes first
    // because converting a double outside the range of int is undefined.
    if (m_pBinZ->GetValue().ToCDouble(&real) && std::fabs(real) < 2147483647.0)
        m_Setting.m_nBinD = int(std::trunc(real));
    if (m_pItoB->GetValue().ToCDouble(&real))
        m_Setting.m_dItoB = real;
    if (m_pItoI->GetValue().ToCDouble(&real))
        m_Setting.m_dItoI = real;
    if (m_Setting.m_nBinW > 0 && m_Setting.m_nBinH > 0 && m_Setting.m_nBinD > 0) {
        // Parts may never overlap: a negative clearance counts as none.
        if (!(m_Setting.m_dItoB >= 0))
            m_Setting.m_dItoB = 0;
        if (!(m_Setting.m_dItoI >= 0))
            m_Setting.m_dItoI = 0;
        return true;
    }
    ShellMessageBox(m_pNebApp->m_Text[kNest3DTextWrongParameters], MenuTextPlain(m_pNebApp->m_Text[kNest3DTextNesting]),
                    wxOK | wxICON_ERROR, this);
    return false;
}

bool Dlg_Nest3D::Nest()
{
    const int n = int(m_vBatch.size());
    // Each file counts for two steps, one for reading and one for placing, which matches the
    // values Nest3DPlace reports.
    CShellProgress progress(MenuTextPlain(m_pNebApp->m_Text[kNest3DTextNesting]), wxGetTranslation("Progress"), 2 * n,
                            this);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::wstring> files;
    for (const wxString& path : m_vBatch)
        files.push_back(path.ToStdWstring());
    const bool done = Nest3DPlace(
        m_Setting, files,
        [&](int value, const std::wstring& message) {
            const wxString shown = value < n ? wxGetTranslation("Working on: ") + wxString(message)
                                             : wxString(message);
            return progress.Update(value, shown);
        },
        m_pNebApp->m_Text[kNest3DTextProcessing].ToStdWstring(), &m_Run);
    m_fScale = m_Run.m_fScale;
    if (!done)
        return false;
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const int items = int(m_Run.m_vPartFiles.size());
    // With a refused bin the packer got neither packing info nor meshes, so its usage is not asked
    // for and counts as 0.
    const double usage = m_Run.m_bBinRefused || items == 0 ? 0.0 : 100.0 * m_Run.m_pPacker->GetUsage();
    std::cout << "Time: " << ms << " ms,   Total items: " << items << " items,   Usage: " << usage << "%"
              << std::endl;
    return true;
}

void Dlg_Nest3D::Output()
{
    const wxString folder = ShellDirSelector(m_pNebApp->m_Text[kNest3DTextSelectFolder], this);
    // Without a folder no bin is written, yet OnOk still saves the settings and ends the dialog,
    // because Output returns no result.
    if (folder.empty())
        return;
    SNest3DOutput out;
    Nest3DWriteBins(m_Run, folder.ToStdWstring(), &out);
    bool showLog = false;
    for (const std::wstring& path : out.m_vTooBig) {
        // The text goes in as an argument of "%s", so a percent sign in a file name is not taken
        // for a format.
        wxLogMessage("%s", wxGetTranslation("Mesh too big for the bin. ") + wxFileName(path).GetFullName());
        showLog = true;
    }
    for (const std::wstring& path : out.m_vFailedBins) {
        wxLogError("%s", wxGetTranslation("Failed to write: ") + wxString(path));
        showLog = true;
    }
    if (out.m_nUnreadParts > 0) {
        wxLogError("%s", wxString::Format(wxGetTranslation("%d parts could not be read again and were left out."),
                                          out.m_nUnreadParts));
        showLog = true;
    }
    if (showLog)
        m_pApp->ShowLogWindow();
    // Only written bins are listed; what was left out is said once more at the end.
    if (!out.m_vFailedBins.empty() || out.m_nUnreadParts > 0)
        ShellMessageBox(wxString::Format(wxGetTranslation("%d bin files could not be written; %d parts could not "
                                                          "be read again and were left out."),
                                         int(out.m_vFailedBins.size()), out.m_nUnreadParts),
                        MenuTextPlain(m_pNebApp->m_Text[kNest3DTextNesting]), wxOK | wxICON_INFORMATION, this);
    CNEBFrame* frame = m_pNebApp->CreateFrame();
    if (!frame)
        return;
    for (const std::wstring& path : out.m_vWritten)
        frame->AddToBatch(wxString(path));
    frame->UpdateDisp(1);
}

void Dlg_Nest3D::OnOk(wxCommandEvent&)
{
    // After a wrong entry or an aborted run the dialog stays open and the settings file is
    // untouched, so the user can change the values and press Ok again.
    if (!ReadGUI() || !Nest())
        return;
    Output();
    SaveSetting();
    // EndModal is valid only while ShowModal is running; a dialog shown in another way just
    // records the result.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}
