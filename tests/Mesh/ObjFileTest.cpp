/*
 * Writes small OBJ and MTL texts to temporary files, loads them with CObj::Open and checks the
 * faces, colours and log lines that result, then what Export hands on as points, triangles and
 * polygons. The mesh writer is tested from the other side: CMesh::SaveOBJ output is compared as
 * text, and one result is read back through CObj. Libraries and pictures are looked up while Open
 * runs, so a test writes those files and installs its picture loader first. That loader is shared
 * by the whole program, so a test that replaces it has to put the old one back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Foundation/TempFiles.h"
#include "Mesh/ObjFile.h"
#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;

namespace {

// Cuts each wide character down to one char, so the paths used here must be plain ASCII to name
// the same file in both forms.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

void WriteText(const std::wstring& path, const std::string& text)
{
    // Binary mode keeps the bytes as given, and truncation removes what an earlier run left. The
    // stream closes when the function returns, so the file is complete before a reader opens it.
    std::ofstream out(Narrow(path), std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadText(const std::wstring& path)
{
    // A file that can't be opened reads as an empty string, which PpmLoader then rejects for want
    // of a header.
    std::ifstream in(Narrow(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test's picture loader: a 2 x 2 picture whatever the file holds (red, green / blue, white),
// or a huge one for files named "huge".
bool TestLoader(const wchar_t* path, SPicture* picture)
{
    const std::wstring p(path);
    if (p.find(L"huge") != std::wstring::npos) {
        picture->width = 9000;
        picture->height = 9000;
        picture->rgb.clear();   // refused for its size before its bytes are looked at
        return true;
    }
    picture->width = 2;
    picture->height = 2;
    picture->rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    return true;
}

// Installs the test loader for one test and restores the previous one.
struct LoaderScope {
    // The member initializer runs before the constructor body, so this holds the previous loader
    // and not TestLoader. The destructor also runs when a failing ASSERT returns early from the
    // test.
    PictureLoader old = GetPictureLoader();
    LoaderScope() { SetPictureLoader(&TestLoader); }
    ~LoaderScope() { SetPictureLoader(old); }
};

}  // namespace

TEST(ObjFile, VerticesFacesAndIndices)
{
    const std::wstring path = MeshFixtures::TempPath("plain.obj");
    WriteText(path,
              "# comment\n"
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 5 5 5\n"
              "vn 0 0 1\ng group\n"
              "f -1 -2 -3\n"           // vertices 5, 4, 3
              "f 1/1 2/2 3/3\n"        // texture indices without a library: no colour
              "f 1 2 0 3\n"            // 0 is dropped
              "f 1 2 3 4\n"
              "f 1 99 2\n"             // out of range: fewer than 3 corners, dropped
              "f 1//7 x 2\n");         // unparsable token dropped
    CObj obj;
    ASSERT_TRUE(obj.Open(path.c_str()));
    // OBJ indices start at 1 and the stored ones at 0. A negative index counts back from the end:
    // with five vertices, -1 becomes 5 - 1 = 4, so "f -1 -2 -3" is stored as 4, 3, 2.
    ASSERT_EQ(obj.vertices.size(), 5u);
    ASSERT_EQ(obj.faces.size(), 4u);
    EXPECT_EQ(obj.faces[0], (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(obj.faces[1], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(obj.faces[2], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(obj.faces[3], (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(obj.faceColors.empty());
    EXPECT_TRUE(obj.vertexColors.empty());

    std::vector<CPt3D<float>> pts;
    std::vector<CTri3D<float>> tris;
    std::vector<CPoly3D<float>> polys;
    std::vector<SColor> colors;
    // Export sorts faces by corner count: the three with three corners become triangles, the one
    // with four a polygon. Between them they use all five vertices, so no loose point is left, and
    // a file without colours yields an empty colour list.
    obj.Export(&pts, &tris, &polys, &colors);
    EXPECT_EQ(tris.size(), 3u);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].Count(), 4);
    EXPECT_TRUE(pts.empty());
    EXPECT_TRUE(colors.empty());
    // Triangles carry coordinates, not indices, so the first corner is vertex 5 itself.
    EXPECT_EQ(tris[0].v[0], CPt3D<float>(5, 5, 5));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(obj.Open(MeshFixtures::TempPath("nothing/here.obj").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CObj::Open] Failed to open: "), std::string::npos);
}

TEST(ObjFile, VertexColours)
{
    const std::wstring path = MeshFixtures::TempPath("vcol.obj");
    WriteText(path, "v 0 0 0 1 0.5 0\nv 1 0 0\nv 0 1 0 1 0.0 0.0 0.2 0.4\nv 9 9 9\nf 1 2 3\n");
    CObj obj;
    ASSERT_TRUE(obj.Open(path.c_str()));
    // One coloured vertex is enough to give all four an entry, with white for those that have no
    // colour of their own. Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5,
    // stored as 127.
    ASSERT_EQ(obj.vertexColors.size(), 4u);
    EXPECT_EQ(obj.vertexColors[0], SColor(255, 127, 0));
    EXPECT_EQ(obj.vertexColors[1], SColor(255, 255, 255));
    EXPECT_EQ(obj.vertexColors[2], SColor(0, 51, 102));   // the last three of eight tokens
    EXPECT_EQ(obj.vertexColors[3], SColor(255, 255, 255));
    std::vector<CPt3D<float>> pts;
    std::vector<CTri3D<float>> tris;
    std::vector<CPoly3D<float>> polys;
    std::vector<SColor> colors;
    obj.Export(&pts, &tris, &polys, &colors);
    ASSERT_EQ(pts.size(), 1u);   // vertex 4 is used by no face
    // Colours follow the order of the exported geometry: one for the loose point, then three for
    // the triangle's corners. Entry 0 is therefore vertex 4's white and entry 1 the first corner's
    // orange.
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[0], SColor(255, 255, 255));
    EXPECT_EQ(colors[1], SColor(255, 127, 0));
}

TEST(ObjFile, MaterialColoursAndTextures)
{
    LoaderScope loader;
    const std::wstring mtl = MeshFixtures::TempPath("mat.mtl");
    // A single Kd value fills all three channels, so 0.5 gives 127, 127, 127. The last material
    // has no Kd and keeps black, which is what its face shows once the picture is refused.
    WriteText(mtl,
              "# materials\nnewmtl grey\nKd 0.5\n"
              "newmtl orange\nKd 1 0.5 0\n"
              "newmtl skin\nKd 0 0 1\nmap_Kd skin picture.png\n"
              "newmtl big\nmap_Ka wexlo_mesh_huge.png\n");
    // The name contains a space, so map_Kd has to take the rest of the line as the file name. It
    // is written without the prefix that TempPath adds, to match the library text.
    WriteText(MeshFixtures::TempFolder() + L"skin picture.png", "any bytes: the test loader decodes nothing");
    WriteText(MeshFixtures::TempPath("huge.png"), "any bytes");
    const std::wstring path = MeshFixtures::TempPath("mat.obj");
    WriteText(path,
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
              "f 1 2 3\n"                      // before the library: padded white
              "mtllib wexlo_mesh_mat.mtl\n"
              "f 1 2 3\n"                      // no material yet: white
              "usemtl grey\nf 1 2 3\n"
              "usemtl orange\nf 1 2 3 4\n"
              "usemtl nothing\nf 1 2 3\n"      // unknown material: white
              "vt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\n"
              "usemtl skin\nf 1/1 2/2 3/3\n"   // samples blue, white, red
              "f 1 2 3\n"                      // no samples: the colour persists
              "usemtl big\nf 1/1 2/2 3/3\n");  // the huge picture was refused: Kd
    CObj obj;
    ASSERT_TRUE(obj.Open(path.c_str()));
    ASSERT_EQ(obj.faces.size(), 8u);
    ASSERT_EQ(obj.faceColors.size(), 8u);
    // A textured face gets the mean of its corner samples. Texture v runs upwards, so (0, 0) is
    // the bottom left pixel: blue, white and red add up to 510, 255, 510, and a third of that is
    // 170, 85, 170.
    const SColor expected[] = {{255, 255, 255}, {255, 255, 255}, {127, 127, 127}, {255, 127, 0},
                               {255, 255, 255}, {170, 85, 170},  {170, 85, 170},  {0, 0, 0}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(obj.faceColors[size_t(i)], expected[i]) << "face " << i;

    std::vector<SMtl> mtls;
    ASSERT_TRUE(CObj::OpenMTL(mtl.c_str(), &mtls));
    ASSERT_EQ(mtls.size(), 4u);
    EXPECT_EQ(mtls[2].name, "skin");
    EXPECT_TRUE(mtls[2].image.IsOk());
    EXPECT_FALSE(mtls[3].image.IsOk());

    std::vector<CPt3D<float>> pts;
    std::vector<CTri3D<float>> tris;
    std::vector<CPoly3D<float>> polys;
    std::vector<SColor> colors;
    obj.Export(&pts, &tris, &polys, &colors);
    EXPECT_EQ(tris.size(), 7u);
    EXPECT_EQ(polys.size(), 1u);
    // Seven triangles with three corners and one polygon with four give 25 colours; no vertex is
    // loose, so no point colour comes first.
    EXPECT_EQ(colors.size(), 7u * 3 + 4);
    EXPECT_EQ(colors.back(), SColor(255, 127, 0));   // the polygon's four corners come last
}

namespace {

// A loader of binary PPM pictures (P6, maximum 255), the small pictures the next test writes;
// anything else fails as an undecodable file does.
bool PpmLoader(const wchar_t* path, SPicture* picture)
{
    std::istringstream in(ReadText(path));
    std::string magic;
    int w = 0, h = 0, maxValue = 0;
    if (!(in >> magic >> w >> h >> maxValue) || magic != "P6" || maxValue != 255 || w < 1 || h < 1 || w * h > 64)
        return false;
    // Takes exactly the one whitespace byte that ends the header. Skipping all whitespace would
    // lose pixel data, since a channel value of 10 is itself a newline byte.
    in.get();
    std::vector<unsigned char> rgb(size_t(w * h * 3));
    // A short file fails here, before the picture is touched: a 4 x 4 picture needs 48 bytes and
    // broken.ppm holds five.
    if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) return false;
    picture->width = w;
    picture->height = h;
    picture->rgb = std::move(rgb);
    return true;
}

}  // namespace

TEST(ObjFile, WindowsPathsAndUnreadableTextures)
{
    PictureLoader old = GetPictureLoader();
    SetPictureLoader(&PpmLoader);
    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    std::filesystem::create_directories(dir.Path("lib/tex"));
    const std::string red = "P6\n1 1\n255\n" + std::string("\xC8\x0A\x14", 3);
    WriteText(dir.WPath("lib/tex/skin.ppm"), red);
    WriteText(dir.WPath("lib/tex/broken.ppm"), "P6\n4 4\n255\nshort");
    // On a POSIX file system the backslash is an ordinary character, so this file's name really
    // contains one. It checks that the name is tried as written before backslashes are turned into
    // slashes.
    WriteText(dir.WPath("lib/lit\\eral.ppm"), "P6\n1 1\n255\n" + std::string("\x01\x02\x03", 3));
    WriteText(dir.WPath("lib/m.mtl"),
              "newmtl skin\nKd 1 1 1\nmap_Kd .\\tex\\skin.ppm\n"
              "newmtl broken\nKd 0 1 0\nmap_Kd tex\\broken.ppm\n"
              "newmtl missing\nKd 0 0 1\nmap_Ka .\\tex\\none.ppm\n"
              "newmtl literal\nmap_Kd lit\\eral.ppm\n");   // a name that is a file as written stays so
    // Each face uses the same texture coordinate for its three corners and the good pictures have
    // one pixel, so the mean is exactly that pixel's colour.
    WriteText(dir.WPath("m.obj"), "mtllib .\\lib\\m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\n"
                                  "usemtl skin\nf 1/1 2/1 3/1\nusemtl broken\nf 1/1 2/1 3/1\n"
                                  "usemtl missing\nf 1/1 2/1 3/1\nusemtl literal\nf 1/1 2/1 3/1\n");
    CObj obj;
    testing::internal::CaptureStderr();
    const bool opened = obj.Open(dir.WPath("m.obj").c_str());
    const std::string log = testing::internal::GetCapturedStderr();
    // Restored before the checks below, because a failing ASSERT leaves the function at once.
    SetPictureLoader(old);
    ASSERT_TRUE(opened);
    ASSERT_EQ(obj.faces.size(), 4u);
    ASSERT_EQ(obj.faceColors.size(), 4u);
    EXPECT_EQ(obj.faceColors[0], SColor(200, 10, 20));   // sampled from the texture
    EXPECT_EQ(obj.faceColors[1], SColor(0, 255, 0));     // the material's own colour
    EXPECT_EQ(obj.faceColors[2], SColor(0, 0, 255));
    EXPECT_EQ(obj.faceColors[3], SColor(1, 2, 3));
    // One line for each texture that could not be read, naming the file looked for.
    const std::string prefix = "[CObj::OpenMTL] Failed to read the texture: ";
    // Paths are joined without being tidied: the library's folder "./lib/" is put in front of
    // "tex/broken.ppm" and "./tex/none.ppm", hence the "/./" in the second line. The order is that
    // of the materials in the library.
    const std::string expected = prefix + Narrow(dir.WPath("./lib/tex/broken.ppm")) + "\n" + prefix +
                                 Narrow(dir.WPath("./lib/./tex/none.ppm")) + "\n";
    EXPECT_EQ(log, expected);
}

TEST(ObjFile, NamedFilesMustBeRegular)
{
    LoaderScope loader;
    const std::wstring fifo = MeshFixtures::TempPath("fifo.mtl");
    ::unlink(Narrow(fifo).c_str());
    // mkfifo fails if the path already exists, so a FIFO left by an interrupted run is unlinked
    // first.
    ASSERT_EQ(::mkfifo(Narrow(fifo).c_str(), 0600), 0);
    const std::wstring path = MeshFixtures::TempPath("fifo.obj");
    WriteText(path, "mtllib wexlo_mesh_fifo.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    CObj obj;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(obj.Open(path.c_str()));   // would block forever if the FIFO were opened
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CObj::OpenMTL] Failed to open: "), std::string::npos);
    EXPECT_EQ(obj.faces.size(), 1u);
    // A library that can't be read does not fail Open: the face is kept, and no colours are filled
    // in for it.
    EXPECT_TRUE(obj.faceColors.empty());
    ::unlink(Narrow(fifo).c_str());
    SPicture picture;
    // TestLoader is still installed and accepts any path except a "huge" one by returning a
    // picture, so the refusal has to come from LoadPicture before it calls the loader.
    EXPECT_FALSE(LoadPicture(L"/dev/zero", &picture));
}

TEST(ObjFile, MeshWriterRoundTrip)
{
    const float sq[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
    CMesh<float> m(sq, 18);
    const std::wstring path = MeshFixtures::TempPath("save.obj");
    ASSERT_TRUE(m.SaveOBJ(path.c_str()));
    // Six corners share four distinct points, written once each. They are ordered by y and then x,
    // not by first use, so the second triangle reads 1 4 3 and keeps its winding.
    EXPECT_EQ(ReadText(path), "# QOR++\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 4\nf 1 4 3\n");

    const float one[] = {1, 2.5f, -3, 4, 5, 6, 7, 8, 9};
    const SColor col[] = {{255, 128, 0}, {0, 0, 0}, {1, 2, 3}};
    ASSERT_TRUE(m.SetMesh(one, 9, col));
    ASSERT_TRUE(m.SaveOBJ(path.c_str()));
    // Colours are written as fractions with three decimals: 128 / 255 is 0.502, and reading it
    // back gives 0.502 * 255 = 128.01, cut to 128.
    EXPECT_NE(ReadText(path).find("v 1 2.5 -3 1.000 0.502 0.000 \n"), std::string::npos);
    CObj obj;
    ASSERT_TRUE(obj.Open(path.c_str()));
    ASSERT_EQ(obj.vertexColors.size(), 3u);
    EXPECT_EQ(obj.vertexColors[0], SColor(255, 128, 0));

    CMesh<double> d;
    const double big[] = {1234.56789, 0.000123456789, 1, 0, 0, 0, 0, 1, 0};
    ASSERT_TRUE(d.SetMesh(big, 9, nullptr));
    ASSERT_TRUE(d.SaveOBJ(path.c_str()));
    // Coordinates are written with six significant digits, for double meshes too.
    EXPECT_NE(ReadText(path).find("v 1234.57 0.000123457 1\n"), std::string::npos);

    CMesh<float> empty;
    EXPECT_FALSE(empty.SaveOBJ(path.c_str()));
    testing::internal::CaptureStderr();
    // On Linux /dev/full opens normally but each write to it fails for lack of space, so SaveOBJ
    // has to notice a failed write or flush, not just a failed open.
    EXPECT_FALSE(m.SaveOBJ(L"/dev/full"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CMesh::SaveOBJ] Failed to save: /dev/full"),
              std::string::npos);
}

TEST(ObjFile, MalformedContentIsSkippedNotTrusted)
{
    const std::wstring path = MeshFixtures::TempPath("junk.obj");
    std::string junk = "v 1 2\nv nan inf 3\nv 0 0 0\nf 99999999999 1 2\nf 1 2 3 -99999999999\nf 1/x/ 2// 3/1/1\n";
    junk += "usemtl\nmtllib\nf\nvt\nv 1 1 1 2\n";
    // 37 is odd, so the 256 steps produce every byte value once, starting 11, 48, 85, and
    // including zero, line breaks and bytes above 127.
    for (int i = 0; i < 256; ++i) junk.push_back(char(i * 37 + 11));
    WriteText(path, junk);
    CObj obj;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(obj.Open(path.c_str()));
    // "mtllib" without a name names the folder itself, which is no file.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CObj::OpenMTL] Failed to open: "), std::string::npos);
    for (const auto& f : obj.faces) {
        EXPECT_GE(f.size(), 3u);
        // Export looks up vertices by these indices, so a single one out of range would make it
        // read past the list.
        for (int i : f) EXPECT_TRUE(i >= 0 && size_t(i) < obj.vertices.size());
    }
    // An index too large for an int is dropped like any other bad corner: the first face is left
    // with two corners and goes, the second keeps three. In "1/x/" only the part before the first
    // slash has to be a number.
    EXPECT_EQ(obj.faces.size(), 2u);   // "f 1 2 3 -9..." and "f 1/x/ 2// 3/1/1"
    std::vector<CPt3D<float>> pts;
    std::vector<CTri3D<float>> tris;
    std::vector<CPoly3D<float>> polys;
    std::vector<SColor> colors;
    obj.Export(&pts, &tris, &polys, &colors);
    EXPECT_EQ(tris.size(), 2u);
}
