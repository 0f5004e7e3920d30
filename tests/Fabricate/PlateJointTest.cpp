#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Fabricate/PolyMesh.h"
#include "PlateFixtures.h"

using namespace QOR;
using namespace PlateFixtures;
using Mesh = CPolyMesh<float>;

namespace {

struct SRun {
    double from, to, level;
};

// The straight runs of an edge's jointed side (corner, joint points, corner), measured along
// the original side from its start vertex and across it along the face's outward direction.
// reversed: the edge runs against dir (the partner side).
std::vector<SRun> Profile(const Mesh::SEdge& e, const CPt3D<double>& origin, const CPt3D<double>& dir, bool reversed)
{
    const Mesh::SFace& f = *e.face;
    const CPt3D<double> n(f.normal.x, f.normal.y, f.normal.z);
    CPt3D<double> w(dir.y * n.z - dir.z * n.y, dir.z * n.x - dir.x * n.z, dir.x * n.y - dir.y * n.x);
    w = w * ((reversed ? -1 : 1) / w.Norm());
    std::vector<Pt> pts = {*e.start};
    pts.insert(pts.end(), e.joint.begin(), e.joint.end());
    pts.push_back(*e.end);
    std::vector<SRun> runs;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const CPt3D<double> a = CPt3D<double>(pts[i].x, pts[i].y, pts[i].z) - origin;
        const CPt3D<double> b = CPt3D<double>(pts[i + 1].x, pts[i + 1].y, pts[i + 1].z) - origin;
        const double sa = DotProduct(a, dir), sb = DotProduct(b, dir), oa = DotProduct(a, w), ob = DotProduct(b, w);
        if (std::fabs(oa - ob) < 1e-3 && std::fabs(sa - sb) > 1e-3) runs.push_back({std::min(sa, sb), std::max(sa, sb), oa});
    }
    return runs;
}

double LevelAt(const std::vector<SRun>& runs, double s)
{
    for (const SRun& r : runs)
        if (s > r.from + 0.05 && s < r.to - 0.05) return r.level;
    return std::numeric_limits<double>::quiet_NaN();
}

// Along every jointed pair of the cube, one side is at the finger level exactly where the
// other is at the gap level, and both change level equally often.
void ExpectInterlockingCube(const Mesh& m, double h, double l)
{
    int pairs = 0;
    for (const Mesh::SEdge& e : m.edges) {
        const Mesh::SEdge* p = e.partner;
        ASSERT_NE(p, nullptr);
        if (&e > p) continue;
        ++pairs;
        const Mesh::SFace& f = *e.face;
        const Pt& v0 = m.vertices[size_t(f.vertexIndex[size_t(e.start - f.points.data())])];
        const Pt& v1 = m.vertices[size_t(f.vertexIndex[size_t(e.end - f.points.data())])];
        const CPt3D<double> origin(v0.x, v0.y, v0.z);
        CPt3D<double> dir = CPt3D<double>(v1.x, v1.y, v1.z) - origin;
        const double len = dir.Norm();
        dir = dir * (1 / len);
        const std::vector<SRun> re = Profile(e, origin, dir, false), rp = Profile(*p, origin, dir, true);
        int changesE = 0, changesP = 0, samples = 0;
        double lastE = NAN, lastP = NAN;
        for (double s = 5; s <= len - 5; s += 0.25) {
            const double le = LevelAt(re, s), lp = LevelAt(rp, s);
            if (std::isnan(le) || std::isnan(lp)) continue;
            ++samples;
            const bool fingerE = std::fabs(le - h) < 1e-3, fingerP = std::fabs(lp - h) < 1e-3;
            EXPECT_TRUE(fingerE || std::fabs(le - l) < 1e-3) << le;
            EXPECT_TRUE(fingerP || std::fabs(lp - l) < 1e-3) << lp;
            EXPECT_NE(fingerE, fingerP) << "at " << s;
            if (!std::isnan(lastE) && le != lastE) ++changesE;
            if (!std::isnan(lastP) && lp != lastP) ++changesP;
            lastE = le;
            lastP = lp;
        }
        EXPECT_GT(samples, 300);
        EXPECT_EQ(changesE, changesP);
        EXPECT_GE(changesE, 4);   // about 100 / 15 fingers and gaps
    }
    EXPECT_EQ(pairs, 12);
}

}  // namespace

TEST(PlateJoint, RefusesBadSettingsAndLeavesTheInputAlone)
{
    struct Case { double scale, finger, w, h, t; };
    const Case cases[] = {{0, 15, 500, 500, 3}, {1, 0, 500, 500, 3},   {1, 15, 0, 500, 3},
                          {1, 15, 500, -1, 3},  {1, 15, 500, 500, 0}, {NAN, 15, 500, 500, 3}};
    const std::vector<Ring> cube = Cube(100);
    for (const Case& c : cases) {
        std::vector<Ring> rings = cube;
        Mesh m;
        EXPECT_FALSE(m.GenJoint(&rings, c.scale, c.finger, 0, CSize3D<double>(c.w, c.h, c.t)));
        ASSERT_EQ(rings.size(), cube.size());
        for (size_t i = 0; i < rings.size(); ++i) EXPECT_EQ(rings[i].oRim, cube[i].oRim);
    }
    // No plate can be made: false, and the caller's polygons are not partitioned, reordered or
    // cleaned of empty rings. First no face at all, then faces whose outlines all collapse.
    const std::vector<std::vector<Ring>> useless = {
        {Ring({{0, 0, 5}, {300, 0, 5}}), Ring(std::vector<Pt>{}), Ring({{0, 0, 0}, {300, 0, 0}})},
        {Ring({{0, 0, 5}, {300, 0, 5}, {150, 0, 5}}), Ring(std::vector<Pt>{}), Ring({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}})},
    };
    for (const std::vector<Ring>& kept : useless) {
        std::vector<Ring> rings = kept;
        Mesh m;
        EXPECT_FALSE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(100, 100, 3)));
        ASSERT_EQ(rings.size(), kept.size());
        for (size_t i = 0; i < rings.size(); ++i) EXPECT_EQ(rings[i].oRim, kept[i].oRim);
    }
}

TEST(PlateJoint, ToleranceIsKeptBelowHalfTheThickness)
{
    struct Case { double tolerance, thickness, kept; };
    for (const Case& c : {Case{3, -4, 1.96}, Case{-3, 4, -1.96}, Case{0.5, 4, 0.5}}) {
        std::vector<Ring> rings = Cube(100);
        Mesh m;
        ASSERT_TRUE(m.GenJoint(&rings, 1, 15, c.tolerance, CSize3D<double>(500, 500, c.thickness)));
        EXPECT_DOUBLE_EQ(m.tolerance, c.kept);
    }
}

TEST(PlateJoint, CubePlatesInterlock)
{
    struct Case { double t, h, l; };
    for (const Case& c : {Case{3, 3, 0}, Case{-3, 0, -3}}) {
        SCOPED_TRACE(c.t);
        std::vector<Ring> rings = Cube(100);
        Mesh m;
        ASSERT_TRUE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(500, 500, c.t)));
        ASSERT_EQ(rings.size(), 6u);
        ExpectInterlockingCube(m, c.h, c.l);
        for (const Ring& r : rings) {
            EXPECT_TRUE(ClosedAndSimple(r.oRim));
            EXPECT_EQ(r.CountIRim(), 0);   // a closed box has no free sides and no slots
        }
        std::vector<std::vector<int>> idx;
        m.GetNeiFidx(&idx, nullptr);
        ASSERT_EQ(idx.size(), 6u);
        for (const auto& list : idx) EXPECT_EQ(list.size(), 4u);
    }
}

TEST(PlateJoint, ScaleAndTolerance)
{
    // Twice the scale: the plates come out in sheet units; with a tolerance the fingers of one
    // side still meet the gaps of the other, each end moved by the tolerance.
    std::vector<Ring> rings = Cube(50);
    Mesh m;
    ASSERT_TRUE(m.GenJoint(&rings, 2, 15, 0.2, CSize3D<double>(500, 500, 3)));
    ASSERT_EQ(rings.size(), 6u);
    CCube<float> box = rings[0].BoundingCube();
    for (const Ring& r : rings) {
        box |= r.BoundingCube();
        EXPECT_TRUE(ClosedAndSimple(r.oRim));
    }
    EXPECT_NEAR(box.x1 - box.x0, 100 + 2 * 3, 1e-3);   // fingers stand out by the thickness
}

TEST(PlateJoint, LabelsNameTheRightPlateAfterACollapsedOutline)
{
    // A sliver that collapses on export sorts first; the neighbour lists must still name the
    // rings as output.
    std::vector<Ring> rings = Cube(100);
    rings.push_back(Ring({{0, 0, -10}, {50, 0, -10}, {100, 0, -10}}));
    Mesh m;
    ASSERT_TRUE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(500, 500, 3)));
    ASSERT_EQ(rings.size(), 6u);
    std::vector<std::vector<int>> idx;
    std::vector<std::vector<CLine3D<float>>> seg;
    m.GetNeiFidx(&idx, &seg);
    ASSERT_EQ(idx.size(), rings.size());
    for (size_t i = 0; i < idx.size(); ++i) {
        ASSERT_EQ(idx[i].size(), 4u);
        for (size_t k = 0; k < idx[i].size(); ++k) {
            const int other = idx[i][k];
            ASSERT_GE(other, 0);
            ASSERT_LT(other, int(rings.size()));
            // The shared side lies in the plane of the plate the label names.
            const CCube<float> b = rings[size_t(other)].BoundingCube();
            const Pt mid = seg[i][k].Center();
            int inPlane = 0;
            if (b.x1 - b.x0 < 10) inPlane += std::fabs(mid.x - (b.x0 + b.x1) / 2) < 5;
            if (b.y1 - b.y0 < 10) inPlane += std::fabs(mid.y - (b.y0 + b.y1) / 2) < 5;
            if (b.z1 - b.z0 < 10) inPlane += std::fabs(mid.z - (b.z0 + b.z1) / 2) < 5;
            EXPECT_EQ(inPlane, 1) << "plate " << i << " label " << other;
        }
    }
}

TEST(PlateJoint, RefusesUnusableGeometry)
{
    struct Case { const char* what; bool spoil; float bad; double finger; };
    for (const Case& c : {Case{"NaN corner", true, NAN, 15}, Case{"infinite corner", true, INFINITY, 15},
                          Case{"finger width below the model", false, 0, 1e-4}}) {
        SCOPED_TRACE(c.what);
        std::vector<Ring> rings = Cube(100);
        if (c.spoil) rings[2].oRim[1].y = c.bad;
        const std::vector<Ring> before = rings;
        Mesh m;
        EXPECT_FALSE(m.GenJoint(&rings, 1, c.finger, 0, CSize3D<double>(500, 500, 3)));
        ASSERT_EQ(rings.size(), before.size());
        for (size_t i = 0; i < rings.size(); ++i) {
            ASSERT_EQ(rings[i].oRim.size(), before[i].oRim.size());
            for (size_t k = 0; k < rings[i].oRim.size(); ++k)
                EXPECT_EQ(std::memcmp(&rings[i].oRim[k], &before[i].oRim[k], sizeof(Pt)), 0);
        }
    }
}

TEST(PlateJoint, LShapedPrismWithAConcaveEdge)
{
    // An L-shaped prism: eight plates, one concave edge (interior angle 3 pi / 2).
    const std::vector<CPt2D<float>> l = {{0, 0}, {60, 0}, {60, 30}, {30, 30}, {30, 60}, {0, 60}};
    const float h = 40;
    std::vector<Ring> rings;
    std::vector<Pt> top, bottom;
    for (const auto& p : l) top.emplace_back(p.x, p.y, h);
    for (auto it = l.rbegin(); it != l.rend(); ++it) bottom.emplace_back(it->x, it->y, 0.0f);
    rings.emplace_back(top);
    rings.emplace_back(bottom);
    for (size_t i = 0; i < l.size(); ++i) {
        const CPt2D<float> a = l[i], b = l[(i + 1) % l.size()];
        rings.emplace_back(std::vector<Pt>{{a.x, a.y, 0}, {b.x, b.y, 0}, {b.x, b.y, h}, {a.x, a.y, h}});
    }
    for (double t : {3.0, -3.0}) {
        SCOPED_TRACE(t);
        std::vector<Ring> out = rings;
        Mesh m;
        ASSERT_TRUE(m.GenJoint(&out, 1, 10, 0.1, CSize3D<double>(500, 500, t)));
        ASSERT_EQ(out.size(), 8u);
        for (const Ring& r : out) EXPECT_TRUE(ClosedAndSimple(r.oRim));
        int pairs = 0, concave = 0;
        for (const Mesh::SEdge& e : m.edges) {
            if (!e.partner) continue;
            ++pairs;
            EXPECT_FALSE(e.joint.empty());
            if (std::fabs(m.CalcFaceAngle(&e, e.partner) - (t > 0 ? 3 : 1) * kPi / 2) < 1e-6) ++concave;
        }
        EXPECT_EQ(pairs, 36);
        EXPECT_EQ(concave, 2);   // both sides of the inner vertical edge
    }
}

TEST(PlateJoint, ShortSideStillGetsFingers)
{
    // A shared side of 5 with finger width 15: both ends belong to the first plate (equal
    // corner angles, first face wins), so the count is odd: three segments, alternating
    // half the thickness to either side; with no tolerance each exactly a third long.
    std::vector<Ring> rings = {Ring({{5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}}),
                               Ring({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}})};
    Mesh m;
    ASSERT_TRUE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(100, 100, 4)));
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_LT(rings[0].BoundingCube().x0, rings[1].BoundingCube().x0);   // ordered by centroid
    for (const Mesh::SEdge& e : m.edges) {
        if (!e.partner) continue;
        const Mesh::SFace& f = *e.face;
        const Pt& v0 = m.vertices[size_t(f.vertexIndex[size_t(e.start - f.points.data())])];
        const Pt& v1 = m.vertices[size_t(f.vertexIndex[size_t(e.end - f.points.data())])];
        const CPt3D<double> origin(v0.x, v0.y, v0.z);
        const CPt3D<double> dir = (CPt3D<double>(v1.x, v1.y, v1.z) - origin) * (1.0 / 5);
        const std::vector<SRun> runs = Profile(e, origin, dir, false);
        ASSERT_EQ(runs.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(std::fabs(runs[i].level), 2, 1e-5);
            if (i > 0) {
                EXPECT_NE(runs[i].level > 0, runs[i - 1].level > 0);
            }
        }
        EXPECT_NEAR(runs[1].to - runs[1].from, 5.0 / 3, 1e-5);
    }
}
