#pragma once
// The displayed float image of an image window: a plane of floats that every image command
// works on, an optional true-colour copy of the picture in three byte planes, and the mapping of
// the floats to a display picture through a display mode, two limits and a colour table.
//
// The mapping runs lazily, only when something asks for the picture (drawing, the clipboard,
// saving a picture, EPS output, reading a pixel's colour), and redoes only what four stale
// flags say is out of date: limits, equalisation table, display picture and cached bitmap.
// Code that writes into the float plane directly calls FloatDataChanged afterwards.
// Copies share the display picture and the bitmap until one of them rewrites it.
// Luminance of a colour is always (0.587 G + 0.299 R) + 0.114 B in single precision, and that of
// a grey colour its level exactly (Luminance).
#include "Display/DispToolkit.h"
#include "Foundation/Records.h"
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Image/Img2D.h"
#include "Image/Img3D.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace QOR {

class CFltImg {
public:
    // 0: linear stretch between the data's minimum and maximum; 1: histogram equalisation
    // between them; 2: fixed limits set by the caller.
    enum EDisplayMode : uint32_t { Linear = 0, Equalized = 1, FixedLimits = 2 };

    // Colour table numbers besides the built-in 0 .. 13.
    static constexpr int kTrueColor = -1;
    static constexpr int kCustomTable = -2;

    CFltImg();
    // w x h zeros (or v); an empty image when w or h is not positive.
    CFltImg(int w, int h);
    CFltImg(int w, int h, float v);
    CFltImg(const CFltImg& other) = default;
    CFltImg& operator=(const CFltImg& other);
    // Free, then the other plane's header and pixels become the float plane.
    CFltImg& operator=(const CImg2D<float>& plane);

    // Resizes the plane keeping values at their vector positions (new ones 0); nothing for a
    // size that is not positive.
    void Alloc(int w, int h);
    void Alloc(int w, int h, float v);
    // The plane holds the colour's luminance, the colour planes the colour: true colour.
    void Alloc(int w, int h, const SColor& c);
    void Free();
    void Swap(CFltImg& other);
    void Swap(CImg2D<float>& plane);
    // Nothing unless v holds exactly w * h values.
    void Swap(std::vector<float>& v, int w, int h);
    // Slice z of an 8-bit volume as floats; true colour is kept when the size stays.
    void CopyXYSliceIn3D(const CImg3D<unsigned char>& vol, int z);
    void FloatDataChanged();

    // The float plane: header and pixels, read and written directly by callers.
    CImg2D<float>& Plane() { return m_flt; }
    const CImg2D<float>& Plane() const { return m_flt; }
    float* Data() { return m_flt.Ptr(); }
    const float* Data() const { return m_flt.Ptr(); }
    int Width() const { return m_flt.Width(); }
    int Height() const { return m_flt.Height(); }
    bool IsEmpty() const { return m_flt.IsEmpty(); }
    const CImg2D<unsigned char>& Red() const { return m_red; }
    const CImg2D<unsigned char>& Green() const { return m_green; }
    const CImg2D<unsigned char>& Blue() const { return m_blue; }

    // True colour.
    void AllocRGB(unsigned char r, unsigned char g, unsigned char b);
    void AllocRGB();
    // n must be W * H * 3 interleaved R, G, B bytes.
    bool SetTrueColor(const unsigned char* rgb, size_t n);
    bool CopyTrueColor(CFltImg& src);
    void RemoveTrueColor();
    // Splits the true colour out of the display picture into the colour planes when needed;
    // false without true colour.
    bool PII_to_RGB();
    bool HasTrueColor() const { return m_trueColor; }

    // Display settings.
    void SetDisplayMode(EDisplayMode mode);
    EDisplayMode GetDisplayMode() const { return m_mode; }
    bool GetDisplayLimit(float* low, float* high);
    void SetDisplayLimit(float low, float high);
    void SetColorTable(int n);
    void SetColorTable(const SColor* table);
    int GetColorTable() const { return m_colorTable; }
    const std::vector<SColor>& CustomTable() const { return m_customTable; }
    const std::vector<unsigned char>& EqualizationTable() const { return m_equTable; }
    void SetMaskColor(const SColor& c);
    // Turns the mask off: every pixel is shown again.
    void SwitchMaskOff();
    bool HasMask() const { return m_mask; }
    SColor GetMaskColor() const { return m_maskColor; }

    // The stale flags, for callers that decide whether a picture must be redrawn.
    bool IsLimitStale() const { return m_limitStale; }
    bool IsEqualizationStale() const { return m_equStale; }
    bool IsDisplayStale() const { return m_displayStale; }
    bool IsBitmapStale() const { return m_bitmapStale; }

    // Display.
    // Rebuilds the display picture: full size with a null rect, else at most the rect's size.
    bool Flt_to_PII(const CRect<int>* rect = nullptr);
    // Rebuilds the float plane from the display picture.
    bool PII_to_Flt();
    // The full-size display picture, brought up to date; null for an empty image or a failed
    // mapping. The pointer stays valid until the image changes.
    const SDispPicture* GetwxImage();
    // The display picture as it stands, without mapping (null when there is none).
    const SDispPicture* DisplayPicture() const { return m_disp.get(); }
    // A picture as the new content: with copy, only its RGB bytes are taken into the display
    // picture; without, the picture itself with its extras. Nothing for an invalid picture.
    void SetwxImage(const SDispPicture& img, bool copy);
    // Draws into rect through the installed toolkit.
    void Draw(wxDC* dc, const CRect<int>& rect);
    // The float value of (x, y) and the colour it is shown with.
    bool GetPixelInfo(int x, int y, float* v, unsigned char* r, unsigned char* g, unsigned char* b) const;

    // Files by the extension of the name, compared without case: the raw image files "u8",
    // "s8", "u16", "s16", "u32", "s32", "dbl" and "flt", the ultrasound "sw", then pictures:
    // a name "tif" or "tiff" tries OpenTIFF16 first; then our own picture readers take PNM, BMP
    // and TIFF by their contents whatever the name (PictureFile.h), a PNG name the PNG reader,
    // and what none of them takes goes to the installed toolkit. 16-bit grey pictures fill the
    // float plane as numbers (the display settings stay); 8-bit grey pictures of our readers
    // fill it with their levels, the display picture made from the plane when asked for; every
    // other picture becomes the display picture (an alpha made opaque) and the plane its
    // luminance, true colour when it has colour. A failed open leaves the image as it was.
    bool Open(const wchar_t* path);
    // Grey 16-bit TIFF of strips or tiles, unsigned or signed samples by the file's sample
    // format, as numbers; other layouts (colour, several samples, other bits, float samples)
    // and pictures the memory cannot hold (PictureFitsMemory) are refused with a message.
    bool OpenTIFF16(const char* path);
    // Numbers for the raw types, "flt", "asc" (text matrix) and "tiff" (16-bit grey TIFF, see
    // SaveTIFF16); the display colours for the picture formats ("tif" among them). Integer types
    // store a float truncated toward zero, clamped to the type's range, NaN as 0. The raw files
    // keep the float plane's spacings, as Open takes them from a raw file.
    bool Save(const wchar_t* path);
    // Signed 16-bit samples when every value fits them; unsigned ones (SAMPLEFORMAT_UINT) when
    // none is negative, some exceed 32767 and all fit 0 .. 65535. Values that fit neither are
    // clamped (to the unsigned range when none is negative, else to the signed one), with one
    // message.
    bool SaveTIFF16(const char* path);
    // The float plane as an uncompressed 8-bit palettised BMP: the current built-in colour table
    // as palette (table 0 for the custom and true-colour tables), each pixel's display index
    // under the current limits and mode, rows bottom first padded to four bytes. An infinite
    // high limit writes every row 0. False, with "Failed to save: ", when it cannot be written.
    bool SaveBmp256(const wchar_t* path);
    // The image section of an EPS page: the display colours at full size, hexadecimal, placed
    // into rect (page units) or scaled to W x H.
    bool WriteEPS(std::ofstream& out, const CRect<double>* rect = nullptr);
    // The quality of the next JPEG save; kept with the display picture, so a rebuild of it at
    // another size drops it.
    void SetJPEGQuality(int quality);
    bool GetBitmapFromClipboard();
    bool SetBitmapToClipboard();
    void SetBitmapToFloat();
    // Ultrasound acquisition: the middle frame of the "sw" header's data file.
    bool OpenSW(const wchar_t* path);

    // Operations that keep the colour planes in step with the float plane. Those with a target
    // write into it and carry this image's display settings over (mode, colour table, fixed
    // limits); the target may be this image itself. Images are never changed on failure.
    bool Crop(CFltImg* target, const CRect<int>& rect);
    bool Resize(CFltImg* target, int width, int height, int method);
    // The caller sizes the target; angle in hundredths of a degree, flag: bilinear sampling.
    bool Rotate(CFltImg* target, int angle, bool flag);
    // Radial distortion about centre; enlarge (with amount > 0) makes the target
    // (1 + amount) times as large.
    bool Radial(CFltImg* target, const CPt2D<double>& centre, double amount, bool enlarge);
    // weights: null, or a W x H float plane for the weighted mean.
    bool FltMean(CFltImg* target, const float* weights, int sx, int sy);
    bool FltMedian(CFltImg* target, int sx, int sy);
    // Projective warp into the target the caller sized: target pixel (x, y) reads this image at
    // ((c0 x + c1 y + c2) / t, (c3 x + c4 y + c5) / t), t = c6 x + c7 y + c8 (flag: bilinear);
    // pixels that map outside become 0.
    bool ProjDefm(CFltImg* target, const double* coefficients, bool flag);
    // These fill this image from a and b; this image may be one of them.
    // b beside a (sideBySide) or below it; the matching sides must be equal.
    bool Join(CFltImg& a, CFltImg& b, bool sideBySide);
    // a warped by the projective map found between b and a, into b's frame (flag: bilinear).
    bool ProjAlign(CFltImg& a, CFltImg& b, bool flag);
    // a deformed by the displacement fields that bring b onto a (flag: bilinear sampling).
    bool ElasAlign(CFltImg& a, CFltImg& b, bool flag);
    // Fusion of two images of one scene focused at different depths: each pixel from the image
    // with the clearly larger local variance, else their variance-weighted mean (their plain
    // mean where both variances are 0).
    bool AllFocus(CFltImg& a, CFltImg& b);
    // In place. Border types: 0 round corners, 1 outside the inscribed circle, 2 outside the
    // inscribed ellipse, filled with the colour (its luminance in the float plane).
    void Border(int type, const SColor& color);
    // flag: left and right exchange; else top and bottom.
    bool Flip(bool flag);
    bool Insert(CFltImg& source, int x, int y);
    // kr, kg, kb: a key colour left out; any component outside 0 .. 255 turns keying off.
    bool Insert(const SDispPicture& picture, int x, int y, int kr, int kg, int kb);
    // this = a * source + b * this over the source's place at (x, y).
    bool Blend(CFltImg& source, int x, int y, double a, double b);
    bool Gamma(double gamma);
    // Per channel of the true colour; the float plane becomes the new luminance.
    bool Gamma(double gr, double gg, double gb);
    // Fills the holes the mask marks from the pixels around them (see ImgComplete).
    bool Complete(const CFltImg& mask);
    bool FltGauss(int sx, int sy);
    bool FltISEF(double p);

private:
    // quiet: refusals without a message, for a file that is only being tried.
    bool OpenTIFF16(const char* path, bool quiet);
    void MarkDataChanged();
    void ResetMask();
    void UpdateLimits();
    void BuildEqualization();
    bool MakeDisplayPrivate();
    bool TakePicture(const std::shared_ptr<SDispPicture>& picture);
    // The float plane of a w x h picture: fill(out, plane, first, count) puts the levels
    // (0 .. 255) of pixels first .. first + count - 1, a piece at a time in order, at out (the
    // plane rewritten in place) or, with out null, at the end of *plane (a new plane, its room
    // reserved), and tells their extremes and whether they have colour; the display state then
    // follows as PII_to_Flt leaves it.
    struct SPlaneFill {
        float low, high;
        bool colour;
    };
    bool FillPlane(int w, int h, const std::function<SPlaneFill(float*, std::vector<float>*, size_t, size_t)>& fill);
    // A grey picture of one byte a pixel as the plane, with the values PII_to_Flt gives it in
    // red, green and blue; the display picture is mapped from the plane when asked for.
    bool TakeGreySamples(const unsigned char* grey, int w, int h);
    // A PNG file written straight from the plane when the picture Save would write is grey and
    // without extras: one sample a pixel, mapped as Flt_to_PII maps it. *handled false: the
    // picture is not for this path and nothing was written.
    bool SaveGreyPng(const wchar_t* path, bool* handled);
    struct SSettings {
        EDisplayMode mode;
        int colorTable;
        bool limits;
        float low, high;
    };
    SSettings CaptureSettings();
    static void ApplySettings(CFltImg* target, const SSettings& settings);
    // One operation into t (never this image): prepare(t, colour) sizes t and, for a true-colour
    // source, its colour planes; floatOp(source, t) fills the float plane and byteOp(source, t)
    // each colour plane in turn; t then takes this image's display settings. A memory failure is
    // reported under who.
    // This image takes the float plane and, when given, the three colour planes (red, green,
    // blue), then the display settings.
    void TakePlanes(CImg2D<float>* plane, CImg2D<unsigned char>* colourPlanes, const SSettings& settings);
    template <class Prepare, class FloatOp, class ByteOp>
    bool PlanesInto(CFltImg* t, const char* who, Prepare prepare, FloatOp floatOp, ByteOp byteOp);

    CImg2D<float> m_flt;
    CImg2D<unsigned char> m_red;
    CImg2D<unsigned char> m_green;
    CImg2D<unsigned char> m_blue;
    std::shared_ptr<SDispPicture> m_disp;
    std::shared_ptr<CDispBitmap> m_bitmap;
    EDisplayMode m_mode = Linear;
    int32_t m_colorTable = 0;
    float m_low = 0.0f;
    float m_high = 1.0f;
    bool m_trueColor = false;
    bool m_limitStale = true;
    bool m_equStale = true;
    bool m_displayStale = true;
    bool m_bitmapStale = true;
    bool m_mask = false;
    SColor m_maskColor;
    std::vector<SColor> m_customTable;
    std::vector<unsigned char> m_equTable;
};

}  // namespace QOR
