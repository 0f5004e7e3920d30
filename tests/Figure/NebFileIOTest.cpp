/*
 * Saves documents to a temporary folder, opens them again and compares, and also opens files built
 * or damaged by hand. A figure file is a text file with styles and view, which names a binary data
 * file beside it for the elements; a document of curves alone keeps its numbers in the text. Open
 * accepts either kind of file. Damaged data makes it fail with the document untouched, whereas odd
 * style values are brought into range and text blocks that fit no figure are skipped.
 */
#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace QOR {
namespace {

using Test::ReadBytes;
using Test::TempFolder;
using Test::WriteBytes;

// A figure of the type whose parts are float and filled with k + 0.5, k the element index.
void AddSizedFigure(CNebFile* doc, int type, int nx, int ny, int nz, int colors = 0)
{
    SNebHeader h;
    h.nNebType = type;
    h.nXCount = nx;
    h.nYCount = ny;
    h.nZCount = nz;
    h.nColorCount = colors;
    const int i = doc->AddNeb(h);
    ASSERT_GE(i, 0);
    // X, Y and Z lie one after another in a single block, so one loop starting at the X pointer
    // fills all three parts.
    float* p = reinterpret_cast<float*>(doc->XPtr(i));
    for (int k = 0; k < nx + ny + nz; ++k)
        p[k] = float(k) + 0.5f;
    for (int k = 0; k < 3 * colors; ++k)
        doc->CPtr(i)[k] = static_cast<unsigned char>(k * 7);
}

// Compares types and raw bytes, and names only on request, because a data file opened by itself
// carries no names. The sizes are asserted equal first, since the byte comparison reads that
// length from both documents.
void ExpectSameFigures(const CNebFile& a, const CNebFile& b, bool names = true)
{
    ASSERT_EQ(a.NebCount(), b.NebCount());
    for (int i = 0; i < a.NebCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.GetNebType(i), b.GetNebType(i));
        ASSERT_EQ(a.DataByteSize(i), b.DataByteSize(i));
        EXPECT_EQ(std::memcmp(a.XPtr(i), b.XPtr(i), size_t(a.DataByteSize(i))), 0);
        if (names) {
            EXPECT_EQ(a.GetNebName(i), b.GetNebName(i));
        }
    }
}

TEST(NebFileIO, EveryFigureTypeRoundTripsThroughTheTextAndDataFiles)
{
    TempFolder dir;
    CNebFile doc;
    // Figure i gets type i + 1. Index 4, which is styled below, is therefore the NebBasicShape
    // figure, the one with true colours.
    for (int type = 1; type <= 10; ++type)
        AddSizedFigure(&doc, type, 3, 3, type == NebBar3D || type >= 3 ? 3 : 0, type == NebBasicShape ? 2 : 0);
    doc.SetNebName(4, "with spaces  inside");
    // Setters without a figure index act on the selected figure, so the selection must come before
    // them; the results are read back from figure 4.
    doc.SetSel(4);
    doc.SetSurfColorTable(-2);
    doc.SetPointSize(2.5f);
    doc.SetTitle(1, "Height (mm)");
    doc.SetTicks(0, "a;b c;d");
    doc.SetLimits(2, -3, 7.25f);
    doc.SetYAngle(-1.0f);
    doc.GetSharedInfo().legendFont = SFontInfo(11, 70, 93, 700, "DejaVu Sans");

    ASSERT_TRUE(doc.Save(dir.WPath("fig.nbs").c_str()));
    const std::string text = ReadBytes(dir.WPath("fig.nbs"));
    // A search backwards from position 0 can match only at the very start, which makes this a
    // prefix test. The data file is named without any folder, so the pair can be moved together.
    EXPECT_EQ(text.rfind("QOR++ NEB token file\nDATAFILE fig.nbd\n\n", 0), 0u);

    CNebFile back;
    ASSERT_TRUE(back.Open(dir.WPath("fig.nbs").c_str()));
    ExpectSameFigures(doc, back);
    EXPECT_EQ(back.GetNebName(4), "with spaces  inside");
    EXPECT_EQ(back.GetInfo(4).nSurfColorTable, -2);
    EXPECT_EQ(back.GetInfo(4).fPointSize, 2.5f);
    EXPECT_EQ(back.GetTitle(1), "Height (mm)");
    // Tick labels come back with a semicolon at both ends as well as between them.
    EXPECT_EQ(back.GetTicks(0), ";a;b c;d;");
    EXPECT_EQ(back.GetAxis(2).fMin, -3);
    EXPECT_EQ(back.GetAxis(2).fMax, 7.25f);
    EXPECT_NEAR(back.GetSharedInfo().viewAngle[1], -1.0f, 1e-5);
    EXPECT_STREQ(back.GetSharedInfo().legendFont.szFace, "DejaVu Sans");
    EXPECT_EQ(back.GetSharedInfo().legendFont.nWeight, 700);

    // The data file also opens without its text file, and still holds the elements and the true
    // colours.
    CNebFile data;
    ASSERT_TRUE(data.Open(dir.WPath("fig.nbd").c_str()));
    ExpectSameFigures(doc, data, false);
    EXPECT_EQ(data.GetHeader(4).nColorCount, 2);
}

TEST(NebFileIO, CurvesOnlyNeedNoDataFileAndReadBackAsFloats)
{
    TempFolder dir;
    CNebFile doc;
    SNebHeader h;
    h.nNebType = NebCurve;
    h.nXCount = h.nYCount = 3;
    h.nXType = DataInt32;
    ASSERT_EQ(doc.AddNeb(h), 0);
    // 123456 is below 2^24, so it survives exactly when the text is read back as float.
    const int32_t xs[3] = {-4, 0, 123456};
    const float ys[3] = {0.25f, 1e-5f, 3.0f};
    std::memcpy(doc.XPtr(0), xs, 12);
    std::memcpy(doc.YPtr(0), ys, 12);
    ASSERT_TRUE(doc.Save(dir.WPath("c.nbs").c_str()));
    const std::string text = ReadBytes(dir.WPath("c.nbs"));
    // The blank line follows the first line directly: no DATAFILE line is written when there are
    // only curves.
    EXPECT_EQ(text.rfind("QOR++ NEB token file\n\n", 0), 0u);
    EXPECT_NE(text.find("\nX -4 0 123456\n"), std::string::npos);
    EXPECT_NE(text.find("\nY 0.25 1e-05 3\n"), std::string::npos);
    CNebFile back;
    ASSERT_TRUE(back.Open(dir.WPath("c.nbs").c_str()));
    ASSERT_EQ(back.NebCount(), 1);
    // The text lines do not record an element type, so the int X values return as floats.
    EXPECT_EQ(back.GetHeader(0).nXType, DataFloat);
    std::vector<float> x(3);
    std::memcpy(x.data(), back.XPtr(0), 12);
    EXPECT_EQ(x, (std::vector<float>{-4, 0, 123456}));
}

TEST(NebFileIO, TextKeysFollowTheirReadingRules)
{
    TempFolder dir;
    const std::string text =
        "QOR++ NEB token file\n\n"
        "XLim 5 5\nColorbar 1 0.1 0.2 0 -3\nWinSize 100000 -5\n"
        "BEGIN_BAR2D\nX 1 2\nY 1 2 3\nPointColorTable -2\nSurfColorTable -5\nVRMode 0\nSample 0\nEND_BAR2D\n"
        "BEGIN_CURVE\nX 1 2\nEND_CURVE\n"   // no Y line: no figure
        "BEGIN_VOLUME\nName ignored\nEND_VOLUME\n"
        "BEGIN_CURVE\r\nY 4 5\r\nName second\r\nEND_CURVE\r\n"
        "CANVASRGB 0 0 0\nBEGIN_CURVE\nY 1\nEND_CURVE\n";
    WriteBytes(dir.WPath("k.nbs"), text);
    CNebFile doc;
    ASSERT_TRUE(doc.Open(dir.WPath("k.nbs").c_str()));
    // Two of the five blocks become figures. The volume has no stored data to attach to, and the
    // curve after CANVASRGB is not read.
    ASSERT_EQ(doc.NebCount(), 2);
    // Limits with no extent are widened downwards by one, so 5 to 5 becomes 4 to 5.
    EXPECT_EQ(doc.GetAxis(0).fMin, 4);
    EXPECT_EQ(doc.GetAxis(0).fMax, 5);
    // A colour bar size of zero or less falls back to 10 by 200, while a window size is held to
    // the nearest limit.
    EXPECT_EQ(doc.GetSharedInfo().colorbarSize.width, 10);
    EXPECT_EQ(doc.GetSharedInfo().colorbarSize.height, 200);
    EXPECT_EQ(doc.GetSharedInfo().winSize.width, kNebMaxWinSize);
    EXPECT_EQ(doc.GetSharedInfo().winSize.height, kNebMinWinSize);
    EXPECT_EQ(doc.GetHeader(0).nXCount, 0);   // X shorter than Y is dropped
    EXPECT_EQ(doc.GetHeader(0).nYCount, 3);
    EXPECT_EQ(doc.GetInfo(0).nPointColorTable, -1);
    // For this bar chart the lowest table is -1, although the NebBasicShape figure in the round
    // trip keeps -2.
    EXPECT_EQ(doc.GetInfo(0).nSurfColorTable, -1);
    EXPECT_EQ(doc.GetInfo(0).vrMode, VRTriplane);
    EXPECT_EQ(doc.GetInfo(0).nSample, 1);
    // The name has no trailing carriage return, though its block uses CRLF line ends.
    EXPECT_EQ(doc.GetNebName(1), "second");
}

// A colour as the 0..255 channels it stands for, -1 for a channel that is not exactly one of them.
std::vector<int> Channels(const float* rgb)
{
    std::vector<int> out;
    for (int c = 0; c < 3; ++c) {
        // The range is tested before the cast, because converting a NaN or a huge float to int is
        // undefined; a NaN fails both comparisons and gives -1.
        const int v = rgb[c] >= 0.0f && rgb[c] <= 1.0f ? int(rgb[c] * 255.0f + 0.5f) : -1;
        // Being close is not enough: 0.5 rounds to channel 128, but 128 / 255 is about 0.502, so
        // the result is -1.
        out.push_back(v >= 0 && rgb[c] == float(v) / 255.0f ? v : -1);
    }
    return out;
}

TEST(NebFileIO, ColoursBeyondTheirChannelRangeAreHeldToIt)
{
    TempFolder dir;
    WriteBytes(dir.WPath("c.nbs"), "QOR++ NEB token file\n\n"
                                   "BKRGB 2147483647 -2147483648 300\nAxis 1 -5 128 2147483647\n"
                                   "BEGIN_CURVE\nY 1 2\nPointRGB 2147483647 0 255\nEdgeRGB -1 256 17\n"
                                   "SurfRGB 1000 -1000 2147483647\nEND_CURVE\n");
    // Each case fetches its colour through a plain function taking the document, so the same table
    // can check both the document first read and its saved copy. The leading 1 on the Axis line is
    // a separate value, not a channel.
    struct Case { const char* what; const float* (*rgb)(const CNebFile&); std::vector<int> channels; };
    const Case cases[] = {
        {"BKRGB", [](const CNebFile& d) -> const float* { return d.GetSharedInfo().bkRGB; }, {255, 0, 255}},
        {"Axis", [](const CNebFile& d) -> const float* { return d.GetSharedInfo().axisRGB; }, {0, 128, 255}},
        {"PointRGB", [](const CNebFile& d) -> const float* { return d.GetInfo(0).pointRGB; }, {255, 0, 255}},
        {"EdgeRGB", [](const CNebFile& d) -> const float* { return d.GetInfo(0).edgeRGB; }, {0, 255, 17}},
        {"SurfRGB", [](const CNebFile& d) -> const float* { return d.GetInfo(0).surfRGB; }, {255, 0, 255}},
    };
    CNebFile doc;
    ASSERT_TRUE(doc.Open(dir.WPath("c.nbs").c_str()));
    ASSERT_EQ(doc.NebCount(), 1);
    ASSERT_TRUE(doc.Save(dir.WPath("back.nbs").c_str()));
    const std::string saved = ReadBytes(dir.WPath("back.nbs"));
    EXPECT_NE(saved.find("\nBKRGB 255 0 255\nAxis 1 0 128 255\n"), std::string::npos);
    EXPECT_NE(saved.find("\nEdgeRGB 0 255 17\n"), std::string::npos);
    CNebFile back;
    ASSERT_TRUE(back.Open(dir.WPath("back.nbs").c_str()));
    ASSERT_EQ(back.NebCount(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Channels(c.rgb(doc)), c.channels);
        EXPECT_EQ(Channels(c.rgb(back)), c.channels);
    }

    // The command text reads colours by the same rule.
    ASSERT_TRUE(doc.ReadCmd("BKRGB 7 99999 -3\n"));
    EXPECT_EQ(Channels(doc.GetSharedInfo().bkRGB), (std::vector<int>{7, 255, 0}));

    // Colours set in memory are written within 0..255 whatever float they hold.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and everything below 0 must be written as 0, and everything above 1 as 255. Between them
    // the value is rounded: 0.5 gives 127.5 and so 128, and 0.999 gives 254.7 and so 255.
    const float bk[3] = {nan, -1e30f, 1e30f}, axis[3] = {inf, -inf, 0.5f}, point[3] = {1.0001f, -0.0001f, 0.999f};
    // Writing straight into the arrays bypasses the limits applied when text is read, so Save
    // alone has to produce valid channels.
    std::copy(bk, bk + 3, doc.GetSharedInfo().bkRGB);
    std::copy(axis, axis + 3, doc.GetSharedInfo().axisRGB);
    std::copy(point, point + 3, doc.GetInfo(0).pointRGB);
    ASSERT_TRUE(doc.Save(dir.WPath("set.nbs").c_str()));
    const std::string written = ReadBytes(dir.WPath("set.nbs"));
    EXPECT_NE(written.find("\nBKRGB 0 0 255\nAxis 1 255 0 128\n"), std::string::npos);
    EXPECT_NE(written.find("\nPointRGB 255 0 255\n"), std::string::npos);
}

TEST(NebFileIO, StoredBlockOfAnotherTypeIsSkipped)
{
    TempFolder dir;
    CNebFile doc;
    AddSizedFigure(&doc, NebHeightMap, 2, 4, 2);
    ASSERT_TRUE(doc.Save(dir.WPath("h.nbs").c_str()));
    std::string text = ReadBytes(dir.WPath("h.nbs"));
    const size_t at = text.find("\nBEGIN_HEIGHTMAP");
    // The inserted text starts with a line break but does not end with one, because the break
    // found at this position now closes END_VOLUME.
    text.insert(at, "\nBEGIN_VOLUME\nName wrong\nEND_VOLUME");
    const size_t name = text.find("Name HeightMap");
    text.replace(name, 14, "Name right");
    WriteBytes(dir.WPath("h.nbs"), text);
    CNebFile back;
    ASSERT_TRUE(back.Open(dir.WPath("h.nbs").c_str()));
    // The volume block is passed over without using up the stored height map, so the next block
    // still finds it and gives it its name.
    EXPECT_EQ(back.GetNebName(0), "right");
}

TEST(NebFileIO, TextureIsSavedBesideAndLoadedAgain)
{
    TempFolder dir;
    SetPictureLoader([](const wchar_t* path, SPicture* pic) {
        const std::string bytes = ReadBytes(path);
        if (bytes != "pic")
            return false;
        pic->width = pic->height = 1;
        pic->rgb = {1, 2, 3};
        return true;
    });
    SetNebPictureSaver([](const wchar_t* path, const SPicture&) {
        WriteBytes(path, "pic");
        return true;
    });
    CNebFile doc;
    AddSizedFigure(&doc, NebHeightMap, 1, 1, 1);
    WriteBytes(dir.WPath("in.png"), "pic");
    ASSERT_TRUE(doc.OpenTexImage(dir.WPath("in.png").c_str()));
    ASSERT_TRUE(doc.Save(dir.WPath("t.nbs").c_str()));
    // The texture is written beside the text file and named after it, not after the image it was
    // loaded from.
    EXPECT_NE(ReadBytes(dir.WPath("t.nbs")).find("TexFile t_tex1.png\n"), std::string::npos);
    CNebFile back;
    ASSERT_TRUE(back.Open(dir.WPath("t.nbs").c_str()));
    EXPECT_TRUE(back.HasTexture());

    // A texture name that is a path, or a folder, loads nothing.
    for (const char* name : {"../t_tex1.png", "/etc/passwd", "sub"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_directory(dir.Path("sub"));
        std::string text = ReadBytes(dir.WPath("t.nbs"));
        // 18 is the length of "TexFile t_tex1.png". The text is read afresh for each name, so the
        // original line is there to replace.
        text.replace(text.find("TexFile t_tex1.png"), 18, std::string("TexFile ") + name);
        WriteBytes(dir.WPath("u.nbs"), text);
        CNebFile other;
        // A texture that cannot be used does not make the file fail; the figure opens without one.
        ASSERT_TRUE(other.Open(dir.WPath("u.nbs").c_str()));
        EXPECT_FALSE(other.HasTexture());
    }
    SetPictureLoader(nullptr);
    SetNebPictureSaver(nullptr);
}

TEST(NebFileIO, OldDataFilesWith44ByteHeadersHaveNoTrueColours)
{
    TempFolder dir;
    std::string bytes;
    for (int i = 0; i < 2; ++i) {
        // Eleven 4-byte words make 44 bytes. The first gives that size, the second the 8 data
        // bytes of one X and one Y element, and the third the number of figures. The current
        // header has a twelfth word for the colour count, which must read as 0 here.
        const int32_t h[11] = {44, 8, 2, 0, NebHeightMap, 1, 1, 0, 7, 7, 7};
        bytes.append(reinterpret_cast<const char*>(h), 44);
    }
    // Both headers come before both blocks, so 2 times 8 bytes of data follow them.
    bytes.append(16, '\x01');
    WriteBytes(dir.WPath("old.nbd"), bytes);
    CNebFile doc;
    ASSERT_TRUE(doc.OpenNBD(dir.WPath("old.nbd").c_str()));
    ASSERT_EQ(doc.NebCount(), 2);
    EXPECT_EQ(doc.GetHeader(1).nColorCount, 0);
}

TEST(NebFileIO, MalformedFilesFailAndLeaveTheDocumentUnchanged)
{
    TempFolder dir;
    CNebFile good;
    AddSizedFigure(&good, NebHeightMap, 2, 4, 2, 1);
    AddSizedFigure(&good, NebVolume, 3, 3, 8);
    ASSERT_TRUE(good.SaveNBD(dir.WPath("g.nbd").c_str()));
    const std::string valid = ReadBytes(dir.WPath("g.nbd"));

    // Returns a copy of the valid file with one 32-bit word replaced. A header is 12 words long,
    // so word 12 + n is word n of the second figure.
    auto withWord = [&](int word, int32_t value) {
        std::string b = valid;
        std::memcpy(&b[size_t(4 * word)], &value, 4);
        return b;
    };
    struct Case { const char* what; std::string bytes; };
    // Cutting at 60 bytes leaves the first 48-byte header and only 12 bytes of the second. The
    // counts of 0x7FFFFFFF would overflow a 32-bit size once multiplied by the element size.
    const Case cases[] = {
        {"empty", ""},
        {"half a header", valid.substr(0, 20)},
        {"short by one byte", valid.substr(0, valid.size() - 1)},
        {"second header missing", valid.substr(0, 60)},
        {"type code 9", withWord(8, 9)},
        {"header size 52", withWord(0, 52)},
        {"header size 4", withWord(0, 4)},
        {"huge figure count", withWord(2, 0x7FFFFFFF)},
        {"negative figure count", withWord(2, -1)},
        {"huge element count", withWord(6, 0x7FFFFFFF)},
        {"no elements", withWord(12 + 5, 0) /* second figure X count */},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        // A single zero count is legal, as in a curve without Z, so all three counts of the second
        // figure must be zero to make it invalid. withWord changes one word only, and the rest is
        // done here.
        if (std::string(c.what) == "no elements") {
            for (int w : {5, 6, 7}) {
                const int32_t zero = 0;
                std::memcpy(&bytes[size_t(4 * (12 + w))], &zero, 4);
            }
        }
        WriteBytes(dir.WPath("bad.nbd"), bytes);
        CNebFile doc;
        AddSizedFigure(&doc, NebCurve, 1, 1, 0);
        // The named figure lets a half-finished load show up as a changed count or name.
        doc.SetNebName("keep");
        EXPECT_FALSE(doc.Open(dir.WPath("bad.nbd").c_str()));
        ASSERT_EQ(doc.NebCount(), 1);
        EXPECT_EQ(doc.GetNebName(), "keep");

        // The same data file named by a text file.
        WriteBytes(dir.WPath("bad.nbs"), "QOR++ NEB token file\nDATAFILE bad.nbd\n\nBEGIN_CURVE\nY 1\nEND_CURVE\n");
        // The text is valid and its curve could be loaded alone, so the failure must come from the
        // data file it names.
        EXPECT_FALSE(doc.Open(dir.WPath("bad.nbs").c_str()));
        EXPECT_EQ(doc.GetNebName(), "keep");
    }

    const std::string textCases[] = {
        "", "not a figure\n", "QOR++ NEB token file\nDATAFILE ../g.nbd\n",
        "QOR++ NEB token file\nDATAFILE missing.nbd\n", "QOR++ NEB token file\nDATAFILE sub\n",
    };
    // The folder must exist before the loop, so that the last case meets a folder where a data
    // file is expected and not just a missing name.
    std::filesystem::create_directory(dir.Path("sub"));
    for (const std::string& text : textCases) {
        SCOPED_TRACE(text);
        WriteBytes(dir.WPath("bad.nbs"), text);
        CNebFile doc;
        AddSizedFigure(&doc, NebCurve, 1, 1, 0);
        EXPECT_FALSE(doc.Open(dir.WPath("bad.nbs").c_str()));
        EXPECT_EQ(doc.NebCount(), 1);
    }
    CNebFile doc;
    EXPECT_FALSE(doc.Open(dir.WPath("sub").c_str()));
    // The document is still empty after the failed Open, and a document without figures is not
    // saved.
    EXPECT_FALSE(doc.Save(dir.WPath("empty.nbs").c_str()));
}

}  // namespace
}  // namespace QOR
