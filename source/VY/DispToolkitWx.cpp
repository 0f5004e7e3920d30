#include "DispToolkitWx.h"

#include "Display/DispToolkit.h"
#include "Display/PictureFile.h"
#include "Display/PngFile.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"
#include "PictureLoader.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <png.h>
#include <tiff.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class CWxDispBitmap : public QOR::CDispBitmap {
public:
    explicit CWxDispBitmap(const wxBitmap& b) : bitmap(b) {}
    int Width() const override { return bitmap.GetWidth(); }
    int Height() const override { return bitmap.GetHeight(); }
    wxBitmap bitmap;
};

bool ImageToPicture(const wxImage& image, QOR::SDispPicture* picture)
{
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
    QOR::SDispPicture out;
    out.width = image.GetWidth();
    out.height = image.GetHeight();
    out.rgb.assign(image.GetData(), image.GetData() + pixels * 3);
    if (image.HasAlpha())
        out.alpha.assign(image.GetAlpha(), image.GetAlpha() + pixels);
    if (image.HasMask()) {
        out.hasMask = true;
        out.maskColor = QOR::SColor(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
    }
    std::swap(*picture, out);
    return true;
}

wxImage PictureToImage(const QOR::SDispPicture& picture)
{
    wxImage image(picture.width, picture.height, false);
    if (!image.IsOk())
        return image;
    std::copy(picture.rgb.begin(), picture.rgb.end(), image.GetData());
    if (!picture.alpha.empty()) {
        image.SetAlpha();
        std::copy(picture.alpha.begin(), picture.alpha.end(), image.GetAlpha());
    }
    if (picture.hasMask)
        image.SetMaskColour(picture.maskColor.r, picture.maskColor.g, picture.maskColor.b);
    if (picture.jpegQuality >= 0)
        image.SetOption(wxIMAGE_OPTION_QUALITY, picture.jpegQuality);
    return image;
}

// True when every pixel is grey (red, green and blue equal).
bool IsGreyPicture(const QOR::SDispPicture& picture)
{
    const unsigned char* p = picture.rgb.data();
    const size_t pixels = picture.rgb.size() / 3;
    // Branch-free over a row's worth of pixels at a time, so a colour picture is told quickly.
    constexpr size_t kRun = 4096;
    for (size_t first = 0; first < pixels; first += kRun) {
        const size_t last = std::min(pixels, first + kRun);
        unsigned difference = 0;
        for (size_t i = first; i < last; ++i)
            difference |= unsigned(p[3 * i] ^ p[3 * i + 1]) | unsigned(p[3 * i] ^ p[3 * i + 2]);
        if (difference != 0)
            return false;
    }
    return true;
}

// PNG is written with the fast settings imaging libraries use for it (zlib's fastest level on
// rows through the Sub filter, matched as runs): about a tenth of the time of the default level,
// for files a sixth larger than it makes. A grey picture is written with one sample a pixel
// where the format has grey (PNG; BMP through a grey palette; TIFF as 8-bit grey, but for a
// picture with an alpha plane, which the toolkit writes beside colour only; PNM as PGM, see
// SavePgmDirectly), a third of the data to compress or write; it reads back as the same red,
// green and blue. JPEG stays colour: the toolkit's writer knows no grey.
void SetWriterOptions(const wchar_t* path, const QOR::SDispPicture& picture, wxImage* image)
{
    const wxString ext = wxFileName(wxString(path)).GetExt().Lower();
    if (ext == wxT("png")) {
        image->SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, Z_BEST_SPEED);
        image->SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_STRATEGY, Z_RLE);
        image->SetOption(wxIMAGE_OPTION_PNG_FILTER, PNG_FILTER_SUB);
        if (IsGreyPicture(picture))
            image->SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_GREY_RED);
    } else if (ext == wxT("bmp") && IsGreyPicture(picture)) {
        image->SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_8BPP_RED);
    } else if ((ext == wxT("tif") || ext == wxT("tiff")) && picture.alpha.empty() && IsGreyPicture(picture)) {
        image->SetOption(wxIMAGE_OPTION_TIFF_SAMPLESPERPIXEL, 1);
        image->SetOption(wxIMAGE_OPTION_TIFF_BITSPERSAMPLE, 8);
        image->SetOption(wxIMAGE_OPTION_TIFF_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    }
}

// The toolkit writes every PNM file as PPM (three samples a pixel); a grey picture is written
// here as binary PGM, one sample a pixel, which the toolkit reads back as the same red, green
// and blue. The PNM family keeps neither transparency nor a mask colour, so those are dropped as
// the toolkit drops them. Empty when the picture is not for this writer.
std::optional<bool> SavePgmDirectly(const wchar_t* path, const QOR::SDispPicture& picture)
{
    if (wxFileName(wxString(path)).GetExt().Lower() != wxT("pnm") || !picture.IsOk() || !IsGreyPicture(picture))
        return std::nullopt;
    QOR::CFileReplace file;
    if (!file.Begin(path, "CFltImg::Save"))
        return false;
    const int w = picture.width;
    const std::string head = "P5\n" + std::to_string(w) + " " + std::to_string(picture.height) + "\n255\n";
    bool written = file.Write(head.data(), head.size());
    std::vector<unsigned char> grey(static_cast<size_t>(w));
    for (int y = 0; y < picture.height && written; ++y) {
        const unsigned char* row = picture.rgb.data() + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x)
            grey[size_t(x)] = row[3 * x];
        written = file.Write(grey.data(), grey.size());
    }
    return file.Commit();
}

// A PNG picture without transparency goes through libpng itself, with the same settings and
// the same samples the toolkit's writer would write, but without copying the picture into the
// toolkit's image first. Pictures with an alpha plane or a mask colour stay with the toolkit,
// which writes the mask as transparency. Empty when the picture is not for this writer.
std::optional<bool> SavePngDirectly(const wchar_t* path, const QOR::SDispPicture& picture)
{
    if (!picture.alpha.empty() || picture.hasMask || wxFileName(wxString(path)).GetExt().Lower() != wxT("png"))
        return std::nullopt;
    const int w = picture.width;
    const unsigned char* rgb = picture.rgb.data();
    if (!IsGreyPicture(picture))
        return QOR::WritePng(path, w, picture.height, 3, [rgb, w](int y) { return rgb + size_t(y) * size_t(w) * 3; });
    std::vector<unsigned char> grey(static_cast<size_t>(w));
    return QOR::WritePng(path, w, picture.height, 1, [rgb, w, &grey](int y) {
        const unsigned char* row = rgb + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x)
            grey[size_t(x)] = row[3 * x];
        return grey.data();
    });
}

class CWxDispToolkit : public QOR::CDispToolkit {
public:
    bool LoadPicture(const wchar_t* path, QOR::SDispPicture* picture, bool quiet) override
    {
        // PNM, bit-field BMP and tiled TIFF through the library's own readers (bad_alloc goes
        // to the caller, as the toolkit's own failure to allocate does not).
        QOR::SPictureSamples own;
        const QOR::EPictureRead read = QOR::ReadOwnPicture(path, &own, false);
        if (read == QOR::EPictureRead::Read) {
            *picture = QOR::SamplesToPicture(own);
            return true;
        }
        if (read == QOR::EPictureRead::Failed)
            return false;
        // A small file announcing a picture larger than the memory holds, or whose colour and
        // the window's plane pass the read budget, is refused before any pixel is allocated.
        long long width = 0, height = 0;
        if (PeekPictureSize(path, &width, &height) &&
            (!QOR::PictureFitsMemory(width, height) || !QOR::PictureFitsBudget(width, height, 3))) {
            if (width > 0 && height > 0)
                QOR::ReportError("LoadPicture", QOR_UI_TEXT("The picture is too large: %s"), {QOR::PathText(path)});
            return false;
        }
        std::optional<wxLogNull> silence;
        if (quiet)
            silence.emplace();
        wxImage image;
        CPictureAssertGuard guard;
        const bool loaded = image.LoadFile(wxString(path), wxBITMAP_TYPE_ANY, -1);
        if (guard.Asserted()) {
            QOR::ReportError("LoadPicture", "The picture file is damaged: " + QOR::PathText(path));
            return false;
        }
        return loaded && ImageToPicture(image, picture);
    }

    bool SavePicture(const wchar_t* path, const QOR::SDispPicture& picture) override
    {
        if (const std::optional<bool> saved = SavePngDirectly(path, picture))
            return *saved;
        if (const std::optional<bool> saved = SavePgmDirectly(path, picture))
            return *saved;
        const wxString ext = wxFileName(wxString(path)).GetExt().Lower();
        const wxImageHandler* handler = ext.empty() ? nullptr : wxImage::FindHandler(ext, wxBITMAP_TYPE_ANY);
        if (!handler) {
            QOR::ReportError("CFltImg::Save", "File extension not supported: " + QOR::PathText(path));
            return false;
        }
        wxImage image = PictureToImage(picture);
        if (image.IsOk())
            SetWriterOptions(path, picture, &image);
        return SavePictureFile(image, wxString(path), handler->GetType(), "CFltImg::Save");
    }

    bool GetClipboardPicture(QOR::SDispPicture* picture) override
    {
        if (!wxTheClipboard->IsSupported(wxDF_BITMAP) || !wxTheClipboard->Open())
            return false;
        wxBitmapDataObject data;
        const bool got = wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        if (!got || !data.GetBitmap().IsOk())
            return false;
        wxImage image = data.GetBitmap().ConvertToImage();
        if (image.HasAlpha())
            image.ClearAlpha();
        return ImageToPicture(image, picture);
    }

    bool SetClipboardPicture(const QOR::SDispPicture& picture) override
    {
        if (!wxTheClipboard->Open())
            return false;
        wxImage image = PictureToImage(picture);
        bool ok = false;
        if (image.IsOk()) {
            wxBitmap bitmap(image, -1);
            ok = bitmap.IsOk() && wxTheClipboard->SetData(new wxBitmapDataObject(bitmap));
            if (ok)
                wxTheClipboard->Flush();
        }
        wxTheClipboard->Close();
        return ok;
    }

    std::shared_ptr<QOR::CDispBitmap> MakeBitmap(const QOR::SDispPicture& picture) override
    {
        wxImage image = PictureToImage(picture);
        if (!image.IsOk())
            return nullptr;
        wxBitmap bitmap(image, -1, 1.0);
        if (!bitmap.IsOk())
            return nullptr;
        return std::make_shared<CWxDispBitmap>(bitmap);
    }

    void DrawBitmap(wxDC* dc, const QOR::CDispBitmap& bitmap, int x, int y, bool useMask) override
    {
        if (dc)
            dc->DrawBitmap(static_cast<const CWxDispBitmap&>(bitmap).bitmap, x, y, useMask);
    }
};

}  // namespace

void InstallDispToolkit()
{
    static CWxDispToolkit toolkit;
    QOR::SetDispToolkit(&toolkit);
}
