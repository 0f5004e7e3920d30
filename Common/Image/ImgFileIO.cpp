#include "Image/ImgFileIO.h"

#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

#include <ios>
#include <limits>

namespace QOR {

namespace {

// Stream calls take std::streamsize; large transfers go in pieces that surely fit.
constexpr int64_t kChunk = int64_t(1) << 30;

}  // namespace

bool OpenImageFileRead(const char* who, const wchar_t* path, std::ifstream& in, bool binary)
{
    if (!OpenFileStream(in, path, binary ? std::ios::in | std::ios::binary : std::ios::in)) {
        ReportError(who, QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    return true;
}

int64_t ImageFileLength(std::ifstream& in)
{
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || end < 0)
        return -1;
    return int64_t(end);
}

bool ReadImageBytes(const char* who, const wchar_t* path, std::ifstream& in, void* data, int64_t n)
{
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const std::streamsize part = std::streamsize(n < kChunk ? n : kChunk);
        in.read(p, part);
        if (in.gcount() != part) {
            ReportError(who, QOR_UI_TEXT("Failed to read: %s"), {PathText(path)});
            return false;
        }
        p += part;
        n -= part;
    }
    return true;
}

void WriteImageBytes(CFileReplace& file, const void* data, int64_t n)
{
    if (n > 0)
        file.Write(data, size_t(n));
}

}  // namespace QOR
