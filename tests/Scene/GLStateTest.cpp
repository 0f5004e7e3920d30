#include <cmath>

#include <gtest/gtest.h>

#include "Scene/GLState.h"

using namespace QOR;

namespace {

// Column-major 4x4 matrices built by hand.
struct SMat {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int r, int c) { return m[4 * c + r]; }
};

// glFrustum(l, r, b, t, n, f).
SMat Frustum(float l, float r, float b, float t, float n, float f)
{
    SMat p;
    p.at(0, 0) = 2 * n / (r - l);
    p.at(1, 1) = 2 * n / (t - b);
    p.at(0, 2) = (r + l) / (r - l);
    p.at(1, 2) = (t + b) / (t - b);
    p.at(2, 2) = -(f + n) / (f - n);
    p.at(3, 2) = -1;
    p.at(2, 3) = -2 * f * n / (f - n);
    p.at(3, 3) = 0;
    return p;
}

}  // namespace

TEST(GLState, WinCoordOfOrthographicAndPerspectiveProjections)
{
    const SMat id;
    const float vp[4] = {0, 0, 200, 100};
    struct Case { float x, y, z; float wx, wy, wz; };
    const Case cases[] = {{0, 0, 0, 100, 50, 0.5f}, {1, 1, 1, 200, 100, 1}, {-1, -1, -1, 0, 0, 0},
                          {0.5f, -0.5f, 0, 150, 25, 0.5f}};
    for (const Case& c : cases) {
        const CPt3D<float> w = GetWinCoord(c.x, c.y, c.z, id.m, id.m, vp);
        EXPECT_FLOAT_EQ(w.x, c.wx);
        EXPECT_FLOAT_EQ(w.y, c.wy);
        EXPECT_FLOAT_EQ(w.z, c.wz);
    }

    // A translated and offset view: mv moves the point by (0.25, 0, 0), the viewport starts at (10, 20).
    SMat mv;
    mv.at(0, 3) = 0.25f;
    const float vp2[4] = {10, 20, 100, 100};
    float out[3];
    GetWinCoord(0.25f, 0, 0, mv.m, id.m, vp2, out);
    EXPECT_FLOAT_EQ(out[0], (0.5f + 1) / 2 * 100 + 10);
    EXPECT_FLOAT_EQ(out[1], 70);

    // Frustum with near 1: a point at eye depth -2 lands where its coordinates halved would.
    const SMat pj = Frustum(-1, 1, -1, 1, 1, 10);
    GetWinCoord(1.0f, 0.5f, -2.0f, id.m, pj.m, vp, out);
    EXPECT_FLOAT_EQ(out[0], (0.5f + 1) / 2 * 200);
    EXPECT_FLOAT_EQ(out[1], (0.25f + 1) / 2 * 100);
    const float zc = (-(11.0f / 9) * -2 + -20.0f / 9) / 2;  // clip z over w
    EXPECT_NEAR(out[2], (zc + 1) / 2, 1e-6);
}

TEST(GLState, WinPosRoundsHalfAwayFromZero)
{
    const SMat id;
    // With identity matrices and vp = (0, 0, 2, 2) the window position is the point plus 1, exactly.
    const float vp[4] = {0, 0, 2, 2};
    struct Case { float x, y; int wx, wy; };
    const Case cases[] = {{9.5f, -4.5f, 11, -4}, {1.5f, 0.5f, 3, 2}, {-1.5f, -1.25f, -1, 0}, {0.25f, -2.75f, 1, -2}};
    for (const Case& c : cases) {
        const CPt2D<int> p = GetWinPos(CPt3D<float>(c.x, c.y, 0), id.m, id.m, vp);
        EXPECT_EQ(p.x, c.wx) << c.x;
        EXPECT_EQ(p.y, c.wy) << c.y;
    }
}

TEST(GLState, ViewingVector)
{
    CPt3D<float> v(7, 7, 7);
    const SMat id;
    ASSERT_TRUE(GetViewingVector(id.m, &v));
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 0, 1e-6);
    EXPECT_NEAR(v.z, 1, 1e-6);

    // 90 degrees about Y: x' = z, z' = -x; the data direction turned into eye +z is -x.
    SMat rot;
    rot.at(0, 0) = 0;
    rot.at(0, 2) = 1;
    rot.at(2, 0) = -1;
    rot.at(2, 2) = 0;
    rot.at(0, 3) = 5;  // a translation does not matter
    ASSERT_TRUE(GetViewingVector(rot.m, &v));
    EXPECT_NEAR(v.x, -1, 1e-6);
    EXPECT_NEAR(v.y, 0, 1e-6);
    EXPECT_NEAR(v.z, 0, 1e-6);

    // A scale by 2 halves the direction.
    SMat scale;
    scale.at(0, 0) = scale.at(1, 1) = scale.at(2, 2) = 2;
    ASSERT_TRUE(GetViewingVector(scale.m, &v));
    EXPECT_NEAR(v.z, 0.5, 1e-6);

    // Singular matrices: a zero row, and two equal rows; v stays unchanged.
    v.SetPoint(3, 4, 5);
    SMat zeroRow;
    zeroRow.at(1, 1) = 0;
    EXPECT_FALSE(GetViewingVector(zeroRow.m, &v));
    SMat twoRows;
    twoRows.at(1, 0) = 1;
    twoRows.at(1, 1) = 0;
    twoRows.at(0, 0) = 1;
    EXPECT_FALSE(GetViewingVector(twoRows.m, &v));
    EXPECT_EQ(v, CPt3D<float>(3, 4, 5));
}
