#include "DispToolkitWx.h"

#include "Display/DispToolkit.h"
#include "Mesh/Picture.h"
#include "PictureLoader.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <memory>
#include <optional>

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

class CWxDispToolkit : public QOR::CDispToolkit {
public:
    bool LoadPicture(const wchar_t* path, QOR::SDispPicture* picture, bool quiet) override
    {
        // A small file announcing a huge picture is refused before any pixel is allocated.
        long long width = 0, height = 0;
        if (PeekPictureSize(path, &width, &height) &&
            (width <= 0 || height <= 0 || width * height > QOR::kMaxPicturePixels))
            return false;
        std::optional<wxLogNull> silence;
        if (quiet)
            silence.emplace();
        wxImage image;
        if (!image.LoadFile(wxString(path), wxBITMAP_TYPE_ANY, -1))
            return false;
        return ImageToPicture(image, picture);
    }

    bool SavePicture(const wchar_t* path, const QOR::SDispPicture& picture) override
    {
        wxImage image = PictureToImage(picture);
        return image.IsOk() && image.SaveFile(wxString(path));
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
