/*
 * Runs the mesh and region writers through a shared failure check. Each entry pairs a label and a
 * file name with the writer's name and a callable that saves to a given path. The shapes are built
 * first and captured by reference, so they must outlive the check.
 */
#include "Geom2D/Ring2D.h"
#include "Mesh/RingStl.h"
#include "Mesh/StlFile.h"
#include "Mesh/TriMesh.h"

#include "MeshFixtures.h"
#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

// Every mesh writer on a full disk and killed halfway keeps the file that was there.
TEST(SaveFailure, MeshWritersKeepTheOldFile)
{
    const std::vector<float> sphere = MeshFixtures::Sphere(16, 12);   // 384 triangles, 19284 bytes
    // The size passed is the number of floats, nine for each triangle, not the number of
    // triangles.
    CMesh<float> mesh(sphere.data(), int(sphere.size()));
    const std::vector<double> sphered(sphere.begin(), sphere.end());
    CMesh<double> meshd;
    ASSERT_TRUE(meshd.SetMesh(sphered.data(), int(sphered.size()), nullptr));
    std::vector<CPt2D<double>> gear;
    // Radii alternate between 9 and 10; the last angle, 199 * 0.0314 = 6.249, stays below a full
    // turn of 6.283, so the rim does not run over its own start.
    for (int k = 0; k < 200; ++k)
        gear.emplace_back((k % 2 ? 10.0 : 9.0) * std::cos(k * 0.0314), (k % 2 ? 10.0 : 9.0) * std::sin(k * 0.0314));
    const CRing2D<double> region(gear);
    QOR::Test::ExpectSavesKeepTheOldFile({
        {"triangle list as binary STL", "list.stl", "SaveSTL",
         [&](const std::wstring& p) { return SaveSTL(p.c_str(), sphere.data(), int(sphere.size())); }, true},
        {"float mesh as binary STL", "mesh.stl", "CMesh::SaveSTL",
         [&](const std::wstring& p) { return mesh.SaveSTL(p.c_str()); }, true},
        {"double mesh as binary STL", "meshd.stl", "CMesh::SaveSTL",
         [&](const std::wstring& p) { return meshd.SaveSTL(p.c_str()); }},
        {"mesh as OBJ", "mesh.obj", "CMesh::SaveOBJ", [&](const std::wstring& p) { return mesh.SaveOBJ(p.c_str()); }, true},
        {"extruded region as STL", "region.stl", "SaveSTL",
         [&](const std::wstring& p) { return SaveRingSTL(p.c_str(), &region, 1, 2.0, true); }, true},
    });
}
