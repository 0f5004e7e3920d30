#include "Solids/RealShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace solids {

namespace {

using RSPoint = std::array<float, 3>;

void RSPut(std::vector<float>* t, const RSPoint& a, const RSPoint& b, const RSPoint& c)
{
    t->insert(t->end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
}

// The triangle a, b, c turned so that its normal points along dir.
void RSPutFacing(std::vector<float>* t, const RSPoint& a, const RSPoint& b, const RSPoint& c, const RSPoint& dir)
{
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    if (n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2] < 0)
        RSPut(t, a, c, b);
    else
        RSPut(t, a, b, c);
}

// The signed volume the triangles enclose.
double RSVolume(const std::vector<float>& t)
{
    double v = 0;
    for (size_t i = 0; i + 8 < t.size(); i += 9)
        v += (double(t[i]) * (double(t[i + 4]) * t[i + 8] - double(t[i + 5]) * t[i + 7]) -
              double(t[i + 1]) * (double(t[i + 3]) * t[i + 8] - double(t[i + 5]) * t[i + 6]) +
              double(t[i + 2]) * (double(t[i + 3]) * t[i + 7] - double(t[i + 4]) * t[i + 6])) / 6;
    return v;
}

std::vector<float> RSReversed(std::vector<float> t)
{
    for (size_t i = 0; i + 8 < t.size(); i += 9)
        for (int k = 0; k < 3; ++k)
            std::swap(t[i + size_t(k)], t[i + 6 + size_t(k)]);
    return t;
}

void RSAppend(std::vector<float>* t, const std::vector<float>& more) { t->insert(t->end(), more.begin(), more.end()); }

// A box, each face two triangles, wound outward. The top's first triangle holds the edge
// (x0, y0) - (x1, y0).
std::vector<float> RSBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    std::vector<float> t;
    const RSPoint p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                          {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const int quads[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& q : quads) {
        RSPut(&t, p[q[0]], p[q[1]], p[q[2]]);
        RSPut(&t, p[q[0]], p[q[2]], p[q[3]]);
    }
    return t;
}

// The cap triangles (x, y, counter-clockwise) stood from z = 0 to h, with a wall along every
// directed rim edge given (the material on its left).
std::vector<float> RSPrism(const std::vector<std::array<float, 6>>& cap,
                           const std::vector<std::array<float, 4>>& rimEdges, float h)
{
    std::vector<float> t;
    for (const auto& c : cap) {
        RSPut(&t, {c[0], c[1], h}, {c[2], c[3], h}, {c[4], c[5], h});
        RSPut(&t, {c[0], c[1], 0}, {c[4], c[5], 0}, {c[2], c[3], 0});
    }
    for (const auto& e : rimEdges) {
        const RSPoint a0{e[0], e[1], 0}, b0{e[2], e[3], 0}, bh{e[2], e[3], h}, ah{e[0], e[1], h};
        RSPut(&t, a0, b0, bh);
        RSPut(&t, a0, bh, ah);
    }
    return t;
}

}  // namespace

std::vector<float> ColumnSolid(const std::vector<float>& xs, const std::vector<float>& ys,
                               const std::vector<float>& heights)
{
    const int nx = int(xs.size()) - 1, ny = int(ys.size()) - 1;
    std::vector<float> t;
    if (nx < 1 || ny < 1 || heights.size() != size_t(nx) * size_t(ny))
        return t;
    auto h = [&](int i, int j) { return i < 0 || j < 0 || i >= nx || j >= ny ? 0.0f : heights[size_t(j) * nx + i]; };
    // The heights met at a grid point: the floor and the tops of the columns around it.
    auto levels = [&](int i, int j) {
        std::set<float> l = {0.0f};
        for (int di = -1; di <= 0; ++di)
            for (int dj = -1; dj <= 0; ++dj)
                if (h(i + di, j + dj) > 0)
                    l.insert(h(i + di, j + dj));
        return l;
    };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float z = h(i, j);
            if (!(z > 0))
                continue;
            const RSPoint a{xs[i], ys[j], z}, b{xs[i + 1], ys[j], z}, c{xs[i + 1], ys[j + 1], z}, d{xs[i], ys[j + 1], z};
            RSPut(&t, a, b, c);
            RSPut(&t, a, c, d);
            const RSPoint a0{xs[i], ys[j], 0}, b0{xs[i + 1], ys[j], 0}, c0{xs[i + 1], ys[j + 1], 0}, d0{xs[i], ys[j + 1], 0};
            RSPut(&t, a0, c0, b0);
            RSPut(&t, a0, d0, c0);
        }
    // A wall between grid points (pi, pj) and (qi, qj) from the lower column's top to the higher
    // one's, facing out toward the lower: a band zipped between the two vertical lines, split at
    // every level met at either end so that the walls around a point share their edges.
    auto wall = [&](int pi, int pj, int qi, int qj, float lo, float hi, const RSPoint& out) {
        std::vector<float> a, b;
        for (float l : levels(pi, pj))
            if (l >= lo && l <= hi)
                a.push_back(l);
        for (float l : levels(qi, qj))
            if (l >= lo && l <= hi)
                b.push_back(l);
        const float px = xs[pi], py = ys[pj], qx = xs[qi], qy = ys[qj];
        size_t u = 0, v = 0;
        while (u + 1 < a.size() || v + 1 < b.size()) {
            if (u + 1 < a.size() && (v + 1 == b.size() || a[u + 1] <= b[v + 1])) {
                RSPutFacing(&t, {px, py, a[u]}, {px, py, a[u + 1]}, {qx, qy, b[v]}, out);
                ++u;
            } else {
                RSPutFacing(&t, {px, py, a[u]}, {qx, qy, b[v + 1]}, {qx, qy, b[v]}, out);
                ++v;
            }
        }
    };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const float left = h(i - 1, j), right = h(i, j);
            if (left != right)
                wall(i, j, i, j + 1, std::min(left, right), std::max(left, right), {left > right ? 1.0f : -1.0f, 0, 0});
        }
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float below = h(i, j - 1), above = h(i, j);
            if (below != above)
                wall(i, j, i + 1, j, std::min(below, above), std::max(below, above), {0, below > above ? 1.0f : -1.0f, 0});
        }
    return t;
}

std::vector<float> ColumnSolidOf(const std::vector<std::string>& rows, float cell, float unit)
{
    const size_t ny = rows.size(), nx = rows.empty() ? 0 : rows[0].size();
    std::vector<float> xs, ys, heights(nx * ny, 0.0f);
    for (size_t i = 0; i <= nx; ++i)
        xs.push_back(float(i) * cell);
    for (size_t j = 0; j <= ny; ++j)
        ys.push_back(float(j) * cell);
    for (size_t r = 0; r < ny; ++r)
        for (size_t i = 0; i < nx && i < rows[r].size(); ++i) {
            const char c = rows[r][i];
            if (c >= '1' && c <= '9')
                heights[(ny - 1 - r) * nx + i] = float(c - '0') * unit;
        }
    return ColumnSolid(xs, ys, heights);
}

std::vector<float> HoleTouchingRim()
{
    return ColumnSolidOf({"222222",
                          "2..222",
                          "2..222",
                          ".22222"},
                         10, 10);
}

std::vector<float> HoleApexOnEdge()
{
    // The cap around the hole (30, 0), (40, 25), (20, 25), split at the apex; the outer rim's
    // wall along y = 0 is one quad from x = 0 to 60.
    const std::vector<std::array<float, 6>> cap = {
        {0, 0, 30, 0, 20, 25},    {0, 0, 20, 25, 0, 40},    {20, 25, 40, 25, 60, 40},
        {20, 25, 60, 40, 0, 40},  {30, 0, 60, 0, 40, 25},   {40, 25, 60, 0, 60, 40},
    };
    const std::vector<std::array<float, 4>> rim = {
        {0, 0, 60, 0},   {60, 0, 60, 40},  {60, 40, 0, 40},  {0, 40, 0, 0},
        {30, 0, 20, 25}, {20, 25, 40, 25}, {40, 25, 30, 0},
    };
    return RSPrism(cap, rim, 20);
}

std::vector<float> SeveralShells()
{
    std::vector<float> t = RSBox(0, 0, 0, 20, 20, 15);
    RSAppend(&t, RSBox(30, 0, 0, 50, 20, 10));
    RSAppend(&t, RSBox(0, 30, 0, 40, 70, 30));
    RSAppend(&t, RSReversed(RSBox(5, 35, 5, 35, 65, 25)));
    RSAppend(&t, RSBox(15, 45, 10, 25, 55, 20));
    RSAppend(&t, RSBox(60, 30, 0, 90, 60, 20));
    RSAppend(&t, RSBox(90, 40, 0, 100, 50, 20));
    return t;
}

std::vector<float> ThinWalledCup()
{
    return ColumnSolid({0, 0.6f, 49.4f, 50}, {0, 0.6f, 49.4f, 50}, {40, 40, 40, 40, 1.2f, 40, 40, 40, 40});
}

std::vector<float> BoxWithFin(bool holed)
{
    std::vector<float> t = RSBox(0, 0, 0, 40, 30, 20);
    if (holed)
        t.erase(t.begin(), t.begin() + 9);
    RSPut(&t, {0, 0, 20}, {40, 0, 20}, {20, -15, 35});
    return t;
}

std::vector<float> Helix(bool fin)
{
    const int perTurn = 24, steps = 3 * perTurn;
    const double radius = 30, rise = 15, half = 3;
    auto corner = [&](int k, int c) -> RSPoint {
        const double a = 2 * M_PI * k / perTurn;
        const double r = radius + (c == 1 || c == 2 ? half : -half);
        const double z = rise * k / perTurn + (c >= 2 ? half : -half) + half + 1;
        return {float(r * std::cos(a)), float(r * std::sin(a)), float(z)};
    };
    std::vector<float> t;
    for (int k = 0; k < steps; ++k)
        for (int c = 0; c < 4; ++c) {
            const int d = (c + 1) % 4;
            RSPut(&t, corner(k, c), corner(k + 1, c), corner(k + 1, d));
            RSPut(&t, corner(k, c), corner(k + 1, d), corner(k, d));
        }
    RSPut(&t, corner(0, 0), corner(0, 1), corner(0, 2));
    RSPut(&t, corner(0, 0), corner(0, 2), corner(0, 3));
    RSPut(&t, corner(steps, 0), corner(steps, 2), corner(steps, 1));
    RSPut(&t, corner(steps, 0), corner(steps, 3), corner(steps, 2));
    if (RSVolume(t) < 0)
        t = RSReversed(t);
    if (fin) {
        // On the outer bottom edge between steps 3 and 4, reaching outward.
        const RSPoint p = corner(3, 1), q = corner(4, 1);
        const RSPoint apex{float((p[0] + q[0]) * 0.6), float((p[1] + q[1]) * 0.6), float((p[2] + q[2]) * 0.5)};
        RSPut(&t, p, q, apex);
    }
    return t;
}

std::vector<float> EmbossedText()
{
    return ColumnSolidOf({"2222222222222222222",
                          "2522252255522522252",
                          "2522252522252522252",
                          "2522252522252252522",
                          "2525252255522225222",
                          "2525252522252252522",
                          "2552552522252522252",
                          "2522252255522522252",
                          "2222222222222222222"},
                         2, 1);
}

std::vector<float> SplitEdgesBlock()
{
    std::vector<std::string> rows;
    for (int r = 0; r < 12; ++r)
        rows.push_back(r < 7 ? std::string(8, '1') + std::string(12, '.') : std::string(20, '1'));
    return ColumnSolidOf(rows, 3, 12);
}

std::vector<float> CrossingShells()
{
    std::vector<float> t = RSBox(0, 0, 0, 40, 20, 20);
    RSAppend(&t, RSBox(30, -10, 0, 50, 30, 15));
    return t;
}

namespace {

// A closed cylinder of n sides about the axis through (cx, cz) along y, from y0 to y1, wound
// outward.
std::vector<float> RSCylinderY(float cx, float cz, float r, float y0, float y1, int n)
{
    std::vector<float> t;
    auto at = [&](int k, float y) -> RSPoint {
        const double a = 2 * M_PI * k / n;
        return {float(cx + r * std::cos(a)), y, float(cz + r * std::sin(a))};
    };
    for (int k = 0; k < n; ++k) {
        RSPutFacing(&t, at(k, y0), at(k + 1, y0), at(k + 1, y1), {float(std::cos(2 * M_PI * (k + 0.5) / n)), 0,
                                                                  float(std::sin(2 * M_PI * (k + 0.5) / n))});
        RSPutFacing(&t, at(k, y0), at(k + 1, y1), at(k, y1), {float(std::cos(2 * M_PI * (k + 0.5) / n)), 0,
                                                              float(std::sin(2 * M_PI * (k + 0.5) / n))});
        RSPutFacing(&t, {cx, y0, cz}, at(k, y0), at(k + 1, y0), {0, -1, 0});
        RSPutFacing(&t, {cx, y1, cz}, at(k, y1), at(k + 1, y1), {0, 1, 0});
    }
    return t;
}

// A flat rectangle of no thickness in the plane x = x0, from (y0, z0) to (y1, z1), wound both
// ways (each side split along another diagonal): what the repair makes of a face standing alone,
// whose rim it fills.
std::vector<float> RSPanelX(float x0, float y0, float z0, float y1, float z1)
{
    std::vector<float> t;
    const RSPoint a{x0, y0, z0}, b{x0, y1, z0}, c{x0, y1, z1}, d{x0, y0, z1};
    RSPut(&t, a, b, c);
    RSPut(&t, a, c, d);
    RSPut(&t, a, d, b);
    RSPut(&t, b, d, c);
    return t;
}

}  // namespace

std::vector<float> ManyShelledVehicle()
{
    std::vector<float> t = RSBox(0, 0, 4, 60, 24, 16);
    RSAppend(&t, RSBox(18, 5, 12, 42, 19, 24));
    for (float cx : {12.0f, 48.0f}) {
        RSAppend(&t, RSCylinderY(cx, 8, 8, -3, 27, 20));
        RSAppend(&t, RSBox(cx - 7, -2, 7.2f, cx + 7, 26, 8.8f));
        RSAppend(&t, RSBox(cx - 0.8f, -2, 1, cx + 0.8f, 26, 15));
    }
    RSAppend(&t, RSBox(26, 11.5f, 18, 58, 12.5f, 30));
    return t;
}

std::vector<float> PanelsOfNoThickness()
{
    std::vector<float> t = RSBox(0, 0, 4, 100, 20, 24);
    RSAppend(&t, RSPanelX(-3, 2, 0, 18, 24));
    RSAppend(&t, RSPanelX(30, 2, 0, 18, 4));
    RSAppend(&t, RSPanelX(70, 2, 0, 18, 8));
    RSAppend(&t, RSBox(85, 2, 0, 85.05f, 18, 12));
    return t;
}

std::vector<float> HeadScan()
{
    // Rings of a sphere of radius 40 from its bottom cut (below the middle) to the top, the
    // radius bulged by ears at the sides and a nose in front, every ring a closed polygon.
    const int around = 72, rings = 40;
    const double cut = -0.55;   // the neck: sin of the latitude where the scan ends
    auto radius = [](double lat, double lon) {
        const double ear = std::exp(-(std::pow(lat - 0.1, 2) + std::pow(std::fabs(std::sin(lon)) - 1, 2) * 4) * 30);
        const double nose = std::exp(-(std::pow(lat + 0.05, 2) * 40 + std::pow(lon, 2) * 30));
        return 40 * (1 + 0.18 * ear + 0.22 * nose + 0.02 * std::sin(7 * lon) * std::cos(5 * lat));
    };
    auto at = [&](int i, int k) -> RSPoint {
        if (i == rings)
            return {0, 0, 80};
        const double lat = std::asin(cut) + (M_PI / 2 - std::asin(cut)) * i / rings;
        const double lon = 2 * M_PI * k / around - M_PI;
        const double r = radius(lat, lon);
        return {float(r * std::cos(lat) * std::cos(lon)), float(r * std::cos(lat) * std::sin(lon)),
                float(r * std::sin(lat) + 40)};
    };
    std::vector<float> t;
    for (int i = 0; i < rings; ++i)
        for (int k = 0; k < around; ++k) {
            const RSPoint a = at(i, k), b = at(i, (k + 1) % around), c = at(i + 1, (k + 1) % around),
                          d = at(i + 1, k);
            RSPut(&t, a, b, c);
            if (i + 1 < rings)
                RSPut(&t, a, c, d);
        }
    // The neck closed flat, as the repair fills the scan's opening.
    const RSPoint centre{0, 0, float(40 + 40 * cut)};
    for (int k = 0; k < around; ++k)
        RSPut(&t, centre, at(0, (k + 1) % around), at(0, k));
    if (RSVolume(t) < 0)
        t = RSReversed(t);
    return t;
}

std::vector<float> Terrain(int n, bool rough)
{
    // Waves of a few cells to the field's width and a grain; rough ground changes by up to its
    // whole range from one sample to the next, so that slices cut it into many islands and holes
    // with ragged outlines.
    auto height = [rough](int i, int j) {
        static const double amp[2][6] = {{3, 5, 2, 4, 1, 3}, {3, 1, 1, 2, 4, 5}};
        static const double fx[2][6] = {{0.30, 0.05, 0.41, 0.12, 0.47, 0.22}, {3.96, 1.72, 2.12, 1.04, 1.84, 2.52}};
        static const double fy[2][6] = {{0.09, 0.36, 0.18, 0.44, 0.03, 0.27}, {3.96, 3.44, 0.60, 2.60, 2.80, 3.52}};
        static const double phase[2][6] = {{0.5, 1.7, 2.9, 4.1, 5.3, 0.9}, {1.07, 2.65, 5.89, 2.12, 1.64, 2.32}};
        const int r = rough ? 1 : 0;
        double v = 12;
        for (int k = 0; k < 6; ++k)
            v += amp[r][k] * std::sin(fx[r][k] * i + fy[r][k] * j + phase[r][k]);
        unsigned h = unsigned(i) * 73856093u ^ unsigned(j) * 19349663u;
        h = (h ^ (h >> 13)) * 1274126177u;
        v += 0.8 * double((h ^ (h >> 16)) & 1023u) / 1023.0;
        return float(std::max(v, 1.0));
    };
    std::vector<float> t;
    const float m = float(n - 1), c = m / 2;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const RSPoint p0{float(i), float(j), height(i, j)}, p1{float(i + 1), float(j), height(i + 1, j)},
                p2{float(i + 1), float(j + 1), height(i + 1, j + 1)}, p3{float(i), float(j + 1), height(i, j + 1)};
            const RSPoint mid{float(i) + 0.5f, float(j) + 0.5f, (p0[2] + p1[2] + p2[2] + p3[2]) / 4};
            RSPut(&t, p0, p1, mid);
            RSPut(&t, p1, p2, mid);
            RSPut(&t, p2, p3, mid);
            RSPut(&t, p3, p0, mid);
        }
    // The walls down to the floor and the floor as a fan about its centre, each along the
    // field's border vertices.
    for (int k = 0; k + 1 < n; ++k) {
        const float a = float(k), b = float(k + 1);
        const RSPoint rims[4][2] = {{{a, 0, height(k, 0)}, {b, 0, height(k + 1, 0)}},
                                    {{m, a, height(n - 1, k)}, {m, b, height(n - 1, k + 1)}},
                                    {{b, m, height(k + 1, n - 1)}, {a, m, height(k, n - 1)}},
                                    {{0, b, height(0, k + 1)}, {0, a, height(0, k)}}};
        for (const auto& e : rims) {
            const RSPoint lo0{e[0][0], e[0][1], 0}, lo1{e[1][0], e[1][1], 0};
            RSPut(&t, lo0, lo1, e[1]);
            RSPut(&t, lo0, e[1], e[0]);
            RSPut(&t, lo1, lo0, {c, c, 0});
        }
    }
    for (float& v : t)
        v *= 2;
    return t;
}

const std::vector<SRealShape>& SheetShapes()
{
    static const std::vector<SRealShape> shapes = {
        {"many-shelled vehicle", ManyShelledVehicle(), EInput::Closed},
        {"panels of no thickness", PanelsOfNoThickness(), EInput::Closed},
        {"head scan", HeadScan(), EInput::Closed},
        {"terrain", Terrain(60, false), EInput::Closed, true},
        {"rough terrain", Terrain(40, true), EInput::Closed, true},
    };
    return shapes;
}

const std::vector<SRealShape>& RealShapes()
{
    static const std::vector<SRealShape> shapes = {
        {"hole touching rim", HoleTouchingRim(), EInput::Watertight},
        {"hole apex on edge", HoleApexOnEdge(), EInput::Open, true},
        {"several shells", SeveralShells(), EInput::Closed, true},
        {"thin-walled cup", ThinWalledCup(), EInput::Closed, true},
        {"box with fin", BoxWithFin(false), EInput::Open, true},
        {"holed box with fin", BoxWithFin(true), EInput::Open, true},
        {"helix", Helix(false), EInput::Closed, true},
        {"helix with fin", Helix(true), EInput::Open},
        {"embossed text", EmbossedText(), EInput::Watertight},
        {"split edges", SplitEdgesBlock(), EInput::Closed, true},
        {"crossing shells", CrossingShells(), EInput::Closed, true},
    };
    return shapes;
}

}  // namespace solids
