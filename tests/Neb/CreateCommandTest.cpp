// File > Create: the solid primitives and the picture-wrapped cylinder and sphere, as plain
// builders and through the window's handlers.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Foundation/Token.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebCommands.h"
#include "PictureLoader.h"
#include "Shell/ShellFixture.h"
#include "VY/DispToolkitWx.h"

using namespace QOR;

namespace {

// A w x h picture whose pixel (x, y) is (x, y, 7), rows top down.
std::vector<unsigned char> CreateRamp(int w, int h)
{
    // Both coordinates are narrowed to a byte, so a colour names its own source pixel only while
    // each side is at most 256. The tests rely on that: SColor(0, 3, 7) can only have come from
    // column 0, row 3.
    std::vector<unsigned char> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7});
    return rgb;
}

// Reads a raw block of a figure's data as floats. The copy avoids any assumption about the
// alignment of the bytes, a size of 0 gives an empty vector, and a remainder shorter than one
// float is dropped.
std::vector<float> Floats(const unsigned char* bytes, int64_t size)
{
    std::vector<float> v(size_t(size) / sizeof(float));
    std::memcpy(v.data(), bytes, v.size() * sizeof(float));
    return v;
}

// Vertex counts of the primitives from their starts.
std::vector<int> PrimitiveSizes(const SNebShapeBuffers& b)
{
    // b.y holds, in the form FloatToIndex decodes, the offset in b.x at which each primitive
    // starts, counted in floats rather than vertices. A primitive ends where the next one starts
    // and the last ends with b.x, hence the division by 3. For starts 0, 36, 72 and 108 floats the
    // sizes are 12, 12, 12.
    std::vector<int> sizes;
    for (size_t k = 0; k < b.y.size(); ++k) {
        const int start = FloatToIndex(b.y[k]);
        const int end = k + 1 < b.y.size() ? FloatToIndex(b.y[k + 1]) : int(b.x.size());
        sizes.push_back((end - start) / 3);
    }
    return sizes;
}

// Runs the window's create handlers without a user: a test queues the answers to the file and text
// dialogs, calls the handler, then inspects the frames and their documents. Pictures are real PNG
// files in a temporary folder, so loading is exercised too.
class NebCreateCommands : public CShellTest {
protected:
    // The base fixture comes first. wxWidgets keeps image handlers for the whole process, so they
    // are registered only when PNG is still unknown. A failed assertion on the folder here stops
    // googletest from running the test body.
    void SetUp() override
    {
        CShellTest::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        InstallPictureLoader();
        InstallDispToolkit();
        ASSERT_TRUE(m_Folder.Ok());
    }

    wxString Picture(const std::string& name, int w, int h)
    {
        wxImage image(w, h);
        const std::vector<unsigned char> rgb = CreateRamp(w, h);
        // wxImage keeps three bytes per pixel, rows top down, which is the layout of the ramp, so
        // one block copy fills it. PNG is lossless, so the ramp's colours survive the file.
        std::memcpy(image.GetData(), rgb.data(), rgb.size());
        const wxString path(m_Folder.Path(name).wstring());
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    // With figure set, the window already holds a curve, so a create command must open another
    // window for its result. Without it the window is empty and may take the result itself.
    CNEBFrame* Window(bool figure)
    {
        CNEBFrame* frame = Neb().CreateFrame();
        if (figure) {
            const float y[3] = {1, 2, 3};
            EXPECT_TRUE(frame->m_NebFile.ReadCurve(nullptr, y, nullptr, 3, false));
            frame->SynScene();
        }
        Pump();
        return frame;
    }

    // Calls the handler directly and synchronously, past the event table. The id still matters:
    // OnFileCreate and OnFileCreateImgTo3D each serve several commands and can only tell them
    // apart by the event.
    static void Run(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }

    // Constructed with the fixture object, before SetUp runs, which is why SetUp can already check
    // it.
    QOR::Test::TempFolder m_Folder{"wexlo-neb-create"};
};

}  // namespace

TEST(NebCreate, SolidsStoreTheTypedNumbersAsTheyCame)
{
    // x is the full expected coordinate block and code the expected shape code. Both are compared
    // exactly, so the typed numbers must arrive without rounding.
    struct Case { int id; const char* answer; std::vector<float> x; float code; };
    const Case cases[] = {
        {ENebCmd::FileCreateCube, "10 10 10", {0, 0, 0, 10, 10, 10}, 11},
        {ENebCmd::FileCreateCube, "4 5 6", {0, 0, 0, 4, 6, 5}, 11},  // stored x, z, y
        {ENebCmd::FileCreateCube, "7", {0, 0, 0, 7, 0, 0}, 11},      // missing values read as 0
        {ENebCmd::FileCreateCylinder, "10 5", {0, 0, 0, 0, 10, 0, 5, 72, 0}, 12},
        {ENebCmd::FileCreateSphere, "10", {0, 0, 0, 10, 72, 0}, 13},
        {ENebCmd::FileCreateTorus, "20 5", {0, 0, 0, 0, 1, 0, 20, 72, 5}, 14},
        {ENebCmd::FileCreateTorus, "x 5", {0, 0, 0, 0, 1, 0, 0, 72, 5}, 14},  // unparsable reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CToken t;
        t.SetString(c.answer);
        // Fresh outputs for each case keep one solid's numbers from hiding a missing write in the
        // next; no expected code is 0, so an unset code fails.
        std::vector<float> x;
        float code = 0;
        ASSERT_TRUE(BuildSolidPrimitive(c.id, t, &x, &code));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(code, c.code);
    }
}

TEST(NebCreate, PictureOnACylinderMakesOneStripPerRowPair)
{
    const int w = 5, h = 4;
    const std::vector<unsigned char> rgb = CreateRamp(w, h);
    SNebShapeBuffers b;
    ASSERT_TRUE(BuildImageCylinder(rgb.data(), w, h, 6, 2, &b));
    // Four rows make three strips, and each strip has 2 * (5 + 1) = 12 vertices: the sixth column
    // repeats the first to close the cylinder.
    ASSERT_EQ(b.y.size(), size_t(h - 1));
    EXPECT_EQ(PrimitiveSizes(b), std::vector<int>(h - 1, 2 * (w + 1)));
    EXPECT_EQ(b.colors.size(), b.x.size() / 3);
    for (float code : b.z)
        EXPECT_EQ(code, 9);
    // Strip 1: lower vertex of row 1 at height 4, upper of row 0 at the top; the seam closes.
    EXPECT_EQ(b.colors[0], SColor(0, 1, 7));
    EXPECT_EQ(b.colors[1], SColor(0, 0, 7));
    // Rows are spread evenly over the height, 6 / (4 - 1) = 2 apart, so rows 0 to 3 lie at 6, 4, 2
    // and 0. Vertices alternate lower, upper: float 1 is the height of the first and float 4 that
    // of the second.
    EXPECT_FLOAT_EQ(b.x[1], 4);
    EXPECT_FLOAT_EQ(b.x[4], 6);
    EXPECT_FLOAT_EQ(b.x[0], 0);
    EXPECT_FLOAT_EQ(b.x[2], -2);  // (r sin 0, -r cos 0) stored x, height, y
    // The closing pair starts at vertex 2 * 5 = 10, which is float 30. The comparison is exact, so
    // the last column must land on the very coordinates of the first; a sine of a full turn that
    // rounds to slightly off 0 would fail.
    const size_t seam = size_t(2 * w) * 3;
    EXPECT_EQ(b.x[seam], b.x[0]);
    EXPECT_EQ(b.x[seam + 2], b.x[2]);
    EXPECT_EQ(b.colors[size_t(2 * w)], b.colors[0]);
    // The last strip ends at height 0 with the bottom row.
    EXPECT_FLOAT_EQ(b.x[size_t(2 * (h - 2) * (w + 1)) * 3 + 1], 0);
    // Two strips of 12 vertices come before the last one, so its first vertex is number 24, with
    // its height at float 73.
    EXPECT_EQ(b.colors[size_t(2 * (h - 2) * (w + 1))], SColor(0, 3, 7));

    // b still holds the cylinder built above, so a refused call must also empty the buffers and
    // not just return false.
    EXPECT_FALSE(BuildImageCylinder(rgb.data(), w, 1, 6, 2, &b)) << "one row makes nothing";
    EXPECT_TRUE(b.x.empty());
}

TEST(NebCreate, PictureOnASphereMakesFansAndStrips)
{
    struct Case { int w, h; };
    const Case cases[] = {{5, 5}, {9, 6}, {16, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const std::vector<unsigned char> rgb = CreateRamp(c.w, c.h);
        SNebShapeBuffers b;
        ASSERT_TRUE(BuildImageSphere(rgb.data(), c.w, c.h, 3, &b));
        // The shorter side sets the detail. For 9 x 6, m is 6, half is 3 and count is int(9.42) =
        // 9, so the expected sizes are a fan of 11, two strips of 20 and a fan of 11.
        const int m = std::min(c.w, c.h), half = m / 2, count = int(m * M_PI / 2);
        std::vector<int> expected = {count + 2};
        // A fan has the pole plus a closed ring of count + 1 vertices. Between the two fans lie
        // half - 1 strips, each joining two such rings, with the first vertex repeated at the end.
        expected.insert(expected.end(), size_t(half - 1), 2 * (count + 1));
        expected.push_back(count + 2);
        EXPECT_EQ(PrimitiveSizes(b), expected);
        EXPECT_EQ(b.colors.size(), b.x.size() / 3);
        EXPECT_EQ(b.z.front(), 7);
        EXPECT_EQ(b.z.back(), 7);
        // The poles at heights r and -r; every vertex on the sphere.
        EXPECT_FLOAT_EQ(b.x[1], 3);
        // The last fan begins with its pole, so its start offset leads straight to the bottom
        // vertex; the height is the middle one of the three floats.
        const size_t bottom = size_t(FloatToIndex(b.y.back()));
        EXPECT_FLOAT_EQ(b.x[bottom + 1], -3);
        for (size_t k = 0; k < b.x.size(); k += 3)
            EXPECT_NEAR(b.x[k] * b.x[k] + b.x[k + 1] * b.x[k + 1] + b.x[k + 2] * b.x[k + 2], 9, 1e-4);
        EXPECT_EQ(b.colors[0], SColor(uint8_t(c.w / 2), uint8_t(c.h / 2), 7)) << "the centre at the top";
    }
    // The bottom pole: the mean of the centred square's corners.
    const std::vector<unsigned char> rgb = CreateRamp(9, 6);
    SNebShapeBuffers b;
    ASSERT_TRUE(BuildImageSphere(rgb.data(), 9, 6, 3, &b));
    // The start is counted in floats but colours are stored one per vertex, so the offset is
    // divided by 3.
    const size_t pole = size_t(FloatToIndex(b.y.back())) / 3;
    // The mean is taken in whole numbers: 16 / 4 = 4 for red, and 10 / 4 is cut to 2 for green.
    EXPECT_EQ(b.colors[pole], SColor((2 + 6 + 2 + 6) / 4, (0 + 0 + 5 + 5) / 4, 7));

    // The shorter side decides here as well: 8 rows do not help a picture 4 pixels wide, while the
    // 5 x 5 case above is accepted. b enters the loop filled, so the refusal has to clear it.
    for (int side : {1, 4}) {
        const std::vector<unsigned char> small = CreateRamp(side, 8);
        EXPECT_FALSE(BuildImageSphere(small.data(), side, 8, 3, &b)) << side << " pixels make no sphere";
        EXPECT_TRUE(b.x.empty());
    }
}

TEST_F(NebCreateCommands, CylinderDefaultsAreStoredExactly)
{
    CNEBFrame* frame = Window(false);
    m_TextAnswers = {"10 5"};
    Run(frame, &CNEBFrame::OnFileCreate, ENebCmd::FileCreateCylinder);
    CNebFile& doc = frame->m_NebFile;
    ASSERT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(Floats(doc.XPtr(0), doc.XByteSize(0)), (std::vector<float>{0, 0, 0, 0, 10, 0, 5, 72, 0}));
    // A solid is a single primitive, so its one start offset is 0 and its one shape code follows
    // in z.
    EXPECT_EQ(FloatToIndex(Floats(doc.YPtr(0), doc.YByteSize(0))[0]), 0);
    EXPECT_EQ(Floats(doc.ZPtr(0), doc.ZByteSize(0)), std::vector<float>{12});
    EXPECT_EQ(doc.GetSurfColorTable(), 11);
    EXPECT_TRUE(doc.IsEdgeEnabled());
    EXPECT_TRUE(doc.GetSharedInfo().bFixedAspect);
    EXPECT_TRUE(doc.GetSharedInfo().bLighting);
    EXPECT_EQ(frame->m_Axis.GetChildCount(), 1);
    EXPECT_EQ(Neb().GetFrameCount(), 1) << "an empty window receives the figure";

    // The same frame now holds the cylinder, so the torus goes to a second frame, found at index
    // 1.
    m_TextAnswers = {"20 5"};
    Run(frame, &CNEBFrame::OnFileCreate, ENebCmd::FileCreateTorus);
    ASSERT_EQ(Neb().GetFrameCount(), 2) << "a window with figures keeps them";
    CNebFile& torus = Neb().GetFramePtr(1)->m_NebFile;
    EXPECT_EQ(Floats(torus.XPtr(0), torus.XByteSize(0)), (std::vector<float>{0, 0, 0, 0, 1, 0, 20, 72, 5}));

    Run(frame, &CNEBFrame::OnFileCreate, ENebCmd::FileCreateSphere);  // the prompt is cancelled
    EXPECT_EQ(Neb().GetFrameCount(), 2);
}

TEST_F(NebCreateCommands, PictureCommandsFillANewWindowWithClearedFloats)
{
    CNEBFrame* frame = Window(true);
    // Answers are queued before the handler runs because its dialogs open inside the call: first
    // the picture, then the sizes.
    m_FileAnswers.push_back(wxArrayString(1, Picture("ramp.png", 6, 5)));
    m_TextAnswers = {"-3 2"};  // a height not above 0 becomes 1
    Run(frame, &CNEBFrame::OnFileCreateImgTo3D, ENebCmd::FileCreateImgTo3DImageToCylinder);
    ASSERT_EQ(Neb().GetFrameCount(), 2);
    EXPECT_EQ(frame->m_NebFile.NebCount(), 1) << "the issuing window keeps its figure";
    CNEBFrame* target = Neb().GetFramePtr(1);
    CNebFile& doc = target->m_NebFile;
    ASSERT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(doc.GetNebType(0), NebBasicShape);
    const std::vector<float> x = Floats(doc.XPtr(0), doc.XByteSize(0));
    // A 6 x 5 picture gives 4 strips of 2 * 7 vertices with 3 floats each, 168 in all. Colours
    // take 3 bytes per vertex, so their byte size equals this float count.
    ASSERT_EQ(x.size(), size_t(4 * 2 * 7 * 3));
    EXPECT_EQ(doc.CByteSize(0), int64_t(x.size()));
    // The low byte of every stored coordinate has to be zero. Clearing it shifts values slightly,
    // so the heights below are compared with a tolerance and not exactly.
    for (float f : x)
        EXPECT_EQ(std::bit_cast<uint32_t>(f) & 0xFFu, 0u);
    EXPECT_NEAR(x[4], 1, 1e-2) << "top row at height 1";
    EXPECT_EQ(doc.GetSurfColorTable(), -2);
    EXPECT_FALSE(doc.IsEdgeEnabled());
    EXPECT_FALSE(doc.GetSharedInfo().bOrthoProj);
    EXPECT_TRUE(target->IsModified());

    m_FileAnswers.push_back(wxArrayString(1, Picture("ball.png", 7, 7)));
    m_TextAnswers = {"0"};
    // Issued from the window filled above, so the sphere has to open a third one.
    Run(target, &CNEBFrame::OnFileCreateImgTo3D, ENebCmd::FileCreateImgTo3DImageToSphere);
    ASSERT_EQ(Neb().GetFrameCount(), 3);
    CNebFile& sphere = Neb().GetFramePtr(2)->m_NebFile;
    ASSERT_EQ(sphere.NebCount(), 1);
    // A 7 x 7 picture has half = 3, which gives 3 - 1 = 2 strips between the fans and therefore
    // four start offsets.
    EXPECT_EQ(sphere.YByteSize(0), int64_t(4 * sizeof(float))) << "two fans and two strips";
    const std::vector<float> ball = Floats(sphere.XPtr(0), sphere.XByteSize(0));
    EXPECT_NEAR(ball[1], 1, 1e-2) << "radius 0 becomes 1";
}

TEST_F(NebCreateCommands, PicturesThatMakeNothingChangeNothing)
{
    CNEBFrame* frame = Window(false);
    // One row cannot form a strip, and the 4 x 4 picture below is under the sphere's smallest
    // size. The pictures load and the sizes are given, yet the window must stay empty.
    m_FileAnswers.push_back(wxArrayString(1, Picture("line.png", 8, 1)));
    m_TextAnswers = {"10 5"};
    Run(frame, &CNEBFrame::OnFileCreateImgTo3D, ENebCmd::FileCreateImgTo3DImageToCylinder);
    EXPECT_TRUE(frame->IsEmpty());
    m_FileAnswers.push_back(wxArrayString(1, Picture("tiny.png", 4, 4)));
    m_TextAnswers = {"10"};
    Run(frame, &CNEBFrame::OnFileCreateImgTo3D, ENebCmd::FileCreateImgTo3DImageToSphere);
    EXPECT_TRUE(frame->IsEmpty());

    m_FileAnswers.push_back(wxArrayString(1, wxString(m_Folder.Path("none.png").wstring())));
    Run(frame, &CNEBFrame::OnFileCreateImgTo3D, ENebCmd::FileCreateImgTo3DImageToSphere);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to open: "));
    // The last prompt is still the file dialog's, which shows that the picture is read before the
    // radius is requested.
    EXPECT_EQ(m_Prompts.back(), "Open image") << "no radius is asked for an unreadable picture";
    EXPECT_EQ(Neb().GetFrameCount(), 1);
}
