// Ring files (.rg) into both coordinate widths.
#include "FuzzInput.h"
#include "Geom2D/Ring2D.h"

#include <cstdint>

// One file is read into a float ring and then a double ring, whatever the first read returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.rg", data, size);
    QOR::CRing2D<float> f;
    f.Open(path.c_str());
    QOR::CRing2D<double> d;
    d.Open(path.c_str());
    return 0;
}
