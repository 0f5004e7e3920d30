// OBJ files with their MTL library: the input is written both as the model and as the library
// it may name ("mtllib m.mtl"), so one input exercises both readers.
#include "FuzzInput.h"
#include "Mesh/ObjFile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring obj = folder.Write("m.obj", data, size);
    const std::wstring mtl = folder.Write("m.mtl", data, size);
    std::vector<QOR::SMtl> mtls;
    QOR::CObj::OpenMTL(mtl.c_str(), &mtls);
    QOR::CObj model;
    if (model.Open(obj.c_str())) {
        std::vector<QOR::CPt3D<float>> pts;
        std::vector<QOR::CTri3D<float>> tris;
        std::vector<QOR::CPoly3D<float>> polys;
        std::vector<QOR::SColor> colors;
        model.Export(&pts, &tris, &polys, &colors);
    }
    return 0;
}
