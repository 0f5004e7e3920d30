#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmjpls/djrparam.h>

#include "DcmCraftedFiles.h"
#include "Display/DcmImg.h"
#include "DisplayTestSupport.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/TempFiles.h"
#include "Image/Img2D.h"

using QOR::CDcmImg;

namespace {

// The attributes of a DICOM fixture; frames < -1000 leaves Number of Frames out.
struct SDcmFixture {
    Uint16 columns = 4, rows = 3;
    int frames = 1;
    Uint16 allocated = 16, stored = 16, high = 15, repr = 0, samples = 1, planar = 0;
    const char* slope = nullptr;
    const char* intercept = nullptr;
    std::vector<Uint8> bytes;     // 8-bit data
    std::vector<Uint16> words;    // 16-bit data
    std::vector<Uint32> longs;    // 32-bit data
    std::vector<std::pair<DcmTagKey, const char*>> attributes;   // further attributes, as text
    std::vector<std::pair<DcmTagKey, const char*>> measures;     // in the shared pixel measures
};

bool WriteDcmFixture(const std::filesystem::path& path, const SDcmFixture& f,
                     E_TransferSyntax xfer = EXS_LittleEndianExplicit)
{
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    char uid[100];
    d->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    d->putAndInsertUint16(DCM_Columns, f.columns);
    d->putAndInsertUint16(DCM_Rows, f.rows);
    if (f.frames > -1000)
        d->putAndInsertString(DCM_NumberOfFrames, std::to_string(f.frames).c_str());
    d->putAndInsertUint16(DCM_BitsAllocated, f.allocated);
    d->putAndInsertUint16(DCM_BitsStored, f.stored);
    d->putAndInsertUint16(DCM_HighBit, f.high);
    d->putAndInsertUint16(DCM_PixelRepresentation, f.repr);
    d->putAndInsertUint16(DCM_SamplesPerPixel, f.samples);
    d->putAndInsertString(DCM_PhotometricInterpretation, f.samples == 3 ? "RGB" : "MONOCHROME2");
    if (f.samples == 3)
        d->putAndInsertUint16(DCM_PlanarConfiguration, f.planar);
    if (f.slope)
        d->putAndInsertString(DCM_RescaleSlope, f.slope);
    if (f.intercept)
        d->putAndInsertString(DCM_RescaleIntercept, f.intercept);
    for (const auto& [key, text] : f.attributes)
        d->putAndInsertString(key, text);
    DcmItem* shared = nullptr;
    DcmItem* measures = nullptr;
    if (!f.measures.empty() &&
        (d->findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0).bad() ||
         shared->findOrCreateSequenceItem(DCM_PixelMeasuresSequence, measures, 0).bad()))
        return false;
    for (const auto& [key, text] : f.measures)
        measures->putAndInsertString(key, text);
    if (f.allocated == 16) {
        d->putAndInsertUint16Array(DCM_PixelData, f.words.data(), f.words.size());
    } else if (f.allocated == 32) {
        // DCMTK writes Pixel Data as 16-bit words in the transfer syntax's byte order, so a
        // 32-bit sample goes in as its two words in that order.
        const bool bigEndian = DcmXfer(xfer).getByteOrder() == EBO_BigEndian;
        std::vector<Uint16> words;
        for (Uint32 v : f.longs) {
            const Uint16 high = Uint16(v >> 16), low = Uint16(v & 0xFFFF);
            words.push_back(bigEndian ? high : low);
            words.push_back(bigEndian ? low : high);
        }
        d->putAndInsertUint16Array(DCM_PixelData, words.data(), words.size());
    } else {
        d->putAndInsertUint8Array(DCM_PixelData, f.bytes.data(), f.bytes.size());
    }
    if (xfer == EXS_JPEGProcess14SV1) {
        DJEncoderRegistration::registerCodecs();
        DJ_RPLossless params;
        d->chooseRepresentation(xfer, &params);
        DJEncoderRegistration::cleanup();
    } else if (xfer == EXS_JPEGLSLossless) {
        DJLSEncoderRegistration::registerCodecs();
        DJLSRepresentationParameter params;
        d->chooseRepresentation(xfer, &params);
        DJLSEncoderRegistration::cleanup();
    }
    if (!d->canWriteXfer(xfer))
        return false;
    return file.saveFile(path.string().c_str(), xfer).good();
}

// One explicit little-endian element, written byte by byte; claimed is the value length its
// header gives (the value's own length unless told).
std::string DcmElementBytes(Uint16 group, Uint16 element, const char* vr, const std::string& value,
                            int64_t claimed = -1)
{
    std::string out;
    auto put = [&](uint64_t v, int bytes) {
        for (int b = 0; b < bytes; ++b)
            out += char((v >> (8 * b)) & 0xFF);
    };
    put(group, 2);
    put(element, 2);
    out += vr;
    const uint64_t length = claimed >= 0 ? uint64_t(claimed) : value.size();
    bool longForm = false;
    for (const char* vrOfLongLength : {"OB", "OW", "UN", "SQ", "UT"})
        longForm = longForm || std::strcmp(vr, vrOfLongLength) == 0;
    if (longForm) {
        put(0, 2);
        put(length, 4);
    } else {
        put(length, 2);
    }
    return out + value;
}

std::string DcmUs(Uint16 v)
{
    return std::string{char(v & 0xFF), char(v >> 8)};
}

// A deflated file made by hand: its meta header, then dataSet as raw deflate, cut to keep
// bytes of the stream when keep >= 0.
std::string DcmDeflatedFile(const std::string& dataSet, int64_t keep = -1)
{
    std::string meta = DcmElementBytes(0x0002, 0x0001, "OB", std::string("\0\1", 2)) +
                       DcmElementBytes(0x0002, 0x0002, "UI", std::string(UID_SecondaryCaptureImageStorage) + '\0') +
                       DcmElementBytes(0x0002, 0x0003, "UI", "1.2.3.4") +
                       DcmElementBytes(0x0002, 0x0010, "UI", UID_DeflatedExplicitVRLittleEndianTransferSyntax);
    std::string out = std::string(128, '\0') + "DICM" + DcmElementBytes(0x0002, 0x0000, "UL", std::string(4, '\0')) + meta;
    const uint32_t metaLength = uint32_t(meta.size());
    std::memcpy(&out[128 + 4 + 8], &metaLength, 4);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, uLong(dataSet.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dataSet.data()));
    z.avail_in = uInt(dataSet.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (keep >= 0)
        packed.resize(size_t(keep));
    return out + packed;
}

SDcmFixture CtFixture(bool isSigned)
{
    SDcmFixture f;
    f.stored = 12;
    f.high = 11;
    f.repr = isSigned ? 1 : 0;
    f.slope = "1";
    f.intercept = "-1024";
    // 12-bit samples; the signed ones sign-extended into the whole word as scanners store them.
    f.words = {0, 1, 1000, 2047, 0xF800, 0xFFFF, 5, 6, 7, 8, 9, 10};
    return f;
}

class DcmImgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QOR::Test::EnsureColorTables();
        QOR::SetDispToolkit(&toolkit);
    }
    void TearDown() override { QOR::SetDispToolkit(nullptr); }
    std::string P(const std::string& name) const { return folder.Path(name).string(); }

    QOR::Test::FakeToolkit toolkit;
    QOR::Test::TempFolder folder{"dcm"};
};

}  // namespace

TEST_F(DcmImgTest, SignedCtRescaledToHounsfieldUnits)
{
    ASSERT_TRUE(WriteDcmFixture(folder.Path("CT.dcm"), CtFixture(true)));
    CDcmImg dcm;
    ASSERT_TRUE(dcm.Open(P("CT.dcm").c_str()));
    EXPECT_EQ(dcm.Name(), "CT");
    QOR::CFltImg image;
    bool rescaled = false;
    ASSERT_TRUE(dcm.Export(0, &image, &rescaled));
    EXPECT_TRUE(rescaled);
    const float expected[] = {-1024, -1023, -24, 1023, -2048 - 1024, -1 - 1024};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.Data()[i], expected[i]) << i;
    std::vector<std::string> written;
    QOR::CImg3D<unsigned char> volume;
    EXPECT_EQ(dcm.ExportFiles(folder.path.string(), &written, &volume), 1);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(std::filesystem::path(written[0]).filename(), "CT_1.flt");
    QOR::CFltImg read;
    ASSERT_TRUE(read.Open(folder.WPath("CT_1.flt").c_str()));
    EXPECT_EQ(read.Data()[2], -24.0f);

    // Compressed copies decode to the same pixels (the encoders take samples within the 12 bits).
    SDcmFixture plain = CtFixture(false);
    for (Uint16& w : plain.words)
        w &= 0x0FFF;
    ASSERT_TRUE(WriteDcmFixture(folder.Path("CTu.dcm"), plain));
    ASSERT_TRUE(dcm.Open(P("CTu.dcm").c_str()));
    ASSERT_TRUE(dcm.Export(0, &image, &rescaled));
    for (E_TransferSyntax xfer : {EXS_JPEGProcess14SV1, EXS_JPEGLSLossless}) {
        ASSERT_TRUE(WriteDcmFixture(folder.Path("CTc.dcm"), plain, xfer)) << xfer;
        CDcmImg packed;
        ASSERT_TRUE(packed.Open(P("CTc.dcm").c_str())) << xfer;
        QOR::CFltImg same;
        ASSERT_TRUE(packed.Export(0, &same, &rescaled));
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(same.Data()[i], image.Data()[i]) << xfer << " " << i;
    }
}

TEST_F(DcmImgTest, StoredBitsAndPlainFrames)
{
    // Unsigned, no rescale: the raw values as CT_1.u16; signed as CT_1.s16.
    for (bool isSigned : {false, true}) {
        SDcmFixture f = CtFixture(isSigned);
        f.slope = "1";
        f.intercept = "0";
        ASSERT_TRUE(WriteDcmFixture(folder.Path("CT.dcm"), f));
        CDcmImg dcm;
        ASSERT_TRUE(dcm.Open(P("CT.dcm").c_str()));
        std::vector<std::string> written;
        QOR::CImg3D<unsigned char> volume;
        ASSERT_EQ(dcm.ExportFiles(folder.path.string(), &written, &volume), 1);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(std::filesystem::path(written[0]).filename(), isSigned ? "CT_1.s16" : "CT_1.u16");
        QOR::CFltImg image;
        bool rescaled = true;
        ASSERT_TRUE(dcm.Export(0, &image, &rescaled));
        EXPECT_FALSE(rescaled);
        EXPECT_EQ(image.Data()[3], 2047.0f);
        EXPECT_EQ(image.Data()[4], isSigned ? -2048.0f : 2048.0f);
        EXPECT_EQ(image.Data()[5], isSigned ? -1.0f : 4095.0f);
    }
    // High bit 15 with 12 bits stored: the samples sit in the top bits.
    SDcmFixture top;
    top.stored = 12;
    top.high = 15;
    top.words = {0xABC0, 0x0010, 0xFFF0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(WriteDcmFixture(folder.Path("top.dcm"), top));
    CDcmImg dcm;
    ASSERT_TRUE(dcm.Open(P("top.dcm").c_str()));
    QOR::CFltImg image;
    bool rescaled = false;
    ASSERT_TRUE(dcm.Export(0, &image, &rescaled));
    EXPECT_EQ(image.Data()[0], float(0xABC));
    EXPECT_EQ(image.Data()[1], 1.0f);
    EXPECT_EQ(image.Data()[2], float(0xFFF));

    // Twelve 16-bit frames: suffixes 01 to 12.
    SDcmFixture twelve;
    twelve.frames = 12;
    twelve.words.assign(12 * 12, 7);
    ASSERT_TRUE(WriteDcmFixture(folder.Path("S.dcm"), twelve));
    ASSERT_TRUE(dcm.Open(P("S.dcm").c_str()));
    std::vector<std::string> written;
    QOR::CImg3D<unsigned char> volume;
    ASSERT_EQ(dcm.ExportFiles(folder.path.string(), &written, &volume), 1);
    ASSERT_EQ(written.size(), 12u);
    EXPECT_EQ(std::filesystem::path(written[0]).filename(), "S_01.u16");
    EXPECT_EQ(std::filesystem::path(written[11]).filename(), "S_12.u16");
}

// 32-bit samples, as dose grids store them, in every byte order DCMTK writes: the values come
// back whole beyond 16 bits, signed or not, frame by frame.
TEST_F(DcmImgTest, ThirtyTwoBitSamplesInEveryByteOrder)
{
    struct SCase {
        const char* name;
        E_TransferSyntax xfer;
        Uint16 repr;
        int frames;
    };
    const SCase cases[] = {
        {"implicitLittle", EXS_LittleEndianImplicit, 0, 3},
        {"explicitLittle", EXS_LittleEndianExplicit, 0, 1},
        {"explicitBig", EXS_BigEndianExplicit, 0, 3},
        {"explicitLittleSigned", EXS_LittleEndianExplicit, 1, 3},
        {"explicitBigSigned", EXS_BigEndianExplicit, 1, 1},
        {"deflated", EXS_DeflatedLittleEndianExplicit, 1, 3},
    };
    // Dose values, the extremes of both types, and samples whose two words differ.
    const Uint32 base[12] = {1254000, 795000, 0x12345678, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF,
                             65536,   65535,  70000,      0,          1,          0x00010002};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDcmFixture f;
        f.frames = c.frames;
        f.allocated = 32;
        f.stored = 32;
        f.high = 31;
        f.repr = c.repr;
        for (int k = 0; k < c.frames; ++k)
            for (Uint32 v : base)
                f.longs.push_back(v + Uint32(k) * 1000003u);
        const std::string file = P(std::string(c.name) + ".dcm");
        ASSERT_TRUE(WriteDcmFixture(file, f, c.xfer));
        if (c.xfer != EXS_DeflatedLittleEndianExplicit) {
            // The file holds the sample 0x12345678 in its own byte order.
            const bool big = DcmXfer(c.xfer).getByteOrder() == EBO_BigEndian;
            const std::string sample = big ? std::string("\x12\x34\x56\x78") : std::string("\x78\x56\x34\x12");
            EXPECT_NE(QOR::Test::ReadBytes(QOR::Utf8ToWide(file)).find(sample), std::string::npos);
        }
        CDcmImg dcm;
        ASSERT_TRUE(dcm.Open(file.c_str()));
        EXPECT_EQ(dcm.Frames(), c.frames);
        for (int k = 0; k < c.frames; ++k) {
            QOR::CFltImg image;
            bool rescaled = true;
            ASSERT_TRUE(dcm.Export(k, &image, &rescaled));
            EXPECT_FALSE(rescaled);
            for (int i = 0; i < 12; ++i) {
                const Uint32 stored = f.longs[size_t(k) * 12 + size_t(i)];
                const double expected = c.repr ? double(int32_t(stored)) : double(stored);
                EXPECT_EQ(image.Data()[i], float(expected)) << "frame " << k << " sample " << i;
            }
        }
    }

    // Frame files of the 32-bit types; the dose values survive the float image.
    for (const char* name : {"explicitLittle", "explicitBigSigned"}) {
        SCOPED_TRACE(name);
        CDcmImg dcm;
        ASSERT_TRUE(dcm.Open(P(std::string(name) + ".dcm").c_str()));
        std::vector<std::string> written;
        QOR::CImg3D<unsigned char> volume;
        ASSERT_EQ(dcm.ExportFiles(folder.path.string(), &written, &volume), 1);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(std::filesystem::path(written[0]).extension(), dcm.IsSigned() ? ".s32" : ".u32");
        QOR::CFltImg read;
        ASSERT_TRUE(read.Open(QOR::Utf8ToWide(written[0]).c_str()));
        EXPECT_EQ(read.Data()[0], 1254000.0f);
        EXPECT_EQ(read.Data()[1], 795000.0f);
    }

    // 24 bits stored below high bit 27, signed and rescaled: the bits around them are no part
    // of the sample.
    SDcmFixture f;
    f.columns = 4;
    f.rows = 1;
    f.allocated = 32;
    f.stored = 24;
    f.high = 27;
    f.repr = 1;
    f.slope = "0.5";
    f.intercept = "-7";
    f.longs = {0x0FFFFFF0, 0x07FFFFF0, 0xF0000010, 0x08000000};
    ASSERT_TRUE(WriteDcmFixture(folder.Path("shifted.dcm"), f, EXS_BigEndianExplicit));
    CDcmImg dcm;
    ASSERT_TRUE(dcm.Open(P("shifted.dcm").c_str()));
    QOR::CFltImg image;
    bool rescaled = false;
    ASSERT_TRUE(dcm.Export(0, &image, &rescaled));
    EXPECT_TRUE(rescaled);
    const float expected[] = {-7.5f, 4194296.5f, -6.5f, -4194311.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.Data()[i], expected[i]) << i;
}

// A deflated file is far smaller than its pixel data: the data set is inflated before it is
// read and bounds the pixel data instead. A header that claims more than the data set holds,
// and a damaged stream, are still refused.
TEST_F(DcmImgTest, DeflatedDataSets)
{
    SDcmFixture f;
    f.columns = 512;
    f.rows = 512;
    f.allocated = 8;
    f.stored = 8;
    f.high = 7;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            f.bytes.push_back(Uint8((x / 64) * 32 + y / 128));
    ASSERT_TRUE(WriteDcmFixture(folder.Path("dfl.dcm"), f, EXS_DeflatedLittleEndianExplicit));
    ASSERT_LT(std::filesystem::file_size(folder.Path("dfl.dcm")), 512u * 512u / 20u);
    CDcmImg dcm;
    ASSERT_TRUE(dcm.Open(P("dfl.dcm").c_str()));
    ASSERT_EQ(dcm.Columns(), 512);
    ASSERT_EQ(dcm.Rows(), 512);
    ASSERT_EQ(dcm.Frames(), 1);
    QOR::CFltImg image;
    bool rescaled = true;
    ASSERT_TRUE(dcm.Export(0, &image, &rescaled));
    EXPECT_FALSE(rescaled);
    int wrong = 0;
    for (size_t i = 0; i < f.bytes.size(); ++i)
        wrong += image.Data()[i] != float(f.bytes[i]);
    EXPECT_EQ(wrong, 0);

    // The same data set made by hand opens too; then its damaged copies.
    std::string head = DcmElementBytes(0x0028, 0x0002, "US", DcmUs(1)) +
                       DcmElementBytes(0x0028, 0x0004, "CS", "MONOCHROME2 ") +
                       DcmElementBytes(0x0028, 0x0010, "US", DcmUs(512)) +
                       DcmElementBytes(0x0028, 0x0011, "US", DcmUs(512)) +
                       DcmElementBytes(0x0028, 0x0100, "US", DcmUs(8)) +
                       DcmElementBytes(0x0028, 0x0101, "US", DcmUs(8)) +
                       DcmElementBytes(0x0028, 0x0102, "US", DcmUs(7)) +
                       DcmElementBytes(0x0028, 0x0103, "US", DcmUs(0));
    const std::string pixels(f.bytes.begin(), f.bytes.end());
    const std::string whole = DcmDeflatedFile(head + DcmElementBytes(0x7FE0, 0x0010, "OB", pixels));
    struct SCase {
        const char* name;
        std::string bytes;
        bool opens;
    };
    const SCase cases[] = {
        {"byHand", whole, true},
        // 4 GB claimed, 1000 bytes held: refused without allocating the claim.
        {"claims4G", DcmDeflatedFile(head + DcmElementBytes(0x7FE0, 0x0010, "OB", std::string(1000, '\0'), 0xFFFFFFF0)),
         false},
        {"claimsMore", DcmDeflatedFile(head + DcmElementBytes(0x7FE0, 0x0010, "OB", pixels, 512 * 512 + 2)), false},
        {"cut", whole.substr(0, whole.size() - 40), false},
        {"streamCut", DcmDeflatedFile(head + DcmElementBytes(0x7FE0, 0x0010, "OB", pixels), 200), false},
        {"notDeflate", whole.substr(0, 200) + std::string(300, '\xFF'), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        QOR::Test::WriteBytes(folder.WPath(std::string(c.name) + ".dcm"), c.bytes);
        CDcmImg read;
        testing::internal::CaptureStderr();
        const bool opened = read.Open(P(std::string(c.name) + ".dcm").c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(opened, c.opens) << said;
        if (!opened) {
            EXPECT_NE(said.find("[CDcmImg::Open]"), std::string::npos);
            EXPECT_EQ(read.Columns(), 0);
            continue;
        }
        ASSERT_TRUE(read.Export(0, &image, &rescaled));
        EXPECT_EQ(image.Data()[511 * 512 + 300], float(f.bytes[511 * 512 + 300]));
    }
}

// The spacings of the file go with every export: the frame as floats, the frame files and the
// 8-bit volume, x between columns and y between rows (Pixel Spacing gives rows first).
TEST_F(DcmImgTest, SpacingsGoWithEveryExport)
{
    struct Case {
        const char* what;
        std::vector<std::pair<DcmTagKey, const char*>> attributes, measures;
        double x, y, z;
    };
    const Case cases[] = {
        {"pixel spacing and slice thickness", {{DCM_PixelSpacing, "0.661468\\0.661468"}, {DCM_SliceThickness, "5"}}, {},
         0.661468, 0.661468, 5},
        {"rows farther apart than columns", {{DCM_PixelSpacing, "0.5\\0.25"}}, {}, 0.25, 0.5, 1},
        {"spacing between slices without a thickness", {{DCM_SpacingBetweenSlices, "2.5"}}, {}, 1, 1, 2.5},
        {"a dose grid: an empty thickness, frames 5 apart",
         {{DCM_PixelSpacing, "10\\10"}, {DCM_SliceThickness, ""}, {DCM_GridFrameOffsetVector, "0\\-5\\-10"}}, {}, 10,
         10, 5},
        {"frame offsets of uneven steps", {{DCM_GridFrameOffsetVector, "0\\5\\11"}}, {}, 1, 1, 1},
        {"an enhanced file's shared pixel measures", {},
         {{DCM_PixelSpacing, "0.8\\0.7"}, {DCM_SliceThickness, "1.5"}}, 0.7, 0.8, 1.5},
        {"zero and negative values", {{DCM_PixelSpacing, "0\\-1"}, {DCM_SliceThickness, "-2"}}, {}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Uint16 allocated : {16, 8}) {
            SCOPED_TRACE(allocated);
            SDcmFixture f;
            f.frames = 3;
            f.allocated = f.stored = allocated;
            f.high = Uint16(allocated - 1);
            f.words.assign(36, 7);
            f.bytes.assign(36, 7);
            f.attributes = c.attributes;
            f.measures = c.measures;
            ASSERT_TRUE(WriteDcmFixture(folder.Path("S.dcm"), f));
            CDcmImg dcm;
            ASSERT_TRUE(dcm.Open(P("S.dcm").c_str()));
            std::vector<std::string> written;
            QOR::CImg3D<unsigned char> volume;
            const int kind = dcm.ExportFiles(folder.path.string(), &written, &volume);
            if (allocated == 8) {
                // 8-bit frames become a volume, with the spacings in its file.
                ASSERT_EQ(kind, 2);
                QOR::CImg3D<unsigned char> read;
                ASSERT_TRUE(read.Open(folder.WPath("S.im3").c_str()));
                EXPECT_EQ(read.XSpacing(), c.x);
                EXPECT_EQ(read.YSpacing(), c.y);
                EXPECT_EQ(read.ZSpacing(), c.z);
                continue;
            }
            QOR::CFltImg image;
            bool rescaled = true;
            ASSERT_TRUE(dcm.Export(2, &image, &rescaled));
            EXPECT_EQ(image.Plane().XSpacing(), c.x);
            EXPECT_EQ(image.Plane().YSpacing(), c.y);
            EXPECT_EQ(image.Plane().ZSpacing(), c.z);
            ASSERT_EQ(kind, 1);
            ASSERT_EQ(written.size(), 3u);
            EXPECT_EQ(std::filesystem::path(written[2]).filename(), "S_3.u16");
            QOR::CFltImg read;
            ASSERT_TRUE(read.Open(QOR::Utf8ToWide(written[2]).c_str()));
            EXPECT_EQ(read.Plane().XSpacing(), c.x);
            EXPECT_EQ(read.Plane().YSpacing(), c.y);
            EXPECT_EQ(read.Plane().ZSpacing(), c.z);
            EXPECT_EQ(read.Data()[11], 7.0f);
        }
    }
}

TEST_F(DcmImgTest, EightBitVolumesAndColour)
{
    SDcmFixture mr;
    mr.allocated = 8;
    mr.stored = 8;
    mr.high = 7;
    mr.frames = 20;
    mr.slope = "2";
    mr.intercept = "10";
    for (int i = 0; i < 12 * 20; ++i)
        mr.bytes.push_back(Uint8(i));
    ASSERT_TRUE(WriteDcmFixture(folder.Path("MR.dcm"), mr));
    CDcmImg dcm;
    ASSERT_TRUE(dcm.Open(P("MR.dcm").c_str()));
    std::vector<std::string> written;
    QOR::CImg3D<unsigned char> volume;
    ASSERT_EQ(dcm.ExportFiles(folder.path.string(), &written, &volume), 2);
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("MR.im3")));
    ASSERT_EQ(volume.Depth(), 20);
    EXPECT_EQ(volume.Ptr()[3], 16);     // 3 * 2 + 10
    EXPECT_EQ(volume.Ptr()[200], 255);  // 200 * 2 + 10 clamps, not wraps

    // Number of Frames 4 with 8 frames' worth: four volumes of two slices.
    mr.frames = 4;
    mr.slope = nullptr;
    mr.intercept = nullptr;
    mr.bytes.assign(12 * 8, 1);
    ASSERT_TRUE(WriteDcmFixture(folder.Path("MR.dcm"), mr));
    ASSERT_TRUE(dcm.Open(P("MR.dcm").c_str()));
    EXPECT_EQ(dcm.Volumes(), 4);
    EXPECT_EQ(dcm.Frames(), 2);
    ASSERT_EQ(dcm.ExportFiles(folder.path.string(), &written, &volume), 2);
    for (const char* name : {"MR_1.im3", "MR_4.im3"})
        EXPECT_TRUE(std::filesystem::exists(folder.Path(name))) << name;
    // Twelve frames' worth of four is three samples.
    mr.bytes.assign(12 * 12, 1);
    ASSERT_TRUE(WriteDcmFixture(folder.Path("MR.dcm"), mr));
    ASSERT_TRUE(dcm.Open(P("MR.dcm").c_str()));
    EXPECT_TRUE(dcm.IsRGB());

    // Colour, 5 frames: US_1.png to US_5.png; planar data are interleaved first.
    SDcmFixture us;
    us.allocated = 8;
    us.stored = 8;
    us.high = 7;
    us.samples = 3;
    us.frames = 5;
    us.planar = 1;
    for (int f = 0; f < 5; ++f)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 12; ++i)
                us.bytes.push_back(Uint8(c == 0 ? 200 : c == 1 ? 100 : 50));
    ASSERT_TRUE(WriteDcmFixture(folder.Path("US.dcm"), us));
    ASSERT_TRUE(dcm.Open(P("US.dcm").c_str()));
    written.clear();
    ASSERT_EQ(dcm.ExportFiles(folder.path.string(), &written, &volume), 1);
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(std::filesystem::path(written[4]).filename(), "US_5.png");
    const QOR::SDispPicture* saved = toolkit.Saved(std::filesystem::path(written[0]).wstring());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->rgb[0], 200);
    EXPECT_EQ(saved->rgb[1], 100);
    EXPECT_EQ(saved->rgb[2], 50);
    EXPECT_EQ(saved->rgb[3], 200);
}

// DICOM pads values to an even length, so 8-bit pixel data of an odd sample count carry one
// byte more than the samples: read as the image, the volumes or the colour frames they are. Any
// other surplus, and a surplus byte where no padding is needed, is still refused.
TEST_F(DcmImgTest, EightBitPaddingByteOfOddSampleCounts)
{
    struct SCase {
        const char* name;
        int frames;
        Uint16 samples, allocated;
        size_t length;  // bytes (8-bit) or words (16-bit) of Pixel Data
        bool opens;
        int volumes, framesRead;
    };
    const SCase cases[] = {
        {"single", 1, 1, 8, 26, true, 0, 1},       // 5 x 5: 25 samples and the pad
        {"frames", 3, 1, 8, 76, true, 0, 3},       // 75 and the pad
        {"volumes", 3, 1, 8, 376, true, 3, 5},     // three volumes of five frames: 375 and the pad
        {"colour", 1, 3, 8, 76, true, 0, 1},       // 75 R, G, B samples and the pad
        {"twoOver", 1, 1, 8, 28, false, 0, 0},
        {"framesTwoOver", 2, 1, 8, 52, false, 0, 0},  // 50 samples need no pad
        {"wordsOneOver", 1, 1, 16, 26, false, 0, 0},  // 16-bit samples are never padded
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDcmFixture f;
        f.columns = 5;
        f.rows = 5;
        f.frames = c.frames;
        f.samples = c.samples;
        f.allocated = c.allocated;
        f.stored = c.allocated;
        f.high = Uint16(c.allocated - 1);
        for (size_t i = 0; i < c.length; ++i) {
            // The pad is zero; the samples count up.
            const bool pad = c.opens && i + 1 == c.length;
            f.bytes.push_back(pad ? 0 : Uint8(i + 1));
            f.words.push_back(Uint16(i + 1));
        }
        if (c.allocated == 8)
            f.words.clear();
        else
            f.bytes.clear();
        const std::string file = P(std::string(c.name) + ".dcm");
        ASSERT_TRUE(WriteDcmFixture(file, f));
        CDcmImg dcm;
        testing::internal::CaptureStderr();
        const bool opened = dcm.Open(file.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(opened, c.opens) << said;
        if (!c.opens) {
            EXPECT_NE(said.find("Pixel data length does not match"), std::string::npos) << said;
            continue;
        }
        EXPECT_EQ(dcm.IsRGB(), c.samples == 3);
        EXPECT_EQ(dcm.Volumes(), c.volumes);
        EXPECT_EQ(dcm.Frames(), c.framesRead);
        if (c.samples == 1) {
            // The last frame's samples end just before the pad.
            QOR::CFltImg image;
            bool rescaled = true;
            ASSERT_TRUE(dcm.Export(std::max(1, c.volumes) * c.framesRead - 1, &image, &rescaled));
            EXPECT_EQ(image.Data()[0], float(Uint8(c.length - 25)));
            EXPECT_EQ(image.Data()[24], float(Uint8(c.length - 1)));
        }
    }
}

TEST_F(DcmImgTest, MalformedFilesFailCleanly)
{
    struct SCase {
        const char* name;
        SDcmFixture fixture;
    };
    std::vector<SCase> cases;
    SDcmFixture f = CtFixture(false);
    f.frames = 0;
    cases.push_back({"frames0", f});
    f.frames = -1;
    cases.push_back({"framesNeg", f});
    f.frames = 3;  // more frames than the data hold
    cases.push_back({"short", f});
    f = CtFixture(false);
    f.columns = 65535;
    f.rows = 65535;
    f.frames = 1000000;
    cases.push_back({"huge", f});
    f = CtFixture(false);
    f.allocated = 8;
    f.stored = 1;
    f.high = 0;
    f.bytes.assign(12, 0);
    f.allocated = 8;
    cases.push_back({"bits8ok", f});
    f = CtFixture(false);
    f.stored = 13;
    f.high = 10;
    cases.push_back({"highbit", f});
    for (const SCase& c : cases) {
        ASSERT_TRUE(WriteDcmFixture(folder.Path(std::string(c.name) + ".dcm"), c.fixture)) << c.name;
    }
    CDcmImg dcm;
    testing::internal::CaptureStderr();
    const auto t0 = std::chrono::steady_clock::now();
    for (const char* name : {"frames0", "framesNeg", "short", "huge", "highbit"})
        EXPECT_FALSE(dcm.Open(P(std::string(name) + ".dcm").c_str())) << name;
    EXPECT_TRUE(dcm.Open(P("bits8ok.dcm").c_str()));
    // Bits Allocated 1, not a DICOM file, and no file at all.
    {
        DcmFileFormat file;
        DcmDataset* d = file.getDataset();
        d->putAndInsertUint16(DCM_Columns, 8);
        d->putAndInsertUint16(DCM_Rows, 8);
        d->putAndInsertUint16(DCM_BitsAllocated, 1);
        d->putAndInsertUint8Array(DCM_PixelData, std::vector<Uint8>(8, 0).data(), 8);
        ASSERT_TRUE(file.saveFile(P("bits1.dcm").c_str(), EXS_LittleEndianExplicit).good());
    }
    std::ofstream(folder.Path("text.dcm")) << "not a DICOM file at all";
    EXPECT_FALSE(dcm.Open(P("bits1.dcm").c_str()));
    EXPECT_FALSE(dcm.Open(P("text.dcm").c_str()));
    EXPECT_FALSE(dcm.Open(P("missing.dcm").c_str()));
    const std::string said = testing::internal::GetCapturedStderr();
    // The bound catches only a reader that hangs on a header's claim; a busy machine may stretch
    // any tighter one.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 60.0);
    EXPECT_NE(said.find("[CDcmImg::Open]"), std::string::npos);
    // A failed open leaves the object empty.
    std::vector<std::string> written;
    QOR::CImg3D<unsigned char> volume;
    EXPECT_EQ(dcm.ExportFiles(folder.path.string(), &written, &volume), 0);
    EXPECT_EQ(dcm.Columns(), 0);
}

namespace {

// The 4 x 4 image of DcmSmallImage in implicit little endian.
std::string DcmSmallImageImplicit()
{
    using namespace QOR::Test;
    std::string pixels;
    for (int i = 0; i < 16; ++i)
        pixels += char(i);
    return DcmImplicit(0x0028, 0x0002, DcmUs(1)) + DcmImplicit(0x0028, 0x0004, "MONOCHROME2 ") +
           DcmImplicit(0x0028, 0x0010, DcmUs(4)) + DcmImplicit(0x0028, 0x0011, DcmUs(4)) +
           DcmImplicit(0x0028, 0x0100, DcmUs(8)) + DcmImplicit(0x0028, 0x0101, DcmUs(8)) +
           DcmImplicit(0x0028, 0x0102, DcmUs(7)) + DcmImplicit(0x0028, 0x0103, DcmUs(0)) +
           DcmImplicit(0x7FE0, 0x0010, pixels);
}

}  // namespace

// Crafted files whose few bytes describe what DCMTK would recurse, inflate or decode without end:
// each is refused with its reason before it is read, within the memory budget, or read right.
// The budget of each case is lowered where its figures scale down with it.
TEST_F(DcmImgTest, CraftedFilesRefusedWithTheirReasonOrReadRight)
{
    using namespace QOR::Test;
    constexpr uint64_t MiB = uint64_t(1) << 20;
    struct SCase {
        const char* name;
        std::string bytes;
        uint64_t budget;     // bytes; 0: the default
        const char* reason;  // nullptr: the file opens and holds the 4 x 4 image counting 0..15
    };
    const std::string image = DcmSmallImage();
    const std::string jpegAttributes = DcmGreyAttributes(32768, 32768);
    const SCase cases[] = {
        // Sequences nested in the items of each other: up to 64 levels are read, in every form.
        {"nest63", DcmFileBytes(kDcmExplicitLittle, DcmNestedSequences(63, true, true) + image), 0, nullptr},
        {"nest64Undefined", DcmFileBytes(kDcmExplicitLittle, DcmNestedSequences(64, true, false) + image), 0, nullptr},
        {"nest63Implicit", DcmFileBytes(kDcmImplicitLittle, DcmNestedSequences(63, false, true) + DcmSmallImageImplicit()),
         0, nullptr},
        {"nest63Deflated", DcmFileBytes(kDcmDeflated, DcmDeflate(DcmNestedSequences(63, true, false) + image)), 0, nullptr},
        {"nest65", DcmFileBytes(kDcmExplicitLittle, DcmNestedSequences(65, true, true) + image), 0,
         "Sequences nested deeper than 64 levels"},
        {"nest6000", DcmFileBytes(kDcmExplicitLittle, DcmNestedSequences(6000, true, true) + image), 0,
         "Sequences nested deeper than 64 levels"},
        {"nest10000Undefined", DcmFileBytes(kDcmExplicitLittle, DcmNestedSequences(10000, true, false) + image), 0,
         "Sequences nested deeper than 64 levels"},
        {"nest10000Implicit",
         DcmFileBytes(kDcmImplicitLittle, DcmNestedSequences(10000, false, true) + DcmSmallImageImplicit()), 0,
         "Sequences nested deeper than 64 levels"},
        {"nest10000Deflated", DcmFileBytes(kDcmDeflated, DcmDeflate(DcmNestedSequences(10000, true, true) + image)), 0,
         "Sequences nested deeper than 64 levels"},
        // Without file meta information DCMTK guesses the transfer syntax; every guess is walked.
        {"nest10000Bare", DcmNestedSequences(10000, false, false) + DcmSmallImageImplicit(), 0,
         "Sequences nested deeper than 64 levels"},
        // An item outside any sequence.
        {"itemAtTop", DcmFileBytes(kDcmExplicitLittle, DcmNestedSequences(3, true, true).substr(12) + image), 0,
         "Damaged sequence or item structure"},
        // Deflated zeros: a 8192^2 picture (64 MiB) under a 32 MiB budget is refused at the
        // header of its pixel data; a private element beside a small image is dropped unread,
        // unless it is beyond the budget or beyond the 64 MiB a data set may hold besides pixels.
        {"deflatedZeros",
         DcmFileBytes(kDcmDeflated, DcmDeflate(DcmGreyAttributes(8192, 8192) +
                                                   DcmExplicit(0x7FE0, 0x0010, "OB", "", 8192 * 8192),
                                               8192 * 8192)),
         32 * MiB, "More than the memory one file may take"},
        {"deflatedPrivateBeyondBesides",
         DcmFileBytes(kDcmDeflated, DcmDeflate(DcmExplicit(0x0009, 0x0010, "LO", "WEXLO TEST") +
                                                   DcmExplicit(0x0009, 0x1010, "OB", "", 80 * MiB),
                                               80 * MiB, image)),
         0, "Data set too large"},
        {"deflatedPrivate", DcmFileBytes(kDcmDeflated, DcmDeflate(DcmExplicit(0x0009, 0x0010, "LO", "WEXLO TEST") +
                                                                      DcmExplicit(0x0009, 0x1010, "OB", "", 24 * MiB),
                                                                  24 * MiB, image)),
         32 * MiB, nullptr},
        {"deflatedPrivateOverBudget",
         DcmFileBytes(kDcmDeflated, DcmDeflate(DcmExplicit(0x0009, 0x0010, "LO", "WEXLO TEST") +
                                                   DcmExplicit(0x0009, 0x1010, "OB", "", 48 * MiB),
                                               48 * MiB, image)),
         32 * MiB, "Data set too large"},
        // Pixel data longer than the image's attributes allow (65536 frames a volume at most).
        {"deflatedPixelsTooLong",
         DcmFileBytes(kDcmDeflated, DcmDeflate(DcmGreyAttributes(4, 4) + DcmExplicit(0x7FE0, 0x0010, "OB", "", 16 * 65536 + 16),
                                               16 * 65536 + 16)),
         0, "Pixel data length does not match rows, columns and frames"},
        {"plainPixelsTooLong",
         DcmFileBytes(kDcmExplicitLittle,
                      DcmGreyAttributes(4, 4) + DcmExplicit(0x7FE0, 0x0010, "OB", std::string(16 * 65536 + 16, '\0'))),
         0, "Pixel data length does not match rows, columns and frames"},
        // A JPEG frame of 156 bytes that claims 32768^2 (or 16384^2) pixels, made larger by a
        // private element: the fragment bounds what it may decode to, not the file.
        {"jpeg32768", DcmFileBytes(kDcmJpegBaseline, jpegAttributes + DcmPrivateZeros(MiB) +
                                                         DcmEncapsulated(DcmFlatJpeg(32768, 32768, 16))),
         0, "Compressed pixel data too short for their rows, columns and frames"},
        {"jpeg16384", DcmFileBytes(kDcmJpegBaseline, DcmGreyAttributes(16384, 16384) + DcmPrivateZeros(263 * 1024) +
                                                         DcmEncapsulated(DcmFlatJpeg(16384, 16384, 16))),
         0, "Compressed pixel data too short for their rows, columns and frames"},
        // A JPEG whose entropy data end before its 64 blocks do.
        {"jpegEndsEarly", DcmFileBytes(kDcmJpegBaseline, DcmGreyAttributes(64, 64) + DcmEncapsulated(DcmFlatJpeg(64, 64, 2))),
         0, "Damaged JPEG data"},
    };
    CDcmImg good;
    QOR::Test::WriteBytes(folder.WPath("good.dcm"), QOR::Test::DcmFileBytes(kDcmExplicitLittle, image));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = P(std::string(c.name) + ".dcm");
        QOR::Test::WriteBytes(QOR::Utf8ToWide(file), c.bytes);
        QOR::CReadBudgetScope budget(c.budget);
        // A refusal leaves the object empty, whatever it held.
        CDcmImg dcm;
        ASSERT_TRUE(dcm.Open(P("good.dcm").c_str()));
        testing::internal::CaptureStderr();
        const auto t0 = std::chrono::steady_clock::now();
        const bool opened = dcm.Open(file.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const std::string said = testing::internal::GetCapturedStderr();
        // Generous for a loaded sanitizer build: the faults took a minute or ended the process.
        EXPECT_LT(seconds, 20.0);
        if (c.reason) {
            EXPECT_FALSE(opened);
            EXPECT_NE(said.find("[CDcmImg::Open] " + std::string(c.reason) + ": " + file), std::string::npos) << said;
            EXPECT_EQ(dcm.Columns(), 0);
            QOR::CFltImg image;
            bool rescaled = false;
            EXPECT_FALSE(dcm.Export(0, &image, &rescaled));
            continue;
        }
        ASSERT_TRUE(opened) << said;
        ASSERT_EQ(dcm.Columns(), 4);
        ASSERT_EQ(dcm.Rows(), 4);
        QOR::CFltImg image;
        bool rescaled = true;
        ASSERT_TRUE(dcm.Export(0, &image, &rescaled));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(image.Data()[i], float(i)) << i;
    }
}

// The flat JPEG of the crafted one decodes when its entropy data hold every block: 16 x 16
// pixels of four blocks, 8 bits; every sample is the level shift, 128.
TEST_F(DcmImgTest, FlatJpegWithEveryBlockDecodes)
{
    using namespace QOR::Test;
    QOR::Test::WriteBytes(folder.WPath("flat.dcm"),
                          DcmFileBytes(kDcmJpegBaseline, DcmGreyAttributes(16, 16) + DcmEncapsulated(DcmFlatJpeg(16, 16, 2))));
    CDcmImg dcm;
    ASSERT_TRUE(dcm.Open(P("flat.dcm").c_str()));
    QOR::CFltImg image;
    bool rescaled = true;
    ASSERT_TRUE(dcm.Export(0, &image, &rescaled));
    int wrong = 0;
    for (int i = 0; i < 256; ++i)
        wrong += image.Data()[i] != 128.0f;
    EXPECT_EQ(wrong, 0);
}

// A picture that opens within the budget but whose float frame would not fit it: the float
// export is refused with its reason before allocating; the 8-bit volume, 4 times smaller, fits.
TEST_F(DcmImgTest, ExportsCheckTheMemoryBudgetFirst)
{
    using namespace QOR::Test;
    constexpr uint64_t MiB = uint64_t(1) << 20;
    QOR::Test::WriteBytes(folder.WPath("zeros.dcm"),
                          DcmFileBytes(kDcmDeflated, DcmDeflate(DcmGreyAttributes(4096, 4096) +
                                                                    DcmExplicit(0x7FE0, 0x0010, "OB", "", 4096 * 4096),
                                                                4096 * 4096)));
    QOR::CReadBudgetScope budget(40 * MiB);
    CDcmImg dcm;
    ASSERT_TRUE(dcm.Open(P("zeros.dcm").c_str()));
    QOR::CFltImg image;
    bool rescaled = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dcm.Export(0, &image, &rescaled));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[CDcmImg::Export] More than the memory one file may take: zeros"), std::string::npos) << said;
    EXPECT_EQ(image.Width(), 0);
    QOR::CImg3D<unsigned char> volume;
    ASSERT_TRUE(dcm.Export(0, &volume));
    EXPECT_EQ(volume.Width(), 4096);
    EXPECT_EQ(volume.Ptr()[4096 * 4096 - 1], 0);
}

// A dose grid's frame offsets are read in one pass, one a frame: 60,000 frames and offsets 5
// apart give the slice spacing 5 at once (asked for one by one they took over a minute); an
// offset vector longer than the frames is no frame's offsets and gives none.
TEST_F(DcmImgTest, LongFrameOffsetVectorReadInOnePass)
{
    using namespace QOR::Test;
    struct SCase {
        int frames, offsets;
        double spacing;
    };
    const SCase cases[] = {{60000, 60000, 5}, {3, 60000, 1}, {3, 3, 5}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.offsets);
        QOR::Test::WriteBytes(folder.WPath("dose.dcm"), DcmOffsetVectorFile(c.frames, c.offsets));
        CDcmImg dcm;
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(dcm.Open(P("dose.dcm").c_str()));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 10.0);
        EXPECT_EQ(dcm.Frames(), c.frames);
        QOR::CFltImg image;
        bool rescaled = true;
        ASSERT_TRUE(dcm.Export(c.frames - 1, &image, &rescaled));
        EXPECT_EQ(image.Plane().ZSpacing(), c.spacing);
        EXPECT_EQ(image.Data()[0], 7.0f);
    }
}
