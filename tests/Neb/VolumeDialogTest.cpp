/*
 * These tests first check the colour map functions on plain SVolColorMap values, then drive the
 * volume dialog on a frame's document. Figure 0 is the volume being edited, figure 1 a curve and
 * figure 2 a second volume, so writes into a wrong figure show up. MapOf takes snapshots before
 * and after each action. The dialog's expected maps are built with the same functions that the
 * first tests pin down to numbers.
 */
#include <vector>

#include <gtest/gtest.h>
#include <wx/scrolbar.h>

#include "Figure/NebFile.h"
#include "Neb/Dlg_Volume.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Shell/ShellFixture.h"

using QOR::CNebFile;
using QOR::CPt2D;
using QOR::CPt3D;

namespace {

// A document with a 2 x 2 x 2 volume, a curve and a second volume; the first volume selected.
void MakeVolumes(CNebFile* doc)
{
    const unsigned char voxels[8] = {0, 50, 100, 150, 200, 250, 30, 60};
    ASSERT_TRUE(doc->ReadVolume(voxels, 2, 2, 2, 1, 1, 1));
    const float y[3] = {1, 2, 3};
    ASSERT_TRUE(doc->ReadCurve(nullptr, y, nullptr, 3, true));
    CNebFile other;
    ASSERT_TRUE(other.ReadVolume(voxels, 2, 2, 2, 1, 1, 1));
    doc->Append(other);
    doc->SetSel(0);
}

SVolColorMap MapOf(const CNebFile& doc, int i)
{
    // The three members are copied into the result, so a map taken before an edit still holds the
    // old values afterwards.
    const QOR::SNebInfo& info = doc.GetInfo(i);
    return {info.volRGBPos, info.volRGB, info.volAlphaPos};
}

}  // namespace

TEST(VolumeMap, AlphaBarMovesTheRamps)
{
    struct Case {
        int p;
        int alphaValue, alphaTop;
        int pos1, pos2;
    };
    // pos2 is the midpoint between pos1 and 255, rounded down: (1 + 255) / 2 = 128 and (127 + 255)
    // / 2 = 191. The end rows expect pos1 held within 1..253 and the alpha value within 1..254,
    // which keeps the four positions strictly increasing.
    const Case cases[] = {
        {0, 1, 255, 1, 128},
        {127, 127, 255, 127, 191},
        {254, 254, 255, 253, 254},
        {255, 254, 0, 253, 254},  // the top makes the volume transparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        SVolColorMap map = VolumeMapStart({});
        VolumeMapSetAlpha(&map, c.p);
        EXPECT_EQ(map.alpha[1].x, c.alphaValue);
        EXPECT_EQ(map.alpha[1].y, 0);
        EXPECT_EQ(map.alpha[2].y, c.alphaTop);
        EXPECT_EQ(map.pos[1], c.pos1);
        EXPECT_EQ(map.pos[2], c.pos2);
    }
}

TEST(VolumeMap, StartTakesOverOnlyMatchingShapes)
{
    const SVolColorMap defaults = VolumeMapStart({});
    EXPECT_EQ(defaults.pos, (std::vector<int32_t>{0, 127, 191, 255}));
    EXPECT_EQ(VolumeMapBarPos(defaults, 0), 255);
    EXPECT_EQ(VolumeMapBarPos(defaults, 3), 127);

    SVolColorMap four;
    four.pos = {0, 40, 90, 255};
    four.rgb = {CPt3D<float>(), CPt3D<float>(), CPt3D<float>(0.5f, 0.25f, 1), CPt3D<float>(0, 0, 0)};
    four.alpha = {CPt2D<int>(0, 0), CPt2D<int>(60, 10), CPt2D<int>(255, 255)};
    const SVolColorMap start = VolumeMapStart(four);
    EXPECT_EQ(start.pos, (std::vector<int32_t>{0, 40, 90, 255}));
    EXPECT_FLOAT_EQ(start.rgb[2].x, 0.5f);
    EXPECT_FLOAT_EQ(start.rgb[3].x, 1.0f);  // the last colour stays white
    // Only the x of the middle alpha point is taken over; its y of 10 becomes 0.
    EXPECT_EQ(start.alpha[1], CPt2D<int>(60, 0));
    // Colour bars run from 0 to 255 and round to nearest: 0.5 * 255 = 127.5 gives 128, and 0.25 *
    // 255 = 63.75 gives 64.
    EXPECT_EQ(VolumeMapBarPos(start, 0), 128);
    EXPECT_EQ(VolumeMapBarPos(start, 1), 64);

    // Five positions no longer match the expected shape, so the defaults come back instead of a
    // partly adopted map.
    SVolColorMap five = four;
    five.pos.push_back(255);
    EXPECT_EQ(VolumeMapStart(five).pos, (std::vector<int32_t>{0, 127, 191, 255}));

    SVolColorMap map = defaults;
    VolumeMapSetColor(&map, 0, 128);
    EXPECT_NEAR(map.rgb[2].x, 0.502f, 1e-3f);
    // A colour bar sets its channel in the last two colours together and leaves the other channels
    // alone.
    EXPECT_EQ(map.rgb[3].x, map.rgb[2].x);
    EXPECT_EQ(map.rgb[2].y, 1.0f);
}

class VolumeDialog : public CShellTest {};

TEST_F(VolumeDialog, MovesWriteLiveAndCancelRestoresTheFigure)
{
    CNEBFrame* frame = Neb().CreateFrame();
    CNebFile& doc = frame->m_NebFile;
    MakeVolumes(&doc);
    // An odd map of five positions, restored exactly by Cancel.
    SVolColorMap odd;
    odd.pos = {0, 10, 20, 30, 255};
    odd.rgb = std::vector<CPt3D<float>>(5, CPt3D<float>(0.2f, 0.3f, 0.4f));
    odd.alpha = {CPt2D<int>(0, 0), CPt2D<int>(255, 200)};
    doc.GetInfo(0).volRGBPos = odd.pos;
    doc.GetInfo(0).volRGB = odd.rgb;
    doc.GetInfo(0).volAlphaPos = odd.alpha;
    const SVolColorMap other = MapOf(doc, 2);

    frame->m_pDlgVolume = new Dlg_Volume(frame);
    Dlg_Volume* dialog = frame->m_pDlgVolume;
    // The five-position map cannot be taken over, so the bars start from the defaults, with the
    // alpha bar at 127.
    EXPECT_EQ(dialog->m_pScroll[3]->GetThumbPosition(), 127);
    EXPECT_EQ(MapOf(doc, 0), odd);  // nothing written at construction

    dialog->ChangeBar(0, 128);
    dialog->ChangeBar(3, 0);
    // The moves accumulate: the second write must still carry the colour set by the first.
    SVolColorMap expected = VolumeMapStart(odd);
    VolumeMapSetColor(&expected, 0, 128);
    VolumeMapSetAlpha(&expected, 0);
    EXPECT_EQ(MapOf(doc, 0), expected);
    // A repeated position changes nothing, even after the document was edited behind it.
    doc.GetInfo(0).volRGBPos = {1};
    dialog->ChangeBar(3, 0);
    EXPECT_EQ(doc.GetInfo(0).volRGBPos, std::vector<int32_t>{1});
    EXPECT_EQ(MapOf(doc, 2), other);

    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog->ProcessWindowEvent(cancel);
    // Cancel puts back all three parts of the map, overwriting the {1} planted above as well.
    EXPECT_EQ(MapOf(doc, 0), odd);
    EXPECT_EQ(frame->m_pDlgVolume, nullptr);
    Pump();
}

// The dialog follows its own figure: when the selection moves on it closes, and Cancel or a move
// never writes into another figure.
TEST_F(VolumeDialog, ClosesWhenTheSelectionMovesOrTheFigureGoes)
{
    CNEBFrame* frame = Neb().CreateFrame();
    CNebFile& doc = frame->m_NebFile;
    MakeVolumes(&doc);
    const SVolColorMap curve = MapOf(doc, 1);
    const SVolColorMap second = MapOf(doc, 2);

    frame->m_pDlgVolume = new Dlg_Volume(frame);
    frame->m_pDlgVolume->ChangeBar(1, 10);
    const SVolColorMap written = MapOf(doc, 0);
    doc.SetSel(1);
    // The move itself notices the changed selection and closes the dialog, so no Pump is needed
    // before the checks.
    frame->m_pDlgVolume->ChangeBar(1, 20);
    EXPECT_EQ(frame->m_pDlgVolume, nullptr);
    EXPECT_EQ(MapOf(doc, 1), curve);
    // Closing this way is not a Cancel: the value written by the first move stays in the volume.
    EXPECT_EQ(MapOf(doc, 0), written);
    Pump();

    // Selecting another volume closes the open dialog at the next idle time.
    doc.SetSel(0);
    frame->m_pDlgVolume = new Dlg_Volume(frame);
    doc.SetSel(2);
    Pump();
    EXPECT_EQ(frame->m_pDlgVolume, nullptr);
    EXPECT_EQ(MapOf(doc, 2), second);

    // The figure removed: Cancel restores nothing and closes.
    doc.SetSel(0);
    frame->m_pDlgVolume = new Dlg_Volume(frame);
    Dlg_Volume* dialog = frame->m_pDlgVolume;
    // Removal shifts the curve down to index 0, so the selected index equals the one the dialog
    // opened on although the figure is another. Comparing indices alone would let Cancel write the
    // volume's map into the curve.
    doc.RemoveNeb(0);
    doc.SetSel(0);
    const SVolColorMap curveNow = MapOf(doc, 0);
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog->ProcessWindowEvent(cancel);
    EXPECT_EQ(frame->m_pDlgVolume, nullptr);
    EXPECT_EQ(MapOf(doc, 0), curveNow);
    Pump();
}
