// PNG pictures read through libpng: the reader alone, and a display image opening the file
// (grey files go straight into its plane; nothing else is installed to read the rest).
#include "Display/FltImg.h"
#include "Display/PngFile.h"
#include "FuzzInput.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.png", data, size);
    QOR::SPngPixels pixels;
    QOR::ReadPng(path.c_str(), &pixels);
    QOR::CFltImg image;
    image.Open(path.c_str());
    return 0;
}
