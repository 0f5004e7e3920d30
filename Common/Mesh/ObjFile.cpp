/*
 * Reads Wavefront OBJ models and their MTL material libraries into plain vertex, face and colour
 * lists, and writes a triangle mesh back out as OBJ. CObj::Open makes one pass over the lines: a
 * library line fills a local material list, a material line picks the current colour and picture
 * from it, and a face line resolves its numbers against the vertices and texture pairs read so
 * far. The order of lines in the model therefore matters. ExportFaces then turns such lists into
 * triangles, polygons and loose points with one colour list running parallel to them.
 */
#include "Mesh/ObjFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Mesh/TriMesh.h"

namespace QOR {

namespace {

const SColor kWhite(255, 255, 255);

// The folder of a path with its trailing separator ("" when it has none).
std::wstring FolderOf(const wchar_t* path)
{
    const std::wstring p(path);
    const size_t slash = p.find_last_of(L"/");
    // The + 1 keeps the slash, so "models/cup.obj" gives "models/" and a file name can be appended
    // directly.
    return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
}

// A file named inside a model file, relative to the model's folder. Files made on Windows may
// part folders with a backslash ("map_Kd .\skin.jpg"): a name that names no file as written is
// taken with each backslash read as "/".
std::wstring BesideFile(const wchar_t* modelPath, const std::string& name)
{
    const std::wstring folder = FolderOf(modelPath);
    const std::wstring written = folder + Utf8ToWide(name);
    if (name.find('\\') == std::string::npos || IsRegularFile(written.c_str())) return written;
    std::string mapped = name;
    std::replace(mapped.begin(), mapped.end(), '\\', '/');
    return folder + Utf8ToWide(mapped);
}

// The integer part of value x 255 kept modulo 256, as colour lists store 0..1 channels.
unsigned char ChannelFromUnit(double value)
{
    // Examples: 0.5 gives 127, 2.0 gives 510 and wraps to 254, -0.1 gives -25 and wraps to 231.
    // Infinite and NaN values give 0, because converting them to int is undefined.
    double t = std::trunc(value * 255.0);
    if (!std::isfinite(t)) return 0;
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by 256 before
    // the cast.
    t = std::fmod(t, 256.0);
    if (t < 0) t += 256.0;
    return static_cast<unsigned char>(int(t));
}

// A whole leading integer of the text; false when there is none or it leaves int.
bool ParseInt(const std::string& text, int* value)
{
    if (text.empty()) return false;
    // strtol sets errno on overflow but never resets it, so an old ERANGE would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The comparison with INT_MIN and INT_MAX matters where long has 64 bits; where it has 32,
    // ERANGE catches the overflow.
    if (end == text.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *value = int(v);
    return true;
}

// The fields of a face token split at "/", empty fields kept.
void SplitSlashes(const std::string& token, std::vector<std::string>* fields)
{
    fields->clear();
    size_t start = 0;
    // "7//3" gives "7", "" and "3", and "7" gives one field. Even an empty token gives one empty
    // field, so callers may read fields[0] without a size test.
    while (true) {
        const size_t slash = token.find('/', start);
        fields->push_back(token.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
}

// A 1-based (or negative, counted from the end) file index as a 0-based index; -1 outside.
int ResolveIndex(int v, size_t count)
{
    // With 8 entries, 1 gives 0, 8 gives 7 and -1 gives 7, while 0, 9 and -9 give -1. The sum is
    // made in long long so that no int value can overflow it.
    const long long i = v < 0 ? static_cast<long long>(count) + v : static_cast<long long>(v) - 1;
    return (i >= 0 && i < static_cast<long long>(count)) ? int(i) : -1;
}

// Rounded channel mean, int(sum / count + 0.5).
unsigned char MeanChannel(double sum, int count)
{
    // The count must be above 0. Sums of bytes keep the mean within 0..255: 302 over 3 samples is
    // 100.67 and gives 101.
    return static_cast<unsigned char>(int(sum / count + 0.5));
}

}  // namespace

void CObj::Clear()
{
    vertices.clear();
    vertexColors.clear();
    faceColors.clear();
    faces.clear();
}

// A material is gathered in work and stored when the next "newmtl" line or the end of the file
// closes it. Lines before the first "newmtl", and materials without a name, never reach the list.
bool CObj::OpenMTL(const wchar_t* path, std::vector<SMtl>* mtls)
{
    mtls->clear();
    std::ifstream in;
    // The regular-file test comes before the open, since opening a FIFO for reading can block
    // until something writes to it.
    if (!path || !IsRegularFile(path) || !OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
        ReportError("CObj::OpenMTL", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    SMtl work;
    CToken t;
    while (t.NextLine(in)) {
        if (t.TokenCount(0) == 0) continue;
        const std::string key = t.GetToken(0, 0);
        if (key[0] == '#') continue;
        if (key == "newmtl") {
            if (!work.name.empty()) mtls->push_back(std::move(work));
            // Brings the moved-from object back to a known state, so no colour or picture carries
            // over into the next material.
            work.Clear();
            work.name = t.GetToken(0, 1);
        } else if (key == "Kd") {
            // The key counts as a token, so three channels make 4. With fewer, the first value
            // serves for all three: "Kd 0.5" gives the grey 127, 127, 127.
            const unsigned char r = ChannelFromUnit(t.ToFloat(0, 1));
            if (t.TokenCount(0) >= 4) work.kd = SColor(r, ChannelFromUnit(t.ToFloat(0, 2)), ChannelFromUnit(t.ToFloat(0, 3)));
            else work.kd = SColor(r, r, r);
        } else if (key == "map_Kd" || key == "map_Ka") {
            // A texture that cannot be read leaves the material its colour; the log says which.
            const std::wstring picture = BesideFile(path, t.GetTokensAfter(0, 0));
            // Both keys fill the same image, so the last such line of a material decides.
            // LoadPicture clears the image first, so a failed load leaves it empty.
            if (!LoadPicture(picture.c_str(), &work.image))
                ReportError("CObj::OpenMTL", QOR_UI_TEXT("Failed to read the texture: %s"),
                            {PathText(picture.c_str())});
        }
    }
    if (!work.name.empty()) mtls->push_back(std::move(work));
    return true;
}

bool CObj::Open(const wchar_t* path)
{
    std::ifstream in;
    if (!path || !OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
        ReportError("CObj::Open", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    // Done only once the file is open, so a failed open leaves the earlier content in place.
    Clear();
    SColor current = kWhite;
    std::vector<SMtl> mtls;
    const SMtl* material = nullptr;
    std::vector<float> texCoords;   // u, v pairs
    std::vector<std::string> fields;
    CToken t;
    while (t.NextLine(in)) {
        const int tokens = t.TokenCount(0);
        if (tokens == 0) continue;
        const std::string key = t.GetToken(0, 0);
        if (key[0] == '#') continue;
        if (key == "mtllib") {
            OpenMTL(BesideFile(path, t.GetTokensAfter(0, 0)).c_str(), &mtls);
            // The pointer looks into mtls, which OpenMTL has just emptied and refilled, so it must
            // not be used again before the next "usemtl". A second library replaces the first
            // rather than adding to it.
            material = nullptr;
        } else if (key == "usemtl") {
            // A name that is not in the library leaves white and no picture, not the previous
            // material.
            current = kWhite;
            material = nullptr;
            const std::string name = t.GetToken(0, 1);
            for (const SMtl& m : mtls)
                if (m.name == name) {
                    material = &m;
                    current = m.kd;
                    break;
                }
        } else if (key == "v") {
            vertices.push_back(CPt3D<float>(t.ToFloat(0, 1), t.ToFloat(0, 2), t.ToFloat(0, 3)));
            // "v x y z r g b" has 7 tokens. The colour is taken from the end of the line, so an
            // extra value after z does no harm, and a lone fourth coordinate is not mistaken for a
            // colour.
            if (tokens >= 7) {
                // Fills the gap left by vertices without a colour: if the third vertex is the
                // first coloured one, two whites go in before it.
                vertexColors.resize(vertices.size() - 1, kWhite);
                vertexColors.push_back(SColor(ChannelFromUnit(t.ToFloat(0, tokens - 3)),
                                              ChannelFromUnit(t.ToFloat(0, tokens - 2)),
                                              ChannelFromUnit(t.ToFloat(0, tokens - 1))));
            }
        } else if (key == "vt") {
            texCoords.push_back(t.ToFloat(0, 1));
            texCoords.push_back(t.ToFloat(0, 2));
        } else if (key == "f") {
            const SPicture* picture = (!mtls.empty() && material && material->image.IsOk()) ? &material->image : nullptr;
            std::vector<int> face;
            double sum[3] = {0, 0, 0};
            int samples = 0;
            for (int i = 1; i < tokens; ++i) {
                SplitSlashes(t.GetToken(0, i), &fields);
                int v = 0;
                if (ParseInt(fields[0], &v)) {
                    const int index = ResolveIndex(v, vertices.size());
                    // A corner whose index is out of range is dropped and the face goes on with
                    // the others, so a quad may end as a triangle.
                    if (index >= 0) face.push_back(index);
                }
                int vt = 0;
                if (!picture || fields.size() < 2 || !ParseInt(fields[1], &vt)) continue;
                const int tex = ResolveIndex(vt, texCoords.size() / 2);
                if (tex < 0) continue;
                ++samples;
                const int w = picture->width, h = picture->height;
                // With a width of 5, u = 0 gives column 0, 0.5 gives 2 and 1 gives 4. The result
                // stays a double until it is tested, because casting a huge or NaN value to an
                // integer is undefined.
                const double col = std::trunc(double(texCoords[2 * size_t(tex)]) * (w - 1) + 0.5);
                // Texture v grows upwards while picture rows run downwards, hence the subtraction:
                // with a height of 5, v = 0 gives row 4 and v = 1 gives row 0.
                const double row = (h - 1) - std::trunc(double(texCoords[2 * size_t(tex) + 1]) * (h - 1) + 0.5);
                if (col >= 0 && col < w && row >= 0 && row < h) {
                    const unsigned char* px = &picture->rgb[(size_t(row) * size_t(w) + size_t(col)) * 3];
                    sum[0] += px[0];
                    sum[1] += px[1];
                    sum[2] += px[2];
                }
            }
            if (face.size() < 3) continue;
            faces.push_back(std::move(face));
            if (mtls.empty()) continue;
            // The mean is stored in current, so it also serves later faces without texture samples
            // until a "usemtl" line sets the colour anew.
            if (samples > 0)
                current = SColor(MeanChannel(sum[0], samples), MeanChannel(sum[1], samples), MeanChannel(sum[2], samples));
            // Faces read before the first library get white, so the list stays one per face.
            faceColors.resize(faces.size() - 1, kWhite);
            faceColors.push_back(current);
        }
    }
    // Vertices after the last coloured one get white. ExportFaces uses vertex colours only when
    // their number equals that of the vertices.
    if (!vertexColors.empty() && vertexColors.size() != vertices.size()) vertexColors.resize(vertices.size(), kWhite);
    return true;
}

// The colours must follow the order in which the shapes are handed out. Take 5 vertices coloured
// one by one, a quad 0 1 2 3 and then a triangle 0 1 2: vertex 4 gives the first colour, the
// triangle the next 3 and the quad the last 4, 8 in all.
void ExportFaces(const std::vector<CPt3D<float>>& vertices, const std::vector<std::vector<int>>& faces,
                 const std::vector<SColor>& vertexColors, const std::vector<SColor>& faceColors,
                 std::vector<CPt3D<float>>* pts, std::vector<CTri3D<float>>* tris,
                 std::vector<CPoly3D<float>>* polys, std::vector<SColor>* colors)
{
    pts->clear();
    tris->clear();
    polys->clear();
    colors->clear();
    const bool byVertex = vertexColors.size() == vertices.size() && !vertexColors.empty();
    std::vector<char> used(vertices.size(), 0);
    for (const std::vector<int>& f : faces) {
        // Indices were checked when read; a face made otherwise is guarded all the same.
        bool valid = f.size() >= 3;
        for (int i : f) valid = valid && i >= 0 && size_t(i) < vertices.size();
        if (!valid) continue;
        // Marked only for faces that pass the test, so a vertex named by nothing but rejected
        // faces comes out as a loose point.
        for (int i : f) used[size_t(i)] = 1;
        if (f.size() == 3) {
            CTri3D<float> tri;
            for (int k = 0; k < 3; ++k) tri.v[k] = vertices[size_t(f[size_t(k)])];
            tris->push_back(tri);
        } else {
            CPoly3D<float> poly;
            for (int i : f) poly.AddVertex(vertices[size_t(i)]);
            polys->push_back(std::move(poly));
        }
    }
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!used[i]) {
            pts->push_back(vertices[i]);
            if (byVertex) colors->push_back(vertexColors[i]);
        }
    if (faceColors.empty() && !byVertex) {
        colors->clear();
        return;
    }
    // Triangles and polygons may alternate in faces but go to separate lists, so the first pass
    // colours the triangles and the second the polygons.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t j = 0; j < faces.size(); ++j) {
            const std::vector<int>& f = faces[j];
            // This has to stay the same test as in the first loop; a face accepted by one and not
            // the other would shift every colour after it.
            bool valid = f.size() >= 3;
            for (int i : f) valid = valid && i >= 0 && size_t(i) < vertices.size();
            if (!valid || (pass == 0) != (f.size() == 3)) continue;
            for (int i : f) {
                // Face colours win over vertex colours when both are given, and a face beyond the
                // end of a shorter list gets white.
                if (!faceColors.empty()) colors->push_back(j < faceColors.size() ? faceColors[j] : kWhite);
                else colors->push_back(vertexColors[size_t(i)]);
            }
        }
    // Loose points have no colour of their own when only the faces are coloured.
    if (!faceColors.empty() && !byVertex && !pts->empty()) colors->insert(colors->begin(), pts->size(), kWhite);
}

void CObj::Export(std::vector<CPt3D<float>>* pts, std::vector<CTri3D<float>>* tris, std::vector<CPoly3D<float>>* polys,
                  std::vector<SColor>* colors) const
{
    ExportFaces(vertices, faces, vertexColors, faceColors, pts, tris, polys, colors);
}

template <class T>
bool CMesh<T>::SaveOBJ(const wchar_t* path) const
{
    // A mesh without faces is turned down before Begin is called on the path.
    if (faces.empty()) return false;
    CFileReplace file;
    if (!file.Begin(path, "CMesh::SaveOBJ")) return false;
    std::ostream& out = file.Stream();
    out << "# QOR++\n";
    char channel[16];
    for (const SVertex& v : vertices) {
        out << "v " << v.pos.x << ' ' << v.pos.y << ' ' << v.pos.z;
        if (hasColor) {
            out << ' ';
            const unsigned char c[3] = {v.color.r, v.color.g, v.color.b};
            for (unsigned char ch : c) {
                // Channels go out as 0..1 with three decimals, 128 as "0.502 ". They bring the
                // line to 7 tokens, the number at which CObj::Open sees a colour.
                std::snprintf(channel, sizeof channel, "%.3f ", double(float(ch) / 255.0f));
                out << channel;
            }
        }
        out << '\n';
    }
    for (const SFace& f : faces)
        out << "f " << f.vtx[0] + 1 << ' ' << f.vtx[1] + 1 << ' ' << f.vtx[2] + 1 << '\n';
    return file.Commit();
}

// The template body stands in this source file, so other sources can link only to the types
// instantiated here.
template bool CMesh<float>::SaveOBJ(const wchar_t*) const;
template bool CMesh<double>::SaveOBJ(const wchar_t*) const;

}  // namespace QOR
