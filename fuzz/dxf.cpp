// DXF drawings: the input is read plainly and, when the plain drawing weighs at most
// kMaxPreparedWeight, again with every preparation step (joining, closing, parts with holes,
// texts grouped into parts), as the import command offers both. The steps' work per vertex does
// not change with size, and a small input whose blocks make the reader's whole drawing budget
// would keep one run preparing for longer than the fuzzer's time limit under the sanitizers;
// the parts budget is spent in full by drawings of that weight already.
#include "Foundation/ColorTable.h"
#include "FuzzInput.h"
#include "Shape/Dxf.h"
#include "Shape/ShapeBase.h"

#include <cstdint>
#include <vector>

constexpr long long kMaxPreparedWeight = QOR::CDxf::kMinShapeWeight;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool tables = (QOR::SColorTable::Initialize(), true);
    (void)tables;
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.dxf", data, size);
    long long weight = 0;
    for (const bool steps : {false, true}) {
        if (steps && weight > kMaxPreparedWeight)
            break;
        QOR::CDxf dxf;
        std::vector<QOR::CShape*> shapes;
        dxf.Read(path.c_str(), steps, steps, steps, steps, &shapes);
        for (QOR::CShape* s : shapes) {
            weight += QOR::CDxf::ShapeWeight(s);
            delete s;
        }
    }
    return 0;
}
