/*
 * Writes PLY files to a temporary path, reads them back through CPly::Open, and checks both the
 * object's public vectors and what Export makes of them. BinaryPly supplies one fixed coloured
 * mesh in either byte order, while MakePly turns SElem descriptions into any of the three
 * encodings, so one mesh can be checked against all of them. Expected values come from the same
 * cube tables and colour functions that filled the file. The failure cases feed in altered bytes
 * and compare the reason printed on stderr, so a capture has to surround each of those Open calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Mesh/PlyFile.h"
#include "MeshFixtures.h"

using namespace QOR;

namespace {

// The path is narrowed character by character, so it must be plain ASCII. Binary mode matters
// because a byte 0x0A inside a float or an index would grow to two bytes on a platform that
// translates line ends. Truncation lets the cases of a test reuse one path, and the stream closes
// on return, so the bytes are in the file before Open reads it.
void WritePlyBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Appends a value in the given byte order.
template <class V>
void Put(std::string* s, V v, bool bigEndian)
{
    // Without the reversal the bytes go out as they lie in memory, so the two orders are named
    // correctly on a little-endian host. One-byte values come out the same either way.
    char b[sizeof(V)];
    std::memcpy(b, &v, sizeof(V));
    if (bigEndian) std::reverse(b, b + sizeof(V));
    s->append(b, sizeof(V));
}

// Four vertices with float positions and uchar colours, one quad and one triangle with a
// uchar count and int indices; the fourth vertex of the file is used only by the quad.
std::string BinaryPly(bool bigEndian, int faceCountInHeader = 2)
{
    // The declared properties must follow the order of the writes below. Three floats and three
    // uchars make 15 bytes a vertex, and the faces take 17 and 13 bytes, so the body has 105
    // bytes. faceCountInHeader changes the header alone; the body keeps its two faces, which lets
    // a test declare more than the file holds.
    std::string s = std::string("ply\nformat ") + (bigEndian ? "binary_big_endian" : "binary_little_endian") +
                    " 1.0\ncomment made by the test\nelement vertex 5\nproperty float x\nproperty float y\n"
                    "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
                    "element face " + std::to_string(faceCountInHeader) +
                    "\nproperty list uchar int vertex_indices\nend_header\n";
    // Vertex 4 belongs to no face, which gives Export a loose point to return.
    const float pos[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2.5f, -1, 7}};
    for (int i = 0; i < 5; ++i) {
        for (float c : pos[i]) Put(&s, c, bigEndian);
        // The colours differ from vertex to vertex, so a read that slips by a byte or a record
        // shows up: vertex 3 gets (30, 23, 200) and vertex 4 gets (40, 24, 200).
        for (unsigned char c : {(unsigned char)(10 * i), (unsigned char)(20 + i), (unsigned char)200}) Put(&s, c, bigEndian);
    }
    Put(&s, (unsigned char)4, bigEndian);
    for (int k : {0, 1, 2, 3}) Put(&s, int32_t(k), bigEndian);
    // The five vertices are numbered 0 to 4. Without its corner 5 this triangle has two corners
    // left, too few for a face, so the quad is the one face that survives.
    Put(&s, (unsigned char)3, bigEndian);
    for (int k : {0, 2, 5}) Put(&s, int32_t(k), bigEndian);   // 5 is out of range: dropped
    return s;
}

// A small PLY writer of any layout: the header as declared, each value written by its
// declared type in the encoding (0 ascii, 1 little endian, 2 big endian).
struct SProp {
    // Spelled as it should stand in the header. A name that PutTyped does not list, such as
    // "quad", is still written, as a double.
    std::string type;
    std::string name;
    std::string countType;   // empty for a scalar
};
struct SElem {
    std::string name;
    std::vector<SProp> props;
    // The middle index runs in step with props. A scalar has exactly one value and a list zero or
    // more; the list's count is not stored here but taken from the size when the file is written.
    std::vector<std::vector<std::vector<double>>> records;   // per record, per property: its values
};

void PutTyped(std::string* s, const std::string& type, double v, int format)
{
    // Nine significant digits are enough to bring a float back unchanged. The trailing space
    // separates the values, and MakePly turns the last one of a record into the line end.
    if (format == 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g ", v);
        s->append(text);
        return;
    }
    const bool big = format == 2;
    // Each branch converts from double, so the value must fit the declared type; converting one
    // that is out of range is undefined. The cube's coordinates are 0 or 1 and therefore fit even
    // a char.
    if (type == "char" || type == "int8") Put(s, int8_t(v), big);
    else if (type == "uchar" || type == "uint8") Put(s, uint8_t(v), big);
    else if (type == "short" || type == "int16") Put(s, int16_t(v), big);
    else if (type == "ushort" || type == "uint16") Put(s, uint16_t(v), big);
    else if (type == "int" || type == "int32") Put(s, int32_t(v), big);
    else if (type == "uint" || type == "uint32") Put(s, uint32_t(v), big);
    else if (type == "float" || type == "float32") Put(s, float(v), big);
    else Put(s, double(v), big);
}

// Writes the header for all elements first and then their records in the same order, as a PLY
// reader expects. Element counts and list counts are taken from the vector sizes, so the result
// agrees with its own header until a test cuts bytes off.
std::string MakePly(int format, const std::vector<SElem>& elements)
{
    // Indexed by format; the positions agree with the values the tests expect in CPly::format.
    static const char* const formats[] = {"ascii", "binary_little_endian", "binary_big_endian"};
    std::string s = std::string("ply\nformat ") + formats[format] + " 1.0\n";
    for (const SElem& e : elements) {
        s += "element " + e.name + " " + std::to_string(e.records.size()) + "\n";
        for (const SProp& p : e.props)
            s += p.countType.empty() ? "property " + p.type + " " + p.name + "\n"
                                     : "property list " + p.countType + " " + p.type + " " + p.name + "\n";
    }
    s += "end_header\n";
    for (const SElem& e : elements)
        for (const auto& record : e.records) {
            for (size_t k = 0; k < e.props.size(); ++k) {
                // The count goes directly before its values and in its own type, which may differ
                // from the type of the values.
                if (!e.props[k].countType.empty()) PutTyped(&s, e.props[k].countType, double(record[k].size()), format);
                for (double v : record[k]) PutTyped(&s, e.props[k].type, v, format);
            }
            // Overwrites the space left by the last value, so a record must have written at least
            // one. The first cube face becomes "3 0 2 1" and a newline, eight characters in all.
            if (format == 0) s.back() = '\n';
        }
    return s;
}

// The unit cube's 8 corners and 12 triangles; the values of other properties are fillers.
const float kCube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Indices into kCube. Each of the eight corners is used by some triangle, so Export must find no
// loose points in the cube.
const int kCubeFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                               {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
// With i up to 7 the channels reach at most 210, 107 and 250, so nothing wraps. Blue is at least
// 243 here and fixed at 7 for faces, so colours taken from the wrong element cannot pass for the
// right ones.
SColor CubeVertexColour(int i) { return SColor((unsigned char)(30 * i), (unsigned char)(100 + i), (unsigned char)(250 - i)); }
SColor CubeFaceColour(int j) { return SColor((unsigned char)(20 * j), (unsigned char)(200 - j), 7); }

// Fills each record in the order in which props lists the properties, so the same cube can be
// stored in many layouts while the expected result stays the same.
SElem CubeVertices(const std::vector<SProp>& props)
{
    SElem e{"vertex", props, {}};
    for (int i = 0; i < 8; ++i) {
        std::vector<std::vector<double>> record;
        const SColor c = CubeVertexColour(i);
        for (const SProp& p : props) {
            // Lists are sorted out first, whatever their name, and get two filler values. For a
            // coordinate, the letter's distance from 'x' gives the column of kCube: 'y' - 'x' is
            // 1.
            if (!p.countType.empty()) record.push_back({0.25, 0.5});
            else if (p.name == "x" || p.name == "y" || p.name == "z") record.push_back({kCube[i][p.name[0] - 'x']});
            else if (p.name == "red") record.push_back({double(c.r)});
            else if (p.name == "green") record.push_back({double(c.g)});
            else if (p.name == "blue") record.push_back({double(c.b)});
            else record.push_back({3});
        }
        e.records.push_back(record);
    }
    return e;
}

SElem CubeFaces(const std::vector<SProp>& props)
{
    SElem e{"face", props, {}};
    for (int j = 0; j < 12; ++j) {
        std::vector<std::vector<double>> record;
        const SColor c = CubeFaceColour(j);
        for (const SProp& p : props) {
            // Only these two names receive the real indices. Other lists get 7, 6, 5, 4, which are
            // all valid vertex numbers, so a reader that picks the wrong list builds four-cornered
            // faces and fails the comparison.
            if (p.name == "vertex_indices" || p.name == "vertex_index")
                record.push_back({double(kCubeFaces[j][0]), double(kCubeFaces[j][1]), double(kCubeFaces[j][2])});
            else if (!p.countType.empty()) record.push_back({7, 6, 5, 4});
            else if (p.name == "red") record.push_back({double(c.r)});
            else if (p.name == "green") record.push_back({double(c.g)});
            else if (p.name == "blue") record.push_back({double(c.b)});
            else record.push_back({2});
        }
        e.records.push_back(record);
    }
    return e;
}

SElem OtherElement(const std::string& name, int count, const std::vector<SProp>& props)
{
    SElem e{name, props, {}};
    for (int r = 0; r < count; ++r) {
        std::vector<std::vector<double>> record;
        // List lengths grow with the record number: record 0 has an empty list, record 1 one
        // value, record 2 two. The element thus has no fixed record size, and a reader has to
        // follow each count to get past it.
        for (const SProp& p : props) record.push_back(p.countType.empty() ? std::vector<double>{1} : std::vector<double>(size_t(r), 4.0));
        e.records.push_back(record);
    }
    return e;
}

}  // namespace

TEST(PlyFile, AsciiTriangleAndLoosePoint)
{
    // The fourth vertex, (3, 3, 3), is used by no face. Export hands such points back in pts, puts
    // the three-cornered face into tris, and returns no colours because the file declares none.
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
    // Both files hold the same mesh, so one set of checks runs on both objects and a mistake in
    // either byte order shows in the values.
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
    // Colours follow the exported points and corners, not the vertex order of the file: one for
    // the loose point and four for the corners of the quad. That is why index 0 holds the colour
    // of vertex 4.
    ASSERT_EQ(colors.size(), 5u);
    EXPECT_EQ(colors[0], SColor(40, 24, 200));   // the loose point first
}

TEST(PlyFile, ColoursNeedThreeUcharProperties)
{
    // The names red, green and blue do not make a colour when their type is float. The second file
    // shows the converse: with uchar values, a red followed by properties named a and b does count
    // as a colour.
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
    // Opens the second file with the same object, so what it holds now must come from that file
    // alone. The value 259 does not fit a byte and ends up as 259 - 256 = 3.
    ASSERT_TRUE(ply.Open(path.c_str()));
    ASSERT_EQ(ply.colors.size(), 3u);
    EXPECT_EQ(ply.colors[0], SColor(1, 2, 3));   // low 8 bits
}

TEST(PlyFile, ElementsOfAnyLayoutReadInEveryEncoding)
{
    const SProp x{"float", "x", ""}, y{"float", "y", ""}, z{"float", "z", ""};
    const SProp r{"uchar", "red", ""}, g{"uchar", "green", ""}, b{"uchar", "blue", ""};
    const SProp indices{"int", "vertex_indices", "uchar"};
    // Says where a layout's colours should arrive: kByVertex in colors, kByFace in faceColors,
    // kNone in neither.
    enum EColours { kNone, kByVertex, kByFace };
    // The edge element in the layouts below uses the unknown type "quad" and the file must still
    // load, since that element follows both the vertices and the faces. MalformedFilesFailCleanly
    // covers an unknown type ahead of the faces, where a binary reader cannot tell how many bytes
    // to skip.
    struct Layout { const char* what; std::vector<SElem> elements; EColours colours; };
    const std::vector<Layout> layouts = {
        {"face colours after the index list", {CubeVertices({x, y, z}), CubeFaces({indices, r, g, b})}, kByFace},
        {"vertex properties in another order with extras",
         {CubeVertices({{"float", "nx", ""}, {"double", "z", ""}, {"double", "y", ""}, {"double", "x", ""},
                        {"uchar", "alpha", ""}, b, g, r, {"float", "quality", ""}}),
          CubeFaces({{"float", "quality", ""}, indices})},
         kByVertex},
        {"counts and indices of other types",
         {CubeVertices({{"char", "x", ""}, {"short", "y", ""}, {"uint", "z", ""}}),
          CubeFaces({{"uint", "flags", ""}, {"ushort", "vertex_index", "uint"}})},
         kNone},
        {"int count, uint indices, vertex colours win over face colours",
         {CubeVertices({x, y, z, r, g, b}), CubeFaces({{"uint", "vertex_indices", "int"}, r, g, b})}, kByVertex},
        {"lists in both elements and other elements around them",
         {OtherElement("material", 3, {{"uchar", "ambient_red", ""}, {"float", "coefficients", "uchar"}}),
          CubeVertices({x, y, z, {"float", "texcoord", "uchar"}}),
          CubeFaces({{"float", "texcoord", "int"}, indices, {"int", "flags", ""}}),
          OtherElement("edge", 2, {{"int", "vertex1", ""}, {"quad", "vertex2", ""}})},
         kNone},
        {"faces before vertices", {CubeFaces({indices}), CubeVertices({x, y, z})}, kNone},
    };
    const std::wstring path = MeshFixtures::TempPath("layout.ply");
    // Six layouts in three encodings make 18 files, written one after another over the same path.
    // The trace names the combination when a check fails.
    for (const Layout& layout : layouts)
        for (int format = 0; format < 3; ++format) {
            SCOPED_TRACE(std::string(layout.what) + ", format " + std::to_string(format));
            WritePlyBytes(path, MakePly(format, layout.elements));
            CPly ply;
            // A successful Open must print nothing. googletest keeps one stderr capture at a time,
            // so the text is fetched before the next round starts another.
            testing::internal::CaptureStderr();
            ASSERT_TRUE(ply.Open(path.c_str()));
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            ASSERT_EQ(ply.vertices.size(), 8u);
            for (int i = 0; i < 8; ++i) EXPECT_EQ(ply.vertices[size_t(i)], CPt3D<float>(kCube[i][0], kCube[i][1], kCube[i][2]));
            ASSERT_EQ(ply.faces.size(), 12u);
            for (int j = 0; j < 12; ++j)
                EXPECT_EQ(ply.faces[size_t(j)], (std::vector<int>(kCubeFaces[j], kCubeFaces[j] + 3)));
            // At most one of the two colour vectors is filled. In the fourth layout both elements
            // carry colours, and then colors has 8 entries while faceColors stays empty.
            EXPECT_EQ(ply.colors.size(), layout.colours == kByVertex ? 8u : 0u);
            EXPECT_EQ(ply.faceColors.size(), layout.colours == kByFace ? 12u : 0u);
            std::vector<CPt3D<float>> pts;
            std::vector<CTri3D<float>> tris;
            std::vector<CPoly3D<float>> polys;
            std::vector<SColor> colors;
            ply.Export(&pts, &tris, &polys, &colors);
            EXPECT_TRUE(pts.empty());
            ASSERT_EQ(tris.size(), 12u);
            if (layout.colours == kNone) {
                EXPECT_TRUE(colors.empty());
                continue;
            }
            // Twelve triangles with three corners give 36 colours, corner k of triangle j at 3 * j
            // + k. A face colour appears three times in a row, whereas a vertex colour is looked
            // up through the corner's index: entry 4 is corner 1 of triangle 1, which is vertex 3.
            ASSERT_EQ(colors.size(), 36u);
            for (int j = 0; j < 12; ++j)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(colors[size_t(3 * j + k)],
                              layout.colours == kByFace ? CubeFaceColour(j) : CubeVertexColour(kCubeFaces[j][k]));
        }
}

TEST(PlyFile, MalformedFilesFailCleanly)
{
    const std::string asciiHead =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    std::string truncatedBinary = BinaryPly(false);
    // The last face record takes 13 bytes, a count and three indices. Cutting 10 leaves the count
    // and half of the first index, so the file ends inside the record.
    truncatedBinary.resize(truncatedBinary.size() - 10);
    std::string hostileCount = BinaryPly(false);
    // Replaces the eight characters "vertex 5" in the header and leaves the body at five vertices,
    // so the declared count alone is too large.
    hostileCount.replace(hostileCount.find("vertex 5"), 8, "vertex 2000000000");
    std::string hostileFaces = BinaryPly(false, 2000000000);
    std::string truncatedAscii = MakePly(0, {CubeVertices({{"float", "x", ""}, {"float", "y", ""}, {"float", "z", ""}}),
                                             CubeFaces({{"int", "vertex_indices", "uchar"}})});
    // The last line, "3 0 7 3" with its newline, is exactly eight characters long. The whole
    // record disappears, so the expected message says the file ends before record 12 and not
    // inside it.
    truncatedAscii.resize(truncatedAscii.size() - 8);
    std::string truncatedColours = MakePly(1, {CubeVertices({{"float", "x", ""}, {"float", "y", ""}, {"float", "z", ""}}),
                                               CubeFaces({{"int", "vertex_indices", "uchar"}, {"uchar", "red", ""}})});
    // Removes the red byte of the last face. Its index list is still complete, so the shortage is
    // noticed only if the properties behind the list are accounted for too.
    truncatedColours.pop_back();
    // The reason is matched as a part of the printed text, directly after the "[CPly::Open] "
    // prefix, so it may stop short of the full message.
    struct Case { const char* name; std::string bytes; const char* reason; };
    const Case cases[] = {
        {"not ply", "plx\nformat ascii 1.0\nend_header\n", "Not a PLY file"},
        {"no end of header", "ply\nformat ascii 1.0\nelement vertex 3\n", "The PLY header has no end_header line"},
        {"unknown format", "ply\nformat text 1.0\nend_header\n", "Unknown PLY format 'text'"},
        {"no format", "ply\nelement vertex 1\nend_header\n", "The PLY header has no format line"},
        {"point cloud", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                        "property float z\nend_header\n0 0 0\n", "The file holds no faces"},
        {"no vertices", "ply\nformat ascii 1.0\nelement face 1\nproperty list uchar int v\nend_header\n3 0 1 2\n",
         "The file holds no vertices"},
        {"two coordinates", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                            "element face 1\nproperty list uchar int v\nend_header\n0 0\n3 0 0 0\n",
         "The vertices have fewer than three coordinates"},
        {"no index list", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                          "element face 1\nproperty int v\nend_header\n0 0 0\n1 0 0\n0 1 0\n3\n",
         "The faces have no list of vertex indices"},
        {"unknown type", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty quad y\n"
                         "property float z\nelement face 1\nproperty list uchar int v\nend_header\n",
         "Property 'y' of element 'vertex' has an unknown type"},
        {"unknown type before the faces", "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                         "property float y\nproperty float z\nelement colour 1\nproperty list uchar half c\n"
                         "element face 1\nproperty list uchar int v\nend_header\n",
         "Property 'c' of element 'colour' has an unknown type"},
        {"element without a count", "ply\nformat ascii 1.0\nelement material\nproperty float a\nelement vertex 3\n"
                         "property float x\nproperty float y\nproperty float z\nelement face 1\n"
                         "property list uchar int v\nend_header\n1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         "Element 'material' has no count"},
        {"count says 4, three indices", asciiHead + "0 0 0\n1 0 0\n0 1 0\n4 0 1 2\n",
         "A list count does not match its values in record 1 of 1 of element 'face'"},
        {"largest int count, three indices", asciiHead + "0 0 0\n1 0 0\n0 1 0\n2147483647 0 1 2\n",
         "A list count does not match its values"},
        {"short vertex line", asciiHead + "0 0 0\n1 0\n0 1 0\n3 0 1 2\n",
         "record 2 of 3 of element 'vertex' holds 2 values, its properties 3"},
        {"face index out of range", asciiHead + "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n", "No face has three vertices of the file"},
        {"truncated binary", truncatedBinary, "The file ends inside record 2 of 2 of element 'face'"},
        {"truncated after the list", truncatedColours, "The file ends inside record 12 of 12 of element 'face'"},
        {"truncated ascii", truncatedAscii, "The file ends before record 12 of 12 of element 'face'"},
        {"hostile vertex count", hostileCount, "Element counts exceed the file"},
        {"hostile face count", hostileFaces, "Element counts exceed the file"},
    };
    const std::wstring path = MeshFixtures::TempPath("bad.ply");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePlyBytes(path, c.bytes);
        // A new object for each case, so the empty vectors checked below mean that a failed Open
        // leaves no partly read mesh behind, even where the vertices themselves were readable.
        CPly ply;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ply.Open(path.c_str()));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("[CPly::Open] ") + c.reason), std::string::npos) << err;
        EXPECT_NE(err.find("bad.ply"), std::string::npos) << err;
        EXPECT_TRUE(ply.vertices.empty());
        EXPECT_TRUE(ply.faces.empty());
        EXPECT_TRUE(ply.colors.empty());
    }
    // This time the object already holds a mesh when Open fails, and a file rejected at its first
    // line must leave that mesh in place.
    CPly keep;
    WritePlyBytes(path, BinaryPly(false));
    ASSERT_TRUE(keep.Open(path.c_str()));
    WritePlyBytes(path, "nothing of the kind\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(keep.Open(path.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Not a PLY file"), std::string::npos);
    EXPECT_EQ(keep.vertices.size(), 5u);   // no "ply" line: the object is unchanged
    testing::internal::CaptureStderr();
    EXPECT_FALSE(keep.Open(MeshFixtures::TempPath("no/such.ply").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CPly::Open] Failed to open: "), std::string::npos);
    // The sized names float64 and uint8 map to the same kinds of value as double and uchar, and an
    // unknown name is reported as DataUnknown.
    EXPECT_EQ(CPly::GetDataType("float64"), DataDouble);
    EXPECT_EQ(CPly::GetDataType("uint8"), DataUInt8);
    EXPECT_EQ(CPly::GetDataType("quad"), DataUnknown);
}
