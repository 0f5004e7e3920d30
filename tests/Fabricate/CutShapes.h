#pragma once
// Shapes of the kinds real meshes bring, for the cutting and fabrication tests: several shells
// that overlap, prisms of CAD outlines (concave, star-shaped, a thin wall), a box whose long
// straight edges are split by extra vertices, a helix, and surfaces with holes beside edges of
// several faces.
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "Fabricate/CutFixtures.h"

namespace CutShapes {

using QOR::CPt2D;
using QOR::CPt3D;

// The enclosed volume of a soup, six times over, with its sign.
inline double SoupVolume6(const std::vector<float>& t)
{
    double v = 0;
    for (size_t i = 0; i + 8 < t.size(); i += 9)
        v += double(t[i]) * (double(t[i + 4]) * t[i + 8] - double(t[i + 5]) * t[i + 7]) -
             double(t[i + 1]) * (double(t[i + 3]) * t[i + 8] - double(t[i + 5]) * t[i + 6]) +
             double(t[i + 2]) * (double(t[i + 3]) * t[i + 7] - double(t[i + 4]) * t[i + 6]);
    return v;
}

// The outline (x, y) extruded from z0 to z1, wound outward.
inline std::vector<float> Prism(const std::vector<CPt2D<float>>& outline, float z0, float z1)
{
    std::vector<float> t = CutFixtures::Extruded(outline, z1 - z0);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        std::swap(t[i + 1], t[i + 2]);
        t[i + 2] += z0;
    }
    return SoupVolume6(t) < 0 ? MeshFixtures::Reversed(t) : t;
}

// A ball of radius r about the origin turned about the z axis in the given number of steps
// (rows - 1 rings between the poles, wound outward) whose angles were computed with pi rounded to
// 3.1416, as the generators of many mesh files compute them: the meridians meant for a quarter,
// a half and three quarters of a turn lie a few millionths of their radius beside the planes
// x = 0 and y = 0, more than the rounding of their coordinates.
inline std::vector<float> TurnedBall(int meridians, int rows, double r)
{
    const double roundedPi = 3.1416;
    auto point = [&](int i, int j) -> std::array<float, 3> {
        if (j == 0) return {0, 0, float(-r)};
        if (j == rows) return {0, 0, float(r)};
        const double u = 2 * roundedPi * (i % meridians) / meridians, v = M_PI * j / rows;
        return {float(r * std::sin(v) * std::cos(u)), float(r * std::sin(v) * std::sin(u)), float(-r * std::cos(v))};
    };
    std::vector<float> t;
    auto add = [&](const std::array<float, 3>& a, const std::array<float, 3>& b, const std::array<float, 3>& c) {
        for (const std::array<float, 3>* p : {&a, &b, &c}) t.insert(t.end(), p->begin(), p->end());
    };
    for (int i = 0; i < meridians; ++i)
        for (int j = 0; j < rows; ++j) {
            if (j > 0) add(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            if (j + 1 < rows) add(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }
    return t;
}

// A prism 3 deep (along y) of the self-crossing quadrilateral q in x and z (by default (0, 0),
// (2, 2), (2, 0), (0, 2), of equal lobes), its ends two triangles each fanned from q[0]: every
// side paired, but its section crosses itself, so no cap can close a cut through it.
inline std::vector<float> SelfCrossingPrism(const std::array<CPt2D<float>, 4>& q = {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}})
{
    std::vector<float> t;
    auto put = [&](const CPt2D<float>& p, float y) { t.insert(t.end(), {p.x, y, p.y}); };
    const int ends[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& e : ends) {
        for (int k = 0; k < 3; ++k) put(q[e[k]], 0);
        for (int k = 2; k >= 0; --k) put(q[e[k]], 3);
    }
    for (int i = 0; i < 4; ++i) {
        const CPt2D<float>& a = q[i];
        const CPt2D<float>& b = q[(i + 1) % 4];
        put(a, 0), put(b, 3), put(b, 0);
        put(a, 0), put(a, 3), put(b, 3);
    }
    return t;
}

// Four closed shells that overlap, as game models and assemblies bring them: two balls, a box
// reaching into one and a torus round both (its sections hold a ball's section between their
// rims).
inline std::vector<float> OverlappingShells()
{
    using CutFixtures::Joined;
    using CutFixtures::Shifted;
    return Joined(Joined(MeshFixtures::Sphere(24, 12, 30), Shifted(MeshFixtures::Sphere(20, 10, 25), 30, 5, 3)),
                  Joined(MeshFixtures::Box(-10, -10, -40, 40, 12, -5),
                         Shifted(MeshFixtures::Torus(24, 12, 20, 6), 0, 0, 20)));
}

// A box whose faces are k x k grids of quads split by a diagonal: long straight edges split by
// extra vertices, rows of vertices on the planes through the grid lines.
inline std::vector<float> GridBox(float x0, float y0, float z0, float x1, float y1, float z1, int k)
{
    std::vector<float> t;
    const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    auto at = [](int axis, float fixed, float u, float v) {
        return axis == 0 ? CPt3D<float>(fixed, u, v) : axis == 1 ? CPt3D<float>(v, fixed, u) : CPt3D<float>(u, v, fixed);
    };
    for (int axis = 0; axis < 3; ++axis) {
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            const float fixed = side ? hi[axis] : lo[axis];
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j) {
                    auto u = [&](int n) { return lo[ua] + (hi[ua] - lo[ua]) * float(n) / float(k); };
                    auto v = [&](int n) { return lo[va] + (hi[va] - lo[va]) * float(n) / float(k); };
                    CPt3D<float> q[4] = {at(axis, fixed, u(i), v(j)), at(axis, fixed, u(i + 1), v(j)),
                                         at(axis, fixed, u(i + 1), v(j + 1)), at(axis, fixed, u(i), v(j + 1))};
                    if (!side)
                        std::swap(q[1], q[3]);
                    for (int m : {0, 1, 2, 0, 2, 3})
                        t.insert(t.end(), {q[m].x, q[m].y, q[m].z});
                }
        }
    }
    return t;
}

// A tube of radius r along a helix of radius R and pitch p over turns turns about the z axis,
// closed by flat ends: nu steps along it, nv round it.
inline std::vector<float> Helix(double R, double r, double p, double turns, int nu, int nv)
{
    auto point = [&](int i, int j) {
        const double a = 2 * M_PI * turns * double(i) / nu, v = 2 * M_PI * double(j % nv) / nv;
        return CPt3D<float>(float((R + r * std::cos(v)) * std::cos(a)), float((R + r * std::cos(v)) * std::sin(a)),
                            float(p * turns * double(i) / nu + r * std::sin(v)));
    };
    auto centre = [&](int i) {
        const double a = 2 * M_PI * turns * double(i) / nu;
        return CPt3D<float>(float(R * std::cos(a)), float(R * std::sin(a)), float(p * turns * double(i) / nu));
    };
    std::vector<float> t;
    auto put = [&](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c) {
        t.insert(t.end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            put(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            put(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }
    for (int j = 0; j < nv; ++j) {
        put(centre(0), point(0, j), point(0, j + 1));
        put(centre(nu), point(nu, j + 1), point(nu, j));
    }
    return SoupVolume6(t) < 0 ? MeshFixtures::Reversed(t) : t;
}

// The triangles of the soup that keep is false for left out (a hole).
inline std::vector<float> Without(const std::vector<float>& t, const std::function<bool(const float*)>& drop)
{
    std::vector<float> out;
    for (size_t i = 0; i + 8 < t.size(); i += 9)
        if (!drop(&t[i]))
            out.insert(out.end(), t.begin() + std::ptrdiff_t(i), t.begin() + std::ptrdiff_t(i + 9));
    return out;
}

// True when the triangle's three corners have the coordinate axis at value v.
inline bool OnPlane(const float* tri, int axis, float v)
{
    return tri[axis] == v && tri[3 + axis] == v && tri[6 + axis] == v;
}

}  // namespace CutShapes
