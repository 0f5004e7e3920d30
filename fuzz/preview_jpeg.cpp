// The reduced JPEG decode of the multi-image preview's thumbnails, at the largest reduction a
// default cell allows and at none (a cell larger than the picture).
#include "FuzzInput.h"
#include "VY/VYPreviewLogic.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.jpg", data, size);
    for (int cell : {50, 400}) {
        SVYJpegPicture picture;
        VYReadJpegReduced(path, cell, cell, &picture);
    }
    return 0;
}
