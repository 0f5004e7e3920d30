/*
 * Appends the plate's bottom face and notched flat face, then the foot that fills the notch. The
 * foot starts as one outline in (u, v), with a hole for the round socket, which is ear-clipped and
 * then mapped into space by small lambdas for the upper plane, the lower plane and the collar's
 * top. The walls pass the same outline and hole points through the same lambdas, so faces and
 * walls meet in shared corners.
 */
#include "Litho/FlatBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Geom2D/Ring2D.h"
#include "Geom2D/Triangulate.h"

namespace QOR {

namespace {

using BasePt = CPt2D<double>;

// The ring's rims joined and ear-clipped: triangle corners, three per triangle.
std::vector<BasePt> BaseFaceTriangles(const CRing2D<double>& ring)
{
    std::vector<BasePt> joined, tris;
    std::vector<CPt2D<int>> index;
    ring.CombineRim(&joined, &index);
    TriangulatePolygon(joined.data(), static_cast<int>(joined.size()), &tris);
    return tris;
}

}  // namespace

void DrawFlatBase(const SLithoParams& p, float BL, SLithoBuffers* out)
{
    if (!(p.m_baseLength > 0) || p.m_shape == LPSpiral)
        return;
    const float X = static_cast<float>(p.m_modelX), Z = static_cast<float>(p.m_modelZ);
    const double L = p.m_baseLength, T = p.m_baseThick, D = p.m_socketDiameter, H = p.m_socketHeight;
    const double s = p.m_slant * std::numbers::pi / 180;
    const double c = std::cos(s), sn = std::sin(s), tn = std::tan(s);
    const bool socket = D > 0 && (p.m_socketType == 0 || p.m_socketType == 1);
    const bool typeO = socket && p.m_socketType == 0;
    const float A = socket ? 0.9f * X : X / 3;
    // The round end is exactly as wide as its arc, since T * 2.2 + D is 2r: T = 3 and D = 28 give
    // B = 34.6 and r = 17.3. The slot type leaves an arm of 2T on either side of D.
    const double B = socket ? (typeO ? T * 2.2 + D : T * 4.0 + D) : 0.5 * A;
    const double r = 1.1 * T + 0.5 * D;
    const bool collar = typeO && H > T;
    // With a collar, the hole in the upper plane is the collar's outer edge, D / 2 + T, which
    // leaves a lip of 0.1 T to the rim. Without one it is the bore itself, D / 2. For T = 3 and D
    // = 28 that is 17 or 14.
    const double rho = collar ? r - 0.1 * T : r - 1.1 * T;
    const float fa = (X - A) / 2, fb = (X + A) / 2;   // the foot's corners on the plate, in float
    const float topY = static_cast<float>(T / c);

    auto top = [&](const BasePt& q) {
        out->Vertex(static_cast<float>(q.x), static_cast<float>(T / c + sn * q.y), static_cast<float>(c * q.y), kLithoWhite);
    };
    // The shift by T * tn puts a bottom point square below its top point, T away across the slab.
    // Points with v = 0 stay on the plate's lower edge instead, as the slant would otherwise move
    // them off z = 0 and open the joint.
    auto bottom = [&](const BasePt& q) {
        if (q.y == 0)
            out->Vertex(static_cast<float>(q.x), 0, 0, kLithoWhite);
        else
            out->Vertex(static_cast<float>(q.x), static_cast<float>((tn * T + q.y) * sn),
                        static_cast<float>((T * tn + q.y) * c), kLithoWhite);
    };
    // Lifts a top point by H - T along the slab's normal, so the collar ends H above the lower
    // plane.
    auto collarPt = [&](const BasePt& q) {
        out->Vertex(static_cast<float>(q.x), static_cast<float>((H - T) * c + T / c + sn * q.y),
                    static_cast<float>(q.y * c - (H - T) * sn), kLithoWhite);
    };

    // The plate's bottom face and its flat face with the notch.
    out->Begin(LithoQuadStrip);
    // The edge at z = 0 is split at fa and fb, so that this face has the corners of the notch and
    // the foot.
    out->Vertex(0, 0, 0, kLithoWhite);
    out->Vertex(0, 0, BL, kLithoWhite);
    out->Vertex(fa, 0, 0, kLithoWhite);
    out->Vertex(X, 0, BL, kLithoWhite);
    out->Begin(LithoQuadStrip);
    out->Vertex(X, 0, 0, kLithoWhite);
    out->Vertex(fb, 0, 0, kLithoWhite);
    out->Vertex(X, 0, BL, kLithoWhite);
    out->Vertex(fa, 0, 0, kLithoWhite);
    out->Begin(LithoPolygon);
    const float face[8][2] = {{0, 0}, {fa, 0}, {fa, topY}, {fb, topY}, {fb, 0}, {X, 0}, {X, Z}, {0, Z}};
    for (const auto& q : face)
        out->Vertex(q[0], q[1], 0, kLithoWhite);

    // The outline (u, v): u across, v behind the flat face.
    const double half = X / 2.0;
    // Taken from the rounded floats, so that the foot's end points convert back to exactly the
    // notch's corners.
    const double ua = fa, ub = fb;
    std::vector<BasePt> rim;
    std::vector<BasePt> hole, light;
    const double step = std::numbers::pi / 18;
    if (!socket) {
        rim = {{ua, 0}, {(X - B) / 2, L}, {(X + B) / 2, L}, {ub, 0}};
    } else if (!typeO) {
        rim = {{ua, 0}, {(X - B) / 2, L + D}, {(X - D) / 2, L + D}};
        for (int k = 0; k <= 18; ++k)
            rim.emplace_back(half - std::cos(k * step) * D / 2, L + (1 - std::sin(k * step)) * D / 2);
        rim.insert(rim.end(), {{(X + D) / 2, L + D}, {(X + B) / 2, L + D}, {ub, 0}});
    } else {
        rim = {{ua, 0}, {(X - B) / 2, L + r}};
        for (int k = 0; k <= 18; ++k)
            rim.emplace_back(half - std::cos(k * step) * r, L + r + std::sin(k * step) * r);
        rim.insert(rim.end(), {{(X + B) / 2, L + r}, {ub, 0}});
        for (int k = 0; k < 36; ++k) {
            hole.emplace_back(half - std::cos(k * step) * rho, L + r + std::sin(k * step) * rho);
            light.emplace_back(half - std::cos(k * step) * D / 2, L + r + std::sin(k * step) * D / 2);
        }
    }
    // A plate narrower than its socket end (A < B): the end keeps its full width B from the base
    // length on, so that the hole or the slot does not cut through the foot's flank.
    if (socket && A < B) {
        rim.insert(rim.begin() + 1, BasePt((X - B) / 2, L));
        rim.insert(rim.end() - 1, BasePt((X + B) / 2, L));
    }
    // The "O" outline's second and second-last points are the arc's ends: keep one of each, so
    // that no wall of zero width is made.
    rim.erase(std::unique(rim.begin(), rim.end(),
                          [](const BasePt& a, const BasePt& b) {
                              return static_cast<float>(a.x) == static_cast<float>(b.x) &&
                                     static_cast<float>(a.y) == static_cast<float>(b.y);
                          }),
              rim.end());
    CRing2D<double> ring;
    std::vector<BasePt> outer = rim;
    ring.SetRing(&outer);
    if (!hole.empty())
        ring.AddIRim(hole);

    std::vector<BasePt> tris = BaseFaceTriangles(ring);
    out->Begin(LithoTriangles);
    for (const BasePt& q : tris)
        top(q);

    if (typeO) {
        auto strip = [&](const std::vector<BasePt>& pts, auto&& first, auto&& second) {
            out->Begin(LithoQuadStrip);
            for (int k = 0; k <= 36; ++k) {
                first(pts[size_t(k % 36)]);
                second(pts[size_t(k % 36)]);
            }
        };
        if (!collar) {
            strip(hole, bottom, top);
        } else {
            strip(light, bottom, collarPt);
            strip(hole, collarPt, top);
            out->Begin(LithoQuadStrip);
            for (int k = 0; k <= 36; ++k) {
                collarPt(light[size_t(k % 36)]);
                collarPt(hole[size_t(k % 36)]);
            }
            // The lower plane is cut by the bore, not by the wider collar edge, so it needs a
            // triangulation of its own.
            std::vector<BasePt> outer2 = rim;
            CRing2D<double> lit;
            lit.SetRing(&outer2);
            lit.AddIRim(light);
            tris = BaseFaceTriangles(lit);
        }
    }

    out->Begin(LithoTriangles);
    // Reading the corners backwards turns each triangle over, as this face looks away from the
    // upper one.
    for (size_t k = tris.size(); k-- > 0;)
        bottom(tris[k]);

    out->Begin(LithoQuads);
    // The loop is left open on purpose: the edge from the last point to the first lies in the
    // notch, inside the solid, and must get no wall.
    for (size_t k = 1; k < rim.size(); ++k) {
        top(rim[k]);
        top(rim[k - 1]);
        bottom(rim[k - 1]);
        bottom(rim[k]);
    }
}

}  // namespace QOR
