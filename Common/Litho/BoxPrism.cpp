/*
 * Builds a closed ring of N mitred walls, working in one side's own frame at a time: x runs along
 * the side, y is up and z is the depth towards the centre. A plan derived from the parameters
 * supplies the lengths, and each side is drawn in that frame, then turned into the floor plan by
 * Place. One-body mode gathers all sides in the buffers and welds the shared corners at the end.
 * Assembly mode hands each face to the document and clears the buffers, then does the same for the
 * base and the cap, which come from a frame plan derived from the walls' plan.
 */
#include "Litho/BoxPrism.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <unordered_map>

#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Filter/Rotate.h"
#include "Litho/Flat.h"
#include "Litho/FlatShell.h"
#include "Litho/Hanger.h"

namespace QOR {

// The ring's centre as seen from side k, in that side's frame: half the side's length along it,
// and the centre's depth behind it. Box sides alternate between lengths G and H, so the two halves
// swap on odd sides; a prism has the same answer for each side.
CPt2D<float> SLithoWallPlan::Centre(int k) const
{
    if (!box)
        return CPt2D<float>(W / 2, A);
    return k % 2 == 0 ? CPt2D<float>(G / 2, H / 2) : CPt2D<float>(H / 2, G / 2);
}

void SLithoWallPlan::Place(int k, float* x, float* z) const
{
    // Both inputs are copied first, because each output depends on both and the pointers are
    // overwritten in place.
    const float px = *x, pz = *z;
    // The box uses swaps and subtractions instead of a rotation, so no trigonometric rounding
    // enters. Side k's start lands on side k + 1's end: with H = 80, the start (0, 0) of side 1
    // goes to (0, 80), and so does the end (G, 0) of side 2.
    if (box) {
        switch (k) {
        case 1: *x = pz; *z = H - px; break;
        case 2: *x = G - px; *z = H - pz; break;
        case 3: *x = G - pz; *z = px; break;
        default: break;
        }
        return;
    }
    if (k == 0)
        return;
    // The other prism sides are side 0 turned about the centre (W / 2, A) by k steps of 2 * pi /
    // N. The rounding differs from side to side, so corners that should coincide come out slightly
    // apart, which is why the ring is welded afterwards.
    const double theta = 2 * std::numbers::pi * k / N;
    const double ct = std::cos(theta), st = std::sin(theta);
    *x = static_cast<float>(W / 2 + ct * (px - W / 2) + st * (pz - A));
    *z = static_cast<float>(A - st * (px - W / 2) + ct * (pz - A));
}

// Derives the values that the drawing routines share. Nothing is checked here: lengths may come
// out too small or negative for extreme parameters, and RingBuildable has to reject such a plan
// before it is drawn.
SLithoWallPlan LithoWallPlan(const SLithoParams& p, int N)
{
    SLithoWallPlan plan;
    plan.N = N;
    plan.box = N == 4;
    plan.dark = p.DarkBorder();
    plan.a = plan.dark ? static_cast<float>(p.m_borderThick) : static_cast<float>(0.9 * p.m_minThick);
    plan.u = static_cast<float>(p.m_maxThick - 0.9 * p.m_minThick);
    const double half = std::numbers::pi / N;
    // At depth z a side spans z * t to L - z * t, so t is how far the mitre eats into each end per
    // unit of depth. For a hexagon t is about 0.577, and a slab 3 deep loses about 1.73 at each
    // end of its inner face.
    plan.t = plan.box ? 1.0f : static_cast<float>(std::tan(half));
    plan.s = plan.box ? 0.7071067811865475f : static_cast<float>(std::sin(half));
    plan.c = plan.box ? 0.7071067811865475f : static_cast<float>(std::cos(half));
    plan.d = static_cast<float>(p.m_socketDiameter);
    const float X = static_cast<float>(p.m_modelX), Y = static_cast<float>(p.m_modelY);
    // The socket may take up to half of the box's shorter side, or 0.4 of a prism's width, after
    // the allowance is taken off. A box of 100 by 80 accepts a diameter up to 40 as one body; with
    // a base of 2 and a dark border of 3 the allowance is 10 and the limit drops to 35. A zero,
    // negative or NaN diameter fails the first test.
    auto fits = [&](double allowance) {
        if (!(p.m_socketDiameter > 0))
            return false;
        return plan.box ? p.m_socketDiameter <= 0.5 * (std::min(X, Y) - allowance)
                        : p.m_socketDiameter <= 0.4 * (X - allowance);
    };
    plan.fitsOneBody = fits(0);
    plan.fitsAssembly = fits(2 * p.m_baseThick + (plan.dark ? 2 * p.m_borderThick : 0));
    if (plan.box) {
        // Without a dark border the relief reaches u outside the slab on both opposite sides, so
        // the box is drawn 2 * u shorter to keep the requested overall size.
        plan.G = plan.dark ? X : X - 2 * plan.u;
        plan.H = plan.dark ? Y : Y - 2 * plan.u;
        plan.h = plan.d / 4;
        plan.m = 9;
        plan.hangerStep = 1;
        plan.hangerWidth = std::min(plan.G, plan.H) / 5;
    } else {
        // The model width is the diameter through the corners: for N = 6 and a width of 100, R is
        // 50, the side W is 50 and the centre lies A = 43.3 behind it.
        const double R = X / 2.0;
        plan.W = static_cast<float>(2 * (R * std::cos(half)) * std::tan(half));
        plan.A = static_cast<float>(R * std::cos(half));
        plan.h = 0.5f * plan.s * plan.d;
        // Together the N sectors give the socket hole 36 steps for each allowed N: 6, 4 or 3 steps
        // per side for 6, 8 or 12 sides, and 9 for the box.
        plan.m = 36 / N;
        // Spaces the hangers evenly: three on 6 or 12 sides and four on 8.
        plan.hangerStep = N == 6 || N == 8 ? 2 : (N == 12 ? 4 : 1);
        plan.hangerWidth = plan.W * static_cast<float>(plan.hangerStep) / 7;
    }
    return plan;
}

// Moving each side outward by u lengthens a box side by 2 * u and a prism side by 2 * u * t, and
// deepens the prism's centre by u. The socket values are copied unchanged, so the holder keeps its
// size in either plan.
SLithoWallPlan LithoFramePlan(const SLithoParams& p, const SLithoWallPlan& walls)
{
    SLithoWallPlan plan = walls;
    if (p.m_borderSize > 0)
        return plan;
    if (plan.box) {
        plan.G = walls.G + 2 * walls.u;
        plan.H = walls.H + 2 * walls.u;
    } else {
        plan.W = walls.W + 2 * walls.u * walls.t;
        plan.A = plan.W / (2 * walls.t);
    }
    return plan;
}

// One sector of the holder: a stem from the face, then a piece of a ring whose outer edge is an
// N-sided polygon with corners at distance d from the centre, and whose hole has the radius d / 2.
// The points run from the stem's left foot round to its right foot. Points 2 to 3 and n - 4 to n -
// 3 are the radial seams against the neighbouring sectors, and the callers rely on those
// positions.
std::vector<CPt2D<float>> LithoHolderOutline(const SLithoWallPlan& plan, int k, float zStart)
{
    const CPt2D<float> ctr = plan.Centre(k);
    const float cx = ctr.x, cz = ctr.y, d = plan.d, h = plan.h;
    const float rimZ = cz - plan.c * d;
    std::vector<CPt2D<float>> pts{{cx - h, zStart}, {cx - h, rimZ}, {cx - plan.s * d, rimZ}};
    // Angle 0 points from the centre towards the wall, and the arc covers pi / N to both sides of
    // it, so its end points coincide with those of the next sectors once the sides are placed.
    const double first = -std::numbers::pi / plan.N, step = 2 * std::numbers::pi / (plan.m * plan.N);
    for (int i = 0; i <= plan.m; ++i) {
        const double phi = first + step * i;
        pts.emplace_back(static_cast<float>(cx + std::sin(phi) * d / 2), static_cast<float>(cz - std::cos(phi) * d / 2));
    }
    pts.insert(pts.end(), {{cx + plan.s * d, rimZ}, {cx + h, rimZ}, {cx + h, zStart}});
    return pts;
}

std::string LithoFaceName(int k, int N)
{
    char text[32];
    if (N == 4) {
        std::snprintf(text, sizeof text, "Face_%d", k + 1);
        return text;
    }
    // The width is that of N itself, so twelve sides give Face_01 to Face_12 while six give Face_1
    // to Face_6, and the names sort in side order.
    const int digits = static_cast<int>(std::to_string(N).size());
    std::snprintf(text, sizeof text, "Face_%0*d", digits, k + 1);
    return text;
}

// Snaps each candidate to the first representative found near it. Representatives never move, so
// the order of the candidates decides which position survives, and snapping does not chain: of
// points at 0, 0.8 and 1.6 tolerances, the second joins the first and the third stays as its own
// representative.
void WeldLithoVertices(std::vector<float>* vertices, const std::vector<size_t>& candidates, float tol)
{
    // A zero, negative or NaN tolerance leaves the vertices alone; the cell size below is also a
    // divisor.
    if (!(tol > 0))
        return;
    struct SKey {
        int64_t x, y, z;
        bool operator==(const SKey& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct SHash {
        size_t operator()(const SKey& k) const
        {
            return std::hash<int64_t>()(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
        }
    };
    struct SExact {
        uint32_t x, y, z;
        bool operator==(const SExact& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct SExactHash {
        size_t operator()(const SExact& k) const { return (size_t(k.x) * 2654435761u) ^ (size_t(k.y) * 40503u) ^ k.z; }
    };
    std::vector<float>& v = *vertices;
    // With cells twice the tolerance wide, a point within tolerance can be at most one cell away
    // on each axis, so the 27 cells around a point are enough.
    const double cell = 2.0 * tol;
    std::unordered_map<SKey, std::vector<size_t>, SHash> grid;   // representatives per cell
    std::unordered_map<SExact, size_t, SExactHash> exact;        // first candidate of each exact point
    // Rounding down keeps the cells equally wide on both sides of zero; truncation would merge the
    // two cells next to it.
    auto key = [&](float f) { return static_cast<int64_t>(std::floor(f / cell)); };
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    for (size_t i : candidates) {
        const SExact e{bits(v[i]), bits(v[i + 1]), bits(v[i + 2])};
        const auto known = exact.find(e);
        // A point with the same bits repeats the earlier decision without a new search. A
        // representative added in between could lie in a cell that is visited sooner, and two
        // identical vertices would then be pulled apart.
        if (known != exact.end()) {
            const size_t r = known->second;
            v[i] = v[r];
            v[i + 1] = v[r + 1];
            v[i + 2] = v[r + 2];
            continue;
        }
        const SKey k{key(v[i]), key(v[i + 1]), key(v[i + 2])};
        size_t found = SIZE_MAX;
        for (int dx = -1; dx <= 1 && found == SIZE_MAX; ++dx)
            for (int dy = -1; dy <= 1 && found == SIZE_MAX; ++dy)
                for (int dz = -1; dz <= 1 && found == SIZE_MAX; ++dz) {
                    const auto cellIt = grid.find(SKey{k.x + dx, k.y + dy, k.z + dz});
                    if (cellIt == grid.end())
                        continue;
                    // The distance is compared on each axis separately, so the reach is a cube and
                    // not a sphere.
                    for (size_t r : cellIt->second)
                        if (std::fabs(v[r] - v[i]) <= tol && std::fabs(v[r + 1] - v[i + 1]) <= tol &&
                            std::fabs(v[r + 2] - v[i + 2]) <= tol) {
                            found = r;
                            break;
                        }
                }
        // With no representative near, the vertex keeps its position and becomes one. Its exact
        // point is recorded too, so later copies find it directly.
        if (found == SIZE_MAX) {
            grid[k].push_back(i);
            exact.emplace(e, i);
            continue;
        }
        exact.emplace(e, found);
        v[i] = v[found];
        v[i + 1] = v[found + 1];
        v[i + 2] = v[found + 2];
    }
}

namespace {

// One quad strip of four vertices, all white.
void WallQuad(SLithoBuffers* out, const float (&q)[4][3], int code = LithoQuadStrip)
{
    out->Begin(code);
    for (const auto& v : q)
        out->Vertex(v[0], v[1], v[2], kLithoWhite);
}

// Moves the vertices from float index first on by side k's placement.
void PlaceSide(const SLithoWallPlan& plan, int k, SLithoBuffers* out, size_t first)
{
    // Only x and z are turned; the height stays as drawn. The caller passes the mark taken before
    // the side was drawn, so sides already placed are not turned again.
    for (size_t i = first; i + 2 < out->vertices.size(); i += 3)
        plan.Place(k, &out->vertices[i], &out->vertices[i + 2]);
}

// Vertices near a side's mitred ends (before placement), which meet the neighbouring sides;
// the relief grid's own vertices [reliefFirst, reliefLast) never lie on a shared edge.
void MarkEnds(const SLithoBuffers& out, size_t first, float L, float reach, size_t reliefFirst, size_t reliefLast,
              std::vector<size_t>* candidates)
{
    for (size_t i = first; i + 2 < out.vertices.size(); i += 3) {
        if (i >= reliefFirst && i < reliefLast)
            continue;
        // The test needs x along the side, so it has to run before the placement. With a length of
        // 100 and a reach of 3.1, vertices up to 3.1 or from 96.9 on are marked.
        const float x = out.vertices[i];
        if (x <= reach || x >= L - reach)
            candidates->push_back(i);
    }
}

// The float range of the relief grid's strips among the primitives from prim on: the strips
// before the first skirt, a polygon or its triangles (none on the plain path).
void ReliefRange(const SLithoBuffers& out, size_t prim, size_t* first, size_t* last)
{
    *first = *last = 0;
    for (size_t k = prim; k < out.codes.size(); ++k)
        if (out.codes[k] == float(LithoPolygon) || out.codes[k] == float(LithoTriangles)) {
            *first = size_t(FloatToIndex(out.starts[prim]));
            *last = size_t(FloatToIndex(out.starts[k]));
            return;
        }
}

void MarkAll(const SLithoBuffers& out, size_t first, std::vector<size_t>* candidates)
{
    for (size_t i = first; i + 2 < out.vertices.size(); i += 3)
        candidates->push_back(i);
}

// The weld tolerance: far below any feature, far above the rounding of the placements.
float WeldTolerance(const SLithoParams& p)
{
    // For a model of 100 by 100 by 100 this gives 0.006.
    return static_cast<float>(2e-5 * (p.m_modelX + p.m_modelY + p.m_modelZ));
}

// Whether the holder's stem has room between the face at depth zStart and the ring on every
// side; a holder that passes the diameter test but not this one would turn inside out.
bool HolderRoom(const SLithoWallPlan& plan, float zStart)
{
    for (int k = 0; k < plan.N; ++k) {
        const CPt2D<float> ctr = plan.Centre(k);
        const float L = plan.Length(k);
        // The ring's near edge has to lie deeper than the face, and both edges of the stem have to
        // fall within the part of the face that the mitres leave at that depth.
        if (!(ctr.y - plan.c * plan.d > zStart) || !(ctr.x - plan.h > zStart * plan.t) ||
            !(ctr.x + plan.h < L - zStart * plan.t))
            return false;
    }
    return true;
}

// The base (cap false) or the cap of the assembly, into out (emptied by the caller).
void BuildFrame(const SLithoParams& p, const SLithoWallPlan& walls, bool cap, SLithoBuffers* out)
{
    const SLithoWallPlan plan = LithoFramePlan(p, walls);
    const bool border = p.m_borderSize > 0;
    const float Z = static_cast<float>(p.m_modelZ);
    const float r = border ? static_cast<float>(p.m_borderSize) : 0.05f * Z;
    const float S = border ? walls.a : static_cast<float>(p.m_maxThick);
    const float T = static_cast<float>(p.m_tolerance), b = static_cast<float>(p.m_baseThick);
    const float w = border ? static_cast<float>(p.m_borderSize) : 0.0f;
    // A pillar stops T short of half the height. The cap's pillars are turned over about that same
    // half height, so 2 * T remains between the two ends.
    const float top = Z / 2 - T;
    // The four depths of the cross-section, from outside to inside: outer face, groove's outer
    // wall, groove's inner wall and inner face. With S = 3, T = 0.2 and b = 2 they are -1.8, 0.2,
    // 2.8 and 4.8. RingBuildable has made sure that z2 lies before z3.
    const float z1 = T - b, z2 = T, z3 = S - T, z4 = S - T + b;
    const float t = plan.t;
    // The pillars stand on the groove floor's level inside the rim rather than on the rim's top,
    // so that their foot shares no edge with the rim (an edge of four faces).
    const float foot = 0;
    const bool holderFits = plan.fitsAssembly && HolderRoom(plan, z4);
    std::vector<size_t> candidates;

    for (int k = 0; k < plan.N; ++k) {
        const size_t mark = out->vertices.size();
        const float L = plan.Length(k);
        const CPt2D<float> ctr = plan.Centre(k);
        auto quad = [&](float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz,
                        float dx, float dy, float dz, int code = LithoQuadStrip) {
            const float q[4][3] = {{ax, ay, az}, {bx, by, bz}, {cx, cy, cz}, {dx, dy, dz}};
            WallQuad(out, q, code);
        };
        quad(z2 * t, 0, z2, z3 * t, 0, z3, L - z2 * t, 0, z2, L - z3 * t, 0, z3);
        quad(z2 * t, r, z2, z2 * t, 0, z2, L - z2 * t, r, z2, L - z2 * t, 0, z2);
        quad(z3 * t, 0, z3, z3 * t, r, z3, L - z3 * t, 0, z3, L - z3 * t, r, z3);
        quad(z1 * t, r, z1, z2 * t, r, z2, L - z1 * t, r, z1, L - z2 * t, r, z2);
        quad(z3 * t, r, z3, z4 * t, r, z4, L - z3 * t, r, z3, L - z4 * t, r, z4);
        quad(z1 * t, -b, z1, z1 * t, r, z1, L - z1 * t, -b, z1, L - z1 * t, r, z1);

        if (cap) {
            quad(z4 * t, r, z4, z4 * t, 0, z4, L - z4 * t, r, z4, L - z4 * t, 0, z4);
            // Two wedges from the inner and outer edges to the centre, at heights 0 and -b. The N
            // sides' wedges meet at the centre and close the plate without a hole.
            out->Begin(LithoTriangles);
            out->Vertex(L - z4 * t, 0, z4, kLithoWhite);
            out->Vertex(z4 * t, 0, z4, kLithoWhite);
            out->Vertex(ctr.x, 0, ctr.y, kLithoWhite);
            out->Vertex(z1 * t, -b, z1, kLithoWhite);
            out->Vertex(L - z1 * t, -b, z1, kLithoWhite);
            out->Vertex(ctr.x, -b, ctr.y, kLithoWhite);
        } else if (holderFits) {
            const std::vector<CPt2D<float>> pts = LithoHolderOutline(plan, k, z4);
            const int n = static_cast<int>(pts.size());
            out->Begin(LithoPolygon);
            for (const CPt2D<float>& q : pts)
                out->Vertex(q.x, 0, q.y, kLithoWhite);
            out->Begin(LithoPolygon);
            // The underside runs through the outline backwards so that it faces away from the
            // upper side, and it takes in the strip out to the outer face, which closes the bottom
            // of the rims as well.
            out->Vertex(L - z1 * t, -b, z1, kLithoWhite);
            out->Vertex(L - z4 * t, -b, z4, kLithoWhite);
            for (int j = n - 1; j >= 0; --j)
                out->Vertex(pts[size_t(j)].x, -b, pts[size_t(j)].y, kLithoWhite);
            out->Vertex(z4 * t, -b, z4, kLithoWhite);
            out->Vertex(z1 * t, -b, z1, kLithoWhite);
            for (int j = 1; j < n; ++j) {
                // These two edges are the seams between neighbouring sectors. They lie inside the
                // finished holder, so walls there would cut through solid material.
                if (j == 3 || j == n - 3)
                    continue;
                const CPt2D<float>& a = pts[size_t(j - 1)];
                const CPt2D<float>& e = pts[size_t(j)];
                quad(a.x, 0, a.y, a.x, -b, a.y, e.x, -b, e.y, e.x, 0, e.y, LithoQuads);
            }
            out->Begin(LithoPolygon);
            const float hx = plan.h;
            // The inner face is cut out where the stem joins it, between the heights -b and 0;
            // left whole, it would put a wall between the rim and the stem.
            const float notch[8][2] = {{z4 * t, -b}, {ctr.x - hx, -b}, {ctr.x - hx, 0}, {ctr.x + hx, 0},
                                       {ctr.x + hx, -b}, {L - z4 * t, -b}, {L - z4 * t, r}, {z4 * t, r}};
            for (const auto& q : notch)
                out->Vertex(q[0], q[1], z4, kLithoWhite);
        } else {
            quad(z4 * t, r, z4, z4 * t, -b, z4, L - z4 * t, r, z4, L - z4 * t, -b, z4);
            quad(z4 * t, -b, z4, z1 * t, -b, z1, L - z4 * t, -b, z4, L - z1 * t, -b, z1);
        }

        if (p.m_pillar) {
            const float e = z2 * t + w;   // the half-pillar's end along the side
            quad(e, foot, z1, z1 * t, foot, z1, e, top, z1, z1 * t, top, z1);
            quad(L - z1 * t, foot, z1, L - e, foot, z1, L - z1 * t, top, z1, L - e, top, z1);
            quad(e, foot, z2, e, foot, z1, e, top, z2, e, top, z1);
            quad(L - e, foot, z1, L - e, foot, z2, L - e, top, z1, L - e, top, z2);
            // With a border the pillar has an inner face of width w and four-cornered ends.
            // Without one, e equals z2 * t, that face has no width and the ends shrink to
            // triangles, so quads there would be degenerate. The mitre plane gets no face in
            // either case, as the neighbour's half-pillar continues there.
            if (w > 0) {
                quad(z2 * t, foot, z2, e, foot, z2, z2 * t, top, z2, e, top, z2);
                quad(L - e, foot, z2, L - z2 * t, foot, z2, L - e, top, z2, L - z2 * t, top, z2);
                quad(z2 * t, top, z2, e, top, z2, e, top, z1, z1 * t, top, z1, LithoQuads);
                quad(z1 * t, foot, z1, e, foot, z1, e, foot, z2, z2 * t, foot, z2, LithoQuads);
                quad(L - z1 * t, top, z1, L - e, top, z1, L - e, top, z2, L - z2 * t, top, z2, LithoQuads);
                quad(L - z2 * t, foot, z2, L - e, foot, z2, L - e, foot, z1, L - z1 * t, foot, z1, LithoQuads);
            } else {
                auto tri = [&](float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz) {
                    out->Begin(LithoTriangles);
                    out->Vertex(ax, ay, az, kLithoWhite);
                    out->Vertex(bx, by, bz, kLithoWhite);
                    out->Vertex(cx, cy, cz, kLithoWhite);
                };
                tri(z2 * t, top, z2, e, top, z1, z1 * t, top, z1);
                tri(z1 * t, foot, z1, e, foot, z1, z2 * t, foot, z2);
                tri(L - z1 * t, top, z1, L - e, top, z1, L - z2 * t, top, z2);
                tri(L - z2 * t, foot, z2, L - e, foot, z1, L - z1 * t, foot, z1);
            }
        }
        MarkAll(*out, mark, &candidates);
        PlaceSide(plan, k, out, mark);
    }
    // Turning over both x and y is a half turn and not a mirror image, so the faces keep their
    // orientation; changing y alone would turn the cap inside out. The ring is symmetric about the
    // middle of side 0, so it lands on its own plan again.
    if (cap) {
        const float L0 = plan.Length(0);
        for (size_t i = 0; i + 2 < out->vertices.size(); i += 3) {
            out->vertices[i] = L0 - out->vertices[i];
            out->vertices[i + 1] = Z - out->vertices[i + 1];
        }
    }
    // The enlarged plan starts at its own corner. Moving it back by u * t along side 0 and by u in
    // depth brings its centre onto the centre of the walls.
    if (!border) {
        const float ut = walls.u * walls.t;
        for (size_t i = 0; i + 2 < out->vertices.size(); i += 3) {
            out->vertices[i] -= ut;
            out->vertices[i + 2] -= walls.u;
        }
    }
    // The weld comes last because neighbouring corners meet only after the placement. The
    // candidates are indices, so the turning and moving above do not disturb them.
    WeldLithoVertices(&out->vertices, candidates, WeldTolerance(p));
}

// Whether the ring can be built: the mitred ends of every wall (and of the frame's faces) must
// not cross, the walls' inner faces must stay short of the centre, and in assembly mode the
// groove must be open and the pillars must rise above the rims. Otherwise why says what is wrong.
bool RingBuildable(const SLithoParams& p, const SLithoWallPlan& plan, std::string* why)
{
    auto fits = [](const SLithoWallPlan& q, float depth) {
        // Each side must keep some length after losing depth * t at both ends: for a hexagon and a
        // depth of 3 that means more than about 3.46. The comparisons are negated so that NaN
        // counts as not fitting.
        for (int k = 0; k < q.N; ++k) {
            const CPt2D<float> ctr = q.Centre(k);
            if (!(q.Length(k) > 2 * depth * q.t) || !(ctr.y > depth))
                return false;
        }
        return true;
    };
    if (!fits(plan, plan.a)) {
        *why = QOR_UI_TEXT("The model is too small for the thickness of its walls.");
        return false;
    }
    if (p.m_oneBody)
        return true;
    const SLithoWallPlan frame = LithoFramePlan(p, plan);
    const bool border = p.m_borderSize > 0;
    const double S = border ? plan.a : p.m_maxThick, T = p.m_tolerance, b = p.m_baseThick;
    const double r = border ? p.m_borderSize : 0.05 * p.m_modelZ;
    if (!(S - T > T)) {
        *why = QOR_UI_TEXT("The tolerance leaves no groove for the walls.");
        return false;
    }
    // The frame's inner face is its deepest part and has the shortest span, so testing that depth
    // covers the shallower ones.
    if (!fits(frame, static_cast<float>(S - T + b))) {
        *why = QOR_UI_TEXT("The model is too small for its base and cap.");
        return false;
    }
    if (p.m_pillar) {
        // This is the same end position that BuildFrame computes for a half-pillar. Two of them
        // must fit on a side with space left between, or they would overlap.
        const double end = T * frame.t + (border ? p.m_borderSize : 0);
        bool room = p.m_modelZ / 2 - T > r;
        for (int k = 0; k < frame.N; ++k)
            room = room && frame.Length(k) > 2 * end;
        if (!room) {
            *why = QOR_UI_TEXT("The pillars do not fit the model.");
            return false;
        }
    }
    return true;
}

// Draws the sides one after another, each complete in its own frame before it is placed. The
// checks come before the first vertex is written, so a shape that is refused leaves the buffers as
// they were.
bool DrawRing(const SLithoParams& p, int N, const std::vector<CFltImg>& photos, CNebFile* doc, SLithoBuffers* out,
              const SLithoReport& report)
{
    if (!LithoCheckInput(p, photos, report))
        return false;
    if (!p.m_oneBody && !doc) {
        report.Message(QOR_UI_TEXT("No document to take the parts."));
        return false;
    }
    const SLithoWallPlan plan = LithoWallPlan(p, N);
    std::string why;
    if (!RingBuildable(p, plan, &why)) {
        report.Message(why);
        return false;
    }
    const float Z = static_cast<float>(p.m_modelZ);
    const float a = plan.a, t = plan.t;
    const bool holder = p.m_oneBody && plan.fitsOneBody && HolderRoom(plan, a);
    // These marks allow a one-body ring to be taken back to what the buffers held before the call
    // when a later side fails.
    const size_t startFloats = out->vertices.size(), startPrims = out->starts.size();
    std::vector<float> turned;
    std::vector<size_t> candidates;

    for (int k = 0; k < N; ++k) {
        const CFltImg* photo = nullptr;
        if (!photos.empty()) {
            // The photos repeat in turn: three photos on a box give sides 0 to 3 the photos 0, 1,
            // 2 and 0. An empty image leaves the pointer null and its wall is drawn without a
            // photo.
            const CFltImg& candidate = photos[size_t(k) % photos.size()];
            if (candidate.Data() && candidate.Width() > 0 && candidate.Height() > 0)
                photo = &candidate;
        }
        const float* pixels = photo ? photo->Data() : nullptr;
        const int w = photo ? photo->Width() : 0, h = photo ? photo->Height() : 0;
        if (photo && !p.m_upright) {
            try {
                // The buffer lives outside the loop so that its memory is reused from side to
                // side. Its contents last only until the next turned photo, so the wall has to be
                // drawn from it in the same pass.
                turned.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
            } catch (const std::bad_alloc&) {
                out->Truncate(startFloats, startPrims);
                report.Message(QOR_UI_TEXT("Insufficient memory."));
                return false;
            }
            const CRect<int> all(0, 0, w, h);
            ImgRotate(pixels, w, h, all, turned.data(), w, h, all, 18000, true);
            pixels = turned.data();
        }
        const SColor colour = p.m_oneBody ? p.m_filamentColor[0] : p.m_filamentColor[k % 12];
        const size_t mark = out->vertices.size(), markPrim = out->starts.size();
        const float L = plan.Length(k);
        float level = 0;
        DrawFlatExt(p, L, Z, &level, pixels, w, h, colour, out);
        if (out->vertices.size() == mark)   // a photo too thin to crop: the wall stays flat, and closed
            DrawFlatExt(p, L, Z, &level, nullptr, 0, 0, colour, out);
        size_t reliefFirst = 0, reliefLast = 0;
        // The range has to be taken before the holder is drawn. On a path without polygons or
        // triangles the holder's first polygon would otherwise end the range, and the wall's own
        // end vertices would be left out of the weld.
        ReliefRange(*out, markPrim, &reliefFirst, &reliefLast);
        // Shifts only what is in the buffer so far into the side's frame; the faces added below
        // are already written with their final depths and must not be shifted.
        for (size_t i = mark + 2; i < out->vertices.size(); i += 3)
            out->vertices[i] += a;

        const float topFace[4][3] = {{0, Z, 0}, {a * t, Z, a}, {L, Z, 0}, {L - a * t, Z, a}};
        WallQuad(out, topFace);
        // Separate faces need their mitred ends closed. In one body the neighbouring walls join
        // there, and end faces would leave partitions inside the shell.
        if (!p.m_oneBody) {
            const float start[4][3] = {{a * t, Z, a}, {0, Z, 0}, {a * t, 0, a}, {0, 0, 0}};
            const float end[4][3] = {{L, Z, 0}, {L - a * t, Z, a}, {L, 0, 0}, {L - a * t, 0, a}};
            WallQuad(out, start);
            WallQuad(out, end);
        }
        const size_t holderMark = out->vertices.size();
        if (holder) {
            const float Tb = static_cast<float>(p.m_baseThick);
            const CPt2D<float> ctr = plan.Centre(k);
            const std::vector<CPt2D<float>> pts = LithoHolderOutline(plan, k, a);
            const int n = static_cast<int>(pts.size());
            // The holder's plate lies between the heights 0 and the base thickness. Its underside
            // is drawn together with the wall's bottom edge as one polygon, and the inner face is
            // notched for the stem, so that the wall and the holder form one surface.
            out->Begin(LithoPolygon);
            for (const CPt2D<float>& q : pts)
                out->Vertex(q.x, Tb, q.y, kLithoWhite);
            out->Begin(LithoPolygon);
            out->Vertex(L, 0, 0, kLithoWhite);
            out->Vertex(L - a * t, 0, a, kLithoWhite);
            for (int j = n - 1; j >= 0; --j)
                out->Vertex(pts[size_t(j)].x, 0, pts[size_t(j)].y, kLithoWhite);
            out->Vertex(a * t, 0, a, kLithoWhite);
            out->Vertex(0, 0, 0, kLithoWhite);
            for (int j = 1; j < n; ++j) {
                if (j == 3 || j == n - 3)
                    continue;
                const CPt2D<float>& q0 = pts[size_t(j - 1)];
                const CPt2D<float>& q1 = pts[size_t(j)];
                const float side[4][3] = {{q0.x, Tb, q0.y}, {q0.x, 0, q0.y}, {q1.x, 0, q1.y}, {q1.x, Tb, q1.y}};
                WallQuad(out, side, LithoQuads);
            }
            out->Begin(LithoPolygon);
            const float notch[8][2] = {{a * t, 0}, {ctr.x - plan.h, 0}, {ctr.x - plan.h, Tb}, {ctr.x + plan.h, Tb},
                                       {ctr.x + plan.h, 0}, {L - a * t, 0}, {L - a * t, Z}, {a * t, Z}};
            for (const auto& q : notch)
                out->Vertex(q[0], q[1], a, kLithoWhite);
        } else {
            const float bottom[4][3] = {{a * t, 0, a}, {0, 0, 0}, {L - a * t, 0, a}, {L, 0, 0}};
            const float inner[4][3] = {{a * t, 0, a}, {L - a * t, 0, a}, {a * t, Z, a}, {L - a * t, Z, a}};
            WallQuad(out, bottom);
            WallQuad(out, inner);
        }
        const size_t holderEnd = out->vertices.size();
        // The weld's candidates are marked before the hanger: a tab meets no other side, though
        // on a short wall its corners may come close to the mitre.
        if (p.m_oneBody) {
            // The reach is the mitre's inner corner at a * t plus a thousandth of the length, so
            // that rounding cannot miss that corner. The holder's vertices are added as a whole,
            // because the seams between its sectors lie well away from the wall's ends.
            MarkEnds(*out, mark, L, a * t + 1e-3f * L, reliefFirst, reliefLast, &candidates);
            if (holder)
                for (size_t i = holderMark; i < holderEnd; i += 3)
                    candidates.push_back(i);
        }
        if (p.m_oneBody && p.m_hanger && k % plan.hangerStep == 0)
            DrawHanger(CPt3D<float>(L / 2, a / 2, Z), a, plan.hangerWidth, out);
        // Everything of this side, the hanger included, has to be drawn by now, because the
        // placement turns whatever follows the mark.
        PlaceSide(plan, k, out, mark);
        // Clearing after each part keeps the next one from containing it, and it leaves the
        // buffers empty for BuildFrame, which works on the whole buffer from index 0.
        if (!p.m_oneBody) {
            const bool added = AddObject(doc, out, LithoFaceName(k, N), p.m_backlight);
            out->Clear();
            if (!added)
                return false;
        }
    }
    if (p.m_oneBody) {
        // A holder vertex near the wall's end is marked twice, so repeats are removed. Sorting by
        // index makes the side drawn first supply the position that its neighbours snap to.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        WeldLithoVertices(&out->vertices, candidates, WeldTolerance(p));
        return true;
    }
    for (bool cap : {false, true}) {
        BuildFrame(p, plan, cap, out);
        const bool added = AddObject(doc, out, cap ? "Cap" : "Base", p.m_backlight);
        out->Clear();
        if (!added)
            return false;
    }
    return true;
}

}  // namespace

bool DrawRect(const SLithoParams& p, const std::vector<CFltImg>& photos, CNebFile* doc, SLithoBuffers* out,
              const SLithoReport& report)
{
    return DrawRing(p, 4, photos, doc, out, report);
}

bool DrawPoly(const SLithoParams& p, int N, const std::vector<CFltImg>& photos, CNebFile* doc, SLithoBuffers* out,
              const SLithoReport& report)
{
    // The count has to be checked before the plan is made: 4 would silently produce a box, and the
    // arc steps and hanger spacing are chosen for these three counts.
    if (N != 6 && N != 8 && N != 12) {
        report.Message(QOR_UI_TEXT("A prism has 6, 8 or 12 sides."));
        return false;
    }
    return DrawRing(p, N, photos, doc, out, report);
}

}  // namespace QOR
