// DXF drawings: the input is read plainly and with every preparation step (joining, closing,
// parts with holes, texts grouped into parts), as the import command offers both.
#include "Foundation/ColorTable.h"
#include "FuzzInput.h"
#include "Shape/Dxf.h"
#include "Shape/ShapeBase.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool tables = (QOR::SColorTable::Initialize(), true);
    (void)tables;
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.dxf", data, size);
    for (const bool steps : {false, true}) {
        QOR::CDxf dxf;
        std::vector<QOR::CShape*> shapes;
        dxf.Read(path.c_str(), steps, steps, steps, steps, &shapes);
        for (QOR::CShape* s : shapes)
            delete s;
    }
    return 0;
}
