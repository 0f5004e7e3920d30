/*
 * Builds a fin from an 80-point profile, closes it with end faces, flanks, ridge and sole, and
 * adds the bridge blocks that reach the lithophane. All of this is made in the flat plate's frame,
 * with the plate's left edge at x = 0. For an arc the finished vertices are then rotated to the
 * arc's end, and last the whole range is copied, turned, to the other side. The copy depends on
 * the float and primitive positions noted before and after the first support.
 */
#include "Litho/Support.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Display/FltImg.h"
#include "Mesh/Cube.h"

namespace QOR {

void BuildSupport(const SLithoParams& p, const std::vector<CFltImg>& photos, SLithoBuffers* out)
{
    const bool dark = p.DarkBorder();
    // How far the bridge blocks reach past x = 0 into the lithophane.
    const float g = dark ? 0.1f : 0.2f;
    const float Z = static_cast<float>(p.m_modelZ);
    const bool photo = !photos.empty() && photos[0].Width() > 0 && photos[0].Height() > 0;
    const float Xm = photo ? static_cast<float>(photos[0].Width()) * Z / static_cast<float>(photos[0].Height()) : Z;
    const float D = static_cast<float>(4 * p.m_minThick);
    const float Q = dark ? static_cast<float>(p.m_borderThick / 2) : static_cast<float>(p.m_minThick);
    const float R = dark ? static_cast<float>(-p.m_borderThick / 2) : -Q / 2;
    const float B = 0.9f * Z;
    // One bridge per 20 mm of height (bounded for absurd heights).
    const int n = static_cast<int>(std::min(B / 20.0f, 100000.0f));
    const float s = B / static_cast<float>(n + 1);

    const size_t firstFloat = out->vertices.size();
    const size_t firstPrim = out->starts.size();

    // The profile: 80 points (depth, height, outer x) from the ridge down the front flank and up
    // the back flank.
    struct SProfile { float depth, height, outer; };
    std::vector<SProfile> prof(80);
    for (int k = 0; k < 40; ++k) {
        const float t = static_cast<float>(k) / 39;
        // Dividing by 39 makes both ends of a flank exact: points 0 and 79 are the ridge, Q apart,
        // and points 39 and 40 the feet at height 0.
        prof[size_t(k)] = {t * B / 5, (1 - t) * (1 - t) * B, 0};
        prof[size_t(k + 40)] = {(t - 1) * B / 5 - Q, t * t * B, 0};
    }
    for (SProfile& q : prof) {
        const float ratio = q.height / B;
        // The fin is D wide at the ground and narrows evenly to D / 2 at half height; both
        // branches give -1.5 D there, so the face has no jump.
        q.outer = ratio >= 0.5f ? -1.5f * D : -2 * D + ratio * D;
        if (dark)
            q.depth -= static_cast<float>(p.m_borderThick / 4);
    }
    auto outerPt = [&](int k) { out->Vertex(prof[size_t(k)].outer, prof[size_t(k)].height, prof[size_t(k)].depth, kLithoWhite); };
    auto innerPt = [&](int k) { out->Vertex(-D, prof[size_t(k)].height, prof[size_t(k)].depth, kLithoWhite); };

    // The two end faces run through the profile in opposite directions so that they face away from
    // each other.
    out->Begin(LithoPolygon);
    for (int k = 79; k >= 0; --k)
        outerPt(k);
    out->Begin(LithoPolygon);
    for (int k = 0; k < 80; ++k)
        innerPt(k);
    // Each flank is joined separately; the gaps between points 79 and 0 and between 39 and 40 are
    // closed by the ridge and sole quads that follow.
    for (int run = 0; run < 2; ++run)
        for (int k = 1; k < 40; ++k) {
            const int a = run * 40 + k - 1, b = run * 40 + k;
            out->Begin(LithoQuads);
            outerPt(a);
            outerPt(b);
            innerPt(b);
            innerPt(a);
        }
    out->Begin(LithoQuads);
    outerPt(0);
    innerPt(0);
    innerPt(79);
    outerPt(79);
    out->Begin(LithoQuads);
    outerPt(40);
    innerPt(40);
    innerPt(39);
    outerPt(39);

    // The blocks start a quarter of D inside the fin rather than on its face: the top block's edge
    // would otherwise lie on the ridge's edge, an edge of four faces that slicers refuse.
    for (int l = 0; l <= n; ++l) {
        const CCube<float> block(-1.25f * D, (static_cast<float>(l) + 0.75f) * s, R - Q / 2, g,
                                 static_cast<float>(l + 1) * s, R + Q / 2);
        float tri[108];
        block.GetTri(tri);
        out->Begin(LithoTriangles);
        for (int v = 0; v < 36; ++v)
            out->Vertex(tri[3 * v], tri[3 * v + 1], tri[3 * v + 2], kLithoWhite);
    }

    const size_t lastFloat = out->vertices.size();
    const size_t lastPrim = out->starts.size();
    const bool arc = p.m_shape == LPArc;
    double K = 0, J = 0, O = 0, ca = 0, sa = 0;
    if (arc) {
        const double cAng = p.m_arcAngle * std::numbers::pi / 180;
        const double Zp = p.m_baseLength > 0 ? p.m_modelZ - p.m_baseThick : p.m_modelZ;
        // The radius at which the arc is as long as the photo is wide.
        const double rho = photo ? Zp * photos[0].Width() / (photos[0].Height() * cAng) : Zp / cAng;
        const double f = dark ? p.m_borderThick / 2 : (p.m_exterior ? p.m_maxThick - p.m_minThick / 2 : p.m_minThick / 2);
        const double sh = std::sin(cAng / 2), ch = std::cos(cAng / 2);
        const double A = cAng < std::numbers::pi ? rho * sh : rho;
        const double V = cAng < std::numbers::pi ? rho * ch : rho;
        // (K, J) is the point at the arc's first end on which the ridge's middle is set, and O the
        // x of its counterpart at the other end.
        K = A - (rho - f) * sh;
        J = V - (rho - f) * ch;
        O = A + (rho - f) * sh;
        for (size_t i = firstFloat; i < lastFloat; i += 3) {
            const double x = out->vertices[i], z = out->vertices[i + 2];
            // Turns the plate's x direction into the arc's tangent at that end, so the bridges
            // point along the wall.
            out->vertices[i] = static_cast<float>(sh * (z - R) + ch * x + K);
            out->vertices[i + 2] = static_cast<float>(ch * (z - R) - sh * x + J);
        }
        ca = std::cos(std::numbers::pi - cAng);
        sa = std::sin(std::numbers::pi - cAng);
    }

    // The second support follows the first in the buffers.
    const int shift = static_cast<int>(lastFloat - firstFloat);
    for (size_t i = firstPrim; i < lastPrim; ++i) {
        // Starts are float positions stored as floats, so they are decoded, moved by the first
        // support's length and encoded again.
        out->starts.push_back(IndexToFloat(FloatToIndex(out->starts[i]) + shift));
        out->codes.push_back(out->codes[i]);
    }
    for (size_t i = firstFloat; i < lastFloat; i += 3) {
        const float x = out->vertices[i], y = out->vertices[i + 1], z = out->vertices[i + 2];
        // Both branches are rotations, not mirror images, so the copied corner order still faces
        // outwards. The flat one is a half turn about the vertical line at x = Xm / 2, depth R.
        if (arc)
            out->vertices.insert(out->vertices.end(),
                                 {static_cast<float>(sa * (z - J) + ca * (x - K) + O), y,
                                  static_cast<float>(ca * (z - J) - sa * (x - K) + J)});
        else
            out->vertices.insert(out->vertices.end(), {Xm - x, y, 2 * R - z});
        const SColor colour = out->colours[i / 3];
        out->colours.push_back(colour);
    }
}

bool DrawSupport(const SLithoParams& p, const std::vector<CFltImg>& photos, CNebFile* doc)
{
    SLithoBuffers buffers;
    BuildSupport(p, photos, &buffers);
    return AddObject(doc, &buffers, "Support", p.m_backlight);
}

}  // namespace QOR
