// The File menu of the VY window: New, Open, Save and Export.
#include <filesystem>
#include <functional>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "Display/SwFile.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "ReadReport.h"
#include "Mesh/Cube.h"
#include "Image/ImgCopy.h"
#include "Image/RawFile.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommands.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTextIds.h"
#include "XAApp.h"

namespace {

const char* const kOpenWildcard = wxTRANSLATE(
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.flt;*.FLT;*.gif;*.GIF;*.ico;*.ICO;*.im3;*.IM3;*.jpeg;*.JPEG;*.jpg;"
    "*.JPG;*.pcx;*.PCX;*.png;*.PNG;*.shp;*.SHP;*.sw;*.SW;*.tiff;*.TIFF;*.tif;*.TIF;*.xbm;*.XBM;*.xpm;*.XPM;*.u8;*.U8;*."
    "s8;*.S8;*.u16;*.U16;*.s16;*.S16;*.u32;*.U32;*.s32;*.S32;*.dbl;*.DBL|Float image (*.flt)|*.flt;*.FLT|BMP "
    "image|*.bmp;*.BMP|JPEG image|*.jpeg;*.JPEG;*.jpg;*.JPG|PNG image|*.png;*.PNG|Image with shapes "
    "(*.shp)|*.shp;*.SHP|All files (*)|*");

// One entry of File > Export: extension and file-dialog wildcard.
struct SExportKind {
    int id;
    const char* ext;
    const char* wildcard;
};

const SExportKind kExportKinds[] = {
    {6017, "bmp", "BMP image (*.bmp)|*.bmp"},
    {6018, "ico", "Windows icon (*.ico)|*.ico"},
    {6019, "dxf", "AutoCAD DXF image (*.dxf)|*.dxf"},
    {6020, "eps", "EPS image (*.eps)|*.eps"},
    {6021, "jpg", "JPEG image (*.jpg)|*.jpg"},
    {6022, "png", "PNG image (*.png)|*.png"},
    {6023, "stl", "STL file (*.stl)|*.stl"},
    {6024, "svg", "SVG image (*.svg)|*.svg"},
    {6025, "tif", "TIFF image (*.tif)|*.tif"},
    {6026, "tiff", "TIFF image (*.tiff)|*.tiff"},
    {6027, "xpm", "XPM image (*.xpm)|*.xpm"},
    {6028, "asc", "ASCII data (*.asc)|*.asc"},
    {6029, "raw", "Raw data (*.raw)|*.raw"},
    {6030, "u8", "1-byte unsigned data file (*.u8)|*.u8"},
    {6031, "s8", "1-byte signed data file (*.s8)|*.s8"},
    {6032, "u16", "2-byte unsigned data file (*.u16)|*.u16"},
    {6033, "s16", "2-byte signed data file (*.s16)|*.s16"},
    {6034, "u32", "4-byte unsigned data file (*.u32)|*.u32"},
    {6035, "s32", "4-byte signed data file (*.s32)|*.s32"},
    {6036, "dbl", "8-byte double float data file (*.dbl)|*.dbl"},
    {6037, "im3", "3D image (*.im3)|*.im3"},
    {6038, "raw", "3D raw data (*.raw)|*.raw"},
};

// The float image converted to T and written headerless.
template <class T>
bool SaveRawAs(const QOR::CFltImg& image, const wchar_t* path)
{
    const int w = image.Width(), h = image.Height();
    const QOR::CRect<int> all(0, 0, w, h);
    std::vector<T> buffer(size_t(w) * size_t(h));
    QOR::ImgCopy<float, T>(image.Data(), w, h, all, buffer.data(), w, h, all);
    return QOR::ImgSaveRaw<T>(buffer.data(), w, h, all, path);
}

// Asks before replacing each existing file of the list; false when one may not be replaced.
bool MayReplace(const std::vector<wxString>& paths, const wxString& caption, wxWindow* parent)
{
    for (const wxString& path : paths)
        if (wxFileName::FileExists(path) &&
            ShellMessageBox(wxString::Format(wxGetTranslation("%s already exists.\n\nReplace it?"), path), caption,
                            wxYES_NO | wxICON_WARNING, parent) != wxYES)
            return false;
    return true;
}

// Writes the shape file (when there are shapes) and the image named imageName (when the image has
// data) into a fresh folder beside the targets, checks that each file was written, and only then
// moves them over the targets: a failed write leaves what stood there untouched. finish may
// rewrite the image in the fresh folder before the move.
bool SaveReplacing(const wxFileName& shapeFile, const wxString& imageName, QOR::CFltImg* image, QOR::CDispMgr* mgr,
                   const std::function<bool(const wxString& imagePath)>& finish = nullptr)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The library's wide-to-narrow conversion of paths is ASCII-only (it throws on any other
    // letter): paths are formed from and read back as their UTF-8 bytes.
    auto native = [](const wxString& text) { return fs::path(std::string(text.utf8_str())); };
    auto back = [](const fs::path& path) { return wxString::FromUTF8(path.string()); };
    const fs::path folder = native(shapeFile.GetPath());
    fs::path work;
    for (int n = 0; n < 1000 && work.empty(); ++n) {
        const fs::path candidate = folder / (".wexlo-save-" + std::to_string(n));
        if (fs::create_directory(candidate, ec))
            work = candidate;
    }
    if (work.empty())
        return false;
    const wxString workShape = back(work / native(shapeFile.GetFullName()));
    const bool named = !imageName.empty();
    bool ok = QOR::SaveSHP(workShape.wc_str(), named ? imageName.wc_str() : nullptr, image, mgr);
    std::vector<fs::path> written;
    if (mgr->GetCount() > 0)
        written.push_back(work / native(shapeFile.GetFullName()));
    if (named && !image->IsEmpty())
        written.push_back(work / native(imageName));
    if (ok && finish && named)
        ok = finish(back(work / native(imageName)));
    for (const fs::path& file : written)
        ok = ok && fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0;
    for (const fs::path& file : written) {
        if (!ok)
            break;
        fs::rename(file, folder / file.filename(), ec);
        ok = !ec;
    }
    fs::remove_all(work, ec);
    return ok;
}

}  // namespace

CVYFrame* CVYFrame::ReceivingFrame()
{
    if (IsEmpty() && m_Img3D.IsEmpty())
        return this;
    return m_pVYApp->CreateFrame(wxEmptyString, 0, 0, 0);
}

void CVYFrame::OnFileNew(wxCommandEvent&)
{
    CVYFrame* frame = m_pVYApp->CreateFrame(GetTitle(), 0, 0, 0);
    if (!frame)
        return;
    frame->m_FltImg = m_FltImg;
    frame->m_DispMgr = m_DispMgr;
    frame->UpdateDisp(true, 0);
}

void CVYFrame::OnFileOpen(wxCommandEvent&)
{
    const wxArrayString paths = VYGetFiles(wxGetTranslation("Open image"), wxEmptyString,
                                           wxGetTranslation(kOpenWildcard), wxFD_OPEN | wxFD_MULTIPLE, this);
    if (paths.empty())
        return;
    if (paths.size() > 10) {
        ShellMessageBox(wxGetTranslation("Too many images.\n\nUse Batch -> Load."), Caption(wxID_OPEN),
                        wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    for (const wxString& path : paths)
        if (!OpenInto(path))
            return;
}

bool CVYFrame::ReadVolumeFile(const wxString& path, const wxString& ext, QOR::CImg3D<unsigned char>* volume)
{
    if (ext.IsSameAs("im3", false))
        return volume->Open(path.wc_str());
    if (ext.IsSameAs("sw", false)) {
        wxBusyInfo busy(m_pVYApp->m_Text[kVYTextProcessing], this);
        return QOR::ImgReadSW(path.wc_str(), volume);
    }
    return false;
}

bool CVYFrame::OpenInto(const wxString& path)
{
    const wxFileName file(path);
    const wxString ext = file.GetExt();
    QOR::CImg3D<unsigned char> volume;
    QOR::CFltImg image;
    QOR::CDispMgr shapes;
    const bool isVolume = ext.IsSameAs("im3", false) || ext.IsSameAs("sw", false);
    bool read = false;
    CReadReport report;
    if (isVolume) {
        read = ReadVolumeFile(path, ext, &volume);
    } else if (ext.IsSameAs("shp", false)) {
        read = QOR::OpenSHP(path.wc_str(), &image, &shapes, false, nullptr);
    } else {
        read = image.Open(path.wc_str());
    }
    if (report.Log(read, m_pVYApp->m_Text[kVYTextFailedOpen], path))
        m_pApp->ShowLogWindow();
    if (!read)
        return true;
    CVYFrame* frame = ReceivingFrame();
    if (!frame)
        return false;
    frame->m_bSliceTitle = false;
    frame->SetTitle(file.GetName());
    if (isVolume) {
        frame->m_Img3D.Swap(volume);
        frame->m_nSlice = 0;
        frame->SetNormalizedDisplay(0, 255);
        frame->UpdateDisp(true, 3);
    } else {
        frame->m_FltImg.Swap(image);
        frame->m_Input.Reset();
        frame->m_DispMgr.Swap(shapes);
        frame->UpdateDisp(true, 0);
    }
    frame->MarkSaved();
    return true;
}

void CVYFrame::OnFileSave(wxCommandEvent& event)
{
    SaveDocument(Caption(event.GetId()));
}

bool CVYFrame::SaveDocument(const wxString& caption)
{
    if (m_FltImg.IsEmpty() && m_DispMgr.GetCount() == 0)
        return false;
    const bool image = !m_FltImg.IsEmpty();
    const wxArrayString answer =
        image ? VYGetFiles(wxGetTranslation("Save float image"), GetTitle() + ".flt",
                           wxGetTranslation("Float image (*.flt)|*.flt|All files (*)|*"), wxFD_SAVE, this)
              : VYGetFiles(wxGetTranslation("Save shape file"), GetTitle() + ".shp",
                           wxGetTranslation("Shape file (*.shp)|*.shp|All files (*)|*"), wxFD_SAVE, this);
    if (answer.empty() || answer[0].empty())
        return false;
    wxFileName imageFile(answer[0]);
    imageFile.SetExt("flt");
    wxFileName shapeFile(answer[0]);
    shapeFile.SetExt("shp");
    // Every file the save writes is asked for, the derived ones too.
    std::vector<wxString> written;
    if (image)
        written.push_back(imageFile.GetFullPath());
    if (m_DispMgr.GetCount() > 0)
        written.push_back(shapeFile.GetFullPath());
    if (!MayReplace(written, caption, this))
        return false;
    if (!SaveReplacing(shapeFile, image ? imageFile.GetFullName() : wxString(), &m_FltImg, &m_DispMgr)) {
        ShellMessageBox(wxGetTranslation("Failed to save: ") + written.back(), caption, wxOK | wxICON_ERROR, this);
        return false;
    }
    m_bSliceTitle = false;
    SetTitle(imageFile.GetName());
    MarkSaved();
    return true;
}

void CVYFrame::OnFileExport(wxCommandEvent& event)
{
    const int id = event.GetId();
    const SExportKind* kind = nullptr;
    for (const SExportKind& k : kExportKinds)
        if (k.id == id)
            kind = &k;
    if (!kind)
        return;
    const wxString label = Caption(id);
    wxString name = GetTitle();
    if (id == 6029)
        name += wxString::Format("_%d_%d", m_FltImg.Width(), m_FltImg.Height());
    else if (id == 6038)
        name += wxString::Format("_%d_%d_%d", m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth());

    QOR::CToken thickness;
    if (id == 6021) {
        const long quality = VYGetNumber(wxGetTranslation("Enter JPEG quality (0 ~ 100)."), wxGetTranslation("Quality"),
                                         wxGetTranslation("JPEG qualtiy"), 75, 0, 100, this);
        if (quality < 0)
            return;
        m_FltImg.SetJPEGQuality(static_cast<int>(quality));
    } else if (id == 6023) {
        const wxString answer = VYGetText(wxGetTranslation("Enter a thickness.\n"), label, "10", this);
        if (answer.empty())
            return;
        thickness.AddToken(std::string(answer.utf8_str()));
    }
    const wxArrayString answer =
        VYGetFiles(wxGetTranslation("Export image"), name + "." + kind->ext,
                   wxGetTranslation(kind->wildcard) + "|" + wxGetTranslation("All files (*)|*"),
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (answer.empty() || answer[0].empty())
        return;
    wxFileName file(answer[0]);
    file.SetExt(kind->ext);
    const wxString path = file.GetFullPath();

    switch (id) {
    case 6019: m_DispMgr.SaveDXF(path.wc_str()); return;
    case 6020: QOR::SaveEPS(path.wc_str(), &m_FltImg, &m_DispMgr); return;
    case 6023: m_DispMgr.SaveSTL(path.wc_str(), thickness.ToDouble(0, 0)); return;
    case 6024: m_DispMgr.SaveSVG(path.wc_str()); return;
    case 6028: m_FltImg.Save(path.wc_str()); return;
    case 6037: m_Img3D.Save(path.wc_str()); return;
    case 6038:
        QOR::ImgSaveRaw3D<unsigned char>(m_Img3D.Ptr(), m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth(),
                                         QOR::CCube<int>(0, 0, 0, m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth()),
                                         path.wc_str());
        return;
    case 6029: {
        wxArrayString types;
        for (const char* type : {wxTRANSLATE("1-byte unsigned integer"), wxTRANSLATE("1-byte signed integer"),
                                 wxTRANSLATE("2-byte unsigned integer"), wxTRANSLATE("2-byte signed integer"),
                                 wxTRANSLATE("4-byte unsigned integer"), wxTRANSLATE("4-byte signed integer"),
                                 wxTRANSLATE("4-byte float"), wxTRANSLATE("8-byte double")})
            types.Add(wxGetTranslation(type));
        const int chosen = ShellChoice(wxGetTranslation("Select raw data type"), wxGetTranslation("Export raw data"),
                                       types, 0, this);
        const wchar_t* out = path.wc_str();
        switch (chosen) {
        case 0: SaveRawAs<unsigned char>(m_FltImg, out); break;
        case 1: SaveRawAs<signed char>(m_FltImg, out); break;
        case 2: SaveRawAs<unsigned short>(m_FltImg, out); break;
        case 3: SaveRawAs<short>(m_FltImg, out); break;
        case 4: SaveRawAs<unsigned int>(m_FltImg, out); break;
        case 5: SaveRawAs<int>(m_FltImg, out); break;
        case 6:
            QOR::ImgSaveRaw<float>(m_FltImg.Data(), m_FltImg.Width(), m_FltImg.Height(),
                                   QOR::CRect<int>(0, 0, m_FltImg.Width(), m_FltImg.Height()), out);
            break;
        case 7: SaveRawAs<double>(m_FltImg, out); break;
        default: break;
        }
        return;
    }
    default:
        break;
    }
    // Pictures and typed raw images, with a shape file beside them when there are shapes.
    wxFileName shapeFile(file);
    shapeFile.SetExt("shp");
    // An image shown through a built-in table goes out as an 8-bit palettised BMP.
    const int table = m_FltImg.GetColorTable();
    const bool palette = id == 6017 && table >= 0 && table <= 13;
    const bool saved = SaveReplacing(shapeFile, file.GetFullName(), &m_FltImg, &m_DispMgr, [&](const wxString& written) {
        return !palette || m_FltImg.SaveBmp256(written.wc_str());
    });
    if (!saved)
        ShellMessageBox(wxGetTranslation("Failed to export image."),
                        MenuTextPlain(m_pVYApp->m_Text[kVYTextExportMenu]), wxOK | wxICON_ERROR, this);
}
