/*
 * Checks texture files on disk and passes them to one program-wide loader function, which has to
 * be installed before any picture can load.
 */
#include "Mesh/Picture.h"

#include <string>
#include <sys/stat.h>

#include "Foundation/SmallFunctions.h"

namespace QOR {

namespace {
PictureLoader g_pictureLoader = nullptr;
}

void SetPictureLoader(PictureLoader loader)
{
    g_pictureLoader = loader;
}

PictureLoader GetPictureLoader()
{
    return g_pictureLoader;
}

bool IsRegularFile(const wchar_t* path, long long* bytes)
{
    std::string name;
    if (!WidePathToNarrow(path, &name)) return false;
    struct stat st;
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (bytes) *bytes = static_cast<long long>(st.st_size);
    return true;
}

bool LoadPicture(const wchar_t* path, SPicture* picture)
{
    picture->Clear();
    long long bytes = 0;
    if (!g_pictureLoader || !IsRegularFile(path, &bytes) || bytes > kMaxPictureFileBytes) return false;
    // The loader fills a local picture that is swapped in only after the pixel count and the
    // buffer size have been checked, so a failed load leaves *picture empty.
    SPicture loaded;
    if (!g_pictureLoader(path, &loaded) || static_cast<long long>(loaded.width) * loaded.height > kMaxPicturePixels ||
        !loaded.IsOk())
        return false;
    std::swap(*picture, loaded);
    return true;
}

}  // namespace QOR
