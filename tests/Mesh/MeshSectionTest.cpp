#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;
using Pt = CPt3D<float>;
using Contours = std::vector<std::vector<Pt>>;

namespace {

CPt3D<double> Newell(const std::vector<Pt>& q)
{
    CPt3D<double> n;
    for (size_t i = 0; i < q.size(); ++i) {
        const Pt& a = q[(i + q.size() - 1) % q.size()];
        const Pt& c = q[i];
        n.x += double(a.y - c.y) * (a.z + c.z);
        n.y += double(a.z - c.z) * (a.x + c.x);
        n.z += double(a.x - c.x) * (a.y + c.y);
    }
    return n;
}

// Every point lies on the plane and on the edge record and face named for it.
void CheckIndices(const CMesh<float>& m, const Contours& c, const std::vector<std::vector<int>>& e,
                  const std::vector<std::vector<int>>& f, float z)
{
    ASSERT_EQ(c.size(), e.size());
    ASSERT_EQ(c.size(), f.size());
    for (size_t k = 0; k < c.size(); ++k) {
        ASSERT_EQ(e[k].size(), c[k].size());
        ASSERT_EQ(f[k].size() + 1, c[k].size());
        for (size_t j = 0; j < c[k].size(); ++j) {
            EXPECT_NEAR(c[k][j].z, z, 1e-6);
            const auto& rec = m.edges[size_t(e[k][j])];
            const CPt3D<float>& from = m.vertices[rec.From(m.faces)].pos;
            const CPt3D<float>& to = m.vertices[rec.To(m.faces)].pos;
            const double along = Distance(from, c[k][j]) + Distance(c[k][j], to);
            EXPECT_NEAR(along, Distance(from, to), 1e-5);
        }
        for (size_t j = 0; j < f[k].size(); ++j) {
            const uint32_t face = uint32_t(f[k][j]);
            const auto& rec = m.edges[size_t(e[k][j + 1])];
            EXPECT_TRUE(rec.Face() == face || rec.adjFace == face);
        }
    }
}

}  // namespace

TEST(MeshSection, SegmentPlaneCodes)
{
    const Pt n(0, 0, 1), p(0, 0, 0);
    struct Case { Pt a, b; int code; Pt x; };
    const Case cases[] = {
        {{0, 0, -1}, {0, 0, 1}, 1, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 1}, 3, {0, 0, 0}}, {{2, 3, 1}, {2, 3, 0}, 5, {2, 3, 0}},
        {{1, 0, 0}, {2, 0, 0}, -1, {9, 9, 9}}, {{0, 0, 1}, {0, 0, 2}, 0, {9, 9, 9}}, {{1, 1, 1}, {1, 1, 1}, -2, {9, 9, 9}},
        {{0, 0, -1}, {4, 0, 3}, 1, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Pt x(9, 9, 9);
        const Pt seg[2] = {c.a, c.b};
        EXPECT_EQ(IntsecSegPl(seg, n, p, &x), c.code);
        EXPECT_EQ(x, c.x);
    }
    Pt x(9, 9, 9);
    const Pt seg[2] = {{0, 0, -1}, {0, 0, 1}};
    EXPECT_EQ(IntsecSegPl(seg, Pt(0, 0, 0), p, &x), -2);
    EXPECT_EQ(IntsecLnPl(Pt(1, 0, 0), Pt(0, 0, 0), n, p, &x), -1);
    EXPECT_EQ(IntsecLnPl(Pt(1, 0, 0), Pt(0, 0, 1), n, p, &x), 0);
    const CPt3D<double> segd[2] = {{0, 0, -1}, {0, 0, 1}};
    CPt3D<double> xd;
    EXPECT_EQ(IntsecSegPl(segd, CPt3D<double>(0, 0, 1), CPt3D<double>(), &xd), 1);
    EXPECT_EQ(xd, CPt3D<double>(0, 0, 0));
}

TEST(MeshSection, CubeSliceIsOneClosedContourOfNinePoints)
{
    const std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 1, 1, 1);
    CMesh<float> m(cube.data(), int(cube.size()));
    Contours c;
    std::vector<std::vector<int>> e, f;
    ASSERT_EQ(m.IntsecPlane(Pt(0, 0, 1), Pt(0, 0, 0.5f), &c, &e, &f), 1);
    ASSERT_EQ(c[0].size(), 9u);
    EXPECT_EQ(c[0].front(), c[0].back());
    CheckIndices(m, c, e, f, 0.5f);
    // The four vertical edges are crossed.
    int corners = 0;
    for (const Pt& q : c[0]) corners += (q.x == 0 || q.x == 1) && (q.y == 0 || q.y == 1);
    EXPECT_EQ(corners, 5);   // four corners, one of them repeated as the closing point

    // The double instance traces the same section.
    std::vector<double> cubed(cube.begin(), cube.end());
    CMesh<double> d(cubed.data(), int(cubed.size()));
    std::vector<std::vector<CPt3D<double>>> cd;
    ASSERT_EQ(d.IntsecPlane(CPt3D<double>(0, 0, 1), CPt3D<double>(0, 0, 0.5), &cd, nullptr, nullptr), 1);
    EXPECT_EQ(cd[0].size(), 9u);
}

TEST(MeshSection, OpenSheetGivesAnOpenContour)
{
    const std::vector<float> sheet = MeshFixtures::Sheet(3, true);   // in the plane y = 0
    CMesh<float> m(sheet.data(), int(sheet.size()));
    Contours c;
    ASSERT_EQ(m.IntsecPlane(Pt(1, 0, 0), Pt(0.5f, 0, 0), &c, nullptr, nullptr), 1);
    ASSERT_GE(c[0].size(), 2u);
    EXPECT_NE(c[0].front(), c[0].back());
    const float lo = std::min(c[0].front().z, c[0].back().z), hi = std::max(c[0].front().z, c[0].back().z);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 3);
    for (const Pt& q : c[0]) EXPECT_EQ(q.x, 0.5f);
}

TEST(MeshSection, SeparatePartsTurnTheSameWay)
{
    std::vector<float> two = MeshFixtures::Box(0, 0, 0, 1, 1, 1);
    const std::vector<float> second = MeshFixtures::Reversed(MeshFixtures::Box(3, 0, 0, 4, 2, 1));
    two.insert(two.end(), second.begin(), second.end());
    CMesh<float> m(two.data(), int(two.size()));
    Contours c;
    ASSERT_EQ(m.IntsecPlane(Pt(0, 0, 1), Pt(0, 0, 0.25f), &c, nullptr, nullptr), 2);
    for (const auto& q : c) EXPECT_EQ(q.front(), q.back());
    EXPECT_GT(Newell(c[0]).z * Newell(c[1]).z, 0);

    // A torus cut through its axis plane: two circles each side, all turning alike.
    const std::vector<float> torus = MeshFixtures::Torus(24, 12);
    CMesh<float> t(torus.data(), int(torus.size()));
    std::vector<std::vector<int>> e, f;
    ASSERT_EQ(t.IntsecPlane(Pt(0, 0, 1), Pt(0, 0, 0.1f), &c, &e, &f), 2);
    CheckIndices(t, c, e, f, 0.1f);
    EXPECT_GT(Newell(c[0]).z * Newell(c[1]).z, 0);
    for (const auto& q : c) EXPECT_EQ(q.front(), q.back());
    // Through a row of vertices: the points are the vertices themselves.
    ASSERT_EQ(t.IntsecPlane(Pt(0, 0, 1), Pt(0, 0, 0), &c, &e, &f), 2);
    // The outer circle runs exactly through its 24 vertices (the inner one lies a rounding
    // error off the plane and is crossed between them).
    for (const auto& q : c) {
        EXPECT_EQ(q.front(), q.back());
        if (std::fabs(q[0].x) + std::fabs(q[0].y) > 3.5f) {
            EXPECT_EQ(q.size(), 25u);
        }
    }
    CMesh<float> empty;
    EXPECT_EQ(empty.IntsecPlane(Pt(0, 0, 1), Pt(), &c, &e, &f), 0);
    EXPECT_TRUE(c.empty());
}

TEST(MeshSection, ResampleAndRegularPoints)
{
    const Pt line[] = {{0, 0, 0}, {10, 0, 0}};
    std::vector<Pt> out;
    EXPECT_EQ(ResamplePolyline(line, 2, false, 3, &out), 4);
    EXPECT_EQ(out, (std::vector<Pt>{{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}}));
    EXPECT_EQ(ResamplePolyline(line, 2, false, 20, &out), 1);
    EXPECT_EQ(out[0], Pt(5, 0, 0));
    EXPECT_EQ(ResamplePolyline(line, 2, true, 5, &out), 5);   // 20 long when closed: back at the start
    EXPECT_EQ(ResamplePolyline(line, 2, false, 0, &out), 0);
    EXPECT_EQ(ResamplePolyline(line, 2, false, -1, &out), 0);
    const float inf = std::numeric_limits<float>::infinity();
    const Pt endless[] = {{0, 0, 0}, {inf, 0, 0}};
    EXPECT_EQ(ResamplePolyline(endless, 2, false, 3, &out), 0);
    EXPECT_TRUE(out.empty());

    const std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 4, 4, 4);
    CMesh<float> m(cube.data(), int(cube.size()));
    std::vector<Pt> pts;
    const int n = m.GetRegPtc(1, &pts);
    EXPECT_EQ(n, int(pts.size()));
    EXPECT_EQ(n, 4 * 17);   // four slices, 16 points round each and the repeated closing point
    for (const Pt& q : pts) EXPECT_TRUE(q.z > 0 && q.z < 4);
    const std::vector<float> flat = MeshFixtures::Box(0, 0, 0, 4, 4, 0.1f);
    CMesh<float> thin(flat.data(), int(flat.size()));
    EXPECT_EQ(thin.GetRegPtc(1, &pts), 0);
    EXPECT_EQ(m.GetRegPtc(0, &pts), 0);
    // A corner at infinite height (a binary STL can hold one): no slices, instead of endless ones.
    std::vector<float> tall = cube;
    for (size_t i = 0; i < tall.size(); i += 3)
        if (tall[i] == 4 && tall[i + 1] == 4 && tall[i + 2] == 4) tall[i + 2] = inf;
    CMesh<float> spike(tall.data(), int(tall.size()));
    ASSERT_EQ(spike.BoundingCube().z1, inf);
    EXPECT_EQ(spike.GetRegPtc(1, &pts), 0);
    EXPECT_TRUE(pts.empty());
}

TEST(MeshSection, RegularPointsMatchSlicingEveryEdge)
{
    // A tilted torus, whose edges cross the slices at every angle, and a box with long vertical
    // edges spanning many slices: the per-slice edge lists give the points of the plain section
    // through every edge, in the same order.
    std::vector<float> torus = MeshFixtures::Torus(37, 23, 3, 1.2);
    for (size_t i = 0; i + 2 < torus.size(); i += 3) {
        const float y = torus[i + 1], z = torus[i + 2];
        torus[i + 1] = float(0.8 * y - 0.6 * z);
        torus[i + 2] = float(0.6 * y + 0.8 * z);
    }
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0.1f, 3, 2, 5.1f);
    const std::vector<float>* soups[] = {&torus, &box};
    for (const std::vector<float>* soup : soups) {
        CMesh<float> m(soup->data(), int(soup->size()));
        for (float step : {0.25f, 0.5f, 1.0f}) {
            SCOPED_TRACE(step);
            std::vector<Pt> expected, sampled;
            Contours contours;
            const float d = step / 10;
            for (float z = m.BoundingCube().z0 + d; z <= m.BoundingCube().z1 - d; z += step) {
                m.IntsecPlane(Pt(0, 0, 1), Pt(0, 0, z), &contours, nullptr, nullptr);
                for (const auto& c : contours) {
                    ResamplePolyline(c.data(), int(c.size()), true, double(step), &sampled);
                    expected.insert(expected.end(), sampled.begin(), sampled.end());
                }
            }
            std::vector<Pt> pts;
            EXPECT_EQ(m.GetRegPtc(step, &pts), int(expected.size()));
            EXPECT_EQ(pts, expected);
            EXPECT_GT(pts.size(), 10u);
        }
    }
}

// A section turned by its faces: the outline of an outward shell runs counter-clockwise about the
// plane's normal and a cavity's wall (wound inward) clockwise, along each axis and either way
// the normal points; a closed walk over a face and its copy wound the other way (as long each
// way) is emptied, with its face list.
TEST(MeshSection, TurnSectionByFacesFollowsTheWinding)
{
    std::vector<float> t = MeshFixtures::Box(0, 0, 0, 30, 30, 30);
    std::vector<float> cavity = MeshFixtures::Box(10, 10, 10, 20, 20, 20);
    for (size_t k = 0; k < cavity.size(); k += 9)
        std::swap_ranges(cavity.begin() + std::ptrdiff_t(k + 3), cavity.begin() + std::ptrdiff_t(k + 6),
                         cavity.begin() + std::ptrdiff_t(k + 6));
    t.insert(t.end(), cavity.begin(), cavity.end());
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(t.data(), int(t.size()), nullptr));
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(std::to_string(axis) + (sign > 0 ? " +" : " -"));
            Pt n(0, 0, 0);
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
            Contours contours;
            std::vector<std::vector<int>> faces;
            ASSERT_EQ(mesh.IntsecPlane(n, Pt(15, 15, 15), &contours, nullptr, &faces), 2);
            mesh.TurnSectionByFaces(n, &contours, &faces);
            ASSERT_EQ(contours.size(), 2u);
            for (size_t c = 0; c < contours.size(); ++c) {
                // Newell's normal: twice the area about the axis, its sign the turning.
                double turn = 0;
                const std::vector<Pt>& q = contours[c];
                for (size_t i = 0; i + 1 < q.size(); ++i) {
                    const Pt a = q[i] - Pt(15, 15, 15), b = q[i + 1] - Pt(15, 15, 15);
                    const double cx = double(a.y) * b.z - double(a.z) * b.y, cy = double(a.z) * b.x - double(a.x) * b.z,
                                 cz = double(a.x) * b.y - double(a.y) * b.x;
                    turn += cx * n.x + cy * n.y + cz * n.z;
                }
                const bool outer = std::fabs(turn) > 2 * 2 * 100 + 1;   // 900 against 100, twice
                EXPECT_EQ(turn > 0, outer) << c;
                EXPECT_EQ(faces[c].size() + 1, q.size());
            }
        }
    // A panel whose faces come twice, wound alike: its section walks out over one copy and back
    // over the other.
    const std::vector<float> panel = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 0, 10, 0, 10, 0, 0, 10,
                                      0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 0, 10, 0, 10, 0, 0, 10};
    CMesh<float> sheet;
    ASSERT_TRUE(sheet.SetMesh(panel.data(), int(panel.size()), nullptr));
    Contours contours;
    std::vector<std::vector<int>> faces;
    sheet.IntsecPlane(Pt(0, 0, 1), Pt(0, 0, 5), &contours, nullptr, &faces);
    auto closedOnes = [&contours]() {
        int n = 0;
        for (const std::vector<Pt>& c : contours)
            n += c.size() > 2 && c.front() == c.back() ? 1 : 0;
        return n;
    };
    ASSERT_GE(closedOnes(), 1);
    sheet.TurnSectionByFaces(Pt(0, 0, 1), &contours, &faces);
    EXPECT_EQ(closedOnes(), 0);
    for (size_t c = 0; c < contours.size(); ++c)
        EXPECT_EQ(faces[c].empty(), contours[c].empty()) << c;
}
