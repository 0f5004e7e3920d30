// Headerless raw reads (the region and offset come from the first bytes, the pixels from the
// rest of the file) and the ASCII matrix reader.
#include "FuzzInput.h"
#include "Image/RawFile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.dat", data, size);

    std::vector<float> values;
    int width = 0, height = 0;
    QOR::ImgReadASCII(path.c_str(), &values, &width, &height);

    if (size < 6)
        return 0;
    // A small image with a region that may lie partly outside it, and a signed offset.
    const int w = 1 + data[0] % 32, h = 1 + data[1] % 32;
    const QOR::CRect<int> roi(int(data[2] % 40) - 4, int(data[3] % 40) - 4, int(data[4] % 40), int(data[5] % 40));
    const int offset = size > 6 ? int(int8_t(data[6])) : 0;
    std::vector<unsigned char> bytes(size_t(w * h));
    std::vector<float> floats(size_t(w * h));
    QOR::ImgReadRaw(bytes.data(), w, h, roi, path.c_str(), offset);
    QOR::ImgReadRaw(floats.data(), w, h, roi, path.c_str(), offset);
    const int d = 1 + data[1] % 4;
    std::vector<unsigned char> volume(size_t(w * h * d));
    const QOR::CCube<int> box(roi.left, roi.top, 0, roi.right, roi.bottom, d);
    QOR::ImgReadRaw3D(volume.data(), w, h, d, box, path.c_str(), offset);
    return 0;
}
