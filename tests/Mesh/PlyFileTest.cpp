#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Mesh/PlyFile.h"
#include "MeshFixtures.h"

using namespace QOR;

namespace {

void WritePlyBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Appends a value in the given byte order.
template <class V>
void Put(std::string* s, V v, bool bigEndian)
{
    char b[sizeof(V)];
    std::memcpy(b, &v, sizeof(V));
    if (bigEndian) std::reverse(b, b + sizeof(V));
    s->append(b, sizeof(V));
}

// Four vertices with float positions and uchar colours, one quad and one triangle with a
// uchar count and int indices; the fourth vertex of the file is used only by the quad.
std::string BinaryPly(bool bigEndian, int faceCountInHeader = 2)
{
    std::string s = std::string("ply\nformat ") + (bigEndian ? "binary_big_endian" : "binary_little_endian") +
                    " 1.0\ncomment made by the test\nelement vertex 5\nproperty float x\nproperty float y\n"
                    "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
                    "element face " + std::to_string(faceCountInHeader) +
                    "\nproperty list uchar int vertex_indices\nend_header\n";
    const float pos[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2.5f, -1, 7}};
    for (int i = 0; i < 5; ++i) {
        for (float c : pos[i]) Put(&s, c, bigEndian);
        for (unsigned char c : {(unsigned char)(10 * i), (unsigned char)(20 + i), (unsigned char)200}) Put(&s, c, bigEndian);
    }
    Put(&s, (unsigned char)4, bigEndian);
    for (int k : {0, 1, 2, 3}) Put(&s, int32_t(k), bigEndian);
    Put(&s, (unsigned char)3, bigEndian);
    for (int k : {0, 2, 5}) Put(&s, int32_t(k), bigEndian);   // 5 is out of range: dropped
    return s;
}

}  // namespace

TEST(PlyFile, AsciiTriangleAndLoosePoint)
{
    const std::wstring path = MeshFixtures::TempPath("a.ply");
    WritePlyBytes(path,
               "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
               "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
               "0 0 0\n1 0 0\n0 1 0\n3 3 3\n3 0 1 2\n");
    CPly ply;
    ASSERT_TRUE(ply.Open(path.c_str()));
    EXPECT_EQ(ply.format, 0);
    EXPECT_TRUE(ply.colors.empty());
    ASSERT_EQ(ply.faces.size(), 1u);
    EXPECT_EQ(ply.faces[0], (std::vector<int>{0, 1, 2}));
    std::vector<CPt3D<float>> pts;
    std::vector<CTri3D<float>> tris;
    std::vector<CPoly3D<float>> polys;
    std::vector<SColor> colors;
    ply.Export(&pts, &tris, &polys, &colors);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0], CPt3D<float>(3, 3, 3));
    EXPECT_EQ(tris.size(), 1u);
    EXPECT_TRUE(colors.empty());
}

TEST(PlyFile, BothBinaryByteOrdersReadAlike)
{
    CPly little, big;
    const std::wstring pathLE = MeshFixtures::TempPath("le.ply"), pathBE = MeshFixtures::TempPath("be.ply");
    WritePlyBytes(pathLE, BinaryPly(false));
    WritePlyBytes(pathBE, BinaryPly(true));
    ASSERT_TRUE(little.Open(pathLE.c_str()));
    ASSERT_TRUE(big.Open(pathBE.c_str()));
    EXPECT_EQ(little.format, 1);
    EXPECT_EQ(big.format, 2);
    for (const CPly* p : {&little, &big}) {
        ASSERT_EQ(p->vertices.size(), 5u);
        EXPECT_EQ(p->vertices[4], CPt3D<float>(2.5f, -1, 7));
        ASSERT_EQ(p->colors.size(), 5u);
        EXPECT_EQ(p->colors[3], SColor(30, 23, 200));
        ASSERT_EQ(p->faces.size(), 1u);   // the triangle lost its out-of-range corner
        EXPECT_EQ(p->faces[0], (std::vector<int>{0, 1, 2, 3}));
    }
    std::vector<CPt3D<float>> pts;
    std::vector<CTri3D<float>> tris;
    std::vector<CPoly3D<float>> polys;
    std::vector<SColor> colors;
    big.Export(&pts, &tris, &polys, &colors);
    EXPECT_EQ(pts.size(), 1u);
    EXPECT_EQ(polys.size(), 1u);
    ASSERT_EQ(colors.size(), 5u);
    EXPECT_EQ(colors[0], SColor(40, 24, 200));   // the loose point first
}

TEST(PlyFile, ColoursNeedThreeUcharProperties)
{
    const std::wstring path = MeshFixtures::TempPath("fc.ply");
    WritePlyBytes(path,
               "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
               "property float red\nproperty float green\nproperty float blue\n"
               "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
               "0 0 0 1 1 1\n1 0 0 1 1 1\n0 1 0 1 1 1\n3 0 1 2\n");
    CPly ply;
    ASSERT_TRUE(ply.Open(path.c_str()));
    EXPECT_TRUE(ply.colors.empty());
    WritePlyBytes(path,
               "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
               "property uchar red\nproperty uchar a\nproperty uchar b\n"
               "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
               "0 0 0 1 2 259\n1 0 0 4 5 6\n0 1 0 7 8 9\n3 0 1 2\n");
    ASSERT_TRUE(ply.Open(path.c_str()));
    ASSERT_EQ(ply.colors.size(), 3u);
    EXPECT_EQ(ply.colors[0], SColor(1, 2, 3));   // low 8 bits
}

TEST(PlyFile, MalformedFilesFailCleanly)
{
    const std::string asciiHead =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    std::string truncatedBinary = BinaryPly(false);
    truncatedBinary.resize(truncatedBinary.size() - 10);
    std::string hostileCount = BinaryPly(false);
    hostileCount.replace(hostileCount.find("vertex 5"), 8, "vertex 2000000000");
    std::string hostileFaces = BinaryPly(false, 2000000000);
    struct Case { const char* name; std::string bytes; bool message; };
    const Case cases[] = {
        {"not ply", "plx\nformat ascii 1.0\nend_header\n", false},
        {"no end of header", "ply\nformat ascii 1.0\nelement vertex 3\n", false},
        {"unknown format", "ply\nformat text 1.0\nend_header\n", false},
        {"point cloud", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                        "property float z\nend_header\n0 0 0\n", false},
        {"unknown type", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty quad y\n"
                         "property float z\nelement face 1\nproperty list uchar int v\nend_header\n", false},
        {"count says 4, three indices", asciiHead + "0 0 0\n1 0 0\n0 1 0\n4 0 1 2\n", false},
        {"largest int count, three indices", asciiHead + "0 0 0\n1 0 0\n0 1 0\n2147483647 0 1 2\n", false},
        {"short vertex line", asciiHead + "0 0 0\n1 0\n0 1 0\n3 0 1 2\n", false},
        {"face index out of range", asciiHead + "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n", false},
        {"truncated binary", truncatedBinary, false},
        {"hostile vertex count", hostileCount, true},
        {"hostile face count", hostileFaces, true},
    };
    const std::wstring path = MeshFixtures::TempPath("bad.ply");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePlyBytes(path, c.bytes);
        CPly ply;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ply.Open(path.c_str()));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("[CPly::Open] Element counts exceed the file") != std::string::npos, c.message) << err;
        EXPECT_TRUE(ply.vertices.empty());
        EXPECT_TRUE(ply.faces.empty());
        EXPECT_TRUE(ply.colors.empty());
    }
    CPly keep;
    WritePlyBytes(path, BinaryPly(false));
    ASSERT_TRUE(keep.Open(path.c_str()));
    WritePlyBytes(path, "nothing of the kind\n");
    EXPECT_FALSE(keep.Open(path.c_str()));
    EXPECT_EQ(keep.vertices.size(), 5u);   // no "ply" line: the object is unchanged
    testing::internal::CaptureStderr();
    EXPECT_FALSE(keep.Open(MeshFixtures::TempPath("no/such.ply").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CPly::Open] Failed to open: "), std::string::npos);
    EXPECT_EQ(CPly::GetDataType("float64"), DataDouble);
    EXPECT_EQ(CPly::GetDataType("uint8"), DataUInt8);
    EXPECT_EQ(CPly::GetDataType("quad"), DataUnknown);
}
