/*
 * Writes small mesh files into a temporary folder and reads them back through the OBJ, PLY, STL
 * and VRML importers and the STL rasteriser. The tests check the shape codes, the offsets and the
 * corner order of the resulting figure. VRML is also parsed by CVrml alone, so points and faces
 * can be checked before they become a figure. Further tests make sure that malformed files are
 * refused without touching the figure already there, and that odd coordinates don't upset the
 * rasteriser.
 */
#include "Figure/NebFile.h"
#include "Figure/Vrml.h"
#include "Foundation/TempFiles.h"
#include "Mesh/StlFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace QOR {
namespace {

using Test::TempFolder;
using Test::WriteBytes;

std::vector<float> MeshFloats(const CNebFile& doc, int i, int axis)
{
    std::vector<float> v;
    EXPECT_TRUE(doc.OutputData(i, axis, &v));
    return v;
}

// The y array of a basic shape holds the position in x where each shape begins, counted in floats
// rather than points, and has to be decoded with FloatToIndex.
std::vector<int> Offsets(const CNebFile& doc, int i)
{
    std::vector<int> v;
    for (float f : MeshFloats(doc, i, 1))
        v.push_back(FloatToIndex(f));
    return v;
}

TEST(NebMeshFile, ObjTrianglesAndPolygonsReverseTheirCorners)
{
    TempFolder dir;
    // Each vertex line carries a position followed by a colour with components from 0 to 1. The
    // faces are a quad and then a triangle, so the file order differs from the stored order.
    WriteBytes(dir.WPath("m.obj"),
               "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 1 1 0 0 0 1\nv 0 1 0 1 1 1\nv 0 0 5 0 0 0\n"
               "f 1 2 3 4\nf 1 2 5\n");
    CNebFile doc;
    ASSERT_TRUE(doc.ReadOBJ(dir.WPath("m.obj").c_str()));
    ASSERT_EQ(doc.NebCount(), 1);
    // Triangles come before polygons whatever the order in the file. The single triangle takes 9
    // floats, so the quad starts at offset 9.
    EXPECT_EQ(MeshFloats(doc, 0, 2), (std::vector<float>{5, 10}));
    EXPECT_EQ(Offsets(doc, 0), (std::vector<int>{0, 9}));
    const std::vector<float> x = MeshFloats(doc, 0, 0);
    // 9 floats for the triangle and 12 for the quad. The assertion has to come first, because the
    // iterator ranges below would run past the end of a shorter array.
    ASSERT_EQ(x.size(), 21u);
    // Triangle 1 2 5 as 5 2 1, each point as (x, z, y).
    EXPECT_EQ(std::vector<float>(x.begin(), x.begin() + 9), (std::vector<float>{0, 5, 0, 1, 0, 0, 0, 0, 0}));
    // Quad 1 2 3 4 as 4 3 2 1.
    EXPECT_EQ(std::vector<float>(x.begin() + 9, x.begin() + 12), (std::vector<float>{0, 0, 1}));
    std::vector<SColor> c;
    // There is one colour per stored corner, 3 + 4 = 7, in the same reversed order as the corners.
    // A component of 1 becomes 255.
    ASSERT_TRUE(doc.OutputTrueColor(0, &c));
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0], SColor(0, 0, 0));       // vertex 5
    EXPECT_EQ(c[2], SColor(255, 0, 0));     // vertex 1
    EXPECT_EQ(c[3], SColor(255, 255, 255)); // vertex 4
    EXPECT_EQ(doc.GetHeader(0).nColorCount, 7);
}

TEST(NebMeshFile, PlyAndStlFiles)
{
    TempFolder dir;
    // Four vertices but one face, which uses 0, 1 and 2.
    WriteBytes(dir.WPath("m.ply"),
               "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
               "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
               "0 0 0\n1 0 0\n0 1 0\n7 8 9\n3 0 1 2\n");
    CNebFile doc;
    ASSERT_TRUE(doc.ReadPLY(dir.WPath("m.ply").c_str()));
    EXPECT_EQ(MeshFloats(doc, 0, 2), (std::vector<float>{1, 5}));   // the unused vertex is a point
    // The loose vertex is stored first and takes 3 floats, so the triangle starts at offset 3 and
    // the first x is 7.
    EXPECT_EQ(Offsets(doc, 0), (std::vector<int>{0, 3}));
    EXPECT_EQ(std::vector<float>(MeshFloats(doc, 0, 0)).front(), 7.0f);

    const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 2};
    ASSERT_TRUE(SaveSTL(dir.WPath("m.stl").c_str(), tri, 9));
    ASSERT_TRUE(doc.ReadSTL(dir.WPath("m.stl").c_str()));
    // Corners 2, 1, 3 with y and z swapped: the third corner (0, 1, 2) is stored as (0, 2, 1).
    EXPECT_EQ(MeshFloats(doc, 0, 0), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 2, 1}));
    EXPECT_FALSE(doc.IsEdgeEnabled());
    EXPECT_TRUE(doc.GetSharedInfo().bLighting);
    EXPECT_TRUE(doc.GetSharedInfo().bFixedAspect);
}

TEST(NebMeshFile, VrmlVersionsListsAndBraces)
{
    TempFolder dir;
    // Faces with three corners are counted as triangles, those with more as polygons.
    struct Case { const char* what; const char* text; size_t tris, polys; };
    // Some rules hidden in the texts: a last face needs no closing -1, a comment runs from # to
    // the end of its line, and commas count as blanks. In the third case the faces 0 1 -2, 0 1 6
    // and 0 1 are dropped for a negative index, an index out of range and too few corners, leaving
    // one triangle.
    const Case cases[] = {
        {"v1 two lists",
         "#VRML V1.0 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
         "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n"
         "Coordinate3 { point [ 5 5 5, 6 5 5, 5 6 5 ] }\n"
         "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n", 2, 0},
        {"v2 nested braces",
         "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [\n0 0 0,\n1 0 0,\n0 1 0\n] }\n"
         "coordIndex [ 0 1 2 -1 ] } }\n"
         "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 1 1 1, 2 1 1, 1 2 1, 2 2 2 ] }\n"
         "coordIndex [ 0 1 2 3 ] } }\n", 1, 1},
        {"unknown version, bad indices",
         "#VRML V1.5\nIndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
         "coordIndex [ 0 1 2 -1 0 1 -2 -1 0 1 6 -1 0 1 -1 ] }\n"
         "IndexedFaceSet { coord Coordinate { point [0 0 0, 1 1 1, 2 2 2 ] } }\n", 1, 0},
        {"brackets, braces and commas touching the numbers",
         "#VRML V2.0 utf8\nShape{geometry IndexedFaceSet{coord Coordinate{point[0 0 0,1 0 0,0 1 0,5 5 5]}\n"
         "coordIndex[0,1,2,-1,3,2,1,0]}}\n", 1, 1},
        {"one point a line, glued and with comments",
         "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0,#first\n"
         "1 0 0,\n0 1 0]#last\n} coordIndex [0,1,2]} }\n", 1, 0},
        {"V1 lists without blanks",
         "#VRML V1.0 ascii\nCoordinate3{point[0 0 0,1 0 0,0 1 0]}IndexedFaceSet{coordIndex[0,1,2,-1]}\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is overwritten in each round and read twice, by the parser and by the
        // document.
        WriteBytes(dir.WPath("m.wrl"), c.text);
        CVrml vrml;
        ASSERT_TRUE(vrml.Open(dir.WPath("m.wrl").c_str()));
        std::vector<CTri3D<float>> tris;
        std::vector<CPoly3D<float>> polys;
        vrml.Export(&tris, &polys);
        EXPECT_EQ(tris.size(), c.tris);
        EXPECT_EQ(polys.size(), c.polys);
        CNebFile doc;
        EXPECT_TRUE(doc.ReadVRML(dir.WPath("m.wrl").c_str()));
        if (std::string(c.what) == "v1 two lists") {
            // Indices start again at 0 for each coordinate list, so the second face must refer to
            // the second list, whose first point has x = 5, and not to the first.
            EXPECT_EQ(tris[1].Vertex(0).x, 5.0f);
        }
        if (std::string(c.what) == "unknown version, bad indices") {
            // The second list's opening bracket touches its first number: its points are read.
            EXPECT_EQ(vrml.points.size(), 6u);
        }
        if (std::string(c.what) == "brackets, braces and commas touching the numbers") {
            ASSERT_EQ(vrml.points.size(), 4u);
            EXPECT_EQ(vrml.points[3], CPt3D<float>(5, 5, 5));
            EXPECT_EQ(vrml.faces, (std::vector<std::vector<int>>{{0, 1, 2}, {3, 2, 1, 0}}));
        }
        if (std::string(c.what) == "one point a line, glued and with comments") {
            ASSERT_EQ(tris.size(), 1u);
            // The point after the comment must still be read as vertex 1; text from the comment
            // must not shift the list.
            EXPECT_EQ(tris[0].Vertex(1), CPt3D<float>(1, 0, 0));
        }
    }
    WriteBytes(dir.WPath("none.wrl"), "#VRML V2.0 utf8\nShape { }\n");
    CNebFile doc;
    // A valid header without any faces is no figure, so the import fails.
    EXPECT_FALSE(doc.ReadVRML(dir.WPath("none.wrl").c_str()));
    EXPECT_EQ(doc.NebCount(), 0);
}

TEST(NebMeshFile, MalformedFilesLeaveTheDocumentAlone)
{
    TempFolder dir;
    // 80 header bytes and a zero triangle count, followed by three stray bytes; the next file has
    // the same zero count and nothing after it.
    WriteBytes(dir.WPath("bad.stl"), std::string(84, '\0') + "xyz");
    WriteBytes(dir.WPath("empty.stl"), std::string(80, '\0') + std::string(4, '\0'));
    // The header promises far more vertices than the file holds, so its count can't be taken at
    // face value.
    WriteBytes(dir.WPath("bad.ply"), "ply\nformat ascii 1.0\nelement vertex 99999999\nend_header\n1 2\n");
    WriteBytes(dir.WPath("bad.obj"), "f 1 2 3\nf -9 0 4\nvt 1\n");   // faces without vertices
    // The largest int as an index, a point with two coordinates and braces that are never closed.
    WriteBytes(dir.WPath("bad.wrl"), "#VRML V2.0\nIndexedFaceSet { coordIndex [ 2147483647 1 2 -1 ] point [ 1 2 ]\n");
    // A path that exists but is a folder, so opening it has to fail as it does for the missing
    // file.
    std::filesystem::create_directory(dir.Path("folder.wrl"));
    const char* names[] = {"bad.stl", "empty.stl", "bad.ply", "bad.obj", "bad.wrl", "folder.wrl", "missing.obj"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        CNebFile doc;
        const float y[1] = {1};
        // One curve is put in first, so a document cleared too early would show up in the type
        // check below.
        doc.ReadCurve(nullptr, y, nullptr, 1, false);
        const std::wstring path = dir.WPath(name);
        const std::string ext = std::string(name).substr(std::string(name).find('.') + 1);
        // The second STL call runs when the first returns false, so both readers have to refuse
        // the file.
        bool ok = ext == "stl" ? doc.ReadSTL(path.c_str()) || doc.RasterizeSTL(path.c_str(), 8, true, 1)
                : ext == "ply" ? doc.ReadPLY(path.c_str())
                : ext == "obj" ? doc.ReadOBJ(path.c_str())
                               : doc.ReadVRML(path.c_str());
        EXPECT_FALSE(ok);
        EXPECT_EQ(doc.GetNebType(0), NebCurve);
    }
}

TEST(NebMeshFile, RasterisedCubeShowsItsShell)
{
    TempFolder dir;
    // A closed unit cube of 12 triangles.
    const float v[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
    std::vector<float> soup;
    for (const auto& t : f)
        for (int c : t)
            soup.insert(soup.end(), v[c], v[c] + 3);
    ASSERT_TRUE(SaveSTL(dir.WPath("cube.stl").c_str(), soup.data(), int(soup.size())));
    CNebFile doc;
    // The arguments after the path are the grid resolution, whether the inside is filled, and the
    // kind of shape: 0 gives points, 1 cubes of code 11 and 2 shapes of code 12.
    ASSERT_TRUE(doc.RasterizeSTL(dir.WPath("cube.stl").c_str(), 10, false, 1));
    EXPECT_EQ(MeshFloats(doc, 0, 2), (std::vector<float>{11}));
    const std::vector<float> x = MeshFloats(doc, 0, 0);
    // The inner 8 * 8 * 8 = 512 cells of the 1000 are left out. The other 488 each take two points
    // of three floats, 2928 in all.
    EXPECT_EQ(x.size(), size_t(1000 - 512) * 6);   // the shell of a 10^3 grid
    EXPECT_FLOAT_EQ(x[3] - x[0], 0.9f);
    ASSERT_TRUE(doc.RasterizeSTL(dir.WPath("cube.stl").c_str(), 10, true, 0));
    // Filled, all 1000 cells appear, now as one point of three floats each.
    EXPECT_EQ(MeshFloats(doc, 0, 0).size(), size_t(1000) * 3);
    ASSERT_TRUE(doc.RasterizeSTL(dir.WPath("cube.stl").c_str(), 4, true, 2));
    EXPECT_EQ(MeshFloats(doc, 0, 2), (std::vector<float>{12}));
    // 0.45 is half of the 0.9 by which the two points of a cube differ in x.
    EXPECT_EQ(MeshFloats(doc, 0, 0)[6], 0.45f);

    // A mesh flat in z keeps one layer; a mesh of one point is refused.
    const float flat[9] = {0, 0, 3, 4, 0, 3, 0, 2, 3};
    ASSERT_TRUE(SaveSTL(dir.WPath("flat.stl").c_str(), flat, 9));
    ASSERT_TRUE(doc.RasterizeSTL(dir.WPath("flat.stl").c_str(), 5, false, 0));
    // The height is the second float of every stored point, so k starts at 1 and steps by 3. It is
    // 0 although the mesh lies at z = 3, because the grid starts at the mesh itself.
    for (size_t k = 1; k < MeshFloats(doc, 0, 0).size(); k += 3)
        EXPECT_EQ(MeshFloats(doc, 0, 0)[k], 0.0f);
    const float point[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(SaveSTL(dir.WPath("point.stl").c_str(), point, 9));
    // A mesh without any extent gives no cell size to divide by.
    EXPECT_FALSE(doc.RasterizeSTL(dir.WPath("point.stl").c_str(), 5, false, 0));
    // 2^20 cells along an axis could mean up to 2^60 in the grid, so the resolution is refused.
    EXPECT_FALSE(doc.RasterizeSTL(dir.WPath("cube.stl").c_str(), 1 << 20, false, 0));

    // A corner that is not a number must not steer the rasteriser out of its grid.
    std::vector<float> odd = soup;
    // Index 4 is the y of the second corner. Comparisons with NaN are false, so a range check may
    // let it through; the result of this call isn't tested, just that it returns.
    odd[4] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(SaveSTL(dir.WPath("odd.stl").c_str(), odd.data(), int(odd.size())));
    doc.RasterizeSTL(dir.WPath("odd.stl").c_str(), 6, true, 1);
    // Index 9 is the x of the first corner of the second triangle. An infinite extent can't be
    // divided into cells, so here the call must fail.
    odd[9] = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(SaveSTL(dir.WPath("odd.stl").c_str(), odd.data(), int(odd.size())));
    EXPECT_FALSE(doc.RasterizeSTL(dir.WPath("odd.stl").c_str(), 6, true, 1));
}

}  // namespace
}  // namespace QOR
