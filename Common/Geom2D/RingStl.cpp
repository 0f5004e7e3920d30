/*
 * Writes flat regions as binary STL, a sheet at zero thickness and otherwise a solid between z = 0
 * and the thickness. A first pass joins each region's rims into one outline, triangulates it and
 * counts facets, because the count precedes the facets in the format. A second pass turns the
 * stored triangles into facets in a memory buffer, which goes to disk in one write. Both passes
 * must agree on triangles and walled rims, or the count would not match the data.
 */
#include "Geom2D/RingStl.h"

#include "Foundation/MatrixStat.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

namespace QOR {

namespace {

// What the counting pass keeps of one region for the writing pass; tris holds three indices into
// outline per triangle.
template <class T>
struct SRegionFaces {
    std::vector<CPt2D<T>> outline;
    std::vector<int> tris;
    std::vector<int> wallRims;  // rims with walls: 0 the outer rim, k + 1 hole k
};

// Appends the bits of v low byte first, as STL wants them whatever the byte order of the machine:
// 1.0f (0x3F800000) gives 00 00 80 3F.
void PutFloat(std::vector<char>* buf, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; ++k)
        buf->push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
}

class CFacetWriter {
public:
    explicit CFacetWriter(bool turn) : m_turn(turn)
    {
        if (turn)
            RotationMat<float>(-kHalfPi, 0, 0, m_rot);
    }

    // Rotates about the origin without shifting, so it serves directions such as the facet normals
    // as well as points.
    CPt3D<float> Place(double x, double y, double z) const
    {
        CPt3D<float> p(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        if (m_turn) {
            const float v[3] = {p.x, p.y, p.z};
            float r[3];
            MatProduct<float>(m_rot, 3, 3, v, 1, r);
            p = CPt3D<float>(r[0], r[1], r[2]);
        }
        return p;
    }

    // A facet with the given normal, or (normal null) the unit normal of its first three corners.
    void Facet(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c, const CPt3D<float>* normal)
    {
        CPt3D<float> nv = normal ? *normal : UnitNormal(a, b, c);
        Put(nv);
        Put(a);
        Put(b);
        Put(c);
        // The two-byte attribute field, which completes the 50 bytes of a facet: twelve floats
        // make 48.
        m_buf.push_back(0);
        m_buf.push_back(0);
    }

    static CPt3D<float> UnitNormal(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c)
    {
        const CPt3D<float> nv = NormalVector<float>(a, b, c);
        // Squared in double, since a float component of 1e20 would already overflow when squared
        // in float.
        const double len = std::sqrt(double(nv.x) * nv.x + double(nv.y) * nv.y + double(nv.z) * nv.z);
        // A facet without area keeps its unscaled normal, which avoids a division by zero.
        if (!(len > 0))
            return nv;
        return CPt3D<float>(float(nv.x / len), float(nv.y / len), float(nv.z / len));
    }

    std::vector<char>& Buffer() { return m_buf; }

private:
    void Put(const CPt3D<float>& p)
    {
        PutFloat(&m_buf, p.x);
        PutFloat(&m_buf, p.y);
        PutFloat(&m_buf, p.z);
    }

    bool m_turn;
    float m_rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<char> m_buf;
};

}  // namespace

// A negative thickness counts as its absolute value. With nothing to write the result is false
// before the file is opened, so an existing file at path stays as it was.
template <class T>
bool SaveRingSTL(const wchar_t* path, const CRing2D<T>* rings, int n, T thickness, bool turn)
{
    const T t = thickness < 0 ? T(-thickness) : thickness;
    std::vector<SRegionFaces<T>> faces(static_cast<size_t>(n > 0 ? n : 0));
    unsigned long long total = 0;
    for (int k = 0; k < n; ++k) {
        const CRing2D<T>& ring = rings[k];
        SRegionFaces<T>& f = faces[k];
        std::vector<CPt2D<int>> index;
        if (!ring.CombineRim_Algo1(&f.outline, &index))
            ring.CombineRim_Algo2(&f.outline, &index);
        const int tk = TriangulatePolygon(f.outline.data(), static_cast<int>(f.outline.size()), &f.tris);
        if (tk == 0)
            continue;
        // A sheet has one face: no bottom and no walls.
        if (t == 0) {
            total += static_cast<unsigned long long>(tk);
            continue;
        }
        // Walls only around rims that are part of the joined outline: a hole the joining left
        // out gets no walls, which would leave the solid open.
        std::vector<char> joined(static_cast<size_t>(ring.CountIRim()) + 1, 0);
        for (const CPt2D<int>& id : index)
            if (id.x >= 0 && id.x <= ring.CountIRim())
                joined[id.x] = 1;
        // Counts one wall per rim edge, and a rim has as many edges as vertices.
        unsigned long long walls = ring.ORim().size();
        f.wallRims.push_back(0);
        for (int h = 0; h < ring.CountIRim(); ++h)
            if (joined[h + 1] && ring.IRim(h).size() >= 3) {
                walls += ring.IRim(h).size();
                f.wallRims.push_back(h + 1);
            }
        // Top and bottom take tk facets each and every wall two: a square plate with 2 triangles
        // and 4 edges gives 2 * (2 + 4) = 12.
        total += 2 * (static_cast<unsigned long long>(tk) + walls);
    }
    if (total == 0)
        return false;
    // The count field of the format has 32 bits, hence the wider total and the test before it is
    // narrowed.
    if (total > std::numeric_limits<uint32_t>::max()) {
        ReportError("SaveSTL", "Too many facets for one file: " + PathText(path));
        return false;
    }
    std::ofstream out;
    if (!OpenFileStream(out, path, std::ios::out | std::ios::binary | std::ios::trunc)) {
        ReportError("SaveSTL", "Failed to save: " + PathText(path));
        return false;
    }
    CFacetWriter writer(turn);
    std::vector<char>& buf = writer.Buffer();
    // The 80-byte header, left zero; with the count it makes 84 bytes, so 12 facets give a file of
    // 684.
    buf.assign(80, 0);
    const uint32_t count = static_cast<uint32_t>(total);
    for (int k = 0; k < 4; ++k)
        buf.push_back(static_cast<char>((count >> (8 * k)) & 0xFF));
    const CPt3D<float> up = writer.Place(0, 0, 1), down = writer.Place(0, 0, -1);
    for (int k = 0; k < n; ++k) {
        SRegionFaces<T>& f = faces[k];
        if (f.tris.empty())
            continue;
        const CRing2D<T>& ring = rings[k];
        const std::vector<CPt2D<T>>& orim = ring.ORim();
        // Reversing the whole list flips the winding of each triangle and keeps the triples
        // together, as the length is a multiple of three: 0 1 2, 0 2 3 becomes 3 2 0, 2 1 0.
        if (orim.size() >= 3 && Area2(orim.data(), static_cast<int>(orim.size())) > 0)
            std::reverse(f.tris.begin(), f.tris.end());
        auto corner = [&](int id, T z) {
            return writer.Place(double(f.outline[id].x), double(f.outline[id].y), double(z));
        };
        for (size_t i = 0; i < f.tris.size(); i += 3)
            writer.Facet(corner(f.tris[i], t), corner(f.tris[i + 1], t), corner(f.tris[i + 2], t), &up);
        if (t == 0)
            continue;
        // The bottom faces the other way, so it needs the opposite winding to the top.
        std::reverse(f.tris.begin(), f.tris.end());
        for (size_t i = 0; i < f.tris.size(); i += 3)
            writer.Facet(corner(f.tris[i], 0), corner(f.tris[i + 1], 0), corner(f.tris[i + 2], 0), &down);
        for (int rimId : f.wallRims) {
            // A copy, because the rim may be reversed below and the caller's ring is const.
            std::vector<CPt2D<T>> rim = rimId == 0 ? orim : ring.IRim(rimId - 1);
            const int m = static_cast<int>(rim.size());
            const double a2 = Area2(rim.data(), m);
            // A wall faces left of its edge seen from +z: p (0, 0) to q (0, 1) faces -x. The outer
            // rim therefore runs with positive Area2 and holes with negative, which turns both
            // kinds of wall away from the material.
            if ((rimId == 0 && a2 < 0) || (rimId > 0 && a2 > 0))
                std::reverse(rim.begin(), rim.end());
            for (int i = 0; i < m; ++i) {
                const CPt2D<T>& p = rim[i];
                const CPt2D<T>& q = rim[i + 1 < m ? i + 1 : 0];
                const CPt3D<float> p0 = writer.Place(double(p.x), double(p.y), 0);
                const CPt3D<float> pt = writer.Place(double(p.x), double(p.y), double(t));
                const CPt3D<float> qt = writer.Place(double(q.x), double(q.y), double(t));
                const CPt3D<float> q0 = writer.Place(double(q.x), double(q.y), 0);
                // Both triangles of a wall lie in one plane and share this normal. A repeated
                // vertex gives two facets without area, still written because the count includes
                // them.
                const CPt3D<float> nv = CFacetWriter::UnitNormal(p0, pt, qt);
                writer.Facet(p0, pt, qt, &nv);
                writer.Facet(p0, qt, q0, &nv);
            }
        }
    }
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
    // Closing flushes what is still buffered, so a full disk may show only now; the state is
    // tested afterwards for that reason.
    out.close();
    if (out.fail()) {
        ReportError("SaveSTL", "Failed to write: " + PathText(path));
        std::remove(WideToUtf8(path).c_str());
        return false;
    }
    return true;
}

template bool SaveRingSTL<float>(const wchar_t*, const CRing2D<float>*, int, float, bool);
template bool SaveRingSTL<double>(const wchar_t*, const CRing2D<double>*, int, double, bool);

}  // namespace QOR
