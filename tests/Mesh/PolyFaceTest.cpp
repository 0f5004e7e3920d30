/*
 * Checks the step from triangles to flat regions and back. ExportPolyFace joins the coplanar
 * neighbouring triangles of a CMesh into rings with an outer rim and holes; ContoursToRings and
 * TriangulateRings take loose contours, sort out which lies inside which, and fill them with
 * triangles. The tests mostly compare counts and areas, since these do not depend on the point a
 * loop starts from or on the way an area is split into triangles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Mesh/Planar.h"
#include "Mesh/PolyFace.h"
#include "Mesh/Ring3D.h"
#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;
using Pt = CPt3D<float>;
using Contour = std::vector<Pt>;

namespace {

// Takes nine floats a triangle and passes the number of floats, not of triangles. EXPECT is used
// because googletest's ASSERT macros need a function that returns void.
CMesh<float> FaceBuild(const std::vector<float>& t)
{
    CMesh<float> m;
    EXPECT_TRUE(m.SetMesh(t.data(), int(t.size()), nullptr));
    return m;
}

void AddTri(std::vector<float>* t, const Pt& a, const Pt& b, const Pt& c)
{
    for (const Pt* p : {&a, &b, &c}) t->insert(t->end(), {p->x, p->y, p->z});
}

// The top of a 4 x 4 plate at z = 1 with a 2 x 2 square hole in its middle, as 8 triangles
// wound upward; `shift` rotates the order of the triangles.
std::vector<float> HoledPlate(int shift)
{
    // Both squares run in the same direction and start at matching corners, so side k of the plate
    // faces side k of the hole. The strip between them is split along the diagonal from o[k] to
    // h[n], which gives 4 * 2 = 8 triangles with an area of 16 - 4 = 12.
    const Pt o[4] = {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}};
    const Pt h[4] = {{1, 1, 1}, {3, 1, 1}, {3, 3, 1}, {1, 3, 1}};
    std::vector<std::vector<float>> tris;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        std::vector<float> t;
        AddTri(&t, o[k], o[n], h[n]);
        tris.push_back(t);
        t.clear();
        AddTri(&t, o[k], h[n], h[k]);
        tris.push_back(t);
    }
    std::rotate(tris.begin(), tris.begin() + shift, tris.end());
    std::vector<float> all;
    for (const auto& t : tris) all.insert(all.end(), t.begin(), t.end());
    return all;
}

// Area of a planar loop seen along its own normal.
double LoopArea(const Contour& loop)
{
    // Over a closed loop the cross products of successive points add up to twice the area vector,
    // wherever the origin lies. Taking the norm drops the direction, so holes and reversed rims
    // give positive areas too. Adding size() before subtracting 1 keeps the unsigned index from
    // wrapping at i = 0.
    Pt sum;
    for (size_t i = 0; i < loop.size(); ++i) sum += CrossProduct(loop[(i + loop.size() - 1) % loop.size()], loop[i]);
    return sum.Norm() / 2;
}

double FaceSoupArea(const std::vector<Pt>& t)
{
    double sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) sum += Area2(t[i], t[i + 1], t[i + 2]) / 2;
    return sum;
}

}  // namespace

TEST(PolyFace, CubeGivesSixSquares)
{
    const CMesh<float> cube = FaceBuild(MeshFixtures::Box(0, 0, 0, 2, 3, 5));
    // Starts with three rings so that the size check also shows that earlier contents are
    // replaced, not added to.
    std::vector<CRing3D<float>> regions(3);
    ASSERT_EQ(cube.ExportPolyFace(&regions, 0), 6);
    ASSERT_EQ(regions.size(), 6u);
    double total = 0;
    for (const CRing3D<float>& r : regions) {
        EXPECT_EQ(r.oRim.size(), 4u);
        EXPECT_EQ(r.CountIRim(), 0);
        total += LoopArea(r.oRim);
    }
    EXPECT_NEAR(total, 2 * (2 * 3 + 2 * 5 + 3 * 5), 1e-4);

    ASSERT_EQ(cube.ExportPolyFace(&regions, 1), 1);   // stops after the region of the first face
    for (int k = 0; k < 3; ++k) {
        const Pt& corner = cube.Corner(cube.faces[0], k);
        EXPECT_NE(std::find(regions[0].oRim.begin(), regions[0].oRim.end(), corner), regions[0].oRim.end());
    }
}

TEST(PolyFace, PlateWithAHoleGivesOneRegionWithOneHole)
{
    // Rotating the triangles changes which one comes first, and the reversed copy flips the
    // normal. None of the 16 meshes may mistake the hole's loop for the outer rim.
    for (int shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE(shift);
        for (bool reversed : {false, true}) {
            std::vector<float> t = HoledPlate(shift);
            if (reversed) t = MeshFixtures::Reversed(t);
            const CMesh<float> plate = FaceBuild(t);
            std::vector<CRing3D<float>> regions;
            ASSERT_EQ(plate.ExportPolyFace(&regions, 0), 1);
            ASSERT_EQ(regions[0].oRim.size(), 4u);
            ASSERT_EQ(regions[0].CountIRim(), 1);
            EXPECT_EQ(regions[0].IRim(0).size(), 4u);
            EXPECT_NEAR(LoopArea(regions[0].oRim), 16, 1e-5);
            EXPECT_NEAR(LoopArea(regions[0].IRim(0)), 4, 1e-5);
        }
    }
}

TEST(PolyFace, FacetsOfACoarseCylinderStayApart)
{
    // An open prism of 12 rectangular facets, neighbours 30 degrees apart.
    std::vector<float> t;
    // Facets 360 / 12 = 30 degrees apart must not merge, while the two triangles within a facet
    // must, which leaves four corners for each region.
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
        const Pt p0(float(std::cos(a)), float(std::sin(a)), 0), p1(float(std::cos(b)), float(std::sin(b)), 0);
        const Pt q0(p0.x, p0.y, 3), q1(p1.x, p1.y, 3);
        AddTri(&t, p0, p1, q1);
        AddTri(&t, p0, q1, q0);
    }
    const CMesh<float> prism = FaceBuild(t);
    std::vector<CRing3D<float>> regions;
    ASSERT_EQ(prism.ExportPolyFace(&regions, 0), n);
    for (const CRing3D<float>& r : regions) EXPECT_EQ(r.oRim.size(), 4u);
}

TEST(PolyFace, LoopsThatThinToASegmentAreSkipped)
{
    std::vector<float> t;
    AddTri(&t, Pt(0, 0, 0), Pt(1, 0, 0), Pt(2, 0, 0));   // collinear corners
    AddTri(&t, Pt(0, 5, 0), Pt(1, 5, 0), Pt(0, 6, 0));
    // The mesh keeps the collinear triangle, as the face count of 2 shows, so it is the export
    // that leaves it out. The y value of 5 below confirms which triangle survived.
    const CMesh<float> m = FaceBuild(t);
    ASSERT_EQ(m.FaceCount(), 2);
    std::vector<CRing3D<float>> regions;
    ASSERT_EQ(m.ExportPolyFace(&regions, 0), 1);
    EXPECT_EQ(regions[0].oRim.size(), 3u);
    EXPECT_EQ(regions[0].oRim[0].y, 5.0f);
}

TEST(PolyFace, TriangulatesNestedContoursWithTheirOwnPoints)
{
    // A square with a smaller square inside, in the plane x = 2 (so x is the dropped axis).
    const Contour outer = {{2, 0, 0}, {2, 4, 0}, {2, 4, 4}, {2, 0, 4}};
    const Contour inner = {{2, 1, 1}, {2, 3, 1}, {2, 3, 3}, {2, 1, 3}};
    for (const std::vector<Contour>& contours : {std::vector<Contour>{outer, inner}, std::vector<Contour>{inner, outer}}) {
        std::vector<Pt> out = {Pt(9, 9, 9)};
        // Eight points and one hole give 8 + 2 - 2 = 8 triangles, or 24 corners, and the point put
        // into out beforehand must be gone. The nesting has to be found from the geometry, because
        // the contours come in both orders.
        ASSERT_EQ(TriangulateRings(contours, &out), 8);
        ASSERT_EQ(out.size(), 24u);
        EXPECT_NEAR(FaceSoupArea(out), 16 - 4, 1e-5);
        // Exact comparison is intended: the corners must be the input points themselves, not
        // copies rounded on the way through the 2D plane.
        for (const Pt& p : out) {
            const bool own = std::find(outer.begin(), outer.end(), p) != outer.end() ||
                             std::find(inner.begin(), inner.end(), p) != inner.end();
            EXPECT_TRUE(own);
        }
        std::vector<CRing2D<float>> rings;
        std::vector<std::vector<int>> ringContours;
        ContoursToRings(contours, std::vector<bool>(2, true), &rings, &ringContours);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_EQ(rings[0].CountIRim(), 1);
        ASSERT_EQ(ringContours.size(), 1u);
        // Each entry of ringContours lists contour indices with the outer one first and the holes
        // after it, so for the order inner, outer it holds 1 and then 0.
        EXPECT_EQ(contours[size_t(ringContours[0][0])], outer);
        EXPECT_EQ(contours[size_t(ringContours[0][1])], inner);
    }
    // Two separate squares are two regions.
    const Contour beside = {{2, 6, 0}, {2, 7, 0}, {2, 7, 1}, {2, 6, 1}};
    std::vector<Pt> out;
    EXPECT_EQ(TriangulateRings(std::vector<Contour>{outer, beside}, &out), 4);
}

TEST(PolyFace, DegenerateContoursGiveNothing)
{
    // The odd sizes 2 and 3 serve as markers: ContoursToRings leaves its outputs alone when it
    // finds no ring, whereas TriangulateRings below empties its output.
    std::vector<CRing2D<float>> rings(2);
    std::vector<std::vector<int>> ringContours(3);
    const std::vector<Contour> line = {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}};
    ContoursToRings(line, std::vector<bool>(1, true), &rings, &ringContours);
    EXPECT_EQ(rings.size(), 2u);
    EXPECT_EQ(ringContours.size(), 3u);
    ContoursToRings(std::vector<Contour>(), std::vector<bool>(), &rings, &ringContours);
    EXPECT_EQ(rings.size(), 2u);
    std::vector<Pt> out = {Pt()};
    EXPECT_EQ(TriangulateRings(line, &out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(TriangulateRings(std::vector<Contour>(), &out), 0);
}
