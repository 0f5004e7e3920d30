/*
 * Checks the import of headerless pixel files, first through the importer alone and then through
 * its dialog. A layout gives width, height, bytes per element and a start offset; the importer
 * divides the rest of the file into whole frames. One frame becomes a float image in memory,
 * several become numbered files in a folder, and the 3D flag turns them into a volume. The plain
 * tests write their own small files with known bytes, so expected pixels can be worked out by
 * hand. The dialog tests need the prompt handlers installed first, because pressing OK asks for
 * the file, and for several frames the folder.
 */
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "ShellFixture.h"
#include "VY/Dlg_Raw.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYRawImport.h"
#include "VYTestSupport.h"

namespace {

// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before an importer opens it. An existing file is replaced.
void WriteRawBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sets only the four size fields; 3D, byte order, integer and sign keep their defaults until a
// test changes them.
SRawLayout RawLayout(int64_t w, int64_t h, int bytes, int64_t offset = 0)
{
    SRawLayout l;
    l.width = w;
    l.height = h;
    l.bytes = bytes;
    l.offset = offset;
    return l;
}

}  // namespace

TEST(VYRawImport, ParsesTheFields)
{
    SRawLayout l;
    EXPECT_TRUE(ParseRawLayout("640", " 480 ", "4096", &l));
    EXPECT_EQ(l.width, 640);
    EXPECT_EQ(l.height, 480);
    EXPECT_EQ(l.offset, 4096);
    // 5000000000 does not fit in 32 bits, so the offset has to be parsed and kept as a 64-bit
    // value.
    EXPECT_TRUE(ParseRawLayout("1", "1", "5000000000", &l));
    EXPECT_EQ(l.offset, 5000000000LL);
    // In turn: trailing letter, zero width, negative height, negative offset, empty field,
    // fraction, and a number beyond the 64-bit range.
    const char* bad[][3] = {{"512a", "512", "0"}, {"0", "512", "0"}, {"512", "-5", "0"}, {"512", "512", "-5"},
                            {"", "512", "0"},     {"512", "1.5", "0"}, {"99999999999999999999", "1", "0"}};
    for (const auto& b : bad)
        EXPECT_FALSE(ParseRawLayout(b[0], b[1], b[2], &l)) << b[0] << " " << b[1] << " " << b[2];
}

TEST(VYRawImport, FramesImagesAndVolumes)
{
    QOR::Test::TempFolder folder;
    // Exactly offset + one frame: the float image.
    std::vector<unsigned char> bytes(16 + 12);
    // Pixel i holds 3 * i after 16 zero bytes of header, so the last of the 4 x 3 pixels is 11 * 3
    // = 33. A wrong offset would shift that value.
    for (size_t i = 0; i < 12; ++i)
        bytes[16 + i] = static_cast<unsigned char>(i * 3);
    WriteRawBytes(folder.Path("one.raw"), bytes);
    {
        CRawImport import(RawLayout(4, 3, 1, 16));
        EXPECT_EQ(import.FrameCount(folder.WPath("one.raw")), 1);
        ASSERT_TRUE(import.ImportFile(folder.WPath("one.raw"), L""));
        ASSERT_EQ(import.Image().Width(), 4);
        EXPECT_EQ(import.Image().Ptr()[11], 33.0f);
        EXPECT_TRUE(import.Written().empty());
        EXPECT_EQ(import.BaseName(), L"one");
    }
    // 600,000 bytes of 512 x 512 1-byte data: two whole frames.
    WriteRawBytes(folder.Path("big.raw"), std::vector<unsigned char>(600000, 7));
    // One frame is 512 * 512 = 262144 bytes, and 600000 / 262144 gives 2; the remaining 75712
    // bytes count for nothing.
    EXPECT_EQ(CRawImport(RawLayout(512, 512, 1)).FrameCount(folder.WPath("big.raw")), 2);
    // Too short, and missing.
    testing::internal::CaptureStderr();
    // With 4-byte elements a frame needs 1048576 bytes, more than the file has, so there is no
    // whole frame to import.
    EXPECT_FALSE(CRawImport(RawLayout(512, 512, 4)).ImportFile(folder.WPath("big.raw"), L""));
    EXPECT_FALSE(CRawImport(RawLayout(4, 4, 1)).ImportFile(folder.WPath("none.raw"), L""));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("File length error: "), std::string::npos);
    EXPECT_NE(said.find("Failed to open: "), std::string::npos);

    // Three 2-byte frames: headered frame files numbered from 1, read back by the image reader.
    std::vector<unsigned char> three(3 * 2 * 2 * 2);
    // Low byte i and high byte 1 make element i equal 256 + i. Each frame has four elements, so
    // the frames start with 256, 260 and 264.
    for (size_t i = 0; i < three.size() / 2; ++i) {
        three[2 * i] = static_cast<unsigned char>(i);
        three[2 * i + 1] = 1;
    }
    WriteRawBytes(folder.Path("scan.raw"), three);
    std::filesystem::create_directory(folder.Path("out"));
    {
        CRawImport import(RawLayout(2, 2, 2));
        ASSERT_TRUE(import.ImportFile(folder.WPath("scan.raw"), folder.WPath("out")));
        ASSERT_EQ(import.Written().size(), 3u);
        for (int k = 1; k <= 3; ++k) {
            QOR::CImg2D<unsigned short> frame;
            ASSERT_TRUE(frame.Open(folder.WPath("out/scan_" + std::to_string(k) + ".u16").c_str())) << k;
            EXPECT_EQ(frame.Ptr()[0], 256 + (k - 1) * 4);
        }
        // Several frames go to files only; the in-memory image stays empty.
        EXPECT_TRUE(import.Image().IsEmpty());
    }
    // Twelve frames are numbered _01 to _12.
    WriteRawBytes(folder.Path("many.raw"), std::vector<unsigned char>(12, 1));
    {
        CRawImport import(RawLayout(1, 1, 1));
        ASSERT_TRUE(import.ImportFile(folder.WPath("many.raw"), folder.WPath("out")));
        EXPECT_TRUE(std::filesystem::exists(folder.Path("out/many_01.u8")));
        EXPECT_TRUE(std::filesystem::exists(folder.Path("out/many_12.u8")));
    }
    // 1-byte unsigned 3D data: the volume and name.im3.
    {
        SRawLayout l = RawLayout(512, 512, 1);
        l.is3D = true;
        CRawImport import(l);
        ASSERT_TRUE(import.ImportFile(folder.WPath("big.raw"), folder.WPath("out")));
        EXPECT_EQ(import.Volume().Depth(), 2);
        EXPECT_TRUE(std::filesystem::exists(folder.Path("out/big.im3")));
    }
}

TEST(VYRawImport, HighLowReversesEveryElement)
{
    QOR::Test::TempFolder folder;
    WriteRawBytes(folder.Path("be16.raw"), {0x12, 0x34});
    SRawLayout l = RawLayout(1, 1, 2);
    l.highLow = true;
    CRawImport import16(l);
    ASSERT_TRUE(import16.ImportFile(folder.WPath("be16.raw"), L""));
    // The bytes 12 34 read high byte first give 0x1234 = 4660; low byte first, the same file gives
    // 0x3412 = 13330.
    EXPECT_EQ(import16.Image().Ptr()[0], float(0x1234));
    l.highLow = false;
    CRawImport little(l);
    ASSERT_TRUE(little.ImportFile(folder.WPath("be16.raw"), L""));
    EXPECT_EQ(little.Image().Ptr()[0], float(0x3412));

    const float values[2] = {1.5f, -1024.25f};
    std::vector<unsigned char> be(8);
    std::memcpy(be.data(), values, 8);
    // Each float is reversed by itself. Reversing all eight bytes at once would also swap the two
    // values. Both are exact in binary, so they can be compared without a tolerance.
    std::reverse(be.begin(), be.begin() + 4);
    std::reverse(be.begin() + 4, be.end());
    WriteRawBytes(folder.Path("be32.raw"), be);
    SRawLayout f = RawLayout(2, 1, 4);
    f.integer = false;
    f.isSigned = true;
    f.highLow = true;
    CRawImport importF(f);
    ASSERT_TRUE(importF.ImportFile(folder.WPath("be32.raw"), L""));
    EXPECT_EQ(importF.Image().Ptr()[0], 1.5f);
    EXPECT_EQ(importF.Image().Ptr()[1], -1024.25f);
}

TEST(VYRawImport, FileAboveTwoGibibytes)
{
    QOR::Test::TempFolder folder;
    // 2147483648 + 4096 is past the largest signed 32-bit number, so a position cut to 32 bits
    // would miss the frame.
    const int64_t offset = (int64_t(1) << 31) + 4096;
    {
        std::ofstream out(folder.Path("huge.raw"), std::ios::binary);
        // Seeking past the end and writing there leaves a gap that reads as zeros, so only four
        // bytes are really written.
        out.seekp(std::streamoff(offset));
        const unsigned char frame[4] = {9, 8, 7, 6};
        out.write(reinterpret_cast<const char*>(frame), 4);
    }
    ASSERT_EQ(std::filesystem::file_size(folder.Path("huge.raw")), uintmax_t(offset + 4));
    // The last frame, read at a position beyond 2 GiB.
    CRawImport import(RawLayout(2, 2, 1, offset));
    ASSERT_TRUE(import.ImportFile(folder.WPath("huge.raw"), L""));
    EXPECT_EQ(import.Image().Ptr()[0], 9.0f);
    EXPECT_EQ(import.Image().Ptr()[3], 6.0f);
}

// The handlers read the member answers when they are called, so a test can set them after SetUp.
// They capture this fixture, so TearDown puts the old handlers back before the object goes away.
class VYRawDialog : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.file = [this](const wxString&, const wxString&, const wxString&, long) { return m_File; };
        prompts.folder = [this](const wxString&) { return m_FolderAnswer; };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    QOR::Test::TempFolder m_Folder;
    wxString m_File;
    wxString m_FolderAnswer;
    SVYPromptHandlers m_Old;
};

TEST_F(VYRawDialog, OkImportsIntoTheWindow)
{
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    WriteRawBytes(m_Folder.Path("frame.raw"), std::vector<unsigned char>(6 * 4, 200));
    WriteRawBytes(m_Folder.Path("twice.raw"), std::vector<unsigned char>(2 * 6 * 4, 100));
    // Sends the OK event straight to the dialog without a modal loop; the handler has finished
    // when the call returns.
    auto press = [](Dlg_Raw& dialog) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(ok);
    };
    {
        Dlg_Raw dialog(frame);
        EXPECT_EQ(dialog.GetTitle(), "Import Raw data");
        // Coupling: 8 bytes selects Float and Signed; 1 byte Integer.
        dialog.m_pRadio[3]->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, 3);
        dialog.OnRadioButton(click);
        EXPECT_TRUE(dialog.m_pRadio[5]->GetValue());
        EXPECT_TRUE(dialog.m_pRadio[6]->GetValue());
        dialog.m_pRadio[0]->SetValue(true);
        // The event still carries id 3 although the 1-byte button is now set: the coupling has to
        // follow the buttons' state, not the id.
        dialog.OnRadioButton(click);
        EXPECT_TRUE(dialog.m_pRadio[4]->GetValue());
        // Takes the dialog off Signed, which the 8-byte choice had selected. As a signed byte, 200
        // would read as -56.
        dialog.m_pRadio[7]->SetValue(true);

        for (const char* bad : {"512a", "0", "-5"}) {
            dialog.m_pWidth->SetValue(bad);
            press(dialog);
            EXPECT_EQ(m_Boxes.back().message, "Wrong parameters in width, height or offset.") << bad;
        }
        dialog.m_pWidth->SetValue("6");
        dialog.m_pHeight->SetValue("4");
        m_File = wxString(m_Folder.Path("frame.raw").string());
        press(dialog);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
    // The window was empty, so the image lands in it, and the title is the file name without its
    // extension.
    EXPECT_EQ(frame->GetImageSize(), QOR::CSize2D<int>(6, 4));
    EXPECT_EQ(frame->m_FltImg.Data()[0], 200.0f);
    EXPECT_EQ(frame->GetTitle(), "frame");

    // Two frames into a new window: a folder and a batch.
    m_FolderAnswer = wxString(m_Folder.path.string());
    {
        Dlg_Raw dialog(frame);
        dialog.m_pWidth->SetValue("6");
        dialog.m_pHeight->SetValue("4");
        m_File = wxString(m_Folder.Path("twice.raw").string());
        press(dialog);
    }
    // The first window already holds an image, so the 48 bytes, two frames of 24, open a second
    // one.
    ASSERT_EQ(VY().GetFrameCount(), 2);
    EXPECT_EQ(VY().GetFramePtr(1)->m_ImgBatch.GetCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("twice_1.u8")));
}
