/*
 * Holds the one toolkit pointer the process shares, unlocked and not owned, and builds picture
 * saving and scaling around it. Saving needs a toolkit installed first; scaling works on memory
 * alone and needs none.
 */
#include "Display/DispToolkit.h"

#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"

#include <new>

namespace QOR {

namespace {
CDispToolkit* g_toolkit = nullptr;
}

SDispPicture::SDispPicture(int w, int h)
{
    // A size of zero or less leaves a 0 x 0 picture, for which IsOk is false.
    if (w <= 0 || h <= 0)
        return;
    rgb.assign(size_t(w) * size_t(h) * 3, 0);
    width = w;
    height = h;
}

void SetDispToolkit(CDispToolkit* toolkit) { g_toolkit = toolkit; }

CDispToolkit* GetDispToolkit() { return g_toolkit; }

bool SaveDispPicture(const wchar_t* path, const SDispPicture& picture, const char* function)
{
    if (!g_toolkit) {
        ReportError(function, "No picture writer is installed: " + PathText(path));
        return false;
    }
    CFileReplace file;
    if (!file.Begin(path, function))
        return false;
    if (!g_toolkit->SavePicture(file.TempPath().c_str(), picture))
        file.Fail();
    return file.Commit();
}

SDispPicture ScalePicture(const SDispPicture& picture, int w, int h)
{
    SDispPicture out(w, h);
    out.hasMask = picture.hasMask;
    out.maskColor = picture.maskColor;
    // An invalid source gives a black picture of the requested size, not an empty one.
    if (!out.IsOk() || !picture.IsOk())
        return out;
    std::vector<int> column(static_cast<size_t>(w));
    // Widened so the product cannot overflow int; j < w keeps the index below picture.width.
    // Scaling 5 columns to 3 reads columns 0, 1 and 3.
    for (int j = 0; j < w; ++j)
        column[size_t(j)] = int((long long)j * picture.width / w);
    for (int i = 0; i < h; ++i) {
        const int sy = int((long long)i * picture.height / h);
        const unsigned char* src = picture.rgb.data() + size_t(sy) * size_t(picture.width) * 3;
        unsigned char* dst = out.rgb.data() + size_t(i) * size_t(w) * 3;
        for (int j = 0; j < w; ++j) {
            const unsigned char* p = src + size_t(column[size_t(j)]) * 3;
            dst[3 * j] = p[0];
            dst[3 * j + 1] = p[1];
            dst[3 * j + 2] = p[2];
        }
    }
    return out;
}

}  // namespace QOR
