/*
 * Loads and stores image files made of a 48-byte header and raw pixels. The reader trusts no
 * header field until the real file length and the recomputed pixel size agree with it, and it
 * fills local buffers first, so its two outputs change together at the very end. The writer hands
 * header and pixels to a CFileReplace and returns the result of its Commit. Both are templates
 * defined here, so the instantiations at the end decide which element types link.
 */
#include "Image/RawImageFile.h"

#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Image/ImgFileIO.h"

#include <limits>
#include <new>

namespace QOR {

namespace {

constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// The 32-bit product the data-bytes field holds (modulo 2^32, read as signed).
int32_t Wrapped32(int64_t v)
{
    // For example 3200000000 bytes (20000 x 20000 doubles) become -1094967296, a value the reader
    // refuses as a negative size.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// The product of the header's extents modulo 2^64: its low 32 bits are those of the true
// product, however large the extents a file claims.
int64_t WrappedProduct(uint64_t w, uint64_t h, uint64_t d, uint64_t elemSize)
{
    // Unsigned arithmetic makes the overflow well defined; the same product in signed integers
    // would be undefined behaviour.
    return static_cast<int64_t>(w * h * d * elemSize);
}

}  // namespace

int64_t CheckedElementCount(int w, int h, int d)
{
    if (w < 0 || h < 0 || d < 0)
        throw std::bad_alloc();
    // Testing w * h before multiplying by d keeps both products inside 64 bits. 65536 x 32768 is
    // 2^31, one above the limit, and throws whatever d is, even 0.
    const int64_t wh = int64_t(w) * h;
    if (wh > kMaxInt32)
        throw std::bad_alloc();
    const int64_t count = wh * d;
    if (count > kMaxInt32)
        throw std::bad_alloc();
    return count;
}

void SetImageExtents(SImgHeader* header, int elemSize, int w, int h, int d)
{
    header->nHeaderSize = 48;
    header->nElemSize = elemSize;
    header->nWidth = w;
    header->nHeight = h;
    header->nDepth = d;
    // The 64-bit product cannot overflow for extents that have passed CheckedElementCount.
    header->nDataBytes = Wrapped32(int64_t(elemSize) * w * h * d);
}

template <class T>
bool ReadRawImageFile(const char* who, const wchar_t* path, bool volume, SImgHeader* header,
                      std::vector<T>* pixels)
{
    std::ifstream in;
    if (!OpenImageFileRead(who, path, in, true))
        return false;
    const int64_t length = ImageFileLength(in);
    SImgHeader fileHeader;
    if (length < int64_t(sizeof(SImgHeader))) {
        ReportError(who, QOR_UI_TEXT("File length error: %s"), {PathText(path)});
        return false;
    }
    if (!ReadImageBytes(who, path, in, &fileHeader, sizeof(SImgHeader)))
        return false;
    const int64_t headerSize = fileHeader.nHeaderSize;
    const int64_t dataBytes = fileHeader.nDataBytes;
    // The sum is taken in 64 bits, so two large header fields cannot wrap round to the real
    // length.
    if (headerSize < int64_t(sizeof(SImgHeader)) || dataBytes < 0 || length != headerSize + dataBytes) {
        ReportError(who, QOR_UI_TEXT("File length error: %s"), {PathText(path)});
        return false;
    }
    const int w = fileHeader.nWidth, h = fileHeader.nHeight, d = fileHeader.nDepth;
    // A 2D read takes one plane, yet the file's depth must still be positive to pass the next
    // test.
    const int planes = volume ? d : 1;
    const int64_t elemSize = int64_t(sizeof(T));
    if (fileHeader.nElemSize != elemSize || w <= 0 || h <= 0 || d <= 0 ||
        fileHeader.nDataBytes != Wrapped32(WrappedProduct(w, h, planes, elemSize))) {
        ReportError(who, QOR_UI_TEXT("Image data error: %s"), {PathText(path)});
        return false;
    }
    int64_t count = 0;
    try {
        count = CheckedElementCount(w, h, planes);
    } catch (const std::bad_alloc&) {
        ReportError(who, "Insufficient memory.");
        return false;
    }
    // The 32-bit check above can be fooled by a wrapped product; the true size must match.
    if (count * elemSize != dataBytes) {
        ReportError(who, QOR_UI_TEXT("Image data error: %s"), {PathText(path)});
        return false;
    }
    std::vector<T> data;
    try {
        data.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        ReportError(who, "Insufficient memory.");
        return false;
    }
    // A header longer than 48 bytes has its extra bytes skipped.
    in.seekg(std::streamoff(headerSize), std::ios::beg);
    if (!ReadImageBytes(who, path, in, data.data(), dataBytes))
        return false;
    // After a 2D read the copied header keeps the file's own depth, while the other branch stores
    // depth 1 and leaves the caller's spacings.
    if (headerSize == int64_t(sizeof(SImgHeader)))
        *header = fileHeader;
    else
        SetImageExtents(header, int(elemSize), w, h, planes);
    pixels->swap(data);
    return true;
}

template <class T>
bool WriteRawImageFile(const char* who, const wchar_t* path, const SImgHeader& header,
                       const std::vector<T>& pixels)
{
    if (pixels.empty())
        return false;
    // The header is not compared with the pixel count; the caller must have set its extents to
    // match.
    const int64_t bytes = int64_t(pixels.size()) * int64_t(sizeof(T));
    if (bytes > kMaxInt32) {
        // The header could not describe the data; such a file would never open again.
        ReportError(who, QOR_UI_TEXT("Image too large for the file format: %s"), {PathText(path)});
        return false;
    }
    CFileReplace file;
    if (!file.Begin(path, who))
        return false;
    WriteImageBytes(file, &header, sizeof(SImgHeader));
    WriteImageBytes(file, pixels.data(), bytes);
    return file.Commit();
}

#define QOR_RAW_IMAGE_FILE(T)                                                                          \
    template bool ReadRawImageFile<T>(const char*, const wchar_t*, bool, SImgHeader*, std::vector<T>*); \
    template bool WriteRawImageFile<T>(const char*, const wchar_t*, const SImgHeader&, const std::vector<T>&);

// A new element type needs its own line here, or its callers fail to link.
QOR_RAW_IMAGE_FILE(signed char)
QOR_RAW_IMAGE_FILE(char)
QOR_RAW_IMAGE_FILE(unsigned char)
QOR_RAW_IMAGE_FILE(short)
QOR_RAW_IMAGE_FILE(unsigned short)
QOR_RAW_IMAGE_FILE(int)
QOR_RAW_IMAGE_FILE(unsigned int)
QOR_RAW_IMAGE_FILE(float)
QOR_RAW_IMAGE_FILE(double)
#undef QOR_RAW_IMAGE_FILE

}  // namespace QOR
