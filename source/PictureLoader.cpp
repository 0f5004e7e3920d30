#include "PictureLoader.h"

#include "Foundation/Report.h"
#include "Mesh/Picture.h"

#include <wx/image.h>
#include <wx/log.h>

#include <cstring>

namespace {

bool LoadWithToolkit(const wchar_t* path, QOR::SPicture* picture)
{
    wxImage image;
    {
        // A picture the handlers cannot decode is a failed load, not a modal warning.
        wxLogNull quiet;
        if (!image.LoadFile(wxString(path)) || !image.IsOk())
            return false;
    }
    const long long pixels = static_cast<long long>(image.GetWidth()) * image.GetHeight();
    if (pixels <= 0 || pixels > QOR::kMaxPicturePixels)
        return false;
    picture->width = image.GetWidth();
    picture->height = image.GetHeight();
    picture->rgb.assign(image.GetData(), image.GetData() + pixels * 3);
    return true;
}

}  // namespace

void InstallPictureLoader()
{
    QOR::SetPictureLoader(&LoadWithToolkit);
}
