/*
 * Runs the static list edits of CShape on small hand-built trees of lines, texts, outlines and
 * groups, and checks what is left. The builders return new shapes; members are handed to their
 * group, and the top level belongs to the test's list. The edits work in place on that list, so
 * results are read from it afterwards and not from pointers to shapes that may have been deleted.
 * A group reduced to one member is replaced by that member, which the tests check by comparing
 * addresses.
 */
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeBase.h"
#include "Shape/TextDisp.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace QOR;

namespace {

const SColor kListBlack(0, 0, 0);

// Owns what the list holds when the test ends.
struct SEditList {
    std::vector<CShape*> v;
    ~SEditList()
    {
        for (CShape* s : v)
            delete s;
    }
};

CLineDisp* ListLine(double y)
{
    return new CLineDisp(CLine2D<double>(CPt2D<double>(0, y), CPt2D<double>(10, y)), kListBlack, true);
}

CTextDisp* ListText(const char* t)
{
    return new CTextDisp(t, CPt2D<double>(0, 0), 0, HorAlignLeft, VerAlignTop,
                         SFontInfo(10, 70, 90, 400, "Times New Roman"), kListBlack, true);
}

// A right triangle whose second corner has x equal to size, so ORim()[1].x later tells which
// outline a ring came from.
CRingDisp* Outline(double size)
{
    return new CRingDisp(CRing2D<double>(std::vector<CPt2D<double>>{{0, 0}, {size, 0}, {size, size}}), kListBlack, true);
}

CPolyDisp* Poly(bool closed)
{
    return new CPolyDisp(std::vector<CPt2D<double>>{{0, 0}, {5, 0}, {5, 5}}, closed, kListBlack, true);
}

// Makes a group of type G on the given layer. The members now hang below the group, so they must
// not be put in a list as well, or they would be deleted twice.
template <class G>
G* Group(std::initializer_list<CShape*> members, int layer = 0)
{
    G* g = new G();
    for (CShape* m : members)
        g->Add(m);
    g->SetLayer(layer);
    return g;
}

}  // namespace

TEST(ShapeListEdit, DeleteTextTidiesTheGroups)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    SEditList list;
    CLineDisp* kept = ListLine(1);
    // Six entries become three: the loose texts and the group of two texts vanish, the pair
    // shrinks to its line, and the last group keeps its two lines.
    list.v = {ListText("a"), Group<CGroupDisp>({ListText("b"), kept}), Group<CGroupDisp>({ListText("c"), ListText("d")}), ListLine(2),
              Group<CGroupDisp>({ListLine(3), ListLine(4), ListText("e")}), ListText("f")};
    CShape::DeleteText(&list.v);
    ASSERT_EQ(list.v.size(), 3u);
    EXPECT_EQ(list.v[0], kept);   // the group of a text and a line became the line
    EXPECT_NE(dynamic_cast<CLineDisp*>(list.v[1]), nullptr);
    const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(list.v[2]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetCount(), 2);
    // A null list has to be accepted without effect.
    CShape::DeleteText(nullptr);
}

TEST(ShapeListEdit, DeletePartStripsOutlinesOfTheSelectedLayer)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    // Builds a part on layer 2, a part with an info on layer 1 and a loose line. lone is set first
    // because the list uses it, and it lets the test recognise the text after its part is gone.
    auto makeList = [](SEditList* l, CShape** lone) {
        *lone = ListText("name");
        CPart* many = Group<CPart>({Outline(10), Poly(true), Poly(false), ListText("x")}, 1);
        many->SetInfo("info", 5);
        l->v = {Group<CPart>({Outline(5), Poly(true), *lone}, 2), many, ListLine(0)};
    };
    {
        SEditList l;
        CShape* lone;
        makeList(&l, &lone);
        CShape::DeletePart(2, &l.v);
        ASSERT_EQ(l.v.size(), 3u);
        EXPECT_EQ(l.v[0], lone);   // the part kept one text and became it
        EXPECT_EQ(static_cast<CGroupDisp*>(l.v[1])->GetCount(), 4);   // layer 1 untouched
        EXPECT_TRUE(l.v[1]->HasInfo());
    }
    {
        SEditList l;
        CShape* lone;
        makeList(&l, &lone);
        // Layer -1 selects the parts of every layer. The second loses its ring, its closed
        // polyline and its info, but with two members left it stays a group.
        CShape::DeletePart(-1, &l.v);
        ASSERT_EQ(l.v.size(), 3u);
        const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(l.v[1]);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetCount(), 2);   // the open polyline and the text
        EXPECT_FALSE(g->HasInfo());
    }
}

TEST(ShapeListEdit, ExtractRingOfPartInListOrder)
{
    // No texts are made here, so this test runs without the display check.
    SEditList list;
    list.v = {Group<CPart>({Outline(3)}), Group<CPart>({ListLine(1)}), Group<CGroupDisp>({Group<CPart>({Outline(7)}), ListLine(2)}),
              ListLine(3), Group<CPart>({Outline(9)}, 4)};
    // Starts with one ring to show that results are appended. Four parts, one of them nested in a
    // group, bring the total to 5, so the return value is the size of the vector and not the
    // number added. The part without an outline still adds an empty ring at index 2.
    std::vector<CRing2D<double>> rings(1);
    EXPECT_EQ(CShape::ExtractRingOfPart(list.v, -1, &rings), 5);
    EXPECT_EQ(rings[1].ORim()[1].x, 3);
    EXPECT_TRUE(rings[2].ORim().empty());
    EXPECT_EQ(rings[3].ORim()[1].x, 7);
    EXPECT_EQ(rings[4].ORim()[1].x, 9);
    rings.clear();
    EXPECT_EQ(CShape::ExtractRingOfPart(list.v, 4, &rings), 1);
    EXPECT_EQ(rings[0].ORim()[1].x, 9);

    // Members out of range are null and removing one changes nothing.
    CGroupDisp* g = static_cast<CGroupDisp*>(list.v[2]);
    EXPECT_EQ(g->GetPtr(-1), nullptr);
    EXPECT_EQ(g->GetPtr(2), nullptr);
    g->Remove(2);
    EXPECT_EQ(g->GetCount(), 2);
}
