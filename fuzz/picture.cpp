// Pictures of our own readers, told by their contents: PNM, BMP and TIFF, as 8-bit
// samples and with 16-bit grey kept wide, and a display image opening the file by a picture name
// and by a TIFF name (the 16-bit grey reader first); no toolkit is installed for the rest.
#include "Display/FltImg.h"
#include "Display/PictureFile.h"
#include "FuzzInput.h"

#include <cstdint>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.pnm", data, size);
    for (bool wide : {false, true}) {
        QOR::SPictureSamples samples;
        if (QOR::ReadOwnPicture(path.c_str(), &samples, wide) == QOR::EPictureRead::Read && !samples.IsWide())
            QOR::SamplesToPicture(samples);
    }
    QOR::CFltImg image;
    image.Open(path.c_str());
    const std::wstring tiff = folder.Write("input.tif", data, size);
    QOR::CFltImg numbers;
    numbers.Open(tiff.c_str());
    return 0;
}
