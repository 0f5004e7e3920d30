/*
 * Prepares drawn figures for the document. PMStoreSolid rounds the vertices of a set of figures,
 * cuts their primitives into triangles, has PMSplitFlatFaces work away triangles whose corners lie
 * in one line, and writes the primitives back, with the changed parts as loose triangles. The
 * set's faces share one list, so a flat triangle can be merged with a neighbour from another
 * figure. AddPMFigure hands a figure to the document with its colour, and PMSaveScene writes the
 * scene to files.
 */
#include "PhotoMagic/PMFigure.h"

#include "Figure/NebFile.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Hull3D.h"
#include "Scene/GLObject.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

// The corner of a flat face that lies between the other two; -1 when there is none.
int PMMiddleCorner(const SPMFace& f)
{
    // Seen from the middle corner the other two lie in opposite directions, so the dot product is
    // negative. Corners at x = 0, 5 and 2 give 10, 15 and -6, and the third is returned.
    for (int m = 0; m < 3; ++m) {
        const CPt3D<float>& p = f[size_t(m)];
        const CPt3D<float>& q = f[size_t((m + 1) % 3)];
        const CPt3D<float>& r = f[size_t((m + 2) % 3)];
        const double dot = (double(q.x) - p.x) * (double(r.x) - p.x) + (double(q.y) - p.y) * (double(r.y) - p.y) +
                           (double(q.z) - p.z) * (double(r.z) - p.z);
        if (dot < 0)
            return m;
    }
    return -1;
}

}  // namespace

float PMStored(double v)
{
    // Corners are later compared with ==, so points reached by different formulas should land on
    // one value; dropping low mantissa bits after the cast absorbs many small rounding
    // differences.
    float f = static_cast<float>(v);
    ClearLowMantissa(&f, 1);
    return f;
}

bool PMRepeatedCorner(const SPMFace& f) { return f[0] == f[1] || f[1] == f[2] || f[2] == f[0]; }

std::vector<size_t> PMSplitFlatFaces(std::vector<SPMFace>* faces)
{
    std::vector<SPMFace>& t = *faces;
    std::vector<size_t> rewritten;
    auto lessPt = [](const CPt3D<float>& p, const CPt3D<float>& q) {
        return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
    };
    // A split can be held up by a neighbour that is itself flat or was just rewritten, so the
    // search repeats, at most 8 times, until no face is flat or nothing changes.
    for (int round = 0; round < 8; ++round) {
        std::vector<size_t> flat;
        for (size_t i = 0; i < t.size(); ++i)
            if (!PMRepeatedCorner(t[i]) && Collinear(t[i][0], t[i][1], t[i][2]))
                flat.push_back(i);
        if (flat.empty())
            break;
        // Directed sides (start, end) to their face, sorted for look-up.
        struct SSide {
            CPt3D<float> from, to;
            size_t face;
        };
        std::vector<SSide> sides;
        sides.reserve(3 * t.size());
        for (size_t i = 0; i < t.size(); ++i)
            if (!PMRepeatedCorner(t[i]))
                for (int k = 0; k < 3; ++k)
                    sides.push_back({t[i][size_t(k)], t[i][size_t((k + 1) % 3)], i});
        auto lessSide = [&](const SSide& x, const SSide& y) {
            if (!(x.from == y.from))
                return lessPt(x.from, y.from);
            return lessPt(x.to, y.to);
        };
        std::sort(sides.begin(), sides.end(), lessSide);
        std::vector<unsigned char> changed(t.size(), 0);
        bool any = false;
        for (size_t i : flat) {
            const int m = PMMiddleCorner(t[i]);
            if (m < 0 || changed[i])
                continue;
            const CPt3D<float> b = t[i][size_t(m)], c = t[i][size_t((m + 1) % 3)], a = t[i][size_t((m + 2) % 3)];
            // The flat face runs b, c, a, so its long side is c to a; a neighbour turned
            // consistently holds that side as a to c.
            const SSide key{a, c, 0};
            const auto hit = std::equal_range(sides.begin(), sides.end(), key, lessSide);
            if (hit.second - hit.first != 1)
                continue;   // no neighbour, or more than one: left as it is
            const size_t n = hit.first->face;
            // The sorted sides no longer describe a face changed in this round, and a flat
            // neighbour offers no corner off the line. Such pairs wait for another round.
            if (n == i || changed[n] || Collinear(t[n][0], t[n][1], t[n][2]))
                continue;
            CPt3D<float> d = b;
            for (const CPt3D<float>& q : t[n])
                if (!(q == a) && !(q == c))
                    d = q;
            if (d == b)
                continue;   // the same three corners turned the other way: nothing to split
            // The neighbour a, c, d is cut at b, and the flat face takes one half. With a = (0,
            // 0), b = (2, 0), c = (4, 0) and d = (2, 3) both new faces have area, and the outer
            // sides a-b, b-c, c-d and d-a keep their direction, so the surrounding faces still
            // fit.
            t[i] = {a, b, d};
            t[n] = {b, c, d};
            changed[i] = changed[n] = 1;
            rewritten.push_back(i);
            rewritten.push_back(n);
            any = true;
        }
        if (!any)
            break;
    }
    // A face can be rewritten in several rounds but is returned once.
    std::sort(rewritten.begin(), rewritten.end());
    rewritten.erase(std::unique(rewritten.begin(), rewritten.end()), rewritten.end());
    return rewritten;
}

void PMStoreSolid(std::vector<SPMFigure>* figures, size_t first)
{
    // A primitive of a figure: its code, its stored corners and its faces' span in the list.
    // A cell is the run of faces that stand or fall together: a triangle, a quad or a strip's
    // quad as one face pair, a whole polygon.
    struct SPrim {
        size_t figure;
        int code;
        std::vector<CPt3D<float>> pts;
        size_t faceBegin, faceEnd, cellFaces;
    };
    std::vector<SPrim> prims;
    std::vector<SPMFace> faces;
    for (size_t fi = first; fi < figures->size(); ++fi) {
        const SPMFigure& f = (*figures)[fi];
        if (f.type != NebBasicShape || !f.c.empty())
            continue;
        for (size_t k = 0; k < f.y.size() && k < f.z.size(); ++k) {
            // y holds the primitives' start offsets into x, counted in floats, and z their codes;
            // the last primitive ends with x.
            const size_t begin = size_t(std::max(FloatToIndex(f.y[k]), 0));
            const size_t end = k + 1 < f.y.size() ? size_t(std::max(FloatToIndex(f.y[k + 1]), 0)) : f.x.size();
            SPrim p{fi, int(f.z[k]), {}, faces.size(), 0, 1};
            for (size_t i = begin; i + 2 < end && i + 2 < f.x.size(); i += 3)
                p.pts.emplace_back(PMStored(f.x[i]), PMStored(f.x[i + 1]), PMStored(f.x[i + 2]));
            const std::vector<CPt3D<float>>& v = p.pts;
            const size_t n = v.size();
            auto face = [&](size_t a, size_t b, size_t c) { faces.push_back({v[a], v[b], v[c]}); };
            switch (p.code) {
            case PMTriangles:
                for (size_t t = 0; 3 * t + 2 < n; ++t)
                    face(3 * t, 3 * t + 1, 3 * t + 2);
                break;
            case PMQuads:
                // A quad is cut along corners 0 and 2, a strip's cell along its corners 1 and 2,
                // both halves keeping the cell's turning direction.
                p.cellFaces = 2;
                for (size_t t = 0; 4 * t + 3 < n; ++t) {
                    face(4 * t, 4 * t + 1, 4 * t + 2);
                    face(4 * t + 2, 4 * t + 3, 4 * t);
                }
                break;
            case PMQuadStrip:
                p.cellFaces = 2;
                for (size_t t = 0; 2 * t + 3 < n; ++t) {
                    face(2 * t, 2 * t + 1, 2 * t + 2);
                    face(2 * t + 1, 2 * t + 3, 2 * t + 2);
                }
                break;
            case PMPolygon: {
                // The scene clips the polygon in its own axes: (x, depth, height).
                std::vector<CPt3D<float>> model;
                for (const CPt3D<float>& q : v)
                    model.emplace_back(q.x, q.z, q.y);
                std::vector<int> idx;
                TriangulatePolygon(model.data(), int(model.size()), &idx);
                for (size_t t = 0; t + 2 < idx.size(); t += 3)
                    face(size_t(idx[t]), size_t(idx[t + 1]), size_t(idx[t + 2]));
                // At least 1, because the cell count is later divided by it even when the polygon
                // gave no triangle.
                p.cellFaces = std::max<size_t>(faces.size() - p.faceBegin, 1);
                break;
            }
            default: break;   // not cut here: its faces take no part
            }
            p.faceEnd = faces.size();
            prims.push_back(std::move(p));
        }
    }
    // Flags run parallel to faces. A rewritten face or one with a repeated corner loses its flag,
    // and its whole cell is then no longer written in its old form.
    std::vector<unsigned char> asBuilt(faces.size(), 1);
    for (size_t i : PMSplitFlatFaces(&faces))
        asBuilt[i] = 0;
    for (size_t i = 0; i < faces.size(); ++i)
        if (PMRepeatedCorner(faces[i]))
            asBuilt[i] = 0;
    auto cellKept = [&](const SPrim& p, size_t cell) {
        const size_t b = p.faceBegin + cell * p.cellFaces;
        return std::all_of(asBuilt.begin() + std::ptrdiff_t(b), asBuilt.begin() + std::ptrdiff_t(b + p.cellFaces),
                           [](unsigned char k) { return k != 0; });
    };
    std::vector<unsigned char> rebuilt(figures->size(), 0);
    std::vector<SPMFigure> fresh(figures->size());
    std::vector<std::vector<SPMFace>> loose(figures->size());
    for (const SPrim& p : prims) {
        SPMFigure& out = fresh[p.figure];
        rebuilt[p.figure] = 1;
        const std::vector<CPt3D<float>>& v = p.pts;
        auto put = [&out](const CPt3D<float>& q) { out.Vtx(q.x, q.y, q.z); };
        const size_t cells = (p.faceEnd - p.faceBegin) / p.cellFaces;
        // A primitive without faces, such as one with a code not handled above, counts as whole
        // and is passed on with rounded corners.
        const bool whole = p.faceEnd == p.faceBegin ||
                           std::all_of(asBuilt.begin() + std::ptrdiff_t(p.faceBegin),
                                       asBuilt.begin() + std::ptrdiff_t(p.faceEnd), [](unsigned char k) { return k != 0; });
        if (whole) {
            out.Begin(p.code);
            for (const CPt3D<float>& q : v)
                put(q);
            continue;
        }
        if (p.code == PMQuadStrip) {
            // Every run of cells that stand as built stays a strip.
            for (size_t c = 0; c < cells;) {
                if (!cellKept(p, c)) {
                    ++c;
                    continue;
                }
                // With cells 0 to 4 and cell 2 broken, this writes two strips of 6 corners, for
                // cells 0-1 and 3-4. The inner loop moves c on by at least one, since cell c was
                // just found kept, so the outer loop ends.
                out.Begin(PMQuadStrip);
                put(v[2 * c]);
                put(v[2 * c + 1]);
                for (; c < cells && cellKept(p, c); ++c) {
                    put(v[2 * c + 2]);
                    put(v[2 * c + 3]);
                }
            }
        } else if (p.code != PMPolygon) {
            const size_t per = p.code == PMQuads ? 4 : 3;
            bool begun = false;
            for (size_t c = 0; c < cells; ++c) {
                if (!cellKept(p, c))
                    continue;
                if (!begun)
                    out.Begin(p.code);
                begun = true;
                for (size_t j = 0; j < per; ++j)
                    put(v[per * c + j]);
            }
        }
        // A broken cell gives up all its faces as loose triangles, also the unchanged ones, less
        // those with a repeated corner: a quad whose corners 2 and 3 coincide leaves one triangle.
        // A broken polygon is a single cell and goes this way as a whole.
        for (size_t c = 0; c < cells; ++c)
            if (!cellKept(p, c))
                for (size_t i = p.faceBegin + c * p.cellFaces; i < p.faceBegin + (c + 1) * p.cellFaces; ++i)
                    if (!PMRepeatedCorner(faces[i]))
                        loose[p.figure].push_back(faces[i]);
    }
    for (size_t fi = first; fi < figures->size(); ++fi) {
        if (!rebuilt[fi])
            continue;
        SPMFigure& out = fresh[fi];
        // The loose triangles form one last primitive. Swapping only x, y and z keeps the figure's
        // name, type and colour.
        if (!loose[fi].empty()) {
            out.Begin(PMTriangles);
            for (const SPMFace& f : loose[fi])
                for (const CPt3D<float>& q : f)
                    out.Vtx(q.x, q.y, q.z);
        }
        SPMFigure& f = (*figures)[fi];
        f.x.swap(out.x);
        f.y.swap(out.y);
        f.z.swap(out.z);
    }
}

bool AddPMFigure(CNebFile* doc, SPMFigure& f, bool darkPillar)
{
    if (!doc->AppendFloatFigure(f.type, f.x, f.y, f.z, f.c, f.name))
        return false;
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    doc->SetSurfColorTable(f.c.empty() ? -1 : -2);
    const float white[3] = {1, 1, 1}, dark[3] = {0.2f, 0.2f, 0.8f};
    // The figure's own colour wins over darkPillar, and white is the fallback.
    doc->SetSurfColor(f.hasSurfColor ? f.surfColor : darkPillar ? dark : white);
    return true;
}

std::vector<std::wstring> PMSaveScene(const CGLObject& scene, const std::wstring& folder,
                                      const std::vector<std::wstring>& names)
{
    std::vector<std::wstring> failed;
    for (const std::wstring& name : names) {
        const std::wstring path = folder + L"/" + name;
        // The ending picks the writer, with OBJ for anything but .stl; the length check keeps the
        // subtraction from wrapping on short names. A failed file does not stop the ones after it.
        const bool stl = name.size() >= 4 && name.compare(name.size() - 4, 4, L".stl") == 0;
        if (!(stl ? scene.SaveSTL(path.c_str()) : scene.SaveOBJ(path.c_str())))
            failed.push_back(path);
    }
    return failed;
}

}  // namespace QOR
