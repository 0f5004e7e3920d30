/*
 * Builds triangle meshes as flat float lists and serves them in tables of named shapes. Box faces,
 * sheet strips and prism walls all go through SSQuad, while the prism's end caps insert their
 * triangles directly. Each table is built on its first request and then shared by reference.
 */
#include "Solids/SurfaceShapes.h"

#include <array>
#include <cmath>

namespace solids {

namespace {

using SSPoint = std::array<float, 3>;

// Splits along the diagonal a-c into abc and acd, so the caller's corner order decides which way
// both triangles face.
void SSQuad(std::vector<float>* t, const SSPoint& a, const SSPoint& b, const SSPoint& c, const SSPoint& d)
{
    t->insert(t->end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
    t->insert(t->end(), {a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]});
}

// A box wound outward.
void SSBox(std::vector<float>* t, float x0, float y0, float z0, float x1, float y1, float z1)
{
    const SSPoint p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                          {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // The bottom runs 0, 3, 2, 1 to face down. The faces point outward only while each low
    // coordinate is below its high one.
    SSQuad(t, p[0], p[3], p[2], p[1]);
    SSQuad(t, p[4], p[5], p[6], p[7]);
    SSQuad(t, p[0], p[1], p[5], p[4]);
    SSQuad(t, p[1], p[2], p[6], p[5]);
    SSQuad(t, p[2], p[3], p[7], p[6]);
    SSQuad(t, p[3], p[0], p[4], p[7]);
}

// An open sheet standing from z0 to z1 along the polyline of (x, y) points.
void SSSheet(std::vector<float>* t, const std::vector<std::array<float, 2>>& line, float z0, float z1)
{
    // Comparing i + 1 keeps the unsigned size of an empty line from wrapping round; fewer than two
    // points add nothing.
    for (size_t i = 0; i + 1 < line.size(); ++i)
        SSQuad(t, {line[i][0], line[i][1], z0}, {line[i + 1][0], line[i + 1][1], z0},
               {line[i + 1][0], line[i + 1][1], z1}, {line[i][0], line[i][1], z1});
}

}  // namespace

std::vector<float> ShellsWithPlates(int n)
{
    std::vector<float> t;
    // For n = 12 side is 4, so box 5 stands at (35, 35), 25 wide and 15 high. For n = 0 side is 0,
    // but the loop dividing by it never runs.
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int k = 0; k < n; ++k) {
        const float x0 = 35.0f * float(k % side), y0 = 35.0f * float(k / side);
        const float w = 20 + float(k % 7), h = 15 + float(k % 5);
        SSBox(&t, x0, y0, 0, x0 + w, y0 + w, h);
        const float ym = y0 + w / 2;
        SSSheet(&t, {{x0 + 4, ym}, {x0 + 16, ym}}, h, h + 8);
    }
    return t;
}

std::vector<float> SheetsOnABox()
{
    std::vector<float> t;
    SSBox(&t, 0, 0, 0, 60, 40, 10);
    std::vector<std::array<float, 2>> arc;
    // Angles from 15 to 165 degrees give 16 points, hence 15 quads.
    for (int k = 0; k <= 15; ++k) {
        const double a = (15 + 10 * k) * M_PI / 180;
        arc.push_back({float(25 + 15 * std::cos(a)), float(20 + 15 * std::sin(a))});
    }
    SSSheet(&t, arc, 10, 30);
    SSSheet(&t, {{50, 5}, {50, 35}, {50.01f, 35}, {50.01f, 5}}, 10, 30);
    return t;
}

std::vector<float> BowTiePrism(const std::array<std::array<float, 2>, 4>& p)
{
    std::vector<float> t;
    for (int i = 0; i < 4; ++i) {
        const std::array<float, 2>& a = p[i];
        const std::array<float, 2>& b = p[(i + 1) % 4];
        SSQuad(&t, {a[0], a[1], 0}, {b[0], b[1], 0}, {b[0], b[1], 20}, {a[0], a[1], 20});
    }
    // Both caps fan from p[0]. The lower one swaps its last two corners, so each edge it shares
    // with a wall runs the opposite way there, as a closed mesh needs.
    for (int i = 1; i + 1 < 4; ++i) {
        t.insert(t.end(), {p[0][0], p[0][1], 20, p[i][0], p[i][1], 20, p[i + 1][0], p[i + 1][1], 20});
        t.insert(t.end(), {p[0][0], p[0][1], 0, p[i + 1][0], p[i + 1][1], 0, p[i][0], p[i][1], 0});
    }
    return t;
}

const std::vector<SRealShape>& SurfaceShapes()
{
    static const std::vector<SRealShape> shapes = {
        {"sheets on a box", SheetsOnABox(), EInput::Open},
        {"bow tie prism", BowTiePrism(), EInput::Closed},
    };
    return shapes;
}

const std::vector<SRealShape>& SelfCrossingPrisms()
{
    static const std::vector<SRealShape> shapes = {
        {"bow tie prism of unequal lobes", BowTiePrism({{{0, 0}, {40, 20}, {40, 0}, {0, 36}}}), EInput::Closed},
        {"bow tie prism wound inward", BowTiePrism({{{0, 0}, {40, 30}, {40, 0}, {6, 40}}}), EInput::Closed},
    };
    return shapes;
}

const std::vector<SRealShape>& ShellShapes()
{
    static const std::vector<SRealShape> shapes = {
        {"shells with plates", ShellsWithPlates(12), EInput::Open},
        {"many shells with plates", ShellsWithPlates(400), EInput::Open, true},
    };
    return shapes;
}

}  // namespace solids
