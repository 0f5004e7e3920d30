#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CutFixtures.h"
#include "CutShapes.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/PlaneSplit.h"
#include "SolidAudit.h"

using namespace QOR;
using namespace CutFixtures;
using MeshFixtures::Reversed;
using MeshFixtures::Sphere;

namespace {

int FaceSum(const std::vector<CMesh<float>>& pieces)
{
    int n = 0;
    for (const auto& p : pieces) n += p.FaceCount();
    return n;
}

// Inside, outside, on a face, an edge and a corner of a 2-unit cube, in T coordinates.
template <class T>
void CheckPointInSoupCodes()
{
    const std::vector<float> soup = MeshFixtures::Box(0, 0, 0, 2, 2, 2);
    const std::vector<T> cube(soup.begin(), soup.end());
    const CCube<T> box(0, 0, 0, 2, 2, 2);
    struct Case { CPt3D<T> p; int code; };
    const Case cases[] = {{{1, 1, 1}, 1}, {{T(0.3f), T(1.7f), T(0.9f)}, 1}, {{3, 1, 1}, 0},
                          {{T(1.5f), T(0.3f), 0}, 2}, {{1, 1, 0}, 3}, {{0, 0, 0}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
        EXPECT_EQ(PointInSoup(cube.data(), int(cube.size()), box, c.p), c.code);
    }
}

}  // namespace

TEST(MeshSeparate, NestedShellsFollowTheFlag)
{
    // A hollow ball: outer shell and the reversed wall of its cavity.
    const std::vector<float> hollow = Joined(Sphere(12, 8, 2), Reversed(Sphere(12, 8, 1)));
    const CMesh<float> m = MeshOf(hollow);
    std::vector<CMesh<float>> pieces;
    EXPECT_EQ(Separate(m, &pieces, true), 2);
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_EQ(Separate(m, &pieces, false), 1);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].FaceCount(), m.FaceCount());
    EXPECT_TRUE(Closed(pieces[0]));

    // A ball floating in the cavity is a piece again.
    const CMesh<float> withBall = MeshOf(Joined(Joined(Sphere(12, 8, 3), Reversed(Sphere(12, 8, 2))), Sphere(8, 6, 1)));
    EXPECT_EQ(Separate(withBall, &pieces, false), 2);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(FaceSum(pieces), withBall.FaceCount());
    EXPECT_EQ(pieces[1].FaceCount(), Sphere(8, 6, 1).size() / 9);
}

TEST(MeshSeparate, KeepsEveryComponentAndConnector)
{
    // The small ball lies inside the second ball but outside the first one that holds that ball:
    // its container is not at depth 0, yet it must not be lost.
    const std::vector<float> big = Sphere(12, 8, 2);
    const std::vector<float> mid = Shifted(Sphere(12, 8, 1), 0, 0, 1.5f);
    const std::vector<float> tiny = Shifted(Sphere(6, 4, 0.2), 0, 0, 2.3f);
    CMesh<float> m = MeshOf(Joined(Joined(big, mid), tiny));
    m.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_CIRCLE, 2.0f, 0.5, 0.1f, 0.05f, 0);
    std::vector<CMesh<float>> pieces;
    const int n = Separate(m, &pieces, false);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(FaceSum(pieces), m.FaceCount());
    for (const auto& p : pieces) {
        EXPECT_EQ(p.connType, CONNECTOR_TERRACE_PLUG);
        EXPECT_EQ(p.connCount, 1);
        EXPECT_FLOAT_EQ(p.connSize, 2.0f);
    }
    // One component, an empty mesh.
    EXPECT_EQ(Separate(MeshOf(big), &pieces, true), 1);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(Separate(CMesh<float>(), &pieces, true), 0);
}

TEST(MeshSeparate, SoupsInFaceOrderWithColours)
{
    CMesh<float> m = MeshOf(Joined(MeshFixtures::Tetrahedron(), Shifted(MeshFixtures::Tetrahedron(), 5, 0, 0)));
    std::vector<SColor> colors(size_t(m.VertexCount()));
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = SColor(10, 20, (unsigned char)(i));
    m.SetVtxColor(colors.data(), int(colors.size()));
    std::vector<std::vector<float>> soups;
    std::vector<std::vector<SColor>> cols;
    ASSERT_EQ(Separate(m, &soups, &cols), 2);
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(soups[0].size(), 36u);
    EXPECT_EQ(cols[0].size(), 12u);
    EXPECT_LT(soups[0][0], 2.0f);   // the first face's component comes first
    EXPECT_GE(soups[1][0], 5.0f);
}

TEST(MeshSeparate, PointInSoupCodes)
{
    CheckPointInSoupCodes<float>();
    const std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 2, 2, 2);
    const CCube<float> box(0, 0, 0, 2, 2, 2);
    EXPECT_EQ(PointInSoup(cube.data(), 8, box, CPt3D<float>(1, 1, 1)), 0);
}

TEST(MeshSeparate, RepairClosesHolesOfAnOpenCube)
{
    std::vector<float> open = MeshFixtures::Box(0, 0, 0, 1, 2, 3);
    open.erase(open.begin(), open.begin() + 18);   // one side of the box (two triangles) removed
    CMesh<float> m = MeshOf(open);
    ASSERT_FALSE(Closed(m));
    std::vector<SColor> colors(size_t(m.VertexCount()), SColor(200, 100, 50));
    colors[0] = SColor(1, 2, 3);
    const CPt3D<float> first = m.vertices[0].pos;
    m.SetVtxColor(colors.data(), int(colors.size()));
    EXPECT_EQ(Repair(&m), 1);
    EXPECT_TRUE(Closed(m));
    EXPECT_NEAR(m.Volume(), 6.0, 1e-5);
    EXPECT_EQ(m.FaceCount(), 12);
    ASSERT_TRUE(m.HasColor());
    for (const auto& v : m.vertices) {
        if (v.pos == first) EXPECT_EQ(v.color, SColor(1, 2, 3));
        else EXPECT_EQ(v.color, SColor(200, 100, 50));
    }
    // A closed mesh is left alone.
    EXPECT_EQ(Repair(&m), 0);

    // One triangular hole: one patch triangle wound against the hole's sides, so the volume is
    // the tetrahedron's.
    std::vector<float> tet = MeshFixtures::Tetrahedron();
    tet.resize(27);
    CMesh<float> t = MeshOf(tet);
    EXPECT_EQ(Repair(&t), 1);
    EXPECT_EQ(t.FaceCount(), 4);
    EXPECT_TRUE(Closed(t));
    EXPECT_NEAR(t.Volume(), 1.0 / 6.0, 1e-6);
}

namespace {

solid_audit::SAudit MeshAudit(const CMesh<float>& m)
{
    std::vector<float> soup;
    m.GetCoord(&soup, nullptr);
    return solid_audit::Audit(soup);
}

}  // namespace

// The result tells the truth: 1 only when the mesh is closed afterwards. Holes beside edges of
// several faces, holes that meet at a vertex and a loose face on an edge of three faces are
// filled or mended; what no patch can pair (an edge two solids share, a face turned the wrong
// way) keeps the answer 2.
TEST(MeshSeparate, RepairTellsTheTruthBesideEdgesOfSeveralFaces)
{
    using CutShapes::OnPlane;
    using CutShapes::Without;
    const std::vector<float> a = MeshFixtures::Box(0, 0, 0, 1, 1, 1), b = MeshFixtures::Box(1, 1, 0, 2, 2, 1);
    // The two boxes share the edge x = y = 1; the first misses its top, the second its side at
    // x = 1, which holds that edge.
    const std::vector<float> sharing =
        Joined(Without(a, [](const float* t) { return OnPlane(t, 2, 1); }), Without(b, [](const float* t) { return OnPlane(t, 0, 1); }));
    // A closed box with a face standing loose on one of its edges, and its top missing.
    std::vector<float> fin = Without(a, [](const float* t) { return OnPlane(t, 2, 1); });
    fin.insert(fin.end(), {0, 0, 0, 1, 0, 0, 0.5f, -1, 0.5f});
    // Two holes in the top of a box of 2 x 2 quads a face that meet only at its middle.
    const std::vector<float> twoHoles = Without(CutShapes::GridBox(0, 0, 0, 1, 1, 1, 2), [](const float* t) {
        bool low = true, high = true;
        for (int k = 0; k < 3; ++k) {
            low = low && t[3 * k] <= 0.5f && t[3 * k + 1] <= 0.5f;
            high = high && t[3 * k] >= 0.5f && t[3 * k + 1] >= 0.5f;
        }
        return OnPlane(t, 2, 1) && (low || high);
    });
    // A face turned the wrong way: no hole, not closed.
    std::vector<float> turned = a;
    std::swap_ranges(turned.begin() + 3, turned.begin() + 6, turned.begin() + 6);
    struct Case {
        const char* what;
        std::vector<float> soup;
        int result;
        double volume;
        bool closed;
    };
    const Case cases[] = {
        {"holes beside an edge two boxes share", sharing, 2, 2.0, false},
        {"a loose face and a hole", fin, 1, 1.0, true},
        {"two holes that meet at a corner", twoHoles, 1, 1.0, true},
        {"a face turned over", turned, 2, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMesh<float> m = MeshOf(c.soup);
        const size_t faces = m.faces.size();
        EXPECT_EQ(Repair(&m), c.result);
        const solid_audit::SAudit after = MeshAudit(m);
        EXPECT_EQ(SurfaceClosed(m), c.closed);
        EXPECT_EQ(after.Closed() && after.Clean(), c.closed) << after.Describe();
        if (c.volume > 0) {
            // Every side is run once each way but on an edge of four faces.
            EXPECT_EQ(after.unbalanced, 0u) << after.Describe();
            EXPECT_NEAR(m.Volume(), c.volume, 1e-5);
        } else {
            EXPECT_EQ(m.faces.size(), faces);
        }
    }
}

namespace {

// An open height field of n x n unit squares whose rim lies at z = rim, normals up: a dome of the
// given height, or with wave a field that rises by it on one half and falls on the other (for an
// even n through a row of its vertices in the rim's plane).
std::vector<float> HeightField(int n, float rim, float height, bool wave)
{
    std::vector<float> t;
    auto put = [&](int i, int j) {
        const double u = double(i) / n, v = double(j) / n, pi = 3.141592653589793;
        const double z = !wave ? 16 * u * (1 - u) * v * (1 - v) : 2 * i == n ? 0 : std::sin(2 * pi * u) * std::sin(pi * v);
        t.insert(t.end(), {float(i), float(j), float(rim + height * z)});
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            put(i, j); put(i + 1, j); put(i + 1, j + 1);
            put(i, j); put(i + 1, j + 1); put(i, j + 1);
        }
    return t;
}

}  // namespace

// A patch that would pass through the surface of its own shell is not added: the rim of a
// height field that rises and falls about it stays open and the answer is 2, with the mesh as it
// was; the rim of a dome is closed flat beneath it. Another shell passing through a patch (parts
// of a model pushed into each other) does not keep the hole open.
TEST(MeshSeparate, RepairLeavesHolesWhosePatchWouldCrossTheSurface)
{
    // A box without its top, and a closed plate standing through the plane of the opening.
    const std::vector<float> openBox = CutShapes::Without(MeshFixtures::Box(0, 0, 0, 4, 4, 4),
                                                          [](const float* t) { return CutShapes::OnPlane(t, 2, 4); });
    const std::vector<float> throughTop = Joined(openBox, MeshFixtures::Box(1, 1, 3, 3, 1.5f, 5));
    struct Case {
        const char* what;
        std::vector<float> soup;
        int result;
        double volume;   // after a repair that closed the mesh
    };
    const Case cases[] = {
        {"a field that rises and falls about its rim through rows of its vertices", HeightField(20, 10, 6, true), 2, 0},
        {"a field a hair above and below its rim", HeightField(9, 0, 1e-3f, true), 2, 0},
        {"a dome over its rim", HeightField(8, 0, 2, false), 1, 0},
        {"an open box with a plate through its opening", throughTop, 1, 64 + 2 * 0.5 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMesh<float> m = MeshOf(c.soup);
        const std::vector<float> before = c.soup;
        EXPECT_EQ(Repair(&m), c.result);
        if (c.result == 2) {
            std::vector<float> after;
            m.GetCoord(&after, nullptr);
            EXPECT_EQ(after.size(), before.size());
            EXPECT_FALSE(SurfaceClosed(m));
            continue;
        }
        EXPECT_TRUE(SurfaceClosed(m));
        if (c.volume > 0) {
            EXPECT_NEAR(m.Volume(), c.volume, 1e-4);
        } else {
            EXPECT_GT(m.Volume(), 0);
        }
    }
}

// Before a cut: closed shells of no volume go (two faces back to back, a sheet drawn double-sided,
// whatever faces they touch), closed shells wound inward that are no cavity's wall are turned
// round; open sheets, thin real walls and cavities stay as they are.
TEST(MeshSeparate, ShellsForCutLeaveOutFlatShellsAndTurnInsideOutOnes)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 10, 10, 10);
    const std::vector<float> fin = {12, 0, 0, 14, 0, 0, 12, 0, 3, 12, 0, 0, 12, 0, 3, 14, 0, 0};
    const std::vector<float> sheet = Shifted(MeshFixtures::Sheet(2), 12, 0, 5);
    const std::vector<float> doubled = Joined(sheet, Reversed(sheet));
    struct Case {
        const char* what;
        std::vector<float> soup;
        int flat, turned;
        size_t faces;   // of the changed mesh, 0 when nothing changes
    };
    const Case cases[] = {
        {"a fin of two faces back to back", Joined(box, fin), 1, 0, 12},
        {"a sheet drawn double-sided", Joined(box, doubled), 1, 0, 12},
        {"only a fin", fin, 1, 0, 0},
        {"an open sheet", Joined(box, sheet), 0, 0, 0},
        {"a plate a hundredth thick", Joined(box, MeshFixtures::Box(12, 0, 0, 22, 10, 0.01f)), 0, 0, 0},
        {"a box turned inside out", Joined(box, Reversed(MeshFixtures::Box(12, 0, 0, 14, 2, 2))), 0, 1, 24},
        {"a cavity", Joined(box, Reversed(MeshFixtures::Box(2, 2, 2, 4, 4, 4))), 0, 0, 0},
        {"a fin and a box inside out", Joined(Joined(box, fin), Reversed(MeshFixtures::Box(0, 12, 0, 2, 14, 2))), 1, 1, 24},
        // Wound inward as a whole, so read as a solid whose normals point in: once turned, the
        // flag that the caps are wound by says outward.
        {"a model inside out", Reversed(box), 0, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMesh<float> m = MeshOf(c.soup);
        m.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_HEXAGON, 2, 1.5, 0.1f, 0.2f, 3);
        CMesh<float> ready;
        const SCutShells shells = ShellsForCut(m, &ready);
        EXPECT_EQ(shells.flat, c.flat);
        EXPECT_EQ(shells.turned, c.turned);
        EXPECT_EQ(ready.faces.size(), c.faces);
        EXPECT_EQ(shells.changed, c.flat > 0 || c.turned > 0);
        EXPECT_EQ(ShellsForCut(m, static_cast<CMesh<float>*>(nullptr)).flat, c.flat);
        std::vector<uint32_t> flatFaces;
        EXPECT_EQ(FlatShellFaces(m, &flatFaces), c.flat);
        EXPECT_TRUE(std::is_sorted(flatFaces.begin(), flatFaces.end()));
        EXPECT_EQ(m.faces.size() - flatFaces.size(), c.flat > 0 ? c.faces : m.faces.size());
        if (c.faces == 0) continue;
        const solid_audit::SAudit a = MeshAudit(ready);
        EXPECT_TRUE(a.Closed() && a.Outward()) << a.Describe();
        EXPECT_TRUE(ready.normalOutward);
        EXPECT_EQ(ready.connShape, SHAPE_HEXAGON);
        EXPECT_EQ(ready.connCount, 3);
    }
}

// A face whose corners lie on one line is folded into the face across its long side: the mesh
// stays closed, keeps its volume and holds no face of no area. A sliver a rounding error off
// the line is folded only when slivers are asked for.
TEST(MeshSeparate, FoldFlatFacesKeepsTheSurfaceClosed)
{
    for (bool sliver : {false, true}) {
        SCOPED_TRACE(sliver);
        const CPt3D<float> A(0, 0, 0), B(2, 0, 0), C(1, 2, 0), D(1, 1, 2), M(1, 0, sliver ? 0x1p-22f : 0.0f);
        std::vector<float> t;
        auto put = [&](const CPt3D<float>& p, const CPt3D<float>& q, const CPt3D<float>& r) {
            t.insert(t.end(), {p.x, p.y, p.z, q.x, q.y, q.z, r.x, r.y, r.z});
        };
        put(A, C, B), put(B, C, D), put(C, A, D), put(A, M, D), put(M, B, D), put(A, B, M);
        CMesh<float> m = MeshOf(t);
        const double volume = m.Volume();
        EXPECT_EQ(MeshAudit(m).zeroArea, sliver ? 0u : 1u);
        EXPECT_EQ(FoldFlatFaces(&m), sliver ? 0 : 1);
        if (sliver) {
            EXPECT_EQ(FoldFlatFaces(&m, true), 1);
        }
        const solid_audit::SAudit a = MeshAudit(m);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
        EXPECT_EQ(m.faces.size(), 6u);
        EXPECT_NEAR(m.Volume(), volume, 1e-6);
        EXPECT_EQ(FoldFlatFaces(&m, true), 0);
    }
}

// Two slivers a rounding error off one side of a tetrahedron, between it and a row of two corners
// beside it: folding the second into the first leaves a sliver of the row's corners and the
// side's far end, which is folded too, whatever the order of the faces.
TEST(MeshSeparate, FoldFlatFacesFoldsTheSliversItsFoldsLeave)
{
    const float e = 0x1p-22f;
    const CPt3D<float> A(0, 0, 0), B(2, 0, 0), C(1, 2, 0), D(1, 1, 2), M1(2.0f / 3, 0, e), M2(4.0f / 3, 0, e);
    for (const bool laterFirst : {false, true}) {
        SCOPED_TRACE(laterFirst);
        std::vector<float> t;
        auto put = [&](const CPt3D<float>& p, const CPt3D<float>& q, const CPt3D<float>& r) {
            t.insert(t.end(), {p.x, p.y, p.z, q.x, q.y, q.z, r.x, r.y, r.z});
        };
        if (laterFirst) put(A, M2, M1);
        put(A, B, M2);
        if (!laterFirst) put(A, M2, M1);
        put(A, C, B), put(B, C, D), put(C, A, D), put(A, M1, D), put(M1, M2, D), put(M2, B, D);
        CMesh<float> m = MeshOf(t);
        const double volume = m.Volume();
        EXPECT_EQ(FoldFlatFaces(&m, true), laterFirst ? 3 : 2);
        const solid_audit::SAudit a = MeshAudit(m);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
        EXPECT_EQ(m.faces.size(), 8u);
        EXPECT_NEAR(m.Volume(), volume, 1e-6);
        EXPECT_EQ(FoldFlatFaces(&m, true), 0);
    }
}

// A plane through the axis of a ball whose meridians were turned with pi rounded runs a hair
// beside the rows of vertices near its poles: the cut splits the faces there at crossings a hair
// from those vertices, leaving specks on both halves. Merging each speck's short side away keeps
// the halves closed and outward and their volumes, and leaves no face of next to no area. A
// speck that is a shell of its own has no side to lose without leaving another such face: it
// stays as it is.
TEST(MeshSeparate, FoldTinyFacesMergesTheSpecksOfACut)
{
    const CMesh<float> ball = MeshOf(CutShapes::TurnedBall(36, 18, 30));
    size_t specks = 0;
    for (const CPt3D<float>& normal : {CPt3D<float>(1, 0, 0), CPt3D<float>(0, 1, 0)}) {
        SCOPED_TRACE(testing::Message() << "normal " << normal.x << " " << normal.y);
        CMesh<float> halves[2];
        ASSERT_TRUE(Split(ball, normal, CPt3D<float>(0, 0, 0), false, true, true, false, nullptr, 0, &halves[0],
                          &halves[1], nullptr));
        for (CMesh<float>& half : halves) {
            const double volume = half.Volume();
            const size_t before = MeshAudit(half).thin;
            specks += before;
            const int folded = FoldTinyFaces(&half);
            if (before > 0) {
                EXPECT_GT(folded, 0);
            }
            const solid_audit::SAudit a = MeshAudit(half);
            EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
            EXPECT_EQ(a.thin, 0u) << a.Describe();
            // A merge moves a vertex by at most 1e-5 of the extent, the length of the side it loses.
            EXPECT_NEAR(half.Volume(), volume, 1e-6 * volume);
        }
    }
    EXPECT_GT(specks, 0u);   // the cut shows the fault

    std::vector<float> t = MeshFixtures::Box(0, 0, 0, 10, 10, 10);
    const std::vector<float> speck = MeshFixtures::Tetrahedron();
    for (size_t i = 0; i < speck.size(); ++i) t.push_back(20 + speck[i] * 1e-6f);
    CMesh<float> m = MeshOf(t);
    ASSERT_GT(MeshAudit(m).thin, 0u);
    EXPECT_EQ(FoldTinyFaces(&m), 0);
    EXPECT_EQ(m.faces.size(), t.size() / 9);
}

// A needle (doubled area below 1e-9 of its longest side squared), as a cap fanned from a far
// point to a cluster of points nearly on one line leaves it, is a face of no area to a slicer
// however small it is against the part: it is folded into the face across its long side, the
// mesh staying closed, outward and of its volume. A thin face above that bound stays.
TEST(MeshSeparate, FoldTinyFacesFoldsNeedles)
{
    // The faces of a soup whose doubled area is below 1e-9 of their longest side squared.
    auto needles = [](const std::vector<float>& t) {
        size_t n = 0;
        for (size_t i = 0; i + 9 <= t.size(); i += 9) {
            double e[3][3], longest = 0;
            for (int k = 0; k < 3; ++k) {
                double l = 0;
                for (int c = 0; c < 3; ++c) {
                    e[k][c] = double(t[i + size_t((k + 1) % 3) * 3 + size_t(c)]) - t[i + size_t(k) * 3 + size_t(c)];
                    l += e[k][c] * e[k][c];
                }
                longest = std::max(longest, l);
            }
            const double x = e[0][1] * e[1][2] - e[0][2] * e[1][1], y = e[0][2] * e[1][0] - e[0][0] * e[1][2],
                         z = e[0][0] * e[1][1] - e[0][1] * e[1][0];
            n += std::sqrt(x * x + y * y + z * z) < 1e-9 * longest ? 1 : 0;
        }
        return n;
    };
    struct Case {
        float height;   // of the middle corner over the long side of 2
        int folds;
    };
    for (const Case& c : {Case{1e-9f, 1}, Case{1e-6f, 0}}) {
        SCOPED_TRACE(c.height);
        const CPt3D<float> A(0, 0, 0), B(2, 0, 0), C(1, 2, 0), D(1, 1, 2), M(1, 0, c.height);
        std::vector<float> t;
        auto put = [&](const CPt3D<float>& p, const CPt3D<float>& q, const CPt3D<float>& r) {
            t.insert(t.end(), {p.x, p.y, p.z, q.x, q.y, q.z, r.x, r.y, r.z});
        };
        put(A, C, B), put(B, C, D), put(C, A, D), put(A, M, D), put(M, B, D), put(A, B, M);
        CMesh<float> m = MeshOf(t);
        const double volume = m.Volume();
        EXPECT_EQ(needles(t), size_t(c.folds));
        EXPECT_EQ(FoldTinyFaces(&m), c.folds);
        std::vector<float> after;
        m.GetCoord(&after, nullptr);
        const solid_audit::SAudit a = solid_audit::Audit(after);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
        EXPECT_EQ(needles(after), 0u);
        EXPECT_EQ(m.faces.size(), 6u);
        EXPECT_NEAR(m.Volume(), volume, 1e-6);
    }
}

TEST(MeshSeparate, DoubleMeshNestingInsideTestAndRepair)
{
    const std::vector<float> withBall = Joined(Joined(Sphere(12, 8, 3), Reversed(Sphere(12, 8, 2))), Sphere(8, 6, 1));
    const CMesh<double> m = MeshOf<double>(withBall);
    std::vector<CMesh<double>> pieces;
    EXPECT_EQ(Separate(m, &pieces, true), 3);
    ASSERT_EQ(Separate(m, &pieces, false), 2);
    EXPECT_EQ(pieces[0].FaceCount() + pieces[1].FaceCount(), m.FaceCount());
    EXPECT_EQ(pieces[1].FaceCount(), int(Sphere(8, 6, 1).size() / 9));
    for (const auto& p : pieces) EXPECT_TRUE(Closed(p));
    EXPECT_EQ(Separate(CMesh<double>(), &pieces, true), 0);

    CheckPointInSoupCodes<double>();

    std::vector<float> open = MeshFixtures::Box(0, 0, 0, 1, 2, 3);
    open.erase(open.begin(), open.begin() + 18);
    CMesh<double> o = MeshOf<double>(open);
    ASSERT_FALSE(Closed(o));
    EXPECT_EQ(Repair(&o), 1);
    EXPECT_TRUE(Closed(o));
    EXPECT_NEAR(o.Volume(), 6.0, 1e-12);
    EXPECT_EQ(Repair(&o), 0);
}
