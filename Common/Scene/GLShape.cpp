// Reading, limits, colours, normals, triangles, points, transforms and the STL, OBJ, DXF and
// point writers of the basic-shape object. Drawing and feedback are in GLShapeDraw.cpp.
#include "Scene/GLShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/MatrixStat.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Hull3D.h"
#include "Mesh/StlFile.h"
#include "Shape/ShapeOutput.h"

namespace QOR {

// Floats per block for the solid codes 11 to 15. The 0 for other codes doubles as the test that a
// primitive is a plain list of points, so a new solid code must be added here before the loops
// below will walk it in blocks.
int SolidBlockSize(int code)
{
    switch (code) {
    case 11: return 6;
    case 12: return 9;
    case 13: return 6;
    case 14: return 9;
    case 15: return 9;
    default: return 0;
    }
}

namespace {

unsigned char IndexByte(double v)
{
    // Written as a negated test so that NaN also lands here and gives 0; v <= 0 would let it
    // through to the cast.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    // The cast drops the fraction, so callers add 0.5 first: 127.5 + 0.5 gives 128.
    return static_cast<unsigned char>(v);
}

// Turns a colour part from the range 0 to 1 into a byte: 0.5 becomes 127.5 + 0.5 = 128. Values
// outside the range, and NaN, are held to 0 or 255 before the cast, which is undefined for a value
// that does not fit.
unsigned char RoundByte(float v)
{
    const double b = double(v) * 255 + 0.5;
    if (!(b > 0))
        return 0;
    if (b >= 255)
        return 255;
    return static_cast<unsigned char>(b);
}

}  // namespace

// The base copies the figure data; the solids, limits, colour indexes and normals are rebuilt from
// it here instead of being copied one by one.
CglShape::CglShape(const CglShape& o) : CMeshObject(o)
{
    CalcLimitsAndColor();
}

CglShape& CglShape::operator=(const CglShape& o)
{
    // Assigning an object to itself skips both the copy and the costly rebuild.
    if (this != &o) {
        CMeshObject::operator=(o);
        // The copied buffers need their own normals and solids before they are drawn or written.
        CalcLimitsAndColor();
    }
    return *this;
}

bool CglShape::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || doc.GetNebType(i) != NebBasicShape)
        return false;
    if (!CMeshObject::Read(i, doc))
        return false;
    // At least one point of three floats is needed, and the two primitive arrays must run in
    // parallel, one entry of each per primitive.
    if (m_vX.size() < 3 || m_vY.empty() || m_vY.size() != m_vZ.size())
        return false;
    // Colours count only when there is exactly one per point: 30 floats are 10 points and need 10
    // colours. Otherwise they are dropped, and the later tests of m_vColor.empty() take the object
    // as having none.
    if (m_vColor.empty() || 3 * m_vColor.size() != m_vX.size()) {
        // Table value -2 asks for the colour of each point and -1 for one single colour. With the
        // point colours gone, -2 would have nothing to read, so it falls back to -1; the other
        // values stay.
        for (int* table : {&m_nPointColorTable, &m_nEdgeColorTable, &m_nSurfColorTable})
            if (*table == -2)
                *table = -1;
        m_vColor.clear();
    }
    CalcLimitsAndColor();
    // The clip box follows the limits just found.
    CMeshObject::Update(i, doc);
    return true;
}

bool CglShape::Update(int i, const CNebFile& doc)
{
    // The buffers go first, so that nothing built under the old settings is drawn after the base
    // class has taken the new ones.
    InvalidateBuffers();
    return CMeshObject::Update(i, doc);
}

// Replaces the point colours alone, without reading the geometry again. It needs an object that
// already has colours, and the new set must have the same length; otherwise it returns false and
// changes nothing.
bool CglShape::ReadColors(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || m_vColor.empty())
        return false;
    // The check counts 3 bytes per colour while the copy below counts sizeof(SColor), so the two
    // agree only as long as SColor is three packed bytes.
    if (doc.CByteSize(i) != static_cast<int64_t>(m_vColor.size()) * 3)
        return false;
    std::memcpy(m_vColor.data(), doc.CPtr(i), m_vColor.size() * sizeof(SColor));
    // Points and normals are unchanged, so the buffers are kept and just marked as having new
    // colours.
    m_bEdgeNewColours = m_bSurfNewColours = true;
    return true;
}

// Must follow any change to points, normals or solids. The colour marks are reset too, because
// they refer to buffers that no longer exist.
void CglShape::InvalidateBuffers()
{
    m_EdgeBuf.Clear();
    m_SurfBuf.Clear();
    m_bEdgeNewColours = m_bSurfNewColours = false;
}

void CglShape::UseGLBuffers(bool on)
{
    // Switching off empties both buffers at once; switching on builds nothing here.
    m_bUseBuffers = on;
    if (!on)
        InvalidateBuffers();
}

// Rebuilds what is derived from m_vX in two passes. The first makes the solids and finds the
// limits; the second needs the finished limits to turn heights into colour indexes. Normals come
// last. With fewer than three floats it returns at once and leaves the earlier state as it was.
void CglShape::CalcLimitsAndColor()
{
    if (m_vX.size() < 3)
        return;
    InvalidateBuffers();
    const float* b = m_vX.data();
    m_vColorIdx.resize(m_vX.size() / 3);
    // The first pass appends solids in figure order, and p.firstSolid + j later finds block j in
    // the list of its type. Entries left from an earlier run would shift those positions.
    m_vCube.clear();
    m_vCylinder.clear();
    m_vSphere.clear();
    m_vTorus.clear();
    m_vLego.clear();

    float* lim = m_fLim;
    // The limits start at the first point because widen can only enlarge them; starting from 0
    // would pull the origin into a figure that lies far from it.
    lim[0] = lim[1] = b[0];
    lim[2] = lim[3] = b[1];
    lim[4] = lim[5] = b[2];
    auto widen = [lim](float x, float y, float z) {
        lim[0] = std::min(lim[0], x);
        lim[1] = std::max(lim[1], x);
        lim[2] = std::min(lim[2], y);
        lim[3] = std::max(lim[3], y);
        lim[4] = std::min(lim[4], z);
        lim[5] = std::max(lim[5], z);
    };
    // A model box widens the drawing-order limits: x with x, y with the model's z, z with its y.
    auto widenBox = [&](CCube<float> box) {
        // The box came in by value, so this does not touch the corners of the stored solid.
        box.Regularize();
        widen(box.x0, box.z0, box.y0);
        widen(box.x1, box.z1, box.y1);
    };

    // The surface points of all solids are held to a budget: a small crafted figure cannot ask
    // for gigabytes. Solids beyond it are built with their smallest counts.
    size_t solidPoints = 0;
    // The total never falls, not even when a solid is rebuilt smaller. Once the budget is passed,
    // each later solid tested here that has points is reduced too, however small it is.
    auto overBudget = [&solidPoints](size_t points) {
        solidPoints += points;
        return solidPoints > kMaxSolidPoints;
    };

    ForEachPrim([&](const SPrim& p) {
        const int block = SolidBlockSize(p.code);
        if (block == 0) {
            // Testing i + 2 leaves out an incomplete triple at the end of the primitive.
            for (int i = p.start; i + 2 < p.end; i += 3)
                widen(b[i], b[i + 1], b[i + 2]);
            return;
        }
        for (int j = 0; j < p.blocks; ++j) {
            const float* q = b + p.start + j * block;
            // Floats are stored in drawing order x, z, y of the model, so the second and third
            // change places: stored (1, 2, 3) is the model point (1, 3, 2). The other block points
            // are read the same way.
            const CPt3D<float> c0(q[0], q[2], q[1]);
            switch (p.code) {
            case 11:
                m_vCube.emplace_back(CCube<float>(c0, CPt3D<float>(q[3], q[5], q[4])));
                widenBox(m_vCube.back().Cube());
                break;
            case 12:
                m_vCylinder.emplace_back(CLine3D<float>(c0, CPt3D<float>(q[3], q[5], q[4])), q[6],
                                         SolidCountFromFloat(q[7], true));
                if (overBudget(m_vCylinder.back().Points().size()))
                    m_vCylinder.back().SetLongitudeLine(3);
                widenBox(m_vCylinder.back().BoundingCube());
                break;
            case 13:
                m_vSphere.emplace_back(c0, q[3], SolidCountFromFloat(q[4], true));
                if (overBudget(m_vSphere.back().Points().size()))
                    m_vSphere.back() = CglSphere(c0, q[3], 4);
                widenBox(m_vSphere.back().BoundingCube());
                break;
            case 14:
                m_vTorus.emplace_back(c0, CPt3D<float>(q[3], q[5], q[4]), q[6], q[8], SolidCountFromFloat(q[7], true));
                if (overBudget(m_vTorus.back().Points().size()))
                    m_vTorus.back() = CglTorus(c0, CPt3D<float>(q[3], q[5], q[4]), q[6], q[8], 3);
                widenBox(m_vTorus.back().BoundingCube());
                break;
            default:
                // Code 15 takes its two counts from q[6] and q[8]. Both are cut to kMaxStudCount
                // before the solid is built, since their product decides how many studs it makes.
                m_vLego.emplace_back(q[0], q[2], q[1], q[3], q[5], q[4],
                                     std::min(SolidCountFromFloat(q[6], false), kMaxStudCount),
                                     std::min(SolidCountFromFloat(q[8], false), kMaxStudCount));
                // Each stud is charged as 24 points. Over budget, the body is kept and both stud
                // counts become 0.
                if (overBudget(m_vLego.back().Studs().size() * 24))
                    m_vLego.back().SetLego(q[0], q[2], q[1], q[3], q[5], q[4], 0, 0);
                widenBox(m_vLego.back().BoundingCube());
                break;
            }
        }
    });
    // Must come before yrange is taken, because the second pass divides by it. Should the range
    // still be 0, the quotient is NaN or infinite, and IndexByte turns that into 0 or 255.
    ValidateLimits();

    const double ymin = lim[2], yrange = double(lim[3]) - lim[2];
    ForEachPrim([&](const SPrim& p) {
        // Segments are coloured by length, not by height. Lengths 1, 2 and 3 give a range of 2 and
        // the indexes 0, 128 and 255.
        if (p.code == 2) {
            const int segments = p.points / 2;
            if (segments < 1)
                return;
            std::vector<double> length(static_cast<size_t>(segments));
            for (int s = 0; s < segments; ++s) {
                const int i = p.start + 6 * s;
                length[size_t(s)] = Distance(Pt(i), Pt(i + 3));
            }
            const double lmin = *std::min_element(length.begin(), length.end());
            const double lmax = *std::max_element(length.begin(), length.end());
            // When all segments are equally long, the range is set to 1 to avoid dividing by 0,
            // and they all get index 0.
            const double range = lmax > lmin ? lmax - lmin : 1;
            for (int s = 0; s < segments; ++s) {
                const unsigned char idx = IndexByte((length[size_t(s)] - lmin) * 255 / range + 0.5);
                const int i = p.start + 6 * s;
                // Both ends get the same index, so a segment has one colour along its whole
                // length.
                m_vColorIdx[size_t(i / 3)] = idx;
                m_vColorIdx[size_t((i + 3) / 3)] = idx;
            }
            return;
        }
        // Colours by height, the second stored float: with limits 0 and 10, height 5 gives 127.5 +
        // 0.5, index 128. For solids the triples also run over sizes and counts; the writers below
        // look up just the entry of a block's first point.
        for (int i = p.start; i + 2 < p.end; i += 3)
            m_vColorIdx[size_t(i / 3)] = IndexByte((b[i + 1] - ymin) * 255 / yrange + 0.5);
    });
    CalcNormalVector();
}

// Makes the facet normals from the points in drawing order. Those of primitive k start at
// m_vNormStart[k] and end where the next primitive begins, which is how Nrm finds them. The
// counting pass and the filling pass must follow the same rules per code, or the reserved size no
// longer fits.
void CglShape::CalcNormalVector()
{
    m_vNormal.clear();
    const size_t count = std::min(m_vY.size(), m_vZ.size());
    m_vNormStart.assign(count, 0);
    // The list is sized first, so a million triangles do not grow it by doubling.
    size_t normals = 0;
    ForEachPrim([&](const SPrim& p) {
        const size_t n = size_t(std::max(p.points, 0));
        switch (p.code) {
        case 5: normals += n / 3; break;
        case 6: case 7: normals += n >= 3 ? n : 0; break;
        case 8: normals += n / 4; break;
        case 9: normals += n >= 4 ? (n - 2) / 2 + 2 : 0; break;
        case 10: normals += n >= 3 ? 1 : 0; break;
        default: break;
        }
    });
    m_vNormal.reserve(normals);
    size_t next = 0;
    ForEachPrim([&](const SPrim& p) {
        // Fills the starts up to this primitive. If p.k jumps from 0 to 2, entries 1 and 2 both
        // get the current size, which leaves primitive 1 with an empty range.
        for (; next <= size_t(p.k); ++next)
            m_vNormStart[next] = static_cast<int>(m_vNormal.size());
        const int n = p.points;
        auto P = [&](int t) { return Pt(p.start + 3 * t); };
        switch (p.code) {
        case 5:
            for (int t = 0; 3 * t + 2 < n; ++t)
                m_vNormal.push_back(NormalVector(P(3 * t), P(3 * t + 1), P(3 * t + 2)));
            break;
        case 6:
        case 7:
            for (int t = 0; t + 2 < n; ++t) {
                CPt3D<float> v = p.code == 6 ? NormalVector(P(t), P(t + 1), P(t + 2))
                                             : NormalVector(P(0), P(t + 1), P(t + 2));
                // In a strip every second triangle runs the other way round, so its normal is
                // turned back to face the same side as its neighbours.
                if (p.code == 6 && (t & 1))
                    v = CPt3D<float>(-v.x, -v.y, -v.z);
                m_vNormal.push_back(v);
                // The first normal is stored three times, which gives one normal per point: entry
                // j belongs to the triangle that point j completes. Five points make triangles 0,
                // 1 and 2 and the entries 0, 0, 0, 1, 2.
                if (t == 0) {
                    m_vNormal.push_back(v);
                    m_vNormal.push_back(v);
                }
            }
            break;
        case 8:
            for (int t = 0; 4 * t + 3 < n; ++t)
                m_vNormal.push_back(NormalVector(P(4 * t), P(4 * t + 1), P(4 * t + 2)));
            break;
        case 9:
            if (n >= 4) {
                for (int t = 0; 2 * t + 3 < n; ++t)
                    m_vNormal.push_back(NormalVector(P(2 * t), P(2 * t + 1), P(2 * t + 2)));
                // The last quad's normal is repeated twice, so a quad strip has two more normals
                // than quads: six points make two quads and four normals.
                const CPt3D<float> last = m_vNormal.back();
                m_vNormal.push_back(last);
                m_vNormal.push_back(last);
            }
            break;
        case 10:
            if (n >= 3) {
                std::vector<CPt3D<float>> pts(static_cast<size_t>(n));
                for (int t = 0; t < n; ++t)
                    pts[size_t(t)] = P(t);
                m_vNormal.push_back(NormalVector(pts.data(), n));
            }
            break;
        default:
            break;
        }
    });
    // Primitives after the last one visited get the end of the list as their start, and so an
    // empty range.
    for (; next < count; ++next)
        m_vNormStart[next] = static_cast<int>(m_vNormal.size());
}

// Gives normal j of primitive k. An index outside the primitive's own range returns a default
// point, so a wrong j cannot pick up a normal of the next primitive.
CPt3D<float> CglShape::Nrm(int k, int j) const
{
    if (k < 0 || size_t(k) >= m_vNormStart.size() || j < 0)
        return CPt3D<float>();
    const size_t first = size_t(m_vNormStart[size_t(k)]);
    const size_t last = size_t(k) + 1 < m_vNormStart.size() ? size_t(m_vNormStart[size_t(k) + 1]) : m_vNormal.size();
    const size_t at = first + size_t(j);
    return at < last && at < m_vNormal.size() ? m_vNormal[at] : CPt3D<float>();
}

// Must agree with what AppendPrimTri writes for each code, because SaveSTL puts this number into
// the header before any facet is made.
long long CglShape::GetNumTri() const
{
    long long n = 0;
    ForEachPrim([&](const SPrim& p) {
        const long long floats = p.end - p.start;
        switch (p.code) {
        case 5: n += floats / 9; break;
        case 6:
        case 7: n += p.points - 2; break;
        case 8: n += 2 * (floats / 12); break;
        // Each pair of points after the first adds two triangles: 6 points are 18 floats, 3 pairs
        // and 4 triangles. The lower bound of 0 covers a strip without a single pair, which would
        // give -2.
        case 9: n += std::max(0LL, 2 * (floats / 6) - 2); break;
        case 10:
            // The polygon is really triangulated, on the same model points that AppendPrimTri
            // uses, so the count comes from the same work as the facets.
            if (p.points >= 3) {
                std::vector<CPt3D<float>> pts(static_cast<size_t>(p.points));
                for (int t = 0; t < p.points; ++t)
                    pts[size_t(t)] = ModelPt(p.start + 3 * t);
                std::vector<int> idx;
                n += TriangulatePolygon(pts.data(), p.points, &idx);
            }
            break;
        case 11: n += 12LL * p.blocks; break;
        default:
            for (int j = 0; j < p.blocks; ++j) {
                // A block whose solid is not in the list adds nothing here, and AppendPrimTri
                // likewise writes nothing for it.
                const size_t s = size_t(p.firstSolid + j);
                if (p.code == 12 && s < m_vCylinder.size())
                    n += m_vCylinder[s].GetNumTri();
                else if (p.code == 13 && s < m_vSphere.size())
                    n += m_vSphere[s].GetNumTri();
                else if (p.code == 14 && s < m_vTorus.size())
                    n += m_vTorus[s].GetNumTri();
                else if (p.code == 15 && s < m_vLego.size())
                    n += m_vLego[s].GetNumTri();
            }
            break;
        }
    });
    return n;
}

// ---------------------------------------------------------------------------------------------
// Triangles and points

void CglShape::AppendPrimTri(const SPrim& p, std::vector<float>* tri, std::vector<SColor>* col) const
{
    // Appends without clearing: nine floats per triangle and, when the object has point colours,
    // three colours. Without them col is left untouched, even if the caller passed one.
    const bool colours = col && !m_vColor.empty();
    // Triangle (a, b, c) as drawn is written (b', a', c'): model coordinates exchange two
    // axes, and exchanging two vertices keeps the facing.
    auto put = [&](int a, int b, int c) {
        for (int v : {b, a, c}) {
            const CPt3D<float> m = ModelPt(p.start + 3 * v);
            tri->insert(tri->end(), {m.x, m.y, m.z});
            if (colours)
                col->push_back(TrueColor((p.start + 3 * v) / 3));
        }
    };
    // Solids hold model coordinates already, so their triangles go in unchanged, with no exchange
    // of vertices. The whole solid takes the colour of the first point in its block.
    auto putSolid = [&](const std::vector<float>& t, int blockStart) {
        tri->insert(tri->end(), t.begin(), t.end());
        if (colours)
            col->insert(col->end(), t.size() / 3, TrueColor(blockStart / 3));
    };
    const int n = p.points;
    switch (p.code) {
    case 5:
        for (int t = 0; 3 * t + 2 < n; ++t)
            put(3 * t, 3 * t + 1, 3 * t + 2);
        break;
    case 6:
        // Odd triangles exchange their last two points so that the whole strip faces one way: t =
        // 1 is put as (1, 3, 2). This matches the sign change in CalcNormalVector.
        for (int t = 0; t + 2 < n; ++t)
            if (t & 1)
                put(t, t + 2, t + 1);
            else
                put(t, t + 1, t + 2);
        break;
    case 7:
        for (int t = 0; t + 2 < n; ++t)
            put(0, t + 1, t + 2);
        break;
    case 8:
        for (int t = 0; 4 * t + 3 < n; ++t) {
            // The quad is cut along the diagonal from corner 0 to corner 2, and both halves keep
            // its direction of travel.
            put(4 * t, 4 * t + 1, 4 * t + 2);
            put(4 * t + 2, 4 * t + 3, 4 * t);
        }
        break;
    case 9:
        for (int t = 0; 2 * t + 3 < n; ++t) {
            // Around the quad the corners run 0, 1, 3, 2, so the halves are (0, 1, 2) and (1, 3,
            // 2); taking the points in stored order would cross the quad over itself.
            put(2 * t, 2 * t + 1, 2 * t + 2);
            put(2 * t + 1, 2 * t + 3, 2 * t + 2);
        }
        break;
    case 10:
        if (n >= 3) {
            std::vector<CPt3D<float>> pts(static_cast<size_t>(n));
            for (int t = 0; t < n; ++t)
                pts[size_t(t)] = ModelPt(p.start + 3 * t);
            std::vector<int> idx;
            TriangulatePolygon(pts.data(), n, &idx);
            for (size_t t = 0; t + 2 < idx.size(); t += 3)
                put(idx[t], idx[t + 1], idx[t + 2]);
        }
        break;
    case 11: {
        std::vector<float> t;
        for (int j = 0; j < p.blocks; ++j) {
            if (size_t(p.firstSolid + j) >= m_vCube.size())
                break;
            t.clear();
            m_vCube[size_t(p.firstSolid + j)].AppendTri(&t);
            putSolid(t, p.start + 6 * j);
        }
        break;
    }
    case 12:
    case 13:
    case 14:
    case 15: {
        std::vector<float> t;
        const int block = SolidBlockSize(p.code);
        for (int j = 0; j < p.blocks; ++j) {
            const size_t s = size_t(p.firstSolid + j);
            t.clear();
            if (p.code == 12 && s < m_vCylinder.size())
                m_vCylinder[s].GetTri(&t);
            else if (p.code == 13 && s < m_vSphere.size())
                m_vSphere[s].GetTri(&t);
            else if (p.code == 14 && s < m_vTorus.size())
                m_vTorus[s].GetTri(&t);
            else if (p.code == 15 && s < m_vLego.size())
                m_vLego[s].GetTri(&t);
            putSolid(t, p.start + block * j);
        }
        break;
    }
    default:
        break;
    }
}

// Returns the number of floats, not of triangles: two triangles give 18. If memory runs out, the
// triangles made so far are kept and returned, so a short list is possible without an exception.
int CglShape::GetTri(std::vector<float>* tri, std::vector<SColor>* col) const
{
    tri->clear();
    if (col)
        col->clear();
    const bool colours = col && !m_vColor.empty();
    try {
        ForEachPrim([&](const SPrim& p) { AppendPrimTri(p, tri, col); });
    } catch (const std::bad_alloc&) {
        ReportError("CglShape::GetTri", "Insufficient memory.");
        // Whole triangles only, each with its colours.
        tri->resize(tri->size() - tri->size() % 9);
        if (colours)
            col->resize(std::min(col->size(), tri->size() / 3));
    }
    return static_cast<int>(tri->size());
}

// Collects the distinct points of the primitives that are not solids. The list is not cleared
// first, so points already in it are sorted and merged with the new ones.
int CglShape::GetPtc(std::vector<CPt3D<float>>* pts) const
{
    try {
        ForEachPrim([&](const SPrim& p) {
            if (SolidBlockSize(p.code) > 0)
                return;
            for (int t = 0; t < p.points; ++t)
                pts->push_back(ModelPt(p.start + 3 * t));
        });
    } catch (const std::bad_alloc&) {
        ReportError("CglShape::GetPtc", "Insufficient memory.");
    }
    // unique drops equal neighbours only, so the sort has to come first; the order of the points
    // in the figure is lost.
    std::sort(pts->begin(), pts->end());
    pts->erase(std::unique(pts->begin(), pts->end()), pts->end());
    return static_cast<int>(pts->size());
}

void CglShape::WritePtc(std::ostream& os) const
{
    std::vector<CPt3D<float>> pts;
    GetPtc(&pts);
    for (const CPt3D<float>& p : pts)
        os << p.x << " " << p.y << " " << p.z << "\n";
}

// ---------------------------------------------------------------------------------------------
// Transforms

bool CglShape::CanWriteBack(const CNebFile* doc, int i) const
{
    if (!doc || i < 0 || i >= doc->NebCount() || doc->GetNebType(i) != NebBasicShape)
        return false;
    if (doc->GetHeader(i).nXType != 7)
        return false;
    // The object must stand for this figure: the copy back writes exactly its floats.
    return doc->XByteSize(i) == static_cast<int64_t>(m_vX.size() * sizeof(float));
}

// Copies without any check of its own. It relies on CanWriteBack having compared the sizes, and on
// the transforms changing values in m_vX but not its length.
void CglShape::WriteBack(CNebFile* doc, int i) const
{
    if (!m_vX.empty())
        std::memcpy(doc->XPtr(i), m_vX.data(), m_vX.size() * sizeof(float));
}

// Moves the object by d in model coordinates and copies the result into the figure. When
// CanWriteBack refuses, neither the object nor the figure changes, so the two cannot drift apart;
// Rescale and Rotate do the same.
void CglShape::Offset(const CPt3D<float>& d, CNebFile* doc, int i)
{
    if (!CanWriteBack(doc, i))
        return;
    float* b = m_vX.data();
    auto move = [&](int at) {
        // The exchange of axes again: a shift of (1, 2, 3) adds 1, 3 and 2 to the stored floats.
        b[at] += d.x;
        b[at + 1] += d.z;
        b[at + 2] += d.y;
    };
    ForEachPrim([&](const SPrim& p) {
        const int block = SolidBlockSize(p.code);
        if (block == 0) {
            for (int at = p.start; at + 2 < p.end; at += 3)
                move(at);
            return;
        }
        for (int j = 0; j < p.blocks; ++j) {
            const int at = p.start + block * j;
            const size_t s = size_t(p.firstSolid + j);
            switch (p.code) {
            case 11:
                if (s < m_vCube.size())
                    m_vCube[s].Cube().Offset(d);
                move(at);
                move(at + 3);
                break;
            case 12:
                if (s < m_vCylinder.size())
                    m_vCylinder[s].Offset(d);
                move(at);
                move(at + 3);
                break;
            case 13:
                if (s < m_vSphere.size())
                    m_vSphere[s].Offset(d);
                move(at);
                break;
            case 14:
                if (s < m_vTorus.size())
                    m_vTorus[s].Offset(d);
                // Only the first triple of the block is a position. The second one is left alone,
                // as a shift must not change it; codes 11, 12 and 15 hold two positions and move
                // both.
                move(at);
                break;
            default:
                if (s < m_vLego.size())
                    m_vLego[s].Offset(d);
                move(at);
                move(at + 3);
                break;
            }
        }
    });
    // A shift leaves normals, segment lengths and heights relative to the limits as they were, so
    // moving the limits is enough and the full CalcLimitsAndColor is not needed.
    m_fLim[0] += d.x;
    m_fLim[1] += d.x;
    m_fLim[2] += d.z;
    m_fLim[3] += d.z;
    m_fLim[4] += d.y;
    m_fLim[5] += d.y;
    InvalidateBuffers();
    WriteBack(doc, i);
}

// Scales about the origin, with the factors given in model axes; sz therefore goes to the second
// stored float and sy to the third.
void CglShape::Rescale(float sx, float sy, float sz, CNebFile* doc, int i)
{
    if (!CanWriteBack(doc, i))
        return;
    float* b = m_vX.data();
    ForEachPrim([&](const SPrim& p) {
        const int block = SolidBlockSize(p.code);
        if (block == 0) {
            for (int at = p.start; at + 2 < p.end; at += 3) {
                b[at] *= sx;
                b[at + 1] *= sz;
                b[at + 2] *= sy;
            }
            return;
        }
        for (int j = 0; j < p.blocks; ++j) {
            float* q = b + p.start + block * j;
            const size_t s = size_t(p.firstSolid + j);
            if (p.code == 11 && s < m_vCube.size()) {
                m_vCube[s].Cube().Rescale(sx, sy, sz, CPt3D<float>());
                // glPara puts the changed solid back into its block of floats. CalcLimitsAndColor
                // below rebuilds the solids from those floats, so without this step the change
                // would be lost.
                m_vCube[s].glPara(q);
            } else if (p.code == 12 && s < m_vCylinder.size()) {
                m_vCylinder[s].Rescale(sx, sy, sz);
                m_vCylinder[s].glPara(q);
            } else if (p.code == 13 && s < m_vSphere.size()) {
                m_vSphere[s].Rescale(sx, sy, sz);
                m_vSphere[s].glPara(q);
            } else if (p.code == 14 && s < m_vTorus.size()) {
                m_vTorus[s].Rescale(sx, sy, sz);
                m_vTorus[s].glPara(q);
            } else if (p.code == 15 && s < m_vLego.size()) {
                m_vLego[s].Rescale(sx, sy, sz);
                m_vLego[s].glPara(q);
            }
        }
    });
    // A negative product means an odd number of mirrored axes, which turns the facets inside out:
    // (-1, 1, 1) needs the reversal, (-1, -1, 1) is only a half turn. The product is taken in
    // double because three factors of -1e-20 would vanish to 0 in float.
    if (double(sx) * sy * sz < 0)
        ReverseVtxSeq();
    // Comes after the reversal because normals depend on the order of the points, and before the
    // copy into the figure, which stays the last step.
    CalcLimitsAndColor();
    WriteBack(doc, i);
}

void CglShape::Rotate(double ax, double ay, double az, const CPt3D<float>& c, CNebFile* doc, int i)
{
    float m[9];
    RotationMat(ax, ay, az, m);
    Rotate(m, c, doc, i);
}

// Turns the object about the model point c. Point primitives are turned float by float; solids
// turn themselves and then write their block, as in Rescale.
void CglShape::Rotate(const float* mf, const CPt3D<float>& c, CNebFile* doc, int i)
{
    if (!CanWriteBack(doc, i))
        return;
    double m[9];
    for (int k = 0; k < 9; ++k)
        m[k] = mf[k];
    float* b = m_vX.data();
    ForEachPrim([&](const SPrim& p) {
        const int block = SolidBlockSize(p.code);
        if (block == 0) {
            for (int at = p.start; at + 2 < p.end; at += 3) {
                // The point is put into model order relative to c and put back into stored order
                // afterwards. With c at the origin, a turn taking (x, y, z) to (-y, x, z) makes
                // stored (1, 2, 3) into the vector (1, 3, 2), then (-3, 1, 2), stored as (-3, 2,
                // 1).
                const double v[3] = {double(b[at]) - c.x, double(b[at + 2]) - c.y, double(b[at + 1]) - c.z};
                double w[3];
                MatProduct(m, 3, 3, v, 1, w);
                b[at] = static_cast<float>(w[0] + c.x);
                b[at + 1] = static_cast<float>(w[2] + c.z);
                b[at + 2] = static_cast<float>(w[1] + c.y);
            }
            return;
        }
        for (int j = 0; j < p.blocks; ++j) {
            float* q = b + p.start + block * j;
            const size_t s = size_t(p.firstSolid + j);
            if (p.code == 11 && s < m_vCube.size()) {
                m_vCube[s].Cube().Rotate(m, c);
                m_vCube[s].glPara(q);
            } else if (p.code == 12 && s < m_vCylinder.size()) {
                m_vCylinder[s].Rotate(m, c);
                m_vCylinder[s].glPara(q);
            } else if (p.code == 13 && s < m_vSphere.size()) {
                m_vSphere[s].Rotate(m, c);
                m_vSphere[s].glPara(q);
            } else if (p.code == 14 && s < m_vTorus.size()) {
                m_vTorus[s].Rotate(m, c);
                m_vTorus[s].glPara(q);
            } else if (p.code == 15 && s < m_vLego.size()) {
                m_vLego[s].Rotate(m, c);
                m_vLego[s].glPara(q);
            }
        }
    });
    CalcLimitsAndColor();
    WriteBack(doc, i);
}

// Turns the facets over by changing the order of the points, without moving the surface. Solids
// and the codes for points and lines are left alone. Normals are not rebuilt here, so the caller
// must run CalcLimitsAndColor afterwards.
void CglShape::ReverseVtxSeq()
{
    float* b = m_vX.data();
    // Takes positions in the float array, whereas reverse below takes point numbers within the
    // primitive.
    auto swapPts = [b](int a, int c) {
        for (int k = 0; k < 3; ++k)
            std::swap(b[a + k], b[c + k]);
    };
    // Reverses the points first .. last (point numbers) of the primitive starting at start.
    auto reverse = [&](int start, int first, int last) {
        for (; first < last; ++first, --last)
            swapPts(start + 3 * first, start + 3 * last);
    };
    ForEachPrim([&](const SPrim& p) {
        const int n = p.points;
        switch (p.code) {
        case 5:
            for (int t = 0; 3 * t + 2 < n; ++t)
                reverse(p.start, 3 * t, 3 * t + 2);
            break;
        case 8:
            for (int t = 0; 4 * t + 3 < n; ++t)
                reverse(p.start, 4 * t, 4 * t + 3);
            break;
        case 9:
            // Exchanging the two points of each pair is enough: the quad 0, 1, 3, 2 becomes 1, 0,
            // 2, 3, the same outline run backwards.
            for (int t = 0; 2 * t + 1 < n; ++t)
                reverse(p.start, 2 * t, 2 * t + 1);
            break;
        case 10:
            reverse(p.start, 0, n - 1);
            break;
        case 7:
            // The hub stays first; the rim runs the other way.
            reverse(p.start, 1, n - 1);
            break;
        case 6:
            // A reversal keeps a strip's triangles and turns them over when the count is odd.
            // Four points turn over by exchanging the middle two. A longer even strip has no
            // order that keeps its triangles and turns them over: exchanging the two points of
            // each pair turns every quad over across its other diagonal (the same surface for
            // planar quads).
            if (n & 1)
                reverse(p.start, 0, n - 1);
            else if (n == 4)
                swapPts(p.start + 3, p.start + 6);
            else
                for (int k = 0; k + 1 < n; k += 2)
                    swapPts(p.start + 3 * k, p.start + 3 * (k + 1));
            break;
        default:
            break;
        }
    });
    InvalidateBuffers();
}

// ---------------------------------------------------------------------------------------------
// Files

bool CglShape::SaveSTL(const wchar_t* path) const
{
    // Counted before the file is opened, because the header comes first and holds the count. An
    // object without triangles returns false and writes no file.
    const long long n = GetNumTri();
    if (n < 1)
        return false;
    // The count field of a binary STL file has 32 bits; past this test the cast below keeps the
    // value.
    if (n > 0xFFFFFFFFLL) {
        ReportError("CglShape::SaveSTL", "Too many triangles for an STL file: " + PathText(path));
        return false;
    }
    return ReplaceFile(path, "CglShape::SaveSTL", [&](std::ostream& os) {
        WriteSTLHeader(os, static_cast<uint32_t>(n));
        WriteSTL(os);
        return true;
    });
}

void CglShape::WriteSTL(std::ostream& os) const
{
    // The triangles go out as they are made, a few primitives at a time: the same facets in the
    // same order as GetTri gives them, without the whole list held at once.
    std::vector<float> tri;
    auto flush = [&] {
        // The qualifier is needed: inside the class, the member of the same name hides the free
        // function.
        QOR::WriteSTL(os, tri.data(), static_cast<int>(tri.size()));
        tri.clear();
    };
    ForEachPrim([&](const SPrim& p) {
        AppendPrimTri(p, &tri, nullptr);
        // The list is written out at 1048576 floats, about 116500 triangles or 4 MB. The test runs
        // between primitives, so one large primitive can still make the list longer.
        if (tri.size() >= (size_t(1) << 20))
            flush();
    });
    // Writes what was left below the threshold; without it the last facets would be missing from
    // the count in the header.
    flush();
}

bool CglShape::SaveOBJ(const wchar_t* path) const
{
    return ReplaceFile(path, "CglShape::SaveOBJ", [this](std::ostream& os) {
        os << "# QOR++\n";
        WriteOBJ(os);
        return true;
    });
}

void CglShape::WriteDXF(std::ostream& os) const
{
    // The edge colour setting picks the mode: 0 to 13 is a colour table, -2 the colour of each
    // point, -1 one colour for all. Any other value writes nothing.
    if (m_nEdgeColorTable >= 0 && m_nEdgeColorTable <= 13)
        WriteDXF_ColorTable(os);
    else if (m_nEdgeColorTable == -2)
        WriteDXF_TrueColor(os);
    else if (m_nEdgeColorTable == -1)
        WriteDXF_SolidColor(os);
}

void CglShape::WriteDXF_ColorTable(std::ostream& os) const { WriteDXFBy(os, EDxfColour::Table); }
void CglShape::WriteDXF_SolidColor(std::ostream& os) const { WriteDXFBy(os, EDxfColour::Solid); }
void CglShape::WriteDXF_TrueColor(std::ostream& os) const { WriteDXFBy(os, EDxfColour::True); }

void CglShape::WriteDXFBy(std::ostream& os, EDxfColour mode) const
{
    // The range is tested again because WriteDXF_ColorTable can be called directly; an index
    // outside 0 to 13 then writes nothing instead of reading past the tables.
    const SColor* table = mode == EDxfColour::Table && m_nEdgeColorTable >= 0 && m_nEdgeColorTable <= 13
                              ? SColorTable::ppCT[m_nEdgeColorTable]
                              : nullptr;
    if (mode == EDxfColour::Table && !table)
        return;
    // The colour is written as a number, so the closest entry of table 12 stands in for it. A
    // negative result becomes 0, and for points 0 leaves out the colour group.
    auto number = [](const SColor& c) { return std::max(0, SColorTable::ClosestColor(12, c)); };
    const int solid = number(SColor(RoundByte(m_fEdgeRGB[0]), RoundByte(m_fEdgeRGB[1]), RoundByte(m_fEdgeRGB[2])));
    // Every s-th item is written. The lower bound of 1 matters: with a step of 0 the loops below
    // would never end.
    const int s = std::max(1, m_nSample);
    ForEachPrim([&](const SPrim& p) {
        auto c = [&](int t) {
            const int point = (p.start + 3 * t) / 3;
            switch (mode) {
            case EDxfColour::Table: return number(table[ColorIdx(point)]);
            case EDxfColour::True: return number(TrueColor(point));
            default: return solid;
            }
        };
        auto P = [&](int t) { return ModelPt(p.start + 3 * t); };
        auto polyline = [&](std::initializer_list<int> ts, bool closed, int colour) {
            std::vector<CPt3D<float>> pts;
            for (int t : ts)
                pts.push_back(P(t));
            WriteDxfPolyline3D(os, pts.data(), static_cast<int>(pts.size()), closed, colour);
        };
        auto polylineRange = [&](int first, int count, int step, bool closed, int colour) {
            std::vector<CPt3D<float>> pts;
            for (int t = first; t < count; t += step)
                pts.push_back(P(t));
            WriteDxfPolyline3D(os, pts.data(), static_cast<int>(pts.size()), closed, colour);
        };
        const int n = p.points;
        switch (p.code) {
        case 1:
            for (int j = 0; j < n; j += s) {
                const CPt3D<float> q = P(j);
                os << "0\nPOINT\n8\n0\n10\n" << q.x << "\n20\n" << q.y << "\n30\n" << q.z << "\n";
                if (c(j) != 0)
                    os << "62\n" << c(j) << "\n";
            }
            break;
        case 2:
            for (int j = 0; 2 * j + 1 < n; j += s)
                WriteDxfLine3D(os, P(2 * j), P(2 * j + 1), c(2 * j));
            break;
        case 3:
            // Joined shapes such as this line, the closed ones, strips and fans are written in
            // full, since skipping points would change their form. Sampling thins out separate
            // points, segments, triangles, quads and solids, and the pairs of a quad strip.
            polylineRange(0, n, 1, false, n > 0 ? c(0) : 0);
            break;
        case 4:
        case 10:
            polylineRange(0, n, 1, true, n > 0 ? c(0) : 0);
            break;
        case 5:
            for (int j = 0; 3 * j + 2 < n; j += s)
                polyline({3 * j, 3 * j + 1, 3 * j + 2}, true, c(3 * j));
            break;
        case 6:
            for (int t = 0; t + 2 < n; ++t)
                polyline({t, t + 1, t + 2}, true, c(t));
            break;
        case 7:
            for (int t = 0; t + 2 < n; ++t)
                polyline({0, t + 1, t + 2}, true, c(0));
            break;
        case 8:
            for (int j = 0; 4 * j + 3 < n; j += s)
                polyline({4 * j, 4 * j + 1, 4 * j + 2, 4 * j + 3}, true, c(4 * j));
            break;
        case 9: {
            const int colour = n > 0 ? c(0) : 0;
            const int pairs = n / 2;
            std::vector<CPt3D<float>> first, second;
            for (int j = 0; j < pairs; j += s) {
                first.push_back(P(2 * j));
                second.push_back(P(2 * j + 1));
            }
            WriteDxfPolyline3D(os, first.data(), static_cast<int>(first.size()), false, colour);
            WriteDxfPolyline3D(os, second.data(), static_cast<int>(second.size()), false, colour);
            for (int j = 0; j < pairs; j += s)
                WriteDxfLine3D(os, P(2 * j), P(2 * j + 1), colour);
            break;
        }
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            const int block = SolidBlockSize(p.code);
            for (int j = 0; j < p.blocks; j += s) {
                const size_t k = size_t(p.firstSolid + j);
                // The colour comes from the first point of the block: for j = 2 and blocks of nine
                // floats that is point 6 of the primitive.
                const int colour = c(block * j / 3);
                WithSolid(p.code, k, [&](const auto& solid) { solid.WriteDXF(os, colour); });
            }
            break;
        }
        default:
            break;
        }
    });
}

void CglShape::WriteOBJ(std::ostream& os) const
{
    // The same choice as in WriteDXF, but made by the surface colour setting instead of the edge
    // one.
    if (m_nSurfColorTable >= 0 && m_nSurfColorTable <= 13)
        WriteOBJ_ColorTable(os);
    else if (m_nSurfColorTable == -2)
        WriteOBJ_TrueColor(os);
    else if (m_nSurfColorTable == -1)
        WriteOBJ_SolidColor(os);
}

void CglShape::WriteOBJ_ColorTable(std::ostream& os) const { WriteOBJBy(os, EColour::Table); }
void CglShape::WriteOBJ_SolidColor(std::ostream& os) const { WriteOBJBy(os, EColour::Solid); }
void CglShape::WriteOBJ_TrueColor(std::ostream& os) const { WriteOBJBy(os, EColour::True); }

void CglShape::WriteOBJBy(std::ostream& os, EColour mode) const
{
    const SColor solid(RoundByte(m_fSurfRGB[0]), RoundByte(m_fSurfRGB[1]), RoundByte(m_fSurfRGB[2]));
    ForEachPrim([&](const SPrim& p) {
        // Writes one vertex. The faces below name their corners by negative numbers counted back
        // from the last vertex written, so no running total is kept, but no other vertex may come
        // between a face and its own corners.
        auto v = [&](int t) {
            const int at = p.start + 3 * t;
            if (mode == EColour::Solid) {
                WriteObjVertex(os, ModelPt(at), m_fSurfRGB);
            } else if (mode == EColour::True) {
                const SColor c = TrueColor(at / 3);
                WriteObjVertex(os, ModelPt(at), &c);
            } else {
                // In table mode the vertices carry no colour.
                WriteObjVertex(os, ModelPt(at), static_cast<const float*>(nullptr));
            }
        };
        const int n = p.points;
        switch (p.code) {
        case 5:
            for (int t = 0; 3 * t + 2 < n; ++t) {
                v(3 * t);
                v(3 * t + 1);
                v(3 * t + 2);
                // The corners are named last to first. The model exchanges two axes, which mirrors
                // the triangle, and the reversed order restores its facing.
                os << "f -1 -2 -3\n";
            }
            break;
        case 6:
            for (int t = 0; t + 2 < n; ++t) {
                v(t);
                v(t + 1);
                v(t + 2);
                // Odd strip triangles already run the other way, so for them the stored order is
                // the right one.
                os << ((t & 1) ? "f -3 -2 -1\n" : "f -1 -2 -3\n");
            }
            break;
        case 7:
            for (int t = 0; t < n; ++t)
                v(t);
            // All points are written once and share the hub, which is -n. With five points the
            // faces are -1 -2 -5, -2 -3 -5 and -3 -4 -5, which are the points 4 3 0, 3 2 0 and 2 1
            // 0.
            for (int k = 1; k <= n - 2; ++k)
                os << "f " << -k << " " << -(k + 1) << " " << -n << "\n";
            break;
        case 8:
            for (int t = 0; 4 * t + 3 < n; ++t) {
                for (int q = 0; q < 4; ++q)
                    v(4 * t + q);
                os << "f -1 -2 -3 -4\n";
            }
            break;
        case 9:
            for (int t = 0; 2 * t + 1 < n; ++t) {
                v(2 * t);
                v(2 * t + 1);
                // The first pair has no quad behind it yet. From the second on, the face joins the
                // new pair to the one before: at t = 1 it names the points 2, 3, 1, 0, so each
                // pair is written once and shared.
                if (t > 0)
                    os << "f -2 -1 -3 -4\n";
            }
            break;
        case 10:
            // A face needs three corners; a shorter polygon writes nothing.
            if (n >= 3) {
                for (int t = 0; t < n; ++t)
                    v(t);
                os << "f";
                // The polygon stays one face with all its corners, reversed like the triangles,
                // and is not triangulated as it is for STL.
                for (int k = 1; k <= n; ++k)
                    os << " " << -k;
                os << "\n";
            }
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            const int block = SolidBlockSize(p.code);
            for (int j = 0; j < p.blocks; ++j) {
                const size_t k = size_t(p.firstSolid + j);
                const SColor first = TrueColor((p.start + block * j) / 3);
                // A null pointer means no colour, as for the vertices in table mode. The pointer
                // refers to a local value, so it must be used up within the WithSolid call.
                const SColor* colour = mode == EColour::Solid ? &solid : mode == EColour::True ? &first : nullptr;
                WithSolid(p.code, k, [&](const auto& solid) { solid.WriteOBJ(os, colour); });
            }
            break;
        }
        default:
            break;
        }
    });
}

}  // namespace QOR
