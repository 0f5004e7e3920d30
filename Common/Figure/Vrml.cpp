/*
 * Collects points and faces from VRML text in one pass over its tokens, without building a node
 * tree, and turns them into shapes. Open carries its parsing state from line to line, so a list
 * may span many lines, and shifts indices by a base so that they address the one points array.
 * Export later drops the faces whose indices do not fit, so Open need not compare them with the
 * points.
 */
#include "Figure/Vrml.h"

#include <fstream>
#include <iostream>
#include <string>

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Mesh/Picture.h"

namespace QOR {

namespace {

// The next line with its brackets and braces set apart and a blank before each comment mark,
// so that "[1,2,3]#c" and "point[0 0 0" give the tokens of "[ 1, 2, 3 ] #c" and
// "point [ 0 0 0"; false at the end of the file.
bool NextVrmlLine(std::istream& in, CToken* t)
{
    std::string line;
    if (!CToken::GetLine(in, &line))
        return false;
    std::string spaced;
    spaced.reserve(line.size() + 8);
    for (char c : line) {
        if (c == '[' || c == ']' || c == '{' || c == '}') {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            if (c == '#')
                spaced += ' ';
            spaced += c;
        }
    }
    t->Clear();
    t->AddLine(std::move(spaced));
    return true;
}

}  // namespace

void CVrml::Clear()
{
    points.clear();
    faces.clear();
}

bool CVrml::Open(const wchar_t* path)
{
    std::ifstream in;
    if (!IsRegularFile(path) || !OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
        ReportError("CVrml::Open", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    // Cleared only once the stream is open, so a failed Open keeps the earlier contents.
    Clear();
    CToken t;
    int version = 2;
    if (t.NextLine(in)) {
        const std::string v = t.GetToken(0, 1);
        if (v == "V1.0")
            version = 1;
        else if (v != "V2.0")
            ReportError("CVrml::Open", QOR_UI_TEXT("Unknown VRML version. Treated as V2.0"));
    }
    bool inFaceSet = false;
    int depth = 0;
    // Both states are -1 while waiting for the keyword, 0 once it is seen and 1 inside the
    // brackets.
    int pointState = -1, indexState = -1;
    int64_t base = 0;
    std::vector<int> list;
    auto appendFace = [&]() {
        faces.push_back(list);
        list.clear();
    };
    while (NextVrmlLine(in, &t)) {
        const int count = t.TokenCount(0);
        for (int k = 0; k < count; ++k) {
            const std::string tok = t.GetToken(0, k);
            if (!tok.empty() && tok[0] == '#') {
                break;
            } else if (tok == "IndexedFaceSet") {
                inFaceSet = true;
                depth = 0;
            } else if (inFaceSet && tok == "{") {
                ++depth;
            } else if (inFaceSet && tok == "}") {
                // The set's own brace makes depth 1 and a nested node 2, so a closing brace met at
                // depth 1 ends the set. In V2.0 the points belong to the set and may stand before
                // or after its coordIndex, so the base moves only here: after a first set of 8
                // points, index 2 of the next means point 10.
                if (depth <= 1) {
                    inFaceSet = false;
                    if (version == 2)
                        base = int64_t(points.size());
                }
                --depth;
            } else if (pointState == -1 && tok == "point") {
                pointState = 0;
                // In V1.0 the point list stands ahead of the face sets that use it, so its start
                // becomes the base and several sets may index the same list.
                if (version == 1)
                    base = int64_t(points.size());
            } else if (inFaceSet && indexState == -1 && tok == "coordIndex") {
                list.clear();
                indexState = 0;
            } else if (pointState == 0 && tok == "[") {
                pointState = 1;
            } else if (indexState == 0 && tok == "[") {
                indexState = 1;
            } else if (pointState == 1) {
                if (tok == "]") {
                    pointState = -1;
                } else if (k + 2 < count) {
                    // Taken only when three tokens remain on the line; the loop's own ++k makes
                    // the third step.
                    points.emplace_back(t.ToFloat(0, k), t.ToFloat(0, k + 1), t.ToFloat(0, k + 2));
                    k += 2;
                }
            } else if (indexState == 1) {
                if (tok == "]") {
                    indexState = -1;
                    // The last face may lack its closing -1.
                    if (!list.empty())
                        appendFace();
                } else {
                    const int v = t.ToInt(0, k);
                    if (v == -1) {
                        appendFace();
                    } else {
                        // An index that leaves the int range can name no point.
                        const int64_t index = int64_t(v) + base;
                        // The -1 keeps the corner's place, so Export rejects the whole face
                        // instead of building it with a corner fewer.
                        list.push_back(index >= 0 && index <= INT32_MAX ? int(index) : -1);
                    }
                }
            }
        }
    }
    return true;
}

// Triangles and polygons each keep file order, but their order relative to each other is lost.
void CVrml::Export(std::vector<CTri3D<float>>* tris, std::vector<CPoly3D<float>>* polys) const
{
    tris->clear();
    polys->clear();
    const int64_t n = int64_t(points.size());
    for (const std::vector<int>& f : faces) {
        if (f.size() < 3)
            continue;
        bool valid = true;
        for (int i : f)
            valid = valid && i >= 0 && i < n;
        if (!valid)
            continue;
        if (f.size() == 3) {
            CTri3D<float> tri;
            for (int c = 0; c < 3; ++c)
                tri.SetVertex(c, points[size_t(f[size_t(c)])]);
            tris->push_back(tri);
        } else {
            CPoly3D<float> poly;
            for (int i : f)
                poly.AddVertex(points[size_t(i)]);
            polys->push_back(std::move(poly));
        }
    }
}

}  // namespace QOR
