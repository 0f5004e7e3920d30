#include "Solids/CadShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "Geom2D/Ring2D.h"
#include "Geom2D/Triangulate.h"

namespace solids {

namespace {

using QOR::CPt2D;
using CSPoint = std::array<float, 3>;
using CSRim = std::vector<CPt2D<float>>;

void CSPut(std::vector<float>* t, const CSPoint& a, const CSPoint& b, const CSPoint& c)
{
    t->insert(t->end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
}

CSRim CSCircle(double r, int n, double phase = 0)
{
    CSRim c;
    for (int k = 0; k < n; ++k) {
        const double a = phase + 2 * M_PI * k / n;
        c.emplace_back(float(r * std::cos(a)), float(r * std::sin(a)));
    }
    return c;
}

// The region (outline counter-clockwise, holes clockwise) as a flat face at height z, facing up
// or down.
void CSFace(std::vector<float>* t, const CSRim& outline, const std::vector<CSRim>& holes, float z, bool up)
{
    QOR::CRing2D<float> ring(outline);
    for (CSRim hole : holes)
        ring.AddIRim(&hole);
    std::vector<CPt2D<float>> joined;
    std::vector<CPt2D<int>> index;
    ring.CombineRim(&joined, &index);
    std::vector<int> tris;
    QOR::TriangulatePolygon(joined.data(), int(joined.size()), &tris);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const CPt2D<float>& a = joined[size_t(tris[i])];
        const CPt2D<float>& b = joined[size_t(tris[i + 1])];
        const CPt2D<float>& c = joined[size_t(tris[i + 2])];
        const bool ccw = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x) > 0;
        if (ccw == up)
            CSPut(t, {a.x, a.y, z}, {b.x, b.y, z}, {c.x, c.y, z});
        else
            CSPut(t, {a.x, a.y, z}, {c.x, c.y, z}, {b.x, b.y, z});
    }
}

// The wall along a rim from z0 up to z1, facing out of the material on the rim's left.
void CSWall(std::vector<float>* t, const CSRim& rim, float z0, float z1)
{
    for (size_t i = 0; i < rim.size(); ++i) {
        const CPt2D<float>& p = rim[i];
        const CPt2D<float>& q = rim[(i + 1) % rim.size()];
        CSPut(t, {p.x, p.y, z0}, {q.x, q.y, z0}, {q.x, q.y, z1});
        CSPut(t, {p.x, p.y, z0}, {q.x, q.y, z1}, {p.x, p.y, z1});
    }
}

CSRim CSReversed(CSRim rim)
{
    std::reverse(rim.begin(), rim.end());
    return rim;
}

// The gear's outline, counter-clockwise: each tooth a root arc, an involute flank up to the tip
// circle, a tip arc and the mirrored flank down.
CSRim CSGearOutline(int teeth, double module)
{
    const double pressure = 20 * M_PI / 180;
    const double rp = teeth * module / 2, rb = rp * std::cos(pressure);
    const double ra = rp + module, rf = std::max(rp - 1.25 * module, 0.5 * rp);
    auto involute = [](double a) { return std::tan(a) - a; };
    // The half angle a tooth spans at the pitch circle, and the flank's angle at radius r from
    // the tooth's middle.
    const double halfPitch = M_PI / (2 * teeth);
    auto flank = [&](double r) {
        const double at = std::acos(std::min(1.0, rb / std::max(r, rb)));
        return halfPitch + involute(pressure) - involute(at);
    };
    CSRim out;
    auto polar = [&out](double r, double a) { out.emplace_back(float(r * std::cos(a)), float(r * std::sin(a))); };
    const int flankPoints = 9;
    for (int k = 0; k < teeth; ++k) {
        const double mid = 2 * M_PI * k / teeth;
        const double startR = std::max(rf, rb);
        // The root below the base circle runs radially to it.
        if (rf < startR)
            polar(rf, mid - flank(startR));
        for (int j = 0; j < flankPoints; ++j) {
            const double r = startR + (ra - startR) * j / (flankPoints - 1);
            polar(r, mid - flank(r));
        }
        polar(ra, mid);
        for (int j = flankPoints - 1; j >= 0; --j) {
            const double r = startR + (ra - startR) * j / (flankPoints - 1);
            polar(r, mid + flank(r));
        }
        if (rf < startR)
            polar(rf, mid + flank(startR));
    }
    return out;
}

}  // namespace

std::vector<float> SpurGear(int teeth, double module, int circleSides)
{
    const double rp = teeth * module / 2;
    const double rf = rp - 1.25 * module;
    const double rimInner = rf - 0.15 * rp, hub = 0.3 * rp, bore = 0.1 * rp;
    const float rimTop = 8, webTop = 6, hubTop = 12;
    const CSRim outline = CSGearOutline(teeth, module);
    const int n = std::max(circleSides, 12);
    const CSRim rimCircle = CSCircle(rimInner, n), hubCircle = CSCircle(hub, n / 2), boreCircle = CSCircle(bore, n / 4);
    std::vector<CSRim> holes;
    const double holeRadius = 0.3 * (rimInner - hub), holeAt = 0.5 * (rimInner + hub);
    for (int k = 0; k < 5; ++k) {
        CSRim c = CSCircle(holeRadius, n / 3);
        const double a = 2 * M_PI * k / 5 + 0.3;
        for (CPt2D<float>& p : c)
            p = CPt2D<float>(float(p.x + holeAt * std::cos(a)), float(p.y + holeAt * std::sin(a)));
        holes.push_back(CSReversed(c));
    }
    std::vector<float> t;
    // The bottom: the whole outline less the bore and the lightening holes.
    std::vector<CSRim> bottomHoles = holes;
    bottomHoles.push_back(CSReversed(boreCircle));
    CSFace(&t, outline, bottomHoles, 0, false);
    // The tops of rim, web and hub, each down to the next by a step wall.
    CSFace(&t, outline, {CSReversed(rimCircle)}, rimTop, true);
    CSFace(&t, rimCircle, [&] {
        std::vector<CSRim> h = holes;
        h.push_back(CSReversed(hubCircle));
        return h;
    }(), webTop, true);
    CSFace(&t, hubCircle, {CSReversed(boreCircle)}, hubTop, true);
    CSWall(&t, outline, 0, rimTop);
    CSWall(&t, CSReversed(rimCircle), webTop, rimTop);
    CSWall(&t, hubCircle, webTop, hubTop);
    CSWall(&t, CSReversed(boreCircle), 0, hubTop);
    for (const CSRim& h : holes)
        CSWall(&t, h, 0, webTop);
    return t;
}

std::vector<float> TwistedAuger(double radius, double core, double pitch, double length)
{
    // The section, counter-clockwise and star-shaped about the axis: the core's arc between the
    // blade's sides, then the blade out to the radius and back.
    const double half = 0.6 * core, foot = std::sqrt(core * core - half * half);
    const double gap = std::atan2(half, foot);
    CSRim section;
    const int arc = 32;
    for (int k = 0; k <= arc; ++k) {
        const double a = gap + (2 * M_PI - 2 * gap) * k / arc;
        section.emplace_back(float(core * std::cos(a)), float(core * std::sin(a)));
    }
    section.emplace_back(float(radius), float(-half));
    section.emplace_back(float(radius), float(half));
    const int slices = int(std::lround(20 * length / pitch));
    auto at = [&](size_t i, int s) -> CSPoint {
        const double z = length * s / slices, a = 2 * M_PI * z / pitch;
        const CPt2D<float>& p = section[i % section.size()];
        return {float(p.x * std::cos(a) - p.y * std::sin(a)), float(p.x * std::sin(a) + p.y * std::cos(a)), float(z)};
    };
    std::vector<float> t;
    const size_t n = section.size();
    // Each side quad is split round its centre, as a CAD kernel's union leaves the faces where
    // the flight meets the core: the sections run through many points of one face in a line.
    for (int s = 0; s < slices; ++s)
        for (size_t i = 0; i < n; ++i) {
            const CSPoint q[4] = {at(i, s), at(i + 1, s), at(i + 1, s + 1), at(i, s + 1)};
            CSPoint m{0, 0, 0};
            for (const CSPoint& c : q)
                for (int k = 0; k < 3; ++k)
                    m[size_t(k)] += 0.25f * c[size_t(k)];
            for (int k = 0; k < 4; ++k)
                CSPut(&t, q[k], q[(k + 1) % 4], m);
        }
    // The ends: fans about the axis.
    const CSPoint bottom{0, 0, 0}, top{0, 0, float(length)};
    for (size_t i = 0; i < n; ++i) {
        CSPut(&t, bottom, at(i + 1, 0), at(i, 0));
        CSPut(&t, top, at(i, slices), at(i + 1, slices));
    }
    return t;
}

std::vector<float> OverlappingHammer()
{
    const CSRim head = {{0, 40}, {100, 40}, {100, 60}, {0, 60}};
    const CSRim handle = {{47, 0}, {53, 0}, {53, 100}, {47, 100}};
    std::vector<float> t;
    for (const auto& [rim, z0, z1] : {std::tuple{head, 5.0f, 25.0f}, std::tuple{handle, 0.0f, 10.0f}}) {
        CSFace(&t, rim, {}, z0, false);
        CSFace(&t, rim, {}, z1, true);
        CSWall(&t, rim, z0, z1);
    }
    return t;
}

const std::vector<SRealShape>& CadShapes()
{
    static const std::vector<SRealShape> shapes = {
        {"hammer", OverlappingHammer(), EInput::Closed},
        {"auger", TwistedAuger(25, 5, 40, 80), EInput::Closed},
        {"small spur gear", SpurGear(9, 1.6667, 16), EInput::Closed},
        {"spur gear", SpurGear(31, 1.6667, 96), EInput::Closed, true},
    };
    return shapes;
}

}  // namespace solids
