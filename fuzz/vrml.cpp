// VRML files as opening a model reads them: the point lists and face sets, exported as faces.
#include "Figure/Vrml.h"
#include "FuzzInput.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.wrl", data, size);
    QOR::CVrml vrml;
    if (vrml.Open(path.c_str())) {
        std::vector<QOR::CTri3D<float>> tris;
        std::vector<QOR::CPoly3D<float>> polys;
        vrml.Export(&tris, &polys);
    }
    return 0;
}
