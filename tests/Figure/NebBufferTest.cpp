/*
 * Feeds arrays held in memory to a CNebFile document and checks what the document then holds,
 * through its headers, raw part pointers and converted output. Data enters as typed arrays that
 * refresh the first figure, as header and block pairs that replace several leading figures, or as
 * float vectors appended at the end. It comes back through OutputData, whose part argument is 0
 * for X, 1 for Y and 2 for Z. Whether a figure keeps its name and view depends on its type staying
 * the same, not its size.
 */
#include "Figure/NebFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace QOR {
namespace {

TEST(NebBuffer, TypedArraysRefreshInPlaceAndKeepTheStyle)
{
    CNebFile doc;
    const int x[3] = {1, 2, 3};
    const float y[3] = {0.5f, 1.5f, 2.5f};
    ASSERT_TRUE((doc.ReadBuffer<int, float, int>(NebCurve, x, 3, y, 3, nullptr, 0, nullptr, 0)));
    EXPECT_EQ(doc.GetHeader(0).nXType, DataInt32);
    EXPECT_EQ(doc.GetHeader(0).nYType, DataFloat);
    // Three 4-byte ints and three 4-byte floats make 12 + 12 bytes; the absent Z and colours add
    // nothing.
    EXPECT_EQ(doc.GetHeader(0).nDataBytes, 24);
    doc.SetNebName("profile");
    doc.SetYAngle(1.0f);
    // The address is kept to show that a second call with the same type and counts writes into the
    // existing block, so pointers into it stay valid.
    const unsigned char* block = doc.XPtr(0);
    const float y2[3] = {9, 8, 7};
    ASSERT_TRUE((doc.ReadBuffer<int, float, int>(NebCurve, x, 3, y2, 3, nullptr, 0, nullptr, 0)));
    EXPECT_EQ(doc.XPtr(0), block);
    EXPECT_EQ(doc.GetNebName(), "profile");
    EXPECT_EQ(doc.GetSharedInfo().viewAngle[1], 1.0f);
    std::vector<float> out;
    ASSERT_TRUE(doc.OutputData(0, 1, &out));
    EXPECT_EQ(out, (std::vector<float>{9, 8, 7}));

    // Longer arrays: a new figure, the style kept, the view not reset.
    const float y4[4] = {1, 2, 3, 4};
    ASSERT_TRUE((doc.ReadBuffer<int, float, int>(NebCurve, nullptr, 4, y4, 4, nullptr, 0, nullptr, 0)));
    EXPECT_EQ(doc.GetNebName(), "profile");
    EXPECT_EQ(doc.GetSharedInfo().viewAngle[1], 1.0f);
    std::vector<int> xs;
    ASSERT_TRUE(doc.OutputData(0, 0, &xs));
    EXPECT_EQ(xs, (std::vector<int>{0, 0, 0, 0}));   // a part not given holds zeros

    // Another type: default style and view; later figures stay.
    SNebHeader extra;
    // This figure sits at index 1, behind the one being replaced, so the count of 2 below shows
    // that only figure 0 was touched.
    extra.nNebType = NebHeightMap;
    extra.nXCount = 1;
    doc.AddNeb(extra);
    const unsigned char vox[2] = {1, 2};
    ASSERT_TRUE((doc.ReadBuffer<int, float, unsigned char>(NebVolume, x, 3, y, 3, vox, 2, nullptr, 0)));
    EXPECT_EQ(doc.NebCount(), 2);
    // The default name of the new type takes the place of "profile", which survived as long as the
    // figure was a curve.
    EXPECT_EQ(doc.GetNebName(0), "Volume");
    EXPECT_EQ(doc.GetSharedInfo().bkRGB[1], 0.5f);

    // A block that would not fit the 32-bit data-bytes field is refused before anything changes.
    EXPECT_FALSE((doc.ReadBuffer<double, double, double>(NebCurve, nullptr, 0x10000000, nullptr, 0x10000000, nullptr,
                                                        0, nullptr, 0)));
    // Each part of 0x10000000 doubles needs 2^31 bytes and the two together 2^32, a sum that would
    // wrap to 0 in 32 bits.
    EXPECT_EQ(doc.NebCount(), 2);
    EXPECT_EQ(doc.GetNebName(0), "Volume");

    // With every count zero the call fails and adds nothing, rather than leaving a figure without
    // elements.
    CNebFile empty;
    EXPECT_FALSE((empty.ReadBuffer<float, float, float>(NebCurve, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0)));
    EXPECT_EQ(empty.NebCount(), 0);
}

TEST(NebBuffer, TrueColoursAndDoubleArrays)
{
    CNebFile doc;
    const double v[2] = {1.25, -2.75};
    const SColor c[2] = {SColor(1, 2, 3), SColor(4, 5, 6)};
    ASSERT_TRUE((doc.ReadBuffer<double, double, double>(NebBar3D, v, 2, v, 2, v, 2, c, 2)));
    std::vector<SColor> colors;
    ASSERT_TRUE(doc.OutputTrueColor(0, &colors));
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[1], SColor(4, 5, 6));
    std::vector<int> ints;
    ASSERT_TRUE(doc.OutputData(0, 2, &ints));
    // Conversion to int drops the fraction towards zero: -2.75 gives -2, where rounding or
    // flooring would give -3.
    EXPECT_EQ(ints, (std::vector<int>{1, -2}));
    // There is no figure 1. The failed call must also empty the vector, which still holds the two
    // colours read above.
    EXPECT_FALSE(doc.OutputTrueColor(1, &colors));
    EXPECT_TRUE(colors.empty());
}

TEST(NebBuffer, OutputConvertsEveryElementCode)
{
    struct Case { int code; std::vector<unsigned char> bytes; std::vector<int> ints; std::vector<float> floats; };
    // Copies a value's bytes just as they lie in memory. The size comes from the argument's type,
    // so the cases cast to int16_t, uint16_t and so on to get the right number of bytes.
    auto raw = [](auto v) {
        std::vector<unsigned char> b(sizeof v);
        std::memcpy(b.data(), &v, sizeof v);
        return b;
    };
    // Unsigned 4294967295 wraps to -1 as an int, while a float too large for an int stops at
    // 2147483647. The same unsigned value becomes 4294967296 as a float, because 24 bits of
    // precision cannot hold it and it rounds up.
    const Case cases[] = {
        {DataInt8, {0xFF}, {-1}, {-1}},
        {DataUInt8, {0xFF}, {255}, {255}},
        {DataInt16, raw(int16_t(-300)), {-300}, {-300}},
        {DataUInt16, raw(uint16_t(65535)), {65535}, {65535}},
        {DataInt32, raw(int32_t(-7)), {-7}, {-7}},
        {DataUInt32, raw(uint32_t(4294967295u)), {-1}, {4294967296.0f}},
        {DataFloat, raw(-1.7f), {-1}, {-1.7f}},
        {DataFloat, raw(2.9f), {2}, {2.9f}},
        {DataFloat, raw(1e20f), {2147483647}, {1e20f}},
        {DataDouble, raw(-2.5), {-2}, {-2.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CNebFile doc;
        SNebHeader h;
        h.nNebType = NebCurve;
        h.nYCount = 1;
        h.nYType = c.code;
        ASSERT_EQ(doc.AddNeb(h), 0);
        // The block exists only once AddNeb has sized it from the count and type in the header, so
        // the element is copied in afterwards.
        std::memcpy(doc.YPtr(0), c.bytes.data(), c.bytes.size());
        std::vector<int> ints;
        std::vector<float> floats;
        ASSERT_TRUE(doc.OutputData(0, 1, &ints));
        ASSERT_TRUE(doc.OutputData(0, 1, &floats));
        EXPECT_EQ(ints, c.ints);
        EXPECT_EQ(floats, c.floats);
        // Parts 3 and -1 do not exist, so the call fails and clears the output. A part that exists
        // but has no elements is different: it succeeds with an empty result.
        EXPECT_FALSE(doc.OutputData(0, 3, &ints));
        EXPECT_TRUE(ints.empty());
        EXPECT_FALSE(doc.OutputData(0, -1, &ints));
        ASSERT_TRUE(doc.OutputData(0, 0, &ints));   // no X elements
        EXPECT_TRUE(ints.empty());
    }
}

// Describes a figure with n floats in Y alone. The byte count has to agree with the element count,
// 12 for n = 3, since ReadBuffer drops a figure whose header disagrees with itself.
SNebHeader FloatHeader(int type, int n)
{
    SNebHeader h;
    h.nNebType = type;
    h.nYCount = n;
    h.nDataBytes = 4 * n;
    return h;
}

TEST(NebBuffer, HeadersAndBlocksReplaceTheFirstFigures)
{
    CNebFile doc;
    // Numbered names make it possible to tell afterwards which of the five figures kept their
    // style and which were left alone.
    for (int k = 0; k < 5; ++k) {
        SNebHeader h = FloatHeader(NebCurve, 1);
        doc.AddNeb(h);
        doc.SetNebName(k, "old" + std::to_string(k));
    }
    const float a[2] = {1, 2}, b[1] = {3}, c[3] = {4, 5, 6};
    SNebHeader hs[3] = {FloatHeader(NebCurve, 2), FloatHeader(NebCurve, 1), FloatHeader(NebBar2D, 3)};
    const void* data[3] = {a, b, c};
    ASSERT_TRUE(doc.ReadBuffer(hs, data, 3));
    ASSERT_EQ(doc.NebCount(), 5);
    // Figure 0 grew from one element to two but is still a curve, so its name stays. Figure 2
    // turned from a curve into a bar chart and takes the default name.
    EXPECT_EQ(doc.GetNebName(0), "old0");
    EXPECT_EQ(doc.GetNebName(2), "Bar2D");
    EXPECT_EQ(doc.GetNebName(4), "old4");
    std::vector<float> out;
    doc.OutputData(2, 1, &out);
    EXPECT_EQ(out, (std::vector<float>{4, 5, 6}));

    // A data-bytes field one byte too large, or a block shorter than its header: dropped.
    hs[1].nDataBytes = 5;
    // A dropped figure is not a failure. The call returns true, and the three replaced figures
    // shrink to two, leaving four of five.
    ASSERT_TRUE(doc.ReadBuffer(hs, data, 3));
    EXPECT_EQ(doc.NebCount(), 4);
    hs[1].nDataBytes = 4;
    // These are the bytes available at each pointer. The headers ask for 8, 4 and 12, so the third
    // block is one byte short.
    const int64_t present[3] = {8, 4, 11};
    ASSERT_TRUE(doc.ReadBuffer(hs, data, 3, present));
    EXPECT_EQ(doc.NebCount(), 3);
    // The curve that followed the replaced figures has moved up into the place of the dropped bar
    // chart.
    EXPECT_EQ(doc.GetNebType(2), NebCurve);

    // An invalid second header: false, the first installed, the rest as before.
    CNebFile other;
    for (int k = 0; k < 3; ++k)
        other.AddNeb(FloatHeader(NebHeightMap, 1));
    // An unknown element type stops the call, unlike a wrong size, which only skips one figure.
    // What was installed before it is not rolled back.
    hs[1].nYType = 9;
    EXPECT_FALSE(other.ReadBuffer(hs, data, 3));
    ASSERT_EQ(other.NebCount(), 3);
    EXPECT_EQ(other.GetNebType(0), NebCurve);
    EXPECT_EQ(other.GetNebType(1), NebHeightMap);
    // A count of zero succeeds even though the second header is still invalid, so no header is
    // looked at.
    EXPECT_TRUE(other.ReadBuffer(hs, data, 0));
}

TEST(NebBuffer, AppendFloatFigureClearsLowBytesSelectsAndNames)
{
    CNebFile doc;
    std::vector<float> none;
    // Without X data nothing is appended, even though Y and Z are given.
    EXPECT_FALSE(doc.AppendFloatFigure(NebBasicShape, none, {IndexToFloat(0)}, {5.0f}, {}, "empty"));
    EXPECT_EQ(doc.NebCount(), 0);

    std::vector<float> curve = {1, 2, 3};
    ASSERT_TRUE(doc.AppendFloatFigure(NebCurve, curve, {4, 5, 6}, {}, {}, "first"));
    std::vector<float> x = {0.1f, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<SColor> colors(3, SColor{10, 20, 30});
    ASSERT_TRUE(doc.AppendFloatFigure(NebBasicShape, x, {IndexToFloat(0)}, {5.0f}, colors, "solid"));
    // Clearing the lowest byte turns the bits 0x3DCCCCCD of 0.1f into 0x3DCCCC00. The ones and
    // zeros already end in a zero byte and do not change.
    EXPECT_EQ(x[0], 0.09999847412109375f);   // cleared in place
    // A solid whose fine detail the rounding would merge keeps every bit.
    std::vector<float> kept = {0.1f, 0, 0, 1, 0, 0, 0, 1, 0};
    CNebFile exact;
    ASSERT_TRUE(exact.AppendFloatFigure(NebBasicShape, kept, {IndexToFloat(0)}, {5.0f}, {}, "kept", true));
    // Both the caller's vector and the stored block are checked, since the rounding would
    // otherwise alter both.
    EXPECT_EQ(kept[0], 0.1f);
    EXPECT_EQ(reinterpret_cast<const float*>(exact.XPtr(0))[0], 0.1f);
    ASSERT_EQ(doc.NebCount(), 2);
    EXPECT_EQ(doc.GetSel(), 1);
    EXPECT_EQ(doc.GetNebName(1), "solid");
    const SNebHeader& h = doc.GetHeader(1);
    EXPECT_EQ(h.nNebType, NebBasicShape);
    EXPECT_EQ(h.nXCount, 9);
    EXPECT_EQ(h.nYCount, 1);
    EXPECT_EQ(h.nZCount, 1);
    EXPECT_EQ(h.nColorCount, 3);
    EXPECT_EQ(h.nXType, DataFloat);
    EXPECT_EQ(h.nYType, DataFloat);
    EXPECT_EQ(h.nZType, DataFloat);
    std::vector<float> back;
    ASSERT_TRUE(doc.OutputData(1, 0, &back));
    // The comparison is exact because x was itself rounded by the append.
    EXPECT_EQ(back, x);
    ASSERT_TRUE(doc.OutputData(1, 1, &back));
    // Y carries an index packed into a float, so it has to be unpacked with FloatToIndex, not read
    // as a number.
    EXPECT_EQ(FloatToIndex(back[0]), 0);
    // Three colours of three channel bytes each are stored without gaps, 9 bytes in all.
    EXPECT_EQ(std::memcmp(doc.CPtr(1), colors.data(), 9), 0);
}

}  // namespace
}  // namespace QOR
