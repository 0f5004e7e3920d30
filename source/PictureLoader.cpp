#include "PictureLoader.h"

#include "Display/PictureFile.h"
#include "Figure/NebFile.h"
#include "Foundation/FileReplace.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <wx/image.h>
#include <wx/debug.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <new>

namespace {

std::mutex g_assertGuardMutex;
int g_assertGuards = 0;
wxAssertHandler_t g_outerAssertHandler = nullptr;
thread_local bool t_pictureAsserted = false;

void PictureAssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg)
{
    t_pictureAsserted = true;
    std::fprintf(stderr, "[LoadPicture] The toolkit's picture reader failed a check: %s (%s:%d, %s) %s\n",
                 cond.utf8_str().data(), file.utf8_str().data(), line, func.utf8_str().data(), msg.utf8_str().data());
}

uint32_t BigEndian(const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

uint32_t LittleEndian(const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

bool ReadExactly(std::ifstream& in, unsigned char* buffer, std::streamsize count)
{
    in.read(reinterpret_cast<char*>(buffer), count);
    return in.gcount() == count;
}

// Walks the JPEG markers up to the first start-of-frame, which holds the picture size.
bool PeekJpegSize(std::ifstream& in, long long* width, long long* height)
{
    in.seekg(2);
    unsigned char marker[4];
    for (int segments = 0; segments < 10000; ++segments) {
        if (!ReadExactly(in, marker, 2) || marker[0] != 0xFF)
            return false;
        const unsigned char type = marker[1];
        if (type == 0xFF) {  // fill byte before a marker
            in.seekg(-1, std::ios::cur);
            continue;
        }
        if (type == 0xD8 || (type >= 0xD0 && type <= 0xD7) || type == 0x01)
            continue;  // markers without a length
        if (!ReadExactly(in, marker + 2, 2))
            return false;
        const uint32_t length = BigEndian(marker + 2, 2);
        if (length < 2)
            return false;
        const bool startOfFrame = type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
        if (startOfFrame) {
            unsigned char frame[5];
            if (!ReadExactly(in, frame, 5))
                return false;
            *height = BigEndian(frame + 1, 2);
            *width = BigEndian(frame + 3, 2);
            return true;
        }
        in.seekg(length - 2, std::ios::cur);
    }
    return false;
}

bool LoadWithToolkit(const wchar_t* path, QOR::SPicture* picture)
{
    // PNM, bit-field BMP and tiled TIFF through the library's own readers; the toolkit never
    // sees them.
    QOR::SPictureSamples own;
    const QOR::EPictureRead read = QOR::ReadOwnPicture(path, &own, false, QOR::kMaxPicturePixels);
    if (read == QOR::EPictureRead::Failed)
        return false;
    if (read == QOR::EPictureRead::Read) {
        try {
            QOR::SDispPicture rgb = QOR::SamplesToPicture(own);
            picture->width = rgb.width;
            picture->height = rgb.height;
            picture->rgb.swap(rgb.rgb);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    long long declaredWidth = 0, declaredHeight = 0;
    if (PeekPictureSize(path, &declaredWidth, &declaredHeight) &&
        (declaredWidth <= 0 || declaredHeight <= 0 || declaredWidth * declaredHeight > QOR::kMaxPicturePixels))
        return false;
    wxImage image;
    {
        // A picture the handlers cannot decode is a failed load, not a modal warning.
        wxLogNull quiet;
        CPictureAssertGuard guard;
        if (!image.LoadFile(wxString(path)) || !image.IsOk() || guard.Asserted())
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

// Writes a figure's texture as PNG; the figure file then leaves out the "TexFile" line of a
// texture that could not be written.
bool SavePngWithToolkit(const wchar_t* path, const QOR::SPicture& picture)
{
    if (!picture.IsOk())
        return false;
    wxImage image(picture.width, picture.height, false);
    if (image.IsOk())
        std::copy(picture.rgb.begin(), picture.rgb.end(), image.GetData());
    return SavePictureFile(image, wxString(path), wxBITMAP_TYPE_PNG, "CNebFile::Save");
}

}  // namespace

CPictureAssertGuard::CPictureAssertGuard()
{
    t_pictureAsserted = false;
    const std::lock_guard<std::mutex> lock(g_assertGuardMutex);
    if (g_assertGuards++ == 0)
        g_outerAssertHandler = wxSetAssertHandler(&PictureAssertHandler);
}

CPictureAssertGuard::~CPictureAssertGuard()
{
    const std::lock_guard<std::mutex> lock(g_assertGuardMutex);
    if (--g_assertGuards == 0)
        wxSetAssertHandler(g_outerAssertHandler);
}

bool CPictureAssertGuard::Asserted() const { return t_pictureAsserted; }

bool SavePictureFile(const wxImage& image, const wxString& path, wxBitmapType type, const char* function)
{
    QOR::CFileReplace file;
    if (!file.Begin(path.wc_str(), function))
        return false;
    // The toolkit's writers see no write error (nor a short write) of their file: the picture is
    // encoded in memory and written here, where every write is checked.
    wxMemoryOutputStream encoded;
    bool ok = image.IsOk();
    if (ok) {
        // The toolkit's own box for a picture it cannot encode gives way to the failure line.
        wxLogNull quiet;
        if (type == wxBITMAP_TYPE_XPM) {
            // The XPM writer names its array after the file, as a save by the file's name does.
            wxImage named = image;
            named.SetOption(wxIMAGE_OPTION_FILENAME, path);
            ok = named.SaveFile(encoded, type);
        } else {
            ok = image.SaveFile(encoded, type);
        }
    }
    const size_t bytes = ok && encoded.IsOk() ? size_t(encoded.GetLength()) : 0;
    if (bytes == 0 || !file.Write(encoded.GetOutputStreamBuffer()->GetBufferStart(), bytes))
        file.Fail();
    return file.Commit();
}

bool PeekPictureSize(const wchar_t* path, long long* width, long long* height)
{
    std::ifstream in;
    if (!QOR::OpenFileStream(in, path, std::ios::binary))
        return false;
    unsigned char head[26] = {};
    in.read(reinterpret_cast<char*>(head), sizeof(head));
    const std::streamsize got = in.gcount();
    in.clear();
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 24 && std::equal(kPng, kPng + 8, head) && std::equal(head + 12, head + 16, "IHDR")) {
        *width = BigEndian(head + 16, 4);
        *height = BigEndian(head + 20, 4);
        return true;
    }
    if (got >= 10 && (std::equal(head, head + 6, "GIF87a") || std::equal(head, head + 6, "GIF89a"))) {
        *width = LittleEndian(head + 6, 2);
        *height = LittleEndian(head + 8, 2);
        return true;
    }
    if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        if (LittleEndian(head + 14, 4) == 12) {  // OS/2 header: 16-bit width and height
            *width = LittleEndian(head + 18, 2);
            *height = LittleEndian(head + 20, 2);
            return true;
        }
        *width = static_cast<int32_t>(LittleEndian(head + 18, 4));
        const int32_t rows = static_cast<int32_t>(LittleEndian(head + 22, 4));
        *height = rows < 0 ? -static_cast<long long>(rows) : rows;  // negative: rows top down
        return true;
    }
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return PeekJpegSize(in, width, height);
    return false;
}

void InstallPictureLoader()
{
    QOR::SetPictureLoader(&LoadWithToolkit);
    QOR::SetNebPictureSaver(&SavePngWithToolkit);
}
