// DICOM files opened through DCMTK and exported as a user would.
#include "Display/DcmImg.h"
#include "FuzzInput.h"

#include <cstdint>
#include <filesystem>

// Each input is written out as a file; only one that opens with at least one frame has frame 0
// exported, first as a float image, then as a byte volume.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.dcm", data, size);
    QOR::CDcmImg dicom;
    if (dicom.Open(std::filesystem::path(path).string().c_str()) && dicom.Frames() > 0) {
        QOR::CFltImg image;
        bool rescaled = false;
        dicom.Export(0, &image, &rescaled);
        QOR::CImg3D<unsigned char> volume;
        dicom.Export(0, &volume);
    }
    return 0;
}
