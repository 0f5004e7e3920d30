#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Fabricate/PolyMesh.h"
#include "Foundation/TempFiles.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Mesh.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/RingStl.h"
#include "Mesh/StlFile.h"
#include "PlateFixtures.h"
#include "SolidAudit.h"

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

// The side an edge stood for before jointing moved its corners: from its start vertex, its unit
// direction and its length.
double EdgeSide(const Mesh& m, const Mesh::SEdge& e, CPt3D<double>* origin, CPt3D<double>* dir)
{
    const Mesh::SFace& f = *e.face;
    const Pt& v0 = m.vertices[size_t(f.vertexIndex[size_t(e.start - f.points.data())])];
    const Pt& v1 = m.vertices[size_t(f.vertexIndex[size_t(e.end - f.points.data())])];
    *origin = CPt3D<double>(v0.x, v0.y, v0.z);
    *dir = CPt3D<double>(v1.x, v1.y, v1.z) - *origin;
    const double len = dir->Norm();
    *dir = *dir * (1 / len);
    return len;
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
        CPt3D<double> origin, dir;
        const double len = EdgeSide(m, e, &origin, &dir);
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
        CPt3D<double> origin, dir;
        EdgeSide(m, e, &origin, &dir);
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

namespace {

// Every corner of every plate a real number within the box grown by the margin.
void ExpectPlatesWithin(const std::vector<Ring>& plates, const CCube<float>& box, double margin)
{
    for (size_t i = 0; i < plates.size(); ++i) {
        std::vector<Pt> all = plates[i].oRim;
        for (const auto& hole : plates[i].iRims) all.insert(all.end(), hole.begin(), hole.end());
        for (const Pt& p : all) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "plate " << i;
            EXPECT_TRUE(p.x >= box.x0 - margin && p.x <= box.x1 + margin && p.y >= box.y0 - margin &&
                        p.y <= box.y1 + margin && p.z >= box.z0 - margin && p.z <= box.z1 + margin)
                << "plate " << i << " reaches " << p.x << " " << p.y << " " << p.z;
        }
    }
}

}  // namespace

// A wall with a hole and a flap on the hole's rim folded back under the wall (as a panel of no
// thickness brings): seen from the side the sheets lie on, the fold's dihedral angle is 2 pi less
// the flap's angle. Down to a flap of 30 degrees the gaps are cut back by T / tan(a / 2), as far
// as the other plate reaches; a sharper fold keeps the joint of 30 degrees instead of cutting the
// plate back without limit (a hundredth of a radian would ask for 200 T), so every plate stays
// within the model but for the thickness on either side.
TEST(PlateJoint, FoldsBackOntoThemselvesGiveBoundedJoints)
{
    const double T = 3;
    struct Case { const char* what; double flap, gap; };
    const Case cases[] = {
        {"flap at 60 degrees", kPi / 3, -T / std::tan(kPi / 6)},
        {"flap at 30 degrees", kPi / 6, -T / std::tan(kPi / 12)},
        {"flap at 10 degrees", kPi / 18, -T / std::tan(kPi / 12)},
        {"flap at a hundredth of a radian", 0.01, -T / std::tan(kPi / 12)},
    };
    for (const Case& c : cases) {
        for (double t : {-T, T}) {
            SCOPED_TRACE(std::string(c.what) + (t < 0 ? ", sheets inside" : ", sheets outside"));
            std::vector<Ring> rings = {Ring({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}})};
            rings[0].AddIRim(std::vector<Pt>{{30, 30, 0}, {30, 70, 0}, {70, 70, 0}, {70, 30, 0}});
            const float across = float(40 * std::cos(c.flap)), down = float(40 * std::sin(c.flap));
            rings.push_back(Ring({{30, 30, 0}, {70, 30, 0}, {70, 30 - across, -down}, {30, 30 - across, -down}}));
            Mesh m;
            ASSERT_TRUE(m.GenJoint(&rings, 1, 10, 0, CSize3D<double>(500, 500, t)));
            ASSERT_EQ(rings.size(), 2u);
            ExpectPlatesWithin(rings, CCube<float>(0, std::min(0.0f, 30 - across), -down, 100, 100, 0), 2 * T + 1e-3);
            if (t > 0)
                continue;
            // The flap's side on the hole: fingers and gaps at the fold's two levels.
            int folds = 0;
            for (const Mesh::SEdge& e : m.edges) {
                if (!e.partner || e.face->parent || !e.partner->face->parent) continue;
                ++folds;
                EXPECT_NEAR(m.CalcFaceAngle(&e, e.partner), 2 * kPi - c.flap, 1e-5);
                CPt3D<double> origin, dir;
                EdgeSide(m, e, &origin, &dir);
                const std::vector<SRun> runs = Profile(e, origin, dir, false);
                int gaps = 0, fingers = 0;
                for (double s = 5; s <= 35; s += 0.5) {
                    const double level = LevelAt(runs, s);
                    if (std::isnan(level)) continue;
                    gaps += std::fabs(level - c.gap) < 1e-3;
                    fingers += std::fabs(level - (T + c.gap)) < 1e-3;
                }
                EXPECT_GT(gaps, 0);
                EXPECT_GT(fingers, 0);
                EXPECT_GE(gaps + fingers, 50);
            }
            EXPECT_EQ(folds, 1);
        }
    }
}

namespace {

// Every plate laid flat and written as a slab of the thickness: closed, outward, without faces
// of nearly no area, and without a word on the error stream.
void ExpectPlatesWritten(const std::vector<Ring>& plates, float thickness)
{
    QOR::Test::TempFolder dir("platejoint");
    ASSERT_FALSE(dir.path.empty());
    const std::wstring path = dir.Wide(L"plate.stl");
    for (size_t i = 0; i < plates.size(); ++i) {
        SCOPED_TRACE("plate " + std::to_string(i));
        CRing2D<float> flat;
        RotateToXY(plates[i], &flat, static_cast<float*>(nullptr), static_cast<float*>(nullptr));
        testing::internal::CaptureStderr();
        const bool written = SaveRingSTL(path.c_str(), &flat, 1, thickness, false);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(written);
        std::vector<float> tri;
        ASSERT_TRUE(ReadSTL(path.c_str(), &tri));
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.thin == 0 && a.Outward()) << a.Describe();
    }
}

}  // namespace

// Two plates in one plane sharing only a short stretch of side, each with an extra corner there:
// a stretch as short as a float's rounding of a corner, or one whose fingers, widened by the
// tolerance at both ends, would close every gap, stays straight on both plates (a comb of
// fingers a few hundredths of a micron wide, or of gaps turned inside out, is no joint and no
// part can be written of it); a short stretch that holds fingers still gets them.
TEST(PlateJoint, SidesTooShortForFingersStayStraight)
{
    struct Case { const char* what; float stretch; double tolerance; bool straight; };
    const Case cases[] = {
        {"a float's rounding", 1e-4f, 0, true},
        {"gaps the tolerance closes", 0.5f, 0.15, true},
        {"short but holding fingers", 5, 0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float L = c.stretch;
        std::vector<Ring> rings = {Ring({{0, 0, 0}, {50, 0, 0}, {50, 50 - L, 0}, {50, 50, 0}, {0, 50, 0}}),
                                   Ring({{50, 50 - L, 0}, {100, 50 - L, 0}, {100, 100, 0}, {50, 100, 0}, {50, 50, 0}})};
        Mesh m;
        ASSERT_TRUE(m.GenJoint(&rings, 1, 15, c.tolerance, CSize3D<double>(500, 500, -4)));
        ASSERT_EQ(rings.size(), 2u);
        int shared = 0;
        for (const Mesh::SEdge& e : m.edges) {
            if (!e.otherFace) continue;
            ++shared;
            EXPECT_EQ(e.joint.empty(), c.straight);
            EXPECT_EQ(e.partner == nullptr, c.straight);
        }
        EXPECT_EQ(shared, 2);
        for (const Ring& r : rings) EXPECT_TRUE(ClosedAndSimple(r.oRim));
        ExpectPlatesWritten(rings, 4);
    }
}

// A cube with one corner cut off a ten-thousandth deep, as a scan or a CAD export leaves a
// microscopic face: that face is no plate (neither made, numbered nor shown), the six others are
// made, name only each other as neighbours, and are written closed. The small faces of a coarse
// sphere of radius 6 with sheets outside it (mold making): the fingers of 3.2 take all of some
// plates away, and those are not made either; the neighbour numbers name the plates made, and
// every plate made is written closed.
TEST(PlateJoint, PlatesOfNoSizeAreNotMade)
{
    {
        CMesh<float> sphere;
        const std::vector<float> tri = MeshFixtures::Sphere(16, 8, 6);
        ASSERT_TRUE(sphere.SetMesh(tri.data(), int(tri.size()), nullptr));
        const CCube<float> box = sphere.BoundingCube();
        sphere.Offset(CPt3D<float>(-box.x0, -box.y0, -box.z0));   // in the corner, as the panel puts it
        std::vector<Ring> rings;
        ASSERT_GT(sphere.ExportPolyFace(&rings, 0), 0);
        const size_t faces = rings.size();
        Mesh m;
        ASSERT_TRUE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(298.9, 198.9, 3.2)));
        EXPECT_LT(rings.size(), faces);
        EXPECT_GT(rings.size(), faces / 2);
        // The neighbour numbers name the plates as made, none of those left out.
        std::vector<std::vector<int>> idx;
        m.GetNeiFidx(&idx, nullptr);
        ASSERT_EQ(idx.size(), rings.size());
        for (size_t i = 0; i < idx.size(); ++i)
            for (int other : idx[i]) EXPECT_TRUE(other >= 0 && size_t(other) < rings.size() && size_t(other) != i) << other;
        ExpectPlatesWritten(rings, 3.2f);
    }

    const float s = 100, cut = 1e-4f;
    const Pt corner(s, s, s);
    std::vector<Ring> rings;
    std::vector<Pt> chamfer;
    for (const Ring& face : Cube(s)) {
        std::vector<Pt> rim;
        const std::vector<Pt>& o = face.oRim;
        for (size_t k = 0; k < o.size(); ++k) {
            if (!(o[k] == corner)) {
                rim.push_back(o[k]);
                continue;
            }
            // The corner gives way to the points a cut's depth along its two sides.
            for (const Pt& towards : {o[(k + o.size() - 1) % o.size()], o[(k + 1) % o.size()]}) {
                const Pt d = towards - corner;
                const Pt p = corner + d * (cut / s);
                rim.push_back(p);
                if (std::find(chamfer.begin(), chamfer.end(), p) == chamfer.end()) chamfer.push_back(p);
            }
        }
        rings.emplace_back(rim);
    }
    ASSERT_EQ(chamfer.size(), 3u);
    // Counter-clockwise seen from outside, along (1, 1, 1).
    const Pt n = NormalVector(chamfer.data(), 3);
    if (n.x + n.y + n.z < 0) std::reverse(chamfer.begin(), chamfer.end());
    rings.emplace_back(chamfer);
    Mesh m;
    ASSERT_TRUE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(500, 500, -3)));
    ASSERT_EQ(rings.size(), 6u);
    std::vector<std::vector<int>> idx;
    m.GetNeiFidx(&idx, nullptr);
    ASSERT_EQ(idx.size(), 6u);
    for (const auto& list : idx) {
        EXPECT_EQ(list.size(), 4u);
        for (int other : list) EXPECT_TRUE(other >= 0 && other < 6) << other;
    }
    for (const Ring& r : rings) EXPECT_TRUE(ClosedAndSimple(r.oRim));
    ExpectPlatesWritten(rings, 3);
}
