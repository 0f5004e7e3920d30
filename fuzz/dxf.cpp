// DXF drawings: the input is read once, with the preparation steps (joining, closing, parts
// with holes, texts grouped into parts) that the low four bits of its size ask for, as the
// reader takes each flag on its own; a drawing that expands to more than kMaxPreparedEntities
// entities is read plainly. The steps' work per vertex does not change with size (their slow
// cases are counted against the parts budget), and a small input whose blocks make the
// reader's whole budget of shapes would keep every step busy for far longer than a mutation
// is worth under the sanitizers; reading it plainly still meets every budget of the reader.
#include "Foundation/ColorTable.h"
#include "FuzzInput.h"
#include "Shape/Dxf.h"
#include "Shape/ShapeBase.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

constexpr long long kMaxPreparedEntities = 20000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool tables = (QOR::SColorTable::Initialize(), true);
    (void)tables;
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.dxf", data, size);
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    const bool small = QOR::CDxf::CountEntities(text, kMaxPreparedEntities) <= kMaxPreparedEntities;
    const unsigned steps = small ? static_cast<unsigned>(size % 16) : 0;
    QOR::CDxf dxf;
    std::vector<QOR::CShape*> shapes;
    dxf.Read(path.c_str(), steps & 1, steps & 2, steps & 4, steps & 8, &shapes);
    for (QOR::CShape* s : shapes)
        delete s;
    return 0;
}
