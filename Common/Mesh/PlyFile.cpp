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

constexpr size_t kMaxHeaderBytes = 1 << 20;

// The header lines up to and including the one holding "end_header", each ended by LF or
// CR LF; the stream is left on the first body byte. False when no such line comes.
bool ReadHeader(std::istream& in, std::vector<std::string>* lines)
{
    lines->clear();
    std::string line;
    size_t total = 0;
    char c;
    while (in.get(c)) {
        if (++total > kMaxHeaderBytes) return false;
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        if (line.find("end_header") != std::string::npos) return true;
        line.clear();
    }
    return false;
}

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
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return int(v);
}

}  // namespace

void CPly::Clear()
{
    format = -1;
    vertices.clear();
    colors.clear();
    faces.clear();
}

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

double CPly::GetValue(std::istream& in, EDataType type) const
{
    const int size = DataTypeSize(type);
    if (size == 0) return 0;
    unsigned char b[8] = {};
    in.read(reinterpret_cast<char*>(b), size);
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

int CPly::GetInt(std::istream& in, EDataType type) const
{
    const double v = GetValue(in, type);
    // A uint32 keeps its 32 bits.
    if (type == DataUInt32) return int(int32_t(uint32_t(v)));
    return TruncToInt(v);
}

bool CPly::ReadAscii(std::istream& in, const std::vector<EDataType>& types, int red)
{
    const int props = int(types.size());
    const bool withColor = !colors.empty();
    CToken t;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!t.NextLine(in) || t.TokenCount(0) != props) return false;
        vertices[i] = CPt3D<float>(t.ToFloat(0, 0), t.ToFloat(0, 1), t.ToFloat(0, 2));
        if (withColor)
            colors[i] = SColor((unsigned char)t.ToInt(0, red), (unsigned char)t.ToInt(0, red + 1),
                               (unsigned char)t.ToInt(0, red + 2));
    }
    const size_t faceCount = m_faceCount;
    for (size_t j = 0; j < faceCount; ++j) {
        if (!t.NextLine(in)) return false;
        const int tokens = t.TokenCount(0);
        if (tokens < 4 || tokens - 1 != t.ToInt(0, 0)) return false;
        std::vector<int> face;
        face.reserve(size_t(tokens - 1));
        for (int k = 1; k < tokens; ++k) {
            const int index = t.ToInt(0, k);
            if (index >= 0 && size_t(index) < vertices.size()) face.push_back(index);
        }
        if (face.size() >= 3) faces.push_back(std::move(face));
    }
    return !faces.empty();
}

bool CPly::ReadBinary(std::istream& in, const std::vector<EDataType>& types, int red, const EDataType* listTypes)
{
    const bool withColor = !colors.empty();
    std::vector<double> values(types.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!in.good()) return false;
        for (size_t k = 0; k < types.size(); ++k) values[k] = GetValue(in, types[k]);
        vertices[i] = CPt3D<float>(float(values[0]), float(values[1]), float(values[2]));
        if (withColor)
            colors[i] = SColor((unsigned char)values[size_t(red)], (unsigned char)values[size_t(red) + 1],
                               (unsigned char)values[size_t(red) + 2]);
    }
    if (!in.good()) return false;
    const size_t faceCount = m_faceCount;
    for (size_t j = 0; j < faceCount; ++j) {
        if (!in.good()) return false;
        const int n = GetInt(in, listTypes[0]);
        std::vector<int> face;
        for (int k = 0; k < n; ++k) {
            if (!in.good()) return false;
            const int index = GetInt(in, listTypes[1]);
            if (index >= 0 && size_t(index) < vertices.size()) face.push_back(index);
        }
        if (!in) return false;
        if (face.size() >= 3) faces.push_back(std::move(face));
    }
    return !faces.empty();
}

bool CPly::Open(const wchar_t* path)
{
    std::ifstream in;
    if (!path || !OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
        ReportError("CPly::Open", "Failed to open: " + PathText(path));
        return false;
    }
    std::vector<std::string> header;
    const bool complete = ReadHeader(in, &header);
    bool isPly = false;
    CToken t;
    for (const std::string& line : header) {
        t.SetString(line);
        if (t.GetToken(0, 0) == "ply") isPly = true;
    }
    if (!isPly || !complete) return false;
    Clear();
    long long vertexCount = 0, faceCount = 0;
    enum { kNone, kVertex, kFace, kOther } element = kNone;
    std::vector<EDataType> types;
    int red = -1;
    EDataType listTypes[2] = {DataUnknown, DataUnknown};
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
            else return false;
        } else if (key == "element") {
            const std::string name = t.GetToken(0, 1);
            long long count = 0;
            const bool counted = ParseCount(t.GetToken(0, 2), &count);
            if (name == "vertex") {
                element = kVertex;
                vertexCount = counted ? count : 0;
            } else if (name == "face") {
                element = kFace;
                faceCount = counted ? count : 0;
            } else {
                element = kOther;
            }
        } else if (key == "property") {
            if (element == kVertex && tokens == 3) {
                if (t.GetToken(0, 2) == "red") red = int(types.size());
                types.push_back(GetDataType(t.GetToken(0, 1)));
            } else if (element == kFace && tokens == 5) {
                listTypes[0] = GetDataType(t.GetToken(0, 2));
                listTypes[1] = GetDataType(t.GetToken(0, 3));
            }
        }
    }
    bool usable = faceCount > 0 && vertexCount > 0 && format >= 0 && types.size() >= 3 && listTypes[0] != DataUnknown &&
                  listTypes[1] != DataUnknown;
    for (EDataType type : types) usable = usable && type != DataUnknown;
    if (!usable) {
        Clear();
        return false;
    }
    // The counts must fit in what the rest of the file can hold before anything is sized.
    const std::streamoff bodyStart = in.tellg();
    in.seekg(0, std::ios::end);
    const long long bodyBytes = static_cast<long long>(in.tellg() - bodyStart);
    in.seekg(bodyStart);
    long long vertexBytes = 0;
    if (format == 0) {
        vertexBytes = 2LL * static_cast<long long>(types.size()) - 1;   // a character per value and separators
    } else {
        for (EDataType type : types) vertexBytes += DataTypeSize(type);
    }
    const long long faceBytes = format == 0 ? 7 : DataTypeSize(listTypes[0]);   // "3 0 1 2" at least
    if (vertexCount > INT_MAX || faceCount > INT_MAX || vertexCount > bodyBytes / vertexBytes ||
        faceCount > (bodyBytes - vertexCount * vertexBytes) / faceBytes) {
        Clear();
        ReportError("CPly::Open", "Element counts exceed the file: " + PathText(path));
        return false;
    }
    bool ok = false;
    try {
        vertices.resize(size_t(vertexCount));
        const bool hasColor = red >= 0 && red + 2 < int(types.size()) && types[size_t(red)] == DataUInt8 &&
                              types[size_t(red) + 1] == DataUInt8 && types[size_t(red) + 2] == DataUInt8;
        if (hasColor) colors.resize(size_t(vertexCount));
        m_faceCount = size_t(faceCount);
        // Only faces of 3 or more indices are kept: at most what the rest of the file can hold.
        const long long storedFaceBytes = format == 0 ? 7 : DataTypeSize(listTypes[0]) + 3LL * DataTypeSize(listTypes[1]);
        faces.reserve(size_t(std::min(faceCount, (bodyBytes - vertexCount * vertexBytes) / storedFaceBytes + 1)));
        ok = format == 0 ? ReadAscii(in, types, red) : ReadBinary(in, types, red, listTypes);
    } catch (const std::bad_alloc&) {
        Clear();
        ReportError("CPly::Open", "Insufficient memory.");
        return false;
    }
    if (!ok) Clear();
    return ok;
}

void CPly::Export(std::vector<CPt3D<float>>* pts, std::vector<CTri3D<float>>* tris, std::vector<CPoly3D<float>>* polys,
                  std::vector<SColor>* colorsOut) const
{
    ExportFaces(vertices, faces, colors, std::vector<SColor>(), pts, tris, polys, colorsOut);
}

}  // namespace QOR
