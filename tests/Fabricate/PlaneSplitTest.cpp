#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "CutFixtures.h"
#include "CutShapes.h"
#include "Fabricate/GridCut.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/PlaneSplit.h"
#include "Foundation/Parallel.h"
#include "Mesh/Planar.h"
#include "SolidAudit.h"

using namespace QOR;
using namespace CutFixtures;
using MeshFixtures::Reversed;
using MeshFixtures::Sphere;

namespace {

struct SModel { const char* name; std::vector<float> soup; };

// A sphere, a torus and a hollow ball (two shells).
std::vector<SModel> Models()
{
    return {
        {"sphere", Sphere(20, 12, 2)},
        {"torus", MeshFixtures::Torus(24, 12)},
        {"two shells", Joined(Sphere(16, 10, 2), Reversed(Sphere(12, 8, 1)))},
    };
}

// Cuts the model in T coordinates by random planes through points near its centre, each plainly
// and along a natural seam: both halves closed and wound outward, their volumes summing to the
// whole within volumeTol of it, and the first half of a plane cut on the normal's side of the plane
// (within sideTol). The first halves' volumes of the plane cuts go to firstVolumes when given.
template <class T>
void CutAtRandomPlanes(const std::vector<float>& soup, std::mt19937& rng, int trials, double volumeTol, double sideTol,
                       std::vector<double>* firstVolumes = nullptr)
{
    std::uniform_real_distribution<float> angle(0, float(2 * M_PI)), shift(-0.4f, 0.4f);
    const CMesh<T> m = MeshOf<T>(soup);
    const double whole = SignedVolume(m);
    for (int trial = 0; trial < trials; ++trial) {
        const float a = angle(rng), b = angle(rng) / 2;
        const CPt3D<float> nf(std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b));
        const CPt3D<float> pf(shift(rng), shift(rng), shift(rng));
        const CPt3D<T> n(nf.x, nf.y, nf.z), p(pf.x, pf.y, pf.z);
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        for (bool natural : {false, true}) {
            SCOPED_TRACE(natural ? "natural" : "plane");
            CMesh<T> first, second;
            bool failed = true;
            ASSERT_TRUE(Split(m, n, p, natural, true, true, false, nullptr, 0, &first, &second, nullptr, &failed));
            EXPECT_FALSE(failed);
            EXPECT_TRUE(Closed(first));
            EXPECT_TRUE(Closed(second));
            const double v1 = SignedVolume(first), v2 = SignedVolume(second);
            EXPECT_GT(v1, 0);
            EXPECT_GT(v2, 0);
            EXPECT_NEAR(v1 + v2, whole, volumeTol * whole);
            if (natural) continue;
            for (const auto& v : first.vertices)
                EXPECT_GE((v.pos.x - p.x) * n.x + (v.pos.y - p.y) * n.y + (v.pos.z - p.z) * n.z, -sideTol);
            if (firstVolumes) firstVolumes->push_back(v1);
        }
    }
}

// The two-mesh cut of m (connectors as its settings ask) on one thread and on several equals bit
// for bit the build of the engine's soups, capped as their contours' faces turn, by SetMesh, with
// its faces of no area folded: what the cut without soups must give.
void ExpectTheBuildOfTheSoups(const CMesh<float>& m, const CPt3D<float>& normal, const CPt3D<float>& point)
{
    const bool connectors = HasConnectors(m);
    std::vector<float> a, b, dowel;
    CContourList contours;
    CIndexLists faces;
    ASSERT_TRUE(Split(m, normal, point, false, true, nullptr, 0, &a, &b, &contours, nullptr, &faces));
    const std::vector<signed char> turns = ContourTurns(m, normal, contours, faces);
    ASSERT_TRUE(CloseCutPlane(m, connectors, normal, contours, &a, &b, &dowel, &turns));
    CMesh<float> plain[2];
    ASSERT_TRUE(plain[0].SetMesh(a.data(), int(a.size()), nullptr));
    ASSERT_TRUE(plain[1].SetMesh(b.data(), int(b.size()), nullptr));
    for (CMesh<float>& half : plain) {
        half.SetNormalOutward(m.normalOutward);
        half.SetConnector(m.connType, m.connShape, m.connSize, m.connParam, m.connLength, m.connGap, m.connCount);
        FoldFlatFaces(&half);
    }
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetMaxThreads(threads);
        CMesh<float> first, second;
        std::vector<float> pieceDowel;
        EXPECT_TRUE(Split(m, normal, point, false, true, true, connectors, nullptr, 0, &first, &second, &pieceDowel));
        SetMaxThreads(0);
        EXPECT_TRUE(MeshFixtures::IdenticalMeshes(first, plain[0]));
        EXPECT_TRUE(MeshFixtures::IdenticalMeshes(second, plain[1]));
        EXPECT_EQ(pieceDowel, dowel);
    }
}

}  // namespace

TEST(PlaneSplit, RandomPlanesGiveClosedHalvesThatSumUp)
{
    std::mt19937 rng(7);
    for (const SModel& model : Models()) {
        SCOPED_TRACE(model.name);
        CutAtRandomPlanes<float>(model.soup, rng, 6, 1e-4, 1e-5);
    }
}

TEST(PlaneSplit, ConnectorsKeepBothHalvesClosed)
{
    CMesh<float> m = MeshOf(Sphere(24, 14, 3));
    m.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_HEXAGON, 1.0f, 0.6, 0.05f, 0.02f, 1);
    CMesh<float> first, second;
    ASSERT_TRUE(Split(m, CPt3D<float>(0, 0.2f, 1), CPt3D<float>(0, 0, 0.2f), false, true, true, true, nullptr, 0, &first,
                      &second, nullptr));
    EXPECT_TRUE(Closed(first));
    EXPECT_TRUE(Closed(second));
    EXPECT_EQ(first.connType, CONNECTOR_TERRACE_PLUG);
    EXPECT_LT(SignedVolume(first) + SignedVolume(second), SignedVolume(m));   // the play around the plugs
}

TEST(PlaneSplit, SidesOfFacesOnThePlane)
{
    // A box whose bottom lies in the plane z = 0 and whose top half is cut at z = 1.
    const CMesh<float> box = MeshOf(MeshFixtures::Box(0, 0, 0, 2, 2, 2));
    std::vector<char> sides;
    CContourList contours;
    CIndexLists edges, faces;
    ASSERT_TRUE(SplitVtx_PL(box, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 0), true, nullptr, 0, &sides, &contours,
                            &edges, &faces));
    for (size_t i = 0; i < sides.size(); ++i) EXPECT_EQ(sides[i], box.vertices[i].pos.z == 0 ? 0 : 1);
    std::vector<float> a, b;
    std::vector<int> degenerate;
    ASSERT_TRUE(SplitFace(box, sides, contours, faces, &a, &b, &degenerate));
    EXPECT_EQ(b.size(), 18u);   // the two bottom triangles, all corners on the plane
    EXPECT_EQ(a.size(), 90u);   // (+1, 0, 0) faces go whole to the first side
    EXPECT_TRUE(degenerate.empty());
}

TEST(PlaneSplit, PlanesThroughVerticesAndEdges)
{
    // Planes through corners and along edges of a cube: contour points on vertices, faces with
    // corners on the plane, and several contour steps meeting in one face.
    const CMesh<float> cube = MeshOf(MeshFixtures::Box(0, 0, 0, 2, 2, 2));
    struct Case { CPt3D<float> n, p; double first; };
    const Case cases[] = {
        {{1, 1, 1}, {2, 0, 0}, 8 - 4.0 / 3},   // the corner tetrahedron off
        {{1, -1, 0}, {0, 0, 0}, 4},             // through two opposite edges
        {{-1, -1, 0}, {2, 0, 0}, 4},            // the other diagonal
        {{0, 0, 1}, {0, 0, 1}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n.x << " " << c.n.y << " " << c.n.z);
        CMesh<float> first, second;
        ASSERT_TRUE(Split(cube, c.n, c.p, false, true, true, false, nullptr, 0, &first, &second, nullptr));
        EXPECT_TRUE(Closed(first));
        EXPECT_TRUE(Closed(second));
        EXPECT_NEAR(SignedVolume(first), c.first, 1e-5);
        EXPECT_NEAR(SignedVolume(second), 8 - c.first, 1e-5);
    }
}

TEST(PlaneSplit, NotCutAndFailedAreTold)
{
    const CMesh<float> ball = MeshOf(Sphere(12, 8, 1));
    CMesh<float> first, second;
    bool failed = true;
    EXPECT_FALSE(Split(ball, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 5), false, true, true, false, nullptr, 0, &first,
                       &second, nullptr, &failed));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(first.IsEmpty() && second.IsEmpty());
    std::vector<CMesh<float>> pieces;
    EXPECT_EQ(Split(ball, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 5), false, true, true, false, nullptr, 0, &pieces,
                    nullptr), 1);
    EXPECT_TRUE(pieces.empty());

    // A lone triangle crossing the plane (an open surface, whose section is a contour of one
    // step) is split like every other face: nothing of it is left out.
    std::vector<float> soup = Joined(Shifted(MeshFixtures::Tetrahedron(), 0, 0, 1), Shifted(MeshFixtures::Tetrahedron(), 0, 0, -2));
    soup.insert(soup.end(), {5, 0, -1, 6, 0, 1, 5, 1, 1});
    const CMesh<float> odd = MeshOf(soup);
    ASSERT_TRUE(Split(odd, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 0), false, true, false, false, nullptr, 0, &first,
                      &second, nullptr, &failed));
    EXPECT_FALSE(failed);
    auto area = [](const CMesh<float>& m) {
        double sum = 0;
        for (const auto& f : m.faces)
            sum += QOR::CrossProduct(m.Corner(f, 1) - m.Corner(f, 0), m.Corner(f, 2) - m.Corner(f, 0)).Norm() / 2;
        return sum;
    };
    EXPECT_NEAR(area(first) + area(second), area(odd), 1e-5);
    EXPECT_EQ(Split(odd, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 0), false, true, false, false, nullptr, 0, &pieces,
                    nullptr), 4);

    // A prism whose section crosses itself: no cap closes the cut, which fails rather than hand
    // out open parts.
    const CMesh<float> crossing = MeshOf(CutShapes::SelfCrossingPrism());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Split(crossing, CPt3D<float>(0, 1, 0), CPt3D<float>(0, 1.5f, 0), false, true, true, false, nullptr, 0,
                       &first, &second, nullptr, &failed));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(first.IsEmpty() && second.IsEmpty());
    EXPECT_EQ(Split(crossing, CPt3D<float>(0, 1, 0), CPt3D<float>(0, 1.5f, 0), false, true, true, false, nullptr, 0,
                    &pieces, nullptr), -1);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[CMesh::CloseCutPlane] ", 0), 0u);

    // The only ring lies outside the region drawn in the plane: the cut fails.
    const std::vector<CPt3D<float>> away{{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}};
    EXPECT_EQ(Split(ball, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 0), false, true, true, false, away.data(), 4, &pieces,
                    nullptr), -1);
    const std::vector<CPt3D<float>> around{{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}};
    EXPECT_EQ(Split(ball, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 0), false, true, true, false, around.data(), 4,
                    &pieces, nullptr), 2);
}

TEST(PlaneSplit, PlanesAlongMeridiansOfASphereSplitIt)
{
    // A plane through the axis of a UV sphere runs along two meridians: their vertices lie on it
    // within rounding, where the contour walk and the sides of the vertices must agree on which
    // side each one is. Both halves are closed mirror images.
    struct Case { int meridians; double radius; float at; int plane; };
    const Case cases[] = {
        {12, 1, 0, 2}, {12, 6, 6, 8}, {12, 60, 6, 4}, {16, 1, 0, 6},
        {16, 6, 6, 14}, {16, 60, 0, 10}, {24, 1, 0, 14}, {24, 6, 6, 16}, {24, 60, 6, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.meridians << " meridians, radius " << c.radius << ", plane " << c.plane);
        const CMesh<float> ball = MeshOf(Shifted(Sphere(c.meridians, c.meridians / 2, c.radius), c.at, c.at, c.at));
        const double angle = M_PI * c.plane / c.meridians;
        const CPt3D<float> normal(float(std::cos(angle)), float(std::sin(angle)), 0);
        CMesh<float> first, second;
        bool failed = true;
        ASSERT_TRUE(Split(ball, normal, CPt3D<float>(c.at, c.at, c.at), false, true, true, false, nullptr, 0, &first,
                          &second, nullptr, &failed));
        EXPECT_FALSE(failed);
        EXPECT_TRUE(ExactlyClosed(first));
        EXPECT_TRUE(ExactlyClosed(second));
        EXPECT_NEAR(SignedVolume(first), SignedVolume(second), 1e-4 * SignedVolume(first));
    }
}

TEST(PlaneSplit, PiecesFirstSideFirstWithColours)
{
    CMesh<float> two = MeshOf(Joined(Sphere(12, 8, 1), Shifted(Sphere(12, 8, 1), 4, 0, 0)));
    std::vector<SColor> colors(size_t(two.VertexCount()));
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = two.vertices[i].pos.z > 0 ? SColor(255, 0, 0) : SColor(0, 0, 255);
    two.SetVtxColor(colors.data(), int(colors.size()));
    std::vector<CMesh<float>> pieces;
    ASSERT_EQ(Split(two, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 0.3f), false, true, true, false, nullptr, 0, &pieces,
                    nullptr), 4);
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Closed(pieces[i]));
        ASSERT_TRUE(pieces[i].HasColor());
        const bool upper = pieces[i].box.z0 >= 0.3f;
        EXPECT_EQ(upper, i < 2);
        // Cut vertices at z = 0.3 take the colour of the nearest source vertex, above the equator.
        for (const auto& v : pieces[i].vertices)
            EXPECT_EQ(v.color, v.pos.z > 0.1f ? SColor(255, 0, 0) : SColor(0, 0, 255));
    }
}

TEST(PlaneSplit, NaturalCutOfASectionWithAHoleIsAPlaneCut)
{
    // On a plain ball the seam leaves the plane.
    const CMesh<float> ball = MeshOf(Sphere(24, 16, 2));
    std::vector<float> u, v;
    CContourList seams;
    ASSERT_TRUE(Split(ball, CPt3D<float>(0.3f, 0, 1), CPt3D<float>(0, 0, 0.2f), true, true, nullptr, 0, &u, &v, &seams));
    ASSERT_EQ(seams.size(), 1u);
    double farthest = 0;
    for (const auto& q : seams[0]) farthest = std::max(farthest, std::fabs((q.x * 0.3 + (q.z - 0.2)) / std::sqrt(1.09)));
    EXPECT_GT(farthest, 1e-3);

    const CMesh<float> hollow = MeshOf(Joined(Sphere(16, 10, 2), Reversed(Sphere(12, 8, 1))));
    std::vector<float> a, b, pa, pb;
    CContourList natural, plane;
    ASSERT_TRUE(Split(hollow, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 0.1f), true, true, nullptr, 0, &a, &b, &natural));
    ASSERT_TRUE(Split(hollow, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, 0.1f), false, true, nullptr, 0, &pa, &pb, &plane));
    EXPECT_EQ(a, pa);
    EXPECT_EQ(b, pb);
    EXPECT_EQ(natural, plane);
}

// A natural cut through the poles of a ball: the seam laid there, where the fans about the poles
// meet, leaves every face on one side. The cut is made, along the plane, into two closed halves.
TEST(PlaneSplit, NaturalCutThroughThePolesOfABallIsMade)
{
    // As the split panel holds it: its box's minimum at the origin.
    const CMesh<float> ball = MeshOf(Shifted(Sphere(24, 12, 30), 30, 30, 30));
    for (const CPt3D<float>& normal : {CPt3D<float>(1, 0, 0), CPt3D<float>(0, 1, 0)}) {
        SCOPED_TRACE(testing::Message() << "normal " << normal.x << " " << normal.y);
        CMesh<float> first, second;
        bool failed = true;
        ASSERT_TRUE(Split(ball, normal, CPt3D<float>(30, 30, 30), true, true, true, false, nullptr, 0, &first, &second,
                          nullptr, &failed));
        EXPECT_FALSE(failed);
        EXPECT_TRUE(ExactlyClosed(first));
        EXPECT_TRUE(ExactlyClosed(second));
        EXPECT_NEAR(SignedVolume(first), SignedVolume(ball) / 2, 1e-4 * SignedVolume(ball));
    }
}

// A plane on the side of one box and between two boxes: the natural cut is made along the plane,
// not capped over the side lying in it (a sheet of no volume, or with plugs a slab of them).
TEST(PlaneSplit, NaturalCutOnAFaceInThePlaneIsAPlaneCut)
{
    for (bool plugs : {false, true}) {
        SCOPED_TRACE(plugs ? "plugs" : "no connectors");
        CMesh<float> mesh = MeshOf(Joined(MeshFixtures::Box(0, 0, 0, 40, 30, 20), MeshFixtures::Box(60, 0, 0, 90, 30, 20)));
        if (plugs) mesh.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 2, 1.5, 0, 0.2f, 1);
        std::vector<CMesh<float>> pieces;
        std::vector<float> dowels;
        ASSERT_EQ(Split(mesh, CPt3D<float>(1, 0, 0), CPt3D<float>(60, 15, 10), true, false, true, true, nullptr, 0, &pieces,
                        &dowels),
                  2);
        for (const CMesh<float>& piece : pieces) {
            std::vector<float> soup;
            piece.GetCoord(&soup, nullptr);
            const solid_audit::SAudit a = solid_audit::Audit(soup);
            EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
            EXPECT_NEAR(a.volume, piece.box.x0 < 1 ? 24000.0 : 18000.0, 1e-2) << a.Describe();
        }
    }
}

TEST(PlaneSplit, DoubleMeshCutsLikeTheFloatMesh)
{
    // The same models and planes in double coordinates: the sums hold to double precision and the
    // halves agree with the float cut.
    for (const SModel& model : Models()) {
        SCOPED_TRACE(model.name);
        std::mt19937 rngDouble(11), rngFloat(11);
        std::vector<double> dv, fv;
        CutAtRandomPlanes<double>(model.soup, rngDouble, 3, 1e-9, 1e-12, &dv);
        CutAtRandomPlanes<float>(model.soup, rngFloat, 3, 1e-4, 1e-5, &fv);
        ASSERT_EQ(dv.size(), fv.size());
        const double whole = SignedVolume(MeshOf<double>(model.soup));
        for (size_t i = 0; i < dv.size(); ++i) EXPECT_NEAR(dv[i], fv[i], 1e-4 * whole);
    }
}

TEST(PlaneSplit, DoubleMeshPiecesAndFailures)
{
    // Two balls cut through both: four closed pieces, the first side's first; a plane beside the
    // model is not cut; a section that crosses itself makes the cut fail.
    const std::vector<float> two = Joined(Sphere(12, 8, 1), Shifted(Sphere(12, 8, 1), 4, 0, 0));
    const CMesh<double> m = MeshOf<double>(two);
    std::vector<CMesh<double>> pieces;
    ASSERT_EQ(Split(m, CPt3D<double>(0, 0, 1), CPt3D<double>(0, 0, 0.3), false, true, true, false, nullptr, 0, &pieces,
                    nullptr), 4);
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Closed(pieces[i]));
        EXPECT_EQ(pieces[i].box.z0 >= 0.3, i < 2);
    }
    EXPECT_NEAR(VolumeSum(pieces), SignedVolume(m), 1e-9 * SignedVolume(m));
    EXPECT_EQ(Split(m, CPt3D<double>(0, 0, 1), CPt3D<double>(0, 0, 5), false, true, true, false, nullptr, 0, &pieces,
                    nullptr), 1);
    EXPECT_TRUE(pieces.empty());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Split(MeshOf<double>(CutShapes::SelfCrossingPrism()), CPt3D<double>(0, 1, 0), CPt3D<double>(0, 1.5, 0),
                    false, true, true, false, nullptr, 0, &pieces, nullptr), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(pieces.empty());
}

TEST(PlaneSplit, SliverMetByThePlaneInOnePointKeepsThePartsClosed)
{
    // The module export's cuts of a ball of radius 20 with its box at the origin (plugs as the
    // export sets them): the last plane crosses a sliver of an earlier cap whose two crossed sides
    // meet it in the same float point, so the contour has no step in it. Leaving the sliver out
    // opened the lower part.
    std::vector<float> soup = Sphere(48, 24, 20);
    CMesh<float> ball(soup.data(), int(soup.size()));
    ball.Offset(CPt3D<float>(20, 20, 20));
    ball.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, float(0.2 * 200 / 7.5), 1.5, 0.0f, float(0.2 / 7.5), 1);
    struct Step { CPt3D<float> normal, point; size_t kept; };
    const Step steps[] = {
        {{0, 0, 1}, {20, 20, 20}, 0},
        {{0, 1, 0}, {20, 20, 30}, 0},
        {{1, 0, 0}, {20, 30, 30}, 1},
        {{0, 0, 1}, {12.2710152f, 30, 27}, 1},
    };
    CMesh<float> work = ball;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "plane through " << step.point.x << " " << step.point.y << " " << step.point.z);
        std::vector<CMesh<float>> pieces;
        ASSERT_EQ(Split(work, step.normal, step.point, false, false, true, true, nullptr, 0, &pieces, nullptr), 2);
        for (const CMesh<float>& piece : pieces) {
            EXPECT_TRUE(ExactlyClosed(piece));
            EXPECT_GT(SignedVolume(piece), 0);
        }
        CMesh<float> next = std::move(pieces[step.kept]);
        work.Swap(next);
    }
}

TEST(PlaneSplit, CrossedFaceThatCannotBeSnappedIsAFailure)
{
    // A sliver across z = 0 whose odd corner has no point of the other soup near it: leaving it
    // out would open the parts, however small it is, so the call says it failed.
    std::vector<float> soup = {0, 0, -5, 10, 0, -5, 0, 10, 5};
    soup.insert(soup.end(), {1, 1, -1e-6f, 2, 1, -1e-6f, 1.5f, 1, 1e-6f});
    const CMesh<float> m = MeshOf(soup);
    ASSERT_EQ(m.FaceCount(), 2);
    uint32_t sliver = 0;
    for (uint32_t f = 0; f < 2; ++f)
        if (m.Corner(m.faces[f], 0).x >= 1) sliver = f;
    std::vector<char> sides(m.vertices.size());
    for (size_t i = 0; i < sides.size(); ++i) sides[i] = char(m.vertices[i].pos.z > 0 ? 1 : -1);
    std::vector<float> first = {9, 9, 5, 9, 8, 5, 8, 9, 5}, second = {9, 9, -5, 9, 8, -5, 8, 9, -5};
    EXPECT_FALSE(DegenerateFace(m, sides, {int(sliver)}, &first, &second));
}

TEST(PlaneSplit, TwoMeshCutIsTheBuildOfItsCappedSoups)
{
    // The two-mesh cut builds its halves from the cut mesh's own vertices instead of welding its
    // soups; the plain form is the engine's soups, capped, built by SetMesh. They agree bit for
    // bit on one thread and on several, for a mesh above the band size, meshes moved or turned
    // after their build, a mesh with doubled vertices, planes through vertices and connectors,
    // among them deep sockets near the bottom of a part, which its far faces refuse or halve.
    struct SModel { const char* name; CMesh<float> mesh; };
    std::vector<SModel> models;
    models.push_back({"large torus", MeshOf(MeshFixtures::Torus(400, 170, 30, 10))});
    CMesh<float> moved = MeshOf(Sphere(48, 24, 20));
    moved.Offset(CPt3D<float>(20, 20, 20));
    CMesh<float> scaled = moved;
    scaled.Rescale(7.5f);
    CMesh<float> turned = MeshOf(MeshFixtures::Torus(60, 30, 30, 10));
    turned.Rotate(0.3, 0.2, 0.1);
    // Every vertex twice; odd faces of a patch that no plane reaches take copies.
    const CMesh<float> ball = MeshOf(Sphere(24, 12, 20));
    std::vector<CPt3D<float>> points;
    ball.GetVtx(&points);
    const int n = int(points.size());
    points.insert(points.end(), points.begin(), points.end());
    std::vector<CPt3D<int>> triangles;
    for (size_t f = 0; f < ball.faces.size(); ++f) {
        bool patch = f % 2 == 1;
        for (int k = 0; k < 3; ++k) {
            const CPt3D<float>& p = ball.Corner(ball.faces[f], k);
            patch = patch && p.x > 6 && p.y > 6 && p.z > 12;
        }
        const int copy = patch ? n : 0;
        triangles.emplace_back(int(ball.faces[f].vtx[0]) + copy, int(ball.faces[f].vtx[1]), int(ball.faces[f].vtx[2]) + copy);
    }
    CMesh<float> doubled;
    ASSERT_TRUE(doubled.SetMesh(points.data(), int(points.size()), triangles.data(), int(triangles.size())));
    models.push_back({"moved", moved});
    models.push_back({"scaled", scaled});
    models.push_back({"turned", turned});
    models.push_back({"doubled", doubled});
    models.push_back({"U", MeshOf(UShape())});
    // Caps of contours that run as solids' rims inside each other.
    models.push_back({"overlapping shells", MeshOf(CutShapes::OverlappingShells())});
    // height: where the plane meets the box's height (0.5 its centre); size: of the connectors in
    // box widths; ratio: their depth to their size.
    struct SCut {
        CPt3D<float> normal;
        float height;
        EConnectorType connector;
        EConnectorShape shape;
        float size;
        double ratio;
    };
    const SCut cuts[] = {
        {{0.3f, 0.2f, 1}, 0.5f, CONNECTOR_NONE, SHAPE_SQUARE, 1 / 15.0f, 0.5},
        {{0, 0, 1}, 0.5f, CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 1 / 15.0f, 0.5},
        {{1, 0, 0}, 0.5f, CONNECTOR_CLAW_DOWEL, SHAPE_HEXAGON, 1 / 15.0f, 0.5},
        {{0, 1, 0.01f}, 0.5f, CONNECTOR_TERRACE_HOLE, SHAPE_CIRCLE, 1 / 15.0f, 0.5},
        {{0, 0, -1}, 0.1f, CONNECTOR_CLAW_PLUG, SHAPE_SQUARE, 0.2f, 1.5},
        {{0.1f, 0, -1}, 0.1f, CONNECTOR_PYRAMID_PLUG, SHAPE_OCTAGON, 0.2f, 1.5},
    };
    for (const SModel& model : models)
        for (const SCut& cut : cuts) {
            SCOPED_TRACE(testing::Message() << model.name << ", connector " << int(cut.connector));
            CMesh<float> m = model.mesh;
            const CCube<float> box = m.BoundingCube();
            const CPt3D<float> centre((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2,
                                      box.z0 + cut.height * (box.z1 - box.z0));
            m.SetConnector(cut.connector, cut.shape, (box.x1 - box.x0) * cut.size, cut.ratio, 0.02f, 0.01f, 1);
            ExpectTheBuildOfTheSoups(m, cut.normal, centre);
        }
}

TEST(PlaneSplit, CutAlongAFansAxisIsTheBuildOfItsCappedSoups)
{
    // The planes of a fan meet on its axis, where the earlier cuts' caps and the tapered plugs
    // they carry leave cut points in a line: a piece of a face split there can have its corners
    // on one line, which the soup path's caps flip away. The cut without soups must do the same,
    // plain or with plugs.
    CMesh<float> work = MeshOf(Shifted(Sphere(16, 8, 6), 6, 6, 6));
    work.SetConnector(CONNECTOR_PYRAMID_PLUG, SHAPE_SQUARE, work.BoundingCube().MaxDim() * 0.1f, 1.5, 0, 0.2f, 1);
    const int planes = 30;
    for (int k = 0; k <= 12; ++k) {
        SCOPED_TRACE(testing::Message() << "plane " << k);
        const double angle = k * M_PI / planes;
        const CPt3D<float> normal(float(std::cos(angle)), float(std::sin(angle)), 0), centre(6, 6, 0);
        CMesh<float> plain = work;
        plain.SetConnector(CONNECTOR_NONE, SHAPE_SQUARE, 0, 0, 0, 0, 1);
        ExpectTheBuildOfTheSoups(plain, normal, centre);
        ExpectTheBuildOfTheSoups(work, normal, centre);
        CMesh<float> first, second;
        ASSERT_TRUE(Split(work, normal, centre, false, true, true, true, nullptr, 0, &first, &second, nullptr));
        work.Swap(second);
    }
}

TEST(PlaneSplit, OverlappingShellsGiveClosedHalves)
{
    // Shells that overlap cut into sections inside each other that are no holes: a ball's
    // section between a torus's rims, a ball's inside another's, the box's inside a ball's. Each
    // contour is capped as its own faces run it, so both halves stay closed with any connector.
    const CMesh<float> shells = MeshOf(CutShapes::OverlappingShells());
    struct SCut {
        CPt3D<float> normal, point;
    };
    const SCut cuts[] = {
        {{0, 0, 1}, {0, 0, 20}},   // torus rims round the first ball's section
        {{0, 0, 1}, {0, 0, 0}},    // the two balls' sections cross
        {{0, 0, 1}, {0, 0, -10}},  // the box's section inside the first ball's
        {{1, 0, 0}, {15, 0, 0}},
        {{0.3f, 0.2f, 1}, {5, 0, 18}},
    };
    for (bool plugs : {false, true})
        for (const SCut& cut : cuts) {
            SCOPED_TRACE(testing::Message() << "plugs " << plugs << ", normal " << cut.normal.x << " " << cut.normal.y
                                            << " " << cut.normal.z << " through " << cut.point.z);
            CMesh<float> m = shells;
            if (plugs) m.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 6, 1.0, 0, 0.2f, 1);
            CMesh<float> first, second;
            bool failed = true;
            ASSERT_TRUE(Split(m, cut.normal, cut.point, false, true, true, plugs, nullptr, 0, &first, &second, nullptr,
                              &failed));
            EXPECT_FALSE(failed);
            for (const CMesh<float>* half : {&first, &second}) {
                std::vector<float> soup;
                half->GetCoord(&soup, nullptr);
                const solid_audit::SAudit a = solid_audit::Audit(soup);
                EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
            }
        }
}

TEST(PlaneSplit, ConnectorsOfACutAt90DegreesLieInItsPlane)
{
    // The cap frame turns the normal onto the z axis by 90 degrees, whose cosine is 6e-17 in
    // floating point: the outlines of plugs, sockets and dowel holes must still lie in the cut
    // plane itself, or a later cut through that plane meets points 1e-16 off it.
    for (EConnectorType type : {CONNECTOR_TERRACE_PLUG, CONNECTOR_TERRACE_DOWEL})
        for (const CPt3D<float>& normal : {CPt3D<float>(1, 0, 0), CPt3D<float>(0, 1, 0), CPt3D<float>(0, -1, 0)}) {
            SCOPED_TRACE(testing::Message() << int(type) << ", normal " << normal.x << " " << normal.y);
            CMesh<float> box = MeshOf(CutShapes::GridBox(-10, -10, -10, 10, 10, 10, 4));
            box.SetConnector(type, SHAPE_SQUARE, 4, 1.0, 0, 0.2f, 1);
            CMesh<float> first, second;
            std::vector<float> dowels;
            ASSERT_TRUE(Split(box, normal, CPt3D<float>(0, 0, 0), false, true, true, true, nullptr, 0, &first, &second,
                              &dowels));
            int onPlane = 0;
            for (const CMesh<float>* half : {&first, &second})
                for (const auto& v : half->vertices) {
                    const float d = normal.x != 0 ? v.pos.x : v.pos.y;
                    if (std::fabs(d) < 1e-6f) {
                        EXPECT_EQ(d, 0.0f) << v.pos.x << " " << v.pos.y << " " << v.pos.z;
                        ++onPlane;
                    }
                }
            EXPECT_GT(onPlane, 20);
        }
}

// Planes within the rounding of rows of vertices (a unit or two in their last place, or tilted by
// the 1e-16 of a cosine of 90 degrees), and planes that hold faces of the model: the vertices
// count as on the plane, every face of the plane goes with the part its material lies in, and
// both halves are closed without faces of no area and sum up to the model.
TEST(PlaneSplit, PlanesWithinRoundingOfVerticesAndFacesInThePlane)
{
    const std::vector<float> grid = CutShapes::GridBox(-10, -10, -10, 10, 10, 10, 4);
    const std::vector<float> step = UShape(2);
    std::vector<float> overhang = step;
    for (size_t i = 2; i < overhang.size(); i += 3)
        overhang[i] = -overhang[i];
    overhang = MeshFixtures::Reversed(overhang);
    const float five = 5, up1 = std::nextafter(five, 6.0f), up2 = std::nextafter(up1, 6.0f);
    const float down1 = std::nextafter(five, 4.0f);
    struct Case {
        const char* what;
        const std::vector<float>* soup;
        CPt3D<float> normal, point;
        double firstVolume;   // 0: not cut
    };
    const Case cases[] = {
        {"a unit above a row of vertices", &grid, {1, 0, 0}, {up1, 0, 0}, 8000.0 / 4},
        {"two units above", &grid, {1, 0, 0}, {up2, 0, 0}, 8000.0 / 4},
        {"a unit below", &grid, {1, 0, 0}, {down1, 0, 0}, 8000.0 / 4},
        {"tilted by 6e-17", &grid, {1, 6.123234e-17f, 0}, {5, 0, 0}, 8000.0 / 4},
        {"tilted by 6e-17 through a face", &grid, {6.123234e-17f, 1, 0}, {0, 10, 0}, 0},
        {"through a face", &grid, {0, 0, 1}, {0, 0, -10}, 0},
        {"a step's top in the plane", &step, {0, 0, 1}, {0, 0, 2}, 1},
        {"an overhang's underside in the plane", &overhang, {0, 0, 1}, {0, 0, -2}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CMesh<float> mesh = MeshOf(*c.soup);
        CMesh<float> first, second;
        bool failed = true;
        const bool cut = Split(mesh, c.normal, c.point, false, true, true, false, nullptr, 0, &first, &second, nullptr,
                               &failed);
        EXPECT_FALSE(failed);
        EXPECT_EQ(cut, c.firstVolume > 0);
        if (!cut)
            continue;
        for (const CMesh<float>* half : {&first, &second}) {
            std::vector<float> soup;
            half->GetCoord(&soup, nullptr);
            const solid_audit::SAudit a = solid_audit::Audit(soup);
            EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
            EXPECT_EQ(a.Bodies(), 1) << a.Describe();
        }
        EXPECT_NEAR(SignedVolume(first), c.firstVolume, 1e-4 * c.firstVolume);
        EXPECT_NEAR(SignedVolume(first) + SignedVolume(second), SignedVolume(mesh), 1e-5 * SignedVolume(mesh));
    }
}

// Prisms over self-crossing quadrilaterals of unequal lobes (the lobes wound opposite ways; one
// whose larger lobe is wound inward, read as a solid whose normals point in and turned round as
// the panels take it), cut across their axis and through both lobes along it: every piece closed,
// outward and without faces of no area (a lobe's piece that came out wound inward turned round).
// (Equal lobes enclose no volume: the panels leave such a shell out.)
TEST(PlaneSplit, CutsThroughSelfCrossingPrismsGiveClosedOutwardPieces)
{
    using Quad = std::array<CPt2D<float>, 4>;
    const Quad quads[] = {
        {{{0, 0}, {4, 2}, {4, 0}, {0, 4}}},
        {{{0, 0}, {4, 4}, {4, 0}, {1, 3}}},
    };
    struct Plane { CPt3D<float> normal, point; };
    const Plane planes[] = {
        {{0, 1, 0}, {0, 1.5f, 0}}, {{0, 0, 1}, {0, 0, 0.5f}}, {{0, 0, 1}, {0, 0, 1.0f}}, {{0, 0, 1}, {0, 0, 1.9f}},
    };
    for (size_t qi = 0; qi < std::size(quads); ++qi)
        for (const Plane& p : planes) {
            SCOPED_TRACE(testing::Message() << "quad " << qi << ", plane " << p.normal.x << p.normal.y << p.normal.z
                                            << " at " << p.point.x << " " << p.point.z);
            CMesh<float> prism = MeshOf(CutShapes::SelfCrossingPrism(quads[qi]));
            TurnInsideOutShells(&prism);
            std::vector<CMesh<float>> pieces;
            EXPECT_GE(Split(prism, p.normal, p.point, false, true, true, false, nullptr, 0, &pieces, nullptr), 2);
            for (const CMesh<float>& piece : pieces) {
                std::vector<float> soup;
                piece.GetCoord(&soup, nullptr);
                const solid_audit::SAudit a = solid_audit::Audit(soup);
                EXPECT_TRUE(a.Closed() && a.Outward() && a.Clean() && a.thin == 0) << a.Describe();
            }
        }
}

// The same prisms as the panels take them (ShellsForCut: the ends fanned across the crossing laid
// out as the lobes, a prism wound inward turned), cut in every direction: across the prism, along
// it through one lobe or both, slanted, a hair to either side of the line where the walls cross
// and through that line, and through the points where a wall's side meets that line (y 1 and 2
// in the first prism, 1.5 and 2 in the second). Every piece is closed, outward and without faces of no area; a plane
// through the line that passes between the lobes, touching each only there, gives closed pieces
// or is refused.
TEST(PlaneSplit, CutsOfSelfCrossingPrismsInEveryDirectionGiveClosedOutwardPieces)
{
    using Quad = std::array<CPt2D<float>, 4>;
    struct Prism { Quad q; CPt2D<float> crossing; };
    const Prism prisms[] = {
        {{{{0, 0}, {4, 2}, {4, 0}, {0, 4}}}, {8.0f / 3, 4.0f / 3}},
        {{{{0, 0}, {4, 4}, {4, 0}, {1, 3}}}, {2, 2}},
    };
    struct Plane { CPt3D<float> normal, point; };
    for (size_t pi = 0; pi < std::size(prisms); ++pi) {
        const CPt2D<float> x = prisms[pi].crossing;
        const Plane planes[] = {
            {{0, 1, 0}, {0, 0.7f, 0}},          {{0, 1, 0}, {0, 1.5f, 0}},        {{0, 1, 0}, {0, 2.99f, 0}},
            {{1, 0, 0}, {0.5f, 0, 0}},          {{1, 0, 0}, {3.5f, 0, 0}},        {{0, 0, 1}, {0, 0, 0.5f}},
            {{0, 0, 1}, {0, 0, 2.5f}},          {{1, 0, 0}, {x.x - 0.01f, 0, 0}}, {{1, 0, 0}, {x.x + 0.01f, 0, 0}},
            {{0, 0, 1}, {0, 0, x.y - 0.01f}},   {{0, 0, 1}, {0, 0, x.y + 0.01f}}, {{1, 0, 1}, {2, 0, 1}},
            {{1, 0, -1}, {2, 0, 1}},            {{1, 0.5f, 0.3f}, {2, 1.5f, 1}},  {{1, 1, 0}, {2, 1.5f, 1}},
            {{1, 0.2f, -1}, {x.x - 0.01f, 1.4f, x.y}},
            {{0, 0, 1}, {0, 0, x.y}},           {{1, 0, 1}, {x.x, 1, x.y}},       {{1, 0, -1}, {x.x, 1, x.y}},
            {{0, 1, 0}, {0, 1, 0}},             {{0, 1, 0}, {0, 2, 0}},           {{0, 1, 0.2f}, {x.x, 2, x.y}},
        };
        for (const Plane& p : planes) {
            SCOPED_TRACE(testing::Message() << "prism " << pi << ", plane " << p.normal.x << " " << p.normal.y << " "
                                            << p.normal.z << " through " << p.point.x << " " << p.point.y << " "
                                            << p.point.z);
            const CMesh<float> prism = MeshOf(CutShapes::SelfCrossingPrism(prisms[pi].q));
            CMesh<float> ready;
            ASSERT_TRUE(ShellsForCut(prism, &ready).changed);
            std::vector<CMesh<float>> pieces;
            EXPECT_GE(Split(ready, p.normal, p.point, false, true, true, false, nullptr, 0, &pieces, nullptr), 2);
            for (const CMesh<float>& piece : pieces) {
                std::vector<float> soup;
                piece.GetCoord(&soup, nullptr);
                const solid_audit::SAudit a = solid_audit::Audit(soup);
                EXPECT_TRUE(a.Closed() && a.Outward() && a.Clean() && a.thin == 0) << a.Describe();
            }
        }
        const Plane between[] = {{{1, 0, 0}, {x.x, 1, x.y}}, {{1, 0, 0.3f}, {x.x, 1, x.y}}};
        for (const Plane& p : between) {
            SCOPED_TRACE(testing::Message() << "prism " << pi << ", plane between the lobes " << p.normal.x << " "
                                            << p.normal.z);
            const CMesh<float> prism = MeshOf(CutShapes::SelfCrossingPrism(prisms[pi].q));
            CMesh<float> ready;
            ASSERT_TRUE(ShellsForCut(prism, &ready).changed);
            std::vector<CMesh<float>> pieces;
            testing::internal::CaptureStderr();
            const int n = Split(ready, p.normal, p.point, false, true, true, false, nullptr, 0, &pieces, nullptr);
            testing::internal::GetCapturedStderr();
            EXPECT_TRUE(n == -1 || n >= 2) << n;
            for (const CMesh<float>& piece : pieces) {
                std::vector<float> soup;
                piece.GetCoord(&soup, nullptr);
                const solid_audit::SAudit a = solid_audit::Audit(soup);
                EXPECT_TRUE(a.Closed() && a.Outward() && a.Clean() && a.thin == 0) << a.Describe();
            }
        }
    }
}

// The same prisms cut twice, as a grid cuts them: the first plane lays a cap that overlaps itself
// as the lobes do across the prism, and the second crosses that cap (along the prism, across it
// and slanted) or lays another across the prism between the first and an end, where the walls
// now cross between two laid out crossings. And in fans about a line of such a cap, whose later
// planes all pass through it.
// Every piece is closed, outward and without faces of no area.
TEST(PlaneSplit, LaterCutsThroughAnOverlappingCapGiveClosedOutwardPieces)
{
    auto clean = [](const CMesh<float>& piece) {
        std::vector<float> soup;
        piece.GetCoord(&soup, nullptr);
        const solid_audit::SAudit a = solid_audit::Audit(soup);
        EXPECT_TRUE(a.Closed() && a.Outward() && a.Clean() && a.thin == 0) << a.Describe();
    };
    using Quad = std::array<CPt2D<float>, 4>;
    const Quad quads[] = {
        {{{0, 0}, {4, 2}, {4, 0}, {0, 4}}},
        {{{0, 0}, {4, 4}, {4, 0}, {1, 3}}},
    };
    struct Plane { CPt3D<float> normal, point; };
    const Plane firsts[] = {{{0, 1, 0}, {0, 1.5f, 0}}, {{0, 1, 0}, {0, 2, 0}}, {{0, 0.866025f, 0.5f}, {0, 1.5f, 1.8f}}};
    const Plane seconds[] = {
        {{1, 0, 0}, {1.1f, 0, 0}},          {{1, 0, 0}, {3.3f, 0, 0}},         {{0, 0, 1}, {0, 0, 0.9f}},
        {{0, 0, 1}, {0, 0, 2.6f}},          {{1, 0, 1}, {2.1f, 0, 1.2f}},      {{0, 1, 0}, {0, 2.2f, 0}},
        {{0, 1, 0}, {0, 0.7f, 0}},
    };
    for (size_t qi = 0; qi < std::size(quads); ++qi) {
        const CMesh<float> prism = MeshOf(CutShapes::SelfCrossingPrism(quads[qi]));
        CMesh<float> ready;
        ASSERT_TRUE(ShellsForCut(prism, &ready).changed);
        for (const Plane& p : firsts) {
            std::vector<CMesh<float>> halves;
            ASSERT_GE(Split(ready, p.normal, p.point, false, true, true, false, nullptr, 0, &halves, nullptr), 2);
            for (const Plane& q : seconds) {
                SCOPED_TRACE(testing::Message() << "prism " << qi << ", first plane " << p.normal.y << " " << p.normal.z
                                                << ", second " << q.normal.x << " " << q.normal.y << " " << q.normal.z
                                                << " through " << q.point.x << " " << q.point.y << " " << q.point.z);
                for (const CMesh<float>& half : halves) {
                    std::vector<CMesh<float>> pieces;
                    if (Split(half, q.normal, q.point, false, true, true, false, nullptr, 0, &pieces, nullptr) < 2)
                        pieces.assign(1, half);
                    for (const CMesh<float>& piece : pieces) clean(piece);
                }
            }
        }
        for (const double start : {M_PI / 6, M_PI / 3}) {
            SCOPED_TRACE(testing::Message() << "prism " << qi << ", fan from " << start);
            std::vector<CMesh<float>> pieces;
            EXPECT_GE(RadialCut(ready, 0, 3, start, CPt3D<float>(2, 1.5f, 1.8f), true, &pieces, nullptr), 4);
            for (const CMesh<float>& piece : pieces) clean(piece);
        }
    }
}
