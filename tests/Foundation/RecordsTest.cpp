/*
 * Pins down the plain records and code tables that other code reads as raw bytes or text. The
 * header tests fix sizes, offsets and defaults, then copy a header into a byte array to compare it
 * with a little-endian layout. Size calculations are tried at the edge of 32 bits, where one
 * header refuses the values and the other counts in 64 bits. The last tests cover the float buffer
 * helpers, which work on bit patterns rather than on numeric values.
 */
#include "Foundation/Records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <sstream>

using namespace QOR;

TEST(Records, ColorAverageAndInvert)
{
    // Each channel is averaged on its own and rounded down: (255 + 0) / 2 gives 127, while (255 +
    // 1) / 2 gives 128. That sum no longer fits in 8 bits, so the addition has to be done in a
    // wider type.
    EXPECT_EQ(AveColor(SColor(255, 255, 255), SColor(0, 0, 1)), SColor(127, 127, 128));
    EXPECT_EQ(AveColor(SColor(10, 20, 30), SColor(11, 21, 31)), SColor(10, 20, 30));

    SColor c(0, 128, 255);
    // Inverting takes each channel from 255, so 0, 128, 255 becomes 255, 127, 0 and a second call
    // restores the start.
    c.Invert();
    EXPECT_EQ(c, SColor(255, 127, 0));
    c.Invert();
    EXPECT_EQ(c, SColor(0, 128, 255));

    EXPECT_NE(SColor(1, 2, 3), SColor(1, 2, 4));
    c.Set(4, 5, 6);
    EXPECT_EQ(c, SColor(4, 5, 6));
    EXPECT_EQ(SColor(), SColor(0, 0, 0));
}

TEST(Records, ColorArrayIsByteTriples)
{
    const SColor colours[2] = {SColor(1, 2, 3), SColor(4, 5, 6)};
    const unsigned char expected[6] = {1, 2, 3, 4, 5, 6};
    // Comparing two elements in one go also shows that no padding lies between them, which a
    // single colour would not reveal.
    EXPECT_EQ(std::memcmp(colours, expected, 6), 0);
}

TEST(Records, FontTextForm)
{
    struct Case { SFontInfo font; const char* text; };
    SFontInfo underlined(24, 70, 93, 700, "Times New Roman");
    underlined.bUnderline = true;
    // The fifth number is the underline flag, written as 0 or 1. The face comes last because it
    // may contain spaces, and a null face still leaves the space before it.
    const Case cases[] = {
        {SFontInfo(), "12 0 0 0 0 Arial"},
        {SFontInfo(12, 70, 90, 400, "Arial"), "12 70 90 400 0 Arial"},
        {underlined, "24 70 93 700 1 Times New Roman"},
        {SFontInfo(8, 70, 90, 400, nullptr), "8 70 90 400 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ostringstream os;
        os << c.font;
        EXPECT_EQ(os.str(), c.text);
    }
}

TEST(Records, FontFaceIsCutTo31Characters)
{
    const std::string longName(40, 'x');
    SFontInfo font(12, 70, 90, 400, longName.c_str());
    // The face holds 31 characters and the terminator at index 31, so the 40 characters given here
    // lose their last nine.
    EXPECT_EQ(std::string(font.szFace), std::string(31, 'x'));
    EXPECT_EQ(font.szFace[31], '\0');

    SFontInfo copy = font;   // copies keep the face and the flag
    copy.bUnderline = true;
    SFontInfo assigned;
    assigned = copy;
    EXPECT_STREQ(assigned.szFace, font.szFace);
    EXPECT_TRUE(assigned.bUnderline);
}

TEST(Records, ImageHeaderLayoutAndDefaults)
{
    EXPECT_EQ(sizeof(SImgHeader), 48u);
    EXPECT_EQ(offsetof(SImgHeader, nDataBytes), 4u);
    EXPECT_EQ(offsetof(SImgHeader, nElemSize), 8u);
    EXPECT_EQ(offsetof(SImgHeader, nWidth), 12u);
    EXPECT_EQ(offsetof(SImgHeader, nHeight), 16u);
    EXPECT_EQ(offsetof(SImgHeader, nDepth), 20u);
    EXPECT_EQ(offsetof(SImgHeader, dSpaceX), 24u);
    EXPECT_EQ(offsetof(SImgHeader, dSpaceY), 32u);
    EXPECT_EQ(offsetof(SImgHeader, dSpaceZ), 40u);

    // The bytes a little-endian writer produces for a 640 x 480 float image.
    SImgHeader h;
    h.dSpaceX = 0.5;
    // The byte count is 4 * 640 * 480 * 1 = 1228800, or 0x12C000, which gives the bytes 00 C0 12
    // 00 at offset 4. The spacing set beforehand must survive this call.
    ASSERT_TRUE(h.SetVitalInfo(4, 640, 480, 1));
    unsigned char bytes[48];
    std::memcpy(bytes, &h, 48);
    const unsigned char start[24] = {48, 0, 0, 0, 0x00, 0xC0, 0x12, 0, 4, 0, 0, 0,
                                     0x80, 2, 0, 0, 0xE0, 1, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, start, 24), 0);
    EXPECT_EQ(h.nDataBytes, 1228800);
    EXPECT_EQ(h.dSpaceX, 0.5);
    EXPECT_EQ(h.dSpaceY, 1.0);
    EXPECT_EQ(h.dSpaceZ, 1.0);

    const SImgHeader d;
    EXPECT_EQ(d.nHeaderSize, 48);
    EXPECT_EQ(d.nDataBytes, 0);
    EXPECT_EQ(d.nElemSize, 1);
    EXPECT_EQ(d.nWidth + d.nHeight + d.nDepth, 0);
}

TEST(Records, SetVitalInfoRefusesSizesBeyond32Bits)
{
    struct Case { int elem, w, h, d; bool ok; int bytes; };
    // The product must fit a signed 32-bit field: 8 * 16384 * 16384 is 2^31 and is refused, while
    // INT_MAX itself is accepted. A negative factor is refused, but a zero one is a valid empty
    // image of 0 bytes.
    const Case cases[] = {
        {8, 16384, 16384, 1, false, 0},      // 2^31: one past the field
        {1, 65536, 65536, 65536, false, 0},  // wraps to 0 in 32 bits
        {4, -640, 480, 1, false, 0},
        {1, INT_MAX, 1, 1, true, INT_MAX},
        {2, 0, 480, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elem << " " << c.w << " " << c.h << " " << c.d);
        SImgHeader h;
        // Starts from a valid header of 1 * 3 * 3 * 1 = 9 bytes, so that a refused call can be
        // seen to leave the old values in place.
        h.SetVitalInfo(1, 3, 3, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(h.SetVitalInfo(c.elem, c.w, c.h, c.d), c.ok);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.ok) {
            EXPECT_EQ(h.nDataBytes, c.bytes);
            EXPECT_TRUE(err.empty());
        } else {
            EXPECT_EQ(h.nDataBytes, 9);   // unchanged
            EXPECT_EQ(h.nWidth, 3);
            EXPECT_EQ(err.rfind("[SImgHeader::SetVitalInfo] ", 0), 0u) << err;
        }
    }
}

TEST(Records, FigureHeaderLayoutValidityAndDataBytes)
{
    EXPECT_EQ(sizeof(SNebHeader), 48u);
    EXPECT_EQ(offsetof(SNebHeader, nPassword), 12u);
    EXPECT_EQ(offsetof(SNebHeader, nNebType), 16u);
    EXPECT_EQ(offsetof(SNebHeader, nXType), 32u);
    EXPECT_EQ(offsetof(SNebHeader, nColorCount), 44u);

    SNebHeader h;
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h.nHeaderSize, 48);
    EXPECT_EQ(h.nXType, DataFloat);
    // The values 0 and 9 lie just outside the type codes 1 to 8. One bad axis is enough to make
    // the header invalid, so each axis is spoiled alone in a fresh header.
    for (int bad : {0, 9, -1}) {
        for (int field = 0; field < 3; ++field) {
            SNebHeader b;
            (field == 0 ? b.nXType : field == 1 ? b.nYType : b.nZType) = bad;
            EXPECT_FALSE(b.IsValid()) << bad << " in field " << field;
        }
    }

    // The password's first character lies in the lowest byte.
    h.nPassword = 'a' | ('b' << 8) | ('c' << 16) | ('d' << 24);
    unsigned char bytes[48];
    std::memcpy(bytes, &h, 48);
    EXPECT_EQ(std::memcmp(bytes + 12, "abcd", 4), 0);

    h.nXCount = 10;             // float: 40
    h.nYType = DataUInt16;
    h.nYCount = 3;              // 6
    h.nZType = DataDouble;
    h.nZCount = -5;             // negative counts as 0
    h.nColorCount = 2;          // 6
    // The three axes and the colours add up to 40 + 6 + 0 + 6 = 52 bytes, with three bytes for
    // each colour.
    EXPECT_EQ(h.CalcDataBytes(), 52);
    h.nXType = DataDouble;
    h.nXCount = INT_MAX;
    // The sum has to be formed in 64 bits: the X axis alone takes INT_MAX * 8 bytes, and the 12
    // added are 6 for Y and 6 for the colours.
    EXPECT_EQ(h.CalcDataBytes(), int64_t(INT_MAX) * 8 + 12);
}

TEST(Records, CodesAndNames)
{
    // Indexed by type code; the codes 0 and 9 on either side of the valid range have size 0.
    const int sizes[] = {0, 1, 1, 2, 2, 4, 4, 4, 8, 0};
    for (int code = 0; code <= 9; ++code)
        EXPECT_EQ(DataTypeSize(code), sizes[code]) << code;

    EXPECT_STREQ(NebTypeName(NebBar2D), "Bar2D");
    EXPECT_STREQ(NebTypeName(NebVectorMap2D), "VectorMap2D");
    EXPECT_STREQ(NebTypeName(NebText3D), "Text3D");
    EXPECT_STREQ(NebTypeName(0), "");
    EXPECT_STREQ(NebTypeName(11), "");

    EXPECT_STREQ(LanguageSettingName(LangChineseS), "ChineseS");
    EXPECT_STREQ(LanguageSettingName(LangEnglish), "English");
    EXPECT_STREQ(LanguageSettingName(LangLithuanian), "Lithuanian");
    EXPECT_STREQ(LanguageSettingName(LangPortugueseBr), "PortugueseBr");
    EXPECT_STREQ(LanguageSettingName(LangSpanish), "Spanish");
    // A language without a setting name gives null, as does an index out of range, whereas
    // NebTypeName answers an unknown code with an empty string. Callers must therefore check this
    // result before using it as text.
    EXPECT_EQ(LanguageSettingName(LangJapanese), nullptr);
    EXPECT_EQ(LanguageSettingName(-1), nullptr);
    EXPECT_EQ(LanguageSettingName(kLanguageCount), nullptr);
}

TEST(Records, IndexSurvivesFloatBuffer)
{
    // The integer's bits are carried unchanged in a float. INT_MAX and -1 have the bit patterns of
    // NaNs, so this also shows that such patterns pass through intact.
    for (int i : {0, 1, -1, 5, 123456789, INT_MAX, INT_MIN}) {
        volatile float stored = IndexToFloat(i);   // through memory, as in a figure buffer
        EXPECT_EQ(FloatToIndex(stored), i);
    }
    // A numeric conversion would give 1 here; the result is the bit pattern of 1.0f.
    EXPECT_EQ(FloatToIndex(1.0f), 0x3F800000);
}

TEST(Records, ClearLowMantissaDropsTheLowestByteOnly)
{
    float v[] = {1.0f, 0.1f, -2.7f, 0.0f};
    // Clearing the lowest 8 bits turns 0.1f from 0x3DCCCCCD into 0x3DCCCC00, slightly nearer zero.
    // 1.0f and 0.0f already end in a zero byte and stay exact.
    ClearLowMantissa(v, 4);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 0.09999847412109375f);
    EXPECT_EQ(v[2], -2.699951171875f);
    EXPECT_EQ(v[3], 0.0f);
}
