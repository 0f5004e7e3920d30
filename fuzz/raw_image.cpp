// Headered raw images (2D of every pixel type and 3D volumes), opened as a user would.
#include "FuzzInput.h"
#include "Image/Img2D.h"
#include "Image/Img3D.h"

#include <cstdint>

namespace {

template <class Image>
void Open(const std::wstring& path)
{
    Image image;
    if (image.Open(path.c_str()))
        (void)image.Header();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.raw", data, size);
    Open<QOR::CImg2D<unsigned char>>(path);
    Open<QOR::CImg2D<short>>(path);
    Open<QOR::CImg2D<unsigned short>>(path);
    Open<QOR::CImg2D<int>>(path);
    Open<QOR::CImg2D<float>>(path);
    Open<QOR::CImg2D<double>>(path);
    Open<QOR::CImg3D<unsigned char>>(path);
    Open<QOR::CImg3D<short>>(path);
    Open<QOR::CImg3D<float>>(path);
    return 0;
}
