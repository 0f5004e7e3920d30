#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;
using Mesh = CMesh<float>;

namespace {

double Side(const float* a, const float* b)
{
    const double dx = float(a[0] - b[0]), dy = float(a[1] - b[1]), dz = float(a[2] - b[2]);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double LongestSide(const std::vector<float>& soup)
{
    double longest = 0;
    for (size_t t = 0; t + 9 <= soup.size(); t += 9)
        for (int k = 0; k < 3; ++k) longest = std::max(longest, Side(&soup[t + 3 * k], &soup[t + 3 * ((k + 1) % 3)]));
    return longest;
}

}  // namespace

TEST(MeshDensify, EveryEdgeBoundedAndTheSoupClosesAgain)
{
    const std::vector<float> torus = MeshFixtures::Torus(12, 8);
    const Mesh m(torus.data(), int(torus.size()));
    for (const double maxLen : {0.9, 0.3, 0.15}) {
        SCOPED_TRACE(maxLen);
        std::vector<float> out;
        const int n = m.Densify(maxLen, &out, nullptr);
        ASSERT_EQ(n, int(out.size()));
        ASSERT_GT(n, 0);
        EXPECT_LE(LongestSide(out), maxLen);
        // Neighbours split a shared side at the same midpoints: the soup welds into a closed
        // torus with the same orientation and a volume no larger than before.
        const Mesh dense(out.data(), n);
        int open = 0;
        for (const auto& e : dense.edges) open += e.IsOpen();
        EXPECT_EQ(open, 0);
        EXPECT_EQ(dense.VertexCount() - int(dense.edges.size()) / 2 + dense.FaceCount(), 0);
        EXPECT_TRUE(dense.normalOutward);
        EXPECT_NEAR(dense.Volume(), m.Volume(), 1e-4 * m.Volume());
    }
    // A length no side exceeds gives back the faces unchanged, in face order.
    std::vector<float> same, coords;
    EXPECT_EQ(m.Densify(100, &same, nullptr), m.GetCoord(&coords, nullptr));
    EXPECT_EQ(same, coords);
}

TEST(MeshDensify, SplitsByTheNumberOfLongSides)
{
    struct Case { std::vector<float> tri; double maxLen; int triangles; };
    const Case cases[] = {
        // Legs 2 and 2: all three sides long, four quarters with legs 1 and hypotenuse 1.41.
        {{0, 0, 0, 2, 0, 0, 0, 2, 0}, 1.5, 4},
        // A sliver with one long side: two halves.
        {{0, 0, 0, 4, 0, 0, 2, 0.1f, 0}, 2.5, 2},
        // Two long sides: three pieces.
        {{0, 0, 0, 1, 0, 0, 0.5f, 3, 0}, 2.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangles);
        const CPt3D<float> tri[3] = {{c.tri[0], c.tri[1], c.tri[2]}, {c.tri[3], c.tri[4], c.tri[5]},
                                     {c.tri[6], c.tri[7], c.tri[8]}};
        std::vector<CPt3D<float>> pts;
        EXPECT_EQ(DensifyTri(tri, nullptr, &pts, nullptr, c.maxLen), 3 * c.triangles);
        // Every piece keeps the winding of the triangle (normal +z).
        for (size_t i = 0; i < pts.size(); i += 3) {
            const CPt3D<float> u = pts[i + 1] - pts[i], w = pts[i + 2] - pts[i];
            EXPECT_GT(u.x * w.y - u.y * w.x, 0);
        }
    }
}

TEST(MeshDensify, MidpointsAverageTheColours)
{
    const float tri[] = {0, 0, 0, 4, 0, 0, 2, 0.5f, 0};
    const SColor col[] = {{0, 0, 0}, {255, 255, 255}, {10, 20, 30}};
    Mesh m;
    ASSERT_TRUE(m.SetMesh(tri, 9, col));
    std::vector<float> out;
    std::vector<SColor> colors;
    ASSERT_EQ(m.Densify(3, &out, &colors), 18);
    ASSERT_EQ(colors.size(), 6u);
    bool midpointSeen = false;
    for (size_t i = 0; i < colors.size(); ++i)
        if (out[3 * i] == 2 && out[3 * i + 1] == 0) {
            EXPECT_EQ(colors[i], SColor(127, 127, 127));
            midpointSeen = true;
        }
    EXPECT_TRUE(midpointSeen);
    // Colours asked of a mesh without colours: emptied and left empty.
    const Mesh plain(tri, 9);
    colors.assign(5, SColor(1, 1, 1));
    EXPECT_EQ(plain.Densify(3, &out, &colors), 18);
    EXPECT_TRUE(colors.empty());
}

TEST(MeshDensify, LengthsThatCannotEndFailAtOnce)
{
    std::vector<float> box = MeshFixtures::Box(1000, 1000, 1000, 1001, 1001, 1001);
    const Mesh m(box.data(), int(box.size()));
    std::vector<float> bigBox = MeshFixtures::Box(0, 0, 0, 1000, 1000, 1000);
    const Mesh big(bigBox.data(), int(bigBox.size()));
    struct Case { const Mesh* mesh; double maxLen; const char* message; };
    const Case cases[] = {
        {&m, 0, "must be positive"},
        {&m, -1, "must be positive"},
        {&m, std::numeric_limits<double>::quiet_NaN(), "must be positive"},
        {&m, 1e-4, "too small for the coordinates"},   // near the float spacing at 1000
        {&big, 0.01, "too many triangles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLen);
        std::vector<float> out = {1, 2, 3};
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.mesh->Densify(c.maxLen, &out, nullptr), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[CMesh::Densify]"), std::string::npos);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_TRUE(out.empty());
    }
    // The per-triangle step refuses a side whose midpoint rounds onto an end.
    const CPt3D<float> tri[3] = {{1e7f, 0, 0}, {1e7f + 1, 0, 0}, {1e7f, 1, 0}};
    std::vector<CPt3D<float>> pts;
    testing::internal::CaptureStderr();
    EXPECT_EQ(DensifyTri(tri, nullptr, &pts, nullptr, 0.1), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[DensifyTri]"), std::string::npos);
    EXPECT_TRUE(pts.empty());
    // An infinite length splits nothing.
    std::vector<float> out;
    EXPECT_EQ(m.Densify(std::numeric_limits<double>::infinity(), &out, nullptr), 108);
}

TEST(MeshDensify, DoubleInstance)
{
    const std::vector<float> t = MeshFixtures::Torus(6, 5);
    std::vector<double> td(t.begin(), t.end());
    const CMesh<double> d(td.data(), int(td.size()));
    const Mesh f(t.data(), int(t.size()));
    std::vector<double> outD;
    std::vector<float> outF;
    ASSERT_GT(d.Densify(0.5, &outD, nullptr), 0);
    EXPECT_GT(f.Densify(0.5, &outF, nullptr), 0);
    // Lengths and midpoints in double: the same bound, pieces that may differ where a side
    // lies within rounding of the bound.
    double longest = 0;
    for (size_t t = 0; t < outD.size(); t += 9)
        for (int k = 0; k < 3; ++k) {
            const size_t a = t + 3 * size_t(k), b = t + 3 * size_t((k + 1) % 3);
            longest = std::max(longest, std::hypot(outD[a] - outD[b], outD[a + 1] - outD[b + 1], outD[a + 2] - outD[b + 2]));
        }
    EXPECT_LE(longest, 0.5);
    EXPECT_NEAR(double(outD.size()), double(outF.size()), 0.15 * outF.size());
}
