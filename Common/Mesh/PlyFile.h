#pragma once
#include <istream>
#include <string>
#include <vector>

#include "Foundation/Records.h"
#include "Mesh/Shape3D.h"

namespace QOR {

// The vertex and face elements of an ASCII or binary PLY file: positions (the first three
// vertex properties), optional per-vertex colour bytes and faces of at least 3 valid indices.
class CPly {
public:
    int format = -1;   // -1 unknown, 0 ascii, 1 binary little endian, 2 binary big endian
    std::vector<CPt3D<float>> vertices;
    std::vector<SColor> colors;   // empty, or one per vertex
    std::vector<std::vector<int>> faces;

    void Clear();
    // True when at least one face was read.
    bool Open(const wchar_t* path);
    // As CObj::Export, with the vertex colours.
    void Export(std::vector<CPt3D<float>>* pts, std::vector<CTri3D<float>>* tris, std::vector<CPoly3D<float>>* polys,
                std::vector<SColor>* colors) const;
    static EDataType GetDataType(const std::string& name);

    bool ReadAscii(std::istream& in, const std::vector<EDataType>& types, int red);
    bool ReadBinary(std::istream& in, const std::vector<EDataType>& types, int red, const EDataType* listTypes);
    // One binary value of the type, in the file's byte order; a code 0 reads nothing and gives 0.
    float GetFloat(std::istream& in, EDataType type) const;
    int GetInt(std::istream& in, EDataType type) const;

private:
    size_t m_faceCount = 0;   // declared by the header being read
    double GetValue(std::istream& in, EDataType type) const;
};

}  // namespace QOR
