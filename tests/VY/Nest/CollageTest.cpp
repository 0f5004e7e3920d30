// The collage layout with a fixed random source, the overlay it builds, the settings report,
// the output folders and the panel's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <wx/datetime.h>

#include "Foundation/TempFiles.h"
#include "Shape/DispMgr.h"
#include "Shape/ImgDisp.h"
#include "VY/Panel_CL.h"

using namespace QOR;

namespace {

// Copies of the returned callable share one engine through the shared_ptr, so passing it by value
// continues the sequence and does not rewind it. The standard fixes the output of mt19937 for a
// given seed, so a layout can be repeated; a fresh call with the same seed starts the sequence
// over.
FCollageRandom CollageSeeded(uint32_t seed)
{
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine]() { return static_cast<uint32_t>((*engine)()); };
}

// Binary mode keeps line ends as they are on disk, so the comparisons below see the exact bytes
// written. A file that cannot be opened gives an empty text.
std::string CollageFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(CollageLayout, OnePhotoShrinksOnePercentPerPassUntilItFits)
{
    const SCollageSettings s;  // 3000 x 2000, 20 from the border, 10 between photos
    std::vector<SCollageRecord> records;
    CollageRecords({CSize2D<int>(400, 300)}, 0, s, CollageSeeded(1), &records);
    ASSERT_EQ(records.size(), 1u);
    // The photo first gets 0.95 of the canvas, 5,700,000 pixels, at its own 4:3 shape:
    // sqrt(5700000 x 4 / 3) = 2756.8 and sqrt(5700000 x 3 / 4) = 2067.6, both rounded.
    EXPECT_EQ(records[0].width, 2757);
    EXPECT_EQ(records[0].height, 2068);
    std::vector<int> angles;
    std::vector<CRect<int>> places;
    int passes = 0;
    CalcCollage({CSize2D<int>(400, 300)}, 0, s, CollageSeeded(1), &angles, &places, &passes);
    // 2729 x 2047, 2702 x 2027, 2675 x 2007, 2648 x 1987, 2622 x 1967, then 2596 x 1947 fits the
    // 1960 rows inside the border.
    EXPECT_EQ(passes, 6);
    ASSERT_EQ(places.size(), 1u);
    // The width was under the 2960 columns inside the border from the start, so the height alone
    // decides the number of passes. The place starts at the border's corner, and its right and
    // bottom edges are exclusive.
    EXPECT_EQ(places[0], CRect<int>(20, 20, 20 + 2596, 20 + 1947));
    EXPECT_EQ(angles[0], 0);
}

TEST(CollageLayout, CriticalPhotosGetTheirFactorOfTheArea)
{
    SCollageSettings s;
    s.m_nCF = 3;
    std::vector<SCollageRecord> records;
    CollageRecords({CSize2D<int>(400, 300), CSize2D<int>(400, 300)}, 1, s, CollageSeeded(1), &records);
    ASSERT_EQ(records.size(), 2u);
    const double canvas = 0.95 * 3000 * 2000;
    // One critical photo with factor 3 beside one ordinary photo: shares of 3 / (3 + 1) and 1 / (3
    // + 1). Rounding the sides to whole pixels moves a share by about 0.0002, well inside the
    // tolerance.
    EXPECT_NEAR(double(records[0].width) * records[0].height / canvas, 0.75, 0.002);
    EXPECT_NEAR(double(records[1].width) * records[1].height / canvas, 0.25, 0.002);
}

TEST(CollageLayout, RandomDrawsTiltsOnlyWithARange)
{
    int draws = 0;
    // A constant source makes the tilt predictable, and the count shows whether the layout drew at
    // all.
    const FCollageRandom counting = [&draws]() {
        ++draws;
        return uint32_t(3);
    };
    SCollageSettings s;
    std::vector<int> angles;
    std::vector<CRect<int>> places;
    CalcCollage({CSize2D<int>(400, 300)}, 0, s, counting, &angles, &places);
    EXPECT_EQ(draws, 0);  // one photo needs no shuffle, and range 0 no tilt
    EXPECT_EQ(angles[0], 0);
    s.m_nAR = 5;
    CalcCollage({CSize2D<int>(400, 300)}, 0, s, counting, &angles, &places);
    EXPECT_EQ(draws, 1);
    // Range 5 allows 11 tilts, -5 to 5, so the draw of 3 gives -2 degrees.
    EXPECT_EQ(angles[0], 3 % 11 - 5);
    // The tilted photo's extent lies inside the border.
    const SCollageRecord turned{0, angles[0], places[0].Width(), places[0].Height()};
    // A place holds the photo's size before tilting, so its right and bottom edges do not bound
    // the turned picture. The extent has to be worked out again from the size and the angle.
    const CSize2D<int> extent = CollagePackSize(turned, 10);
    EXPECT_LE(places[0].left + extent.width, 3000 - 20);
    EXPECT_LE(places[0].top + extent.height, 2000 - 20);
}

TEST(CollageLayout, PhotosStayApartInsideTheBorderOrOverlapByANegativeClearance)
{
    std::vector<CSize2D<int>> photos;
    // Widths grow while five heights repeat, so the aspect ratios run from about 1.09 to 3.35 and
    // the packing meets wide and nearly square photos together.
    for (int i = 0; i < 12; ++i)
        photos.emplace_back(300 + 37 * i, 200 + 53 * (i % 5));
    SCollageSettings s;
    s.m_nW = 2000;
    s.m_nH = 1500;
    std::vector<int> angles;
    std::vector<CRect<int>> places;
    // The angle range is left at 0, so the places are the true outlines and can be compared
    // directly below.
    CalcCollage(photos, 2, s, CollageSeeded(7), &angles, &places);
    ASSERT_EQ(places.size(), photos.size());
    for (size_t i = 0; i < places.size(); ++i) {
        const CRect<int>& a = places[i];
        ASSERT_LT(a.left, a.right) << i;
        EXPECT_GE(a.left, 20);
        EXPECT_GE(a.top, 20);
        EXPECT_LE(a.right, 2000 - 20);
        EXPECT_LE(a.bottom, 1500 - 20);
        // The aspect ratio is kept, up to the rounding of every shrink pass.
        const double aspect = double(photos[i].width) / photos[i].height;
        EXPECT_NEAR(double(a.Width()) / a.Height(), aspect, 0.02 * aspect);
        for (size_t j = i + 1; j < places.size(); ++j) {
            const CRect<int>& b = places[j];
            // Along one axis at most one of the two differences is positive, and it is the
            // distance between the photos; a negative maximum means they overlap on that axis.
            const int gapX = std::max(b.left - a.right, a.left - b.right);
            const int gapY = std::max(b.top - a.bottom, a.top - b.bottom);
            // Distance on one axis is enough: photos in the same row overlap vertically yet are
            // still apart.
            EXPECT_GE(std::max(gapX, gapY), 10) << i << " " << j;
        }
    }

    // Clearance -10: two photos packed side by side overlap by 10, moved 5 up and left.
    SCollageSettings overlap;
    overlap.m_nPPC = -10;
    CalcCollage({CSize2D<int>(400, 300), CSize2D<int>(400, 300)}, 0, overlap, CollageSeeded(3), &angles, &places);
    // The vectors still held the twelve earlier results, so this also shows that they are
    // replaced.
    ASSERT_EQ(places.size(), 2u);
    const CRect<int>& a = places[0];
    const CRect<int>& b = places[1];
    // Border 20 plus half of the clearance -10 gives 15.
    EXPECT_EQ(std::min(a.left, b.left), 15);
    EXPECT_EQ(std::min(a.top, b.top), 15);
    const int overlapX = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int overlapY = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // The layout may put the pair in a row or in a column, so either axis may carry the overlap of
    // exactly 10. The larger overlap on the other axis shows that they lie side by side and do not
    // just touch at a corner.
    EXPECT_TRUE((overlapX == 10 && overlapY > 10) || (overlapY == 10 && overlapX > 10)) << overlapX << " " << overlapY;
}

TEST(CollageDraw, OverlayHoldsEachPlacedPhotoScaledFramedAndTilted)
{
    std::vector<CFltImg> photos;
    photos.emplace_back(40, 30, 7.0f);
    photos.emplace_back(80, 60, 9.0f);
    photos.emplace_back(10, 10, 1.0f);
    const std::vector<int> angles = {0, 30, 0};
    const std::vector<CRect<int>> places = {CRect<int>(5, 5, 45, 35), CRect<int>(100, 50, 140, 80),
                                            CRect<int>(0, 0, 0, 0)};
    SCollageSettings s;
    s.m_nW = 300;
    s.m_nH = 200;
    s.m_BKColor = SColor(1, 2, 3);
    CDispMgr overlay;
    // This entry must be gone after drawing, or the count below would be 3.
    overlay.AddText("left over");
    DrawCollage({&photos[0], &photos[1], &photos[2]}, angles, places, s, &overlay);
    EXPECT_EQ(overlay.GetCanvWidth(), 300);
    EXPECT_EQ(overlay.GetCanvColor(), SColor(1, 2, 3));
    ASSERT_EQ(overlay.GetCount(), 2);  // the unplaced photo is not drawn
    auto* same = dynamic_cast<CImgDisp*>(overlay.GetPtr(0));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->BoundingRect().left, 5);
    EXPECT_EQ(same->Image().Width(), 40);  // already its place's size: shown unscaled
    EXPECT_FALSE(same->Image().HasMask());
    auto* tilted = dynamic_cast<CImgDisp*>(overlay.GetPtr(1));
    ASSERT_NE(tilted, nullptr);
    // 40 x 30 turned by 30 degrees: 0.5 x 30 + 0.866 x 40 by 0.5 x 40 + 0.866 x 30.
    EXPECT_EQ(tilted->Image().Width(), 50);
    // The sums are 49.6 and 46.0, rounded to whole pixels.
    EXPECT_EQ(tilted->Image().Height(), 46);

    s.m_nFrame = 2;
    DrawCollage({&photos[0], &photos[1], &photos[2]}, angles, places, s, &overlay);
    ASSERT_EQ(overlay.GetCount(), 2);
    auto* framed = dynamic_cast<CImgDisp*>(overlay.GetPtr(0));
    EXPECT_TRUE(framed->Image().HasMask());
    EXPECT_EQ(framed->Image().GetMaskColor(), SColor(1, 2, 3));
    // Photos are handed over by pointer and this one is used at its own size, so framing has to
    // work on a copy.
    EXPECT_EQ(photos[0].Data()[0], 7.0f);  // the photo itself is not painted
}

TEST(CollageOutput, ReportLinesAndFreshFolders)
{
    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    SCollageSettings s;
    s.m_nAR = 12;
    s.m_nPPC = -4;
    ASSERT_TRUE(SavePara(wxString(dir.path.string()), s));
    EXPECT_EQ(CollageFileText(dir.Path("Collage_setting.txt")),
              ">>>>>> Collage settings <<<<<<\n"
              "Background color:  0 0 0 \n"
              "Critical factor:   3\n"
              "Width:             3000\n"
              "Height:            2000\n"
              "Photo to boundary: 20\n"
              "Photo to photo:    -4\n"
              "Rotation:          12\n"
              "Photo frame:       1\n");
    // A missing folder is reported as a failure.
    EXPECT_FALSE(SavePara(wxString(dir.Path("none").string()), s));

    const wxDateTime at(17, wxDateTime::Dec, 2026, 14, 5, 9);
    const wxString first = CollageOutputFolder(wxString(dir.path.string()), at);
    // The name holds just the time of day, so the same time collides. Each call creates its
    // folder, which is why the next one moves on to _2 and then _3.
    const wxString second = CollageOutputFolder(wxString(dir.path.string()), at);
    const wxString third = CollageOutputFolder(wxString(dir.path.string()), at);
    EXPECT_EQ(first, wxString(dir.Path("Collage_14-05-09").string()));
    EXPECT_EQ(second, wxString(dir.Path("Collage_14-05-09_2").string()));
    EXPECT_EQ(third, wxString(dir.Path("Collage_14-05-09_3").string()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("Collage_14-05-09_2")));
    EXPECT_EQ(CollageOutputFolder(wxString(dir.Path("none").string()), at), wxEmptyString);
}

TEST(CollageSettings, RoundTripClampsAndKeepsOtherOwnersLines)
{
    QOR::Test::TempFolder dir;
    const std::wstring path = dir.WPath("XA_Setting.txt");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read. The first line mentions CL_H in its middle and the last CL_H has no value;
    // neither may affect the height, which comes from CL_H 0 and is raised to 1.
    std::ofstream(dir.Path("XA_Setting.txt")) << "NOTE CL_H 99 NEST_SEQ\nCL_W 99999999999\nCL_H 0\nCL_FRM 7\nCL_AR -3\n"
                                                 "CL_CF 0\nCL_BKC 300 -1 5\nCL_PBC -9\nCL_PPC -99999\nCL_H\n";
    SCollageSettings s;
    ASSERT_TRUE(ReadCollageSettings(path, &s));
    // The number in the file does not fit in 32 bits, so it has to be limited without wrapping
    // around.
    EXPECT_EQ(s.m_nW, kCollageMaxSide);
    EXPECT_EQ(s.m_nH, 1);
    EXPECT_EQ(s.m_nFrame, 3);
    EXPECT_EQ(s.m_nAR, 0);
    EXPECT_EQ(s.m_nCF, 1);
    EXPECT_EQ(s.m_BKColor, SColor(255, 0, 5));
    EXPECT_EQ(s.m_nPBC, 0);
    // Unlike the border distance, which stops at 0, this clearance may be negative, so its limit
    // is symmetric.
    EXPECT_EQ(s.m_nPPC, -kCollageMaxSide);

    // Each value differs from its default, so a setting lost on saving or reading shows up below.
    SCollageSettings w;
    w.m_BKColor = SColor(10, 20, 30);
    w.m_nCF = 4;
    w.m_nW = 1200;
    w.m_nH = 900;
    w.m_nPBC = 5;
    w.m_nPPC = -6;
    w.m_nAR = 45;
    w.m_nFrame = 2;
    ASSERT_TRUE(SaveCollageSettings(path, w));
    SCollageSettings r;
    ASSERT_TRUE(ReadCollageSettings(path, &r));
    EXPECT_EQ(r.m_BKColor, w.m_BKColor);
    EXPECT_EQ(r.m_nCF, 4);
    EXPECT_EQ(r.m_nW, 1200);
    EXPECT_EQ(r.m_nH, 900);
    EXPECT_EQ(r.m_nPBC, 5);
    EXPECT_EQ(r.m_nPPC, -6);
    EXPECT_EQ(r.m_nAR, 45);
    EXPECT_EQ(r.m_nFrame, 2);
    const std::string text = CollageFileText(dir.Path("XA_Setting.txt"));
    EXPECT_NE(text.find("NOTE CL_H 99 NEST_SEQ\n"), std::string::npos);
    // Saving replaces the old CL_ lines and does not append to them, while the foreign line stays
    // although it contains a CL_ key.
    EXPECT_EQ(text.find("99999999999"), std::string::npos);
}
