#include "Display/FltImg.h"
#include "Display/PictureFile.h"

#include "Display/PngFile.h"

#include "Foundation/ColorTable.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Image/ImgCopy.h"
#include "Image/ImgHistogram.h"
#include "Image/ImgStatistics.h"

#include <algorithm>
#include <cfloat>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>
#include <new>
#include <utility>

namespace QOR {

namespace {

// Above this high limit (an infinite maximum) the picture is black.
constexpr float kLargestFloat = 3.4028235e38f;

// Grey index of a value between the limits: int((v - low) * scale + 0.5) in single precision,
// clamped to 0 .. 255, which is 0 at or below low and 255 at or above high; NaN (also from NaN
// limits) gives 0. The max and min selects keep the loop free of branches on the data.
inline int GreyIndex(float v, float low, float scale)
{
#if defined(__SSE2__)
    __m128 t = _mm_set_ss((v - low) * scale + 0.5f);
    t = _mm_max_ss(t, _mm_setzero_ps());  // NaN takes the second operand: 0
    t = _mm_min_ss(t, _mm_set_ss(255.0f));
    return _mm_cvttss_si32(t);
#else
    float t = (v - low) * scale + 0.5f;
    t = t >= 0.0f ? t : 0.0f;
    t = t < 255.0f ? t : 255.0f;
    return int(t);
#endif
}

// Grey indices of n values, as GreyIndex gives them, four at a time where SSE2 is there.
void GreyIndices(const float* v, int n, float low, float scale, int* out)
{
    int j = 0;
#if defined(__SSE2__)
    const __m128 lowV = _mm_set1_ps(low), scaleV = _mm_set1_ps(scale), half = _mm_set1_ps(0.5f);
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
    for (; j + 4 <= n; j += 4) {
        __m128 t = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(v + j), lowV), scaleV), half);
        t = _mm_min_ps(_mm_max_ps(t, zero), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_cvttps_epi32(t));
    }
#endif
    for (; j < n; ++j)
        out[j] = GreyIndex(v[j], low, scale);
}

// The same indices as bytes (they lie in 0 ... 255), sixteen at a time where SSE2 is there.
void GreyIndexBytes(const float* v, int n, float low, float scale, unsigned char* out)
{
    int j = 0;
#if defined(__SSE2__)
    const __m128 lowV = _mm_set1_ps(low), scaleV = _mm_set1_ps(scale), half = _mm_set1_ps(0.5f);
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
    auto four = [&](int at) {
        __m128 t = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(v + at), lowV), scaleV), half);
        return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(t, zero), top));
    };
    for (; j + 16 <= n; j += 16) {
        const __m128i low8 = _mm_packs_epi32(four(j), four(j + 4));
        const __m128i high8 = _mm_packs_epi32(four(j + 8), four(j + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(low8, high8));
    }
#endif
    for (; j < n; ++j)
        out[j] = static_cast<unsigned char>(GreyIndex(v[j], low, scale));
}

// True-colour rendering: the pixel keeps its hue while its brightness follows the grey index.
inline void TrueColorPixel(int c, unsigned char r, unsigned char g, unsigned char b, unsigned char* out)
{
    const float lum = Luminance(r, g, b);
    if (lum == 0.0f) {
        out[0] = out[1] = out[2] = static_cast<unsigned char>(c);
        return;
    }
    const float f = float(c) / lum;
    const unsigned char channel[3] = {r, g, b};
    for (int k = 0; k < 3; ++k) {
        const float x = float(channel[k]) * f;
        out[k] = x > 255.0f ? 255 : static_cast<unsigned char>(int(x + 0.5f));
    }
}

}  // namespace

CFltImg::CFltImg() { m_flt.Free(); }

CFltImg::CFltImg(int w, int h)
{
    if (w > 0 && h > 0)
        Alloc(w, h, 0.0f);
}

CFltImg::CFltImg(int w, int h, float v)
{
    if (w > 0 && h > 0)
        Alloc(w, h, v);
}

CFltImg& CFltImg::operator=(const CFltImg& other)
{
    if (this != &other) {
        CFltImg copy(other);
        Swap(copy);
    }
    return *this;
}

CFltImg& CFltImg::operator=(const CImg2D<float>& plane)
{
    if (&plane == &m_flt)
        return *this;
    CImg2D<float> copy(plane);
    Free();
    m_flt.Swap(copy);
    return *this;
}

void CFltImg::MarkDataChanged()
{
    if (m_mode != FixedLimits)
        m_limitStale = true;
    m_equStale = true;
    m_displayStale = true;
    m_bitmapStale = true;
}

void CFltImg::ResetMask()
{
    m_mask = false;
    m_maskColor = SColor(0, 0, 0);
}

void CFltImg::FloatDataChanged() { MarkDataChanged(); }

void CFltImg::Alloc(int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    m_flt.Alloc(w, h);
    RemoveTrueColor();
    ResetMask();
    MarkDataChanged();
}

void CFltImg::Alloc(int w, int h, float v)
{
    if (w <= 0 || h <= 0)
        return;
    m_flt.Alloc(w, h, v);
    RemoveTrueColor();
    ResetMask();
    MarkDataChanged();
}

void CFltImg::Alloc(int w, int h, const SColor& c)
{
    if (w <= 0 || h <= 0)
        return;
    m_flt.Alloc(w, h, Luminance(c.r, c.g, c.b));
    AllocRGB(c.r, c.g, c.b);
    m_colorTable = kTrueColor;
    ResetMask();
    MarkDataChanged();
}

void CFltImg::Free()
{
    m_flt.Free();
    m_disp.reset();
    RemoveTrueColor();
    ResetMask();
    MarkDataChanged();
}

void CFltImg::Swap(CFltImg& other)
{
    if (this == &other)
        return;
    m_flt.Swap(other.m_flt);
    m_red.Swap(other.m_red);
    m_green.Swap(other.m_green);
    m_blue.Swap(other.m_blue);
    m_disp.swap(other.m_disp);
    m_bitmap.swap(other.m_bitmap);
    std::swap(m_mode, other.m_mode);
    std::swap(m_colorTable, other.m_colorTable);
    std::swap(m_low, other.m_low);
    std::swap(m_high, other.m_high);
    std::swap(m_trueColor, other.m_trueColor);
    std::swap(m_limitStale, other.m_limitStale);
    std::swap(m_equStale, other.m_equStale);
    std::swap(m_displayStale, other.m_displayStale);
    std::swap(m_bitmapStale, other.m_bitmapStale);
    std::swap(m_mask, other.m_mask);
    std::swap(m_maskColor, other.m_maskColor);
    m_customTable.swap(other.m_customTable);
    m_equTable.swap(other.m_equTable);
}

void CFltImg::Swap(CImg2D<float>& plane)
{
    m_flt.Swap(plane);
    RemoveTrueColor();
    ResetMask();
    MarkDataChanged();
}

void CFltImg::Swap(std::vector<float>& v, int w, int h)
{
    if (w < 0 || h < 0 || v.size() != size_t(w) * size_t(h))
        return;
    m_flt.Swap(v, w, h);
    RemoveTrueColor();
    ResetMask();
    MarkDataChanged();
}

void CFltImg::CopyXYSliceIn3D(const CImg3D<unsigned char>& vol, int z)
{
    const int w = vol.Width(), h = vol.Height();
    if (vol.IsEmpty() || w <= 0 || h <= 0)
        return;
    try {
        if (w != Width() || h != Height())
            Alloc(w, h);
        ImgCopyXY_2D<unsigned char, float>(vol.Ptr(), w, h, vol.Depth(), CRect<int>(0, 0, w, h), z, m_flt.Ptr(), w,
                                           h, CRect<int>(0, 0, w, h));
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::CopyXYSliceIn3D", "Insufficient memory.");
        return;
    }
    ResetMask();
    MarkDataChanged();
}

// ---- True colour -------------------------------------------------------------------------

void CFltImg::AllocRGB(unsigned char r, unsigned char g, unsigned char b)
{
    if (m_flt.IsEmpty())
        return;
    m_red.Alloc(Width(), Height(), r);
    m_green.Alloc(Width(), Height(), g);
    m_blue.Alloc(Width(), Height(), b);
    m_trueColor = true;
}

void CFltImg::AllocRGB()
{
    if (m_flt.IsEmpty())
        return;
    m_red.Alloc(Width(), Height());
    m_green.Alloc(Width(), Height());
    m_blue.Alloc(Width(), Height());
    m_trueColor = true;
}

bool CFltImg::SetTrueColor(const unsigned char* rgb, size_t n)
{
    if (m_flt.IsEmpty() || !rgb || n != size_t(Width()) * size_t(Height()) * 3)
        return false;
    try {
        CImg2D<unsigned char> red(Width(), Height()), green(Width(), Height()), blue(Width(), Height());
        const size_t count = size_t(Width()) * size_t(Height());
        for (size_t i = 0; i < count; ++i) {
            red[int(i)] = rgb[3 * i];
            green[int(i)] = rgb[3 * i + 1];
            blue[int(i)] = rgb[3 * i + 2];
        }
        m_red.Swap(red);
        m_green.Swap(green);
        m_blue.Swap(blue);
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::SetTrueColor", "Insufficient memory.");
        return false;
    }
    m_trueColor = true;
    m_colorTable = kTrueColor;
    m_displayStale = true;
    return true;
}

bool CFltImg::CopyTrueColor(CFltImg& src)
{
    if (&src == this)
        return m_trueColor && PII_to_RGB();
    if (src.Width() != Width() || src.Height() != Height() || m_flt.IsEmpty() || !src.PII_to_RGB())
        return false;
    try {
        CImg2D<unsigned char> red(src.m_red), green(src.m_green), blue(src.m_blue);
        m_red.Swap(red);
        m_green.Swap(green);
        m_blue.Swap(blue);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_trueColor = true;
    m_colorTable = kTrueColor;
    m_displayStale = true;
    return true;
}

void CFltImg::RemoveTrueColor()
{
    m_trueColor = false;
    m_red.Free();
    m_green.Free();
    m_blue.Free();
    if (m_colorTable == kTrueColor)
        m_colorTable = 0;
    m_displayStale = true;
}

bool CFltImg::PII_to_RGB()
{
    if (!m_trueColor)
        return false;
    const int w = Width(), h = Height();
    if (m_red.Width() == w && m_red.Height() == h && !m_red.IsEmpty())
        return true;
    // The planes come from the display picture only while it still holds the full picture.
    if (!m_disp || !m_disp->IsOk() || m_disp->width != w || m_disp->height != h) {
        ReportError("CFltImg::PII_to_RGB", "The display picture does not hold the true colour.");
        return false;
    }
    try {
        AllocRGB();
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::PII_to_RGB", "Insufficient memory.");
        m_red.Free();
        m_green.Free();
        m_blue.Free();
        return false;
    }
    const unsigned char* p = m_disp->rgb.data();
    const size_t count = size_t(w) * size_t(h);
    unsigned char* red = m_red.Ptr();
    unsigned char* green = m_green.Ptr();
    unsigned char* blue = m_blue.Ptr();
    for (size_t i = 0; i < count; ++i, p += 3) {
        red[i] = p[0];
        green[i] = p[1];
        blue[i] = p[2];
    }
    return true;
}

// ---- Display settings --------------------------------------------------------------------

void CFltImg::SetDisplayMode(EDisplayMode mode)
{
    if (mode == m_mode)
        return;
    if (m_mode == FixedLimits)
        m_limitStale = true;
    m_mode = mode;
    m_displayStale = true;
    if (mode == Equalized) {
        if (m_equTable.empty())
            m_equStale = true;
        m_equTable.resize(256, 0);
    }
}

void CFltImg::UpdateLimits()
{
    if (!m_limitStale || m_mode == FixedLimits || m_flt.IsEmpty())
        return;
    float low = 0, high = 0;
    ImgMinMax<float>(m_flt.Ptr(), Width(), Height(), CRect<int>(0, 0, Width(), Height()), &low, &high);
    if (low != low || high != high) {
        // A NaN first pixel would make NaN limits: take them from the numbers only.
        bool any = false;
        const float* p = m_flt.Ptr();
        const size_t count = size_t(Width()) * size_t(Height());
        for (size_t i = 0; i < count; ++i) {
            const float v = p[i];
            if (v != v)
                continue;
            if (!any || v < low)
                low = v;
            if (!any || v > high)
                high = v;
            any = true;
        }
        if (!any)
            low = high = 0.0f;
    }
    if (!(low < high))
        high = low + 1.0f;
    m_low = low;
    m_high = high;
    m_limitStale = false;
}

bool CFltImg::GetDisplayLimit(float* low, float* high)
{
    if (m_limitStale) {
        if (m_mode == FixedLimits || m_flt.IsEmpty())
            return false;
        UpdateLimits();
    }
    if (low)
        *low = m_low;
    if (high)
        *high = m_high;
    return true;
}

void CFltImg::SetDisplayLimit(float low, float high)
{
    if (!(low < high) || m_mode != FixedLimits)
        return;
    if (low == m_low && high == m_high)
        return;
    m_low = low;
    m_high = high;
    m_limitStale = false;
    m_displayStale = true;
}

void CFltImg::SetColorTable(int n)
{
    if (n < kTrueColor || n == m_colorTable || n >= SColorTable::kTableCount)
        return;
    if (n == kTrueColor && !m_trueColor)
        return;
    m_colorTable = n;
    m_displayStale = true;
}

void CFltImg::SetColorTable(const SColor* table)
{
    if (!table)
        return;
    m_customTable.assign(table, table + 256);
    m_colorTable = kCustomTable;
    m_displayStale = true;
}

void CFltImg::SetMaskColor(const SColor& c)
{
    m_maskColor = c;
    m_mask = true;
    m_bitmapStale = true;
}

void CFltImg::SwitchMaskOff()
{
    ResetMask();
    m_bitmapStale = true;
}

// ---- Mapping -----------------------------------------------------------------------------

void CFltImg::BuildEqualization()
{
    int hist[256];
    ImgHistogram<float>(m_flt.Ptr(), Width(), Height(), CRect<int>(0, 0, Width(), Height()), m_low, m_high, hist,
                        256);
    m_equTable.assign(256, 0);
    const double n = double(Width()) * double(Height());
    double sum = hist[0] / n;
    for (int k = 1; k < 256; ++k) {
        sum += hist[k] / n;
        m_equTable[size_t(k)] = static_cast<unsigned char>(std::min(255, int(sum * 255.0 + 0.5)));
    }
    m_equStale = false;
}

bool CFltImg::MakeDisplayPrivate()
{
    if (m_disp && m_disp.use_count() > 1) {
        try {
            m_disp = std::make_shared<SDispPicture>(*m_disp);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

bool CFltImg::Flt_to_PII(const CRect<int>* rect)
{
    if (m_flt.IsEmpty())
        return true;
    const int w = Width(), h = Height();
    int dw = w, dh = h;
    if (rect) {
        dw = std::min(rect->right - rect->left, w);
        dh = std::min(rect->bottom - rect->top, h);
        if (dw <= 0 || dh <= 0)
            return false;
    }
    UpdateLimits();
    if (m_trueColor && !PII_to_RGB())
        return false;
    const SColor* table = nullptr;
    if (m_colorTable == kCustomTable && m_customTable.size() == 256)
        table = m_customTable.data();
    else if (m_colorTable >= 0 && m_colorTable < SColorTable::kTableCount)
        table = SColorTable::ppCT[m_colorTable];
    const bool trueColor = m_colorTable == kTrueColor && m_trueColor;
    if (!table && !trueColor) {
        ReportError("CFltImg::Flt_to_PII", "The colour table is not available.");
        return false;
    }

    try {
        if (m_disp && m_disp->IsOk() && m_disp->width == dw && m_disp->height == dh) {
            if (!MakeDisplayPrivate())
                return false;
        } else {
            m_disp = std::make_shared<SDispPicture>(dw, dh);
        }
        if (m_high > kLargestFloat) {
            m_disp = std::make_shared<SDispPicture>(dw, dh);
            m_displayStale = false;
            return true;
        }
        if (m_mode == Equalized && (m_equStale || m_equTable.size() != 256))
            BuildEqualization();
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::Flt_to_PII", "Insufficient memory.");
        return false;
    }

    // Nearest-lower sampling: display column j reads source column int(j * W / dw).
    const double qx = double(w) / double(dw), qy = double(h) / double(dh);
    std::vector<int> column(static_cast<size_t>(dw));
    for (int j = 0; j < dw; ++j)
        column[size_t(j)] = int(j * qx);
    unsigned char grey[256];
    for (int k = 0; k < 256; ++k)
        grey[k] = static_cast<unsigned char>(m_mode == Equalized ? m_equTable[size_t(k)] : k);
    SColor lut[256];
    if (table)
        for (int k = 0; k < 256; ++k)
            lut[k] = table[grey[k]];
    const float low = m_low, high = m_high;
    const float scale = 255.0f / (high - low);
    unsigned char* out = m_disp->rgb.data();
    std::vector<float> sampled(dw == w ? 0 : static_cast<size_t>(dw));
    std::vector<int> index(static_cast<size_t>(dw));
    for (int i = 0; i < dh; ++i) {
        const size_t rowStart = size_t(int(i * qy)) * size_t(w);
        const float* src = m_flt.Ptr() + rowStart;
        if (dw != w) {
            for (int j = 0; j < dw; ++j)
                sampled[size_t(j)] = src[column[size_t(j)]];
            GreyIndices(sampled.data(), dw, low, scale, index.data());
        } else {
            GreyIndices(src, dw, low, scale, index.data());
        }
        unsigned char* dst = out + size_t(i) * size_t(dw) * 3;
        if (trueColor) {
            const unsigned char* red = m_red.Ptr() + rowStart;
            const unsigned char* green = m_green.Ptr() + rowStart;
            const unsigned char* blue = m_blue.Ptr() + rowStart;
            for (int j = 0; j < dw; ++j) {
                const int x = column[size_t(j)];
                TrueColorPixel(grey[index[size_t(j)]], red[x], green[x], blue[x], dst + 3 * j);
            }
        } else {
            for (int j = 0; j < dw; ++j) {
                const SColor& c = lut[index[size_t(j)]];
                dst[3 * j] = c.r;
                dst[3 * j + 1] = c.g;
                dst[3 * j + 2] = c.b;
            }
        }
    }
    m_displayStale = false;
    return true;
}

bool CFltImg::SaveGreyPng(const wchar_t* path, bool* handled)
{
    *handled = false;
    const int w = Width(), h = Height();
    if (m_flt.IsEmpty() || m_trueColor)
        return false;
    // The picture Save hands the toolkit: the display picture while it is up to date, else the
    // one Flt_to_PII maps, which keeps a display picture of the same size with its extras.
    const bool samePicture = m_disp && m_disp->IsOk() && m_disp->width == w && m_disp->height == h;
    if (samePicture && (!m_displayStale || !m_disp->alpha.empty() || m_disp->hasMask))
        return false;
    UpdateLimits();
    const SColor* table = nullptr;
    if (m_colorTable == kCustomTable && m_customTable.size() == 256)
        table = m_customTable.data();
    else if (m_colorTable >= 0 && m_colorTable < SColorTable::kTableCount)
        table = SColorTable::ppCT[m_colorTable];
    if (!table || m_high > kLargestFloat)
        return false;
    try {
        if (m_mode == Equalized && (m_equStale || m_equTable.size() != 256))
            BuildEqualization();
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The grey of each index as Flt_to_PII maps it; a table with any colour is no grey picture.
    unsigned char lut[256];
    bool identity = true;
    for (int k = 0; k < 256; ++k) {
        const SColor& c = table[m_mode == Equalized ? m_equTable[size_t(k)] : k];
        if (c.r != c.g || c.g != c.b)
            return false;
        lut[k] = c.r;
        identity = identity && c.r == k;
    }
    *handled = true;
    const float low = m_low, scale = 255.0f / (m_high - m_low);
    std::vector<unsigned char> row(static_cast<size_t>(w));
    return WritePng(path, w, h, 1, [&](int y) {
        // The grey table (the usual one) maps every index to itself.
        GreyIndexBytes(m_flt.Ptr() + size_t(y) * size_t(w), w, low, scale, row.data());
        if (!identity)
            for (unsigned char& grey : row)
                grey = lut[grey];
        return row.data();
    });
}

bool CFltImg::SaveBmp256(const wchar_t* path)
{
    if (m_flt.IsEmpty())
        return false;
    UpdateLimits();
    const int w = Width(), h = Height();
    const size_t stride = (size_t(w) + 3) / 4 * 4;
    const uint64_t pixelBytes = uint64_t(stride) * uint64_t(h);
    if (pixelBytes > 0xffffffffull - 1078) {
        ReportError("CFltImg::SaveBmp256", "Failed to save: " + PathText(path));
        return false;
    }
    std::vector<unsigned char> file;
    try {
        if (m_mode == Equalized && (m_equStale || m_equTable.size() != 256))
            BuildEqualization();
        file.assign(size_t(1078 + pixelBytes), 0);
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::SaveBmp256", "Insufficient memory.");
        return false;
    }
    auto put32 = [&file](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            file[at + size_t(k)] = static_cast<unsigned char>(v >> (8 * k));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 1078);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    file[26] = 1;   // planes
    file[28] = 8;   // bits per pixel
    put32(46, 256);  // colours used
    const int n = m_colorTable >= 0 && m_colorTable < SColorTable::kTableCount ? m_colorTable : 0;
    const SColor* table = SColorTable::ppCT[n];
    for (int k = 0; k < 256 && table; ++k) {
        file[size_t(54 + 4 * k)] = table[k].b;
        file[size_t(55 + 4 * k)] = table[k].g;
        file[size_t(56 + 4 * k)] = table[k].r;
    }
    if (m_high <= kLargestFloat) {
        const float scale = 255.0f / (m_high - m_low);
        std::vector<int> index(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            GreyIndices(m_flt.Ptr() + size_t(y) * size_t(w), w, m_low, scale, index.data());
            unsigned char* row = file.data() + 1078 + size_t(h - 1 - y) * stride;
            for (int x = 0; x < w; ++x) {
                const int k = index[size_t(x)];
                row[x] = m_mode == Equalized ? m_equTable[size_t(k)] : static_cast<unsigned char>(k);
            }
        }
    }
    CFileReplace bmp;
    if (!bmp.Begin(path, "CFltImg::SaveBmp256"))
        return false;
    bmp.Write(file.data(), file.size());
    return bmp.Commit();
}

bool CFltImg::PII_to_Flt()
{
    if (!m_disp || !m_disp->IsOk())
        return false;
    return FillPlane(m_disp->width, m_disp->height,
                     [rgb = m_disp->rgb.data()](float* out, std::vector<float>* plane, size_t first, size_t count) {
        if (!out) {
            plane->resize(first + count);   // within the plane's room: the piece is still in the cache
            out = plane->data() + first;
        }
        // Colour and the limits as running values in registers, without a branch per pixel:
        // the luminance is finite, so the order of the comparisons does not matter.
        const unsigned char* p = rgb + 3 * first;
        unsigned colourBits = 0;
        float maxValue = 0.0f, minValue = 255.0f;
        for (size_t i = 0; i < count; ++i) {
            const unsigned char r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
            const float v = Luminance(r, g, b);
            out[i] = v;
            colourBits |= unsigned(r ^ g) | unsigned(g ^ b);
            maxValue = std::max(maxValue, v);
            minValue = std::min(minValue, v);
        }
        return SPlaneFill{minValue, maxValue, colourBits != 0};
    });
}

bool CFltImg::TakeGreySamples(const unsigned char* grey, int w, int h)
{
    // The values PII_to_Flt gives the same picture in red, green and blue: the luminance of
    // equal channels, the byte itself.
    const bool taken = FillPlane(w, h, [grey](float* out, std::vector<float>* plane, size_t first, size_t count) {
        // Two plain loops, each vectorised: the extremes of the bytes, the values (appended to a
        // new plane as they are made, so its memory is written once).
        const unsigned char* g = grey + first;
        unsigned char lowest = 255, highest = 0;
        for (size_t i = 0; i < count; ++i) {
            lowest = std::min(lowest, g[i]);
            highest = std::max(highest, g[i]);
        }
        if (!out)
            plane->insert(plane->end(), g, g + count);
        else
            for (size_t i = 0; i < count; ++i)
                out[i] = float(g[i]);
        return SPlaneFill{float(lowest), float(highest), false};
    });
    if (!taken)
        return false;
    // No display picture is kept: it is mapped from the plane when it is asked for.
    m_disp.reset();
    m_displayStale = true;
    return true;
}

bool CFltImg::FillPlane(int w, int h, const std::function<SPlaneFill(float*, std::vector<float>*, size_t, size_t)>& fill)
{
    // A plane of the picture's size is rewritten in place: reading pictures of one size one
    // after another (a batch) takes no new memory. A new plane is reserved, not cleared, and
    // grows a cache-sized piece at a time as fill appends to it.
    const bool inPlace = !m_flt.IsEmpty() && m_flt.Width() == w && m_flt.Height() == h;
    const size_t count = size_t(w) * size_t(h);
    std::vector<float> values;
    try {
        if (!inPlace)
            ReservePicture(&values, count);
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::PII_to_Flt", "Insufficient memory.");
        return false;
    }
    const bool wasEmpty = m_flt.IsEmpty();
    // The picture stays in the display picture; only the split planes go.
    m_trueColor = false;
    m_red.Free();
    m_green.Free();
    m_blue.Free();
    if (m_colorTable == kTrueColor)
        m_colorTable = 0;
    if (wasEmpty) {
        m_mode = FixedLimits;
        if (m_low != 0.0f || m_high != 255.0f) {
            m_low = 0.0f;
            m_high = 255.0f;
        }
    }
    constexpr size_t kPiece = 1 << 16;
    SPlaneFill filled{255.0f, 0.0f, false};   // the extremes of levels 0 .. 255 before any piece
    for (size_t first = 0; first < count; first += kPiece) {
        const size_t n = std::min(kPiece, count - first);
        const SPlaneFill piece = inPlace ? fill(m_flt.Ptr() + first, nullptr, first, n) : fill(nullptr, &values, first, n);
        filled.low = std::min(filled.low, piece.low);
        filled.high = std::max(filled.high, piece.high);
        filled.colour = filled.colour || piece.colour;
    }
    if (!inPlace)
        m_flt.Swap(values, w, h);
    if (m_mode != FixedLimits) {
        m_low = filled.low;
        m_high = filled.high > filled.low ? filled.high : filled.low + 1.0f;
    }
    m_trueColor = filled.colour;
    if (filled.colour)
        m_colorTable = kTrueColor;
    else if (m_colorTable < 0)
        m_colorTable = 0;
    if (m_colorTable >= 1)
        m_displayStale = true;
    else
        m_displayStale = m_low != 0.0f || m_high != 255.0f || m_mode == Equalized;
    m_limitStale = false;
    m_equStale = true;
    m_bitmapStale = true;
    return true;
}

const SDispPicture* CFltImg::GetwxImage()
{
    if (m_flt.IsEmpty())
        return nullptr;
    if (!m_displayStale && m_disp && m_disp->IsOk() && m_disp->width == Width() && m_disp->height == Height())
        return m_disp.get();
    if (!Flt_to_PII(nullptr))
        return nullptr;
    return m_disp.get();
}

bool CFltImg::TakePicture(const std::shared_ptr<SDispPicture>& picture)
{
    m_disp = picture;
    return PII_to_Flt();
}

void CFltImg::SetwxImage(const SDispPicture& img, bool copy)
{
    if (!img.IsOk())
        return;
    try {
        if (copy) {
            if (m_disp && m_disp->IsOk() && m_disp->width == img.width && m_disp->height == img.height &&
                MakeDisplayPrivate()) {
                std::copy(img.rgb.begin(), img.rgb.end(), m_disp->rgb.begin());
            } else {
                auto fresh = std::make_shared<SDispPicture>(img.width, img.height);
                std::copy(img.rgb.begin(), img.rgb.end(), fresh->rgb.begin());
                m_disp = fresh;
            }
        } else {
            m_disp = std::make_shared<SDispPicture>(img);
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    PII_to_Flt();
}

void CFltImg::Draw(wxDC* dc, const CRect<int>& rect)
{
    if (m_flt.IsEmpty() || rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    if (!m_disp || !m_disp->IsOk())
        m_displayStale = true;
    else if ((rw > m_disp->width && rw <= Width()) || (rh > m_disp->height && rh <= Height()))
        m_displayStale = true;
    if (m_displayStale || !m_bitmap || m_bitmap->Width() != rw || m_bitmap->Height() != rh)
        m_bitmapStale = true;
    if (m_displayStale && !Flt_to_PII(&rect))
        return;
    CDispToolkit* toolkit = GetDispToolkit();
    if (!toolkit)
        return;
    if (m_bitmapStale) {
        try {
            SDispPicture scaled = ScalePicture(*m_disp, rw, rh);
            scaled.hasMask = m_mask;
            scaled.maskColor = m_maskColor;
            m_bitmap = toolkit->MakeBitmap(scaled);
        } catch (const std::bad_alloc&) {
            m_bitmap.reset();
        }
        if (!m_bitmap)
            return;
        m_bitmapStale = false;
    }
    toolkit->DrawBitmap(dc, *m_bitmap, rect.left, rect.top, m_mask);
}

bool CFltImg::GetPixelInfo(int x, int y, float* v, unsigned char* r, unsigned char* g, unsigned char* b) const
{
    if ((m_mode != FixedLimits && m_limitStale) || (m_mode == Equalized && (m_equStale || m_equTable.size() != 256)))
        return false;
    const int w = Width(), h = Height();
    if (x < 0 || y < 0 || x >= w || y >= h || !m_disp || !m_disp->IsOk())
        return false;
    const float value = m_flt[x + y * w];
    if (v)
        *v = value;
    SColor colour;
    if (m_colorTable == kTrueColor) {
        const int dispW = m_disp->width, dispH = m_disp->height;
        int col = int(float(dispW) * float(x) / float(w) + 0.5f);
        int row = int(float(dispH) * float(y) / float(h) + 0.5f);
        col = std::clamp(col, 0, dispW - 1);
        row = std::clamp(row, 0, dispH - 1);
        const unsigned char* p = m_disp->rgb.data() + (size_t(row) * size_t(dispW) + size_t(col)) * 3;
        colour = SColor(p[0], p[1], p[2]);
    } else if (m_high > kLargestFloat) {
        colour = SColor(0, 0, 0);
    } else {
        int c = 0;
        if (!(value == value) || value <= m_low)
            c = 0;
        else if (value >= m_high)
            c = 255;
        else
        {
            const float t = (value - m_low) * 255.0f / (m_high - m_low) + 0.5f;
            c = t >= 0.0f ? std::min(255, int(std::min(t, 255.0f))) : 0;
        }
        if (m_mode == Equalized && (value == value))
            c = m_equTable[size_t(c)];
        const SColor* table = nullptr;
        if (m_colorTable == kCustomTable && m_customTable.size() == 256)
            table = m_customTable.data();
        else if (m_colorTable >= 0 && m_colorTable < SColorTable::kTableCount)
            table = SColorTable::ppCT[m_colorTable];
        if (table)
            colour = table[c];
    }
    if (r)
        *r = colour.r;
    if (g)
        *g = colour.g;
    if (b)
        *b = colour.b;
    return true;
}

}  // namespace QOR
