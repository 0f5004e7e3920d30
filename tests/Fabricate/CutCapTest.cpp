#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "CutFixtures.h"
#include "Fabricate/CutCap.h"
#include "Fabricate/PlaneSplit.h"

using namespace QOR;
using namespace CutFixtures;

namespace {

// A 4 x 4 x 4 box cut at z = 2 by hand: the upper half (first, the normal is +z) and the lower
// half, both open along the square contour.
struct SHalves {
    std::vector<float> first, second;
    CContourList contours{{{0, 0, 2}, {4, 0, 2}, {4, 4, 2}, {0, 4, 2}, {0, 0, 2}}};
};

SHalves BoxHalves()
{
    SHalves h;
    auto keep = [](const std::vector<float>& box, float z, std::vector<float>* out) {
        for (size_t t = 0; t < box.size(); t += 9)
            if (!(box[t + 2] == z && box[t + 5] == z && box[t + 8] == z)) out->insert(out->end(), &box[t], &box[t] + 9);
    };
    keep(MeshFixtures::Box(0, 0, 2, 4, 4, 4), 2, &h.first);
    keep(MeshFixtures::Box(0, 0, 0, 4, 4, 2), 2, &h.second);
    return h;
}

// Box of the vertices that are not on the outer box: the connector's own vertices.
CCube<float> InnerBox(const CMesh<float>& m)
{
    CCube<float> b(1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f);
    for (const auto& v : m.vertices) {
        const CPt3D<float>& p = v.pos;
        if (p.x == 0 || p.x == 4 || p.y == 0 || p.y == 4 || p.z == 0 || p.z == 4) continue;
        b.x0 = std::min(b.x0, p.x); b.y0 = std::min(b.y0, p.y); b.z0 = std::min(b.z0, p.z);
        b.x1 = std::max(b.x1, p.x); b.y1 = std::max(b.y1, p.y); b.z1 = std::max(b.z1, p.z);
    }
    return b;
}

bool Inside(const CCube<float>& in, const CCube<float>& out)
{
    return in.x0 > out.x0 && in.y0 > out.y0 && in.x1 < out.x1 && in.y1 < out.y1;
}

}  // namespace

TEST(CutCap, PlainCapsCloseBothHalves)
{
    SHalves h = BoxHalves();
    CMesh<float> src = MeshOf(MeshFixtures::Box(0, 0, 0, 4, 4, 4));
    ASSERT_TRUE(CloseCutPlane(src, true, CPt3D<float>(0, 0, 1), h.contours, &h.first, &h.second, nullptr));
    const CMesh<float> a = MeshOf(h.first), b = MeshOf(h.second);
    EXPECT_TRUE(Closed(a));
    EXPECT_TRUE(Closed(b));
    EXPECT_NEAR(SignedVolume(a), 32, 1e-4);
    EXPECT_NEAR(SignedVolume(b), 32, 1e-4);
}

TEST(CutCap, EveryConnectorKindFitsItsCounterpart)
{
    const CMesh<float> box = MeshOf(MeshFixtures::Box(0, 0, 0, 4, 4, 4));
    struct Case { EConnectorType type; EConnectorShape shape; double ratio; };
    const Case cases[] = {
        {CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 0.5},   {CONNECTOR_TERRACE_PLUG, SHAPE_D, -0.5},
        {CONNECTOR_CLAW_PLUG, SHAPE_HEXAGON, 0.5},     {CONNECTOR_PYRAMID_PLUG, SHAPE_CIRCLE, 0.5},
        {CONNECTOR_TERRACE_DOWEL, SHAPE_TRIANGLE, 0.5}, {CONNECTOR_CLAW_DOWEL, SHAPE_OCTAGON, 0.5},
        {CONNECTOR_PYRAMID_DOWEL, SHAPE_PENTAGON, 0.5}, {CONNECTOR_TERRACE_HOLE, SHAPE_CIRCLE, 0.5},
        {CONNECTOR_CLAW_HOLE, SHAPE_SQUARE, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.type << " shape " << c.shape);
        CMesh<float> src = box;
        src.SetConnector(c.type, c.shape, 1.0f, c.ratio, 0.05f, 0.02f, 1);
        SHalves h = BoxHalves();
        std::vector<float> dowel;
        ASSERT_TRUE(CloseCutPlane(src, true, CPt3D<float>(0, 0, 1), h.contours, &h.first, &h.second, &dowel));
        const CMesh<float> a = MeshOf(h.first), b = MeshOf(h.second);
        EXPECT_TRUE(Closed(a));
        EXPECT_TRUE(Closed(b));
        const double va = SignedVolume(a), vb = SignedVolume(b);
        const bool plug = c.type == 1 || c.type == 4 || c.type == 7;
        const bool dowelKind = c.type == 2 || c.type == 5 || c.type == 8;
        if (plug) {
            // The socket part lost more than the plug part gained; the plug sits inside the socket.
            const bool socketUp = c.ratio > 0;
            const CMesh<float>& socket = socketUp ? a : b;
            const CMesh<float>& plugPart = socketUp ? b : a;
            EXPECT_LT(SignedVolume(socket), 32);
            EXPECT_GT(SignedVolume(plugPart), 32);
            EXPECT_LT(va + vb, 64);
            const CCube<float> s = InnerBox(socket), p = InnerBox(plugPart);
            EXPECT_TRUE(Inside(p, s));
            if (socketUp) EXPECT_LT(p.z1, s.z1);
            else EXPECT_GT(p.z0, s.z0);
            EXPECT_TRUE(dowel.empty());
        } else if (dowelKind) {
            EXPECT_LT(va, 32);
            EXPECT_LT(vb, 32);
            ASSERT_FALSE(dowel.empty());
            const CMesh<float> d = MeshOf(dowel);
            EXPECT_TRUE(Closed(d));
            EXPECT_GT(SignedVolume(d), 0);
            EXPECT_LT(SignedVolume(d), 64 - va - vb);   // it fits the two holes with play
            EXPECT_TRUE(Inside(InnerBox(d), InnerBox(a)));
        } else {
            EXPECT_LT(va, 32);
            EXPECT_NEAR(vb, 32, 1e-4);
        }
    }
}

TEST(CutCap, PositiveToleranceAlwaysGivesPlay)
{
    // Whichever part carries the plug, and for dowels, a positive tolerance makes the socket or
    // hole wider than what goes into it (by twice the tolerance on each side), a negative one
    // narrower.
    const CMesh<float> box = MeshOf(MeshFixtures::Box(0, 0, 0, 4, 4, 4));
    struct Case { EConnectorType type; double ratio; };
    const Case cases[] = {{CONNECTOR_TERRACE_PLUG, 0.5}, {CONNECTOR_TERRACE_PLUG, -0.5}, {CONNECTOR_PYRAMID_PLUG, -0.5},
                          {CONNECTOR_TERRACE_DOWEL, 0.5}, {CONNECTOR_PYRAMID_DOWEL, -0.5}};
    for (const Case& c : cases)
        for (float tolerance : {0.05f, -0.05f}) {
            SCOPED_TRACE(testing::Message() << "kind " << c.type << " ratio " << c.ratio << " tolerance " << tolerance);
            CMesh<float> src = box;
            src.SetConnector(c.type, SHAPE_CIRCLE, 1.0f, c.ratio, tolerance, 0, 1);
            SHalves h = BoxHalves();
            std::vector<float> dowel;
            ASSERT_TRUE(CloseCutPlane(src, true, CPt3D<float>(0, 0, 1), h.contours, &h.first, &h.second, &dowel));
            const CMesh<float> a = MeshOf(h.first), b = MeshOf(h.second);
            const bool isDowel = c.type == CONNECTOR_TERRACE_DOWEL || c.type == CONNECTOR_PYRAMID_DOWEL;
            // The socket lies in the first part when the ratio is positive.
            const CCube<float> hole = InnerBox(c.ratio > 0 || isDowel ? a : b);
            ASSERT_EQ(dowel.empty(), !isDowel);
            const CCube<float> piece = InnerBox(isDowel ? MeshOf(dowel) : (c.ratio > 0 ? b : a));
            for (float play : {(hole.x1 - hole.x0) - (piece.x1 - piece.x0), (hole.y1 - hole.y0) - (piece.y1 - piece.y0)}) {
                EXPECT_GT(play * tolerance, 0) << play;
                EXPECT_NEAR(play, 4 * tolerance, 0.1 * std::fabs(4 * tolerance));
            }
        }
}

TEST(CutCap, ToleranceZeroMirrorsTheFirstCap)
{
    CMesh<float> src = MeshOf(MeshFixtures::Box(0, 0, 0, 4, 4, 4));
    src.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 10.0f, 0.5, 0, 0, 1);
    SHalves h = BoxHalves();
    const size_t n1 = h.first.size(), n2 = h.second.size();
    ASSERT_TRUE(CloseCutPlane(src, true, CPt3D<float>(0, 0, 1), h.contours, &h.first, &h.second, nullptr));
    EXPECT_TRUE(Closed(MeshOf(h.first)));
    EXPECT_TRUE(Closed(MeshOf(h.second)));
    // Size is bounded by a fifth of the square root of the ring's area: 0.8, one socket depth 0.4.
    const CCube<float> s = InnerBox(MeshOf(h.first));
    EXPECT_NEAR(s.z1, 2.4f, 1e-5);
    EXPECT_GT(h.first.size(), n1);
    EXPECT_GT(h.second.size(), n2);
}

TEST(CutCap, ContoursThatCannotBeCappedFail)
{
    const CMesh<float> src = MeshOf(MeshFixtures::Box(0, 0, 0, 4, 4, 4));
    std::vector<float> a, b;
    const CContourList flat{{{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}};
    EXPECT_FALSE(CloseCutPlane(src, false, CPt3D<float>(0, 0, 1), flat, &a, &b, nullptr));
    EXPECT_TRUE(CloseCutPlane(src, false, CPt3D<float>(0, 0, 1), CContourList(), &a, &b, nullptr));
    EXPECT_TRUE(a.empty() && b.empty());
    const float seg[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const CPt3D<float> through[2] = {{0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}}, beside[2] = {{2, 2, -1}, {2, 2, 1}};
    EXPECT_TRUE(IntsecSegTriList(through, seg, 9));
    EXPECT_FALSE(IntsecSegTriList(beside, seg, 9));
    EXPECT_FALSE(IntsecSegTriList(through, seg, 8));
}

TEST(CutCap, DoubleMeshConnectorsMatchTheFloatMesh)
{
    // The same box cut in float and in double coordinates: every connector kind leaves both parts
    // (and the dowel) closed, and the two precisions agree on what was taken and added.
    struct Case { EConnectorType type; EConnectorShape shape; double ratio; };
    const Case cases[] = {
        {CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 0.5}, {CONNECTOR_CLAW_PLUG, SHAPE_HEXAGON, -0.5},
        {CONNECTOR_PYRAMID_DOWEL, SHAPE_PENTAGON, 0.5}, {CONNECTOR_TERRACE_HOLE, SHAPE_CIRCLE, 0.5},
    };
    const std::vector<float> soup = MeshFixtures::Box(0, 0, 0, 4, 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.type << " shape " << c.shape);
        CMesh<float> f = MeshOf(soup);
        CMesh<double> d = MeshOf<double>(soup);
        f.SetConnector(c.type, c.shape, 1.0f, c.ratio, 0.05f, 0.02f, 1);
        d.SetConnector(c.type, c.shape, 1.0, c.ratio, 0.05, 0.02, 1);
        CMesh<float> fa, fb;
        CMesh<double> da, db;
        std::vector<float> fDowel;
        std::vector<double> dDowel;
        ASSERT_TRUE(Split(f, CPt3D<float>(0, 0, 1), CPt3D<float>(2, 2, 2), false, true, true, true, nullptr, 0, &fa,
                          &fb, &fDowel));
        ASSERT_TRUE(Split(d, CPt3D<double>(0, 0, 1), CPt3D<double>(2, 2, 2), false, true, true, true, nullptr, 0, &da,
                          &db, &dDowel));
        EXPECT_TRUE(Closed(da));
        EXPECT_TRUE(Closed(db));
        EXPECT_NEAR(SignedVolume(da), SignedVolume(fa), 1e-4);
        EXPECT_NEAR(SignedVolume(db), SignedVolume(fb), 1e-4);
        EXPECT_LT(SignedVolume(da) + SignedVolume(db), 64);
        EXPECT_EQ(dDowel.size(), fDowel.size());
        if (!dDowel.empty()) {
            CMesh<double> dowel;
            ASSERT_TRUE(dowel.SetMesh(dDowel.data(), int(dDowel.size()), nullptr));
            EXPECT_TRUE(Closed(dowel));
            EXPECT_GT(SignedVolume(dowel), 0);
        }
    }
}

// Two contour points within rounding of the plane that straddle it, where the planes of a fan
// meet: in the plane's frame the contour runs out to one, back to the other and on beyond the
// first, a spike of no width whose tip ear clipping passes over. The cap still runs every side
// of the contour once, the spike closed by a triangle of its own.
TEST(CutCap, CapsRunEverySideOfASpikedContour)
{
    const CMesh<float> box = MeshOf(MeshFixtures::Box(-10, -1, 50, 10, 1, 80));
    const std::vector<CPt3D<float>> spiked = {
        {0, 0, 68.0238724f}, {0.000286102295f, -3e-5f, 68.4f}, {-5.9e-7f, 3.07e-5f, 68.4f},
        {0.437833786f, 0, 68.4f}, {5, 0, 68.4f}, {5, 0, 60}, {0, 0, 60}, {0, 0, 68.0238724f},
    };
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as made");
        CContourList contours = {spiked};
        if (reversed) std::reverse(contours[0].begin(), contours[0].end());
        std::vector<float> first, second;
        ASSERT_TRUE(CloseCutPlane(box, false, CPt3D<float>(0, 1, 0), contours, &first, &second, nullptr));
        for (const std::vector<float>* cap : {&first, &second}) {
            // The cap's sides that no other cap side pairs are the contour's sides, each once.
            std::multiset<std::pair<CPt3D<float>, CPt3D<float>>> sides;
            for (size_t i = 0; i + 8 < cap->size(); i += 9)
                for (int k = 0; k < 3; ++k) {
                    const float* p = cap->data() + i + 3 * k;
                    const float* q = cap->data() + i + 3 * ((k + 1) % 3);
                    const std::pair<CPt3D<float>, CPt3D<float>> side({p[0], p[1], p[2]}, {q[0], q[1], q[2]});
                    const auto back = sides.find({side.second, side.first});
                    if (back != sides.end()) sides.erase(back);
                    else sides.insert(side);
                }
            EXPECT_EQ(sides.size(), spiked.size() - 1);
            for (size_t k = 0; k + 1 < spiked.size(); ++k) {
                const bool along = sides.count({spiked[k], spiked[k + 1]}) == 1;
                const bool against = sides.count({spiked[k + 1], spiked[k]}) == 1;
                EXPECT_TRUE(along != against) << "side " << k;
            }
        }
    }
}

// A cut contour that comes back to its first point before its end (where a plane passes a cap's
// rim a hair beside a vertex), and one whose last points weld across its closing step: the points
// within the tolerance of each other become one, and the caps hold the point that every welded
// point of the parts goes to. A weld of a point the contour keeps, or two points welded each to
// the other, moved the parts' points where the cap had none: the part stayed open there.
TEST(CutCap, CapContoursAndTheirWeldsAgree)
{
    const CMesh<float> mesh = MeshOf(MeshFixtures::Box(0, 0, 0, 50, 50, 50));   // tolerance 5e-5
    using P = CPt3D<float>;
    const P b(3, 10, 20), a(3, 10, 20 - 2.67e-5f), e(3, 10, 20 - 1.53e-5f), c(3, 10 - 9.6e-4f, 20.0001f);
    const P far1(3, 10, 30), far2(3, 4, 30);
    struct Case {
        const char* what;
        std::vector<P> contour;
    };
    const Case cases[] = {
        {"back at its first point before the end", {b, far1, far2, c, a, e, b, b}},
        {"welds across the closing step", {b, far1, far2, c, a, e}},
        {"no weld", {b, far1, far2, c}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        CContourSet<float> caps;
        CWeldList<float> welded;
        CapContours(mesh, {cs.contour}, &caps, &welded);
        ASSERT_EQ(caps.size(), 1u);
        const std::set<P> held(caps[0].begin(), caps[0].end());
        EXPECT_EQ(held.size(), caps[0].size());
        for (const auto& [from, to] : welded) {
            EXPECT_EQ(held.count(from), 0u) << from.x << " " << from.y << " " << from.z;
            EXPECT_EQ(held.count(to), 1u) << to.x << " " << to.y << " " << to.z;
        }
        // Every point of the contour lands on a point of the cap, in the parts as in the cap.
        for (const P& p : cs.contour) {
            P to = p;
            WeldedPoint(welded, p, &to);
            EXPECT_EQ(held.count(to), 1u) << p.x << " " << p.y << " " << p.z;
        }
    }
}
