#include "Foundation/ColorTable.h"
#include "Geom2D/Ring2D.h"
#include "Shape/ArcDisp.h"
#include "Shape/Dxf.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/TextDisp.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <random>
#include <set>
#include <vector>

using namespace QOR;

namespace {

const SColor kRed(255, 0, 0);

// An owned shape list.
struct SList {
    std::vector<CShape*> v;
    ~SList()
    {
        for (CShape* s : v)
            delete s;
    }
    void Line(double x0, double y0, double x1, double y1, int layer = 0)
    {
        v.push_back(new CLineDisp(CLine2D<double>(x0, y0, x1, y1), kRed, true));
        v.back()->SetLayer(layer);
    }
    void Poly(const std::vector<CPt2D<double>>& pts, bool closed, int layer = 0)
    {
        v.push_back(new CPolyDisp(pts, closed, kRed, true));
        v.back()->SetLayer(layer);
    }
};

std::vector<CPt2D<double>> Square(double x, double y, double size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// The joining of loose pieces done the plain way: every pass tries every later free piece in
// order against the chain's ends. What the indexed join must reproduce exactly.
std::vector<std::pair<std::vector<CPt2D<double>>, bool>> PairwiseJoin(const std::vector<std::vector<CPt2D<double>>>& pts,
                                                                      double tol)
{
    std::vector<std::pair<std::vector<CPt2D<double>>, bool>> out;
    const size_t n = pts.size();
    std::vector<bool> isFree(n, true);
    for (size_t p = 0; p < n; ++p) {
        if (!isFree[p])
            continue;
        std::deque<CPt2D<double>> chain(pts[p].begin(), pts[p].end());
        isFree[p] = false;
        int members = 1;
        for (size_t j = p + 1; j < n; ++j) {
            if (!isFree[j])
                continue;
            const CPt2D<double> F = chain.front(), L = chain.back(), f = pts[j].front(), l = pts[j].back();
            const double d[4] = {Distance(F, f), Distance(F, l), Distance(L, f), Distance(L, l)};
            const int k = int(std::min_element(d, d + 4) - d);
            if (d[k] > tol)
                continue;
            std::vector<CPt2D<double>> piece = pts[j];
            if (k == 0 || k == 3)
                std::reverse(piece.begin(), piece.end());
            if (k <= 1)
                chain.insert(chain.begin(), piece.begin(), piece.end() - 1);
            else
                chain.insert(chain.end(), piece.begin() + 1, piece.end());
            isFree[j] = false;
            ++members;
        }
        if (members < 2)
            continue;
        bool closed = false;
        if (Distance(chain.front(), chain.back()) <= tol) {
            chain.pop_back();
            closed = true;
        }
        if (chain.size() >= 2)
            out.push_back({std::vector<CPt2D<double>>(chain.begin(), chain.end()), closed});
    }
    return out;
}

}  // namespace

TEST(DxfPrepare, ConnectJoinsChainsInScanOrder)
{
    SList l;
    l.Line(0, 0, 10, 0);
    l.Line(10, 0, 10, 10);
    l.Line(0, 0, 10, 10);   // ties between its start at F and its end at L: the start wins
    CDxf::ConnectSegment(&l.v);
    ASSERT_EQ(l.v.size(), 1u);
    auto* poly = dynamic_cast<CPolyDisp*>(l.v[0]);
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->IsClosed());
    const std::vector<CPt2D<double>> expected = {{10, 10}, {0, 0}, {10, 0}};
    EXPECT_EQ(poly->GetPolygon().VtxVec(), expected);

    // A circle between two touching lines keeps them apart.
    SList c;
    c.Line(0, 0, 10, 0);
    c.v.push_back(new CCircleDisp(CCircle<double>(50, 50, 5), kRed, true));
    c.Line(10, 0, 10, 10);
    CDxf::ConnectSegment(&c.v);
    ASSERT_EQ(c.v.size(), 3u);
    EXPECT_NE(dynamic_cast<CLineDisp*>(c.v[0]), nullptr);
    EXPECT_NE(dynamic_cast<CLineDisp*>(c.v[2]), nullptr);
}

TEST(DxfPrepare, IndexedJoinMatchesThePairwiseScan)
{
    // Short segments and polylines on a coarse grid, so that many ends meet, tie and branch.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(0, 12), len(1, 3), kind(0, 3);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        SList l;
        std::vector<std::vector<CPt2D<double>>> pts;
        for (int i = 0; i < 300; ++i) {
            std::vector<CPt2D<double>> piece;
            CPt2D<double> p(cell(rng) * 10.0, cell(rng) * 10.0);
            piece.push_back(p);
            const int n = kind(rng) == 0 ? len(rng) : 1;
            for (int k = 0; k < n; ++k) {
                p = CPt2D<double>(p.x + (cell(rng) % 3 - 1) * 10.0 + 0.01 * (k % 2), p.y + (cell(rng) % 3 - 1) * 10.0);
                piece.push_back(p);
            }
            if (piece.size() == 2)
                l.Line(piece[0].x, piece[0].y, piece[1].x, piece[1].y);
            else
                l.Poly(piece, false);
            pts.push_back(piece);
        }
        CRect<double> box;
        for (CShape* s : l.v)
            box |= s->BoundingRect();
        const auto expected = PairwiseJoin(pts, 0.001 * std::sqrt(box.Width() * box.Height()));

        CDxf::ConnectSegment(&l.v);
        // The joined polygons are appended at the end in the order they were made.
        ASSERT_GE(l.v.size(), expected.size());
        const size_t first = l.v.size() - expected.size();
        for (size_t i = 0; i < expected.size(); ++i) {
            auto* poly = dynamic_cast<CPolyDisp*>(l.v[first + i]);
            ASSERT_NE(poly, nullptr);
            EXPECT_EQ(poly->GetPolygon().VtxVec(), expected[i].first) << i;
            EXPECT_EQ(poly->IsClosed(), expected[i].second) << i;
        }
        EXPECT_GT(expected.size(), 10u);
    }
}

TEST(DxfPrepare, HundredThousandSegmentsJoinFast)
{
    // 25000 squares of four segments, listed edge kind by edge kind: the plain scan would try
    // billions of pairs.
    const int side = 158;   // 158 * 158 >= 25000
    SList l;
    for (int edge = 0; edge < 4; ++edge)
        for (int k = 0; k < 25000; ++k) {
            const double x = (k % side) * 3.0, y = (k / side) * 3.0;
            const CPt2D<double> c[4] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            l.Line(c[edge].x, c[edge].y, c[(edge + 1) % 4].x, c[(edge + 1) % 4].y);
        }
    const auto t0 = std::chrono::steady_clock::now();
    CDxf::ConnectSegment(&l.v);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Its speed is measured in bench/; here the bound, far above any healthy run on a busy
    // machine, catches only a join that stalls.
    EXPECT_LT(seconds, 60.0);
    ASSERT_EQ(l.v.size(), 25000u);
    for (CShape* s : l.v) {
        auto* poly = dynamic_cast<CPolyDisp*>(s);
        ASSERT_NE(poly, nullptr);
        ASSERT_TRUE(poly->IsClosed());
        ASSERT_EQ(poly->GetPolygon().Count(), 4);
    }
}

TEST(DxfPrepare, CloseNearlyClosedPolylines)
{
    struct Case { double gap; bool closed; };
    const Case cases[] = {{0.5, true}, {0.99, true}, {1.0, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        SList l;
        l.Poly({{0, c.gap}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, false);
        CDxf::ClosePolyline(&l.v);
        EXPECT_EQ(static_cast<CPolyDisp*>(l.v[0])->IsClosed(), c.closed);
    }
}

TEST(DxfPrepare, PartsPerQualifyingLayerWithHolesAndMarks)
{
    SColorTable::Initialize();
    const std::vector<SLayer> layers = {SLayer(1, "GR1 3mm"), SLayer(2, "GR2 5mm"), SLayer(3, "0"), SLayer(4, "MARK")};
    SList l;
    l.Poly(Square(0, 0, 100), true, 0);
    l.v.push_back(new CCircleDisp(CCircle<double>(50, 50, 10), kRed, true));   // a hole of the square
    l.Poly({{20, 20}, {30, 25}}, false, 0);                                     // open, between the two
    l.Line(70, 70, 80, 80, 3);                                                  // a mark inside
    l.Poly(Square(200, 0, 50), true, 1);
    l.Poly(Square(400, 0, 50), true, 2);                                        // layer "0": no part
    CDxf::GenPartAllLayer(&l.v, layers);

    ASSERT_EQ(l.v.size(), 3u);
    EXPECT_NE(dynamic_cast<CPolyDisp*>(l.v[0]), nullptr);
    auto* part = dynamic_cast<CPart*>(l.v[1]);
    auto* part2 = dynamic_cast<CPart*>(l.v[2]);
    ASSERT_TRUE(part && part2);
    ASSERT_EQ(part->GetCount(), 5);
    CRing2D<double> ring;
    ASSERT_TRUE(part->GetRing(&ring));
    EXPECT_EQ(ring.CountIRim(), 1);
    EXPECT_NEAR(ring.Area(), 100 * 100 - kPi * 100, 20);
    EXPECT_NE(dynamic_cast<const CPolyDisp*>(part->GetPtr(1)), nullptr);
    EXPECT_NE(dynamic_cast<const CCircleDisp*>(part->GetPtr(2)), nullptr);
    EXPECT_NE(dynamic_cast<const CPolyDisp*>(part->GetPtr(3)), nullptr);
    EXPECT_EQ(part->GetPtr(4)->GetInfo(), wxString("MARK"));
    EXPECT_EQ(part2->GetLayer(), 1);
}

TEST(DxfPrepare, ConvertToPartMakesOnePartPerClosedOutline)
{
    SColorTable::Initialize();
    SList l;
    l.Line(0, 0, 5, 5);
    auto* group = new CGroupDisp;
    group->Add(new CPolyDisp(Square(0, 0, 100), true, kRed, true));
    l.v.push_back(group);
    l.v.push_back(new CCircleDisp(CCircle<double>(300, 300, 20), kRed, true));
    CDxf::ConvertToPart(&l.v, {});
    ASSERT_EQ(l.v.size(), 3u);   // the line, the circle's part, the square's part; the group is gone
    EXPECT_NE(dynamic_cast<CLineDisp*>(l.v[0]), nullptr);
    auto* circlePart = dynamic_cast<CPart*>(l.v[1]);
    auto* squarePart = dynamic_cast<CPart*>(l.v[2]);
    ASSERT_TRUE(circlePart && squarePart);
    EXPECT_EQ(squarePart->GetCount(), 2);
    EXPECT_NE(dynamic_cast<const CRingDisp*>(squarePart->GetPtr(0)), nullptr);
}

TEST(DxfPrepare, GroupTextIntoTheFirstPartHoldingIt)
{
    SColorTable::Initialize();
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display for measuring texts";
    SFontInfo font(4, 70, 90, 400, "Arial");
    const auto text = [&](double x, double y) {
        return new CTextDisp("T", CPt2D<double>(x, y), 0, HorAlignCenter, VerAlignMiddle, font, kRed, true);
    };
    SList t;
    t.Poly(Square(0, 0, 100), true);
    t.v.push_back(new CCircleDisp(CCircle<double>(50, 50, 20), kRed, true));
    CDxf::GenPartAllLayer(&t.v, {});
    t.v.push_back(text(50, 50));   // in the hole
    t.v.push_back(text(10, 10));   // in the part
    CDxf::GroupPartText(&t.v);
    ASSERT_EQ(t.v.size(), 2u);
    auto* part = dynamic_cast<CPart*>(t.v[0]);
    ASSERT_NE(part, nullptr);
    EXPECT_NE(dynamic_cast<const CTextDisp*>(part->GetPtr(part->GetCount() - 1)), nullptr);
    EXPECT_NEAR(static_cast<CTextDisp*>(t.v[1])->GetRefPos().x, 50, 1e-12);

    // Two overlapping parts: a text in both goes into the first, and a part takes its texts in
    // drawing order.
    SList two;
    two.Poly(Square(0, 0, 100), true);
    two.Poly(Square(50, 0, 100), true);
    CDxf::GenPartAllLayer(&two.v, {});
    ASSERT_EQ(two.v.size(), 2u);
    const double xs[] = {75, 120, 20, 60, 200};
    for (double x : xs)
        two.v.push_back(text(x, 50));
    SList kept;
    for (const CShape* s : two.v)
        kept.v.push_back(s->Clone());
    CDxf::GroupPartText(&two.v);
    ASSERT_EQ(two.v.size(), 3u);
    auto xOf = [](const CShape* s) { return static_cast<const CTextDisp*>(s)->GetRefPos().x; };
    auto* first = dynamic_cast<CPart*>(two.v[0]);
    auto* second = dynamic_cast<CPart*>(two.v[1]);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->GetCount(), 5);   // ring, outline, texts at 75, 20 and 60
    EXPECT_EQ(xOf(first->GetPtr(2)), 75);
    EXPECT_EQ(xOf(first->GetPtr(3)), 20);
    EXPECT_EQ(xOf(first->GetPtr(4)), 60);
    ASSERT_EQ(second->GetCount(), 3);
    EXPECT_EQ(xOf(second->GetPtr(2)), 120);
    EXPECT_EQ(xOf(two.v[2]), 200);

    // A sheet with a hundred holes and texts everywhere, on rims and corners too: a text goes
    // into the part exactly when the part's region holds its centre.
    SList sheet;
    sheet.Poly(Square(0, 0, 100), true);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            sheet.Poly(Square(10.0 * c + 2, 10.0 * r + 2, 4 + (r + c) % 3), true);
    CDxf::GenPartAllLayer(&sheet.v, {});
    ASSERT_EQ(sheet.v.size(), 1u);
    const CRing2D<double> region = static_cast<const CRingDisp*>(static_cast<CPart*>(sheet.v[0])->GetPtr(0))->GetRing();
    ASSERT_EQ(region.CountIRim(), 100);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-8, 808);
    std::set<std::pair<double, double>> inside;
    for (int i = 0; i < 400; ++i) {
        const double x = coordinate(random) / 8.0, y = coordinate(random) / 8.0;
        sheet.v.push_back(text(x, y));
        const CPt2D<double> centre = sheet.v.back()->Center();
        if (region.PtIn(centre) != 0)
            inside.insert({centre.x, centre.y});
    }
    CDxf::GroupPartText(&sheet.v);
    auto* plate = static_cast<CPart*>(sheet.v[0]);
    std::set<std::pair<double, double>> grouped;
    for (int i = 0; i < plate->GetCount(); ++i)
        if (const auto* t = dynamic_cast<const CTextDisp*>(plate->GetPtr(i)))
            grouped.insert({t->Center().x, t->Center().y});
    EXPECT_GT(inside.size(), 100u);
    EXPECT_EQ(grouped, inside);
    // The part holds its ring, its 101 outlines and the texts; every other text stays outside.
    EXPECT_EQ(sheet.v.size() - 1 + static_cast<size_t>(plate->GetCount() - 102), 400u);

    // A budget too small for one test: the texts stay as they are, with a message.
    double budget = 3;
    testing::internal::CaptureStderr();
    CDxf::GroupPartText(&kept.v, &budget);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[CDxf::GroupPartText] Grouping the texts into parts would take too long; they are left as texts.\n");
    EXPECT_EQ(kept.v.size(), 7u);
}
