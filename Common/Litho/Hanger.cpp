/*
 * Builds an eyelet tab as a closed solid, either flat or bent around a vertical axis. Both
 * versions take the arc and hole from HangerOutline, add their own base line, and append outer
 * walls, hole walls and two ear-clipped faces. They differ mainly in the put lambda that carries
 * an outline point to one of the two surfaces. The curved tab is built facing -z and turned into
 * place at the end.
 */
#include "Litho/Hanger.h"

#include <cmath>
#include <numbers>

#include "Geom2D/Ring2D.h"
#include "Geom2D/Triangulate.h"

namespace QOR {

namespace {

constexpr double kHangerDeg = std::numbers::pi / 180;

// The outline with its hole joined by a bridge, ear-clipped: the face triangles' corners.
std::vector<CPt2D<float>> HangerFace(std::vector<CPt2D<float>> outline, std::vector<CPt2D<float>> hole)
{
    // The arguments are copies because the ring takes mutable pointers; the callers' points stay
    // as they are.
    CRing2D<float> ring;
    ring.SetRing(&outline);
    ring.AddIRim(&hole);
    std::vector<CPt2D<float>> joined, tris;
    std::vector<CPt2D<int>> index;
    ring.CombineRim(&joined, &index);
    TriangulatePolygon(joined.data(), static_cast<int>(joined.size()), &tris);
    return tris;
}

}  // namespace

void HangerOutline(float w, std::vector<CPt2D<float>>* arc, std::vector<CPt2D<float>>* hole)
{
    // The divisor is about twice the square root of 3, which lets the straight flanks run into the
    // arc without a kink. For w = 34.64, R is 10, the arc ends at (8.66, 15) and the base corner
    // at (17.32, 0), a slope of 60 degrees like the arc's tangent there.
    const float R = w / 3.464f;
    arc->clear();
    hole->clear();
    for (int k = 0; k <= 12; ++k) {
        const double psi = (-60 + 10 * k) * kHangerDeg;
        arc->emplace_back(static_cast<float>(R * std::sin(psi)), static_cast<float>(R + R * std::cos(psi)));
    }
    for (int k = 0; k < 18; ++k) {
        const double phi = 20 * k * kHangerDeg;
        hole->emplace_back(static_cast<float>(R / 2 * std::sin(phi)), static_cast<float>(R + R / 2 * std::cos(phi)));
    }
}

void DrawHanger(const CPt3D<float>& anchor, float t, float w, SLithoBuffers* out)
{
    std::vector<CPt2D<float>> arc, hole;
    HangerOutline(w, &arc, &hole);
    std::vector<CPt2D<float>> outline;
    outline.emplace_back(-w / 2, 0.0f);
    outline.insert(outline.end(), arc.begin(), arc.end());
    outline.emplace_back(w / 2, 0.0f);
    const float zA = anchor.y - t / 2, zB = anchor.y + t / 2;
    auto put = [&](const CPt2D<float>& q, float z) { out->Vertex(anchor.x + q.x, anchor.z + q.y, z, kLithoWhite); };

    const size_t n = outline.size();
    for (size_t k = 0; k < n; ++k) {
        const CPt2D<float>& a = outline[k];
        const CPt2D<float>& b = outline[(k + 1) % n];
        out->Begin(LithoQuadStrip);
        put(a, zA);
        put(a, zB);
        put(b, zA);
        put(b, zB);
    }
    // Outline and hole turn the same way, so the hole's walls swap zA and zB to face into the
    // opening.
    for (size_t k = 0; k < hole.size(); ++k) {
        const CPt2D<float>& a = hole[k];
        const CPt2D<float>& b = hole[(k + 1) % hole.size()];
        out->Begin(LithoQuadStrip);
        put(a, zB);
        put(a, zA);
        put(b, zB);
        put(b, zA);
    }
    const std::vector<CPt2D<float>> tris = HangerFace(outline, hole);
    out->Begin(LithoTriangles);
    for (const CPt2D<float>& q : tris)
        put(q, zA);
    // The second face reads the triangles backwards so that it looks the opposite way.
    for (size_t k = tris.size(); k-- > 0;)
        put(tris[k], zB);
}

void DrawHanger(const CPt2D<float>& axis, double alpha, double a, float b, float w, float y0, SLithoBuffers* out)
{
    std::vector<CPt2D<float>> arc, hole;
    HangerOutline(w, &arc, &hole);
    std::vector<CPt2D<float>> outline = arc;
    // The foot follows the curve in 11 steps: an odd count keeps its points off the tab's centre
    // line, where a shell's rim often has a column, so that no edge of the foot lies on one of
    // the rim's (two bodies sharing an edge do not make a manifold solid).
    for (int k = 0; k <= 11; ++k)
        outline.emplace_back(w / 2 - static_cast<float>(k) * w / 11, 0.0f);
    // Marks where this tab begins, so that the turn at the end leaves earlier vertices alone.
    const size_t first = out->vertices.size();
    const double mid = a + b / 2.0;
    auto put = [&](const CPt2D<float>& q, double radius) {
        // Dividing by the middle radius keeps w true on the mid-surface. With a = 49 and b = 2, a
        // point 10 across lies at 0.2 rad, which is 10.2 along the outer surface and 9.8 along the
        // inner.
        const float theta = static_cast<float>(q.x / mid);
        const float sn = std::sin(theta), cs = std::cos(theta);
        out->Vertex(static_cast<float>(axis.x + sn * radius), y0 + q.y, static_cast<float>(axis.y - cs * radius),
                    kLithoWhite);
    };
    // The outer surface takes the part of zA in the flat tab, since both lie towards -z, so the
    // vertex order is the same.
    const double outer = a + b, inner = a;
    const size_t n = outline.size();
    for (size_t k = 0; k < n; ++k) {
        const CPt2D<float>& p = outline[k];
        const CPt2D<float>& q = outline[(k + 1) % n];
        out->Begin(LithoQuadStrip);
        put(p, outer);
        put(p, inner);
        put(q, outer);
        put(q, inner);
    }
    for (size_t k = 0; k < hole.size(); ++k) {
        const CPt2D<float>& p = hole[k];
        const CPt2D<float>& q = hole[(k + 1) % hole.size()];
        out->Begin(LithoQuadStrip);
        put(p, inner);
        put(p, outer);
        put(q, inner);
        put(q, outer);
    }
    const std::vector<CPt2D<float>> tris = HangerFace(outline, hole);
    out->Begin(LithoTriangles);
    for (const CPt2D<float>& q : tris)
        put(q, outer);
    for (size_t k = tris.size(); k-- > 0;)
        put(tris[k], inner);
    // Turns x and z about the axis and leaves the height alone. An alpha of 90 degrees carries the
    // tab from the -z side to the -x side. It has to follow the last vertex appended, or part of
    // the tab would stay behind.
    if (alpha != 0) {
        const double c = std::cos(alpha), s = std::sin(alpha);
        for (size_t i = first; i + 2 < out->vertices.size(); i += 3) {
            const double dx = out->vertices[i] - axis.x, dz = out->vertices[i + 2] - axis.y;
            out->vertices[i] = static_cast<float>(axis.x + c * dx + s * dz);
            out->vertices[i + 2] = static_cast<float>(axis.y + c * dz - s * dx);
        }
    }
}

}  // namespace QOR
