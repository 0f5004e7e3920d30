#pragma once
#include <string>
#include <vector>

#include "Foundation/Records.h"
#include "Mesh/Picture.h"
#include "Mesh/Shape3D.h"

namespace QOR {

// One material of an MTL library.
struct SMtl {
    std::string name;   // after "newmtl"
    SColor kd;          // "Kd", black until set
    SPicture image;     // "map_Kd" or "map_Ka", empty until loaded

    void Clear()
    {
        name.clear();
        kd = SColor(0, 0, 0);
        image.Clear();
    }
};

// The content of one Wavefront OBJ file: positions, optional vertex or face colours and faces
// (0-based vertex indices, at least 3 each). Only "v", "vt", "f", "mtllib" and "usemtl" are read.
class CObj {
public:
    std::vector<CPt3D<float>> vertices;
    std::vector<SColor> vertexColors;       // empty, or one per vertex
    std::vector<SColor> faceColors;         // empty, or one per face
    std::vector<std::vector<int>> faces;

    void Clear();

    // False only when the file cannot be opened; a missing library or picture is skipped.
    bool Open(const wchar_t* path);
    // Replaces the list by the materials of an MTL file.
    static bool OpenMTL(const wchar_t* path, std::vector<SMtl>* mtls);
    // Triangles, polygons of 4 or more corners, unused vertices as loose points, and either no
    // colour or one per loose point, triangle corner and polygon corner, in that order.
    void Export(std::vector<CPt3D<float>>* pts, std::vector<CTri3D<float>>* tris, std::vector<CPoly3D<float>>* polys,
                std::vector<SColor>* colors) const;
};

// Shared by the OBJ and PLY readers: hands faces out as triangles, polygons and loose points,
// with the colours of the faces (faceColors, when given) or of their vertices.
void ExportFaces(const std::vector<CPt3D<float>>& vertices, const std::vector<std::vector<int>>& faces,
                 const std::vector<SColor>& vertexColors, const std::vector<SColor>& faceColors,
                 std::vector<CPt3D<float>>* pts, std::vector<CTri3D<float>>* tris,
                 std::vector<CPoly3D<float>>* polys, std::vector<SColor>* colors);

}  // namespace QOR
