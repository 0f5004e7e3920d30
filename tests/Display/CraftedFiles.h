#pragma once
// Small files whose headers ask for far more memory than their bytes hold, written byte by byte
// (with zlib for PNG): TIFF of any fields (with zstd frames of runs of one byte), PNG of zeros of
// any size and depth, and JPEG frames of any size whose scans end early. Shared by the reader
// tests and the benchmarks of peak memory; no test framework here.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace QOR::Test {

inline void PutLittleBytes(std::string* s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *s += char((v >> (8 * i)) & 255);
}

inline void PutBigBytes(std::string* s, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        *s += char((v >> (8 * i)) & 255);
}

// A little-endian TIFF written field by field, whatever its fields say: sizes libtiff would not
// write, and strips or tiles whose offsets all point at one stored block.
struct SCraftedTiff {
    uint32_t width = 1, height = 1;
    uint16_t bits = 8, samples = 1, photometric = 1 /* min-is-black */, compression = 1 /* none */;
    uint32_t rowsPerStrip = 1;
    uint32_t tileWidth = 0, tileLength = 0;   // 0: strips
    std::vector<std::string> blocks;          // the stored blocks
    std::vector<int> pieces;                  // the block of each strip or tile
};

inline std::string CraftedTiffBytes(const SCraftedTiff& t)
{
    std::string file = "II*";
    file += '\0';
    PutLittleBytes(&file, 0, 4);   // the directory's offset, set below
    std::vector<uint32_t> at;
    for (const std::string& block : t.blocks) {
        at.push_back(uint32_t(file.size()));
        file += block;
        if (file.size() % 2)
            file += '\0';
    }
    struct SField { uint16_t tag, type; std::vector<uint32_t> values; };
    std::vector<uint32_t> offsets, counts;
    for (int k : t.pieces) {
        offsets.push_back(at[size_t(k)]);
        counts.push_back(uint32_t(t.blocks[size_t(k)].size()));
    }
    const bool tiled = t.tileWidth != 0;
    std::vector<SField> fields = {
        {256, 4, {t.width}}, {257, 4, {t.height}}, {258, 3, std::vector<uint32_t>(t.samples, t.bits)},
        {259, 3, {t.compression}}, {262, 3, {t.photometric}}, {277, 3, {t.samples}}, {284, 3, {1}},
    };
    if (tiled) {
        fields.push_back({322, 4, {t.tileWidth}});
        fields.push_back({323, 4, {t.tileLength}});
        fields.push_back({324, 4, offsets});
        fields.push_back({325, 4, counts});
    } else {
        fields.push_back({273, 4, offsets});
        fields.push_back({278, 4, {t.rowsPerStrip}});
        fields.push_back({279, 4, counts});
    }
    std::sort(fields.begin(), fields.end(), [](const SField& a, const SField& b) { return a.tag < b.tag; });
    const uint32_t directory = uint32_t(file.size());
    std::string entries, values;
    const uint32_t valuesAt = directory + 2 + 12 * uint32_t(fields.size()) + 4;
    for (const SField& f : fields) {
        const int size = f.type == 3 ? 2 : 4;
        std::string raw;
        for (uint32_t v : f.values)
            PutLittleBytes(&raw, v, size);
        PutLittleBytes(&entries, f.tag, 2);
        PutLittleBytes(&entries, f.type, 2);
        PutLittleBytes(&entries, uint32_t(f.values.size()), 4);
        if (raw.size() <= 4) {
            raw.resize(4, '\0');
            entries += raw;
        } else {
            PutLittleBytes(&entries, valuesAt + uint32_t(values.size()), 4);
            values += raw;
        }
    }
    PutLittleBytes(&file, uint32_t(fields.size()), 2);
    file += entries;
    PutLittleBytes(&file, 0, 4);
    file += values;
    std::string where;
    PutLittleBytes(&where, directory, 4);
    file.replace(4, 4, where);
    return file;
}

// A zstd frame of count bytes of value: run blocks of 128 KB (the largest a block may be), four
// bytes each, with no content size in the frame header, as a zstd encoder writes a run.
inline std::string ZstdRunFrame(uint64_t count, unsigned char value)
{
    std::string frame;
    PutLittleBytes(&frame, 0xFD2FB528u, 4);
    frame += char(0x00);        // no content size, no checksum, a window descriptor follows
    frame += char(7 << 3);      // a window of 2^17 bytes
    constexpr uint64_t kBlock = 128 * 1024;
    do {
        const uint64_t size = std::min(count, kBlock);
        count -= size;
        PutLittleBytes(&frame, uint32_t(count == 0) | (1u << 1) | uint32_t(size << 3), 3);   // a run block
        frame += char(value);
    } while (count > 0);
    return frame;
}

// The 32-bit CRC and big-endian length around a PNG chunk.
inline void PutPngChunk(std::string* file, const char* type, const std::string& data)
{
    PutBigBytes(file, uint32_t(data.size()), 4);
    const std::string typed = std::string(type, 4) + data;
    *file += typed;
    PutBigBytes(file, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))), 4);
}

// A PNG of width x height zero samples (every row of filter 0): bitDepth bits a sample, of the
// colour type (0 grey, 2 RGB, 3 palette of two colours), deflated at zlib's best, in one IDAT.
inline std::string CraftedPngBytes(uint32_t width, uint32_t height, int bitDepth, int colourType)
{
    std::string file = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigBytes(&header, width, 4);
    PutBigBytes(&header, height, 4);
    header += char(bitDepth);
    header += char(colourType);
    header += std::string(3, '\0');
    PutPngChunk(&file, "IHDR", header);
    if (colourType == 3)
        PutPngChunk(&file, "PLTE", std::string("\x10\x20\x30\xf0\xe0\xd0", 6));
    const int channels = colourType == 2 ? 3 : 1;
    uint64_t left = uint64_t(height) * (1 + (uint64_t(width) * uint64_t(channels) * uint64_t(bitDepth) + 7) / 8);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> out(1 << 16);
    std::string data;
    int result = Z_OK;
    do {
        const uint64_t piece = std::min<uint64_t>(left, zeros.size());
        left -= piece;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = uInt(piece);
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            result = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (left == 0 && result != Z_STREAM_END));
    } while (left > 0);
    deflateEnd(&stream);
    PutPngChunk(&file, "IDAT", data);
    PutPngChunk(&file, "IEND", "");
    return file;
}

// A JPEG frame of width x height and components (1 or 3) of one sample a block each, whose
// Huffman tables hold one code each (a DC difference of 0, an end of block), and whose scans
// hold a few bytes and then end: libjpeg decodes the rest of a scan as flat blocks. Baseline: one
// scan of every component; progressive: a first DC scan of every component and acScans AC scans
// of one component each, in turn.
inline std::string CraftedJpegBytes(uint32_t width, uint32_t height, int components, bool progressive, int acScans = 0)
{
    std::string file = "\xff\xd8";
    file += "\xff\xdb";
    PutBigBytes(&file, 67, 2);
    file += char(0);
    file += std::string(64, '\x01');
    file += progressive ? "\xff\xc2" : "\xff\xc0";
    PutBigBytes(&file, uint32_t(8 + 3 * components), 2);
    file += char(8);
    PutBigBytes(&file, height, 2);
    PutBigBytes(&file, width, 2);
    file += char(components);
    for (int c = 1; c <= components; ++c) {
        file += char(c);
        file += char(0x11);
        file += char(0);
    }
    file += "\xff\xc4";
    PutBigBytes(&file, 2 + 2 * 18, 2);
    for (int tableClass : {0x00, 0x10}) {
        file += char(tableClass);
        file += char(1);   // one code of one bit
        file += std::string(15, '\0');
        file += char(0);   // DC: difference category 0; AC: end of block
    }
    auto scan = [&](int first, int count, int ss, int se) {
        file += "\xff\xda";
        PutBigBytes(&file, uint32_t(6 + 2 * count), 2);
        file += char(count);
        for (int c = first; c < first + count; ++c) {
            file += char(c);
            file += char(0x00);
        }
        file += char(ss);
        file += char(se);
        file += char(0);
        file += std::string(4, '\0');
    };
    if (!progressive) {
        scan(1, components, 0, 63);
    } else {
        scan(1, components, 0, 0);
        for (int s = 0; s < acScans; ++s)
            scan(1 + s % components, 1, 1, 63);
    }
    file += "\xff\xd9";
    return file;
}

}  // namespace QOR::Test
