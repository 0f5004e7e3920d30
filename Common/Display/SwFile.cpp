/*
 * Turns an ultrasound acquisition, a text header plus a raw data file, into either one float plane
 * or a byte volume of all frames. Both readers start with ReadSwHeader, whose checked sizes and
 * data path drive every later buffer size and file offset. 8-bit frames are taken as stored; RF
 * frames pass through Demodulate into an image of vectors x height, which is then resized to width
 * x height. Each reader builds its result in a local image and swaps it in only after everything
 * has succeeded.
 */
#include "Display/SwFile.h"

#include "Display/FltImg.h"
#include "Filter/Resize.h"
#include "Foundation/Report.h"
#include "Foundation/Token.h"
#include "Image/ImgCopy.h"
#include "Image/PixelArith.h"
#include "Image/RawFile.h"
#include "Mesh/Picture.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace QOR {

namespace {

constexpr int kTaps = 31;

// Both tables are scaled by 65536. This one is symmetric about tap 15 and sums to -28, so a
// constant offset in the echo line almost vanishes.
const int kInPhase[kTaps] = {258,   874,   1408,  1168,  52,    -1017, -905, 236,   532,   -1907, -6443,
                             -9356, -6631, 1995,  11728, 15988, 11728, 1995, -6631, -9356, -6443, -1907,
                             532,   236,   -905,  -1017, 52,    1168,  1408, 874,   258};
// Antisymmetric about the zero at tap 15, so a constant offset cancels. Changing one side alone
// would break that.
const int kQuadrature[kTaps] = {-225, -259,  334,    1370,   1942,  1330, 101,   -110, 1553,  3503, 2513,
                                -3067, -10644, -14515, -10493, 0,    10493, 14515, 10644, 3067, -2513, -3503,
                                -1553, 110,   -101,   -1330,  -1942, -1370, -334,  259,   225};

// For 8-bit files width x height is also the stored frame layout; for RF files the stored layout
// is samples x vectors and width x height is only the output size.
struct SSwHeader {
    int width = 0;
    int height = 0;
    int frames = 0;
    int samples = 0;
    int vectors = 0;
    bool rf = false;
    std::wstring dataPath;
};

// Two kinds of failure because ImgReadSW keeps the caller's volume on BadHeader but empties it on
// BadData. CFltImg::OpenSW treats both alike.
enum class ESwCheck { BadHeader, BadData, Ok };

// Reads and checks the header: every size and the byte counts they imply must fit the readers,
// and the data file must be a regular file beside the header that holds all frames (checked
// before anything is allocated). who names the caller in messages.
ESwCheck ReadSwHeader(const wchar_t* path, const char* who, SSwHeader* header)
{
    constexpr ESwCheck bad = ESwCheck::BadHeader;
    CToken table;
    if (!table.Open(path))
        return bad;
    // All five are required whatever the frame type, so an 8-bit file without the RF sizes is
    // refused too.
    const char* keys[5] = {"RES_BUF_WIDTH", "RES_BUF_HEIGHT", "RES_BUF_FRAMES", "RES_RF_SAMPLES", "RES_RF_VECTORS"};
    int values[5] = {};
    for (int k = 0; k < 5; ++k) {
        const int row = table.FindInColumn(0, keys[k]);
        if (row < 0)
            return bad;
        bool ok = false;
        values[k] = table.ToInt(row, 1, &ok);
        if (!ok || values[k] < 1)
            return bad;
    }
    const int nameRow = table.FindInColumn(0, "RES_BIN_IM_FILENAME");
    const int rfRow = table.FindInColumn(0, "RES_BUF_RF");
    if (nameRow < 0 || rfRow < 0)
        return bad;
    const std::string name = table.GetTokensAfter(nameRow, 0);
    std::string rf = table.GetToken(rfRow, 1);
    // The cast to unsigned char matters: tolower is undefined for negative char values.
    for (char& c : rf)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    header->width = values[0];
    header->height = values[1];
    header->frames = values[2];
    header->samples = values[3];
    header->vectors = values[4];
    // Any other word, "1" or "yes" included, selects 8-bit frames.
    header->rf = rf == "true";

    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        ReportError(who, QOR_UI_TEXT("The data file must be named without a folder: %s"), {name});
        return bad;
    }
    if (header->rf && header->samples < kTaps) {
        ReportError(who, QOR_UI_TEXT("An echo line needs at least 31 samples: %s"), {PathText(path)});
        return bad;
    }
    // Bytes of one stored frame. With 2000 samples and 128 vectors an RF frame takes 2 * 2000 *
    // 128 = 512000 bytes.
    const long long frame = header->rf ? 2LL * header->samples * header->vectors
                                       : (long long)header->width * header->height;
    const long long pixels = (long long)header->width * header->height;
    const long long voxels = pixels * header->frames;
    const long long dataBytes = frame * header->frames;
    // The intermediate image takes its width from the vectors, not from the header's width, so it
    // needs a limit of its own.
    const long long demodulated = (long long)header->vectors * header->height;
    // The readers compute file offsets in int, hence the INT_MAX limit on the data: at 512000
    // bytes a frame, 4194 frames still fit.
    if (voxels > INT_MAX || dataBytes > INT_MAX || demodulated > INT_MAX ||
        (header->rf && pixels > kMaxPicturePixels)) {
        ReportError(who, QOR_UI_TEXT("The acquisition is too large: %s"), {PathText(path)});
        return bad;
    }
    // The slash is kept, so the name can simply be appended. A path without one gives an empty
    // folder and the name stays relative.
    std::wstring folder(path);
    const size_t slash = folder.find_last_of(L"/\\");
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
    header->dataPath = folder + Utf8ToWide(name);
    long long bytes = 0;
    if (!IsRegularFile(header->dataPath.c_str(), &bytes)) {
        ReportError(who, QOR_UI_TEXT("Failed to open: %s"), {PathText(header->dataPath.c_str())});
        return ESwCheck::BadData;
    }
    // A longer file is accepted; bytes past the last frame are not read.
    if (bytes < dataBytes) {
        ReportError(who, QOR_UI_TEXT("File length error: %s"), {PathText(header->dataPath.c_str())});
        return ESwCheck::BadData;
    }
    return ESwCheck::Ok;
}

// Demodulates one RF frame (vectors lines of samples) into a vectors x height float image.
void Demodulate(const short* frame, int samples, int vectors, int height, float* out)
{
    float inPhase[kTaps], quadrature[kTaps];
    for (int k = 0; k < kTaps; ++k) {
        inPhase[k] = float(kInPhase[k]) / 65536.0f;
        quadrature[k] = float(kQuadrature[k]) / 65536.0f;
    }
    // Spreads the window starts from 0 to samples - 31 over the rows. With 1031 samples and 101
    // rows the step is 10: row 50 starts at sample 500, row 100 at 1000 and ends on sample 1030.
    // Needs samples >= 31, which ReadSwHeader ensures for RF files.
    const float step = height > 1 ? float(samples - kTaps) / float(height - 1) : 0.0f;
    for (int j = 0; j < height; ++j) {
        int start = int(float(j) * step + 0.5f);
        // Float rounding could push the last start too far, and the filter would then read into
        // the next echo line.
        if (start > samples - kTaps)
            start = samples - kTaps;
        for (int l = 0; l < vectors; ++l) {
            // Echo lines are contiguous in the frame but become columns of the output, so depth
            // runs down the image.
            const short* x = frame + size_t(l) * size_t(samples) + size_t(start);
            float i = 0.0f, q = 0.0f;
            for (int k = 0; k < kTaps; ++k) {
                i += inPhase[k] * float(x[k]);
                q += quadrature[k] * float(x[k]);
            }
            const float power = i * i + q * q;
            float pixel = 0.0f;
            // Below 1 the logarithm is negative and its square would grow again, showing the
            // faintest echoes as bright.
            if (power > 1.0f) {
                const float lg = std::log(power);
                pixel = lg * lg;
            }
            out[size_t(j) * size_t(vectors) + size_t(l)] = pixel;
        }
    }
}

}  // namespace

bool CFltImg::OpenSW(const wchar_t* path)
{
    SSwHeader hd;
    if (ReadSwHeader(path, "CFltImg::OpenSW", &hd) != ESwCheck::Ok)
        return false;
    const int w = hd.width, h = hd.height, middle = hd.frames / 2;
    try {
        CImg2D<float> plane(w, h);
        if (hd.rf) {
            const int s = hd.samples, v = hd.vectors;
            CImg2D<short> frame(s, v);
            // Byte offset of the middle frame: twice frames / 2, times the samples per frame. Five
            // frames give 4 * s * v, the start of frame 2 at two bytes a sample.
            const int offset = (hd.frames - hd.frames % 2) * s * v;
            if (!ImgReadRaw<short>(frame.Ptr(), s, v, CRect<int>(0, 0, s, v), hd.dataPath.c_str(), offset))
                return false;
            CImg2D<float> lines(v, h);
            Demodulate(frame.Ptr(), s, v, h, lines.Ptr());
            ImgResize<float, float>(lines.Ptr(), v, h, CRect<int>(0, 0, v, h), plane.Ptr(), w, h,
                                    CRect<int>(0, 0, w, h), 1);
        } else {
            CImg2D<unsigned char> bytes(w, h);
            if (!ImgReadRaw<unsigned char>(bytes.Ptr(), w, h, CRect<int>(0, 0, w, h), hd.dataPath.c_str(),
                                           middle * w * h))
                return false;
            ImgCopy<unsigned char, float>(bytes.Ptr(), w, h, CRect<int>(0, 0, w, h), plane.Ptr(), w, h,
                                          CRect<int>(0, 0, w, h));
        }
        // Every failure returns before this point, so the image held until then stays.
        Swap(plane);
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::OpenSW", "Insufficient memory.");
        return false;
    }
    return true;
}

bool ImgReadSW(const wchar_t* path, CImg3D<unsigned char>* vol)
{
    if (!vol)
        return false;
    SSwHeader hd;
    const ESwCheck check = ReadSwHeader(path, "ImgReadSW", &hd);
    if (check == ESwCheck::BadHeader)
        return false;
    if (check == ESwCheck::BadData) {
        vol->Free();
        return false;
    }
    const int w = hd.width, h = hd.height, frames = hd.frames;
    CImg3D<unsigned char> out(w, h, frames);
    bool ok = true;
    if (!hd.rf) {
        ok = ImgReadRaw3D<unsigned char>(out.Ptr(), w, h, frames, CCube<int>(0, 0, 0, w, h, frames),
                                         hd.dataPath.c_str(), 0);
    } else {
        const int s = hd.samples, v = hd.vectors;
        // Made once and overwritten for each frame.
        CImg2D<short> frame(s, v);
        CImg2D<float> lines(v, h);
        CImg2D<unsigned char> bytes(v, h);
        for (int i = 0; i < frames && ok; ++i) {
            ok = ImgReadRaw<short>(frame.Ptr(), s, v, CRect<int>(0, 0, s, v), hd.dataPath.c_str(), i * 2 * s * v);
            if (!ok)
                break;
            Demodulate(frame.Ptr(), s, v, h, lines.Ptr());
            // A log power of 10 gives 100 and so about 64 of 255. Unlike OpenSW, which resizes the
            // floats, this maps to bytes before resizing.
            ImgLinear<float, unsigned char>(lines.Ptr(), v, h, CRect<int>(0, 0, v, h), bytes.Ptr(), v, h,
                                            CRect<int>(0, 0, v, h), 0.0f, 400.0f, 0, 255);
            ImgResize<unsigned char, unsigned char>(bytes.Ptr(), v, h, CRect<int>(0, 0, v, h),
                                                    out.Ptr() + size_t(i) * size_t(w) * size_t(h), w, h,
                                                    CRect<int>(0, 0, w, h), 1);
        }
    }
    // One unreadable frame discards the whole volume, including the frames already converted.
    if (!ok) {
        vol->Free();
        return false;
    }
    vol->Swap(out);
    return true;
}

}  // namespace QOR
