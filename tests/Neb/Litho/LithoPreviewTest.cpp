// The lithophane preview pipeline without a window: backlight intensity, view settings, slant,
// the arc's base and support limits, every shape drawn into a closed model, and the export's
// names, folder, report and files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Litho/LithoTestUtil.h"
#include "Mesh/StlFile.h"
#include "Neb/Litho/LithoPanelModel.h"
#include "Scene/Axis.h"
#include "Scene/MeshCheck.h"

using namespace QOR;
using litho_test::Photo;

namespace {

// A document holding one figure of four vertices with the given colours.
void LPAddQuad(CNebFile* doc, const std::vector<SColor>& colours, const std::string& name)
{
    // The figure is flat at depth 0. The colours are indexed without a check, so callers must pass
    // at least four. A failed ASSERT here only leaves this helper; the calling test goes on.
    SLithoBuffers b;
    b.Begin(LithoQuads);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k)
        b.Vertex(corners[k][0], corners[k][1], 0, colours[size_t(k)]);
    ASSERT_TRUE(AddObject(doc, &b, name, true));
}

// The preview of p with photos into doc and root; the kernels' messages into messages.
SLithoDrawn LPPreview(SLithoParams* p, SLithoInput* in, CNebFile* doc, CAxis* root, std::vector<std::string>* messages,
                      const std::wstring& setting = std::wstring())
{
    // The colour backup lives only for this call. A test that needs it calls DrawLithoPreview
    // itself.
    std::vector<std::vector<SColor>> backup;
    SLithoReport report;
    // The callback keeps a plain pointer, so the caller's messages must outlive the drawing.
    report.message = [messages](const std::string& m) { messages->push_back(m); };
    return DrawLithoPreview(p, in, doc, root, setting, &backup, nullptr, report);
}

// The highest vertex height (the second float) of figure i.
float LPTop(const CNebFile& doc, int i)
{
    // The vertex block is read as packed x, y, z floats, so the heights sit at indices 1, 4, 7 and
    // so on: four vertices are 12 floats, and the last height is at index 10. An empty figure
    // returns -1e30.
    const float* v = reinterpret_cast<const float*>(doc.XPtr(i));
    const size_t n = size_t(doc.XByteSize(i)) / sizeof(float);
    float top = -1e30f;
    for (size_t k = 1; k < n; k += 3)
        top = std::max(top, v[k]);
    return top;
}

// Finds the first figure of that name, or -1 if there is none. The result also serves as an index
// for LPTop, which does not check it.
int LPFigure(const CNebFile& doc, const std::string& name)
{
    for (int i = 0; i < doc.NebCount(); ++i)
        if (doc.GetNebName(i) == name)
            return i;
    return -1;
}

// Small sizes every shape builds from quickly.
SLithoParams LPSmall(int shape)
{
    // Fields not set here keep the record's defaults, which the tests rely on: slant 10, border
    // thickness 4, maximum thickness 3.2, no support.
    SLithoParams p;
    p.m_shape = shape;
    p.m_resolution = 0.5;
    p.m_modelX = p.m_modelY = p.m_modelZ = 24;
    p.m_modelDiameter = 30;
    p.m_topDiameter = 20;
    p.m_bottomDiameter = 28;
    p.m_baseLength = 8;
    p.m_baseThick = 3;
    p.m_socketDiameter = 8;
    p.m_socketHeight = 5;
    p.m_extraSpace = 0.5;
    p.m_arcAngle = 120;
    return p;
}

}  // namespace

// The expected colours follow a factor of 1 + (intensity - 4) / 10, so 9 gives 1.5, 7 gives 1.3, 4
// gives 1 and 1 gives 0.7. Each channel is cut off at 255.
TEST(LithoPreview, IntensityScalesTheBackedUpColours)
{
    CNebFile doc;
    LPAddQuad(&doc, {{200, 100, 0}, {255, 10, 1}, {50, 60, 70}, {200, 200, 200}}, "LP_Model");
    LPAddQuad(&doc, {{200, 200, 200}, {200, 200, 200}, {200, 200, 200}, {200, 200, 200}}, "Support");
    std::vector<std::vector<SColor>> backup;
    // The backup is taken before any scaling, and every later call starts from it. Scaling the
    // current colours instead would add up: 100 raised to 150 at intensity 9 would become 105 at
    // intensity 1, not the 70 expected below.
    BackupColor(&doc, &backup);
    ASSERT_EQ(backup.size(), 2u);
    backup[1].pop_back();   // no longer the figure's count: it keeps its colours
    auto colour = [&](int i, int k) { return reinterpret_cast<const SColor*>(doc.CPtr(i))[k]; };

    // The returned list holds the indices of the figures that were recoloured, in the form
    // RecolourLithoScene takes below. Figure 1 is missing from it because its backup has three
    // colours for four vertices.
    EXPECT_EQ(ApplyLithoIntensity(&doc, backup, 9), std::vector<int>{0});
    EXPECT_EQ(colour(0, 0), SColor(255, 150, 0));
    // 1 * 1.5 stays 1, so the result is truncated and not rounded, while 10 * 1.5 gives exactly
    // 15.
    EXPECT_EQ(colour(0, 1), SColor(255, 15, 1));
    EXPECT_EQ(colour(1, 0), SColor(200, 200, 200));
    ApplyLithoIntensity(&doc, backup, 1);
    EXPECT_EQ(colour(0, 0), SColor(140, 70, 0));
    EXPECT_EQ(colour(0, 2), SColor(35, 42, 49));
    ApplyLithoIntensity(&doc, backup, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(colour(0, k), backup[0][size_t(k)]);

    // The scene's objects take the colours in place, the same as a rebuild.
    CAxis root;
    // The scene is built while the figures still have their intensity 4 colours, so the
    // recolouring at 7 has something to change.
    root.SynNebFile(&doc);
    ApplyLithoIntensity(&doc, backup, 7);
    EXPECT_TRUE(RecolourLithoScene(&root, doc, {0}));
    std::vector<float> tri;
    std::vector<SColor> inPlace, rebuilt;
    root.GetChild(0)->GetTri(&tri, &inPlace);
    // A second scene built from the already recoloured document gives the colours to compare with.
    CAxis fresh;
    fresh.SynNebFile(&doc);
    fresh.GetChild(0)->GetTri(&tri, &rebuilt);
    EXPECT_EQ(inPlace, rebuilt);
    // Equal lists alone would also pass if both were stale. This colour exists only at intensity
    // 7: 200 * 1.3 is cut to 255 and 100 * 1.3 is 130.
    EXPECT_NE(std::find(inPlace.begin(), inPlace.end(), SColor(255, 130, 0)), inPlace.end());
}

TEST(LithoPreview, PipelineKeepsTheViewAndTurnsOnlyTheFlatPlate)
{
    QOR::Test::TempFolder folder("lithopreview");
    const std::wstring setting = folder.WPath("XA_Setting.txt");
    { std::ofstream(folder.Path("XA_Setting.txt")) << "XA_3D_BK_COLOR 1 2 3\nLP_TOL 5\n"; }
    CNebFile doc;
    // The preview must replace this figure, and the view state set next differs from what is
    // expected afterwards, except for the background, which must survive.
    LPAddQuad(&doc, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, "old");
    doc.GetSharedInfo().bkRGB[0] = 0.25f;
    doc.GetSharedInfo().bOrthoProj = true;
    doc.GetSharedInfo().bLighting = false;
    doc.EnableAutoLimit(1, false);
    CAxis root;
    std::vector<std::string> messages;

    SLithoParams p = LPSmall(LPFlat);
    p.m_baseLength = 0;
    // An input without photos is allowed: the shape is still drawn.
    SLithoInput in;
    SLithoDrawn drawn = LPPreview(&p, &in, &doc, &root, &messages, setting);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(drawn.added);
    ASSERT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(doc.GetNebName(0), "LP_Model");
    // The background is still the document's own value, neither reset nor taken from the colour
    // line in the settings file.
    EXPECT_EQ(doc.GetSharedInfo().bkRGB[0], 0.25f);
    EXPECT_FALSE(doc.GetSharedInfo().bOrthoProj);
    EXPECT_TRUE(doc.GetSharedInfo().bFixedAspect);
    EXPECT_TRUE(doc.GetSharedInfo().bLighting);
    for (int a = 0; a < 3; ++a)
        EXPECT_TRUE(doc.IsAutoLimitEnabled(a));
    EXPECT_EQ(drawn.stlBytes, 80 + 50 * root.GetChild(0)->GetNumTri());
    EXPECT_TRUE(drawn.slanted);
    // The settings file: the other owner's line first, then the 59 lines of the record.
    std::ifstream file(folder.Path("XA_Setting.txt"));
    std::string first, line;
    std::getline(file, first);
    EXPECT_EQ(first, "XA_3D_BK_COLOR 1 2 3");
    // The file already held an LP_TOL line. Exactly 59 lines after the first one show that it was
    // replaced and not kept beside the new one.
    int lines = 0;
    while (std::getline(file, line))
        ++lines;
    EXPECT_EQ(lines, 59);

    // Slant 10: turned by -10 degrees about X; the top edge's front corner (height Z, the dark
    // border's depth 4 in front) becomes the highest point.
    const double Z = p.m_modelZ, t = 10 * std::numbers::pi / 180;
    // With Z 24 and border thickness 4 this is 24 * 0.9848 + 4 * 0.1736 = 24.33, a little higher
    // than the upright plate's 24.
    EXPECT_NEAR(LPTop(doc, 0), Z * std::cos(t) + p.m_borderThick * std::sin(t), 1e-3);
    p.m_slant = 0;
    drawn = LPPreview(&p, &in, &doc, &root, &messages);
    EXPECT_FALSE(drawn.slanted);
    EXPECT_NEAR(LPTop(doc, 0), Z, 1e-3);
    // The slant turns only the flat shape.
    SLithoParams arc = LPSmall(LPArc);
    // The slant is set explicitly, so the false result below comes from the shape and not from an
    // angle of 0.
    arc.m_slant = 10;
    EXPECT_FALSE(LPPreview(&arc, &in, &doc, &root, &messages).slanted);
}

TEST(LithoPreview, ArcBaseSupportAndLength)
{
    // One document and one scene serve all the previews of this test. Each preview replaces the
    // figures of the one before, so the counts and names below belong to the latest call.
    CNebFile doc;
    CAxis root;
    std::vector<std::string> messages;
    SLithoInput in;
    SLithoParams p = LPSmall(LPArc);
    p.m_baseLength = 25;   // the foot's tab reaches in front of the nearly closed arc's ends
    p.m_socketDiameter = 0;
    p.m_modelZ = 60;
    // Up to 300 degrees the shell stands on its base (height Z); from 301 on it has none.
    p.m_arcAngle = 300;
    LPPreview(&p, &in, &doc, &root, &messages);
    ASSERT_EQ(doc.NebCount(), 1) << (messages.empty() ? "" : messages.front());
    EXPECT_NEAR(LPTop(doc, 0), p.m_modelZ, 1e-3);
    p.m_arcAngle = 301;
    LPPreview(&p, &in, &doc, &root, &messages);
    // The base is part of the total height: without it the shell ends at 60 - 3 = 57.
    EXPECT_NEAR(LPTop(doc, 0), p.m_modelZ - p.m_baseThick, 1e-3);
    // A support only up to 150 degrees.
    p.m_support = true;
    p.m_arcAngle = 150;
    LPPreview(&p, &in, &doc, &root, &messages);
    // Both limits are inclusive: 150 still gets the support and 151 does not, just as 300 still
    // has the base.
    EXPECT_GE(LPFigure(doc, "Support"), 0);
    p.m_arcAngle = 151;
    LPPreview(&p, &in, &doc, &root, &messages);
    EXPECT_EQ(LPFigure(doc, "Support"), -1);
    // Without a photo the arc is as long as the shell is high: R = H / angle, so the outer
    // chord of a 90-degree arc is 2 R sin 45.
    p.m_support = false;
    p.m_baseLength = 0;
    p.m_arcAngle = 90;
    LPPreview(&p, &in, &doc, &root, &messages);
    ASSERT_EQ(doc.NebCount(), 1);
    const float* v = reinterpret_cast<const float*>(doc.XPtr(0));
    const size_t n = size_t(doc.XByteSize(0)) / sizeof(float);
    // The bounds start reversed, so the first vertex sets both of them.
    double lo = 1e30, hi = -1e30;
    // Only the first float of each triple, the x value, is taken. The condition k + 2 < n keeps to
    // whole vertices.
    for (size_t k = 0; k + 2 < n; k += 3) {
        lo = std::min(lo, double(v[k]));
        hi = std::max(hi, double(v[k]));
    }
    // R = 60 / 1.5708 = 38.2, so the expected width is 2 * 38.2 * 0.7071 = 54.0. The widest points
    // are the arc's ends because half the angle, 45 degrees, is below 90.
    const double R = p.m_modelZ / (std::numbers::pi / 2);
    EXPECT_NEAR(hi - lo, 2 * R * std::sin(std::numbers::pi / 4), 1e-3 * R);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST(LithoPreview, EveryShapeDrawsAClosedModel)
{
    // The values run from 0 to at most 59, with a step of 10 after column 20, so the relief has
    // both fine texture and a sharp edge.
    const CFltImg photo = Photo(40, 30, [](int x, int y) { return float((x * 7 + y * 13) % 50) + 10 * (x > 20); });
    // The template is a filled ellipse around (30, 20). It covers columns 3 to 57 and rows 2 to
    // 38, which leaves a dark margin on all four sides.
    const CFltImg tmpl = Photo(60, 40, [](int x, int y) {
        return (x - 30) * (x - 30) * 4 + (y - 20) * (y - 20) * 9 <= 3000 ? 255.0f : 0.0f;
    });
    for (int shape = 0; shape < 12; ++shape) {
        SCOPED_TRACE(shape);
        SLithoParams p = LPSmall(shape);
        if (shape == LPFlat)
            p.m_support = true;
        SLithoInput in;
        in.photos = {photo};
        std::vector<std::string> messages;
        SLithoReport report;
        report.message = [&messages](const std::string& m) { messages.push_back(m); };
        // The balloon needs its shape worked out from the template and photos before drawing; the
        // result goes into the input record that DrawLithoPreview reads.
        if (shape == LPBalloon) {
            ASSERT_TRUE(CalcBln(p, tmpl, CRect<int>(0, 0, 60, 40), in.photos, &in.balloon, report));
        }
        CNebFile doc;
        CAxis root;
        std::vector<std::vector<SColor>> backup;
        const SLithoDrawn drawn = DrawLithoPreview(&p, &in, &doc, &root, std::wstring(), &backup, nullptr, report);
        EXPECT_TRUE(messages.empty()) << messages.front();
        ASSERT_TRUE(drawn.added);
        EXPECT_GE(LPFigure(doc, "LP_Model"), 0);
        // One colour list per figure, in the figures' order, is what ApplyLithoIntensity needs to
        // scale them later.
        EXPECT_EQ(backup.size(), size_t(doc.NebCount()));
        litho_test::ExpectClosedParts(&doc, "preview");
    }
}

TEST(LithoExport, NamesAndFolders)
{
    // Hour, minute and second are padded to two digits.
    EXPECT_EQ(LithoFolderName(L"cat", LPFlat, 9, 7, 5), L"cat_LP_Flat_09-07-05");
    // Without a photo name the folder keeps its leading underscore, as the report name does; the
    // STL names below drop it.
    EXPECT_EQ(LithoFolderName(L"", LPFlat, 9, 7, 5), L"_LP_Flat_09-07-05");
    // Slashes, backslashes and colons in the photo name become hyphens, so the name stays a single
    // folder name.
    EXPECT_EQ(LithoFolderName(L"a/b:c\\d", LPBalloon, 23, 59, 0), L"a-b-c-d_LP_Balloon_23-59-00");
    // The table is indexed by the shape's number, so it also pins the order of the shapes.
    const wchar_t* tags[12] = {L"_LP_Flat_", L"_LP_Arc_", L"_LP_Rect_", L"_LP_Hex_", L"_LP_Oct_", L"_LP_Dodec_",
                               L"_LP_Cyl_", L"_LP_Cone_", L"_LP_Vase_", L"_LP_Sphere_", L"_LP_Spiral_", L"_LP_Balloon_"};
    for (int s = 0; s < 12; ++s)
        EXPECT_EQ(LithoShapeTag(s), tags[s]);
    EXPECT_EQ(LithoObjectFileName(L"cat", "LP_Model"), L"cat_LP_Model.stl");
    EXPECT_EQ(LithoObjectFileName(L"", "LP_Model"), L"LP_Model.stl");
    EXPECT_EQ(LithoObjectFileName(L"k\u00e4tzchen", "Face_1"), L"k\u00e4tzchen_Face_1.stl");
    EXPECT_EQ(LithoAllInOneName(L"cat"), L"cat_AllInOne.stl");
    EXPECT_EQ(LithoAllInOneName(L""), L"AllInOne.stl");
    EXPECT_EQ(LithoReportName(L""), L"_Setting.txt");

    // A second export in the same second gets a new folder; a missing parent gives none.
    QOR::Test::TempFolder parent("lithoexport");
    const std::wstring a = MakeLithoFolder(parent.path.wstring(), L"cat_LP_Flat_09-07-05");
    const std::wstring b = MakeLithoFolder(parent.path.wstring(), L"cat_LP_Flat_09-07-05");
    EXPECT_EQ(std::filesystem::path(a).filename(), L"cat_LP_Flat_09-07-05");
    EXPECT_EQ(std::filesystem::path(b).filename(), L"cat_LP_Flat_09-07-05_2");
    EXPECT_TRUE(std::filesystem::is_directory(b));
    EXPECT_EQ(MakeLithoFolder((parent.path / "missing").wstring(), L"x"), L"");
}

TEST(LithoExport, ReportByteForByte)
{
    SLithoParams p;
    EXPECT_EQ(LithoReport(p),
              ">>>>>> Lithophane settings <<<<<<\n"
              "Shape: Flat\n"
              "Positive\n"
              "Upright\n"
              "Exterior\n"
              "Fixed aspect ratio\n"
              "Alignment:            Center\n"
              "Top offset:           0\n"
              "Bottom offset:        0\n"
              "Arc angle:            30\n"
              "Sphere angle:         180\n"
              "Model diameter:       50\n"
              "Cone top    diameter: 40\n"
              "Cone bottom diameter: 60\n"
              "Model X size:         50\n"
              "Model Y size:         50\n"
              "Model Z size:         50\n"
              "Minimum thickness:    0.8\n"
              "Maximum thickness:    3.2\n"
              "Resolution:           0.1\n"
              "Slant angle:          10\n"
              "Expansion:            1\n"
              "Extra space:          0\n"
              "One body\n"
              "Pillar:           Yes\n"
              "Tolerance:        -0.3\n"
              "Control points:   3\n"
              "Border:           Dark\n"
              "Border size:      2\n"
              "Border thickness: 4\n"
              "Base length:      10\n"
              "Base thickness:   4\n"
              "Vase base:        Solid\n"
              "Socket Type:      O\n"
              "Socket diameter:  20\n"
              "Socket height:    10\n"
              "Hanger:           No\n"
              "Support:          No\n"
              "Back light:       Yes\n"
              "Intensity:        4\n"
              "Color (RGB):      255 255 255\n");
    // The second record flips the switches and changes the choices, so the other wording of those
    // lines is checked too.
    p.m_shape = LPBalloon;
    p.m_positive = p.m_upright = p.m_exterior = p.m_fixedAspect = p.m_oneBody = p.m_pillar = p.m_solidBase = false;
    p.m_align = 2;
    p.m_topOffset = 3;
    p.m_bottomOffset = 5;
    p.m_socketType = 1;
    // Numbers are written with six significant digits: 66.666666666 becomes 66.6667, while whole
    // values show no decimals.
    p.m_modelX = 66.666666666;
    p.m_backlightColor = SColor(1, 2, 3);
    std::istringstream lines(LithoReport(p));
    std::vector<std::string> l;
    for (std::string s; std::getline(lines, s);)
        l.push_back(s);
    // The title line and 40 settings. This must be fatal, because the checks below index up to
    // l[40].
    ASSERT_EQ(l.size(), 41u);
    EXPECT_EQ(l[1], "Shape: Balloon");
    EXPECT_EQ(l[2], "Negative");
    EXPECT_EQ(l[5], "Stretch aspect ratio");
    EXPECT_EQ(l[6], "Alignment:            Bottom");
    EXPECT_EQ(l[7], "Top offset:           3");
    EXPECT_EQ(l[8], "Bottom offset:        5");
    EXPECT_EQ(l[14], "Model X size:         66.6667");
    EXPECT_EQ(l[23], "Assembly");
    EXPECT_EQ(l[32], "Vase base:        Hollow");
    EXPECT_EQ(l[33], "Socket Type:      U");
    EXPECT_EQ(l[40], "Color (RGB):      1 2 3");
}

TEST(LithoExport, WritesClosedFilesAndReportsWhatFailed)
{
    SLithoParams p = LPSmall(LPFlat);
    p.m_support = true;
    SLithoInput in;
    in.photos = {Photo(40, 30, [](int x, int y) { return float(x + y); })};
    CNebFile doc;
    CAxis root;
    std::vector<std::string> messages;
    LPPreview(&p, &in, &doc, &root, &messages);
    ASSERT_EQ(doc.NebCount(), 2);
    // Upright again for printing, as "Save model" turns it.
    root.Rotate(p.m_slant * std::numbers::pi / 180, 0, 0, CPt3D<float>(0, 0, 0), &doc, 0);
    EXPECT_NEAR(LPTop(doc, LPFigure(doc, "LP_Model")), p.m_modelZ, 1e-3);

    QOR::Test::TempFolder folder("lithoexport");
    const std::wstring out = folder.path.wstring();
    SLithoExportHooks hooks;
    // The export leaves writing the figure file to this hook, which reports success by its return
    // value.
    hooks.saveFigure = [&doc](const std::wstring& path) { return doc.Save(path.c_str()); };
    const SLithoWritten written = WriteLithoExport(&doc, &root, p, L"cat", out, hooks);
    EXPECT_TRUE(written.failed.empty());
    // Two single STL files, the combined one, the settings report and the figure file.
    EXPECT_EQ(written.written.size(), 5u);
    EXPECT_FALSE(written.stopped);
    for (const char* name : {"cat_Support.stl", "cat_LP_Model.stl", "cat_AllInOne.stl"}) {
        SCOPED_TRACE(name);
        std::vector<float> tri;
        ASSERT_TRUE(ReadSTL(folder.WPath(name).c_str(), &tri));
        // In a closed body each edge belongs to exactly two triangles. The combined file only has
        // to be readable.
        EXPECT_TRUE(scene_test::EdgesSharedTwice(tri) || std::string(name) == "cat_AllInOne.stl");
        // The external checker is optional: it runs only if its probe command succeeds on this
        // machine.
        if (std::system(QOR::Test::kAdmeshProbe) == 0 && std::string(name) != "cat_AllInOne.stl") {
            EXPECT_TRUE(QOR::Test::CheckSTL(folder.Path(name)).Closed());
        }
    }
    // Binary mode keeps line endings untranslated, so the comparison is exact.
    std::ifstream report(folder.Path("cat_Setting.txt"), std::ios::binary);
    std::stringstream text;
    text << report.rdbuf();
    EXPECT_EQ(text.str(), LithoReport(p));
    CNebFile reopened;
    ASSERT_TRUE(reopened.Open(folder.WPath("Wexlo_Model.nbs").c_str()));
    ASSERT_EQ(reopened.NebCount(), doc.NebCount());
    for (int i = 0; i < doc.NebCount(); ++i) {
        EXPECT_EQ(reopened.GetNebName(i), doc.GetNebName(i));
        // Fatal, because the memcmp below would read past the shorter block if the sizes differed.
        ASSERT_EQ(reopened.XByteSize(i), doc.XByteSize(i));
        EXPECT_EQ(std::memcmp(reopened.XPtr(i), doc.XPtr(i), size_t(doc.XByteSize(i))), 0);
    }

    // A folder that cannot be written: every file is reported.
    const SLithoWritten none = WriteLithoExport(&doc, &root, p, L"cat", (folder.path / "gone").wstring(), hooks);
    // The export does not create the missing folder, and it goes on to the remaining files after a
    // failure instead of ending at the first.
    EXPECT_EQ(none.failed.size(), 5u);
    EXPECT_TRUE(none.written.empty());
}
