// The File menu of the VY window: New, Open, Save and Export.
#include <functional>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "Display/DispToolkit.h"
#include "Display/SwFile.h"
#include "Foundation/Report.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "ReadReport.h"
#include "Mesh/Cube.h"
#include "Image/ImgCopy.h"
#include "Image/RawFile.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTextIds.h"
#include "XAApp.h"

namespace {

// Each entry pairs a description with its patterns. Patterns are listed in lower and upper case
// because file dialogs on GTK match them case-sensitively. wxTRANSLATE only marks the text for the
// catalogue; the lookup happens in OnFileOpen, when the language is known, and not during static
// initialisation.
const char* const kOpenWildcard = wxTRANSLATE(
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.flt;*.FLT;*.gif;*.GIF;*.ico;*.ICO;*.im3;*.IM3;*.jpeg;*.JPEG;"
    "*.jpg;*.JPG;*.pcx;*.PCX;*.png;*.PNG;*.pbm;*.PBM;*.pgm;*.PGM;*.ppm;*.PPM;*.pnm;*.PNM;*.shp;*.SHP;*.sw;*.SW;"
    "*.tiff;*.TIFF;*.tif;*.TIF;*.xbm;*.XBM;*.xpm;*.XPM;*.u8;*.U8;*.s8;*.S8;*.u16;*.U16;*.s16;*.S16;*.u32;*.U32;"
    "*.s32;*.S32;*.dbl;*.DBL|Float image (*.flt)|*.flt;*.FLT|BMP image|*.bmp;*.BMP|JPEG image|*.jpeg;*.JPEG;"
    "*.jpg;*.JPG|PNG image|*.png;*.PNG|Image with shapes (*.shp)|*.shp;*.SHP|All files (*)|*");

// One entry of File > Export: extension and file-dialog wildcard.
struct SExportKind {
    // Identifies the entry. The extension can't, since the 2D and the 3D raw data entries share
    // "raw".
    int id;
    // Written without the dot: OfferedName adds its own, and wxFileName::SetExt expects none.
    const char* ext;
    // Holds only this kind's filter, still untranslated; OnFileExport translates it and appends
    // the "All files" filter.
    const char* wildcard;
};

// A menu id must have a row here to be exported: OnFileExport returns silently for an id it
// doesn't find. The extension is more than a suggestion. Kinds without a writer of their own end
// in CFltImg::Save, which is given only a path, so the extension is all that separates a PNG
// export from an XPM one.
const SExportKind kExportKinds[] = {
    {EVYCmd::FileExportBMP, "bmp", wxTRANSLATE("BMP image (*.bmp)|*.bmp")},
    {EVYCmd::FileExportICO, "ico", wxTRANSLATE("Windows icon (*.ico)|*.ico")},
    {EVYCmd::FileExportDXF, "dxf", wxTRANSLATE("AutoCAD DXF image (*.dxf)|*.dxf")},
    {EVYCmd::FileExportEPS, "eps", wxTRANSLATE("EPS image (*.eps)|*.eps")},
    {EVYCmd::FileExportJPEG, "jpg", wxTRANSLATE("JPEG image (*.jpg)|*.jpg")},
    {EVYCmd::FileExportPNG, "png", wxTRANSLATE("PNG image (*.png)|*.png")},
    {EVYCmd::FileExportSTL, "stl", wxTRANSLATE("STL file (*.stl)|*.stl")},
    {EVYCmd::FileExportSVG, "svg", wxTRANSLATE("SVG image (*.svg)|*.svg")},
    {EVYCmd::FileExportTIFFRGB24Bit, "tif", wxTRANSLATE("TIFF image (*.tif)|*.tif")},
    {EVYCmd::FileExportTIFFGray16Bit, "tiff", wxTRANSLATE("TIFF image (*.tiff)|*.tiff")},
    {EVYCmd::FileExportXPM, "xpm", wxTRANSLATE("XPM image (*.xpm)|*.xpm")},
    {EVYCmd::FileExportASCII, "asc", wxTRANSLATE("ASCII data (*.asc)|*.asc")},
    {EVYCmd::FileExportRawData, "raw", wxTRANSLATE("Raw data (*.raw)|*.raw")},
    {EVYCmd::FileExport1ByteUnsignedU8, "u8", wxTRANSLATE("1-byte unsigned data file (*.u8)|*.u8")},
    {EVYCmd::FileExport1ByteSignedS8, "s8", wxTRANSLATE("1-byte signed data file (*.s8)|*.s8")},
    {EVYCmd::FileExport2ByteUnsignedU16, "u16", wxTRANSLATE("2-byte unsigned data file (*.u16)|*.u16")},
    {EVYCmd::FileExport2ByteSignedS16, "s16", wxTRANSLATE("2-byte signed data file (*.s16)|*.s16")},
    {EVYCmd::FileExport4ByteUnsignedU32, "u32", wxTRANSLATE("4-byte unsigned data file (*.u32)|*.u32")},
    {EVYCmd::FileExport4ByteSignedS32, "s32", wxTRANSLATE("4-byte signed data file (*.s32)|*.s32")},
    {EVYCmd::FileExport8ByteFloatDbl, "dbl", wxTRANSLATE("8-byte double float data file (*.dbl)|*.dbl")},
    {EVYCmd::FileExport3DImage, "im3", wxTRANSLATE("3D image (*.im3)|*.im3")},
    {EVYCmd::FileExport3DRawData, "raw", wxTRANSLATE("3D raw data (*.raw)|*.raw")},
};

// The float image converted to T and written headerless.
template <class T>
bool SaveRawAs(const QOR::CFltImg& image, const wchar_t* path)
{
    // Source and target use the same full rectangle, so each pixel is converted in place without
    // scaling. The buffer size is multiplied as size_t because an int product can overflow: 50000
    // x 50000 pixels is 2,500,000,000, above the 2,147,483,647 a 32-bit int holds.
    const int w = image.Width(), h = image.Height();
    const QOR::CRect<int> all(0, 0, w, h);
    std::vector<T> buffer(size_t(w) * size_t(h));
    QOR::ImgCopy<float, T>(image.Data(), w, h, all, buffer.data(), w, h, all);
    return QOR::ImgSaveRaw<T>(buffer.data(), w, h, all, path);
}

// The name a save dialog offers: the window's title with the extension. An untitled window offers
// none: ".ext" alone is the name of a hidden file without extension, which would be saved as
// ".ext.ext".
wxString OfferedName(const wxString& title, const wxString& ext)
{
    return title.empty() ? wxString() : title + "." + ext;
}

// Both TIFF entries take a name the user typed with either TIFF extension: what they write is
// the entry's kind, not the extension's.
bool IsTiffExport(int id)
{
    return id == EVYCmd::FileExportTIFFRGB24Bit || id == EVYCmd::FileExportTIFFGray16Bit;
}

// Asks before replacing each existing file of the list; false when one may not be replaced.
bool MayReplace(const std::vector<wxString>& paths, const wxString& caption, wxWindow* parent)
{
    // Nothing is written here, so refusing the second file leaves the first one intact although
    // its replacement was already agreed to. Any answer but Yes counts as a refusal. Files that
    // don't exist yet are passed over without a question, and an empty list gives true.
    for (const wxString& path : paths)
        if (wxFileName::FileExists(path) &&
            ShellMessageBox(wxString::Format(wxGetTranslation("%s already exists.\n\nReplace it?"), path), caption,
                            wxYES_NO | wxICON_WARNING, parent) != wxYES)
            return false;
    return true;
}

}  // namespace

// Picks the window for newly read content: this one if it holds nothing, otherwise a new one. The
// volume is tested separately because IsEmpty doesn't look at it. When several files are opened at
// once, the first may land here, and the next then finds this window filled and gets its own. The
// result can be null when no window was created, so callers check it.
CVYFrame* CVYFrame::ReceivingFrame()
{
    if (IsEmpty() && m_Img3D.IsEmpty())
        return this;
    return m_pVYApp->CreateFrame(wxEmptyString, 0, 0, 0);
}

// Duplicates the window's image and drawing under the same title. The batch, the volume and the
// folder aren't carried over. MarkSaved isn't called on the copy, so its fingerprints remain those
// of the blank window it was built as, and a copy with content is compared against that state when
// it is closed.
void CVYFrame::OnFileNew(wxCommandEvent&)
{
    CVYFrame* frame = m_pVYApp->CreateFrame(GetTitle(), 0, 0, 0);
    if (!frame)
        return;
    frame->m_FltImg = m_FltImg;
    frame->m_DispMgr = m_DispMgr;
    // Mode 0 redraws what was just copied without loading a batch entry or slice over it.
    frame->UpdateDisp(true, 0);
}

void CVYFrame::OnFileOpen(wxCommandEvent&)
{
    const wxArrayString paths = VYGetFiles(wxGetTranslation("Open image"), wxEmptyString,
                                           wxGetTranslation(kOpenWildcard), wxFD_OPEN | wxFD_MULTIPLE, this);
    if (paths.empty())
        return;
    // Ten files are still opened; with eleven, the whole selection is turned down before any file
    // is read. The limit matters because each file may end up in a window of its own.
    if (paths.size() > 10) {
        ShellMessageBox(wxGetTranslation("Too many images.\n\nUse Batch -> Load."), Caption(wxID_OPEN),
                        wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    // OpenInto returns false only when no window could be had, which ends the loop. A file that
    // can't be read returns true, so the remaining files still get their turn.
    for (const wxString& path : paths)
        if (!OpenInto(path))
            return;
}

// Shared by File > Open and by dropped files. The reader is chosen by extension alone, ignoring
// case, so "SCAN.IM3" is read like "scan.im3". Both callers test for the two volume extensions
// first; any other extension leaves the volume untouched and gives false.
bool CVYFrame::ReadVolumeFile(const wxString& path, const wxString& ext, QOR::CImg3D<unsigned char>* volume)
{
    if (ext.IsSameAs("im3", false))
        return volume->Open(path.wc_str());
    if (ext.IsSameAs("sw", false)) {
        // The busy window is shown for as long as this object lives, that is, until the block ends
        // after the read.
        wxBusyInfo busy(m_pVYApp->m_Text[kVYTextProcessing], this);
        return QOR::ImgReadSW(path.wc_str(), volume);
    }
    return false;
}

// Reads the file into local objects first and looks for a window only once the read has succeeded.
// An unreadable file therefore changes no window and creates none. The result says whether the
// caller may go on to the next file, not whether this one was read.
bool CVYFrame::OpenInto(const wxString& path)
{
    const wxFileName file(path);
    const wxString ext = file.GetExt();
    QOR::CImg3D<unsigned char> volume;
    QOR::CFltImg image;
    QOR::CDispMgr shapes;
    const bool isVolume = ext.IsSameAs("im3", false) || ext.IsSameAs("sw", false);
    bool read = false;
    // The report object exists before the read begins and is asked after it. OnDropFiles and
    // ShowBatchEntry follow the same order.
    CReadReport report;
    if (isVolume) {
        read = ReadVolumeFile(path, ext, &volume);
    } else if (ext.IsSameAs("shp", false)) {
        // Of the three ways to read, this one alone also fills the shapes; a plain image leaves
        // them empty.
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
    // The new title has no slice part yet, so the flag is cleared before UpdateDisp runs. For a
    // volume, ShowSlice then extends this title, which is why title and flag are set first.
    frame->m_bSliceTitle = false;
    frame->SetTitle(file.GetName());
    frame->m_strFileFolder = file.GetPath();
    if (isVolume) {
        frame->m_Img3D.Swap(volume);
        frame->m_nSlice = 0;
        // Voxels are unsigned char, so fixed limits of 0 to 255 cover their whole range and show
        // all slices on one grey scale. Limits taken from each slice would make the brightness
        // jump while browsing.
        frame->SetNormalizedDisplay(0, 255);
        frame->UpdateDisp(true, 3);
    } else {
        frame->m_FltImg.Swap(image);
        // A pending shape input holds an index into the drawing, so it is dropped before the
        // drawing is exchanged.
        frame->m_Input.Reset();
        frame->m_DispMgr.Swap(shapes);
        frame->UpdateDisp(true, 0);
    }
    // Has to come after UpdateDisp: for a volume, the image is filled only there, by ShowSlice. An
    // earlier fingerprint would describe the previous image and make the window look changed.
    frame->MarkSaved();
    return true;
}

wxString CVYFrame::DocumentName() const
{
    // A batch entry is titled with its extension; its file's own name is what a save offers.
    const wxString title = GetTitle();
    // A batch entry shown as "cell.tif" gives "cell". A title set by other means stays whole:
    // "v1.2" would wrongly shrink to "v1" if the extension were always cut off.
    return !title.empty() && title == m_strEntryTitle ? wxFileName(title).GetName() : title;
}

void CVYFrame::OnFileSave(wxCommandEvent& event)
{
    SaveDocument(Caption(event.GetId()));
}

// Gives true only when the files have been written; ConfirmDiscard relies on this to decide
// whether the window may close. An image is written as .flt and a drawing as .shp, both under the
// one name the user picks. A window with neither, a cancelled dialog and a refused replacement all
// give false.
bool CVYFrame::SaveDocument(const wxString& caption)
{
    if (m_FltImg.IsEmpty() && m_DispMgr.GetCount() == 0)
        return false;
    const bool image = !m_FltImg.IsEmpty();
    // The dialog isn't asked for an overwrite prompt, since it would know only the typed name.
    // MayReplace asks for the names really written.
    const wxArrayString answer =
        image ? VYGetFiles(wxGetTranslation("Save float image"), OfferedName(DocumentName(), "flt"),
                           wxGetTranslation("Float image (*.flt)|*.flt|All files (*)|*"), wxFD_SAVE, this,
                           m_strFileFolder)
              : VYGetFiles(wxGetTranslation("Save shape file"), OfferedName(DocumentName(), "shp"),
                           wxGetTranslation("Shape file (*.shp)|*.shp|All files (*)|*"), wxFD_SAVE, this,
                           m_strFileFolder);
    if (answer.empty() || answer[0].empty())
        return false;
    // Both names derive from the answer by exchanging its extension: "cell.png" becomes "cell.flt"
    // and "cell.shp". Whatever follows the last dot counts as the extension, so "run.1" is saved
    // as "run.flt".
    wxFileName imageFile(answer[0]);
    imageFile.SetExt("flt");
    wxFileName shapeFile(answer[0]);
    shapeFile.SetExt("shp");
    // Every file the save writes is asked for, the derived ones too.
    std::vector<wxString> written;
    // The check at the top ensures that an image or a shape exists, so the list gets at least one
    // entry. The error message below depends on that when it takes written.front().
    if (image)
        written.push_back(imageFile.GetFullPath());
    if (m_DispMgr.GetCount() > 0)
        written.push_back(shapeFile.GetFullPath());
    if (!MayReplace(written, caption, this))
        return false;
    // The image and the shape file naming it replace their old files together or not at all.
    CSaveReport report;
    // The shape file is given the image's name without a folder; a null name tells SaveSHP that
    // there is no image.
    const wxString imageName = imageFile.GetFullName();
    if (!QOR::SaveSHP(shapeFile.GetFullPath().wc_str(), image ? imageName.wc_str() : nullptr, &m_FltImg,
                      &m_DispMgr)) {
        // The window stays unsaved, so closing it still asks.
        ShellMessageBox(report.Text(wxGetTranslation("Failed to save: "), written.front()), caption,
                        wxOK | wxICON_ERROR, this);
        return false;
    }
    // The title becomes the saved name without its extension, so the next save offers the same
    // name again. The slice flag goes with it, because the new title has no slice part.
    m_bSliceTitle = false;
    SetTitle(imageFile.GetName());
    m_strFileFolder = imageFile.GetPath();
    MarkSaved();
    return true;
}

// Looks up the kind, asks for what that kind needs, then for the path, and leaves the writing to
// ExportAs. Leaving any dialog without an answer ends the export quietly. MarkSaved isn't called:
// an export doesn't count as saving the document.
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
    wxString name = DocumentName();
    // Raw data carries no header, so the dimensions go into the offered name, where a later reader
    // can find them: a 640 x 480 image titled "cell" is offered as "cell_640_480.raw".
    if (id == EVYCmd::FileExportRawData)
        name += wxString::Format("_%d_%d", m_FltImg.Width(), m_FltImg.Height());
    else if (id == EVYCmd::FileExport3DRawData)
        name += wxString::Format("_%d_%d_%d", m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth());
    wxString title = wxGetTranslation("Export image");
    if (id == EVYCmd::FileExportSTL)
        // TRANSLATORS: title of the file dialog of File > Export > STL, which writes the drawing's
        // outlines as a solid.
        title = wxGetTranslation("Export STL file");

    // Filled for STL only. ExportAs ignores the thickness for the other kinds.
    QOR::CToken thickness;
    if (id == EVYCmd::FileExportJPEG) {
        // The allowed range starts at 0, so a negative result can't be a quality and means that no
        // number was given.
        const long quality = VYGetNumber(wxGetTranslation("Enter JPEG quality (0 ~ 100)."), wxGetTranslation("Quality"),
                                         wxGetTranslation("JPEG qualtiy"), 75, 0, 100, this);
        if (quality < 0)
            return;
        // Stored in the image because CFltImg::Save takes a path and no quality.
        m_FltImg.SetJPEGQuality(static_cast<int>(quality));
    } else if (id == EVYCmd::FileExportSTL) {
        const wxString answer = VYGetText(wxGetTranslation("Enter a thickness.\n"), label, "10", this);
        if (answer.empty())
            return;
        thickness.AddToken(std::string(answer.utf8_str()));
    }
    const wxArrayString answer =
        VYGetFiles(title, OfferedName(name, kind->ext),
                   wxGetTranslation(kind->wildcard) + "|" + wxGetTranslation("All files (*)|*"),
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this, m_strFileFolder);
    if (answer.empty() || answer[0].empty())
        return;
    wxFileName file(answer[0]);
    const wxString typed = file.GetExt().Lower();
    // The kind's extension replaces the typed one: a PNG export to "cell.jpg" is written as
    // "cell.png". Only the TIFF entries keep "tif" or "tiff" as typed, compared in lower case, so
    // "cell.TIF" stays as it is.
    if (!IsTiffExport(id) || (typed != "tif" && typed != "tiff"))
        file.SetExt(kind->ext);
    const wxString path = file.GetFullPath();
    CSaveReport report;
    if (!ExportAs(id, path, thickness.ToDouble(0, 0)))
        ShellMessageBox(wxGetTranslation("Failed to export image.") + "\n\n" +
                            report.Text(wxGetTranslation("Failed to save: "), path),
                        MenuTextPlain(m_pVYApp->m_Text[kVYTextExportMenu]), wxOK | wxICON_ERROR, this);
}

// The switch serves the kinds that have their own writer and returns straight from there. All
// others leave it through default and are written by the SaveSHP call at the end, together with
// the drawing.
bool CVYFrame::ExportAs(int id, const wxString& path, double thickness)
{
    const wchar_t* out = path.wc_str();
    switch (id) {
    case EVYCmd::FileExportDXF: return m_DispMgr.SaveDXF(out);
    case EVYCmd::FileExportEPS: return QOR::SaveEPS(out, &m_FltImg, &m_DispMgr);
    case EVYCmd::FileExportSTL: return m_DispMgr.SaveSTL(out, thickness);
    case EVYCmd::FileExportSVG: return m_DispMgr.SaveSVG(out);
    case EVYCmd::FileExportASCII: return m_FltImg.Save(out);
    case EVYCmd::FileExport3DImage: return m_Img3D.Save(out);
    case EVYCmd::FileExport3DRawData:
        return QOR::ImgSaveRaw3D<unsigned char>(m_Img3D.Ptr(), m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth(),
                                                QOR::CCube<int>(0, 0, 0, m_Img3D.Width(), m_Img3D.Height(),
                                                                m_Img3D.Depth()),
                                                out);
    case EVYCmd::FileExportRawData: {
        wxArrayString types;
        // The order of this list must match the case numbers below, since ShellChoice returns an
        // index: the third text, "2-byte unsigned integer", is index 2 and selects unsigned short.
        // Adding or moving a type means changing both places.
        for (const char* type : {wxTRANSLATE("1-byte unsigned integer"), wxTRANSLATE("1-byte signed integer"),
                                 wxTRANSLATE("2-byte unsigned integer"), wxTRANSLATE("2-byte signed integer"),
                                 wxTRANSLATE("4-byte unsigned integer"), wxTRANSLATE("4-byte signed integer"),
                                 wxTRANSLATE("4-byte float"), wxTRANSLATE("8-byte double")})
            types.Add(wxGetTranslation(type));
        const int chosen = ShellChoice(wxGetTranslation("Select raw data type"), wxGetTranslation("Export raw data"),
                                       types, 0, this);
        switch (chosen) {
        case 0: return SaveRawAs<unsigned char>(m_FltImg, out);
        case 1: return SaveRawAs<signed char>(m_FltImg, out);
        case 2: return SaveRawAs<unsigned short>(m_FltImg, out);
        case 3: return SaveRawAs<short>(m_FltImg, out);
        case 4: return SaveRawAs<unsigned int>(m_FltImg, out);
        case 5: return SaveRawAs<int>(m_FltImg, out);
        case 6:
            // The image already holds floats, so its data is written directly, without the
            // converted buffer SaveRawAs allocates.
            return QOR::ImgSaveRaw<float>(m_FltImg.Data(), m_FltImg.Width(), m_FltImg.Height(),
                                          QOR::CRect<int>(0, 0, m_FltImg.Width(), m_FltImg.Height()), out);
        case 7: return SaveRawAs<double>(m_FltImg, out);
        // True keeps OnFileExport from reporting a failure for an export the user gave up.
        default: return true;   // no type chosen: nothing to write
        }
    }
    default:
        break;
    }
    // Pictures and typed raw images, with a shape file beside them when there are shapes.
    wxFileName shapeFile(path);
    shapeFile.SetExt("shp");
    // An image shown through a built-in table goes out as an 8-bit palettised BMP.
    const int table = m_FltImg.GetColorTable();
    const bool palette = id == EVYCmd::FileExportBMP && table >= 0 && table <= 13;
    const wxString name = wxFileName(path).GetFullName();
    // The writer must use the path passed to it, not the outer one, because SaveSHP decides where
    // the picture goes. Its result tells SaveSHP whether the picture was written. The captures are
    // references to locals, so the lambda may be used only during this call.
    return QOR::SaveSHP(shapeFile.GetFullPath().wc_str(), name.wc_str(), &m_FltImg, &m_DispMgr,
                        [&](const wchar_t* written) {
                            if (palette)
                                return m_FltImg.SaveBmp256(written);
                            // The TIFF entries write their kind whatever TIFF extension the name has.
                            if (id == EVYCmd::FileExportTIFFGray16Bit)
                                return m_FltImg.SaveTIFF16(QOR::WideToUtf8(written).c_str());
                            if (id == EVYCmd::FileExportTIFFRGB24Bit) {
                                // A missing picture makes the writer return false before
                                // SaveDispPicture is reached.
                                const QOR::SDispPicture* picture = m_FltImg.GetwxImage();
                                return picture && QOR::SaveDispPicture(written, *picture, "CFltImg::Save");
                            }
                            return m_FltImg.Save(written);
                        });
}
