/*
 * Decides whether a picture is small enough to open, picks a reader from the file's first bytes,
 * and turns the samples into 8-bit RGB with optional alpha. The size checks share one byte
 * estimate, which is compared with the read budget. The vector helpers at the end allocate large
 * pixel buffers and ask for huge pages before those buffers are filled.
 */
#include "Display/PictureFile.h"

#include "Display/BmpFile.h"
#include "Display/PnmFile.h"
#include "Display/TiffFile.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace QOR {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct SPictureFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The toolkit's images count their bytes in int, four a pixel with alpha.
constexpr long long kMaxOpenPixels = INT_MAX / 4;
// The image window's float plane.
constexpr long long kPlaneBytesPerPixel = 4;

}  // namespace

bool PictureFitsMemory(long long width, long long height, long long maxPixels)
{
    // Bounding each side first keeps the product below within long long.
    if (width <= 0 || height <= 0 || width > kMaxOpenPixels || height > kMaxOpenPixels)
        return false;
    const long long pixels = width * height;
    const uint64_t memory = PhysicalMemoryBytes();
    // Dividing the memory size avoids overflow in a multiplication. A maxPixels of zero or less
    // means no caller limit. The budget is tested with one sample byte, so wider samples need
    // their own PictureFitsBudget call.
    return pixels <= kMaxOpenPixels && uint64_t(pixels) <= memory / uint64_t(kOpenBytesPerPixel) &&
           (maxPixels <= 0 || pixels <= maxPixels) && PictureFitsBudget(width, height, 1);
}

uint64_t PictureOpenBytes(long long width, long long height, long long sampleBytes, uint64_t buffers)
{
    // Three sample bytes count as seven per pixel once the float plane is added.
    return AddReadBytes(ReadBytes({width, height, sampleBytes + kPlaneBytesPerPixel}), buffers);
}

bool PictureFitsBudget(long long width, long long height, long long sampleBytes, uint64_t buffers)
{
    return FitsReadBudget(PictureOpenBytes(width, height, sampleBytes, buffers));
}

EPictureRead ReadOwnPicture(const wchar_t* path, SPictureSamples* samples, bool wideGrey, long long maxPixels)
{
    std::string name;
    // The file type is tested before opening, because fopen on a FIFO could block.
    if (!IsRegularFile(path) || !WidePathToNarrow(path, &name))
        return EPictureRead::NotHandled;
    unsigned char head[66] = {};
    size_t got = 0;
    {
        std::unique_ptr<std::FILE, SPictureFileCloser> file(std::fopen(name.c_str(), "rb"));
        if (!file)
            return EPictureRead::NotHandled;
        // A short file is not an error here: got tells the signature tests how many bytes are
        // real.
        got = std::fread(head, 1, sizeof head, file.get());
    }
    if (IsPnmSignature(head, got))
        return ReadPnm(path, samples, wideGrey, maxPixels);
    if (IsBitFieldBmp(head, got))
        return ReadBitFieldBmp(path, samples, maxPixels);
    if (IsPlainBmp(head, got))
        return ReadPlainBmp(path, samples, maxPixels);
    if (IsTiffSignature(head, got))
        return ReadTiff(path, samples, wideGrey, maxPixels);
    return EPictureRead::NotHandled;
}

SDispPicture SamplesToPicture(const SPictureSamples& samples)
{
    SDispPicture picture;
    picture.width = samples.width;
    picture.height = samples.height;
    const size_t pixels = size_t(samples.width) * size_t(samples.height);
    if (samples.channels == 3 && !samples.IsWide()) {
        picture.rgb = samples.bytes;
    } else {
        // Reserving first puts the huge page advice in place before resize writes zeros and
        // touches the pages.
        ReservePicture(&picture.rgb, 3 * pixels);
        picture.rgb.resize(3 * pixels);
        unsigned char* rgb = picture.rgb.data();
        for (size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) {
                // Without three channels, sample i is repeated for red, green and blue. Wide
                // samples keep their high byte, so 0x12FF becomes 0x12, without rounding.
                const size_t k = samples.channels == 3 ? 3 * i + size_t(c) : i;
                rgb[3 * i + size_t(c)] = samples.IsWide() ? (unsigned char)(samples.words[k] >> 8) : samples.bytes[k];
            }
    }
    picture.alpha = samples.alpha;
    return picture;
}

SDispPicture SamplesToPicture(SPictureSamples&& samples)
{
    // Grey or wide samples need conversion, so they take the copying overload and the source stays
    // intact.
    if (samples.channels != 3 || samples.IsWide())
        return SamplesToPicture(static_cast<const SPictureSamples&>(samples));
    SDispPicture picture;
    picture.width = samples.width;
    picture.height = samples.height;
    picture.rgb.swap(samples.bytes);
    picture.alpha.swap(samples.alpha);
    // Resetting the source keeps its dimensions from describing buffers it has given away.
    samples = SPictureSamples();
    return picture;
}

template <class T>
void ReservePicture(std::vector<T>* v, size_t count)
{
    v->reserve(count);
#if defined(MADV_HUGEPAGE)
    // Only the whole 2 MB pages inside the room; advice only, so a refusal changes nothing.
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const uintptr_t start = reinterpret_cast<uintptr_t>(v->data() + v->size());
    // Start rounds up and end rounds down: room from 0x300000 to 0x900000 gives 0x400000 to
    // 0x800000. Room without a whole huge page leaves end at or below begin, and is skipped.
    const uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(v->data()) + v->capacity() * sizeof(T)) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

template <class T>
void GrowPicture(std::vector<T>* v, size_t size, size_t full)
{
    if (size > v->capacity()) {
        std::vector<T> larger;
        // Capacity doubles but stops at full unless size itself is larger: capacity 100, size 120
        // and full 150 reserve 150. Old and new buffers coexist during the copy.
        ReservePicture(&larger, std::max(size, std::min(full, 2 * v->capacity())));
        larger.assign(v->begin(), v->end());
        v->swap(larger);
    }
    v->resize(size);
}

// The template bodies live here, so another element type used elsewhere needs its own
// instantiation.
template void ReservePicture<unsigned char>(std::vector<unsigned char>*, size_t);
template void ReservePicture<uint16_t>(std::vector<uint16_t>*, size_t);
template void ReservePicture<float>(std::vector<float>*, size_t);
template void GrowPicture<unsigned char>(std::vector<unsigned char>*, size_t, size_t);
template void GrowPicture<uint16_t>(std::vector<uint16_t>*, size_t, size_t);
template void GrowPicture<float>(std::vector<float>*, size_t, size_t);

}  // namespace QOR
