/*
 * Exercises reading and writing of STL files, both as plain triangle lists and through meshes that
 * weld corners while they read. Small helpers write and fetch raw bytes, so files can be malformed
 * on purpose and records checked at their offsets. A binary file is an 80-byte header, a 4-byte
 * count and 50 bytes for each facet. The two readers differ on failure: the list reader empties
 * its output, the mesh reader keeps the old mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Mesh/StlFile.h"
#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;

namespace {

// Narrows the path one character at a time, so it must be plain ASCII. Truncating lets a test
// reuse one path for many cases.
void WriteStlBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadStlBytes(const std::wstring& path)
{
    // A file that cannot be opened comes back as an empty string.
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary STL made byte by byte: the header text, a count and the facets' corners.
std::string BinaryStl(const std::string& headerText, int32_t count, const std::vector<float>& corners)
{
    std::string s(80, '\0');
    std::memcpy(&s[0], headerText.data(), std::min<size_t>(80, headerText.size()));
    // The count is written as given, even if it disagrees with the corners, which is how the
    // malformed files below are made.
    s.append(reinterpret_cast<const char*>(&count), 4);
    // Only whole facets of nine floats are written: 12 zero bytes for the normal, 36 for the
    // corners and 2 for the attribute make the 50-byte record.
    for (size_t t = 0; t + 8 < corners.size(); t += 9) {
        s.append(12, '\0');
        s.append(reinterpret_cast<const char*>(&corners[t]), 36);
        s.append(2, '\0');
    }
    return s;
}

}  // namespace

TEST(StlFile, BinaryRoundTripIsBitExact)
{
    const std::wstring path = MeshFixtures::TempPath("round.stl");
    std::vector<float> tri = MeshFixtures::Torus(6, 5);
    tri.push_back(1.5f);   // 2 loose values: ignored
    tri.push_back(-2.0f);
    ASSERT_TRUE(SaveSTL(path.c_str(), tri.data(), int(tri.size())));
    // The integer division drops the two loose values from the expected size.
    EXPECT_EQ(ReadStlBytes(path).size(), 84u + 50u * (tri.size() / 9));
    std::vector<float> back;
    ASSERT_TRUE(ReadSTL(path.c_str(), &back));
    ASSERT_EQ(back.size(), tri.size() / 9 * 9);
    // Comparing bytes rather than values also tells -0 from 0.
    EXPECT_EQ(std::memcmp(back.data(), tri.data(), back.size() * sizeof(float)), 0);

    // Fewer than 9 floats: an empty but valid file.
    ASSERT_TRUE(SaveSTL(path.c_str(), tri.data(), 5));
    EXPECT_EQ(ReadStlBytes(path).size(), 84u);
    // The reader reports a file without facets as a failure and clears the list, although writing
    // it succeeded.
    EXPECT_FALSE(ReadSTL(path.c_str(), &back));
    EXPECT_TRUE(back.empty());
}

TEST(StlFile, FacetRecordHasTheUnitNormal)
{
    const std::wstring path = MeshFixtures::TempPath("normal.stl");
    // The first facet runs counterclockwise seen from above, so its cross product (0, 0, 4)
    // becomes (0, 0, 1). The second has two equal corners and must get a zero normal rather than
    // NaN from dividing by zero length.
    const float tri[] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 1, 1, 1, 1, 1, 1, 5, 5, 5};
    ASSERT_TRUE(SaveSTL(path.c_str(), tri, 18));
    const std::string bytes = ReadStlBytes(path);
    ASSERT_EQ(bytes.size(), 184u);
    float n[3];
    std::memcpy(n, bytes.data() + 84, 12);
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(n[1], 0);
    EXPECT_EQ(n[2], 1);
    // The second record starts at 84 + 50 = 134.
    std::memcpy(n, bytes.data() + 134, 12);   // two equal corners
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(n[1], 0);
    EXPECT_EQ(n[2], 0);
    // The attribute bytes follow the normal and corners, at 84 + 48 = 132.
    EXPECT_EQ(bytes[132], 0);
    EXPECT_EQ(bytes[133], 0);
}

TEST(StlFile, AsciiReading)
{
    const std::wstring path = MeshFixtures::TempPath("ascii.stl");
    // The text mixes an overflowing number, trailing letters and a vertex with a missing
    // coordinate; 1.5abc reads as 1.5. Five vertices come back as 15 floats, so the text reader
    // does not insist on whole triangles.
    WriteStlBytes(path,
               "solid part\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1e50 0 0\n"
               "   vertex 1.5abc 1 0\n  endloop\n endfacet\n"
               " facet normal 0 0 1\n  outer loop\n   vertex 2 2 2\n   vertex 3 3\n  endloop\n endfacet\nendsolid\n");
    std::vector<float> t;
    ASSERT_TRUE(ReadSTL(path.c_str(), &t));
    // 1e50 is out of float range and reads 0; "endloop" after two numbers reads 0.
    const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 1.5f, 1, 0, 2, 2, 2, 3, 3, 0};
    EXPECT_EQ(t, expected);
}

TEST(StlFile, BinaryWithSolidHeaderAndMalformedFiles)
{
    const std::wstring path = MeshFixtures::TempPath("bad.stl");
    const std::vector<float> one = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> t;

    // A header beginning with "solid" must not force text reading: the 134 bytes here match a
    // count of one.
    WriteStlBytes(path, BinaryStl("solid made by a CAD program", 1, one));
    ASSERT_TRUE(ReadSTL(path.c_str(), &t));
    EXPECT_EQ(t, one);

    struct Case { const char* name; std::string bytes; };
    std::string extra = BinaryStl("", 1, one) + "x";
    std::string truncated = BinaryStl("", 2, one);
    // This count times 50 overflows 32-bit arithmetic, so the size comparison needs a wider type.
    std::string hugeCount = BinaryStl("", 0x7fffffff, one);
    std::string negative = BinaryStl("", -1, one);
    const Case cases[] = {
        {"one byte too many", extra},  {"truncated", truncated},   {"count beyond the file", hugeCount},
        {"negative count", negative},  {"shorter than a header", std::string(50, 'a')},
        {"capital SOLID", "SOLID x\n vertex 1 2 3\n"}, {"solid without vertex", "solid nothing here\nendsolid\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStlBytes(path, c.bytes);
        // Old contents are put in first, so that an empty list afterwards proves the reader
        // cleared it.
        t.assign(3, 7.0f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadSTL(path.c_str(), &t));
        const std::string err = testing::internal::GetCapturedStderr();
        // The text cases end here too: without a lowercase "solid" and a vertex the file is judged
        // as binary, and its length cannot fit.
        EXPECT_NE(err.find("[ReadBinarySTL] File length error."), std::string::npos) << err;
        EXPECT_TRUE(t.empty());
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadSTL(MeshFixtures::TempPath("missing/none.stl").c_str(), &t));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[ReadSTL] Failed to open: "), std::string::npos);
}

TEST(StlFile, MeshWriterAndWriteFailures)
{
    const std::wstring path = MeshFixtures::TempPath("mesh.stl");
    const float one[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    CMesh<float> m(one, 9);
    ASSERT_TRUE(m.SaveSTL(path.c_str()));
    std::string bytes = ReadStlBytes(path);
    // One facet makes 84 + 50 = 134 bytes, which GetSTLFileSize must predict.
    ASSERT_EQ(bytes.size(), 134u);
    EXPECT_EQ(m.GetSTLFileSize(), 134u);
    float n[3];
    std::memcpy(n, bytes.data() + 84, 12);
    EXPECT_EQ(n[2], 1);
    EXPECT_EQ(bytes[132], 0);
    EXPECT_EQ(bytes[133], 0);
    // Scaled by 2 the facet keeps a unit normal.
    m.Rescale(2);
    ASSERT_TRUE(m.SaveSTL(path.c_str()));
    bytes = ReadStlBytes(path);
    std::memcpy(n, bytes.data() + 84, 12);
    EXPECT_EQ(n[2], 1);

    // A closed box written and read back rebuilds the same mesh.
    const std::vector<float> box = MeshFixtures::Box(-1, 0, 2, 3, 5, 4);
    CMesh<double> d;
    std::vector<double> boxd(box.begin(), box.end());
    ASSERT_TRUE(d.SetMesh(boxd.data(), int(boxd.size()), nullptr));
    ASSERT_TRUE(d.SaveSTL(path.c_str()));
    EXPECT_EQ(ReadStlBytes(path).size(), d.GetSTLFileSize());
    std::vector<float> back;
    ASSERT_TRUE(ReadSTL(path.c_str(), &back));
    CMesh<float> rebuilt(back.data(), int(back.size()));
    // The 36 corners of 12 triangles weld back to the 8 of the box; its small whole coordinates
    // pass from double to float and back without loss.
    EXPECT_EQ(rebuilt.VertexCount(), 8);
    EXPECT_EQ(rebuilt.FaceCount(), 12);
    EXPECT_NEAR(rebuilt.Volume(), 4 * 5 * 2, 1e-9);

    CMesh<float> empty;
    // An empty mesh is refused, whereas SaveSTL with too few floats writes a file without facets.
    EXPECT_FALSE(empty.SaveSTL(path.c_str()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.SaveSTL(MeshFixtures::TempPath("no_such_folder/x.stl").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CMesh::SaveSTL] Failed to save: "), std::string::npos);
    // A device that refuses every write: the failure is reported, not hidden.
    testing::internal::CaptureStderr();
    // On Linux this device opens normally and fails on writing with "no space left", so the error
    // shows up only after a successful open.
    EXPECT_FALSE(m.SaveSTL(L"/dev/full"));
    EXPECT_FALSE(SaveSTL(L"/dev/full", one, 9));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[CMesh::SaveSTL] Failed to save: /dev/full"), std::string::npos);
    EXPECT_NE(err.find("[SaveSTL] Failed to save: /dev/full"), std::string::npos);
}

TEST(StlFile, MeshReadWeldsAsItReads)
{
    // A torus with a facet of two equal corners and one with a NaN corner: dropped alike.
    std::vector<float> tri = MeshFixtures::Torus(40, 30);
    const float degenerate[] = {1, 2, 3, 1, 2, 3, 4, 5, 6};
    const float withNaN[] = {1, 2, 3, std::nanf(""), 0, 0, 4, 5, 6};
    // Position 90 is a facet boundary, ten facets of nine floats, so the facets after it stay
    // aligned.
    tri.insert(tri.begin() + 90, degenerate, degenerate + 9);
    tri.insert(tri.end(), withNaN, withNaN + 9);
    const std::wstring bin = MeshFixtures::TempPath("weld.stl");
    const std::wstring solidBin = MeshFixtures::TempPath("weld_solid.stl");
    const std::wstring ascii = MeshFixtures::TempPath("weld_ascii.stl");
    WriteStlBytes(bin, BinaryStl("", int32_t(tri.size() / 9), tri));
    WriteStlBytes(solidBin, BinaryStl("solid but binary", int32_t(tri.size() / 9), tri));
    std::string text = "solid t\n";
    // Only the ten facets before the degenerate one go into the text. Printing rounds to six
    // decimals, which does no harm because the expected mesh is read from the same file.
    for (size_t i = 0; i < 90; i += 3)
        text += "vertex " + std::to_string(tri[i]) + " " + std::to_string(tri[i + 1]) + " " + std::to_string(tri[i + 2]) + "\n";
    WriteStlBytes(ascii, text);
    for (const std::wstring* path : {&bin, &solidBin, &ascii}) {
        SCOPED_TRACE(std::string(path->begin(), path->end()));
        std::vector<float> soup;
        ASSERT_TRUE(ReadSTL(path->c_str(), &soup));
        // Reading the list first and building a mesh from it is the reference; the direct reader
        // must give the same vertices, faces and edges in the same order, not just an equal shape.
        const CMesh<float> expected(soup.data(), int(soup.size()));
        CMesh<float> m;
        ASSERT_TRUE(m.ReadSTL(path->c_str()));
        // The counts are asserted, not merely expected, because the loops below index both meshes
        // in step.
        ASSERT_EQ(m.VertexCount(), expected.VertexCount());
        ASSERT_EQ(m.FaceCount(), expected.FaceCount());
        ASSERT_EQ(m.edges.size(), expected.edges.size());
        for (int i = 0; i < m.VertexCount(); ++i) EXPECT_EQ(m.vertices[size_t(i)].pos, expected.vertices[size_t(i)].pos);
        for (size_t f = 0; f < m.faces.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(m.faces[f].vtx[k], expected.faces[f].vtx[k]);
                EXPECT_EQ(m.faces[f].edge[k], expected.faces[f].edge[k]);
            }
        for (size_t e = 0; e < m.edges.size(); ++e)
            EXPECT_EQ(m.edges[e].IsOpen(), expected.edges[e].IsOpen());
        EXPECT_EQ(m.normalOutward, expected.normalOutward);
        EXPECT_EQ(m.box.x1, expected.box.x1);
        // The double mesh reads the same positions.
        CMesh<double> d;
        ASSERT_TRUE(d.ReadSTL(path->c_str()));
        EXPECT_EQ(d.FaceCount(), m.FaceCount());
        // Widening a float to double is exact, so equality is the right test here.
        EXPECT_EQ(d.vertices.back().pos.z, double(m.vertices.back().pos.z));
    }

    // Failures keep the mesh as it was.
    const std::wstring bad = MeshFixtures::TempPath("weld_bad.stl");
    std::string cut = BinaryStl("", int32_t(tri.size() / 9), tri);
    // In order: one byte short, one byte too many, a negative count, no facets, and less than a
    // header.
    const std::string cases[] = {cut.substr(0, cut.size() - 1), cut + "x", BinaryStl("", -1, {}), BinaryStl("", 0, {}),
                                 std::string(40, 'a')};
    CMesh<float> m;
    // A good mesh is loaded first, so that each failed read has something to preserve.
    ASSERT_TRUE(m.ReadSTL(bin.c_str()));
    const int faces = m.FaceCount();
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        WriteStlBytes(bad, bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(m.ReadSTL(bad.c_str()));
        // The text is not examined, but the capture has to be ended: GoogleTest allows only one at
        // a time, and the next round starts another.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(m.FaceCount(), faces);
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.ReadSTL(MeshFixtures::TempPath("missing.stl").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CMesh::ReadSTL] Failed to open: "), std::string::npos);
    EXPECT_EQ(m.FaceCount(), faces);
}
