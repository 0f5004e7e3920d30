/*
 * Draws and exports plates: flat rings, the first an outline and the rest holes, extruded by a
 * signed thickness into solids. The X block holds the vertices in drawing order and the Y block
 * one record per plate; CalcLimitsAndColor turns both into the plate list, extrusion vectors, wall
 * normals, label anchors and limits that the other methods read. Code that changes either block
 * must call it again, as the transforms do before writing back to the document. Drawing uses the
 * rings as they are, while GetTri cleans them first and feeds the STL and OBJ output. DXF gets the
 * base rings alone.
 */
#include "Scene/Plate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <ios>
#include <set>

#include <GL/gl.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Planar.h"
#include "Mesh/PolyFace.h"
#include "Mesh/StlFile.h"
#include "Scene/FigureColor.h"
#include "Scene/GLState.h"
#include "Shape/Dxf.h"
#include "Shape/GluTess.h"
#include "Shape/ShapeOutput.h"

namespace QOR {

namespace {

// Drawing order (a, b, c) to model coordinates (a, c, b) and back: the same exchange.
CPt3D<float> Swap(const CPt3D<float>& p)
{
    return CPt3D<float>(p.x, p.z, p.y);
}

// A solid colour component as a byte: the integer part of 255 v + 0.5, held to 0 .. 255.
unsigned char ComponentByte(float v)
{
    const float b = 255 * v + 0.5f;
    // The negated test sends NaN to 0 together with negative values, and the upper bound is tested
    // before the cast because converting an out-of-range float to int is undefined. A component of
    // 0.5 gives 128.
    if (!(b > 0))
        return 0;
    return b >= 255 ? 255 : static_cast<unsigned char>(static_cast<int>(b));
}

// ASCII letters upper-cased: DXF layer names are compared without case.
std::string LayerKey(const std::string& name)
{
    std::string key = name;
    for (char& ch : key)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return key;
}

}  // namespace

// The derived arrays are copied, not recomputed; they stay valid because the X and Y blocks they
// came from are copied with them. A new member has to be added here and in operator=.
CPlate::CPlate(const CPlate& o)
    : CMeshObject(o),
      m_Label(o.m_Label),
      m_vExtrude(o.m_vExtrude),
      m_vSideNV(o.m_vSideNV),
      m_nStartLayer(o.m_nStartLayer),
      m_vUsedLayer(o.m_vUsedLayer),
      m_vPlate(o.m_vPlate)
{
}

CPlate& CPlate::operator=(const CPlate& o)
{
    if (this != &o) {
        CMeshObject::operator=(o);
        m_Label = o.m_Label;
        m_vExtrude = o.m_vExtrude;
        m_vSideNV = o.m_vSideNV;
        m_nStartLayer = o.m_nStartLayer;
        m_vUsedLayer = o.m_vUsedLayer;
        m_vPlate = o.m_vPlate;
    }
    return *this;
}

// ---- reading ----

bool CPlate::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || doc.GetHeader(i).nNebType != NebPlate)
        return false;
    if (!CMeshObject::Read(i, doc))
        return false;
    if (m_vX.empty() || m_vY.empty())
        return false;
    // True colours must number one per vertex: 12 coordinates need 4 colours. Clearing a list of
    // the wrong length also makes later Update calls fall back to the solid colour.
    if (m_vColor.empty() || m_vColor.size() * 3 != m_vX.size()) {
        m_vColor.clear();
        for (int* table : {&m_nPointColorTable, &m_nEdgeColorTable, &m_nSurfColorTable})
            if (*table == -2)
                *table = -1;
    }
    return CalcLimitsAndColor();
}

// Walks the Y block as records of thickness, ring count and that many vertex counts: {0.5, 2, 4,
// 3} is one plate of thickness 0.5 with a 4-vertex outline and a 3-vertex hole, and needs 21
// floats in X. False for a truncated record, a plate without rings, a ring of fewer than three
// vertices or a total that does not match X; plates may then hold a partial list.
bool CPlate::ParseRecords(std::vector<SPlateRec>* plates, size_t* vertices) const
{
    plates->clear();
    const size_t n = m_vY.size();
    size_t total = 0;
    for (size_t j = 0; j < n;) {
        if (n - j < 2)
            return false;
        SPlateRec rec;
        rec.t = m_vY[j];
        const int r = FloatToIndex(m_vY[j + 1]);
        // The subtraction cannot wrap, since at least two values are left from j on; comparing
        // this way also keeps a huge ring count from overflowing a sum.
        if (r <= 0 || size_t(r) > n - j - 2)
            return false;
        // An index in vertices, not floats; the plate's rings follow one another from here.
        rec.first = total;
        rec.rings.reserve(size_t(r));
        for (int k = 0; k < r; ++k) {
            const int c = FloatToIndex(m_vY[j + 2 + size_t(k)]);
            if (c < 3)
                return false;
            rec.rings.push_back(c);
            total += size_t(c);
        }
        j += 2 + size_t(r);
        plates->push_back(std::move(rec));
    }
    *vertices = total;
    // The first test keeps 3 * total from overflowing, and the second demands that the records use
    // up X exactly.
    return total <= m_vX.size() / 3 && 3 * total == m_vX.size();
}

// Results are built in local arrays and swapped in once parsing has succeeded, so a false return
// leaves the former derived state untouched.
bool CPlate::CalcLimitsAndColor()
{
    std::vector<SPlateRec> plates;
    size_t vertexCount = 0;
    if (!ParseRecords(&plates, &vertexCount) || plates.empty())
        return false;
    const size_t count = plates.size();
    std::vector<CPt3D<float>> extrude(count), side(vertexCount);
    std::vector<float> pos, dir;
    pos.reserve(3 * count);
    dir.reserve(3 * count);
    // Reading three values is in range here: a parsed plate has at least one ring of three
    // vertices, hence nine coordinates.
    float lim[6] = {m_vX[0], m_vX[0], m_vX[1], m_vX[1], m_vX[2], m_vX[2]};
    std::vector<CPt3D<float>> ring;
    for (size_t p = 0; p < count; ++p) {
        const SPlateRec& rec = plates[p];
        const float t = rec.t;
        const float thick = std::fabs(t);
        size_t v0 = rec.first;
        CPt3D<float> n;
        for (size_t k = 0; k < rec.rings.size(); ++k) {
            const size_t m = size_t(rec.rings[k]);
            ring.resize(m);
            for (size_t v = 0; v < m; ++v)
                ring[v] = Vtx(v0 + v);
            CPt3D<float> ringNormal;
            if (k == 0) {
                n = NormalVector(ring.data(), int(m));
                CPt3D<float> centre = Centroid(ring.data(), int(m));
                // The label anchor goes on the face lying lower along n: the base itself for t >=
                // 0, the extruded face for t < 0.
                if (t < 0)
                    centre = centre + n * t;
                pos.insert(pos.end(), {centre.x, centre.y, centre.z});
                dir.insert(dir.end(), {n.x, n.y, n.z});
                ringNormal = n;
            } else {
                // The hole's own normal is negated so that its walls point into the opening, away
                // from the material. Taking the normal from the ring itself makes this independent
                // of the hole's winding.
                const CPt3D<float> h = NormalVector(ring.data(), int(m));
                ringNormal = CPt3D<float>(-h.x, -h.y, -h.z);
            }
            for (size_t v = 0; v < m; ++v) {
                const CPt3D<float>& a = ring[v];
                const CPt3D<float>& b = ring[(v + 1) % m];
                const float c[3] = {a.x, a.y, a.z};
                for (int axis = 0; axis < 3; ++axis) {
                    // Each vertex is widened by the thickness on all three axes, not just along
                    // the normal, so the limits can exceed the solid: x = 2 with t = -0.5 counts
                    // as 1.5 .. 2.5.
                    lim[2 * axis] = std::min(lim[2 * axis], c[axis] - thick);
                    lim[2 * axis + 1] = std::max(lim[2 * axis + 1], c[axis] + thick);
                }
                side[v0 + v] = CrossProduct(b - a, ringNormal);
            }
            v0 += m;
        }
        extrude[p] = n * t;
    }

    m_vPlate.swap(plates);
    m_vExtrude.swap(extrude);
    m_vSideNV.swap(side);
    std::copy(lim, lim + 6, m_fLim);
    m_Label.SetScene(m_pParent);
    m_Label.SetDataArray(m_vZ, &pos, &dir);
    ValidateLimits();
    m_vColorIdx.resize(count);
    // Plates cycle through indices 1 .. 255, leaving out 0: plate 0 gets 1, plate 254 gets 255 and
    // plate 255 gets 1 again.
    for (size_t p = 0; p < count; ++p)
        m_vColorIdx[p] = static_cast<unsigned char>(p % 255 + 1);
    return true;
}

bool CPlate::Update(int i, const CNebFile& doc)
{
    m_Label.SetFixedAspect(doc.GetSharedInfo().bFixedAspect);
    // The base class checks the index too, but only after this point, and GetInfo is needed here
    // to pass text size and opacity on to the label.
    if (i >= 0 && i < doc.NebCount()) {
        m_Label.Set3DTextSize(doc.GetInfo(i).f3DTextSize);
        m_Label.SetAlpha(doc.GetInfo(i).fAlpha);
    }
    return CMeshObject::Update(i, doc);
}

// ---- colours ----

bool CPlate::PlateColor(size_t p, bool edge, SColor* c) const
{
    const int t = edge ? m_nEdgeColorTable : m_nSurfColorTable;
    if (t >= 0)
        return TableColor(t, m_vColorIdx[p], c);
    // A plate has a single colour: its surface takes the true colour of its first vertex, while
    // the edges of all plates share the figure's first colour, as in WriteDXF.
    if (t == -2 && !m_vColor.empty()) {
        *c = m_vColor[edge ? 0 : m_vPlate[p].first];
        return true;
    }
    return false;
}

void CPlate::SetPlateColor(size_t p, bool edge) const
{
    const int t = edge ? m_nEdgeColorTable : m_nSurfColorTable;
    SColor c;
    // When PlateColor finds no colour, the current OpenGL colour stays in force.
    if (t == -1)
        SetPassColor(t, edge ? m_fEdgeRGB : m_fSurfRGB, m_fAlpha);
    else if (PlateColor(p, edge, &c))
        glColor4ub(c.r, c.g, c.b, AlphaByte(m_fAlpha));
}

// ---- drawing ----

void CPlate::Draw(const CSize2D<int>& canvas)
{
    if (m_vPlate.empty())
        return;
    m_Clip.DrawForViewer();
    // The frame is drawn before the planes go on, so they do not cut it, and the edges before
    // lighting goes on, so they keep their plain colour.
    EnableClip();
    if (m_bShowEdge)
        DrawEdge();
    if (m_bLighting)
        glEnable(GL_LIGHTING);
    if (m_bShowSurf)
        DrawSurface();
    if (m_bShowEdge || m_bShowSurf) {
        // Handed over again at each drawing so that a parent set since the last recalculation is
        // used.
        m_Label.SetScene(m_pParent);
        m_Label.Draw(canvas);
    }
    glDisable(GL_LIGHTING);
    DisableClip();
}

void CPlate::DrawEdge() const
{
    // A window depth d becomes 0.99 d for edges and 0.005 + 0.99 d for surfaces, so an edge lies
    // 0.005 in front of the face it borders and is not hidden by it. The two ranges must be
    // changed together.
    glDepthRange(0, double(0.99f));
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    for (size_t p = 0; p < m_vPlate.size(); ++p) {
        SetPlateColor(p, true);
        const CPt3D<float>& e = m_vExtrude[p];
        size_t v0 = m_vPlate[p].first;
        for (int m : m_vPlate[p].rings) {
            auto pair = [&](size_t v) {
                const CPt3D<float> a = Vtx(v0 + v), b = a + e;
                glVertex3f(a.x, a.y, a.z);
                glVertex3f(b.x, b.y, b.z);
            };
            glBegin(GL_QUAD_STRIP);
            // Starting with the last vertex closes the strip: m + 1 pairs give m wall quads, whose
            // outlines show both rims and the uprights between them.
            pair(size_t(m) - 1);
            for (size_t v = 0; v < size_t(m); ++v)
                pair(v);
            glEnd();
            v0 += size_t(m);
        }
    }
}

void CPlate::DrawSurface() const
{
    glDepthRange(double(0.005f), double(0.995f));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Base faces (facing -E), then top faces (facing E): the tessellator keeps the addresses of
    // the coordinates until the polygon ends, so each plate's rings stay put until then.
    std::vector<std::vector<double>> rings;
    for (int top = 0; top < 2; ++top)
        for (size_t p = 0; p < m_vPlate.size(); ++p) {
            const SPlateRec& rec = m_vPlate[p];
            const CPt3D<float>& e = m_vExtrude[p];
            const CPt3D<float> shift = top ? e : CPt3D<float>(0, 0, 0);
            // For t > 0 the extrusion runs along the outline's normal, so the base, which faces
            // the other way, needs its rings reversed; for t < 0 the top does. Holes are reversed
            // along with the outline.
            const bool reverse = top ? rec.t < 0 : rec.t > 0;
            SetPlateColor(p, false);
            if (top)
                glNormal3f(e.x, e.y, e.z);
            else
                glNormal3f(-e.x, -e.y, -e.z);
            rings.assign(rec.rings.size(), {});
            size_t v0 = rec.first, total = 0;
            for (size_t k = 0; k < rec.rings.size(); ++k) {
                const size_t m = size_t(rec.rings[k]);
                std::vector<double>& xyz = rings[k];
                xyz.reserve(3 * m);
                for (size_t v = 0; v < m; ++v) {
                    const CPt3D<float> a = Vtx(v0 + (reverse ? m - 1 - v : v)) + shift;
                    xyz.insert(xyz.end(), {double(a.x), double(a.y), double(a.z)});
                }
                v0 += m;
                total += m;
            }
            // BeginPolygon is given the number of coordinates and DrawContour the number of
            // vertices: rings of 4 and 3 vertices pass 21 first, then 4 and 3.
            CgluTess::BeginPolygon(int(3 * total));
            for (std::vector<double>& xyz : rings)
                CgluTess::DrawContour(xyz.data(), int(xyz.size() / 3));
            CgluTess::EndPolygon();
        }

    // Side walls, counter-clockwise seen from outside whatever the winding of each ring.
    std::vector<CPt3D<float>> ring;
    for (size_t p = 0; p < m_vPlate.size(); ++p) {
        const SPlateRec& rec = m_vPlate[p];
        const CPt3D<float>& e = m_vExtrude[p];
        SetPlateColor(p, false);
        glBegin(GL_QUADS);
        size_t v0 = rec.first;
        for (size_t k = 0; k < rec.rings.size(); ++k) {
            const size_t m = size_t(rec.rings[k]);
            float f = rec.t;
            if (k > 0) {
                ring.resize(m);
                for (size_t v = 0; v < m; ++v)
                    ring[v] = Vtx(v0 + v);
                // The sign tells which way the wall quads turn. A hole wound like the outline
                // needs the opposite turn to the outline's walls and one wound against it the same
                // turn, hence the minus.
                f = -float(DotProduct(e, NormalVector(ring.data(), int(m))));
            }
            for (size_t v = 0; v < m; ++v) {
                const CPt3D<float> a = Vtx(v0 + v), b = Vtx(v0 + (v + 1) % m);
                const CPt3D<float> ae = a + e, be = b + e;
                const CPt3D<float>& n = m_vSideNV[v0 + v];
                glNormal3f(n.x, n.y, n.z);
                // Corners a and b + e keep their places; exchanging the other two reverses the
                // quad's winding.
                const CPt3D<float> quad[4] = {a, f >= 0 ? b : ae, be, f >= 0 ? ae : b};
                for (const CPt3D<float>& q : quad)
                    glVertex3f(q.x, q.y, q.z);
            }
            v0 += m;
        }
        glEnd();
    }
}

// ---- triangles and files ----

namespace {

// The point as the caps are clipped: the plate's dominant axis dropped (set to 0).
CPt3D<float> Projected(const CPt3D<float>& p, int axis)
{
    return CPt3D<float>(axis == 0 ? 0 : p.x, axis == 1 ? 0 : p.y, axis == 2 ? 0 : p.z);
}

// The wall from a to b holds a triangle without area: its two triangles are (a, b, b + e) and
// (a, b + e, a + e), turned either way.
bool FlatWall(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& e)
{
    // The sums are formed in the same way as the corners that GetTri writes, so the test sees the
    // rounding that the output will have.
    return Collinear(a, b, b + e) || Collinear(a, b + e, a + e);
}

// Drops the vertices of a ring that would leave the solid open or give a face without area once
// the ring and its copy moved by e are stored as floats: one in line with its neighbours (or on
// one of them) where the caps are clipped (the ring projected along its dominant axis) or on the
// top ring, and one whose wall to a neighbour has no area. The triangulation passes over such
// vertices, so the caps' rims and the walls would no longer meet edge for edge; without them the
// caps and walls follow the same ring. A ring left with fewer than three vertices is emptied.
void CleanRing(std::vector<CPt3D<float>>* ring, const CPt3D<float>& e, int axis)
{
    const std::vector<CPt3D<float>>& r = *ring;
    const size_t n = r.size();
    // prev and next link the ring in a circle, so a vertex can be taken out without moving the
    // others. The queue works as a stack of vertices still to be tested, filled backwards so that
    // vertex 0 is tested first.
    std::vector<size_t> prev(n), next(n), queue(n);
    std::vector<unsigned char> live(n, 1);
    for (size_t v = 0; v < n; ++v) {
        prev[v] = (v + n - 1) % n;
        next[v] = (v + 1) % n;
        queue[v] = n - 1 - v;
    }
    auto flat = [&](size_t v) {
        const CPt3D<float>& a = r[prev[v]];
        const CPt3D<float>& b = r[v];
        const CPt3D<float>& c = r[next[v]];
        return Collinear(Projected(a, axis), Projected(b, axis), Projected(c, axis)) || Collinear(a + e, b + e, c + e) ||
               FlatWall(a, b, e) || FlatWall(b, c, e);
    };
    size_t left = n;
    while (!queue.empty() && left >= 3) {
        const size_t v = queue.back();
        queue.pop_back();
        // A vertex can be waiting more than once, so one that has been removed in the meantime is
        // passed over.
        if (!live[v] || !flat(v))
            continue;
        live[v] = 0;
        --left;
        const size_t a = prev[v], c = next[v];
        next[a] = c;
        prev[c] = a;
        // Both neighbours now have a new neighbour and may have become flat, so they are tested
        // again. With (0,0), (1,0), (2,0), (2,2), (0,2) extruded upright, (1,0) goes and (0,0) and
        // (2,0) are looked at once more and kept. The loop ends because a removal adds two entries
        // and at most n vertices can go.
        queue.push_back(a);
        queue.push_back(c);
    }
    std::vector<CPt3D<float>> kept;
    if (left >= 3) {
        kept.reserve(left);
        for (size_t v = 0; v < n; ++v)
            if (live[v])
                kept.push_back(r[v]);
    }
    ring->swap(kept);
}

}  // namespace

// Works in output order, so e must already be swapped. The first ring returned is the cleaned
// outline, which GetTri relies on for its wall direction.
void CPlate::SolidRings(const SPlateRec& plate, const CPt3D<float>& e, std::vector<std::vector<CPt3D<float>>>* rings) const
{
    rings->clear();
    const int axis = DominantAxis(e);
    size_t v0 = plate.first;
    std::vector<CPt3D<float>> ring;
    for (size_t k = 0; k < plate.rings.size(); ++k) {
        const size_t m = size_t(plate.rings[k]);
        ring.resize(m);
        for (size_t v = 0; v < m; ++v)
            ring[v] = Swap(Vtx(v0 + v));
        v0 += m;
        CleanRing(&ring, e, axis);
        // Without an outline there is no solid, and the empty list makes GetTri skip the plate. A
        // hole that vanishes is merely left out, so the caps close over it.
        if (ring.empty() && k == 0)
            return;
        if (!ring.empty())
            rings->push_back(ring);
    }
}

void CPlate::CapTriangles(const std::vector<std::vector<CPt3D<float>>>& rings, const CPt3D<float>& e,
                          std::vector<CPt3D<float>>* bottom) const
{
    const int axis = DominantAxis(e);
    TriangulateRings(rings, axis, bottom);
    // The triangulation's winding follows its projection: turn each triangle to face -E, judged
    // where it was clipped (the projected corners in double), as a sliver's float normal may not.
    auto along = [](const CPt3D<float>& p, int k) { return double(k == 0 ? p.x : k == 1 ? p.y : p.z); };
    const int u = axis == 0 ? 1 : 0, w = axis == 2 ? 1 : 2;
    // The axes kept for axis 1 are x and z, whose cross product points along -y, so the sign of e
    // is turned there; for the other two axes the kept pair already matches.
    const double up = axis == 1 ? -along(e, axis) : along(e, axis);
    for (size_t j = 0; j + 2 < bottom->size(); j += 3) {
        CPt3D<float>* tri = bottom->data() + j;
        const double area2 = (along(tri[1], u) - along(tri[0], u)) * (along(tri[2], w) - along(tri[0], w)) -
                             (along(tri[1], w) - along(tri[0], w)) * (along(tri[2], u) - along(tri[0], u));
        // A positive product means that the triangle faces along e, so two corners are exchanged.
        // For e along +z, the triangle (0,0), (1,0), (0,1) has area2 = 1 and is turned to face -z.
        if (area2 * up > 0)
            std::swap(tri[1], tri[2]);
    }
}

// Appends nine floats per triangle and returns the number of floats, not triangles; col is cleared
// and left empty. Caps and walls are made from the same cleaned rings and the same sums with e, so
// their shared edges carry identical coordinates and the solid closes.
int CPlate::GetTri(std::vector<float>* tri, std::vector<SColor>* col) const
{
    tri->clear();
    if (col)
        col->clear();
    std::vector<CPt3D<float>> cap;
    std::vector<std::vector<CPt3D<float>>> rings;
    auto put = [tri](const CPt3D<float>& p) { tri->insert(tri->end(), {p.x, p.y, p.z}); };
    for (size_t p = 0; p < m_vPlate.size(); ++p) {
        const SPlateRec& rec = m_vPlate[p];
        const CPt3D<float> e = Swap(m_vExtrude[p]);
        SolidRings(rec, e, &rings);
        if (rings.empty())
            continue;
        CapTriangles(rings, e, &cap);
        for (const CPt3D<float>& v : cap)
            put(v);
        // The top cap reuses the base triangles moved by e, with the last two corners exchanged so
        // that they face the other way.
        for (size_t j = 0; j + 2 < cap.size(); j += 3) {
            put(cap[j] + e);
            put(cap[j + 2] + e);
            put(cap[j + 1] + e);
        }
        for (size_t k = 0; k < rings.size(); ++k) {
            const std::vector<CPt3D<float>>& ring = rings[k];
            const size_t m = ring.size();
            // Exchanging y and z mirrors the solid, so the corner order is the reverse of the one
            // in DrawSurface. A hole's normal is taken from the swapped ring, where the mirror has
            // already turned its sign, so the minus used there is not needed here.
            const bool flag = k == 0 ? rec.t > 0 : DotProduct(NormalVector(ring.data(), int(m)), e) > 0;
            for (size_t v = 0; v < m; ++v) {
                const CPt3D<float>& a = ring[v];
                const CPt3D<float>& b = ring[(v + 1) % m];
                const CPt3D<float> ae = a + e, be = b + e;
                if (flag) {
                    put(be), put(b), put(a);
                    put(be), put(a), put(ae);
                } else {
                    put(a), put(b), put(be);
                    put(a), put(be), put(ae);
                }
            }
        }
    }
    return static_cast<int>(tri->size());
}

// Cleaning may drop vertices or whole rings, so the count cannot be read off the ring sizes. The
// full triangulation is run for each call, which makes this costly for large figures.
long long CPlate::GetNumTri() const
{
    std::vector<float> tri;
    return GetTri(&tri, nullptr) / 9;
}

void CPlate::WriteSTL(std::ostream& os) const
{
    std::vector<float> tri;
    const int n = GetTri(&tri, nullptr);
    // The last argument counts floats, nine per triangle.
    QOR::WriteSTL(os, tri.data(), n);
}

bool CPlate::SaveSTL(const wchar_t* path) const
{
    std::vector<float> tri;
    const long long n = GetTri(&tri, nullptr) / 9;
    // Returning before ReplaceFile leaves a file already at this path as it was.
    if (n < 1)
        return false;
    if (n > 0xFFFFFFFFLL) {
        ReportError("CPlate::SaveSTL", "Failed to save: " + PathText(path));
        return false;
    }
    return ReplaceFile(path, "CPlate::SaveSTL", [&](std::ostream& os) {
        WriteSTLHeader(os, static_cast<uint32_t>(n));
        QOR::WriteSTL(os, tri.data(), int(9 * n));
        return true;
    });
}

void CPlate::WriteOBJ(std::ostream& os) const
{
    std::vector<float> tri;
    if (GetTri(&tri, nullptr) < 9)
        return;
    const bool solid = m_nSurfColorTable == -1;
    // Colours are written with three fixed decimals but coordinates in the caller's format, so
    // flags and precision are put back after each vertex colour.
    const std::ios_base::fmtflags flags = os.flags();
    const std::streamsize precision = os.precision();
    for (size_t j = 0; j + 8 < tri.size(); j += 9) {
        for (size_t v = 0; v < 3; ++v) {
            os << "v " << tri[j + 3 * v] << ' ' << tri[j + 3 * v + 1] << ' ' << tri[j + 3 * v + 2];
            if (solid) {
                os.setf(std::ios::fixed, std::ios::floatfield);
                os.precision(3);
                os << ' ' << m_fSurfRGB[0] << ' ' << m_fSurfRGB[1] << ' ' << m_fSurfRGB[2] << ' ';
                os.flags(flags);
                os.precision(precision);
            }
            os << '\n';
        }
        // Negative numbers count back from the latest vertex line, so the triangles stay right
        // when other objects have been written to the same stream before.
        os << "f -3 -2 -1\n";
    }
}

// ---- DXF ----

void CPlate::SetStartLayer(int n)
{
    // A negative number is ignored and the former start stays, which AppendPlateLayers relies on.
    if (n >= 0)
        m_nStartLayer = n;
}

// Remembers the earlier names so that LayerNames avoids them, and starts the colour numbering
// after the layers already present.
void CPlate::SetStartLayer(const std::vector<SLayer>& before)
{
    m_nStartLayer = static_cast<int>(before.size());
    m_vUsedLayer.clear();
    for (const SLayer& layer : before)
        m_vUsedLayer.push_back(layer.strName);
}

bool AppendPlateLayers(CGLObject* p, int startLayer, std::vector<SLayer>* layers)
{
    auto* plate = dynamic_cast<CPlate*>(p);
    if (!plate)
        return false;
    // The order matters: the first call records the taken names and sets the start to their count,
    // then the second replaces just the start, unless startLayer is negative.
    plate->SetStartLayer(*layers);
    plate->SetStartLayer(startLayer);
    // GetDXFLayer clears the list it is given, so the plate's layers are gathered apart and then
    // appended.
    std::vector<SLayer> own;
    plate->GetDXFLayer(&own);
    layers->insert(layers->end(), own.begin(), own.end());
    return true;
}

void CPlate::LayerNames(std::vector<std::string>* names) const
{
    std::vector<std::string> texts;
    m_Label.GetTextArray(&texts);
    // Layer "0" serves the whole figure unless the label supplies exactly one text per plate.
    names->assign(m_vPlate.size(), "0");
    if (texts.size() != m_vPlate.size())
        return;
    // Layer "0" and the layers of the figures before this one are taken; a name met again gets
    // "_2", "_3", ... (the name shortened to keep 31 bytes).
    std::set<std::string> taken = {"0"};
    for (const std::string& used : m_vUsedLayer)
        taken.insert(LayerKey(used));
    for (size_t p = 0; p < texts.size(); ++p) {
        std::string base = texts[p];
        CDxf::EnforceR12LayerName(&base);
        if (base.empty())
            base = "Plate";
        std::string name = base;
        // A base name met three times gives base, base_2 and base_3; the base "0" becomes "0_2" at
        // once because "0" is taken from the start.
        for (int k = 2; taken.count(LayerKey(name)); ++k) {
            const std::string number = std::to_string(k);
            // Leaves room for the underscore and the digits: with "2" the base keeps at most 29
            // bytes, and 29 + 1 + 1 = 31.
            size_t cut = std::min(base.size(), 30 - number.size());
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to that
            // character's start and does not split it.
            while (cut > 0 && cut < base.size() && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
                --cut;
            name.assign(base, 0, cut);
            name += '_';
            name += number;
        }
        taken.insert(LayerKey(name));
        (*names)[p] = name;
    }
}

void CPlate::GetDXFLayer(std::vector<SLayer>* layers) const
{
    layers->clear();
    std::vector<std::string> texts;
    m_Label.GetTextArray(&texts);
    // The same condition under which LayerNames puts the plates on layer "0", so no layer is
    // listed that WriteDXF would not use.
    if (texts.empty() || texts.size() != m_vPlate.size())
        return;
    std::vector<std::string> names;
    LayerNames(&names);
    const int start = std::max(0, m_nStartLayer);
    // Layer colours run through 1 .. 255 and wrap: a start of 254 gives 255 to the first plate and
    // 1 to the second.
    for (size_t i = 0; i < names.size(); ++i)
        layers->push_back(SLayer(int((size_t(start) + i) % 255 + 1), names[i]));
}

void CPlate::WriteDXF(std::ostream& os) const
{
    if (m_vPlate.empty())
        return;
    std::vector<std::string> names;
    LayerNames(&names);
    const int t = m_nEdgeColorTable;
    int solidColour = 0;
    if (t < 0) {
        const SColor c = t == -2 && !m_vColor.empty()
                             ? m_vColor[0]
                             : SColor(ComponentByte(m_fEdgeRGB[0]), ComponentByte(m_fEdgeRGB[1]),
                                      ComponentByte(m_fEdgeRGB[2]));
        // A negative search result is held to 0, so it does not reach the file as a colour number.
        solidColour = std::max(0, SColorTable::ClosestColor(12, c));
    }
    for (size_t p = 0; p < m_vPlate.size(); ++p) {
        int colour = solidColour;
        SColor c;
        if (t >= 0)
            colour = TableColor(t, m_vColorIdx[p], &c) ? std::max(0, SColorTable::ClosestColor(12, c)) : 0;
        const std::string& layer = names[p];
        size_t v0 = m_vPlate[p].first;
        for (int m : m_vPlate[p].rings) {
            Write_POLYLINE_header(os, layer, true, true, colour);
            for (size_t v = 0; v < size_t(m); ++v) {
                // Just the base ring is written, with the height last; the thickness does not
                // enter the DXF. Group 70 with 32 marks a 3D polyline vertex, and SEQEND closes
                // the list.
                const CPt3D<float> a = Swap(Vtx(v0 + v));
                os << "0\nVERTEX\n8\n" << layer << "\n10\n" << a.x << "\n20\n" << a.y << "\n30\n" << a.z
                   << "\n70\n32\n";
            }
            os << "0\nSEQEND\n";
            v0 += size_t(m);
        }
    }
}

// ---- transforms ----

bool CPlate::Transformable(const CNebFile* doc, int i)
{
    // The X block must be float because WriteBack copies the floats into it byte for byte.
    return doc && i >= 0 && i < doc->NebCount() && doc->GetHeader(i).nNebType == NebPlate &&
           doc->GetHeader(i).nXType == DataFloat;
}

void CPlate::WriteBack(CNebFile* doc, int i, bool withY) const
{
    // The copy is made only when the document's block has exactly the size of the array, so it
    // cannot run past the block; otherwise the document keeps its old values.
    if (doc->XByteSize(i) == int64_t(m_vX.size() * sizeof(float)))
        std::memcpy(doc->XPtr(i), m_vX.data(), m_vX.size() * sizeof(float));
    if (withY && doc->GetHeader(i).nYType == DataFloat && doc->YByteSize(i) == int64_t(m_vY.size() * sizeof(float)))
        std::memcpy(doc->YPtr(i), m_vY.data(), m_vY.size() * sizeof(float));
}

void CPlate::Offset(const CPt3D<float>& d, CNebFile* doc, int i)
{
    if (!Transformable(doc, i) || m_vPlate.empty())
        return;
    for (size_t j = 0; j + 2 < m_vX.size(); j += 3) {
        m_vX[j] += d.x;
        // d comes with the height last while X is in drawing order, so d.z goes to the second
        // coordinate and d.y to the third.
        m_vX[j + 1] += d.z;
        m_vX[j + 2] += d.y;
    }
    CalcLimitsAndColor();
    WriteBack(doc, i, false);
}

void CPlate::Rescale(float sx, float sy, float sz, CNebFile* doc, int i)
{
    if (!Transformable(doc, i) || m_vPlate.empty())
        return;
    for (size_t j = 0; j + 2 < m_vX.size(); j += 3) {
        m_vX[j] *= sx;
        m_vX[j + 1] *= sz;
        m_vX[j + 2] *= sy;
    }
    // The thicknesses scale by the signed mean factor; a Y block that is not float keeps them.
    if (doc->GetHeader(i).nYType == DataFloat) {
        // Factors 1, 2 and 3 have the mean 2, so a thickness of 0.5 becomes 1. Factors of -1 on
        // all axes reverse the thickness, as they must: mirroring all three axes leaves a ring's
        // normal unchanged.
        const float mean = (sx + sy + sz) / 3;
        size_t j = 0;
        for (const SPlateRec& rec : m_vPlate) {
            m_vY[j] *= mean;
            // Steps from one thickness to the next, past the ring count and the vertex counts.
            // This works because m_vPlate holds the records in the order of the Y block.
            j += 2 + rec.rings.size();
        }
    }
    CalcLimitsAndColor();
    WriteBack(doc, i, true);
}

void CPlate::Rotate(double ax, double ay, double az, const CPt3D<float>& c, CNebFile* doc, int i)
{
    if (!Transformable(doc, i) || m_vPlate.empty())
        return;
    // Angles for y and z exchanged to suit drawing order.
    double m[9];
    RotationMat<double>(ax, az, ay, m);
    const double cx = c.x, cy = c.z, cz = c.y;
    for (size_t j = 0; j + 2 < m_vX.size(); j += 3) {
        // All three differences are taken before the first coordinate is overwritten, since each
        // result needs the old values.
        const double x = m_vX[j] - cx, y = m_vX[j + 1] - cy, z = m_vX[j + 2] - cz;
        m_vX[j] = float(cx + m[0] * x + m[1] * y + m[2] * z);
        m_vX[j + 1] = float(cy + m[3] * x + m[4] * y + m[5] * z);
        m_vX[j + 2] = float(cz + m[6] * x + m[7] * y + m[8] * z);
    }
    // Turning leaves the thicknesses alone, so Y is not written back; the extrusion vectors and
    // wall normals are derived anew from the turned rings.
    CalcLimitsAndColor();
    WriteBack(doc, i, false);
}

}  // namespace QOR
