#include "Display/PictureFile.h"

#include "Display/BmpFile.h"
#include "Display/PnmFile.h"
#include "Display/TiffFile.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

namespace QOR {

namespace {

struct SPictureFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The toolkit's images count their bytes in int, four a pixel with alpha.
constexpr long long kMaxOpenPixels = INT_MAX / 4;

}  // namespace

bool PictureFitsMemory(long long width, long long height, long long maxPixels)
{
    if (width <= 0 || height <= 0 || width > kMaxOpenPixels || height > kMaxOpenPixels)
        return false;
    const long long pixels = width * height;
    const uint64_t memory = PhysicalMemoryBytes();
    return pixels <= kMaxOpenPixels && uint64_t(pixels) <= memory / uint64_t(kOpenBytesPerPixel) &&
           (maxPixels <= 0 || pixels <= maxPixels);
}

EPictureRead ReadOwnPicture(const wchar_t* path, SPictureSamples* samples, bool wideGrey, long long maxPixels)
{
    std::string name;
    if (!IsRegularFile(path) || !WidePathToNarrow(path, &name))
        return EPictureRead::NotHandled;
    unsigned char head[66] = {};
    size_t got = 0;
    {
        std::unique_ptr<std::FILE, SPictureFileCloser> file(std::fopen(name.c_str(), "rb"));
        if (!file)
            return EPictureRead::NotHandled;
        got = std::fread(head, 1, sizeof head, file.get());
    }
    if (IsPnmSignature(head, got))
        return ReadPnm(path, samples, wideGrey, maxPixels);
    if (IsBitFieldBmp(head, got))
        return ReadBitFieldBmp(path, samples, maxPixels);
    if (IsTiffSignature(head, got))
        return ReadTiledTiff(path, samples, wideGrey, maxPixels);
    return EPictureRead::NotHandled;
}

SDispPicture SamplesToPicture(const SPictureSamples& samples)
{
    SDispPicture picture(samples.width, samples.height);
    const size_t pixels = size_t(samples.width) * size_t(samples.height);
    unsigned char* rgb = picture.rgb.data();
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) {
            const size_t k = samples.channels == 3 ? 3 * i + size_t(c) : i;
            rgb[3 * i + size_t(c)] = samples.IsWide() ? (unsigned char)(samples.words[k] >> 8) : samples.bytes[k];
        }
    return picture;
}

}  // namespace QOR
