// The balloon profile: working images, grid size and the regions' triangles.
#include <gtest/gtest.h>

#include "Litho/BalloonProfile.h"
#include "LithoTestUtil.h"

using namespace QOR;
using litho_test::Photo;

namespace {

// A shape: bright (255) inside the disc, dark (0) outside; inverted for a bright frame.
CFltImg Disc(int w, int h, float cx, float cy, float r, bool inverted = false)
{
    return Photo(w, h, [=](int x, int y) {
        const bool in = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        return (in != inverted) ? 255.0f : 0.0f;
    });
}

template <class P>
double Shoelace(const std::vector<P>& rim)
{
    double a = 0;
    for (size_t i = 0; i < rim.size(); ++i) {
        const P& p = rim[i];
        const P& q = rim[(i + 1) % rim.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(a) / 2;
}

// Every region's triangles cover its area (outer rim less its holes) once.
void ExpectTrianglesCoverRegions(const SLithoBalloon& b)
{
    ASSERT_EQ(b.m_blnRings.size(), b.m_blnTriangles.size());
    for (size_t k = 0; k < b.m_blnRings.size(); ++k) {
        double area = Shoelace(b.m_blnRings[k].ORim());
        for (int i = 0; i < b.m_blnRings[k].CountIRim(); ++i)
            area -= Shoelace(b.m_blnRings[k].IRim(i));
        double covered = 0;
        const std::vector<CPt3D<float>>& t = b.m_blnTriangles[k];
        ASSERT_EQ(t.size() % 3, 0u);
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            covered += std::fabs(double(t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) -
                                 double(t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) / 2;
        EXPECT_NEAR(covered, area, 0.01 * area) << "region " << k;
    }
}

}  // namespace

TEST(BalloonProfile, TemplateOnly)
{
    SLithoParams p;
    p.m_modelX = 20;
    p.m_modelZ = 16;
    const CFltImg tmpl = Disc(200, 160, 70, 80, 50);
    SLithoBalloon b;
    ASSERT_TRUE(CalcBln(p, tmpl, CRect<int>(0, 0, 200, 160), {}, &b, SLithoReport()));
    ASSERT_EQ(b.m_blnTemplate.Width(), 200);
    ASSERT_EQ(b.m_blnTemplate.Height(), 160);
    // The mask widened by 3 cells, not mirrored, and its copy.
    const float* m = b.m_blnPhoto1.Data();
    EXPECT_EQ(m[80 * 200 + 70 - 52], 1.0f);
    EXPECT_EQ(m[80 * 200 + 70 - 55], 0.0f);
    EXPECT_EQ(m[80 * 200 + 70 + 52], 1.0f);
    EXPECT_EQ(m[80 * 200 + 199 - 70 + 52], 0.0f);
    ASSERT_EQ(b.m_blnPhoto2.Width(), 200);
    EXPECT_TRUE(std::equal(m, m + 200 * 160, b.m_blnPhoto2.Data()));
    ASSERT_EQ(b.m_blnRings.size(), 1u);
    EXPECT_EQ(b.m_blnRings[0].CountIRim(), 0);
    ExpectTrianglesCoverRegions(b);
    // The rim is lifted onto the inflated heights: the middle of the disc stands highest.
    float top = 0;
    for (const CPt3D<float>& q : b.m_blnTriangles[0])
        top = std::max(top, q.z);
    EXPECT_GT(top, 20);
}

TEST(BalloonProfile, PhotosAndGridCap)
{
    SLithoParams p;   // 50 x 50 at 0.1 asks for 500 x 500 cells
    const CFltImg tmpl = Disc(300, 300, 150, 150, 100);
    const CFltImg ramp = Photo(400, 300, [](int x, int) { return float(x); });
    SLithoBalloon one;
    ASSERT_TRUE(CalcBln(p, tmpl, CRect<int>(0, 0, 300, 300), {ramp}, &one, SLithoReport()));
    ASSERT_EQ(one.m_blnTemplate.Width(), 300);
    ASSERT_EQ(one.m_blnTemplate.Height(), 300);
    ASSERT_EQ(one.m_blnPhoto1.Width(), 300);
    // The front photo mirrored left to right, the back photo the same crop as it is.
    const float* front = one.m_blnPhoto1.Data();
    const float* back = one.m_blnPhoto2.Data();
    EXPECT_GT(front[0], front[299]);
    EXPECT_LT(back[0], back[299]);
    EXPECT_FLOAT_EQ(front[0], back[299]);
    EXPECT_NEAR(back[0], 50, 1);   // the centre crop of 400 columns to 300 starts at column 50

    // Two photos: the second is the back photo.
    const CFltImg flat = Photo(300, 300, [](int, int) { return 9.0f; });
    SLithoBalloon two;
    ASSERT_TRUE(CalcBln(p, tmpl, CRect<int>(0, 0, 300, 300), {ramp, flat}, &two, SLithoReport()));
    EXPECT_EQ(two.m_blnPhoto2.Data()[0], 9.0f);
    ExpectTrianglesCoverRegions(two);
}

TEST(BalloonProfile, BrightBorderAddsTheFrame)
{
    SLithoParams p;
    p.m_modelX = 16;
    p.m_modelZ = 12;
    const CFltImg tmpl = Disc(160, 120, 80, 60, 30, true);
    SLithoBalloon b;
    ASSERT_TRUE(CalcBln(p, tmpl, CRect<int>(0, 0, 160, 120), {}, &b, SLithoReport()));
    ASSERT_EQ(b.m_blnRings.size(), 1u);
    EXPECT_EQ(b.m_blnRings[0].CountIRim(), 1);   // the traced disc is the frame's hole
    EXPECT_NEAR(Shoelace(b.m_blnRings[0].ORim()), 159.0 * 119.0, 1);
    ExpectTrianglesCoverRegions(b);
}

TEST(BalloonProfile, StopsAreReported)
{
    SLithoParams p;
    const CFltImg tmpl = Disc(100, 100, 50, 50, 30);
    struct Case { const char* what; CFltImg tmpl; CRect<int> rect; std::vector<CFltImg> photos; };
    const Case cases[] = {
        {"no region", tmpl, CRect<int>(), {}},
        {"no template", CFltImg(), CRect<int>(0, 0, 10, 10), {}},
        {"region outside the template", tmpl, CRect<int>(200, 200, 300, 300), {}},
        {"photo of one pixel", tmpl, CRect<int>(0, 0, 100, 100), {Photo(1, 1, [](int, int) { return 1.0f; })}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoBalloon b;
        std::vector<std::string> messages;
        EXPECT_FALSE(CalcBln(p, c.tmpl, c.rect, c.photos, &b, SLithoReport{[&](const std::string& m) { messages.push_back(m); }, {}}));
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(b.m_blnRings.empty());
        EXPECT_TRUE(b.m_blnTriangles.empty());
    }
    // A tiny model: the grid would be under 2 x 2.
    p.m_modelX = 0.1;
    p.m_modelZ = 0.1;
    SLithoBalloon b;
    std::vector<std::string> messages;
    EXPECT_FALSE(CalcBln(p, tmpl, CRect<int>(0, 0, 100, 100), {}, &b, SLithoReport{[&](const std::string& m) { messages.push_back(m); }, {}}));
    EXPECT_EQ(messages.size(), 1u);
}
