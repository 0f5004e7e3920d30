#pragma once
// The computations behind the NEB window's Mesh menu, free of the toolkit so tests and
// benchmarks call them without a window.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/Records.h"
#include "Mesh/Cube.h"

namespace QOR {
class CToken;
template <class T> class CMesh;
}  // namespace QOR

// Mesh menu items are enabled for a document without password whose selected figure (type 0
// when none is selected) is a height map, polar map, basic shape or plate.
bool MeshMenuEnabled(bool hasPassword, int selectedType);

// Direction code of the depth map's first answer token: "+x" 0, "-x" 1, "+y" 2, "-y" 3, "+z" 4,
// anything else 5 (-z).
int DepthMapDirection(const std::string& word);
// The depth image's height for a width of w pixels across the box seen along that direction,
// and its pixel count in 64 bits. False for a width of 0 or less or a box without extent across
// the direction.
bool DepthMapSize(const QOR::CCube<float>& box, int direction, int w, int* h, int64_t* pixels);

// Mesh > Box: the mesh turned over, inside a cube, cylinder ("cylinder") or sphere ("sphere")
// grown by the wall on every side; other shape words (case counts) give the cube. The solid
// with a cavity of the model's shape as a triangle list; false when the enclosing circle or
// sphere cannot be computed or the mesh has no triangle.
bool BuildMeshBox(const QOR::CMesh<float>& mesh, float wall, const std::string& shape, std::vector<float>* out);

// Mesh > Hollow: the shell between the surface and its offset |distance| inwards (the command
// uses 300 voxels along the longest side), inner surface turned over and first. 0 when the
// offset fails; -1 when memory runs out while the two are joined; else the float count.
int HollowMesh(const QOR::CMesh<float>& mesh, float distance, std::vector<float>* out, int resolution = 300);

// Mesh > Simplify: the triangle count that keeps the typed fraction of the mesh's triangles.
int SimplifyTarget(double ratio, int triangles);

// What Mesh > Simplify (and its batch form) does with a typed ratio on a mesh of n triangles: a
// ratio outside (0, 1] (NaN too), or one that keeps fewer than the 4 triangles the simplification
// stops at, is refused with the message (untranslated, values filled in after translation);
// 1 keeps the mesh as it is; any other ratio reduces to the target.
struct SSimplifyPlan {
    enum EKind { Refused, Unchanged, Reduce } kind = Refused;
    int target = 0;
    const char* message = nullptr;   // Refused: "The ratio must be > 0 and <= 1 ..."
};
SSimplifyPlan PlanSimplify(double ratio, int triangles);

// The note when a simplification stopped above its target (made > asked): "The mesh could not be
// simplified below %s triangles; %s were asked.", translated through translate before the values
// go in; empty when the target was reached.
std::string SimplifyShortfall(int asked, int made, const std::function<std::string(const char*)>& translate);

// Mesh > Imprint: every blank of the answer starts a new line.
std::string ImprintText(const std::string& answer);

// Base relief hole: size and depth as a fraction of the size from the answer; false for a size
// of 0 or less or a depth of 0 (missing or not a number).
bool ReliefHoleParams(const QOR::CToken& answer, float* size, double* ratio);

// "prefix" and k with as many digits as n has, zero-padded ("Mesh_007" for k 7 of n 100).
std::string NumberedName(const std::string& prefix, int k, int n);

// Mesh > Statistics: the message text for the mesh (its box, the box's and the enclosed
// volume, vertex and triangle counts).
std::string MeshStatisticsText(const QOR::CMesh<float>& mesh);
