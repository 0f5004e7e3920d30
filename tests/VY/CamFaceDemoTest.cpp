#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/AddressLimit.h"
#include "Foundation/TempFiles.h"
#include "ShellFixture.h"
#include "VY/CamFaceDemo.h"
#include "VYTestSupport.h"

namespace {

TEST(CamFaceDemo, MaskNamesScheduleAndPlacement)
{
    // Names in a 400 x 300 picture: only three parts with the eyes inside the picture count.
    struct SName {
        const char* path;
        bool used;
        int ex, ey;
    };
    const SName names[] = {
        {"/masks/sub/mask_120_95.png", true, 120, 95},
        {"clown_1_0.png", true, 1, 0},
        {"mask_0_95.png", false, 0, 0},
        {"mask_400_95.png", false, 0, 0},
        {"mask_120_300.png", false, 0, 0},
        {"mask_120.png", false, 0, 0},
        {"a_b_120_95.png", false, 0, 0},
        {"mask_x_95.png", false, 0, 0},
        {"mask_-5_95.png", false, 0, 0},
        {"mask__95.png", false, 0, 0},
    };
    for (const SName& n : names) {
        QOR::CPt2D<int> anchor(-1, -1);
        EXPECT_EQ(FaceMaskAnchor(n.path, 400, 300, &anchor), n.used) << n.path;
        if (n.used) {
            EXPECT_EQ(anchor, QOR::CPt2D<int>(n.ex, n.ey)) << n.path;
        }
    }

    // Two masks at 15 fps: 90 masked frames each, the counter wraps after 180.
    int counter = 0;
    std::vector<int> shown;
    for (int frame = 0; frame < 360; ++frame)
        shown.push_back(FaceMaskIndex(&counter, 2, 15.0f));
    EXPECT_EQ(shown[0], 0);    // counter 1
    EXPECT_EQ(shown[88], 0);   // counter 89
    EXPECT_EQ(shown[89], 1);   // counter 90
    EXPECT_EQ(shown[178], 1);  // counter 179
    EXPECT_EQ(shown[179], 0);  // counter 180 wraps to 0
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1), 180);
    // No masks, or a rate that is not a number, neither divide by zero nor run out of range.
    counter = 7;
    EXPECT_EQ(FaceMaskIndex(&counter, 0, 15.0f), 0);
    EXPECT_EQ(counter, 7);
    for (float fps : {0.0f, -3.0f, std::nanf(""), 1e30f}) {
        const int index = FaceMaskIndex(&counter, 3, fps);
        EXPECT_TRUE(index >= 0 && index < 3) << fps;
    }

    // The face (100, 100)-(200, 220): eyes at (125, 130) and (175, 130); a 400 x 300 mask with
    // eye distance 100 at height 150 is halved and put at (50, 55).
    const SFaceMaskPlace place = FaceMaskPlacement(QOR::CRect<int>(100, 100, 200, 220), 400, 300, {100, 150});
    EXPECT_EQ(place.width, 200);
    EXPECT_EQ(place.height, 150);
    EXPECT_EQ(place.x, 50);
    EXPECT_EQ(place.y, 55);
}

}  // namespace

TEST(CamFaceDemo, FolderFromTheEnvironment)
{
    struct SEnv {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const SEnv cases[] = {
        {"/data", "/home/u", "/data/wexlo/KWENFaces"},
        {nullptr, "/home/u", "/home/u/.local/share/wexlo/KWENFaces"},
        {"", "/home/u", "/home/u/.local/share/wexlo/KWENFaces"},
        {"relative", "/home/u", "/home/u/.local/share/wexlo/KWENFaces"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    for (const SEnv& c : cases)
        EXPECT_EQ(FaceDemoFolderFor(c.xdg, c.home), std::filesystem::path(c.folder)) << c.folder;
}

// A worker whose thread the system does not start (no room for its stack) detects on the
// caller's thread.
TEST(CamFaceDemo, WorkerWithoutAThreadDetectsOnTheCaller)
{
    if (QOR::Test::kFailuresEndTheProcess)
        GTEST_SKIP() << "the sanitizer runtime ends the process when a thread cannot start";
    const std::vector<float> plane(64 * 48, 1.0f);
    QOR::Test::ExpectUnderAddressLimit(
        size_t(1) << 20,
        [&] {
            const std::thread::id caller = std::this_thread::get_id();
            bool onCaller = false, found = false;
            std::vector<QOR::CRect<int>> faces;
            const std::atomic<bool> stop {false};
            {
                CFaceDemoWorker worker([&](const float*, int w, int h, std::vector<QOR::CRect<int>>* out) {
                    onCaller = std::this_thread::get_id() == caller;
                    out->assign(1, QOR::CRect<int>(0, 0, w / 2, h / 2));
                    return 1;
                });
                found = worker.Detect(plane.data(), 64, 48, &faces, stop);
            }
            const bool face = found && faces.size() == 1 && faces[0] == QOR::CRect<int>(0, 0, 32, 24);
            std::fprintf(stderr, "%s %s, %d alive\n", face ? "one face" : "no face",
                         onCaller ? "on the caller" : "on a thread", CFaceDemoWorker::Alive());
            return 0;
        },
        "^one face on the caller, 0 alive\n$");
}

namespace {

// The demo's pictures are read through the toolkit's picture files.
class CamFaceDemoPictures : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
    }
    static QOR::SDispPicture Solid(int w, int h, const QOR::SColor& c)
    {
        QOR::SDispPicture p(w, h);
        for (size_t i = 0; i < p.rgb.size(); i += 3) {
            p.rgb[i] = c.r;
            p.rgb[i + 1] = c.g;
            p.rgb[i + 2] = c.b;
        }
        return p;
    }
    static void Paint(QOR::SDispPicture* p, int x0, int y0, int x1, int y1, const QOR::SColor& c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                unsigned char* q = p->rgb.data() + (size_t(y) * size_t(p->width) + size_t(x)) * 3;
                q[0] = c.r;
                q[1] = c.g;
                q[2] = c.b;
            }
    }
    void Save(const std::filesystem::path& path, const QOR::SDispPicture& p)
    {
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(QOR::GetDispToolkit()->SavePicture(path.wstring().c_str(), p)) << path;
    }
    // A grey 400 x 300 frame shown as it is (value 100 shows grey 100).
    static QOR::CFltImg Frame()
    {
        QOR::CFltImg frame(400, 300, 100.0f);
        frame.SetDisplayMode(QOR::CFltImg::FixedLimits);
        frame.SetDisplayLimit(0, 255);
        return frame;
    }
    // The shown colour, within 2 of each channel (the shown colours pass the display limits).
    static bool Shows(QOR::CFltImg& f, int x, int y, const QOR::SColor& c)
    {
        const QOR::SColor s = Colour(f, x, y);
        return std::abs(s.r - c.r) <= 2 && std::abs(s.g - c.g) <= 2 && std::abs(s.b - c.b) <= 2;
    }
    static QOR::SColor Colour(QOR::CFltImg& f, int x, int y)
    {
        float v = 0;
        unsigned char r = 0, g = 0, b = 0;
        f.GetwxImage();  // the shown colours brought up to date
        f.GetPixelInfo(x, y, &v, &r, &g, &b);
        return QOR::SColor(r, g, b);
    }
};

}  // namespace

// With a fake detector and a mask folder: which pictures are masks, the mask on the face with its
// white left as it was, the masks taking turns, the logos, and the emblem turning with the frames
// grabbed also while the demo is off.
TEST_F(CamFaceDemoPictures, MasksLogosAndTurningEmblem)
{
    const QOR::SColor red(255, 0, 0), blue(0, 0, 255), green(0, 200, 0), yellow(200, 200, 0), white(255, 255, 255);
    QOR::Test::TempFolder folder;
    const std::filesystem::path masks = folder.Path("FaceMask");
    Save(masks / "mask_120_95.png", Solid(400, 300, red));
    QOR::SDispPicture halfWhite = Solid(400, 300, blue);
    Paint(&halfWhite, 0, 0, 200, 300, white);
    Save(masks / "sub" / ".b_100_150.PNG", halfWhite);
    for (const char* unused : {"mask_0_95.png", "mask_400_95.png", "mask_120_300.png", "mask_120.png"})
        Save(masks / unused, Solid(400, 300, green));
    Save(masks / "jpeg_100_150.jpg", Solid(400, 300, green));
    QOR::Test::WriteBytes((masks / "broken_100_150.png").wstring(), "not a picture");
    Save(folder.Path("QORLogo.png"), Solid(20, 10, green));
    Save(folder.Path("KWENLogo.png"), Solid(30, 8, yellow));
    // The emblem: a red bar from its centre to its right edge on white.
    QOR::SDispPicture emblem = Solid(21, 21, white);
    Paint(&emblem, 10, 9, 21, 12, red);
    Save(folder.Path("VYLogo.png"), emblem);

    const QOR::CRect<int> face(100, 100, 200, 220);
    int calls = 0;
    CCamFaceDemo demo(folder.path, [&](const float*, int w, int h, std::vector<QOR::CRect<int>>* faces) {
        ++calls;
        EXPECT_EQ(w, 400);
        EXPECT_EQ(h, 300);
        faces->assign(1, face);
        return 1;
    });
    const std::atomic<bool> stop {false};

    // Off: the frame is not touched, nothing is read or found.
    QOR::CFltImg frame = Frame();
    for (int n = 1; n < 90; ++n)
        ASSERT_TRUE(demo.KWENFacesDemo(&frame, false, 15.0f, n, stop));
    EXPECT_FALSE(demo.m_bLoaded);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(frame.HasTrueColor());

    // Frame 90, the first with the demo on: mask 1 (the red one) on the face; the rest of the grey
    // frame keeps its look.
    ASSERT_TRUE(demo.KWENFacesDemo(&frame, true, 15.0f, 90, stop));
    ASSERT_EQ(demo.Masks().size(), 2u);
    EXPECT_EQ(demo.Masks()[0].anchor, QOR::CPt2D<int>(120, 95));
    EXPECT_EQ(demo.Masks()[1].anchor, QOR::CPt2D<int>(100, 150));
    ASSERT_EQ(demo.m_vFaces.size(), 1u);
    EXPECT_EQ(demo.m_vFaces[0], face);
    const SFaceMaskPlace first = FaceMaskPlacement(face, 400, 300, {120, 95});
    EXPECT_TRUE(Shows(frame, first.x, first.y, red));
    EXPECT_TRUE(Shows(frame, first.x + first.width - 1, first.y + first.height - 1, red));
    EXPECT_TRUE(Shows(frame, first.x - 1, first.y, QOR::SColor(100, 100, 100)));
    EXPECT_TRUE(Shows(frame, first.x + first.width, first.y + first.height, QOR::SColor(100, 100, 100)));
    EXPECT_TRUE(Shows(frame, 399, 150, QOR::SColor(100, 100, 100)));
    // The logos: bottom left and top centre.
    EXPECT_TRUE(Shows(frame, 5, 300 - 10 - 10, green));
    EXPECT_TRUE(Shows(frame, 24, 289, green));
    EXPECT_TRUE(Shows(frame, 185, 5, yellow));
    EXPECT_TRUE(Shows(frame, 214, 12, yellow));
    EXPECT_TRUE(Shows(frame, 184, 5, QOR::SColor(100, 100, 100)));
    // The emblem beside the corner logo at (30, 272), turned 90 degrees: the bar stands upright
    // and its white is transparent.
    auto emblemAt = [&](QOR::CFltImg& f, int x, int y, const QOR::SColor& c) { return Shows(f, 30 + x, 272 + y, c); };
    EXPECT_TRUE(emblemAt(frame, 10, 4, red) || emblemAt(frame, 10, 16, red));
    EXPECT_TRUE(emblemAt(frame, 16, 10, QOR::SColor(100, 100, 100)));
    EXPECT_TRUE(emblemAt(frame, 0, 0, QOR::SColor(100, 100, 100)));

    // At 15 fps a mask stays for 90 counts of the masked frames: the 90th masked frame (frame 179)
    // brings the second mask (blue, its white left half transparent); at frame 180 the emblem has
    // turned half round.
    for (int n = 91; n < 179; ++n) {
        frame = Frame();
        ASSERT_TRUE(demo.KWENFacesDemo(&frame, true, 15.0f, n, stop));
        ASSERT_TRUE(Shows(frame, first.x, first.y, red)) << n;
    }
    const SFaceMaskPlace second = FaceMaskPlacement(face, 400, 300, {100, 150});
    EXPECT_EQ(second.x, 50);
    EXPECT_EQ(second.y, 55);
    for (int n = 179; n <= 180; ++n) {
        frame = Frame();
        ASSERT_TRUE(demo.KWENFacesDemo(&frame, true, 15.0f, n, stop));
        EXPECT_TRUE(Shows(frame, second.x + 150, second.y + 10, blue)) << n;
        EXPECT_TRUE(Shows(frame, second.x + 50, second.y + 10, QOR::SColor(100, 100, 100))) << n;
    }
    EXPECT_TRUE(emblemAt(frame, 4, 10, red));
    EXPECT_TRUE(emblemAt(frame, 16, 10, QOR::SColor(100, 100, 100)));
    EXPECT_EQ(calls, 91);
    EXPECT_EQ(demo.m_nMaskCounter, 91);
}

// A face so large that the mask would be blown up far beyond the frame: only its visible part is
// made; and without pictures the faces are still found and nothing is pasted.
TEST_F(CamFaceDemoPictures, HugeFaceAndMissingFolder)
{
    QOR::Test::TempFolder folder;
    Save(folder.Path("FaceMask") / "m_1_0.png", Solid(400, 300, QOR::SColor(0, 0, 255)));
    const std::atomic<bool> stop {false};
    auto giant = [](const float*, int, int, std::vector<QOR::CRect<int>>* faces) {
        faces->assign(1, QOR::CRect<int>(-400000, -400000, 400000, 400000));
        return 1;
    };
    CCamFaceDemo demo(folder.path, giant);
    QOR::CFltImg frame = Frame();
    ASSERT_TRUE(demo.KWENFacesDemo(&frame, true, 30.0f, 1, stop));
    EXPECT_TRUE(Shows(frame, 0, 0, QOR::SColor(0, 0, 255)));

    CCamFaceDemo bare(folder.Path("missing"), giant);
    frame = Frame();
    ASSERT_TRUE(bare.KWENFacesDemo(&frame, true, 30.0f, 1, stop));
    EXPECT_TRUE(bare.m_bLoaded);
    EXPECT_TRUE(bare.Masks().empty());
    EXPECT_EQ(bare.m_vFaces.size(), 1u);
    EXPECT_FALSE(frame.HasTrueColor());
    EXPECT_EQ(frame.Data()[0], 100.0f);
}
