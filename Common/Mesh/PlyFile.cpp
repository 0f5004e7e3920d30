/*
 * Reads PLY models, in ASCII or in binary of either byte order, into vertex, face and colour
 * lists. CPly::Open collects the header lines, turns them into elements with their properties,
 * checks the counts against the size of the file, sizes the lists and lets ReadAscii or ReadBinary
 * walk the body. FindRoles decides which elements and properties matter, and both readers run it
 * again for themselves. They rely on Open having set format and sized vertices and colors
 * beforehand. A failure after the file has been recognised as PLY leaves the lists empty.
 */
#include "Mesh/PlyFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Mesh/ObjFile.h"

namespace QOR {

namespace {

// 1048576 bytes. Without a limit, a large file that never says "end_header" would be read into
// memory whole.
constexpr size_t kMaxHeaderBytes = 1 << 20;

// The header lines up to and including the one holding "end_header", each ended by LF or
// CR LF; the stream is left on the first body byte. False when no such line comes.
bool ReadHeader(std::istream& in, std::vector<std::string>* lines)
{
    lines->clear();
    std::string line;
    size_t total = 0;
    char c;
    // Reading byte by byte leaves the stream exactly behind the line end, where a binary body
    // starts. A last line without LF is not stored, so a file that stops right after "end_header"
    // gives false.
    while (in.get(c)) {
        if (++total > kMaxHeaderBytes) return false;
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        // Only one CR directly before the LF is dropped; it would otherwise stay attached to the
        // last word of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        if (line.find("end_header") != std::string::npos) return true;
        line.clear();
    }
    return false;
}

// Text after the digits is ignored, so "12abc" gives 12. A negative or overflowing number, or none
// at all, gives false and leaves *count alone.
bool ParseCount(const std::string& text, long long* count)
{
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || v < 0) return false;
    *count = v;
    return true;
}

// A double as int, truncated toward zero; NaN gives 0 and values beyond int are clamped.
int TruncToInt(double v)
{
    // NaN is the only value that differs from itself. The limits are tested before the cast
    // because converting a double outside the range of int is undefined: 3e9 gives INT_MAX and
    // -2.7 gives -2.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return int(v);
}

// What the reader takes from the elements: positions of the elements in the header and of
// their properties in the records; -1 where the file has none.
struct SPlyRoles {
    int vertex = -1;
    int face = -1;
    int xyz[3] = {-1, -1, -1};
    int rgb[3] = {-1, -1, -1};       // vertex colour bytes
    int indexList = -1;
    int faceRgb[3] = {-1, -1, -1};   // face colour bytes
    int last = -1;                   // the last element that must be read
};

// The kind has to match as well as the name, so a scalar called "vertex_indices" is not taken for
// the index list. The first match wins.
int FindProperty(const SPlyElement& element, const char* name, bool list)
{
    for (size_t k = 0; k < element.properties.size(); ++k)
        if (element.properties[k].name == name && element.properties[k].IsList() == list) return int(k);
    return -1;
}

bool IsColourByte(const SPlyElement& element, int k)
{
    // The range test is needed because FindColour also asks for positions that may lie past the
    // last property.
    return k >= 0 && size_t(k) < element.properties.size() && !element.properties[size_t(k)].IsList() &&
           element.properties[size_t(k)].type == DataUInt8;
}

// Colour bytes: properties red, green and blue of type uchar, else (as files name them in
// many ways) red followed by two more uchar properties whatever their names.
void FindColour(const SPlyElement& element, int* rgb)
{
    const int red = FindProperty(element, "red", false);
    int green = FindProperty(element, "green", false), blue = FindProperty(element, "blue", false);
    // If either name is missing, both positions are replaced. For x, y, z, red, g, b the colour
    // becomes properties 3, 4 and 5.
    if (green < 0 || blue < 0) {
        green = red + 1;
        blue = red + 2;
    }
    // rgb is written only when all three fit, so callers can tell from rgb[0] < 0 that there is no
    // colour.
    if (red >= 0 && IsColourByte(element, red) && IsColourByte(element, green) && IsColourByte(element, blue)) {
        rgb[0] = red;
        rgb[1] = green;
        rgb[2] = blue;
    }
}

// The roles of the elements, or the reason the file cannot be read.
bool FindRoles(const std::vector<SPlyElement>& elements, SPlyRoles* roles, SReason* why)
{
    // The first element of each name wins; a later one of the same name is read past like any
    // foreign element.
    for (size_t e = 0; e < elements.size(); ++e) {
        if (elements[e].name == "vertex" && roles->vertex < 0) roles->vertex = int(e);
        if (elements[e].name == "face" && roles->face < 0) roles->face = int(e);
    }
    // A count of -1, set by Open when the header gives no usable number, passes here and is
    // refused by Open afterwards.
    if (roles->vertex < 0 || elements[size_t(roles->vertex)].count == 0) {
        *why = {QOR_UI_TEXT("The file holds no vertices"), {}};
        return false;
    }
    if (roles->face < 0 || elements[size_t(roles->face)].count == 0) {
        *why = {QOR_UI_TEXT("The file holds no faces (point clouds are not read)"), {}};
        return false;
    }
    const SPlyElement& vertex = elements[size_t(roles->vertex)];
    const char* const axes[3] = {"x", "y", "z"};
    for (int a = 0; a < 3; ++a) roles->xyz[a] = FindProperty(vertex, axes[a], false);
    if (roles->xyz[0] < 0 || roles->xyz[1] < 0 || roles->xyz[2] < 0) {
        // Without x, y and z the first three scalars are the position.
        int found = 0;
        // All three positions are set anew, even when one or two of the names were found. Lists
        // are passed over because they have no single value.
        for (size_t k = 0; k < vertex.properties.size() && found < 3; ++k)
            if (!vertex.properties[k].IsList()) roles->xyz[found++] = int(k);
        if (found < 3) {
            *why = {QOR_UI_TEXT("The vertices have fewer than three coordinates"), {}};
            return false;
        }
    }
    FindColour(vertex, roles->rgb);
    const SPlyElement& face = elements[size_t(roles->face)];
    roles->indexList = FindProperty(face, "vertex_indices", true);
    // The two usual names are tried in turn, and then any list of the element will do.
    if (roles->indexList < 0) roles->indexList = FindProperty(face, "vertex_index", true);
    for (size_t k = 0; k < face.properties.size() && roles->indexList < 0; ++k)
        if (face.properties[k].IsList()) roles->indexList = int(k);
    if (roles->indexList < 0) {
        *why = {QOR_UI_TEXT("The faces have no list of vertex indices"), {}};
        return false;
    }
    // Face colours are looked for only when the vertices have none, so a file fills at most one of
    // the two colour lists.
    if (roles->rgb[0] < 0) FindColour(face, roles->faceRgb);
    // Nothing after the later of the two is read: for vertex, face and edge in this order last is
    // 1, and an unknown type in edge does no harm.
    roles->last = std::max(roles->vertex, roles->face);
    // Every element read or passed over on the way must have a known layout.
    for (int e = 0; e <= roles->last; ++e)
        for (const SPlyProperty& p : elements[size_t(e)].properties)
            if (p.type == DataUnknown) {
                *why = {QOR_UI_TEXT("Property '%s' of element '%s' has an unknown type"),
                        {p.name, elements[size_t(e)].name}};
                return false;
            }
    return true;
}

// The fewest bytes a record of the element takes: every scalar and list count once in a
// binary file, a character and a separator a value in an ASCII one.
long long MinRecordBytes(const SPlyElement& element, bool ascii)
{
    // Three float coordinates need at least 12 bytes in binary and 5 characters in ASCII, as in "1
    // 2 3". A list counts as empty, so only its count is included. An element without properties
    // gives 0.
    long long bytes = 0;
    for (const SPlyProperty& p : element.properties)
        bytes += ascii ? 2 : DataTypeSize(p.IsList() ? p.countType : p.type);
    return ascii && bytes > 0 ? bytes - 1 : bytes;
}

// The values of "record %s of %s of element '%s'": the record's number, the element's count and
// its name.
std::vector<std::string> RecordValues(const SPlyElement& element, long long record)
{
    return {std::to_string(record + 1), std::to_string(element.count), element.name};
}

}  // namespace

void CPly::Clear()
{
    // -1 is none of the values Open sets: 0 for ASCII, 1 for little endian and 2 for big endian.
    format = -1;
    vertices.clear();
    colors.clear();
    faces.clear();
    faceColors.clear();
}

// Accepts the older names and those with a bit width, in lower case only. An unknown name is no
// error by itself; FindRoles refuses it if the element has to be read or passed over.
EDataType CPly::GetDataType(const std::string& name)
{
    if (name == "char" || name == "int8") return DataInt8;
    if (name == "uchar" || name == "uint8") return DataUInt8;
    if (name == "short" || name == "int16") return DataInt16;
    if (name == "ushort" || name == "uint16") return DataUInt16;
    if (name == "int" || name == "int32") return DataInt32;
    if (name == "uint" || name == "uint32") return DataUInt32;
    if (name == "float" || name == "float32") return DataFloat;
    if (name == "double" || name == "float64") return DataDouble;
    return DataUnknown;
}

// A double holds each of these types exactly, up to the 32-bit integers, so one return type serves
// them all. At the end of the file the missing bytes stay 0 and the stream fails, which the caller
// has to test.
double CPly::GetValue(std::istream& in, EDataType type) const
{
    const int size = DataTypeSize(type);
    if (size == 0) return 0;
    unsigned char b[8] = {};
    in.read(reinterpret_cast<char*>(b), size);
    // Puts big-endian bytes into little-endian order, which memcpy then takes as the machine's
    // own: the int16 bytes 1, 2 become 2, 1 and read as 258.
    if (format == 2) std::reverse(b, b + size);
    switch (type) {
    case DataInt8: return double(int8_t(b[0]));
    case DataUInt8: return double(b[0]);
    case DataInt16: { int16_t v; std::memcpy(&v, b, 2); return v; }
    case DataUInt16: { uint16_t v; std::memcpy(&v, b, 2); return v; }
    case DataInt32: { int32_t v; std::memcpy(&v, b, 4); return v; }
    case DataUInt32: { uint32_t v; std::memcpy(&v, b, 4); return v; }
    case DataFloat: { float v; std::memcpy(&v, b, 4); return v; }
    case DataDouble: { double v; std::memcpy(&v, b, 8); return v; }
    default: return 0;
    }
}

float CPly::GetFloat(std::istream& in, EDataType type) const
{
    return float(GetValue(in, type));
}

// Reinterpreting a uint32 turns 4294967295 into -1, which the index test of the readers then
// drops; clamping would give INT_MAX instead.
int CPly::GetInt(std::istream& in, EDataType type) const
{
    const double v = GetValue(in, type);
    // A uint32 keeps its 32 bits.
    if (type == DataUInt32) return int(int32_t(uint32_t(v)));
    return TruncToInt(v);
}

bool CPly::ReadAscii(std::istream& in, const std::vector<SPlyElement>& elements, SReason* why)
{
    SPlyRoles roles;
    if (!FindRoles(elements, &roles, why)) return false;
    // Open sizes colors only when FindRoles has found vertex colours, so a filled list also means
    // that roles.rgb is valid.
    const bool vertexColour = !colors.empty();
    CToken t;
    // Elements before the needed ones are walked too, since only their records tell where the next
    // element starts.
    for (int e = 0; e <= roles.last; ++e) {
        const SPlyElement& element = elements[size_t(e)];
        // Such an element has no values and takes no line, so its count must not consume any.
        if (element.properties.empty()) continue;
        const bool isVertex = e == roles.vertex, isFace = e == roles.face;
        std::vector<int> column(element.properties.size(), -1);   // a scalar's token in the line
        for (long long r = 0; r < element.count; ++r) {
            // Blank lines do not count as records.
            do {
                if (!t.NextLine(in)) {
                    *why = {QOR_UI_TEXT("The file ends before record %s of %s of element '%s'"),
                            RecordValues(element, r)};
                    return false;
                }
            } while (t.TokenCount(0) == 0);
            const int tokens = t.TokenCount(0);
            std::vector<int> face;
            // Counts the tokens used so far. List lengths vary, so the columns are worked out for
            // each line: in "3 0 1 2 255 0 0" the scalars after the list stand at 4, 5 and 6,
            // after a list of four at 5, 6 and 7.
            int next = 0;
            for (size_t k = 0; k < element.properties.size(); ++k) {
                if (!element.properties[k].IsList()) {
                    column[k] = next++;
                    continue;
                }
                bool ok = false;
                const double count = next < tokens ? t.ToDouble(0, next, &ok) : 0;
                // The negated test also catches NaN. With 4 tokens and the count at token 0, at
                // most 3 items are accepted, which keeps the cast to int and the reserve below
                // within bounds.
                if (!ok || !(count >= 0) || count > double(tokens - next - 1)) {
                    *why = {QOR_UI_TEXT("A list count does not match its values in record %s of %s of element '%s'"),
                            RecordValues(element, r)};
                    return false;
                }
                const int items = int(count);
                if (isFace && int(k) == roles.indexList) {
                    face.reserve(size_t(items));
                    for (int i = 0; i < items; ++i) {
                        const int index = t.ToInt(0, next + 1 + i);
                        // Indices outside the vertex list are dropped, and the face survives if
                        // three remain. Open has sized vertices already, so the test holds even
                        // when the faces come first in the file.
                        if (index >= 0 && size_t(index) < vertices.size()) face.push_back(index);
                    }
                }
                next += 1 + items;
            }
            // Both missing and surplus values are refused. Passing this test also means that each
            // scalar's column lies within the line, which the reads below depend on.
            if (next != tokens) {
                std::vector<std::string> values = RecordValues(element, r);
                values.push_back(std::to_string(tokens));
                values.push_back(std::to_string(next));
                *why = {QOR_UI_TEXT("record %s of %s of element '%s' holds %s values, its properties %s"), values};
                return false;
            }
            if (isVertex) {
                vertices[size_t(r)] = CPt3D<float>(t.ToFloat(0, column[size_t(roles.xyz[0])]),
                                                   t.ToFloat(0, column[size_t(roles.xyz[1])]),
                                                   t.ToFloat(0, column[size_t(roles.xyz[2])]));
                if (vertexColour)
                    colors[size_t(r)] = SColor((unsigned char)t.ToInt(0, column[size_t(roles.rgb[0])]),
                                               (unsigned char)t.ToInt(0, column[size_t(roles.rgb[1])]),
                                               (unsigned char)t.ToInt(0, column[size_t(roles.rgb[2])]));
            } else if (isFace && face.size() >= 3) {
                // The face and its colour are added together, so faceColors stays parallel to
                // faces when faces are left out.
                faces.push_back(std::move(face));
                if (roles.faceRgb[0] >= 0)
                    faceColors.emplace_back((unsigned char)t.ToInt(0, column[size_t(roles.faceRgb[0])]),
                                            (unsigned char)t.ToInt(0, column[size_t(roles.faceRgb[1])]),
                                            (unsigned char)t.ToInt(0, column[size_t(roles.faceRgb[2])]));
            }
        }
    }
    if (faces.empty()) *why = {QOR_UI_TEXT("No face has three vertices of the file"), {}};
    return !faces.empty();
}

bool CPly::ReadBinary(std::istream& in, const std::vector<SPlyElement>& elements, SReason* why)
{
    SPlyRoles roles;
    if (!FindRoles(elements, &roles, why)) return false;
    const bool vertexColour = !colors.empty();
    for (int e = 0; e <= roles.last; ++e) {
        const SPlyElement& element = elements[size_t(e)];
        if (element.properties.empty()) continue;
        const bool isVertex = e == roles.vertex, isFace = e == roles.face;
        // Holds the scalars of one record. The slots of lists are never filled, and the roles used
        // below name scalars only.
        std::vector<double> values(element.properties.size());
        for (long long r = 0; r < element.count; ++r) {
            std::vector<int> face;
            for (size_t k = 0; k < element.properties.size(); ++k) {
                const SPlyProperty& p = element.properties[k];
                if (!p.IsList()) {
                    // The stream is not tested after each scalar; once it has failed, further
                    // reads give 0 and the test after the loop refuses the record.
                    values[k] = GetValue(in, p.type);
                    continue;
                }
                const double count = GetValue(in, p.countType);
                // Leaves the property loop so that the end of the file is reported below, not as a
                // bad list count.
                if (!in) break;
                if (!(count >= 0) || count > double(INT_MAX)) {
                    *why = {QOR_UI_TEXT("A list count is negative or too large in record %s of %s of element '%s'"),
                            RecordValues(element, r)};
                    return false;
                }
                const long long items = (long long)count;
                if (isFace && int(k) == roles.indexList) {
                    // Stopping when the stream fails keeps a false count of up to INT_MAX from
                    // running on past the end. Nothing is reserved here, because the count has not
                    // been compared with the bytes that remain.
                    for (long long i = 0; i < items && in; ++i) {
                        const int index = GetInt(in, p.type);
                        if (index >= 0 && size_t(index) < vertices.size()) face.push_back(index);
                    }
                } else {
                    in.ignore(std::streamsize(items * DataTypeSize(p.type)));
                    // ignore stops at the end of the file without setting failbit, so a short skip
                    // has to be turned into a failure by hand for the test below to see it.
                    if (in.gcount() != std::streamsize(items * DataTypeSize(p.type))) in.setstate(std::ios::failbit);
                }
            }
            if (!in) {
                *why = {QOR_UI_TEXT("The file ends inside record %s of %s of element '%s'"), RecordValues(element, r)};
                return false;
            }
            if (isVertex) {
                vertices[size_t(r)] = CPt3D<float>(float(values[size_t(roles.xyz[0])]), float(values[size_t(roles.xyz[1])]),
                                                   float(values[size_t(roles.xyz[2])]));
                // FindColour accepts only uchar properties, so these doubles are whole numbers
                // from 0 to 255 and the casts lose nothing.
                if (vertexColour)
                    colors[size_t(r)] = SColor((unsigned char)values[size_t(roles.rgb[0])],
                                               (unsigned char)values[size_t(roles.rgb[1])],
                                               (unsigned char)values[size_t(roles.rgb[2])]);
            } else if (isFace && face.size() >= 3) {
                faces.push_back(std::move(face));
                if (roles.faceRgb[0] >= 0)
                    faceColors.emplace_back((unsigned char)values[size_t(roles.faceRgb[0])],
                                            (unsigned char)values[size_t(roles.faceRgb[1])],
                                            (unsigned char)values[size_t(roles.faceRgb[2])]);
            }
        }
    }
    if (faces.empty()) *why = {QOR_UI_TEXT("No face has three vertices of the file"), {}};
    return !faces.empty();
}

bool CPly::Open(const wchar_t* path)
{
    std::ifstream in;
    if (!path || !OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
        ReportError("CPly::Open", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    auto refuse = [&](const SReason& why) {
        ReportReason("CPly::Open", why, PathText(path));
        return false;
    };
    std::vector<std::string> header;
    // The result is acted on only after the search for "ply", so a file that lacks both is
    // reported as not being a PLY file.
    const bool complete = ReadHeader(in, &header);
    bool isPly = false;
    CToken t;
    for (const std::string& line : header) {
        t.SetString(line);
        if (t.GetToken(0, 0) == "ply") isPly = true;
    }
    // Up to here the object keeps what it holds.
    if (!isPly) return refuse({QOR_UI_TEXT("Not a PLY file"), {}});
    if (!complete) return refuse({QOR_UI_TEXT("The PLY header has no end_header line"), {}});
    Clear();
    std::vector<SPlyElement> elements;
    bool formatSeen = false;
    // The first header line is passed over. Lines with other keys, such as comments, match no
    // branch and have no effect.
    for (size_t l = 1; l < header.size(); ++l) {
        t.SetString(header[l]);
        const int tokens = t.TokenCount(0);
        if (tokens == 0) continue;
        const std::string key = t.GetToken(0, 0);
        if (key == "format") {
            const std::string f = t.GetToken(0, 1);
            if (f == "ascii") format = 0;
            else if (f == "binary_little_endian") format = 1;
            else if (f == "binary_big_endian") format = 2;
            else return refuse({QOR_UI_TEXT("Unknown PLY format '%s'"), {f}});
            formatSeen = true;
        } else if (key == "element") {
            SPlyElement element;
            element.name = t.GetToken(0, 1);
            if (tokens < 3 || !ParseCount(t.GetToken(0, 2), &element.count))
                element.count = -1;   // refused if the element has to be read
            elements.push_back(std::move(element));
        } else if (key == "property" && !elements.empty()) {
            SPlyProperty p;
            // "property list uchar int vertex_indices" has 5 tokens, "property float x" has 3.
            if (tokens == 5 && t.GetToken(0, 1) == "list") {
                p.countType = GetDataType(t.GetToken(0, 2));
                p.type = GetDataType(t.GetToken(0, 3));
                p.name = t.GetToken(0, 4);
                // FindRoles tests only the value type, so an unknown count type is passed on to it
                // there.
                if (p.countType == DataUnknown) p.type = DataUnknown;
            } else if (tokens == 3) {
                p.type = GetDataType(t.GetToken(0, 1));
                p.name = t.GetToken(0, 2);
            } else {
                p.name = t.GetTokens(0);   // a layout that cannot be passed over
            }
            elements.back().properties.push_back(std::move(p));
        }
    }
    if (!formatSeen) return refuse({QOR_UI_TEXT("The PLY header has no format line"), {}});
    SPlyRoles roles;
    SReason why;
    if (!FindRoles(elements, &roles, &why)) {
        Clear();
        return refuse(why);
    }
    // Runs after FindRoles because it needs roles.last; a missing count in a later element does
    // not matter.
    for (int e = 0; e <= roles.last; ++e)
        if (elements[size_t(e)].count < 0) {
            Clear();
            return refuse({QOR_UI_TEXT("Element '%s' has no count"), {elements[size_t(e)].name}});
        }
    const long long vertexCount = elements[size_t(roles.vertex)].count;
    const long long faceCount = elements[size_t(roles.face)].count;
    // The counts must fit in what the rest of the file can hold before anything is sized.
    const std::streamoff bodyStart = in.tellg();
    in.seekg(0, std::ios::end);
    const long long bodyBytes = static_cast<long long>(in.tellg() - bodyStart);
    // The readers go on from the current position, so the stream must return to the first body
    // byte after the size has been measured.
    in.seekg(bodyStart);
    long long left = bodyBytes;
    // Vertex indices are stored as int, so larger counts could not be addressed.
    bool fits = vertexCount <= INT_MAX && faceCount <= INT_MAX;
    for (int e = 0; e <= roles.last && fits; ++e) {
        const long long record = MinRecordBytes(elements[size_t(e)], format == 0);
        if (record == 0) continue;
        // Dividing avoids the overflow that multiplying a huge count could cause. With 100 bytes
        // left and records of 12, up to 8 fit; 8 take 96 and leave 4 for the elements that follow.
        fits = elements[size_t(e)].count <= left / record;
        if (fits) left -= elements[size_t(e)].count * record;
    }
    if (!fits) {
        Clear();
        return refuse({QOR_UI_TEXT("Element counts exceed the file"), {}});
    }
    bool ok = false;
    // Counts that fit the file may still need more memory than there is, so both the sizing and
    // the reading stand inside the try block.
    try {
        vertices.resize(size_t(vertexCount));
        if (roles.rgb[0] >= 0) colors.resize(size_t(vertexCount));
        // Only faces of 3 or more indices are kept: at most what the rest of the file can hold.
        const SPlyProperty& list = elements[size_t(roles.face)].properties[size_t(roles.indexList)];
        // The shortest ASCII face is "3 0 1 2", 7 characters; with a uchar count and int indices
        // the shortest binary one has 1 + 12 = 13 bytes. FindRoles has refused unknown types, so
        // the divisor is not 0.
        const long long storedFaceBytes =
            format == 0 ? 7 : DataTypeSize(list.countType) + 3LL * DataTypeSize(list.type);
        // This sets only the capacity, not a limit on the faces: a body of 130 bytes at 13 a face
        // reserves at most 11.
        faces.reserve(size_t(std::min(faceCount, bodyBytes / storedFaceBytes + 1)));
        ok = format == 0 ? ReadAscii(in, elements, &why) : ReadBinary(in, elements, &why);
    } catch (const std::bad_alloc&) {
        Clear();
        ReportError("CPly::Open", "Insufficient memory.");
        return false;
    }
    if (!ok) {
        // The readers may have stored part of the model before they failed, and none of it is
        // kept.
        Clear();
        return refuse(why);
    }
    return true;
}

void CPly::Export(std::vector<CPt3D<float>>* pts, std::vector<CTri3D<float>>* tris, std::vector<CPoly3D<float>>* polys,
                  std::vector<SColor>* colorsOut) const
{
    // At this call colors holds vertex colours; ExportFaces ignores the list when it is empty.
    ExportFaces(vertices, faces, colors, faceColors, pts, tris, polys, colorsOut);
}

}  // namespace QOR
