// PLY files in all three encodings, exported as opening a model does.
#include "FuzzInput.h"
#include "Mesh/PlyFile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.ply", data, size);
    QOR::CPly ply;
    if (ply.Open(path.c_str())) {
        std::vector<QOR::CPt3D<float>> pts;
        std::vector<QOR::CTri3D<float>> tris;
        std::vector<QOR::CPoly3D<float>> polys;
        std::vector<QOR::SColor> colors;
        ply.Export(&pts, &tris, &polys, &colors);
    }
    return 0;
}
