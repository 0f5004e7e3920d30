#pragma once
// DICOM files written byte by byte, as crafted inputs attack the reader: sequences nested deep,
// deflated data sets of zeros, a JPEG frame of a few bytes that claims a huge picture, and a dose
// grid's long frame offset vector. Shared by the reader's tests, the fuzz seeds and the benchmark.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include <zlib.h>

namespace QOR::Test {

inline void DcmPut(std::string* out, uint64_t v, int bytes)
{
    for (int b = 0; b < bytes; ++b)
        *out += char((v >> (8 * b)) & 0xFF);
}

// One explicit little-endian element; claimed is the value length its header gives (the value's
// own length when negative).
inline std::string DcmExplicit(uint16_t group, uint16_t element, const char* vr, const std::string& value,
                               int64_t claimed = -1)
{
    std::string out;
    DcmPut(&out, group, 2);
    DcmPut(&out, element, 2);
    out += vr;
    const uint64_t length = claimed >= 0 ? uint64_t(claimed) : value.size();
    bool longForm = false;
    for (const char* longVr : {"OB", "OW", "UN", "SQ", "UT"})
        longForm = longForm || std::strcmp(vr, longVr) == 0;
    if (longForm) {
        DcmPut(&out, 0, 2);
        DcmPut(&out, length, 4);
    } else {
        DcmPut(&out, length, 2);
    }
    return out + value;
}

// One implicit little-endian element.
inline std::string DcmImplicit(uint16_t group, uint16_t element, const std::string& value)
{
    std::string out;
    DcmPut(&out, group, 2);
    DcmPut(&out, element, 2);
    DcmPut(&out, value.size(), 4);
    return out + value;
}

inline std::string DcmUs(uint16_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8)};
}

constexpr const char* kDcmExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kDcmImplicitLittle = "1.2.840.10008.1.2";
constexpr const char* kDcmDeflated = "1.2.840.10008.1.2.1.99";
constexpr const char* kDcmJpegBaseline = "1.2.840.10008.1.2.4.50";

// Raw deflate of bytes, then of zeros more zero bytes, without holding the zeros.
inline std::string DcmDeflate(const std::string& bytes, uint64_t zeros = 0, const std::string& after = {})
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string packed;
    std::string out(1 << 16, '\0');
    auto feed = [&](const char* data, size_t size, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = uInt(size);
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            packed.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed(bytes.data(), bytes.size(), Z_NO_FLUSH);
    const std::string block(1 << 20, '\0');
    for (uint64_t left = zeros; left > 0;) {
        const size_t n = size_t(std::min<uint64_t>(left, block.size()));
        feed(block.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    feed(after.data(), after.size(), Z_FINISH);
    deflateEnd(&z);
    return packed;
}

// A DICOM file: preamble, "DICM", the file meta information naming transferUid, then the data
// set as it is given (already deflated for the deflated syntax).
inline std::string DcmFileBytes(const char* transferUid, const std::string& dataSet)
{
    std::string uid = transferUid;
    if (uid.size() % 2)
        uid += '\0';
    const std::string meta = DcmExplicit(0x0002, 0x0001, "OB", std::string("\0\1", 2)) +
                             DcmExplicit(0x0002, 0x0002, "UI", std::string("1.2.840.10008.5.1.4.1.1.7") + '\0') +
                             DcmExplicit(0x0002, 0x0003, "UI", "1.2.3.4") + DcmExplicit(0x0002, 0x0010, "UI", uid);
    std::string length;
    DcmPut(&length, meta.size(), 4);
    return std::string(128, '\0') + "DICM" + DcmExplicit(0x0002, 0x0000, "UL", length) + meta + dataSet;
}

// The attributes of a grey 8-bit image of columns x rows, explicit little endian, without the
// pixel data.
inline std::string DcmGreyAttributes(uint16_t columns, uint16_t rows)
{
    return DcmExplicit(0x0028, 0x0002, "US", DcmUs(1)) + DcmExplicit(0x0028, 0x0004, "CS", "MONOCHROME2 ") +
           DcmExplicit(0x0028, 0x0010, "US", DcmUs(rows)) + DcmExplicit(0x0028, 0x0011, "US", DcmUs(columns)) +
           DcmExplicit(0x0028, 0x0100, "US", DcmUs(8)) + DcmExplicit(0x0028, 0x0101, "US", DcmUs(8)) +
           DcmExplicit(0x0028, 0x0102, "US", DcmUs(7)) + DcmExplicit(0x0028, 0x0103, "US", DcmUs(0));
}

// A 4 x 4 grey 8-bit image counting 0..15, explicit little endian.
inline std::string DcmSmallImage()
{
    std::string pixels;
    for (int i = 0; i < 16; ++i)
        pixels += char(i);
    return DcmGreyAttributes(4, 4) + DcmExplicit(0x7FE0, 0x0010, "OB", pixels);
}

// levels Referenced Image Sequences (0008,1115), each in the one item of the one before, in
// explicit (else implicit) little endian, of defined or undefined lengths. The innermost item
// is empty.
inline std::string DcmNestedSequences(int levels, bool explicitVr, bool definedLengths)
{
    const uint64_t sequenceHead = explicitVr ? 12 : 8;
    const uint64_t level = sequenceHead + 8;
    std::string out;
    out.reserve(size_t(levels) * (level + 16));
    for (int i = 0; i < levels; ++i) {
        // A sequence of defined length holds its item; the item the next sequence.
        const uint64_t inner = uint64_t(levels - 1 - i);
        const uint64_t sequenceLength = definedLengths ? 8 + level * inner : 0xFFFFFFFFu;
        const uint64_t itemLength = definedLengths ? (inner ? level * inner : 0) : 0xFFFFFFFFu;
        DcmPut(&out, 0x0008, 2);
        DcmPut(&out, 0x1115, 2);
        if (explicitVr) {
            out += "SQ";
            DcmPut(&out, 0, 2);
        }
        DcmPut(&out, sequenceLength, 4);
        DcmPut(&out, 0xFFFE, 2);
        DcmPut(&out, 0xE000, 2);
        DcmPut(&out, itemLength, 4);
    }
    if (!definedLengths) {
        for (int i = 0; i < levels; ++i) {
            for (uint16_t delimiter : {uint16_t(0xE00D), uint16_t(0xE0DD)}) {
                DcmPut(&out, 0xFFFE, 2);
                DcmPut(&out, delimiter, 2);
                DcmPut(&out, 0, 4);
            }
        }
    }
    return out;
}

// A baseline grey JPEG of width x height whose Huffman tables hold one 1-bit code each (a DC
// difference of 0, the end of block), so that every block is two zero bits, with the entropy
// data given: 140 bytes and entropy.
inline std::string DcmFlatJpeg(uint16_t width, uint16_t height, size_t entropyBytes)
{
    std::string j = "\xFF\xD8";
    auto segment = [&](unsigned char marker, const std::string& body) {
        j += char(0xFF);
        j += char(marker);
        j += char((body.size() + 2) >> 8);
        j += char((body.size() + 2) & 0xFF);
        j += body;
    };
    segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
    std::string frame = "\x08";
    frame += char(height >> 8);
    frame += char(height & 0xFF);
    frame += char(width >> 8);
    frame += char(width & 0xFF);
    frame += std::string("\x01\x01\x11\x00", 4);
    segment(0xC0, frame);
    for (char table : {'\x00', '\x10'}) {
        std::string huffman(1, table);
        huffman += '\1';
        huffman += std::string(15, '\0');
        huffman += '\0';
        segment(0xC4, huffman);
    }
    segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
    j += std::string(entropyBytes, '\0');
    j += "\xFF\xD9";
    return j;
}

// Encapsulated pixel data: an empty offset table, one fragment (padded to an even length), the
// sequence delimiter.
inline std::string DcmEncapsulated(std::string fragment)
{
    if (fragment.size() % 2)
        fragment += '\0';
    std::string out;
    DcmPut(&out, 0x7FE0, 2);
    DcmPut(&out, 0x0010, 2);
    out += "OB";
    DcmPut(&out, 0, 2);
    DcmPut(&out, 0xFFFFFFFFu, 4);
    for (const std::string* item : {static_cast<const std::string*>(nullptr), static_cast<const std::string*>(&fragment)}) {
        DcmPut(&out, 0xFFFE, 2);
        DcmPut(&out, 0xE000, 2);
        DcmPut(&out, item ? item->size() : 0, 4);
        if (item)
            out += *item;
    }
    DcmPut(&out, 0xFFFE, 2);
    DcmPut(&out, 0xE0DD, 2);
    DcmPut(&out, 0, 4);
    return out;
}

// A private element (0009,1010) of zeros, with its private creator, explicit little endian.
inline std::string DcmPrivateZeros(uint64_t bytes)
{
    return DcmExplicit(0x0009, 0x0010, "LO", "WEXLO TEST") + DcmExplicit(0x0009, 0x1010, "OB", std::string(bytes, '\0'));
}

// A dose grid of frames 1 x 1 frames (8-bit), implicit little endian (whose lengths are 32-bit),
// with a Grid Frame Offset Vector of offsets values 0, 5, 10, ...
inline std::string DcmOffsetVectorFile(int frames, int offsets)
{
    std::string vector;
    for (int i = 0; i < offsets; ++i)
        vector += (i ? "\\" : "") + std::to_string(5 * i);
    if (vector.size() % 2)
        vector += ' ';
    std::string framesText = std::to_string(frames);
    if (framesText.size() % 2)
        framesText += ' ';
    std::string data = DcmImplicit(0x0028, 0x0002, DcmUs(1)) + DcmImplicit(0x0028, 0x0004, "MONOCHROME2 ") +
                       DcmImplicit(0x0028, 0x0008, framesText) + DcmImplicit(0x0028, 0x0010, DcmUs(1)) +
                       DcmImplicit(0x0028, 0x0011, DcmUs(1)) + DcmImplicit(0x0028, 0x0100, DcmUs(8)) +
                       DcmImplicit(0x0028, 0x0101, DcmUs(8)) + DcmImplicit(0x0028, 0x0102, DcmUs(7)) +
                       DcmImplicit(0x0028, 0x0103, DcmUs(0)) + DcmImplicit(0x3004, 0x000C, vector);
    std::string pixels(size_t(frames), '\x07');
    if (pixels.size() % 2)
        pixels += '\0';
    return DcmFileBytes(kDcmImplicitLittle, data + DcmImplicit(0x7FE0, 0x0010, pixels));
}

}  // namespace QOR::Test
