#include "Geom2D/Crossing.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/PolygonIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace QOR;

namespace {

// Polygons of the kinds drawings and fuzzed files give: stars and lopsided rings, outlines on an
// integer grid (exact contacts, shared vertices and edges), outlines running back and forth
// along one line, a comb of long teeth, and arrays of 0 to 3 vertices; some with points that
// are not finite.
template <class T>
std::vector<std::vector<CPt2D<T>>> Polygons(std::mt19937* rng)
{
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::vector<CPt2D<T>>> out;
    for (int i = 0; i < 24; ++i) {
        std::vector<CPt2D<T>> p;
        const int m = 3 + static_cast<int>(u(*rng) * 60);
        for (int k = 0; k < m; ++k) {
            const double t = 2 * M_PI * k / m, r = 10 + (i % 2 ? 8 * u(*rng) : 0);
            p.emplace_back(T(20 + r * std::cos(t)), T(20 + r * std::sin(t)));
        }
        out.push_back(p);
    }
    for (int i = 0; i < 24; ++i) {
        std::vector<CPt2D<T>> p;
        const int m = 3 + static_cast<int>(u(*rng) * 40);
        for (int k = 0; k < m; ++k)
            p.emplace_back(T(std::floor(u(*rng) * 12)), T(std::floor(u(*rng) * 12)));
        out.push_back(p);
    }
    for (int line = 0; line < 3; ++line) {
        std::vector<CPt2D<T>> p;
        for (int k = 0; k < 40; ++k) {
            const double s = std::floor(u(*rng) * 20);
            p.emplace_back(line == 1 ? T(5) : T(s), line == 0 ? T(5) : T(line == 1 ? s : s + 1));
        }
        out.push_back(p);
    }
    std::vector<CPt2D<T>> comb;
    for (int k = 0; k < 30; ++k) {
        comb.emplace_back(T(k), T(0));
        comb.emplace_back(T(k + 0.5), T(30));
    }
    comb.emplace_back(T(30), T(-1));
    comb.emplace_back(T(-1), T(-1));
    out.push_back(comb);
    out.push_back({});
    out.push_back({{T(1), T(1)}});
    out.push_back({{T(1), T(1)}, {T(9), T(4)}});
    out.push_back({{T(0), T(0)}, {T(10), T(0)}, {T(5), T(8)}});
    std::vector<CPt2D<T>> odd = out[3];
    odd[2].x = std::numeric_limits<T>::infinity();
    odd[5].y = std::numeric_limits<T>::quiet_NaN();
    out.push_back(odd);
    return out;
}

// Query points and segments near a polygon: its vertices, points on its edges, grid points,
// random points around it, and a few that are not finite.
template <class T>
std::vector<CPt2D<T>> Points(const std::vector<CPt2D<T>>& poly, std::mt19937* rng)
{
    std::uniform_real_distribution<double> u(-2, 42);
    std::vector<CPt2D<T>> pts;
    for (size_t k = 0; k < poly.size(); ++k) {
        pts.push_back(poly[k]);
        const CPt2D<T>& b = poly[(k + 1) % poly.size()];
        pts.emplace_back(T((double(poly[k].x) + double(b.x)) / 2), T((double(poly[k].y) + double(b.y)) / 2));
    }
    for (int k = 0; k < 60; ++k) {
        pts.emplace_back(T(std::floor(u(*rng) / 3)), T(std::floor(u(*rng) / 3)));
        pts.emplace_back(T(u(*rng)), T(u(*rng)));
    }
    pts.emplace_back(std::numeric_limits<T>::infinity(), T(3));
    pts.emplace_back(T(3), std::numeric_limits<T>::quiet_NaN());
    return pts;
}

template <class T>
void ExpectIndexAnswersAsThePlainTests(unsigned seed)
{
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto polygons = Polygons<T>(&rng);
    for (size_t i = 0; i < polygons.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<CPt2D<T>>& poly = polygons[i];
        const int n = static_cast<int>(poly.size());
        const CPolygonIndex<T> index(poly.data(), n);
        const std::vector<CPt2D<T>> pts = Points(poly, &rng);
        int mismatches = 0;
        for (size_t a = 0; a < pts.size(); ++a) {
            mismatches += index.PtIn(pts[a]) != PointInPolygon(pts[a], poly.data(), n);
            const CLine2D<T> s(pts[a], pts[(a * 7 + 3) % pts.size()]);
            CPt2D<T> q;
            mismatches += index.Crosses(s) != IntsecLnPy(s, poly.data(), n, true, 1, &q, static_cast<int*>(nullptr));
            mismatches += index.LineIn(s) != LineInPolygon(s, poly.data(), n);
            const CRect<T> r(std::min(s.start.x, s.end.x), std::min(s.start.y, s.end.y), std::max(s.start.x, s.end.x),
                             std::max(s.start.y, s.end.y));
            mismatches += index.RectIn(r) != RectInPolygon(r, poly.data(), n);
        }
        EXPECT_EQ(mismatches, 0);
        if (n > 0) {
            EXPECT_GT(index.TakeWork(), 0);
        }
        EXPECT_EQ(index.TakeWork(), 0);
    }
}

}  // namespace

TEST(PolygonIndex, AnswersAsThePlainTestsOverEveryEdge)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        ExpectIndexAnswersAsThePlainTests<double>(seed);
        ExpectIndexAnswersAsThePlainTests<float>(seed);
    }
}

TEST(PolygonIndex, LooksOnlyAtTheEdgesNearAQuery)
{
    // A ring of 4096 vertices: locating a point or testing a short segment looks at a few
    // edges and vertices, not at all of them.
    std::vector<CPt2D<double>> ring;
    for (int k = 0; k < 4096; ++k)
        ring.emplace_back(100 * std::cos(2 * M_PI * k / 4096), 100 * std::sin(2 * M_PI * k / 4096));
    const CPolygonIndex<double> index(ring.data(), int(ring.size()));
    index.TakeWork();
    EXPECT_EQ(index.PtIn(CPt2D<double>(0, 0)), 1);
    EXPECT_EQ(index.PtIn(CPt2D<double>(200, 3)), 0);
    EXPECT_EQ(index.PtIn(ring[77]), 3);
    EXPECT_FALSE(index.Crosses(CLine2D<double>(CPt2D<double>(0, 0), CPt2D<double>(10, 10))));
    EXPECT_TRUE(index.Crosses(CLine2D<double>(CPt2D<double>(90, 1), CPt2D<double>(110, 1))));
    EXPECT_LT(index.TakeWork(), 200);
}
