// Files of the displayed image: 16-bit TIFF, the raw types by extension and ultrasound "sw"
// acquisitions. An "sw" header names its data file: the input is split at the first line
// "---" into the header and the data (without the line, both are the whole input).
#include "FuzzInput.h"
#include "Display/FltImg.h"
#include "Display/SwFile.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    for (const char* name : {"input.tif", "input.flt", "input.u16", "input.s8"}) {
        const std::wstring path = folder.Write(name, data, size);
        QOR::CFltImg image;
        image.Open(path.c_str());
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find("\n---\n");
    const size_t headerSize = cut == std::string::npos ? size : cut + 1;
    const size_t dataStart = cut == std::string::npos ? 0 : cut + 5;
    const std::wstring header = folder.Write("input.sw", data, headerSize);
    folder.Write("frames.bin", data + dataStart, size - dataStart);
    QOR::CFltImg frame;
    frame.OpenSW(header.c_str());
    QOR::CImg3D<unsigned char> volume;
    QOR::ImgReadSW(header.c_str(), &volume);
    return 0;
}
