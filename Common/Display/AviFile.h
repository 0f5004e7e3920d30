#pragma once
// AVI video files. CGenAVI writes uncompressed AVI files of one video stream in an exact layout
// of our own (RIFF chunks, the 40-byte bitmap header, a 1024-byte palette at 8 bits, bottom-up
// rows padded to 4 bytes, key-frame chunks and an index). CAviReader decodes the first video
// stream of any AVI file through libavformat and libavcodec, frame by frame. AviCompress writes
// a compressed copy of a video with one of the encoders the installed libavcodec offers.
// RIFF sizes are 32-bit: a frame that would take a file past 4 GiB is refused.
#include "Foundation/FileReplace.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace QOR {

// Scale and rate of a frame rate: fps >= 1 gives 1 and (int)(fps + 0.5); below 1,
// (int)(1 / fps + 0.5) and 1.
void AviScaleRate(double fps, int* scale, int* rate);
// Bytes of one stored row: width * bits / 8 rounded up to a multiple of 4.
int64_t AviStride(int width, int bits);

class CGenAVI {
public:
    CGenAVI() = default;
    ~CGenAVI();
    CGenAVI(const CGenAVI&) = delete;
    CGenAVI& operator=(const CGenAVI&) = delete;

    // bits 8 (palette of built-in colour table `table`, 0 .. 13), 16 or 24; fps > 0. The video
    // is written into a temporary that replaces the file at Close (or destruction), when all of
    // it was written; a video that fails leaves the file that was there as it was.
    bool Create(const wchar_t* path, int width, int height, int bits, int table, double fps);
    // A 24-bit frame from width x height R, G, B bytes, top row first.
    bool AddImage(const unsigned char* rgb);
    // An 8- or 16-bit frame from width x height floats, top row first, low .. high mapped onto
    // 0 .. 255 (65535).
    bool AddImage(const float* values, float low, float high);
    // Writes the index, completes the sizes and replaces the file; true when all of it was
    // written. A failure of a frame or of the close is reported once, here.
    bool Close();

    int FrameCount() const { return m_nFrames; }
    // The largest file the writer makes, in bytes (tests lower it).
    void SetSizeLimit(uint64_t bytes) { m_nLimit = bytes; }

private:
    bool WriteFrame();

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBits = 0;
    int m_nFrames = 0;
    CFileReplace m_file;
    std::FILE* m_pFile = nullptr;    // on the temporary
    std::vector<unsigned char> m_Buffer;
    std::vector<uint32_t> m_Index;   // offset of each written chunk from the "movi" id
    uint64_t m_nSize = 0;            // bytes written so far
    uint64_t m_nMoviPos = 0;         // position of the "movi" id
    uint64_t m_nLimit = 0xFFFFFFFFull;
    bool m_bWriteFailed = false;
    int m_nWriteError = 0;           // the system's reason of the failed write
};

// One decoded frame: palette indices (indexed, width * height bytes) or R, G, B bytes
// (width * height * 3), top row first.
struct SAviFrame {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<unsigned char> data;
};

class CAviReader {
public:
    CAviReader();
    ~CAviReader();
    CAviReader(const CAviReader&) = delete;
    CAviReader& operator=(const CAviReader&) = delete;

    // Opens the first video stream; false with a message when the file is no video libavformat
    // reads or its stream has no decoder.
    bool Open(const wchar_t* path);
    // Every frame as colours (palettes and 5-5-5 pixels applied); set before Open.
    void SetColoursOnly(bool on) { m_bColours = on; }
    // The stream's frame rate as num / den frames per second.
    void FrameRate(int* num, int* den) const;
    // True when the stream's frames are 8-bit, palette indices or grey levels (known from Open for
    // uncompressed streams, else from the first decoded frame).
    bool IsEightBit() const;
    // The stream's frame count (from the container, else counted).
    int FrameCount() const { return m_nFrames; }
    // 1 with the next frame, 0 at the end, -1 on a decoding failure (with a message).
    int Next(SAviFrame* frame);
    // 16-bit 5-5-5 frames are turned into colours by the bit rule R = (v >> 7) & 0xF8,
    // G = (v >> 2) & 0xF8, B = (v & 0x1F) << 3.
    static void Rgb555ToRgb(uint16_t v, unsigned char* rgb);

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_p;
    int m_nFrames = 0;
    bool m_bColours = false;
};

// Writes a 24-bit BMP of the picture (R, G, B bytes, top row first).
bool AviSaveBmp24(const wchar_t* path, const unsigned char* rgb, int width, int height);

// The encoders offered for compression that the installed libavcodec has, from Motion JPEG,
// MPEG-4 Part 2 and FFV1: their libavcodec names and their display names.
std::vector<std::pair<std::string, std::string>> AviCompressEncoders();
// A compressed copy of source (every frame) with the named encoder, at source's frame rate. A
// lossless encoder (FFV1) stores the colours unchanged, and an 8-bit grey source as 8-bit grey, so
// the copy decodes to exactly the source's frames.
bool AviCompress(const wchar_t* source, const wchar_t* destination, const std::string& encoder);

}  // namespace QOR
