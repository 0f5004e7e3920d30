#pragma once
#include <istream>
#include <string>
#include <vector>

#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Mesh/Shape3D.h"

namespace QOR {

// One property of a PLY element as its header declares it: a scalar of one type, or a list of
// a count type and an item type.
struct SPlyProperty {
    std::string name;
    EDataType type = DataUnknown;        // the scalar's type, or the list items' type
    EDataType countType = DataUnknown;   // a list's count type; DataUnknown for a scalar
    bool IsList() const { return countType != DataUnknown; }
};

// One element of a PLY header: its name, record count and properties in record order.
struct SPlyElement {
    std::string name;
    long long count = 0;
    std::vector<SPlyProperty> properties;
};

// The vertex and face elements of an ASCII or binary PLY file: positions (properties x, y, z,
// else the first three scalars), optional colour bytes of the vertices or of the faces, and
// faces of at least 3 valid indices. Every element and property is read by its declared type
// in record order, so other properties and other elements are passed over by their layout.
class CPly {
public:
    int format = -1;   // -1 unknown, 0 ascii, 1 binary little endian, 2 binary big endian
    std::vector<CPt3D<float>> vertices;
    std::vector<SColor> colors;       // empty, or one per vertex
    std::vector<std::vector<int>> faces;
    std::vector<SColor> faceColors;   // empty, or one per face kept (only without vertex colours)

    void Clear();
    // True when at least one face was read; every refusal is reported with its reason.
    bool Open(const wchar_t* path);
    // As CObj::Export, with the vertex colours (or, without them, the face colours).
    void Export(std::vector<CPt3D<float>>* pts, std::vector<CTri3D<float>>* tris, std::vector<CPoly3D<float>>* polys,
                std::vector<SColor>* colors) const;
    static EDataType GetDataType(const std::string& name);

    // The body of the file from the current stream position, elements in header order; the
    // reading stops after the last of the vertex and face elements. False with the reason in
    // *why when the body does not hold what the header declares.
    bool ReadAscii(std::istream& in, const std::vector<SPlyElement>& elements, SReason* why);
    bool ReadBinary(std::istream& in, const std::vector<SPlyElement>& elements, SReason* why);
    // One binary value of the type, in the file's byte order; a code 0 reads nothing and gives 0.
    float GetFloat(std::istream& in, EDataType type) const;
    int GetInt(std::istream& in, EDataType type) const;

private:
    double GetValue(std::istream& in, EDataType type) const;
};

}  // namespace QOR
