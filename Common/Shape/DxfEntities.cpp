// The entity readers of lines, arcs, circles, ellipses and polylines (polyface and polygon
// meshes among them), and the placement of what they make from its object coordinates.
#include "Shape/Dxf.h"

#include "Geom2D/Ellipse.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Raster.h"
#include "Shape/ArcDisp.h"
#include "Shape/DxfEntities.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace QOR {

bool DxfParseInt(const std::string& text, int* v)
{
    const char* s = text.c_str();
    char* end = nullptr;
    // strtol sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    // ERANGE covers values beyond long, and the INT_MIN and INT_MAX tests cover those that fit a
    // 64-bit long but not an int.
    errno = 0;
    const long x = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || x < INT_MIN || x > INT_MAX)
        return false;
    *v = static_cast<int>(x);
    return true;
}

bool DxfParseDouble(const std::string& text, double* v)
{
    const char* s = text.c_str();
    char* end = nullptr;
    const double x = std::strtod(s, &end);
    // An overflowing number comes back from strtod as infinity, and the words inf and nan parse
    // too; the finite test turns them all away, so errno is not needed.
    if (end == s || !std::isfinite(x))
        return false;
    *v = x;
    return true;
}

bool DxfFullTurn(double start, double end)
{
    // From 0 to 2 pi is one turn and passes. Equal angles round to 0 turns and fail, and 350 to 10
    // degrees is -340 degrees, which rounds to -1 turn but misses it by 20 degrees.
    const double d = end - start;
    const double turns = std::nearbyint(d / kTwoPi);
    return turns != 0 && std::fabs(d - turns * kTwoPi) < 1e-6;
}

long long DxfGridCopies(int count, double spacing) { return spacing != 0 ? std::max(count, 1) : 1; }

// Depends on the extrusion and elevation read so far, so it is meaningful only once the entity's
// values are in. Direction (0, 0, -1) gives xx = -1 and yy = 1, which takes the drawing point (3,
// 2) to (-3, 2). With the default direction the elevation has no effect.
SDxfAffine CDxf::ObjectFrame() const { return DxfObjectToDrawing(m_Extrusion, m_dElevation); }

// Takes over s. The result may be s itself, a new shape in its place (a circle seen at a slant
// becomes an ellipse), or null when it cannot be placed; in the last two cases s is already
// deleted, so callers must go on with the returned pointer only.
CShape* CDxf::ToDrawing(CShape* s)
{
    const SDxfAffine frame = ObjectFrame();
    if (frame.IsIdentity())
        return s;
    // Only looked at here: the placed shape is admitted as a whole afterwards.
    return DxfPlaceShape(s, frame, [this](long long grown) { return grown <= m_nWeightLimit - m_nWeight; });
}

// Runs once for each code and value pair, gathering values in members until code 0, which begins
// the next record, shows that the arc is complete. A value that fails to parse leaves its member
// as it was.
void CDxf::Read_ARC(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 10: DxfParseDouble(m_strValue, &m_pt.x); break;
    // Drawing y points up and canvas y down, so y is negated on reading. The angles stay in the
    // drawing's sense.
    case 20: if (DxfParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 30: DxfParseDouble(m_strValue, &m_dElevation); break;
    case 40: DxfParseDouble(m_strValue, &m_dRadius); break;
    case 50: if (DxfParseDouble(m_strValue, &v)) m_dStart = v * kDxfRadPerDeg; break;
    case 51: if (DxfParseDouble(m_strValue, &v)) m_dEnd = v * kDxfRadPerDeg; break;
    case 210: DxfParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: DxfParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: DxfParseDouble(m_strValue, &m_Extrusion.z); break;
    case 0:
        // Without an output list the entity is still read to its end, but nothing is made of it.
        if (out && m_dRadius > 0) {
            // An arc that goes round once is the whole circle, not an empty arc.
            if (DxfFullTurn(m_dStart, m_dEnd))
                Emit(new CCircleDisp(CCircle<double>(m_pt, m_dRadius), LookupColor(), true), out);
            else
                Emit(new CArcDisp(CArc<double>(m_pt, m_dRadius, m_dStart, m_dEnd), LookupColor(), true), out);
        }
        m_nState = 0;
        break;
    default: break;
    }
}

void CDxf::Read_CIRCLE(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 10: DxfParseDouble(m_strValue, &m_pt.x); break;
    case 20: if (DxfParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 30: DxfParseDouble(m_strValue, &m_dElevation); break;
    case 40: DxfParseDouble(m_strValue, &m_dRadius); break;
    case 210: DxfParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: DxfParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: DxfParseDouble(m_strValue, &m_Extrusion.z); break;
    case 0:
        if (out && m_dRadius > 0)
            Emit(new CCircleDisp(CCircle<double>(m_pt, m_dRadius), LookupColor(), true), out);
        m_nState = 0;
        break;
    default: break;
    }
}

void CDxf::Read_ELLIPSE(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 10:
    // Centre and axis share m_pt, and the y codes 20 and 21 copy it into m_seg. Each x must
    // therefore arrive before its own y.
    case 11: DxfParseDouble(m_strValue, &m_pt.x); break;
    case 20:
        if (DxfParseDouble(m_strValue, &v)) m_pt.y = -v;
        m_seg.start = m_pt;
        break;
    case 21:
        if (DxfParseDouble(m_strValue, &v)) m_pt.y = -v;
        m_seg.end = m_pt;
        break;
    case 31: DxfParseDouble(m_strValue, &m_dAxisZ); break;
    case 40: DxfParseDouble(m_strValue, &m_dRatio); break;
    // Ellipse parameters are in radians already, unlike the degrees of an arc.
    case 41: DxfParseDouble(m_strValue, &m_dStart); break;
    case 42: DxfParseDouble(m_strValue, &m_dEnd); break;
    case 210: DxfParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: DxfParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: DxfParseDouble(m_strValue, &m_Extrusion.z); break;
    case 0: {
        // Set first because several paths below leave the case early, and the entity is over on
        // each of them.
        m_nState = 0;
        if (!out || !(m_dRatio > 0))
            break;
        // Centre and major axis are world points; the extrusion direction N gives the minor
        // axis, ratio * N x major, and with it the sense in which the parameter runs.
        CPt2D<double> axis = m_seg.end;
        double ratio = m_dRatio, start = m_dStart, end = m_dEnd, shift = 0;
        int dir = 1;
        // A direction of zero or non-finite length becomes the default one here.
        const SDxfExtrusion n = m_Extrusion.Unit();
        if (n.x == 0 && n.y == 0 && n.z < 0) {
            dir = -1;   // mirrored: the same ellipse, its parameter running the other way
        } else if (!n.IsDefault()) {
            // Undoes the canvas negation, since the cross product needs the axis as a world
            // vector.
            const double mx = m_seg.end.x, my = -m_seg.end.y, mz = m_dAxisZ;
            const CPt2D<double> u(mx, -my);
            // The minor axis as seen from above. With n = (0, 0.6, 0.8), major axis (2, 0, 0) and
            // ratio 0.5, the cross product gives (0, 0.8) in the drawing, stored as (0, -0.8): the
            // true length 1 is foreshortened. The axes u and w need not be perpendicular in this
            // view, so EllipseFromConjugate finds the real ones, with the parameter shift and
            // sense.
            const CPt2D<double> w(ratio * (n.y * mz - n.z * my), -ratio * (n.z * mx - n.x * mz));
            if (!EllipseFromConjugate(u, w, &axis, &ratio, &shift, &dir))
                break;
        }
        m_Extrusion = SDxfExtrusion();   // taken into the axes above
        if (DxfFullTurn(start, end)) {
            Emit(new CEllipseDisp(CEllipse<double>(m_seg.start, axis, ratio), LookupColor(), true), out);
            break;
        }
        const double major = axis.Norm();
        // Asked before any point is made, and for a whole turn whatever the span. An axis length
        // that overflows is replaced by a huge finite one, so that the segment count is never
        // worked out from infinity.
        if (!Admit(ArcSegmentCount(2 * kPi, std::isfinite(major) ? major : 1e300)))
            break;
        std::vector<CPt2D<double>> pts;
        if (dir > 0)
            EllipseArc(m_seg.start, axis, ratio, start + shift, end + shift, &pts);
        else
            EllipseArc(m_seg.start, axis, ratio, shift - end, shift - start, &pts);
        // With the sense reversed, parameter t lies at shift - t, so the arc was built from its
        // end to its start. For 0 to pi/2 and no shift it runs from -pi/2 to 0; reversing puts the
        // point of parameter 0 first again.
        if (dir < 0)
            std::reverse(pts.begin(), pts.end());
        auto* poly = new CPolyDisp(pts, false, LookupColor(), true);
        out->push_back(poly);
        poly->SetLayer(m_nLayer);
        break;
    }
    default: break;
    }
}

void CDxf::Read_LINE(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 10:
    case 11: DxfParseDouble(m_strValue, &m_pt.x); break;
    case 20:
        if (DxfParseDouble(m_strValue, &v)) m_pt.y = -v;
        // Both ends pass through m_pt, so the start has to be saved before codes 11 and 21
        // overwrite it. The z values are not read: the line is taken as seen from above.
        m_seg.start = m_pt;
        break;
    case 21:
        if (DxfParseDouble(m_strValue, &v)) m_pt.y = -v;
        m_seg.end = m_pt;
        break;
    case 0:
        // World coordinates: the extrusion of a line only gives the direction of its thickness.
        if (out)
            Emit(new CLineDisp(m_seg, LookupColor(), true), out);
        m_nState = 0;
        break;
    default: break;
    }
}

// For points already in world coordinates: no object frame is applied. The points are left
// unchanged, so callers can refill the same vector. Fewer than two points, or a refused weight,
// gives no shape.
void CDxf::EmitPolyline(std::vector<CPt2D<double>>* pts, bool closed, std::vector<CShape*>* out)
{
    if (pts->size() < 2 || !Admit(1 + static_cast<long long>(pts->size())))
        return;
    auto* poly = new CPolyDisp(*pts, closed, LookupColor(), true);
    out->push_back(poly);
    poly->SetLayer(m_nLayer);
}

void CDxf::ReadVertexRecord()
{
    // The code 0 that brings the first VERTEX has no earlier record to store.
    if (!m_bVertexOpen)
        return;
    m_bVertexOpen = false;
    // Polyface records: positions carry the flags 128 and 64, faces 128 alone and the indices
    // of their corners (from 1, negative where the edge from that corner is not drawn).
    if ((m_nPolyFlags & 64) && (m_nVertexFlags & 128) && !(m_nVertexFlags & 64))
        m_vFaces.push_back(m_aFace);
    else
        m_vPts.push_back(m_pt);
}

void CDxf::EmitMeshes(std::vector<CShape*>* out)
{
    const long long count = static_cast<long long>(m_vPts.size());
    std::vector<CPt2D<double>> pts;
    if (m_nPolyFlags & 64) {
        // Each face as its visible edges: closed when all show, else each run of visible edges.
        for (const std::array<int, 4>& face : m_vFaces) {
            std::vector<int> corners;
            bool valid = true;
            // An index of 0 ends the list, so (1, 2, 3, 0) is a triangle.
            for (const int index : face) {
                if (index == 0)
                    break;
                // Widened before the sign is changed, because negating INT_MIN as an int would
                // overflow.
                const long long k = index < 0 ? -static_cast<long long>(index) : index;
                valid = valid && k <= count;
                corners.push_back(index);
            }
            const size_t k = corners.size();
            // One index beyond the vertices drops the whole face, which keeps the lookups in at()
            // within m_vPts.
            if (!valid || k < 2)
                continue;
            const auto at = [&](size_t i) { return m_vPts[static_cast<size_t>(std::abs(corners[i % k])) - 1]; };
            const auto shown = [&](size_t i) { return corners[i % k] > 0; };
            size_t hidden = 0;
            while (hidden < k && shown(hidden))
                ++hidden;
            if (hidden == k) {
                pts.clear();
                for (size_t i = 0; i < k; ++i)
                    pts.push_back(at(i));
                // Two corners make a single open segment; closing it would draw the same edge
                // twice.
                EmitPolyline(&pts, k > 2, out);
                continue;
            }
            // Runs start after a hidden edge; edge i runs from corner i to corner i + 1.
            for (size_t s = 1; s <= k; ++s) {
                const size_t first = hidden + s;
                if (!shown(first) || shown(first - 1))
                    continue;
                pts.assign(1, at(first));
                for (size_t i = first; shown(i) && pts.size() <= k; ++i)
                    pts.push_back(at(i + 1));
                EmitPolyline(&pts, false, out);
            }
        }
        return;
    }
    // A polygon mesh of M x N vertices, row by row: the rows and the columns as polylines,
    // closed in N by flag 32 and in M by flag 1.
    const long long n = m_nMeshN;
    if (m_nMeshM < 1 || n < 1)
        return;
    // Limits the rows to those fully read: 4 x 3 declared with 10 vertices gives 3 rows, and the
    // tenth vertex is left out. With less than one full row m is 0 and neither loop runs.
    const long long m = std::min<long long>(m_nMeshM, count / n);
    for (long long row = 0; row < m && n >= 2; ++row) {
        pts.assign(m_vPts.begin() + row * n, m_vPts.begin() + (row + 1) * n);
        EmitPolyline(&pts, (m_nPolyFlags & 32) != 0, out);
    }
    for (long long column = 0; column < n && m >= 2; ++column) {
        pts.clear();
        for (long long row = 0; row < m; ++row)
            pts.push_back(m_vPts[static_cast<size_t>(row * n + column)]);
        EmitPolyline(&pts, (m_nPolyFlags & 1) != 0, out);
    }
}

// Serves two layouts: in state 10 the vertices follow as VERTEX records, each opened by its own
// code 0, while in state 8 they are pairs within the one entity. Shapes are made only at the code
// 0 that ends the whole polyline.
void CDxf::Read_LWPOLYLINE(std::vector<CShape*>* out)
{
    double v = 0;
    int flags = 0;
    // Polyfaces and polygon meshes hold their vertices in world coordinates, as records.
    const bool polyline = m_nState == 10;
    const bool mesh = polyline && (m_nPolyFlags & (16 | 64));
    const bool header = polyline && !m_bVertexMode;
    switch (m_nCode) {
    case 10:
        if (m_bVertexMode) DxfParseDouble(m_strValue, &m_pt.x);
        break;
    case 20:
        if (m_bVertexMode) {
            if (DxfParseDouble(m_strValue, &v)) m_pt.y = -v;
            // A mesh record is stored only when it ends, since it takes its flags to tell a
            // position from a face.
            if (!mesh)
                m_vPts.push_back(m_pt);
        }
        break;
    case 30:
        if (header) DxfParseDouble(m_strValue, &m_dElevation);
        break;
    case 38:
        if (m_nState == 8) DxfParseDouble(m_strValue, &m_dElevation);
        break;
    case 42:
        // A bulge belongs to the vertex just added. The resize gives 0, a straight edge, to
        // earlier vertices that had none: a first bulge b on the third vertex makes {0, 0, b}. A
        // second code 42 for the same vertex is ignored.
        if (m_bVertexMode && !mesh && m_vPts.size() > m_vBulge.size()) {
            m_vBulge.resize(m_vPts.size(), 0.0);
            double b = 0;
            DxfParseDouble(m_strValue, &b);
            m_vBulge.back() = b;
        }
        break;
    case 70:
        // Inside a VERTEX the flags are the vertex's own (CAD programs write 0 or 32 there);
        // only the polyline's own flags say whether it is closed (bit 1).
        if (m_nState == 10 && m_bVertexMode) {
            DxfParseInt(m_strValue, &m_nVertexFlags);
            break;
        }
        if (DxfParseInt(m_strValue, &flags)) {
            m_bClosed = (flags & 1) != 0;
            if (header)
                m_nPolyFlags = flags;
        }
        break;
    case 71:
    case 72:
    case 73:
    case 74:
        // The same codes mean face corners inside a VERTEX, where 73 fills m_aFace[2], but the
        // mesh size M and N in the header.
        if (m_nState == 10 && m_bVertexMode)
            DxfParseInt(m_strValue, &m_aFace[static_cast<size_t>(m_nCode - 71)]);
        else if (header && m_nCode == 71)
            DxfParseInt(m_strValue, &m_nMeshM);
        else if (header && m_nCode == 72)
            DxfParseInt(m_strValue, &m_nMeshN);
        break;
    case 90: DxfParseInt(m_strValue, &m_nVertexCount); break;
    case 210:
    case 220:
    case 230:
        if (m_nState == 8 || header)
            DxfParseDouble(m_strValue, m_nCode == 210 ? &m_Extrusion.x : m_nCode == 220 ? &m_Extrusion.y : &m_Extrusion.z);
        break;
    case 0:
        // Must come before the resets below, which wipe the point, flags and corners of the record
        // being stored.
        if (mesh)
            ReadVertexRecord();
        if (m_nState == 10 && m_strValue == "VERTEX") {
            m_bVertexMode = true;
            // Cleared so that a value missing from this record is not inherited from the last one;
            // a triangle without code 74 keeps 0 there, which ends its corner list.
            m_pt = CPt2D<double>(0, 0);
            m_nVertexFlags = 0;
            m_aFace = {};
            m_bVertexOpen = mesh;
            break;
        }
        m_bVertexMode = false;
        m_nState = 0;
        if (!out)
            break;
        if (mesh) {
            EmitMeshes(out);
            break;
        }
        if (m_vPts.size() < 2)
            break;
        // A repeated first point becomes the closed flag, avoiding a closing edge of no length:
        // (0,0), (4,0), (4,3), (0,0) is kept as three points, closed.
        if (m_vPts.front() == m_vPts.back()) {
            m_vPts.pop_back();
            m_bClosed = true;
        }
        // A 3D polyline (flag 8) holds world coordinates.
        if (polyline && (m_nPolyFlags & 8))
            m_Extrusion = SDxfExtrusion();
        if (m_vBulge.empty()) {
            if (Admit(1 + static_cast<long long>(m_vPts.size()))) {
                CShape* poly = ToDrawing(new CPolyDisp(m_vPts, m_bClosed, LookupColor(), true));
                if (poly) {
                    out->push_back(poly);
                    poly->SetLayer(m_nLayer);
                }
            }
        } else {
            // Pads vertices after the last bulge, and also cuts the entry of an end point removed
            // above, so that both vectors match in length.
            m_vBulge.resize(m_vPts.size(), 0.0);
            // The last bulge shapes the closing edge, which an open polyline lacks. It is cleared
            // before BulgeWeight so that no arc is counted for it.
            if (!m_bClosed)
                m_vBulge.back() = 0;
            if (Admit(1 + static_cast<long long>(m_vPts.size()) + BulgeWeight(m_vPts, m_vBulge))) {
                CShape* poly = ToDrawing(new CPolyDisp(m_vPts, m_vBulge, m_bClosed, LookupColor(), true));
                // Null means the polygon could not be placed and has been deleted already.
                if (poly) {
                    out->push_back(poly);
                    poly->SetLayer(m_nLayer);
                }
            }
        }
        break;
    default: break;
    }
}

}  // namespace QOR
