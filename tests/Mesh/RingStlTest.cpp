#include "Mesh/RingStl.h"

#include "Foundation/TempFiles.h"
#include "Geom2D/Polygon.h"
#include "SolidAudit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>

using namespace QOR;

namespace {

struct SFacet {
    std::array<float, 3> n;
    std::array<std::array<float, 3>, 3> v;
};

std::vector<SFacet> ReadStl(const std::string& bytes)
{
    std::vector<SFacet> out;
    if (bytes.size() < 84)
        return out;
    uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(bytes.size(), 84u + 50u * count);
    for (size_t k = 0; k < 80; ++k)
        EXPECT_EQ(bytes[k], 0);
    for (uint32_t f = 0; f < count && 84 + 50 * (f + 1) <= bytes.size(); ++f) {
        float vals[12];
        std::memcpy(vals, bytes.data() + 84 + 50 * f, 48);
        SFacet s;
        s.n = {vals[0], vals[1], vals[2]};
        for (int c = 0; c < 3; ++c)
            s.v[c] = {vals[3 + 3 * c], vals[4 + 3 * c], vals[5 + 3 * c]};
        out.push_back(s);
    }
    return out;
}

// A closed outward solid: every directed edge meets its reverse exactly once, every normal is
// unit length and agrees with the winding; returns the enclosed volume.
double CheckClosedSolid(const std::vector<SFacet>& facets)
{
    std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> edges;
    double volume = 0;
    for (const SFacet& f : facets) {
        const auto& a = f.v[0];
        const auto& b = f.v[1];
        const auto& c = f.v[2];
        const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const double wx = c[0] - a[0], wy = c[1] - a[1], wz = c[2] - a[2];
        const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
        EXPECT_NEAR(std::sqrt(double(f.n[0]) * f.n[0] + double(f.n[1]) * f.n[1] + double(f.n[2]) * f.n[2]), 1, 1e-6);
        EXPECT_GT(cx * f.n[0] + cy * f.n[1] + cz * f.n[2], 0);
        volume += (a[0] * (double(b[1]) * c[2] - double(b[2]) * c[1]) - a[1] * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                   a[2] * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6;
        for (int k = 0; k < 3; ++k)
            ++edges[{f.v[k], f.v[(k + 1) % 3]}];
    }
    for (const auto& [e, count] : edges) {
        EXPECT_EQ(count, 1);
        const auto it = edges.find({e.second, e.first});
        EXPECT_TRUE(it != edges.end() && it->second == 1) << "open edge";
    }
    return volume;
}

std::vector<CPt2D<double>> Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace

TEST(RingStl, SquareSlabIsAClosedSolid)
{
    QOR::Test::TempFolder dir("ringstl");
    const CRing2D<double> sq(Square(0, 0, 10, 10));
    const std::wstring a = dir.Wide(L"a.stl"), b = dir.Wide(L"b.stl");
    ASSERT_TRUE(SaveRingSTL(a.c_str(), &sq, 1, 2.0, false));
    const std::vector<SFacet> facets = ReadStl(QOR::Test::ReadBytes(a));
    ASSERT_EQ(facets.size(), 12u);
    EXPECT_NEAR(CheckClosedSolid(facets), 200, 1e-9);
    int top = 0, bottom = 0;
    for (const SFacet& f : facets) {
        top += f.v[0][2] == 2 && f.v[1][2] == 2 && f.v[2][2] == 2 && f.n[2] == 1;
        bottom += f.v[0][2] == 0 && f.v[1][2] == 0 && f.v[2][2] == 0 && f.n[2] == -1;
    }
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 2);
    // A negative thickness writes the same file, in either rim direction of the float instance.
    ASSERT_TRUE(SaveRingSTL(b.c_str(), &sq, 1, -2.0, false));
    EXPECT_EQ(QOR::Test::ReadBytes(a), QOR::Test::ReadBytes(b));
    std::vector<CPt2D<float>> rev = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const CRing2D<float> fsq(rev);
    ASSERT_TRUE(SaveRingSTL(b.c_str(), &fsq, 1, 2.0f, false));
    EXPECT_NEAR(CheckClosedSolid(ReadStl(QOR::Test::ReadBytes(b))), 200, 1e-9);
}

TEST(RingStl, FlatFacesForZeroThickness)
{
    QOR::Test::TempFolder dir("ringstl");
    const CRing2D<double> sq(Square(0, 0, 10, 10));
    const std::wstring a = dir.Wide(L"flat.stl");
    ASSERT_TRUE(SaveRingSTL(a.c_str(), &sq, 1, 0.0, false));
    const std::vector<SFacet> facets = ReadStl(QOR::Test::ReadBytes(a));
    ASSERT_EQ(facets.size(), 2u);
    for (const SFacet& f : facets) {
        EXPECT_EQ(f.n, (std::array<float, 3>{0, 0, 1}));
        for (const auto& v : f.v)
            EXPECT_EQ(v[2], 0);
    }
}

TEST(RingStl, HolesGetInwardWallsAndSkippedHolesNone)
{
    QOR::Test::TempFolder dir("ringstl");
    CRing2D<double> r(Square(0, 0, 10, 10));
    r.AddIRim(Square(3, 3, 7, 7));
    std::vector<CRing2D<double>> rings = {r, CRing2D<double>(Square(20, 0, 25, 5))};
    const std::wstring a = dir.Wide(L"holes.stl");
    ASSERT_TRUE(SaveRingSTL(a.c_str(), rings.data(), 1, 1.0, false));
    std::vector<SFacet> facets = ReadStl(QOR::Test::ReadBytes(a));
    EXPECT_EQ(facets.size(), 32u);
    EXPECT_NEAR(CheckClosedSolid(facets), 84, 1e-9);
    ASSERT_TRUE(SaveRingSTL(a.c_str(), rings.data(), 2, 1.0, false));
    EXPECT_NEAR(CheckClosedSolid(ReadStl(QOR::Test::ReadBytes(a))), 84 + 25, 1e-9);

    // The closest-pair bridge crosses the bar, and the hole beyond the outline meets no ray of
    // the rightmost-hole method: it is left out of the faces, so it must get no walls either.
    CRing2D<double> odd(Square(0, 0, 200, 200));
    odd.AddIRim(Square(40, 40, 45, 45));
    odd.AddIRim(std::vector<CPt2D<double>>{{3, 60}, {60, 3}, {61, 4}, {4, 61}});
    odd.AddIRim(Square(300, 10, 305, 15));
    ASSERT_TRUE(SaveRingSTL(a.c_str(), &odd, 1, 1.0, false));
    facets = ReadStl(QOR::Test::ReadBytes(a));
    EXPECT_NEAR(CheckClosedSolid(facets), 40000 - 25 - 114, 1e-6);
}

// Degenerate rims still give closed solids of the region's volume: a spike of zero width on the
// outer rim or a hole, a repeated vertex, a hole without area.
TEST(RingStl, DegenerateRimsGiveClosedSolidsOrNone)
{
    QOR::Test::TempFolder dir("ringstl");
    const std::wstring a = dir.Wide(L"odd.stl");
    CRing2D<double> spike(std::vector<CPt2D<double>>{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {5, 10}, {0, 10}});
    CRing2D<double> holeSpike(Square(0, 0, 20, 20));
    holeSpike.AddIRim(std::vector<CPt2D<double>>{{5, 5}, {15, 5}, {15, 15}, {10, 15}, {10, 18}, {10, 15}, {5, 15}});
    CRing2D<double> repeated(std::vector<CPt2D<double>>{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    repeated.AddIRim(Square(3, 3, 7, 7));
    CRing2D<double> flatHole(Square(0, 0, 10, 10));
    flatHole.AddIRim(std::vector<CPt2D<double>>{{3, 3}, {7, 3}, {5, 3}});
    struct Case { const char* name; const CRing2D<double>* region; double volume; };
    const Case cases[] = {
        {"spike", &spike, 100}, {"hole spike", &holeSpike, 300}, {"repeated", &repeated, 84}, {"flat hole", &flatHole, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SaveRingSTL(a.c_str(), c.region, 1, 1.0, false));
        EXPECT_NEAR(CheckClosedSolid(ReadStl(QOR::Test::ReadBytes(a))), c.volume, 1e-9);
    }
}

namespace {

// The audit of a written file.
solid_audit::SAudit RingStlAudit(const std::wstring& path)
{
    std::vector<float> tri;
    for (const SFacet& f : ReadStl(QOR::Test::ReadBytes(path)))
        for (const auto& v : f.v)
            tri.insert(tri.end(), v.begin(), v.end());
    return solid_audit::Audit(tri);
}

}  // namespace

// Rims that meet, as sections of real meshes bring them: a hole touching the outline at a vertex
// of both or by a vertex on its edge, the outline's vertex on a hole's edge, holes that touch or
// share a stretch of edge, a hole crossing the outline by a hair, an outline pinched to a point,
// and, where a mesh's shells cross (a scan's inner and outer surfaces), holes that overlap or lie
// inside another hole. Each is parted where its rims meet and written as closed slabs without
// faces of zero or nearly zero area, holding the region's volume but for the slivers cut at the
// meeting points: holes that overlap or nest take their union away, as a laser cutting every rim
// does, and a "hole" around the whole outline takes nothing away nor leaves a shell turned inward.
TEST(RingStl, RimsThatMeetArePartedAndWrittenClosed)
{
    using Rim = std::vector<CPt2D<double>>;
    struct Case {
        const char* what;
        Rim outer;
        std::vector<Rim> holes;
        double area;
        int bodies;
    };
    const Rim square = Square(0, 0, 10, 10);
    Rim hairOut;
    for (int k = 0; k < 36; ++k)
        hairOut.emplace_back(2 - 1e-4 + 2 * std::cos(k * M_PI / 18), 5 + 2 * std::sin(k * M_PI / 18));
    const Case cases[] = {
        {"hole on the outline's corner", square, {{{0, 0}, {3, 1}, {1, 3}}}, 100 - 4, 1},
        {"hole's vertex on the outline's edge", square, {{{0, 5}, {3, 3}, {3, 7}}}, 100 - 6, 1},
        {"outline's vertex on a hole's edge", {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 6}, {4, 10}, {0, 10}},
         {Square(2, 2, 8, 6)}, 100 - 4 - 24, 1},
        {"holes corner to corner", square, {Square(2, 2, 5, 5), Square(5, 5, 8, 8)}, 100 - 18, 1},
        {"holes sharing a stretch of edge", square, {Square(2, 2, 5, 8), Square(5, 3, 8, 6)}, 100 - 18 - 9, 1},
        {"hole crossing the outline by a hair", square, {hairOut}, 100 - 4 * M_PI, 1},
        {"outline pinched to a point", {{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, {}, 50, 2},
        {"float: hole on the outline's corner", square, {{{10, 10}, {7, 9}, {9, 7}}}, 100 - 4, 1},
        {"a hole inside a hole", Square(0, 0, 40, 40), {Square(5, 5, 30, 30), Square(10, 10, 20, 20)}, 1600 - 625, 1},
        {"holes that overlap", Square(0, 0, 40, 40), {Square(5, 5, 20, 20), Square(15, 15, 30, 30)}, 1600 - 425, 1},
        {"a hole around the outline", Square(0, 0, 1, 1), {Square(-1, -1, 3, 3)}, 1, 1},
        {"hole crossing the outline", square, {Square(8, 4, 14, 6)}, 100 - 4, 1},
        {"slot across the outline", square, {Square(-2, 4, 12, 6)}, 100 - 20, 2},
        {"holes crossing at four points", Square(0, 0, 20, 20), {Square(2, 8, 18, 12), Square(8, 2, 12, 18)},
         400 - 112, 1},
        {"hole crossing the outline and another hole", square, {Square(8, 4, 14, 6), Square(6, 3, 9, 7)},
         100 - 12 - 2, 1},
        // A slot of a slotted sheet running through one of the part's holes (a terrain's section).
        {"hole crossing a slot", {{0, 0}, {20, 0}, {20, 20}, {23.2, 20}, {23.2, 0}, {40, 0}, {40, 40}, {0, 40}},
         {Square(15, 8, 21, 14)}, 1600 - 3.2 * 20 - 30, 1},
    };
    QOR::Test::TempFolder dir("ringstl");
    const std::wstring path = dir.Wide(L"met.stl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool asFloat = std::string(c.what).rfind("float", 0) == 0;
        testing::internal::CaptureStderr();
        if (asFloat) {
            auto toF = [](const Rim& r) {
                std::vector<CPt2D<float>> f;
                for (const CPt2D<double>& p : r)
                    f.emplace_back(float(p.x), float(p.y));
                return f;
            };
            CRing2D<float> region(toF(c.outer));
            for (const Rim& h : c.holes)
                region.AddIRim(toF(h));
            ASSERT_TRUE(SaveRingSTL(path.c_str(), &region, 1, 2.0f, false));
        } else {
            CRing2D<double> region(c.outer);
            for (const Rim& h : c.holes)
                region.AddIRim(h);
            int slabs = 0;
            ASSERT_TRUE(SaveRingSTL(path.c_str(), &region, 1, 2.0, false, &slabs));
            EXPECT_EQ(slabs, c.bodies);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const solid_audit::SAudit a = RingStlAudit(path);
        EXPECT_TRUE(a.Closed()) << a.Describe();
        EXPECT_TRUE(a.Clean() && a.thin == 0) << a.Describe();
        EXPECT_TRUE(a.Outward()) << a.Describe();
        EXPECT_EQ(a.Bodies(), c.bodies) << a.Describe();
        EXPECT_NEAR(a.volume, 2 * c.area, 0.01 * c.area) << a.Describe();
    }
}

// A slotted sheet part of a radial grid: its slots end on the part's centre line, where the
// rounding left a zigzag a millionth wide and a pair of points 1e-16 apart, over which ear
// clipping stops. Straightened, it is written as a closed solid of its area.
TEST(RingStl, RoundingZigzagsAreStraightenedAndWritten)
{
    const std::vector<CPt2D<float>> rim = {
        {-7.41180801f, 19.6592579f}, {-5, 18.6602554f}, {-2.92893219f, 17.0710678f}, {-1.33974457f, 15},
        {-0.340740204f, 12.5881901f}, {2.28875862e-15f, 10}, {2.12753712e-15f, 10}, {-0.340740204f, 7.41180944f},
        {-1.33974457f, 5}, {-2.92893219f, 2.92893219f}, {-5, 1.33974552f}, {-7.41180801f, 0.340742111f},
        {-10, 0}, {-10, 1.74941487e-16f}, {-12.5881901f, 0.340742111f}, {-14.8005791f, 1.2571429f},
        {-10, 1.2571429f}, {-9.99999905f, 4.11428595f}, {-10, 4.11428595f}, {-10.000001f, 6.97142839f},
        {-9.99999809f, 6.97142839f}, {-9.99999714f, 9.82857132f}, {-10, 9.82857132f}, {-10, 12.6857138f},
        {-9.99999905f, 12.6857138f}, {-10, 15.5428562f}, {-9.99999905f, 15.5428562f}, {-9.99999905f, 18.742857f},
        {-14.800561f, 18.742857f}, {-12.5881901f, 19.6592579f}, {-10, 20}};
    const CRing2D<float> part(rim);
    QOR::Test::TempFolder dir("ringstl");
    const std::wstring path = dir.Wide(L"part.stl");
    ASSERT_TRUE(SaveRingSTL(path.c_str(), &part, 1, 3.2f, false));
    const double area = std::fabs(Area2(rim.data(), int(rim.size()))) / 2;
    EXPECT_NEAR(CheckClosedSolid(ReadStl(QOR::Test::ReadBytes(path))), 3.2 * area, 1e-3 * area);
}

// A plate of a gear's tooth flank with its finger joints: its outline runs back by itself eight
// times a ten-millionth of a millimetre apart (a vertex that close to a side it is not an end
// of). The faces spanning those hairs had corners so nearly on one line that their float cross
// product was zero, and a tool fixing normals turned the part inside out; the rims are made to
// meet there and the plate is written as the slabs it falls into, of its whole volume.
TEST(RingStl, RimsARoundingApartAreMadeToMeet)
{
    const std::vector<CPt2D<float>> rim = {
        {4.4094615f, -5.20894527f}, {8.01396561f, -4.42392492f}, {7.33300495f, -1.29722011f},
        {10.9375095f, -0.51219964f}, {11.6184702f, -3.63890433f}, {15.2229738f, -2.85388398f},
        {14.8172665f, -0.991032839f}, {17.9439716f, -0.310071707f}, {17.85532f, 0.0969827175f},
        {14.7286148f, -0.583978415f}, {15.0895634f, -2.24131656f}, {11.4850597f, -3.02633691f},
        {10.8040991f, 0.100369215f}, {7.1995945f, -0.684651256f}, {7.88055563f, -3.8113575f},
        {4.27605104f, -4.59637785f}, {3.91510153f, -2.93903947f}, {0.788395405f, -3.62000084f},
        {0.877047062f, -4.02705526f}, {4.00375319f, -3.34609389f}};
    const CRing2D<float> part(rim);
    QOR::Test::TempFolder dir("ringstl");
    const std::wstring path = dir.Wide(L"flank.stl");
    int slabs = 0;
    ASSERT_TRUE(SaveRingSTL(path.c_str(), &part, 1, 3.2f, false, &slabs));
    const solid_audit::SAudit a = RingStlAudit(path);
    EXPECT_TRUE(a.Closed() && a.Clean() && a.thin == 0 && a.Outward()) << a.Describe();
    EXPECT_EQ(a.Bodies(), slabs);
    EXPECT_GT(slabs, 1);
    const double area = std::fabs(Area2(rim.data(), int(rim.size()))) / 2;
    EXPECT_NEAR(a.volume, 3.2 * area, 1e-4 * area);
}

TEST(RingStl, TurnedSlabRunsAlongY)
{
    QOR::Test::TempFolder dir("ringstl");
    const CRing2D<float> sq(std::vector<CPt2D<float>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const std::wstring a = dir.Wide(L"turn.stl");
    ASSERT_TRUE(SaveRingSTL(a.c_str(), &sq, 1, 2.0f, true));
    const std::vector<SFacet> facets = ReadStl(QOR::Test::ReadBytes(a));
    ASSERT_EQ(facets.size(), 12u);
    EXPECT_NEAR(std::fabs(CheckClosedSolid(facets)), 200, 1e-4);
    // Top faces first: at y = 2 with the normal (0, 1, 0); a drawing point (x, y) lands at (x, z, -y).
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(facets[k].n[1], 1, 1e-6);
        for (const auto& v : facets[k].v) {
            EXPECT_NEAR(v[1], 2, 1e-5);
            EXPECT_LE(v[2], 1e-12);
        }
    }
}

TEST(RingStl, NothingToWriteOrNoFile)
{
    QOR::Test::TempFolder dir("ringstl");
    const std::wstring a = dir.Wide(L"none.stl");
    EXPECT_FALSE(SaveRingSTL(a.c_str(), static_cast<const CRing2D<double>*>(nullptr), 0, 1.0, false));
    const CRing2D<double> line(std::vector<CPt2D<double>>{{0, 0}, {5, 5}, {10, 10}});
    EXPECT_FALSE(SaveRingSTL(a.c_str(), &line, 1, 1.0, false));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "none.stl"));
    const CRing2D<double> sq(Square(0, 0, 10, 10));
    const std::wstring bad = dir.Wide(L"missing/folder/x.stl");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveRingSTL(bad.c_str(), &sq, 1, 1.0, false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[SaveSTL] Failed to save: "), std::string::npos);
}

// A cut-down section of a CAD part: where two arcs meet, three vertices lie within a float's
// rounding of one line (the middle one 5e-7 off it), and the cap clipped over them held two faces
// of nearly no area. The outline is straightened first: no face of nearly no area, same volume.
TEST(RingStl, OutlineVerticesOnOneLineGiveNoFacesOfNearlyNoArea)
{
    const std::vector<CPt2D<float>> rim = {{53.5088692f, 94.0276718f}, {55.6574249f, 94.3678436f},
                                           {55.6581841f, 94.3679581f}, {55.6583176f, 94.367981f},
                                           {55.771244f, 94.3786621f},  {9.23650455f, 92.215477f}};
    const CRing2D<float> part(rim);
    QOR::Test::TempFolder dir("ringstl");
    const std::wstring path = dir.Wide(L"part.stl");
    ASSERT_TRUE(SaveRingSTL(path.c_str(), &part, 1, 3.2f, false));
    const solid_audit::SAudit a = RingStlAudit(path);
    EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
    EXPECT_EQ(a.thin, 0u) << a.Describe();
    const double area = std::fabs(Area2(rim.data(), int(rim.size()))) / 2;
    EXPECT_NEAR(a.volume, 3.2 * area, 1e-5 * area);
}
