#pragma once
// A small VRML reader: the points of every point list and the faces of every IndexedFaceSet,
// in file order, for showing the file as a figure.
#include <vector>

#include "Mesh/Pt3D.h"
#include "Mesh/Shape3D.h"

namespace QOR {

class CVrml {
public:
    std::vector<CPt3D<float>> points;
    // Indices into points, already offset by the base of their point list.
    std::vector<std::vector<int>> faces;

    void Clear();
    // Parses a V1.0 or V2.0 file (another version is read as V2.0 after a warning). True
    // whenever the file could be read, whether or not it held faces.
    bool Open(const wchar_t* path);
    // Faces of 3 valid indices become triangles, faces of 4 or more polygons; faces with fewer
    // corners or an index outside the points are skipped.
    void Export(std::vector<CTri3D<float>>* tris, std::vector<CPoly3D<float>>* polys) const;
};

}  // namespace QOR
