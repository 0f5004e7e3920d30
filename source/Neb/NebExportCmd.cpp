// File > Export and the multi-view sequence: pictures of the canvas, drawings, meshes and point
// clouds of the window's figures.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "Foundation/FileReplace.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Mesh/Mesh.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebCommands.h"
#include "Neb/NebTextIds.h"
#include "PictureLoader.h"
#include "ReadReport.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// NEB texts of the Export commands.
enum ENebExportText {
    // Each value is an index into m_pNebApp->m_Text, so it must stay in step with the order of
    // that text table.
    kExportTextWrongParameters = 20,
    kExportTextSTL = 59,
    kExportTextRegPtc = 62,
    kExportTextMultiview = 63,
};

enum class EExportWriter { Picture, DXF, EPS, OBJ, STL };

// One row ties a menu command to its file type and writer. pictureType is read only when writer is
// Picture, and the other rows hold wxBITMAP_TYPE_INVALID there.
struct SExportFormat {
    int id;
    const char* extension;
    const char* wildcard;
    EExportWriter writer;
    wxBitmapType pictureType;
    const char* title;  // of the file dialog, which names what the command writes; null: "Export image"
};

// OnFileExport finds a row by id and WriteExport finds it by extension, so both columns must stay
// unique. Neither search stops at a match, and a duplicate would let the later row win.
// wxTRANSLATE only marks a string for the catalogue; the lookup happens through wxGetTranslation
// when the row is used.
const SExportFormat kExportFormats[] = {
    {ENebCmd::FileExportBMP, "bmp", wxTRANSLATE("BMP image (*.bmp)|*.bmp"), EExportWriter::Picture,
     wxBITMAP_TYPE_BMP, nullptr},
    {ENebCmd::FileExportDXF, "dxf", wxTRANSLATE("AutoCAD DXF image (*.dxf)|*.dxf"), EExportWriter::DXF,
     wxBITMAP_TYPE_INVALID, wxTRANSLATE("Export DXF file")},
    {ENebCmd::FileExportEPS, "eps", wxTRANSLATE("EPS image (*.eps)|*.eps"), EExportWriter::EPS, wxBITMAP_TYPE_INVALID,
     wxTRANSLATE("Export EPS file")},
    {ENebCmd::FileExportJPEG, "jpg", wxTRANSLATE("JPEG image (*.jpg)|*.jpg"), EExportWriter::Picture,
     wxBITMAP_TYPE_JPEG, nullptr},
    {ENebCmd::FileExportOBJ, "obj", wxTRANSLATE("OBJ file (*.obj)|*.obj"), EExportWriter::OBJ, wxBITMAP_TYPE_INVALID,
     wxTRANSLATE("Export OBJ file")},
    {ENebCmd::FileExportPNG, "png", wxTRANSLATE("PNG image (*.png)|*.png"), EExportWriter::Picture,
     wxBITMAP_TYPE_PNG, nullptr},
    {ENebCmd::FileExportSTL, "stl", wxTRANSLATE("STL file (*.stl)|*.stl"), EExportWriter::STL, wxBITMAP_TYPE_INVALID,
     wxTRANSLATE("Export STL file")},
    {ENebCmd::FileExportTIFF, "tif", wxTRANSLATE("TIFF image (*.tif)|*.tif"), EExportWriter::Picture,
     wxBITMAP_TYPE_TIF, nullptr},
};

constexpr int kExportJpegId = ENebCmd::FileExportJPEG;

}  // namespace

// Pads k with leading zeros to the digit count of n, so that file names sort in viewing order. It
// expects 0 <= k <= n.
std::string MultiviewNumber(int k, int n)
{
    // Needs 64 bits: for an n near the top of int the loop ends at 10000000000, which a 32-bit
    // integer can't hold.
    int64_t power = 10;
    while (power <= n)
        power *= 10;
    // The leading 1 holds the zeros in place and is then cut off. For k = 3 and n = 12 the power
    // is 100, the sum 103 and the result "03"; for n = 4 the power is 10 and the result "3".
    return std::to_string(power + k).substr(1);
}

// Asks for everything the export needs (password, JPEG quality, path) and leaves the writing to
// WriteExport. Cancelling any of the dialogs ends the command before a file is touched.
void CNEBFrame::OnFileExport(wxCommandEvent& event)
{
    const SExportFormat* format = nullptr;
    for (const SExportFormat& row : kExportFormats)
        if (row.id == event.GetId())
            format = &row;
    if (!format)
        return;
    if (m_pView)
        m_pView->StopTimerFloat();
    if (m_NebFile.HasPassword() && !EnterPassword(wxGetTranslation("Enter password.")))
        return;
    // -1 means that no quality applies, and WriteExport then leaves the picture's options alone.
    // ShellNumberEntry's -1 is taken as a cancel, which can't clash with an entry since the range
    // starts at 0.
    long quality = -1;
    if (format->id == kExportJpegId) {
        quality = ShellNumberEntry(wxGetTranslation("Enter JPEG quality (0 ~ 100)."), wxGetTranslation("Quality"),
                                   wxGetTranslation("JPEG qualtiy"), 75, 0, 100, this);
        if (quality == -1)
            return;
    }
    const wxString title = format->title ? wxGetTranslation(format->title) : wxGetTranslation("Export image");
    const wxArrayString paths = ShellFileDialog(title, GetTitle(),
                                                wxGetTranslation(format->wildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                                                this, m_strFileFolder);
    if (paths.empty())
        return;
    wxFileName name(paths[0]);
    name.SetExt(format->extension);
    bool noSTL = false;
    wxString failure;
    if (WriteExport(format->extension, name.GetFullPath(), quality, &noSTL, &failure))
        return;
    // Having no triangles is told apart from a failed write. An empty failure text is possible,
    // for instance when DXF or EPS is asked for without a view, so a general message with the path
    // stands in.
    if (noSTL)
        ShellMessageBox(wxGetTranslation("No STL data available."), MenuTextPlain(m_pNebApp->m_Text[kExportTextSTL]),
                        wxOK | wxICON_ERROR, this);
    else
        ShowSaveFailure(failure.empty() ? wxGetTranslation("Failed to save: ") + name.GetFullPath() : failure,
                        MenuTextPlain(m_pNebApp->m_Text[kNebTextExport]));
}

// Shows no message itself: the caller learns the outcome from the result, noSTL and failure. The
// extension must equal a table entry exactly, so "jpg" is found while "JPG" or "jpeg" returns
// false with failure left as it was.
bool CNEBFrame::WriteExport(const wxString& extension, const wxString& path, long quality, bool* noSTL,
                            wxString* failure)
{
    *noSTL = false;
    const SExportFormat* format = nullptr;
    for (const SExportFormat& row : kExportFormats)
        if (extension == row.extension)
            format = &row;
    if (!format)
        return false;
    CSaveReport report;
    // Common exit of the picture, OBJ and STL cases: it turns the report into the failure text and
    // yields false, so a case can return it directly.
    auto failed = [&] {
        ReportSaveFailure(&report, path, failure);
        return false;
    };
    switch (format->writer) {
    case EExportWriter::Picture: {
        wxImage picture;
        CopyColorBuffer(&picture);
        // Quality 0 is a valid choice, hence >= rather than >. The option has to be on the image
        // before SavePictureFile encodes it.
        if (quality >= 0 && picture.IsOk())
            picture.SetOption(wxIMAGE_OPTION_QUALITY, int(quality));
        if (!SavePictureFile(picture, path, format->pictureType, "CNEBFrame::WriteExport"))
            return failed();
        return true;
    }
    case EExportWriter::DXF:
    case EExportWriter::EPS:
        // The canvas writers say their own failures.
        if (!m_pView)
            return false;
        return format->writer == EExportWriter::DXF ? m_pView->SaveDXF(path, failure)
                                                    : m_pView->SaveEPS(path, failure);
    case EExportWriter::OBJ:
        if (!m_Axis.SaveOBJ(path.ToStdWstring().c_str()))
            return failed();
        return true;
    case EExportWriter::STL: {
        // The triangles of all children are added up first, so that an axis without any is
        // reported through noSTL and SaveSTL is never called for it.
        long long triangles = 0;
        for (int k = 0; k < m_Axis.GetChildCount(); ++k)
            triangles += m_Axis.GetChild(k)->GetNumTri();
        if (triangles <= 0) {
            *noSTL = true;
            return false;
        }
        if (!m_Axis.SaveSTL(path.ToStdWstring().c_str()))
            return failed();
        return true;
    }
    }
    // Every case above returns, so this is reached only if the writer holds a value outside the
    // enumeration.
    return false;
}

void CNEBFrame::OnFileExportPtc(wxCommandEvent&)
{
    if (m_NebFile.HasPassword() && !EnterPassword(wxGetTranslation("Enter password.")))
        return;
    const wxArrayString paths =
        ShellFileDialog(wxGetTranslation("Export point cloud"), GetTitle(),
                        wxGetTranslation("Point cloud (*.txt)|*.txt"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (paths.empty())
        return;
    wxString failure;
    if (!SavePtc(paths[0], &failure))
        ShowSaveFailure(failure, MenuTextPlain(m_pNebApp->m_Text[kNebTextExport]));
}

// SavePtc is offered for these three figure types only; a new type that it can handle must be
// added here too.
void CNEBFrame::OnUpdateFileExportPtc(wxUpdateUIEvent& event)
{
    const int type = m_NebFile.GetNebType();
    event.Enable(type == NebHeightMap || type == NebPolarMap || type == NebBasicShape);
}

void CNEBFrame::OnFileExportRegPtc(wxCommandEvent&)
{
    if (m_NebFile.HasPassword() && !EnterPassword(wxGetTranslation("Enter password.")))
        return;
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kExportTextRegPtc]);
    const wxString answer = ShellTextEntry(wxGetTranslation("Enter regularized distance.\n"), caption, "1", this);
    if (answer.empty())
        return;
    CToken table;
    table.SetString(answer.utf8_string());
    const float spacing = table.ToFloat(0, 0);
    // Written as a negation so that NaN is refused along with zero and negative distances; spacing
    // <= 0 would let NaN through.
    if (!(spacing > 0)) {
        ShellMessageBox(m_pNebApp->m_Text[kExportTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    const wxArrayString paths =
        ShellFileDialog(wxGetTranslation("Export regularized point cloud"), GetTitle(),
                        wxGetTranslation("Point cloud (*.txt)|*.txt"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (paths.empty())
        return;
    const wxString& path = paths[0];
    CMesh<float> mesh;
    // The menu state checks only the figure type, so the mesh is tested here as well. This comes
    // before the file is begun, and a figure without a mesh leaves the chosen path alone.
    if (!GetMesh(&mesh)) {
        wxLogWarning("%s", wxGetTranslation("Regularized point cloud is applicable\nto triangle mesh only."));
        return;
    }
    std::vector<CPt3D<float>> points;
    mesh.GetRegPtc(spacing, &points);
    CSaveReport report;
    CFileReplace file;
    if (!file.Begin(path.ToStdWstring().c_str(), "CNEBFrame::OnFileExportRegPtc")) {
        ShowSaveFailure(report.Text(wxGetTranslation("Failed to save: "), path), caption);
        return;
    }
    std::ostream& out = file.Stream();
    // The number of points between two progress updates, 10 for 1000 points. It is kept at 1 or
    // more because the loop divides by it, and small clouds would otherwise give 0.
    const size_t step = points.size() >= 100 ? points.size() / 100 : 1;
    const wxString working = wxGetTranslation("Working on: ") + wxFileName(path).GetFullName();
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), 100, this);
        for (size_t i = 0; i < points.size(); ++i) {
            // Aborting keeps the lines written so far.
            if (i % step == 1 && !progress.Update(static_cast<int>(i / step), working))
                break;
            out << points[i].x << ' ' << points[i].y << ' ' << points[i].z << '\n';
        }
    }
    // The dialog goes before a failure is told, and what it covered is painted at once.
    PaintWaitingWindows();
    // Reached after a full run and after an abort alike. Commit's result is the only check on the
    // written lines, since the loop doesn't test the stream.
    if (!file.Commit())
        ShowSaveFailure(report.Text(wxGetTranslation("Failed to save: "), path), caption);
}

void CNEBFrame::OnUpdateFileExportRegPtc(wxUpdateUIEvent& event)
{
    event.Enable(m_NebFile.GetNebType() == NebBasicShape);
}

void CNEBFrame::OnFileMultiview(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kExportTextMultiview]);
    const wxString answer = ShellTextEntry(
        wxGetTranslation("Enter the number of viewing angles and\nangle of rotation (degree) per step\n\nRendered "
                         "images at all viewing angles will be exported.\n\nExample: 4 90 (4 viewing angles, 90 "
                         "degrees per step)\n"),
        caption, "4 90", this);
    if (answer.empty())
        return;
    CToken table;
    // Both numbers sit in row 0: the default "4 90" gives a count of 4 from column 0 and 90
    // degrees from column 1.
    table.SetString(answer.utf8_string());
    const int count = table.ToInt(0, 0);
    const double degrees = table.ToDouble(0, 1);
    // The chosen name is only a stem, and no file of exactly that name is written. With 12 views,
    // View.png leads to View_01.png up to View_12.png.
    const wxArrayString paths = ShellFileDialog(wxGetTranslation("Enter group name"), "View",
                                                wxGetTranslation("PNG image (*.png)|*.png"), wxFD_SAVE, this);
    if (paths.empty())
        return;
    const wxFileName chosen(paths[0]);
    // The view angle is kept in radians, so a step of 90 degrees becomes about 1.5708.
    const float turn = static_cast<float>(degrees * M_PI / 180);
    wxString failure;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), count, this);
        wxString current = chosen.GetFullName();
        for (int k = 1; k <= count; ++k) {
            if (!progress.Update(k - 1, wxGetTranslation("Working on: ") + current))
                break;
            wxFileName name(chosen);
            name.SetName(chosen.GetName() + "_" + MultiviewNumber(k, count));
            const wxString path = name.GetFullPath();
            wxImage picture;
            CopyColorBuffer(&picture);
            CSaveReport report;
            // The first failure ends the sequence, and the pictures already saved stay on disk.
            // The message waits in failure until the progress dialog is gone.
            if (!SavePictureFile(picture, path, wxBITMAP_TYPE_PNG, "CNEBFrame::OnFileMultiview")) {
                failure = report.Text(wxGetTranslation("Failed to save: "), path);
                break;
            }
            current = name.GetFullName();
            // The first picture shows the view as it stands, so count pictures need count - 1
            // turns. With "4 90" the view is left 270 degrees from where it began, not turned
            // back.
            if (k < count)
                m_NebFile.SetYAngle(m_NebFile.GetSharedInfo().viewAngle[1] + turn);
            // Redraws at the new angle before the next pass copies the colour buffer; without it
            // the next picture would repeat the old angle.
            UpdateDisp(0);
        }
    }
    // The dialog goes before a failure is told, and what it covered is painted at once.
    if (!failure.empty()) {
        PaintWaitingWindows();
        ShowSaveFailure(failure, caption);
    }
}

void CNEBFrame::OnUpdateFileMultiview(wxUpdateUIEvent& event)
{
    // Enabled for an empty window or one with at least one 3D figure, so a window holding nothing
    // but flat figures can't start the sequence.
    event.Enable(m_NebFile.NebCount() == 0 || m_NebFile.Has3DNeb());
}
