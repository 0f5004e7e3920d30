#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Foundation/FastPathModes.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Mesh/MeshSimplify.h"
#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;
using Mesh = CMesh<float>;

namespace {

int OpenEdges(const Mesh& m)
{
    int open = 0;
    for (const auto& e : m.edges) open += e.IsOpen();
    return open;
}

// A closed box of n x n x n unit cells, each side an n x n grid of quads split into two
// outward triangles: corner positions and index triples.
void GriddedBox(int n, std::vector<std::array<float, 3>>* pos, std::vector<std::array<int, 3>>* tri)
{
    std::map<std::array<float, 3>, int> index;
    auto at = [&](const std::array<float, 3>& p) {
        const auto [it, added] = index.emplace(p, int(pos->size()));
        if (added) pos->push_back(p);
        return it->second;
    };
    // Origin, then the two axes of each side (first x second points outward).
    struct Side { std::array<float, 3> o, u, v; };
    const float e = float(n);
    const Side sides[] = {{{0, 0, e}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
                          {{e, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, e, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (const Side& s : sides)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                auto corner = [&](int a, int b) {
                    std::array<float, 3> p;
                    for (int k = 0; k < 3; ++k) p[size_t(k)] = s.o[size_t(k)] + float(a) * s.u[size_t(k)] + float(b) * s.v[size_t(k)];
                    return at(p);
                };
                const int p00 = corner(i, j), p10 = corner(i + 1, j), p11 = corner(i + 1, j + 1), p01 = corner(i, j + 1);
                tri->push_back({p00, p10, p11});
                tri->push_back({p00, p11, p01});
            }
}

// Adds count needles: a side of a triangle split at its midpoint (the triangle becomes two) and
// closed by a flat triangle over the whole side, so the surface stays closed.
void AddNeedles(int count, unsigned seed, std::vector<std::array<float, 3>>* pos, std::vector<std::array<int, 3>>* tri)
{
    std::mt19937 rng(seed);
    const size_t original = tri->size();
    std::vector<char> split(original, 0);
    std::set<std::pair<int, int>> used;
    for (int added = 0; added < count;) {
        const size_t t = rng() % original;
        const int k = int(rng() % 3);
        const std::array<int, 3> c = (*tri)[t];
        const int a = c[size_t(k)], b = c[size_t((k + 1) % 3)], w = c[size_t((k + 2) % 3)];
        if (split[t] || used.count({std::min(a, b), std::max(a, b)})) continue;
        split[t] = 1;
        used.insert({std::min(a, b), std::max(a, b)});
        const std::array<float, 3>& pa = (*pos)[size_t(a)];
        const std::array<float, 3>& pb = (*pos)[size_t(b)];
        const int m = int(pos->size());
        pos->push_back({(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2});
        (*tri)[t] = {a, m, w};
        tri->push_back({m, b, w});
        tri->push_back({a, b, m});
        ++added;
    }
}

// Why a triangle list (nine floats per triangle, corners compared exactly) is not a closed,
// consistently wound 2-manifold sphere without repeated faces; empty when it is one.
std::string SphereFault(const std::vector<float>& t)
{
    using P = std::array<float, 3>;
    std::map<P, int> ids;
    std::vector<std::array<int, 3>> faces;
    for (size_t i = 0; i + 8 < t.size(); i += 9) {
        std::array<int, 3> f;
        for (size_t k = 0; k < 3; ++k) f[k] = ids.emplace(P{t[i + 3 * k], t[i + 3 * k + 1], t[i + 3 * k + 2]}, int(ids.size())).first->second;
        if (f[0] == f[1] || f[1] == f[2] || f[2] == f[0]) return "a face with a repeated corner";
        faces.push_back(f);
    }
    std::map<std::pair<int, int>, int> directed;
    std::set<std::array<int, 3>> sorted;
    for (const auto& f : faces) {
        std::array<int, 3> s = f;
        std::sort(s.begin(), s.end());
        if (!sorted.insert(s).second) return "a repeated face";
        for (size_t k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
    }
    for (const auto& [e, n] : directed) {
        const auto back = directed.find({e.second, e.first});
        if (n != 1) return "a repeated directed edge";
        if (back == directed.end()) return "an open edge";
    }
    // Around every vertex its triangles form one fan: following the far sides closes one loop.
    std::vector<std::map<int, int>> next(ids.size());
    for (const auto& f : faces)
        for (size_t k = 0; k < 3; ++k) next[size_t(f[k])][f[(k + 1) % 3]] = f[(k + 2) % 3];
    for (const auto& fan : next) {
        size_t steps = 0;
        int at = fan.begin()->first;
        do {
            at = fan.at(at);
            ++steps;
        } while (at != fan.begin()->first && steps <= fan.size());
        if (steps != fan.size()) return "a vertex whose triangles form more than one fan";
    }
    const long euler = long(ids.size()) - long(directed.size()) / 2 + long(faces.size());
    if (euler != 2) return "Euler characteristic " + std::to_string(euler);
    return "";
}

}  // namespace

TEST(MeshSimplify, NeedlesNeverMakeTheSurfaceNonManifold)
{
    // Zero-area needle triangles have no plane to keep the wrong way round: a collapse must
    // not open one onto a neighbour.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        std::vector<std::array<float, 3>> pos;
        std::vector<std::array<int, 3>> tri;
        GriddedBox(8, &pos, &tri);
        AddNeedles(40, seed, &pos, &tri);
        std::vector<float> soup;
        for (const auto& f : tri)
            for (int v : f) soup.insert(soup.end(), pos[size_t(v)].begin(), pos[size_t(v)].end());
        ASSERT_EQ(SphereFault(soup), "");
        const Mesh m(soup.data(), int(soup.size()));
        ASSERT_EQ(m.FaceCount(), 6 * 8 * 8 * 2 + 2 * 40);
        std::vector<float> out;
        const int n = m.Simplify(120, &out, nullptr);
        ASSERT_GT(n, 0);
        EXPECT_LE(n / 9, 120);
        EXPECT_EQ(SphereFault(out), "");
        double volume = 0;
        for (size_t i = 0; i + 8 < out.size(); i += 9)
            volume += (double(out[i]) * (double(out[i + 4]) * out[i + 8] - double(out[i + 5]) * out[i + 7]) -
                       double(out[i + 1]) * (double(out[i + 3]) * out[i + 8] - double(out[i + 5]) * out[i + 6]) +
                       double(out[i + 2]) * (double(out[i + 3]) * out[i + 7] - double(out[i + 4]) * out[i + 6])) / 6;
        EXPECT_NEAR(volume, 512, 5);
    }
}

TEST(MeshSimplify, SphereToATenthStaysClosedAndClose)
{
    // 2 x 100 x 59 = 11800 faces of the unit sphere.
    const std::vector<float> sphere = MeshFixtures::Sphere(100, 60);
    const Mesh m(sphere.data(), int(sphere.size()));
    const int target = m.FaceCount() / 10;
    std::vector<float> out;
    const int n = m.Simplify(target, &out, nullptr);
    ASSERT_EQ(n, int(out.size()));
    EXPECT_LE(n / 9, target);
    EXPECT_GT(n / 9, target - 10);
    const Mesh s(out.data(), n);
    EXPECT_EQ(s.FaceCount(), n / 9);
    EXPECT_EQ(OpenEdges(s), 0);
    EXPECT_EQ(s.VertexCount() - int(s.edges.size()) / 2 + s.FaceCount(), 2);
    EXPECT_TRUE(s.normalOutward);
    // Vertices stay on the sphere and no face sinks far into it: the surfaces are within a
    // small distance of each other both ways (the sphere is convex, and the face centres are
    // the farthest points of a face from it).
    for (const auto& v : s.vertices) EXPECT_NEAR(v.pos.Norm(), 1.0, 1e-2);
    double deepest = 0;
    for (const auto& f : s.faces) {
        const CPt3D<double> c((s.Corner(f, 0).x + s.Corner(f, 1).x + s.Corner(f, 2).x) / 3.0,
                              (s.Corner(f, 0).y + s.Corner(f, 1).y + s.Corner(f, 2).y) / 3.0,
                              (s.Corner(f, 0).z + s.Corner(f, 1).z + s.Corner(f, 2).z) / 3.0);
        deepest = std::max(deepest, 1 - c.Norm());
    }
    EXPECT_LT(deepest, 0.02);
    EXPECT_NEAR(s.Volume(), m.Volume(), 0.02 * m.Volume());
}

TEST(MeshSimplify, NothingToReduce)
{
    const std::vector<float> tet = MeshFixtures::Tetrahedron();
    const std::vector<float> torus = MeshFixtures::Torus(10, 6);
    const Mesh tetra(tet.data(), int(tet.size())), ring(torus.data(), int(torus.size())), empty;
    struct Case { const Mesh* mesh; int target; };
    const Case cases[] = {{&tetra, 1}, {&tetra, 0}, {&ring, ring.FaceCount()}, {&ring, 1000}, {&empty, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<float> out = {1, 2, 3};
        std::vector<SColor> colors(2);
        EXPECT_EQ(c.mesh->Simplify(c.target, &out, &colors), 0);
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(colors.empty());
    }
}

TEST(MeshSimplify, OpenSheetStaysFlatAndUnfolded)
{
    const std::vector<float> sheet = MeshFixtures::Sheet(12);
    const Mesh m(sheet.data(), int(sheet.size()));
    std::vector<float> out;
    const int n = m.Simplify(40, &out, nullptr);
    ASSERT_GT(n, 0);
    EXPECT_LE(n / 9, 40);
    const Mesh s(out.data(), n);
    for (const auto& v : s.vertices) {
        EXPECT_EQ(v.pos.z, 0);
        EXPECT_TRUE(v.pos.x >= 0 && v.pos.x <= 12 && v.pos.y >= 0 && v.pos.y <= 12);
    }
    for (const auto& f : s.faces) {
        const CPt3D<float> u = s.Corner(f, 1) - s.Corner(f, 0), w = s.Corner(f, 2) - s.Corner(f, 0);
        EXPECT_GT(double(u.x) * w.y - double(u.y) * w.x, 0);
    }

    // The border marks are the rim, and a rim pair collapses to its midpoint (every candidate
    // has error 0 in the plane), never to a quadric optimum.
    Simplify::CSimplM simp;
    for (const auto& v : m.vertices) {
        Simplify::Vertex x;
        x.pos = Simplify::vec3f(v.pos.x, v.pos.y, v.pos.z);
        simp.vertices.push_back(x);
    }
    for (const auto& f : m.faces) {
        Simplify::Tri tri;
        for (int j = 0; j < 3; ++j) tri.corner[j] = int(f.vtx[j]);
        simp.triangles.push_back(tri);
    }
    simp.update_mesh(0);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const CPt3D<float>& p = m.vertices[i].pos;
        EXPECT_EQ(simp.vertices[i].onBorder != 0, p.x == 0 || p.x == 12 || p.y == 0 || p.y == 12);
    }
    // Vertices are sorted by z, y, x: 0 and 1 are (0, 0) and (1, 0).
    Simplify::vec3f p;
    EXPECT_EQ(simp.calculate_error(0, 1, p), 0);
    EXPECT_EQ(p.x, 0.5);
    EXPECT_EQ(p.y, 0);
}

// A fan of k triangles around a centre, closed or open, and a book of k pages on one spine:
// the centre is on a border exactly when some rim vertex is in only one of its triangles, for
// a few neighbours as for many.
TEST(MeshSimplify, BorderMarksOfFansAndBooks)
{
    struct Case { int k; bool closed, book; bool centreOnBorder; };
    const Case cases[] = {{3, true, false, false}, {8, true, false, false}, {9, true, false, false},
                          {20, true, false, false}, {3, false, false, true}, {8, false, false, true},
                          {12, false, false, true}, {2, false, true, true}, {9, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << (c.closed ? " closed" : c.book ? " book" : " open"));
        Simplify::CSimplM s;
        // Vertex 0 is the centre, 1 .. the rim (or the spine's other end and the pages' corners).
        const int rim = c.book ? c.k + 1 : c.k + (c.closed ? 0 : 1);
        for (int j = 0; j <= rim; ++j) {
            Simplify::Vertex v;
            const double a = 0.3 * j;
            v.pos = j == 0 ? Simplify::vec3f(0, 0, 0) : Simplify::vec3f(std::cos(a), std::sin(a), 0.1 * j);
            s.vertices.push_back(v);
        }
        for (int j = 0; j < c.k; ++j) {
            Simplify::Tri t;
            t.corner[0] = 0;
            t.corner[1] = c.book ? 1 : 1 + j;
            t.corner[2] = c.book ? 2 + j : 1 + (j + 1) % rim;
            s.triangles.push_back(t);
        }
        s.update_mesh(0);
        EXPECT_EQ(s.vertices[0].onBorder, c.centreOnBorder ? 1 : 0);
        // Every rim vertex has a neighbour in one of its triangles only.
        for (int j = 1; j <= rim; ++j) EXPECT_EQ(s.vertices[size_t(j)].onBorder, 1) << j;
    }
}

// The first pass keeps for each side its cost rounded down to a float: formed from the side's
// own start when an end is not finite, else from either end (one form serves both triangles).
TEST(MeshSimplify, FirstCostsAreTheSidesRoundedDown)
{
    const double values[] = {1.5, INFINITY, NAN, 1e200};
    for (const double value : values) {
        SCOPED_TRACE(value);
        // Flat, with a rim: the ends and their midpoint decide, where a NaN at one end makes
        // the order of the ends matter.
        const std::vector<float> sheet = MeshFixtures::Sheet(8);
        const Mesh m(sheet.data(), int(sheet.size()));
        Simplify::CSimplM s;
        for (const auto& v : m.vertices) {
            Simplify::Vertex x;
            x.pos = Simplify::vec3f(v.pos.x, v.pos.y, v.pos.z);
            s.vertices.push_back(x);
        }
        for (const size_t moved : {size_t(5), size_t(40)}) s.vertices[moved].pos.z = value;
        for (const auto& f : m.faces) {
            Simplify::Tri tri;
            for (int j = 0; j < 3; ++j) tri.corner[j] = int(f.vtx[j]);
            s.triangles.push_back(tri);
        }
        s.update_mesh(0);
        const auto roundedDown = [](float kept, double exact) {
            if (std::isnan(exact)) return std::isnan(kept);
            return double(kept) <= exact && double(std::nextafter(kept, INFINITY)) > exact;
        };
        for (const auto& t : s.triangles)
            for (int j = 0; j < 3; ++j) {
                const int a = t.corner[j], b = t.corner[(j + 1) % 3];
                Simplify::vec3f p;
                const double forward = s.calculate_error(a, b, p), backward = s.calculate_error(b, a, p);
                const auto finite = [&](int i) {
                    const Simplify::vec3f& q = s.vertices[size_t(i)].pos;
                    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
                };
                if (finite(a) && finite(b))
                    EXPECT_TRUE(roundedDown(t.sideCost[j], forward) || roundedDown(t.sideCost[j], backward)) << a << " " << b;
                else
                    EXPECT_TRUE(roundedDown(t.sideCost[j], forward)) << a << " " << b;
            }
    }
}

// The batched costs are calculate_error's, side by side and with the vector kernels or without:
// forms without a determinant, forms whose sums overflow or hold NaN, border ends, non-finite
// positions, and ties between the two ends and their midpoint.
TEST(MeshSimplify, BatchedCostsAreTheCalculatedOnes)
{
    Simplify::CSimplM s;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-2, 2);
    const double specials[] = {0.0, -0.0, 1e-310, 1e300, -1e300, INFINITY, -INFINITY, NAN};
    const int n = 63;   // no multiple of the lanes: the last sides go one by one
    s.vertices.resize(size_t(n));
    s.quadrics.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        Simplify::Vertex& v = s.vertices[size_t(i)];
        Simplify::SymetricMatrix& q = s.quadrics[size_t(i)];
        v.pos = Simplify::vec3f(u(rng), u(rng), u(rng));
        v.onBorder = int(rng() % 3 == 0);
        switch (i % 6) {
        case 0:   // the plane z = 1 through a point on it: every sum of two lacks a determinant
            v.pos.z = 1;
            q = Simplify::SymetricMatrix(0, 0, 1, -1);
            break;
        case 1:   // three planes
            for (int k = 0; k < 3; ++k) q += Simplify::SymetricMatrix(u(rng), u(rng), u(rng), u(rng));
            break;
        case 2:   // anything, a determinant of either sign
            for (double& m : q.m) m = u(rng);
            break;
        case 3:   // special values here and there, also in the position
            for (double& m : q.m) m = rng() % 4 == 0 ? specials[rng() % 8] : u(rng);
            if (rng() % 2) v.pos.y = specials[rng() % 8];
            break;
        case 4:   // no form: every point costs nothing
            break;
        default:   // a huge position
            q = Simplify::SymetricMatrix(1, 0, 0, 0);
            v.pos.x = 1e200;
            break;
        }
    }
    std::vector<int> from, to;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            from.push_back(i);
            to.push_back(j);
        }
    for (const bool baseline : {false, true}) {
        ForceSimdBaseline(baseline);
        std::vector<double> batched(from.size());
        s.calculate_errors(from.data(), to.data(), from.size(), batched.data());
        for (size_t k = 0; k < from.size(); ++k) {
            Simplify::vec3f p;
            const double one = s.calculate_error(from[k], to[k], p);
            if (std::isnan(one)) {
                EXPECT_TRUE(std::isnan(batched[k])) << from[k] << " " << to[k];
            } else {
                EXPECT_EQ(std::memcmp(&one, &batched[k], sizeof one), 0) << from[k] << " " << to[k] << ": " << one << " " << batched[k];
            }
        }
    }
    ForceSimdBaseline(false);
}

TEST(MeshSimplify, RunsShareNothingAndInstancesAgree)
{
    // Working arrays shared between runs would hand the sheet's border marks to the sphere's
    // second run and change its result.
    const std::vector<float> sphere = MeshFixtures::Sphere(24, 14);
    const std::vector<float> sheet = MeshFixtures::Sheet(7);
    const Mesh b(sphere.data(), int(sphere.size())), a(sheet.data(), int(sheet.size()));
    std::vector<float> other, first, again;
    ASSERT_GT(b.Simplify(100, &other, nullptr), 0);
    ASSERT_GT(a.Simplify(40, &first, nullptr), 0);
    ASSERT_GT(b.Simplify(100, &again, nullptr), 0);
    EXPECT_EQ(other, again);
    // The double mesh of the same coordinates gives the same triangles.
    std::vector<double> sd(sphere.begin(), sphere.end());
    const CMesh<double> bd(sd.data(), int(sd.size()));
    std::vector<double> otherD;
    ASSERT_EQ(bd.Simplify(100, &otherD, nullptr), int(other.size()));
    for (size_t i = 0; i < other.size(); ++i) ASSERT_EQ(float(otherD[i]), other[i]) << i;
}

TEST(MeshSimplify, DegenerateTrianglesGiveFiniteCosts)
{
    // A torus with a triangle of three collinear corners and one with two corners equal in
    // all but the last place, each its own island.
    std::vector<float> t = MeshFixtures::Torus(10, 6);
    const float line[] = {10, 0, 0, 11, 0, 0, 12, 0, 0};
    const float sliver[] = {20, 0, 0, 21, 0, 0, 21, 1e-30f, 0};
    t.insert(t.end(), line, line + 9);
    t.insert(t.end(), sliver, sliver + 9);
    const Mesh m(t.data(), int(t.size()));
    Simplify::CSimplM s;
    std::vector<CPt3D<float>> pts;
    m.GetVtx(&pts);
    for (const auto& p : pts) {
        Simplify::Vertex v;
        v.pos = Simplify::vec3f(p.x, p.y, p.z);
        s.vertices.push_back(v);
    }
    for (const auto& f : m.faces) {
        Simplify::Tri tri;
        for (int j = 0; j < 3; ++j) tri.corner[j] = int(f.vtx[j]);
        s.triangles.push_back(tri);
    }
    s.update_mesh(0);
    for (const auto& tri : s.triangles) {
        EXPECT_TRUE(std::isfinite(tri.cost()));
        for (int j = 0; j < 3; ++j) {
            Simplify::vec3f p;
            EXPECT_TRUE(std::isfinite(s.calculate_error(tri.corner[j], tri.corner[(j + 1) % 3], p)));
        }
    }
    std::vector<float> out;
    ASSERT_GT(m.Simplify(m.FaceCount() / 2, &out, nullptr), 0);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
}

// The soup form welds as SetMesh does (-0 and +0 alike, triangles with a NaN corner or two equal
// corners dropped) and gives the triangles of the mesh form, whose first pass runs on threads.
TEST(MeshSimplify, SoupGivesTheTrianglesOfTheMesh)
{
    std::vector<float> soup = MeshFixtures::Torus(40, 24);
    const std::vector<float> sheet = MeshFixtures::Sheet(9);
    for (size_t i = 0; i < sheet.size(); ++i) soup.push_back(sheet[i] + (i % 3 == 2 ? -0.0f : 5.0f));
    const float odd[] = {0, 0, 0, 1, 0, 0, 1, 0, 0,                    // two corners alike
                         0, 0, 0, 1, 0, 0, std::nanf(""), 1, 0,         // a NaN corner
                         -0.0f, 0, 7, 1, -0.0f, 7, 0, 1, 7};            // -0 meets +0 below
    soup.insert(soup.end(), std::begin(odd), std::end(odd));
    const float far[] = {0, 0, 7, 0, 1, 7, -1, 0, 7};
    soup.insert(soup.end(), std::begin(far), std::end(far));
    SetMaxThreads(3);
    for (const double fraction : {0.5, 0.1}) {
        SCOPED_TRACE(fraction);
        const Mesh m(soup.data(), int(soup.size()));
        std::vector<float> expected, got = soup;
        ASSERT_GT(m.Simplify(int(fraction * m.FaceCount()), &expected, nullptr), 0);
        std::vector<float> kept = {1, 2, 3};
        ASSERT_EQ(SimplifySoup(soup, fraction, &kept), int(expected.size()));
        EXPECT_EQ(kept, expected);
        ASSERT_EQ(SimplifySoup(&got, fraction), int(expected.size()));
        EXPECT_EQ(got, expected);
    }
    SetMaxThreads(0);
    // The kept form leaves a soup alone when no triangle would be the target, while the other
    // simplifies it to four.
    const std::vector<float> few(soup.begin(), soup.begin() + 9 * 9);
    std::vector<float> reduced = {1, 2, 3}, fewInPlace = few;
    EXPECT_EQ(SimplifySoup(few, 0.1, &reduced), 0);
    EXPECT_TRUE(reduced.empty());
    EXPECT_GT(SimplifySoup(&fewInPlace, 0.1), 0);
    std::vector<float> none(soup.begin(), soup.begin() + 9), nothing;
    none[3] = none[0], none[4] = none[1], none[5] = none[2];
    EXPECT_EQ(SimplifySoup(none, 0.5, &reduced), 0);
    EXPECT_TRUE(reduced.empty());
    EXPECT_EQ(SimplifySoup(&none, 0.5), 0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(SimplifySoup(&nothing, 0.5), 0);
}

// A closed surface cut in two and simplified piece by piece with the border kept: every vertex
// of a piece's border stays, so the two pieces still close the surface edge to edge.
TEST(MeshSimplify, PiecesKeepingTheirBorderCloseTheSurface)
{
    const std::vector<float> torus = MeshFixtures::Torus(60, 40);
    std::vector<float> halves[2];
    for (size_t t = 0; t + 9 <= torus.size(); t += 9) {
        const float cx = torus[t] + torus[t + 3] + torus[t + 6];
        halves[cx < 0 ? 0 : 1].insert(halves[cx < 0 ? 0 : 1].end(), torus.begin() + std::ptrdiff_t(t),
                                      torus.begin() + std::ptrdiff_t(t + 9));
    }
    std::vector<float> joined;
    for (const std::vector<float>& half : halves) {
        const Mesh cut(half.data(), int(half.size()));
        ASSERT_GT(OpenEdges(cut), 0);
        std::set<std::array<float, 3>> border;
        for (const auto& e : cut.edges)
            if (e.IsOpen())
                for (uint32_t v : {e.From(cut.faces), e.To(cut.faces)})
                    border.insert({cut.vertices[v].pos.x, cut.vertices[v].pos.y, cut.vertices[v].pos.z});
        std::vector<float> reduced;
        ASSERT_GT(SimplifySoupKeepingBorder(half, 0.2, &reduced), 0);
        EXPECT_LT(reduced.size(), half.size() / 3);
        const Mesh kept(reduced.data(), int(reduced.size()));
        EXPECT_EQ(OpenEdges(kept), OpenEdges(cut));
        size_t found = 0;
        for (const auto& vtx : kept.vertices) found += border.count({vtx.pos.x, vtx.pos.y, vtx.pos.z});
        EXPECT_EQ(found, border.size());
        joined.insert(joined.end(), reduced.begin(), reduced.end());
    }
    const Mesh whole(joined.data(), int(joined.size()));
    EXPECT_EQ(OpenEdges(whole), 0);
    // Without the border kept the pieces no longer meet.
    std::vector<float> loose;
    ASSERT_GT(SimplifySoup(halves[0], 0.2, &loose), 0);
    const Mesh free(loose.data(), int(loose.size()));
    EXPECT_LT(OpenEdges(free), OpenEdges(Mesh(halves[0].data(), int(halves[0].size()))));
}

// More positions than half the weld's first table: the table grows while the soup is read, and
// the numbers stay those of first appearance.
TEST(MeshSimplify, SoupWeldsPastItsFirstTable)
{
    std::vector<float> soup = MeshFixtures::Torus(40, 24);
    for (int k = 0; k < 700; ++k) {
        const float x = 10.0f + float(k % 30), y = float(k / 30);
        const float loose[] = {x, y, 0, x + 0.5f, y, 0, x, y + 0.5f, 0.25f};
        soup.insert(soup.end(), std::begin(loose), std::end(loose));
    }
    const Mesh m(soup.data(), int(soup.size()));
    std::vector<float> expected, kept;
    ASSERT_GT(m.Simplify(int(0.5 * m.FaceCount()), &expected, nullptr), 0);
    ASSERT_EQ(SimplifySoup(soup, 0.5, &kept), int(expected.size()));
    EXPECT_EQ(kept, expected);
}

TEST(MeshSimplify, CornersTakeTheNearestColour)
{
    std::vector<float> sphere = MeshFixtures::Sphere(20, 12);
    std::vector<SColor> colors;
    for (size_t i = 0; i < sphere.size(); i += 3) colors.push_back(sphere[i + 2] > 0 ? SColor(200, 0, 0) : SColor(0, 0, 200));
    Mesh m;
    ASSERT_TRUE(m.SetMesh(sphere.data(), int(sphere.size()), colors.data()));
    std::vector<float> out;
    std::vector<SColor> outColors;
    const int n = m.Simplify(100, &out, &outColors);
    ASSERT_GT(n, 0);
    ASSERT_EQ(outColors.size(), size_t(n / 3));
    for (size_t i = 0; i < outColors.size(); ++i) {
        const CPt3D<float> p(out[3 * i], out[3 * i + 1], out[3 * i + 2]);
        const auto* nearest = &m.vertices[0];
        for (const auto& v : m.vertices)
            if ((v.pos - p).NormSq() < (nearest->pos - p).NormSq()) nearest = &v;
        EXPECT_EQ(outColors[i], nearest->color);
    }
}

TEST(MeshSimplify, VerboseLineEveryFifthPass)
{
    Simplify::CSimplM s;
    const std::vector<float> sphere = MeshFixtures::Sphere(10, 6);
    const Mesh m(sphere.data(), int(sphere.size()));
    for (const auto& v : m.vertices) {
        Simplify::Vertex x;
        x.pos = Simplify::vec3f(v.pos.x, v.pos.y, v.pos.z);
        s.vertices.push_back(x);
    }
    for (const auto& f : m.faces) {
        Simplify::Tri tri;
        for (int j = 0; j < 3; ++j) tri.corner[j] = int(f.vtx[j]);
        s.triangles.push_back(tri);
    }
    testing::internal::CaptureStdout();
    s.simplify_mesh(4, 7.0, true);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text.rfind("iteration 0 - triangles 100 threshold 2.187e-06\n", 0), 0u) << text;
    EXPECT_NE(text.find("iteration 5 - triangles "), std::string::npos);
    EXPECT_EQ(text.find("iteration 1 "), std::string::npos);
}

namespace {

// FNV-1a over the bits of the coordinates, in output order.
unsigned long long SoupBitsHash(const std::vector<float>& t)
{
    unsigned long long h = 1469598103934665603ull;
    for (float v : t) {
        unsigned bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int k = 0; k < 4; ++k) h = (h ^ ((bits >> (8 * k)) & 0xffu)) * 0x100000001b3ull;
    }
    return h;
}

// The UV sphere with every vertex moved along its ray by up to 2%, by an amount fixed by the
// vertex's position (corners that coincide move alike).
std::vector<float> BumpySphere()
{
    std::vector<float> t = MeshFixtures::Sphere(48, 32);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const float x = t[i], y = t[i + 1], z = t[i + 2];
        const unsigned k = unsigned(std::lround((x * 7.0f + y * 13.0f + z * 29.0f) * 1000.0f)) * 2654435761u;
        const float s = 1.0f + 0.04f * (float(k >> 22) / 1024.0f - 0.5f);
        t[i] = x * s;
        t[i + 1] = y * s;
        t[i + 2] = z * s;
    }
    return t;
}

// The open sheet lifted into gentle waves.
std::vector<float> WavySheet()
{
    std::vector<float> t = MeshFixtures::Sheet(40);
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        t[i + 2] = float(0.5 * std::sin(t[i] * 0.35) * std::cos(t[i + 1] * 0.25));
    return t;
}

}  // namespace

// The exact output (corner coordinates in order) of fixed inputs, recorded from the plain
// implementation: a change of speed must not change a single bit of the result.
TEST(MeshSimplify, OutputIsPinnedBitForBit)
{
    struct Case {
        const char* name;
        std::vector<float> soup;
        double fraction;
        int floats;
        unsigned long long hash;
    };
    const Case cases[] = {
        {"bumpy sphere to a third", BumpySphere(), 0.3, 8028, 0x032762cc9cd01465ull},
        {"bumpy sphere to a twentieth", BumpySphere(), 0.05, 1332, 0x5df7e805afe3ad87ull},
        {"torus to a tenth", MeshFixtures::Torus(40, 24), 0.1, 1728, 0x9613deec5d96ace6ull},
        {"wavy sheet to a fifth", WavySheet(), 0.2, 5751, 0x014663ebbc3882c7ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh m(c.soup.data(), int(c.soup.size()));
        std::vector<float> out;
        const int n = m.Simplify(int(c.fraction * m.FaceCount()), &out, nullptr);
        EXPECT_EQ(n, c.floats);
        EXPECT_EQ(SoupBitsHash(out), c.hash) << std::hex << SoupBitsHash(out);
    }
}

namespace {

// The fold test as first written, with its square roots and divisions: a corner landing on p, the
// two free corners seen from p within acos 0.999 of each other, or a new unit normal below 0.2
// along the old one.
bool PlainFolds(const Simplify::vec3f& p, const Simplify::vec3f& a, const Simplify::vec3f& b,
                const Simplify::vec3f& was)
{
    const auto unit = [](const Simplify::vec3f& v, Simplify::vec3f* u) {
        const double len = v.length();
        if (!(len > 0) || !std::isfinite(len)) return false;
        *u = v * (1 / len);
        return true;
    };
    Simplify::vec3f d1, d2, n;
    if (!unit(a - p, &d1) || !unit(b - p, &d2) || std::fabs(d1.dot(d2)) > 0.999) return true;
    return !unit(d1.cross(d2), &n) || n.dot(was) < 0.2;
}

}  // namespace

// flipped decides most triangles without square roots; right at its two thresholds it must still
// give the plain test's verdict, bit for bit of the position.
TEST(MeshSimplify, FoldTestAgreesAtItsThresholds)
{
    // Triangle 0 turns about corner 0 at the origin; triangle 1 lends flipped a vertex it lacks.
    const Simplify::vec3f corner[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
    Simplify::CSimplM s;
    for (const auto& c : corner) {
        Simplify::Vertex v;
        v.pos = c;
        s.vertices.push_back(v);
    }
    for (int t = 0; t < 2; ++t) {
        Simplify::Tri tri;
        for (int j = 0; j < 3; ++j) tri.corner[j] = 3 * t + j;
        s.triangles.push_back(tri);
    }
    s.update_mesh(0);
    const Simplify::vec3f was = s.normals[0];
    ASSERT_EQ(was.z, 1);
    // Corner 0 moved up the z axis tilts the normal to 0.2 along the old one at z = sqrt(12);
    // moved out along (-1, -1, 0) it narrows the angle at p to acos 0.999 near 21.85.
    struct Case {
        const char* name;
        Simplify::vec3f (*at)(double);
        double lo, hi;
    };
    const Case cases[] = {
        {"tilted to 0.2", [](double z) { return Simplify::vec3f(0, 0, z); }, 3, 4},
        {"narrowed to 0.999", [](double x) { return Simplify::vec3f(-x, -x, 0); }, 20, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plain = [&](double t) { return PlainFolds(c.at(t), corner[1], corner[2], was); };
        double lo = c.lo, hi = c.hi;
        ASSERT_NE(plain(lo), plain(hi));
        while (std::nextafter(lo, hi) < hi) {
            const double mid = lo + (hi - lo) / 2;
            (plain(mid) == plain(lo) ? lo : hi) = mid;
        }
        // Every double within 4000 steps of the switch, on both sides.
        double t = lo;
        for (int k = 0; k < 4000; ++k) t = std::nextafter(t, 0.0);
        for (int k = 0; k < 8000; ++k, t = std::nextafter(t, 100.0)) {
            std::vector<int> del(1, 7);
            const bool folds = s.flipped(c.at(t), 3, s.vertices[0], del);
            ASSERT_EQ(folds, plain(t)) << t;
            if (!folds) {
                ASSERT_EQ(del[0], 0);
            }
        }
    }
}

// A collapse forms the sides at its vertex four at a time in vector lanes; each cost must be
// calculate_error's to the bit, also where calculate_error falls back to the ends (a singular
// form, both ends on the border, an optimum out of range), and for any count of sides.
TEST(MeshSimplify, SideCostsAreCalculateErrorsBitForBit)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    Simplify::CSimplM s;
    constexpr int kVertices = 64;
    for (int i = 0; i < kVertices; ++i) {
        Simplify::Vertex v;
        v.pos = Simplify::vec3f(10 * u(rng), 10 * u(rng), 10 * u(rng));
        v.onBorder = i % 5 == 0;
        s.vertices.push_back(v);
        // A sum of a few planes through points near the vertex; every seventh form is a single
        // plane or none at all, which no side sum can invert alone.
        Simplify::SymetricMatrix q;
        const int planes = i % 7 == 0 ? i % 2 : 3 + int(rng() % 4);
        for (int k = 0; k < planes; ++k) {
            Simplify::vec3f n(u(rng), u(rng), u(rng));
            n = n * (1 / n.length());
            q += Simplify::SymetricMatrix(n.x, n.y, n.z, -n.dot(v.pos + Simplify::vec3f(u(rng), u(rng), u(rng))));
        }
        s.quadrics.push_back(q);
    }
    // A plane so weighted that the cost at the optimum overflows, and one whose form does.
    s.quadrics[8] += Simplify::SymetricMatrix(1e150, 0, 0, 1e154);
    s.quadrics[9] = Simplify::SymetricMatrix(1e155, 2e155, 3e155, 1e160);
    std::vector<int> others(kVertices);
    for (int i = 0; i < kVertices; ++i) others[size_t(i)] = i;
    for (const Testing::FastPathMode& mode : Testing::kFastPathModes) {
        const Testing::FastPathModeGuard guard(mode);
        SCOPED_TRACE(mode.baseline);
        for (int i0 = 0; i0 < kVertices; ++i0) {
            std::shuffle(others.begin(), others.end(), rng);
            const size_t n = 1 + rng() % 9;
            std::vector<double> costs(n);
            s.side_costs(i0, others.data(), n, costs.data());
            for (size_t k = 0; k < n; ++k) {
                Simplify::vec3f p;
                const double expected = s.calculate_error(i0, others[k], p);
                ASSERT_EQ(std::memcmp(&costs[k], &expected, sizeof expected), 0)
                    << i0 << " " << others[k] << ": " << costs[k] << " " << expected;
            }
        }
    }
}
