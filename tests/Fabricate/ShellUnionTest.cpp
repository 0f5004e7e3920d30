#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Fabricate/ShellUnion.h"
#include "SolidAudit.h"

using namespace QOR;

namespace {

using Soup = std::vector<float>;

void UnionPut(Soup* t, const float* a, const float* b, const float* c)
{
    t->insert(t->end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
}

// A closed box wound outward, two triangles a side.
Soup UnionBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const int quads[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    Soup t;
    for (const auto& q : quads) {
        UnionPut(&t, p[q[0]], p[q[1]], p[q[2]]);
        UnionPut(&t, p[q[0]], p[q[2]], p[q[3]]);
    }
    return t;
}

// A prism over a regular n-gon about (cx, cy), from z = 0 to h, wound outward; its corners at
// angle phase + 2 pi k / n.
Soup UnionPrism(double cx, double cy, double r, int n, double phase, float h)
{
    Soup t;
    auto corner = [&](int k, float z) {
        const double a = phase + 2 * M_PI * (k % n) / n;
        return std::vector<float>{float(cx + r * std::cos(a)), float(cy + r * std::sin(a)), z};
    };
    const std::vector<float> bottom{float(cx), float(cy), 0}, top{float(cx), float(cy), h};
    for (int k = 0; k < n; ++k) {
        const auto a0 = corner(k, 0), b0 = corner(k + 1, 0), a1 = corner(k, h), b1 = corner(k + 1, h);
        UnionPut(&t, bottom.data(), b0.data(), a0.data());
        UnionPut(&t, top.data(), a1.data(), b1.data());
        UnionPut(&t, a0.data(), b0.data(), b1.data());
        UnionPut(&t, a0.data(), b1.data(), a1.data());
    }
    return t;
}

// A dome (half a UV sphere of radius r about (cx, cy, 0), its floor a fan) wound outward.
Soup UnionDome(double cx, double cy, double r, int rings, int segments)
{
    auto at = [&](int ring, int k) {
        if (ring == rings)
            return std::vector<float>{float(cx), float(cy), float(r)};
        const double lat = M_PI / 2 * ring / rings, lon = 2 * M_PI * (k % segments) / segments;
        return std::vector<float>{float(cx + r * std::cos(lat) * std::cos(lon)), float(cy + r * std::cos(lat) * std::sin(lon)),
                                  float(r * std::sin(lat))};
    };
    Soup t;
    const std::vector<float> centre{float(cx), float(cy), 0};
    for (int k = 0; k < segments; ++k) {
        UnionPut(&t, centre.data(), at(0, k + 1).data(), at(0, k).data());
        for (int ring = 0; ring < rings; ++ring) {
            const auto a = at(ring, k), b = at(ring, k + 1), c = at(ring + 1, k + 1), d = at(ring + 1, k);
            UnionPut(&t, a.data(), b.data(), c.data());
            if (ring + 1 < rings)
                UnionPut(&t, a.data(), c.data(), d.data());
        }
    }
    return t;
}

Soup UnionJoined(Soup a, const Soup& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The area of a convex polygon clipped to another (both counter-clockwise): x y pairs.
double UnionOverlap(std::vector<std::array<double, 2>> poly, const std::vector<std::array<double, 2>>& clip)
{
    for (size_t k = 0; k < clip.size() && !poly.empty(); ++k) {
        const auto& a = clip[k];
        const auto& b = clip[(k + 1) % clip.size()];
        auto side = [&](const std::array<double, 2>& p) { return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]); };
        std::vector<std::array<double, 2>> kept;
        for (size_t j = 0; j < poly.size(); ++j) {
            const auto& p = poly[j];
            const auto& q = poly[(j + 1) % poly.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0)
                kept.push_back(p);
            if ((sp >= 0) != (sq >= 0))
                kept.push_back({p[0] + sp / (sp - sq) * (q[0] - p[0]), p[1] + sp / (sp - sq) * (q[1] - p[1])});
        }
        poly.swap(kept);
    }
    double area = 0;
    for (size_t j = 0; j < poly.size(); ++j)
        area += poly[j][0] * poly[(j + 1) % poly.size()][1] - poly[(j + 1) % poly.size()][0] * poly[j][1];
    return area / 2;
}

std::vector<std::array<double, 2>> UnionGon(double cx, double cy, double r, int n, double phase)
{
    std::vector<std::array<double, 2>> g;
    for (int k = 0; k < n; ++k) {
        const double a = phase + 2 * M_PI * (k % n) / n;
        // As the prism's floats have them.
        g.push_back({double(float(cx + r * std::cos(a))), double(float(cy + r * std::sin(a)))});
    }
    return g;
}

}  // namespace

// Shells standing on one floor and overlapping there come out as their union: one closed,
// outward body of the united volume, without faces of no area, every face once.
TEST(ShellUnion, UnitesShellsSharingAPlane)
{
    auto unitedArea = [](int n, int m) {
        const auto a = UnionGon(0, 0, 10, n, 0.1), b = UnionGon(7.3, 2.9, 8, m, 0.4);
        return UnionOverlap(a, a) + UnionOverlap(b, b) - UnionOverlap(a, b);
    };
    struct Case {
        const char* what;
        Soup tri;
        double volume;
    };
    const Case cases[] = {
        // The sweep's crossing shells: the second box sticks out of three sides of the first.
        {"crossing boxes", UnionJoined(UnionBox(0, 0, 0, 40, 20, 20), UnionBox(30, -10, 0, 50, 30, 15)), 40 * 20 * 20 + 20 * 40 * 15 - 10 * 20 * 15},
        {"a box standing inside another", UnionJoined(UnionBox(0, 0, 0, 40, 20, 20), UnionBox(10, 5, 0, 20, 15, 10)), 40 * 20 * 20},
        {"boxes side by side, walls face to face", UnionJoined(UnionBox(0, 0, 0, 10, 10, 10), UnionBox(10, -2, 0, 20, 12, 5)), 1000 + 700},
        // Corners and sides shared: four faces on a side, paired round it by where the material lies.
        {"boxes sharing a side on the floor", UnionJoined(UnionBox(0, 0, 0, 10, 10, 10), UnionBox(10, 0, 0, 20, 10, 5)), 1500},
        {"a box stacked on another", UnionJoined(UnionBox(0, 0, 0, 10, 10, 10), UnionBox(0, 0, 10, 10, 10, 15)), 1500},
        {"boxes sharing floor and top", UnionJoined(UnionBox(0, 0, 0, 10, 10, 10), UnionBox(5, 5, 0, 15, 15, 10)), 1000 + 1000 - 250},
        {"prisms sharing floor and top", UnionJoined(UnionPrism(0, 0, 10, 6, 0.1, 12), UnionPrism(7.3, 2.9, 8, 7, 0.4, 12)),
         12 * unitedArea(6, 7)},
        // Fans of slivers: only the rims of the floors divide each other, not the fans' sides.
        {"cylinders sharing floor and top", UnionJoined(UnionPrism(0, 0, 10, 400, 0.1, 12), UnionPrism(7.3, 2.9, 8, 300, 0.4, 12)),
         12 * unitedArea(400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Soup out;
        ASSERT_TRUE(UniteShellsSharingPlanes(c.tri, &out));
        const solid_audit::SAudit a = solid_audit::Audit(out);
        EXPECT_TRUE(a.Closed()) << a.Describe();
        EXPECT_TRUE(a.Clean()) << a.Describe();
        EXPECT_EQ(a.thin, 0u) << a.Describe();
        EXPECT_TRUE(a.Outward()) << a.Describe();
        EXPECT_EQ(a.Bodies(), 1) << a.Describe();
        EXPECT_NEAR(a.volume, c.volume, 1e-4 * c.volume);
    }
}

// A curved shell crossing a block on one floor: cut along curves across many faces, the union
// is closed and clean and holds more than either, less than both.
TEST(ShellUnion, UnitesACurvedShellWithABlock)
{
    const Soup dome = UnionDome(0, 0, 10, 12, 48), block = UnionBox(4, -3, 0, 16, 5, 6);
    const double domeVolume = solid_audit::Audit(dome).volume, blockVolume = 12 * 8 * 6;
    Soup out;
    ASSERT_TRUE(UniteShellsSharingPlanes(UnionJoined(dome, block), &out));
    const solid_audit::SAudit a = solid_audit::Audit(out);
    EXPECT_TRUE(a.Closed() && a.Clean() && a.thin == 0 && a.Outward()) << a.Describe();
    EXPECT_EQ(a.Bodies(), 1) << a.Describe();
    EXPECT_GT(a.volume, domeVolume + 0.25 * blockVolume);
    EXPECT_LT(a.volume, domeVolume + 0.75 * blockVolume);
}

// Shells that share no plane, are apart, or are not closed are left to the caller as they are.
TEST(ShellUnion, LeavesOtherShellsAlone)
{
    Soup open = UnionBox(2, 2, 0, 8, 8, 5);
    open.resize(open.size() - 9);
    struct Case {
        const char* what;
        Soup tri;
    };
    const Case cases[] = {
        {"one box", UnionBox(0, 0, 0, 10, 10, 10)},
        {"boxes apart", UnionJoined(UnionBox(0, 0, 0, 10, 10, 10), UnionBox(20, 0, 0, 30, 10, 10))},
        {"boxes crossing in no shared plane", UnionJoined(UnionBox(0, 0, 0, 10, 10, 10), UnionBox(5, 5, 1, 15, 15, 9))},
        {"an open shell on a box's floor", UnionJoined(UnionBox(0, 0, 0, 10, 10, 10), open)},
        {"an empty soup", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Soup out{1, 2, 3};
        EXPECT_FALSE(UniteShellsSharingPlanes(c.tri, &out));
        EXPECT_EQ(out, (Soup{1, 2, 3}));
    }
}
