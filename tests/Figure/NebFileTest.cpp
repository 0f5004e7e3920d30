/*
 * Checks CNebFile as a container of figures: inserting, replacing, removing and selecting them,
 * and the view, axis and style settings kept beside them. A small header builder describes the
 * figures, so the tests mostly look at counts, sizes and settings rather than at data values. Each
 * test builds its own documents, and no state passes between them. Within a test the order of
 * calls matters, because style setters act on the selected figure and a removal shifts the indices
 * behind it.
 */
#include "Figure/NebFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace QOR {
namespace {

// The element types stay at the SNebHeader defaults, which take four bytes per element, as the
// size 8 * 4 in the first test shows.
SNebHeader Header(int type, int nx, int ny, int nz, int colors = 0)
{
    SNebHeader h;
    h.nNebType = type;
    h.nXCount = nx;
    h.nYCount = ny;
    h.nZCount = nz;
    h.nColorCount = colors;
    return h;
}

TEST(NebFile, InsertNeedsElementsAndSelectsTheFirstFigure)
{
    CNebFile doc;
    EXPECT_EQ(doc.GetSel(), -1);
    // A header without elements on any axis is refused, and so is index 1 in an empty document,
    // which lies past the end. One filled axis is enough.
    EXPECT_EQ(doc.InsertNeb(0, Header(NebCurve, 0, 0, 0)), -1);
    EXPECT_EQ(doc.NebCount(), 0);
    EXPECT_EQ(doc.InsertNeb(1, Header(NebCurve, 1, 1, 0)), -1);
    EXPECT_EQ(doc.InsertNeb(0, Header(NebCurve, 0, 0, 3)), 0);
    EXPECT_EQ(doc.GetSel(), 0);
    EXPECT_EQ(doc.AddNeb(Header(NebHeightMap, 2, 4, 2, 4)), 1);
    // The figure count is repeated in every header, so an insertion has to update the headers of
    // the older figures too.
    EXPECT_EQ(doc.GetHeader(0).nNebCount, 2);
    EXPECT_EQ(doc.GetHeader(1).nNebCount, 2);
    // 2 + 4 + 2 elements of 4 bytes make 32, and 4 colours of 3 bytes add 12. The colours follow
    // x, y and z in the same block, hence the distance of 32 from x.
    EXPECT_EQ(doc.DataByteSize(1), 8 * 4 + 12);
    EXPECT_EQ(doc.CPtr(1) - doc.XPtr(1), 32);
    EXPECT_EQ(doc.GetNebName(1), "HeightMap");
    EXPECT_EQ(doc.XPtr(2), nullptr);
    EXPECT_EQ(doc.DataByteSize(-1), 0);
}

TEST(NebFile, ElementSizesByCode)
{
    CNebFile doc;
    // 3 elements of 2 bytes give 6 and 3 of 8 bytes give 24. The negative z count must give size
    // 0, not -2.
    SNebHeader h = Header(NebCurve, 3, 3, -2);
    h.nXType = DataInt16;
    h.nYType = DataDouble;
    h.nZType = DataInt8;
    ASSERT_EQ(doc.AddNeb(h), 0);
    EXPECT_EQ(doc.XByteSize(0), 6);
    EXPECT_EQ(doc.YByteSize(0), 24);
    EXPECT_EQ(doc.ZByteSize(0), 0);
}

TEST(NebFile, RemovingFiguresKeepsOrLowersTheSelection)
{
    CNebFile doc;
    for (int k = 0; k < 3; ++k)
        doc.AddNeb(Header(NebCurve, 1, 1, 0));
    doc.SetNebName(2, "third");
    doc.SetSel(1);
    // The selection is an index, not a figure: it stays 1, which now means the figure that was at
    // 2.
    doc.RemoveNeb(0);
    EXPECT_EQ(doc.GetSel(), 1);
    EXPECT_EQ(doc.GetNebName(), "third");
    doc.AddNeb(Header(NebCurve, 1, 1, 0));
    doc.SetSel(2);
    // Three figures with the last one selected: two remain, so index 2 would be past the end and
    // drops to 1.
    doc.RemoveNeb(0);
    EXPECT_EQ(doc.GetSel(), 1);
}

TEST(NebFile, RemovingTheOnlyFigureResetsTheView)
{
    CNebFile doc;
    doc.AddNeb(Header(NebHeightMap, 1, 1, 1));
    doc.AddNeb(Header(NebHeightMap, 1, 1, 1));
    doc.SetYAngle(1.0f);
    doc.SetTitle(0, "len");
    doc.RemoveNeb(1);
    // Removing a figure leaves the shared view alone as long as another one remains.
    EXPECT_EQ(doc.GetSharedInfo().viewAngle[1], 1.0f);
    doc.RemoveNeb(0);
    EXPECT_EQ(doc.NebCount(), 0);
    // The default angle is -pi/12, or -15 degrees; the titles return to their defaults as well.
    EXPECT_FLOAT_EQ(doc.GetSharedInfo().viewAngle[1], -0.2617994f);
    EXPECT_EQ(doc.GetTitle(0), "X");
    EXPECT_EQ(doc.GetTitle(2), "Z");
}

TEST(NebFile, SelectionClearsOtherClipDirections)
{
    CNebFile doc;
    doc.AddNeb(Header(NebCurve, 1, 1, 0));
    doc.AddNeb(Header(NebCurve, 1, 1, 0));
    doc.SetClipDir(2);
    // An index of -1 ends as selection 0 here, and the figure selected then has no clip direction.
    doc.SetSel(-1);
    EXPECT_EQ(doc.GetSel(), 0);
    EXPECT_EQ(doc.GetClipDir(), -1);
}

TEST(NebFile, AppendRunEndsAsAppendingOneByOne)
{
    // Two figures, the second with a clip direction, then three figures appended and selected
    // one by one, with and without a run: the same counts, selection, names and clip directions.
    auto build = [](bool run) {
        CNebFile doc;
        doc.AddNeb(Header(NebCurve, 1, 1, 0));
        doc.AddNeb(Header(NebCurve, 1, 1, 0));
        doc.SetSel(1);
        doc.SetClipDir(2);
        if (run)
            doc.BeginAppendRun();
        for (int k = 0; k < 3; ++k) {
            std::vector<float> x = {1, 2, 3};
            // The ASSERT macros return without a value, which a lambda returning a document can't
            // do, so a failure is only recorded here.
            EXPECT_TRUE(doc.AppendFloatFigure(NebPlate, x, {1}, {}, {}, std::to_string(k)));
            doc.SetClipDir(k);
        }
        if (run)
            doc.EndAppendRun();
        return doc;
    };
    const CNebFile one = build(false), batch = build(true);
    ASSERT_EQ(batch.NebCount(), 5);
    EXPECT_EQ(batch.GetSel(), one.GetSel());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The count in the headers must be right for all five figures once the run has ended,
        // including the two added before it.
        EXPECT_EQ(batch.GetHeader(i).nNebCount, 5);
        EXPECT_EQ(batch.GetInfo(i).nClipDir, one.GetInfo(i).nClipDir);
        EXPECT_EQ(batch.GetNebName(i), one.GetNebName(i));
    }
    // Figure 1 loses its direction 2 when the selection moves on, while the last appended figure
    // keeps the one set at k = 2.
    EXPECT_EQ(batch.GetInfo(1).nClipDir, -1);
    EXPECT_EQ(batch.GetInfo(4).nClipDir, 2);
}

TEST(NebFile, AngleClampsAndWraps)
{
    CNebFile doc;
    // The x angle is clamped to pi/2, while y and z wrap by a full turn: 4 - 2 pi = -2.2831853.
    doc.SetXAngle(2.0f);
    EXPECT_EQ(doc.GetSharedInfo().viewAngle[0], 1.5707964f);
    doc.SetYAngle(4.0f);
    EXPECT_NEAR(doc.GetSharedInfo().viewAngle[1], -2.2831853f, 1e-6);
    doc.SetYAngle(-3.14159265f);   // the float nearest -pi lies below -pi
    EXPECT_GT(doc.GetSharedInfo().viewAngle[1], 3.14f);
    doc.SetZAngle(3.14159265f);    // the float nearest pi lies above pi
    EXPECT_LT(doc.GetSharedInfo().viewAngle[2], -3.14f);
    doc.SetZAngle(0.5f);
    EXPECT_EQ(doc.GetSharedInfo().viewAngle[2], 0.5f);
}

TEST(NebFile, LimitsTicksAndClipBox)
{
    CNebFile doc;
    float mn, mx;
    // Limits given in falling order are stored in rising order.
    doc.SetLimits(1, 5, 1);
    doc.GetLimits(1, &mn, &mx);
    EXPECT_EQ(mn, 1);
    EXPECT_EQ(mx, 5);
    // The empty entry between the two semicolons is dropped, and the joined text has a semicolon
    // at both ends.
    doc.SetTicks(0, ";a;;b");
    EXPECT_EQ(doc.GetAxis(0).ticks.size(), 2u);
    EXPECT_EQ(doc.GetTicks(0), ";a;b;");
    doc.SetTicks(0, "");
    EXPECT_EQ(doc.GetTicks(0), ";");

    EXPECT_EQ(doc.GetClipXmax(), 1.0f);   // no figure: the defaults
    doc.AddNeb(Header(NebHeightMap, 1, 1, 1));
    // The lower clip bound stays at least 0.01 below the upper one, so 0.995 against 1.0 becomes
    // 0.99.
    doc.SetClipXmin(0.995f);
    EXPECT_FLOAT_EQ(doc.GetClipXmin(), 0.99f);
    doc.SetClipXmin(0.6f);
    doc.SetClipXmax(0.9f);
    // Shifting 0.6 to 0.9 by 0.5 would give 1.1 to 1.4. Both ends are clamped on their own, so the
    // box shrinks to 0.01 instead of keeping its width of 0.3.
    doc.ShiftClipX(0.5f);
    EXPECT_FLOAT_EQ(doc.GetClipXmin(), 0.99f);
    EXPECT_FLOAT_EQ(doc.GetClipXmax(), 1.0f);
}

TEST(NebFile, SelectedFigureSettersClamp)
{
    CNebFile doc;
    doc.SetSample(5);   // no figure: ignored
    EXPECT_EQ(doc.GetSample(), 1);
    doc.AddNeb(Header(NebVolume, 3, 3, 8));
    // A volume starts with a sample of 3, unlike the 1 reported without a figure.
    EXPECT_EQ(doc.GetSample(), 3);
    doc.SetSample(0);
    EXPECT_EQ(doc.GetSample(), 1);
    doc.SetSample(-7);
    EXPECT_EQ(doc.GetSample(), 1);
    doc.SetBarWidth(0.0f);
    EXPECT_FLOAT_EQ(doc.GetBarWidth(), 0.1f);
    doc.SetAlpha(2.0f);
    EXPECT_EQ(doc.GetAlpha(), 1.0f);
    doc.Set3DTextSize(-1.0f);
    EXPECT_EQ(doc.Get3DTextSize(), 0.0f);
    // The cast makes a value past the accepted modes, which falls back to VRFull.
    doc.SetVolumeRenderingMode(EVolumeRenderMode(3));
    EXPECT_EQ(doc.GetVolumeRenderingMode(), VRFull);
    doc.SetVolumeRenderingMode(VRTriplane);
    EXPECT_EQ(doc.GetVolumeRenderingMode(), VRTriplane);
}

TEST(NebFile, StyleDefaultsByType)
{
    SNebInfo bar, curve, vol;
    bar.Reset(NebBar2D);
    curve.Reset(NebCurve);
    vol.Reset(NebVolume);
    EXPECT_FALSE(bar.bShowEdge);
    EXPECT_EQ(bar.nSurfColorTable, 11);
    EXPECT_FALSE(curve.bShowSurf);
    EXPECT_EQ(vol.nSample, 3);
    EXPECT_EQ(vol.surfRGB[0], 1.0f);
    SNebInfo none;
    EXPECT_TRUE(none.name.empty());
    none.name = "kept";
    // An unknown type leaves the existing name in place.
    none.Reset(42);
    EXPECT_EQ(none.name, "kept");
}

TEST(NebFile, AxisResetFollowsFigureTypes)
{
    CNebFile doc;
    doc.AddNeb(Header(NebCurve, 1, 1, 0));
    doc.ResetSharedInfoAxis();
    EXPECT_EQ(doc.GetTitle(2), "");
    EXPECT_FALSE(doc.IsGridEnabled(2));
    EXPECT_EQ(doc.GetSharedInfo().viewAngle[0], 0.0f);
    // One figure with depth is enough to bring the z axis back, even with a curve beside it.
    doc.AddNeb(Header(NebVolume, 1, 1, 1));
    doc.ResetSharedInfoAxis();
    EXPECT_EQ(doc.GetTitle(2), "Z");
}

TEST(NebFile, CopySettingKeepsAlphaAndDropsTrueColourTables)
{
    CNebFile src, dst;
    src.AddNeb(Header(NebHeightMap, 1, 1, 1, 1));
    src.SetSurfColorTable(-2);
    src.SetAlpha(0.5f);
    // The temporary array lives until the end of the full expression, so its pointer is valid
    // during the call.
    src.SetBKColor(std::array<float, 3>{0.1f, 0.2f, 0.3f}.data());
    dst.AddNeb(Header(NebHeightMap, 1, 1, 1));
    dst.SetAlpha(0.25f);
    dst.CopySetting(src);
    // The table -2 refers to the source's own colours, which the target doesn't have, so it
    // arrives as -1. The target also keeps its own alpha.
    EXPECT_EQ(dst.GetSurfColorTable(), -1);
    EXPECT_EQ(dst.GetAlpha(), 0.25f);
    float bk[3];
    dst.GetBKColor(bk);
    EXPECT_EQ(bk[2], 0.3f);
}

TEST(NebFile, CopySwapAndReplace)
{
    CNebFile a;
    a.AddNeb(Header(NebCurve, 2, 2, 0));
    // 2 + 2 elements of 4 bytes fill the 16 bytes compared below.
    std::memset(a.XPtr(0), 7, 16);
    a.SetNebName("mine");
    CNebFile b(a);
    ASSERT_EQ(b.NebCount(), 1);
    EXPECT_EQ(std::memcmp(a.XPtr(0), b.XPtr(0), 16), 0);
    // Equal bytes at another address: the copy owns its own block.
    EXPECT_NE(a.XPtr(0), b.XPtr(0));
    EXPECT_EQ(b.GetNebName(), "mine");
    CNebFile c;
    c.Swap(b);
    EXPECT_EQ(b.NebCount(), 0);
    EXPECT_EQ(c.NebCount(), 1);
    // Replacing a figure by one of the same type keeps its name; another type brings the default
    // name of that type.
    EXPECT_EQ(c.ReplaceNeb(0, Header(NebCurve, 5, 5, 0)), 0);
    EXPECT_EQ(c.GetNebName(), "mine");
    EXPECT_EQ(c.GetHeader(0).nXCount, 5);
    EXPECT_EQ(c.ReplaceNeb(0, Header(NebBar2D, 5, 5, 0)), 0);
    EXPECT_EQ(c.GetNebName(), "Bar2D");
    EXPECT_EQ(c.ReplaceNeb(1, Header(NebBar2D, 5, 5, 0)), -1);
}

TEST(NebFile, EditLockIsTheHighByteOfAnyHeader)
{
    CNebFile doc;
    doc.AddNeb(Header(NebCurve, 1, 1, 0));
    doc.AddNeb(Header(NebCurve, 1, 1, 0));
    EXPECT_FALSE(doc.HasPassword());
    // 16777215 fills the lower three bytes only and doesn't count as a lock; one more sets the
    // lowest bit of the high byte.
    doc.SetPassword(16777215u);
    EXPECT_FALSE(doc.HasPassword());
    doc.SetPassword(16777216u);
    EXPECT_TRUE(doc.HasPassword());
    // The top bit is dropped on the way in: a high byte of 0xC1 comes back as 0x41.
    doc.SetPassword(0xC1424344u);
    EXPECT_EQ(doc.GetPassword(), 0x41424344u);
}

}  // namespace
}  // namespace QOR
