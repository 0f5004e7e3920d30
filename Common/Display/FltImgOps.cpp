// Operations of the displayed float image that keep its colour planes in step.
#include "Display/FltImg.h"

#include "Filter/Convolution.h"
#include "Filter/ElasticAlign.h"
#include "Filter/FanWarp.h"
#include "Filter/Isef.h"
#include "Filter/MeanFilter.h"
#include "Filter/MedianFilter.h"
#include "Filter/ProjectiveWarp.h"
#include "Filter/Resize.h"
#include "Filter/Rotate.h"
#include "Filter/VarianceFilter.h"
#include "Foundation/Report.h"
#include "Geom2D/Ellipse.h"
#include "Image/ImgAssign.h"
#include "Image/ImgCopy.h"
#include "Image/PixelArith.h"
#include "Segment/Complete.h"
#include "Segment/ProjectiveAlign.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace QOR {

namespace {

// Right and bottom are exclusive, so a width is right minus left and neighbouring rectangles share
// an edge value without sharing pixels.
CRect<int> Full(int w, int h) { return CRect<int>(0, 0, w, h); }

// Runs an operation into a target that may be the source itself: then into a fresh image that
// replaces the source on success.
template <class Op>
bool IntoTarget(CFltImg* self, CFltImg* target, Op op)
{
    if (!target)
        return false;
    if (target != self)
        return op(target);
    // The operation reads self while it writes, so writing in place needs a second image. If it
    // fails, self has not changed. The fresh image is empty, which is how Rotate and ProjDefm
    // recognise this case inside their operation.
    CFltImg out;
    if (!op(&out))
        return false;
    self->Swap(out);
    return true;
}

// Applies the weighting of AllFocus to one colour byte. With va 3 and vb 1, 3 exceeds 2 and a is
// taken whole. With va 3, vb 2, a 100 and b 50 the result is (2 * 50 + 3 * 100) / 5 = 80. Two zero
// weights give the plain mean instead of a division by zero.
inline unsigned char FuseByte(float va, float vb, unsigned char a, unsigned char b)
{
    if (va > 2.0f * vb)
        return a;
    if (vb > 2.0f * va)
        return b;
    const float sum = va + vb;
    const float v = sum > 0.0f ? (vb * float(b) + va * float(a)) / sum : 0.5f * (float(a) + float(b));
    return static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

// The limits flag records whether there were limits to read; low and high stay 0 otherwise, and
// ApplySettings then leaves the target's limits alone.
CFltImg::SSettings CFltImg::CaptureSettings()
{
    SSettings s{m_mode, m_colorTable, false, 0.0f, 0.0f};
    s.limits = GetDisplayLimit(&s.low, &s.high);
    return s;
}

// The target's pixels must be complete before this is called. FloatDataChanged comes last, when
// mode, table and limits are all in place.
void CFltImg::ApplySettings(CFltImg* target, const SSettings& s)
{
    target->SetDisplayMode(s.mode);
    target->SetColorTable(s.colorTable);
    if (s.limits)
        target->SetDisplayLimit(s.low, s.high);
    target->FloatDataChanged();
}

// ---- Into a target -----------------------------------------------------------------------

bool CFltImg::Crop(CFltImg* target, const CRect<int>& rect)
{
    if (m_flt.IsEmpty())
        return false;
    // The part outside the image is cut off, so the result can be smaller than asked for. In a 100
    // x 80 image the rectangle (90, 70, 120, 100) gives 10 x 10 pixels; one wholly outside is
    // refused.
    const CRect<int> r = rect & Full(Width(), Height());
    if (r.IsEmpty())
        return false;
    return IntoTarget(this, target, [&](CFltImg* t) {
        // Colour is carried over only if PII_to_RGB succeeds in providing the three byte planes.
        // If it does not, the operation goes on with the float plane alone. The other operations
        // on one image into a target handle colour in the same way.
        const bool colour = m_trueColor && PII_to_RGB();
        const int w = r.right - r.left, h = r.bottom - r.top;
        try {
            t->Alloc(w, h);
            ImgCopy<float, float>(Data(), Width(), Height(), r, t->Data(), w, h, Full(w, h));
            if (colour) {
                t->AllocRGB();
                ImgCopy<unsigned char, unsigned char>(m_red.Ptr(), Width(), Height(), r, t->m_red.Ptr(), w, h, Full(w, h));
                ImgCopy<unsigned char, unsigned char>(m_green.Ptr(), Width(), Height(), r, t->m_green.Ptr(), w, h,
                                                      Full(w, h));
                ImgCopy<unsigned char, unsigned char>(m_blue.Ptr(), Width(), Height(), r, t->m_blue.Ptr(), w, h,
                                                      Full(w, h));
            }
        } catch (const std::bad_alloc&) {
            ReportError("CFltImg::Crop", "Insufficient memory.");
            return false;
        }
        // In place, t is still the separate fresh image here, so the settings are read from the
        // unchanged source before IntoTarget swaps the two.
        ApplySettings(t, CaptureSettings());
        return true;
    });
}

bool CFltImg::Resize(CFltImg* target, int width, int height, int method)
{
    if (m_flt.IsEmpty() || width <= 0 || height <= 0)
        return false;
    return IntoTarget(this, target, [&](CFltImg* t) {
        const bool colour = m_trueColor && PII_to_RGB();
        const int w = Width(), h = Height();
        try {
            t->Alloc(width, height);
            ImgResize<float, float>(Data(), w, h, Full(w, h), t->Data(), width, height, Full(width, height), method);
            if (colour) {
                t->AllocRGB();
                // The float plane and the colour planes are resized separately with the same
                // method. The floats are not derived from the new colours, so they keep values
                // that bytes could not hold.
                const CImg2D<unsigned char>* planes[3] = {&m_red, &m_green, &m_blue};
                CImg2D<unsigned char>* out[3] = {&t->m_red, &t->m_green, &t->m_blue};
                for (int k = 0; k < 3; ++k)
                    ImgResize<unsigned char, unsigned char>(planes[k]->Ptr(), w, h, Full(w, h), out[k]->Ptr(), width,
                                                            height, Full(width, height), method);
            }
        } catch (const std::bad_alloc&) {
            ReportError("CFltImg::Resize", "Insufficient memory.");
            return false;
        }
        ApplySettings(t, CaptureSettings());
        return true;
    });
}

// The target's size is the frame of the result, so the caller must allocate it beforehand; an
// empty one is refused. Rotating in place passes that test with the image itself and keeps its
// size.
bool CFltImg::Rotate(CFltImg* target, int angle, bool flag)
{
    if (m_flt.IsEmpty() || !target || target->IsEmpty())
        return false;
    return IntoTarget(this, target, [&](CFltImg* t) {
        if (t->IsEmpty())  // rotating in place: pixels the turned picture misses keep their values
            *t = *this;
        const bool colour = m_trueColor && PII_to_RGB();
        const int w = Width(), h = Height(), tw = t->Width(), th = t->Height();
        try {
            ImgRotate<float, float>(Data(), w, h, Full(w, h), t->Data(), tw, th, Full(tw, th), angle, flag);
            if (colour) {
                // Colour planes that already match the frame are kept, so pixels the turned
                // picture misses retain their colour as they do in the float plane. Only missing
                // or wrongly sized planes are replaced, by black ones.
                if (!t->m_trueColor || t->m_red.Width() != tw || t->m_red.Height() != th)
                    t->AllocRGB(0, 0, 0);
                const CImg2D<unsigned char>* planes[3] = {&m_red, &m_green, &m_blue};
                CImg2D<unsigned char>* out[3] = {&t->m_red, &t->m_green, &t->m_blue};
                for (int k = 0; k < 3; ++k)
                    ImgRotate<unsigned char, unsigned char>(planes[k]->Ptr(), w, h, Full(w, h), out[k]->Ptr(), tw, th,
                                                            Full(tw, th), angle, flag);
            }
        } catch (const std::bad_alloc&) {
            ReportError("CFltImg::Rotate", "Insufficient memory.");
            return false;
        }
        ApplySettings(t, CaptureSettings());
        return true;
    });
}

// With enlarge set and a positive amount the result grows in proportion; in all other cases it has
// the size of the source. The centre is passed on as given.
bool CFltImg::Radial(CFltImg* target, const CPt2D<double>& centre, double amount, bool enlarge)
{
    if (m_flt.IsEmpty())
        return false;
    const int w = Width(), h = Height();
    int tw = w, th = h;
    if (amount > 0 && enlarge) {
        // Adding 0.5 before the cast rounds to the nearest pixel: a width of 100 with an amount of
        // 0.1 gives 110.5 and so 110.
        const double ew = w * (1.0 + amount) + 0.5, eh = h * (1.0 + amount) + 0.5;
        // The test must come before the casts, since converting a double that int cannot hold is
        // undefined. The product is limited as well, which keeps the pixel count within int.
        // Written as a negated "less than", it also refuses an infinite amount.
        if (!(ew < 2147483647.0 && eh < 2147483647.0 && ew * eh < 2147483647.0)) {
            ReportError("CFltImg::Radial", "Insufficient memory.");
            return false;
        }
        tw = int(ew);
        th = int(eh);
    }
    return IntoTarget(this, target, [&](CFltImg* t) {
        const bool colour = m_trueColor && PII_to_RGB();
        try {
            t->Alloc(tw, th);
            ImgRadial<float, float>(Data(), w, h, Full(w, h), t->Data(), tw, th, Full(tw, th), centre, amount);
            if (colour) {
                t->AllocRGB(0, 0, 0);
                const CImg2D<unsigned char>* planes[3] = {&m_red, &m_green, &m_blue};
                CImg2D<unsigned char>* out[3] = {&t->m_red, &t->m_green, &t->m_blue};
                for (int k = 0; k < 3; ++k)
                    ImgRadial<unsigned char, unsigned char>(planes[k]->Ptr(), w, h, Full(w, h), out[k]->Ptr(), tw, th,
                                                            Full(tw, th), centre, amount);
            }
        } catch (const std::bad_alloc&) {
            ReportError("CFltImg::Radial", "Insufficient memory.");
            return false;
        }
        ApplySettings(t, CaptureSettings());
        return true;
    });
}

// The weights are optional. If given, they are one float per pixel, laid out like this image, and
// the same ones serve the float plane and the three colour planes.
bool CFltImg::FltMean(CFltImg* target, const float* weights, int sx, int sy)
{
    if (m_flt.IsEmpty())
        return false;
    return IntoTarget(this, target, [&](CFltImg* t) {
        const bool colour = m_trueColor && PII_to_RGB();
        const int w = Width(), h = Height();
        const CRect<int> all = Full(w, h);
        try {
            t->Alloc(w, h);
            if (weights)
                ImgFltMean<float, float, float>(Data(), w, h, all, weights, w, h, all, t->Data(), w, h, all, sx, sy);
            else
                ImgFltMean<float, float>(Data(), w, h, all, t->Data(), w, h, all, sx, sy);
            if (colour) {
                t->AllocRGB();
                const CImg2D<unsigned char>* planes[3] = {&m_red, &m_green, &m_blue};
                CImg2D<unsigned char>* out[3] = {&t->m_red, &t->m_green, &t->m_blue};
                for (int k = 0; k < 3; ++k) {
                    if (weights)
                        ImgFltMean<unsigned char, float, unsigned char>(planes[k]->Ptr(), w, h, all, weights, w, h, all,
                                                                        out[k]->Ptr(), w, h, all, sx, sy);
                    else
                        ImgFltMean<unsigned char, unsigned char>(planes[k]->Ptr(), w, h, all, out[k]->Ptr(), w, h, all,
                                                                 sx, sy);
                }
            }
        } catch (const std::bad_alloc&) {
            ReportError("CFltImg::FltMean", "Insufficient memory.");
            return false;
        }
        ApplySettings(t, CaptureSettings());
        return true;
    });
}

// Each plane has its own median, so the resulting colour need not occur in the source: pure red,
// pure green and pure blue side by side have a median of 0 in each channel, which is black.
bool CFltImg::FltMedian(CFltImg* target, int sx, int sy)
{
    if (m_flt.IsEmpty())
        return false;
    return IntoTarget(this, target, [&](CFltImg* t) {
        const bool colour = m_trueColor && PII_to_RGB();
        const int w = Width(), h = Height();
        const CRect<int> all = Full(w, h);
        try {
            t->Alloc(w, h);
            ImgFltMedian<float>(Data(), w, h, all, t->Data(), w, h, all, sx, sy);
            if (colour) {
                t->AllocRGB();
                const CImg2D<unsigned char>* planes[3] = {&m_red, &m_green, &m_blue};
                CImg2D<unsigned char>* out[3] = {&t->m_red, &t->m_green, &t->m_blue};
                for (int k = 0; k < 3; ++k)
                    ImgFltMedian<unsigned char>(planes[k]->Ptr(), w, h, all, out[k]->Ptr(), w, h, all, sx, sy);
            }
        } catch (const std::bad_alloc&) {
            ReportError("CFltImg::FltMedian", "Insufficient memory.");
            return false;
        }
        ApplySettings(t, CaptureSettings());
        return true;
    });
}

// The target's size is the frame of the result, and it has to be allocated beforehand. The same
// coefficients warp all planes, so values and colours stay on top of each other.
bool CFltImg::ProjDefm(CFltImg* target, const double* coefficients, bool flag)
{
    if (m_flt.IsEmpty() || !target || target->IsEmpty() || !coefficients)
        return false;
    return IntoTarget(this, target, [&](CFltImg* t) {
        if (t->IsEmpty())  // the copy made for warping in place
            t->Alloc(Width(), Height(), 0.0f);
        const bool colour = m_trueColor && PII_to_RGB();
        const int w = Width(), h = Height(), tw = t->Width(), th = t->Height();
        try {
            // The target may hold an earlier picture. It is cleared first so that pixels the
            // warped source does not reach are 0; the colour planes start black for the same
            // reason.
            ImgAssign<float>(t->Data(), tw, th, Full(tw, th), 0.0f);
            ImgProjDefm<float>(Data(), w, h, Full(w, h), t->Data(), tw, th, Full(tw, th), coefficients, flag);
            if (colour) {
                t->AllocRGB(0, 0, 0);
                const CImg2D<unsigned char>* planes[3] = {&m_red, &m_green, &m_blue};
                CImg2D<unsigned char>* out[3] = {&t->m_red, &t->m_green, &t->m_blue};
                for (int k = 0; k < 3; ++k)
                    ImgProjDefm<unsigned char>(planes[k]->Ptr(), w, h, Full(w, h), out[k]->Ptr(), tw, th, Full(tw, th),
                                               coefficients, flag);
            }
        } catch (const std::bad_alloc&) {
            ReportError("CFltImg::ProjDefm", "Insufficient memory.");
            return false;
        }
        ApplySettings(t, CaptureSettings());
        return true;
    });
}

// ---- From two sources --------------------------------------------------------------------

bool CFltImg::Join(CFltImg& a, CFltImg& b, bool sideBySide)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    const int aw = a.Width(), ah = a.Height(), bw = b.Width(), bh = b.Height();
    // The shared edge must have equal length: the heights when side by side, the widths when
    // stacked. Nothing is scaled to fit.
    if (sideBySide ? ah != bh : aw != bw)
        return false;
    // The sizes are computed in 64 bits because the sum or the product may not fit int. Two images
    // of 40000 x 40000 stacked have 3200000000 pixels, which is above 2147483647 and refused.
    const long long rw = sideBySide ? (long long)aw + bw : aw;
    const long long rh = sideBySide ? ah : (long long)ah + bh;
    if (rw * rh > 2147483647LL) {
        ReportError("CFltImg::Join", "Insufficient memory.");
        return false;
    }
    const int w = int(rw), h = int(rh);
    const CRect<int> aPlace(0, 0, aw, ah);
    // The second image begins where the first ends: with a 100 wide and b 50 wide, b takes the
    // columns 100 to 149.
    const CRect<int> bPlace = sideBySide ? CRect<int>(aw, 0, w, h) : CRect<int>(0, ah, w, h);
    // Everything is read from a and b before this image, which may be one of them, changes.
    const bool aColour = a.m_trueColor && a.PII_to_RGB();
    const bool bColour = b.m_trueColor && b.PII_to_RGB();
    // When both images have colour, the table of a wins. The value is used only if at least one of
    // them has colour.
    const int tableOfColour = aColour ? a.m_colorTable : b.m_colorTable;
    // Fixed limits survive only if both images use exactly the same ones, because otherwise
    // neither pair would suit the joined values.
    const bool sameFixedLimits = a.m_mode == FixedLimits && b.m_mode == FixedLimits && a.m_low == b.m_low &&
                                 a.m_high == b.m_high;
    // Copied now because this image may be a, and its limits could change below before they are
    // used.
    const float low = a.m_low, high = a.m_high;
    CImg2D<float> plane;
    CImg2D<unsigned char> planes[3];
    try {
        plane.Alloc(w, h, 0.0f);
        ImgCopy<float, float>(a.Data(), aw, ah, Full(aw, ah), plane.Ptr(), w, h, aPlace);
        ImgCopy<float, float>(b.Data(), bw, bh, Full(bw, bh), plane.Ptr(), w, h, bPlace);
        if (aColour || bColour) {
            const CFltImg* sources[2] = {&a, &b};
            const bool has[2] = {aColour, bColour};
            const CRect<int> places[2] = {aPlace, bPlace};
            // The planes start at 0, so if only one source has colour, the other one's part is
            // black in them while its values are still in the float plane.
            for (int k = 0; k < 3; ++k)
                planes[k].Alloc(w, h, 0);
            for (int s = 0; s < 2; ++s) {
                if (!has[s])
                    continue;
                const CFltImg& src = *sources[s];
                const CImg2D<unsigned char>* in[3] = {&src.m_red, &src.m_green, &src.m_blue};
                for (int k = 0; k < 3; ++k)
                    ImgCopy<unsigned char, unsigned char>(in[k]->Ptr(), src.Width(), src.Height(),
                                                          Full(src.Width(), src.Height()), planes[k].Ptr(), w, h,
                                                          places[s]);
            }
        }
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::Join", "Insufficient memory.");
        return false;
    }
    // Up to here the result has been built in local planes, so a failure leaves this image's
    // values alone. From here on nothing more is read from a or b, since either may be this image.
    Swap(plane);
    if (aColour || bColour) {
        m_red.Swap(planes[0]);
        m_green.Swap(planes[1]);
        m_blue.Swap(planes[2]);
        m_trueColor = true;
        m_colorTable = tableOfColour;
    }
    if (sameFixedLimits) {
        // The mode is set first and the limits written after it, so whatever SetDisplayMode does
        // to the limits cannot replace them. Clearing m_limitStale marks them as valid. An empty
        // or reversed range is not taken over.
        SetDisplayMode(FixedLimits);
        if (low < high) {
            m_low = low;
            m_high = high;
            m_limitStale = false;
        }
    }
    MarkDataChanged();
    return true;
}

// Finds the transform that brings a onto b from the float planes, then warps a with it into local
// planes. The result goes into this image last, so this may also be a or b. Nothing is changed if
// no transform is found.
bool CFltImg::ProjAlign(CFltImg& a, CFltImg& b, bool flag)
{
    // Testing b for emptiness is not needed: it must have the size of a, which is not empty.
    if (a.IsEmpty() || a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    const int w = a.Width(), h = a.Height();
    const CRect<int> all = Full(w, h);
    double coefficients[9];
    if (!ImgProjAlign<float>(a.Data(), w, h, all, b.Data(), w, h, all, coefficients))
        return false;
    const bool colour = a.m_trueColor && a.PII_to_RGB();
    CImg2D<float> plane;
    CImg2D<unsigned char> planes[3];
    try {
        plane.Alloc(w, h, 0.0f);
        // The same coefficients and flag are used here and for the colour planes, so the colours
        // do not drift from the values.
        ImgProjDefm<float>(a.Data(), w, h, all, plane.Ptr(), w, h, all, coefficients, flag);
        if (colour) {
            const CImg2D<unsigned char>* in[3] = {&a.m_red, &a.m_green, &a.m_blue};
            for (int k = 0; k < 3; ++k) {
                planes[k].Alloc(w, h, 0);
                ImgProjDefm<unsigned char>(in[k]->Ptr(), w, h, all, planes[k].Ptr(), w, h, all, coefficients, flag);
            }
        }
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::ProjAlign", "Insufficient memory.");
        return false;
    }
    // The settings must be read before the Swap. If this image is a, they would afterwards be read
    // from an image that already holds the new plane.
    const SSettings settings = a.CaptureSettings();
    Swap(plane);
    if (colour) {
        m_red.Swap(planes[0]);
        m_green.Swap(planes[1]);
        m_blue.Swap(planes[2]);
        m_trueColor = true;
    }
    ApplySettings(this, settings);
    return true;
}

// Works like ProjAlign but with a displacement for each pixel instead of one transform for the
// whole image. It needs two float maps of the image's size besides the result.
bool CFltImg::ElasAlign(CFltImg& a, CFltImg& b, bool flag)
{
    if (a.IsEmpty() || a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    const int w = a.Width(), h = a.Height();
    const CRect<int> all = Full(w, h);
    CImg2D<float> plane, mapX, mapY;
    CImg2D<unsigned char> planes[3];
    const bool colour = a.m_trueColor && a.PII_to_RGB();
    try {
        mapX.Alloc(w, h, 0.0f);
        mapY.Alloc(w, h, 0.0f);
        // Fills mapX and mapY from the two float planes. The warps below use the maps for the
        // values and for each colour plane, so the search runs only once. If it fails, the maps
        // are dropped and this image stays as it was.
        if (!ImgElasAlign<float, float>(a.Data(), w, h, all, b.Data(), w, h, all, mapX.Ptr(), w, h, all, mapY.Ptr(),
                                        w, h, all))
            return false;
        plane.Alloc(w, h, 0.0f);
        ImgElasDefm<float, float>(a.Data(), w, h, all, mapX.Ptr(), w, h, all, mapY.Ptr(), w, h, all, plane.Ptr(), w,
                                  h, all, flag);
        if (colour) {
            const CImg2D<unsigned char>* in[3] = {&a.m_red, &a.m_green, &a.m_blue};
            for (int k = 0; k < 3; ++k) {
                planes[k].Alloc(w, h, 0);
                ImgElasDefm<unsigned char, float>(in[k]->Ptr(), w, h, all, mapX.Ptr(), w, h, all, mapY.Ptr(), w, h,
                                                  all, planes[k].Ptr(), w, h, all, flag);
            }
        }
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::ElasAlign", "Insufficient memory.");
        return false;
    }
    const SSettings settings = a.CaptureSettings();
    Swap(plane);
    if (colour) {
        m_red.Swap(planes[0]);
        m_green.Swap(planes[1]);
        m_blue.Swap(planes[2]);
        m_trueColor = true;
    }
    ApplySettings(this, settings);
    return true;
}

// Combines two pictures of the same scene by taking each pixel from the one with more local
// contrast there, or a weighted mean where both are similar. The images must already be aligned,
// because pixels are compared at equal positions.
bool CFltImg::AllFocus(CFltImg& a, CFltImg& b)
{
    if (a.IsEmpty() || a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    const int w = a.Width(), h = a.Height();
    const CRect<int> all = Full(w, h);
    // Colour needs both sources, as a pixel may come from either. If one is grey, only the float
    // plane is fused.
    const bool colour = a.m_trueColor && b.m_trueColor && a.PII_to_RGB() && b.PII_to_RGB();
    CImg2D<float> plane, va, vb;
    CImg2D<unsigned char> planes[3];
    try {
        va.Alloc(w, h, 0.0f);
        vb.Alloc(w, h, 0.0f);
        // The variance in a 3 x 3 window measures the sharpness around a pixel.
        ImgFltVariance<float, float>(a.Data(), w, h, all, va.Ptr(), w, h, all, 3, 3);
        ImgFltVariance<float, float>(b.Data(), w, h, all, vb.Ptr(), w, h, all, 3, 3);
        // The variance maps are smoothed in place so that the choice between the sources follows
        // regions and does not jump from pixel to pixel with the noise.
        ImgFltISEF<float>(va.Ptr(), w, h, all, 0.97);
        ImgFltISEF<float>(vb.Ptr(), w, h, all, 0.97);
        // The remaining planes are allocated inside the try block too, so the loop below has
        // nothing left that could run out of memory.
        plane.Alloc(w, h, 0.0f);
        if (colour)
            for (int k = 0; k < 3; ++k)
                planes[k].Alloc(w, h, 0);
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::AllFocus", "Insufficient memory.");
        return false;
    }
    const size_t count = size_t(w) * size_t(h);
    const float* pa = a.Data();
    const float* pb = b.Data();
    for (size_t i = 0; i < count; ++i) {
        // x and y are the sharpness of a and b. With 9 and 4, 9 exceeds 8 and a is taken alone.
        // With 6 and 4 neither is twice the other, so the value is (4 * b + 6 * a) / 10. FuseByte
        // gets the same pair, which keeps the colours with the values.
        const float x = va.Ptr()[i], y = vb.Ptr()[i];
        float v;
        if (x > 2.0f * y)
            v = pa[i];
        else if (y > 2.0f * x)
            v = pb[i];
        else if (x + y > 0.0f)
            v = (y * pb[i] + x * pa[i]) / (x + y);
        else
            v = 0.5f * (pa[i] + pb[i]);  // both flat here: their mean rather than 0/0
        plane.Ptr()[i] = v;
        if (colour) {
            planes[0].Ptr()[i] = FuseByte(x, y, a.m_red.Ptr()[i], b.m_red.Ptr()[i]);
            planes[1].Ptr()[i] = FuseByte(x, y, a.m_green.Ptr()[i], b.m_green.Ptr()[i]);
            planes[2].Ptr()[i] = FuseByte(x, y, a.m_blue.Ptr()[i], b.m_blue.Ptr()[i]);
        }
    }
    const SSettings settings = a.CaptureSettings();
    Swap(plane);
    if (colour) {
        m_red.Swap(planes[0]);
        m_green.Swap(planes[1]);
        m_blue.Swap(planes[2]);
        m_trueColor = true;
    }
    ApplySettings(this, settings);
    return true;
}

// ---- In place ----------------------------------------------------------------------------

void CFltImg::Border(int type, const SColor& color)
{
    // Type 0 rounds the corners, 1 uses a circle and 2 an ellipse; other types leave the image
    // unchanged.
    if (m_flt.IsEmpty() || type < 0 || type > 2)
        return;
    const int w = Width(), h = Height(), m = std::min(w, h);
    const CRect<int> all = Full(w, h);
    const bool colour = m_trueColor && PII_to_RGB();
    // Coordinates refer to pixel centres, so the middle of 5 columns is 2 and not 2.5. The circle
    // follows the shorter side: for 5 x 9 pixels its radius is 2.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    const CEllipse<double> ellipse(cx, cy, w - 1.0, h - 1.0, 0.0);
    // The parameters are auto so that one lambda serves the float plane and the byte planes, and
    // all four get exactly the same shape.
    auto fill = [&](auto* plane, auto value) {
        if (type == 0)
            ImgAssignRoundCorner(plane, w, h, all, value, 0.2 * m);
        else if (type == 1)
            ImgAssignCircle(plane, w, h, all, value, cx, cy, (m - 1) / 2.0, false);
        else
            ImgAssignEllipse(plane, w, h, all, value, ellipse, false);
    };
    // The float plane gets the brightness of the border colour, which keeps it in step with the
    // three colour planes filled below.
    fill(Data(), Luminance(color.r, color.g, color.b));
    if (colour) {
        fill(m_red.Ptr(), color.r);
        fill(m_green.Ptr(), color.g);
        fill(m_blue.Ptr(), color.b);
    }
    MarkDataChanged();
}

bool CFltImg::Flip(bool flag)
{
    if (m_flt.IsEmpty())
        return false;
    const int w = Width(), h = Height();
    // The colour planes are fetched before the float plane is turned, so both start from the same
    // orientation and each is flipped once.
    const bool colour = m_trueColor && PII_to_RGB();
    ImgFlip<float>(Data(), w, h, Full(w, h), flag);
    if (colour) {
        ImgFlip<unsigned char>(m_red.Ptr(), w, h, Full(w, h), flag);
        ImgFlip<unsigned char>(m_green.Ptr(), w, h, Full(w, h), flag);
        ImgFlip<unsigned char>(m_blue.Ptr(), w, h, Full(w, h), flag);
    }
    // The values are unchanged: limits and equalisation stay, only the picture is redone.
    m_displayStale = true;
    m_bitmapStale = true;
    return true;
}

bool CFltImg::Insert(CFltImg& source, int x, int y)
{
    // Inserting an image into itself goes through a copy, because source and destination would
    // overlap while being written. The copy has another address, so the second call does not come
    // back here.
    if (&source == this) {
        CFltImg copy(source);
        return Insert(copy, x, y);
    }
    if (m_flt.IsEmpty() || source.IsEmpty())
        return false;
    const int w = Width(), h = Height(), sw = source.Width(), sh = source.Height();
    const CRect<int> place = CRect<int>(x, y, x + sw, y + sh) & Full(w, h);
    if (place.IsEmpty())
        return false;
    // The part of the source that lands inside this image, in the source's own coordinates. For x
    // = -10 and a source 50 wide, place runs from 0 to 40 and from covers 10 to 50. Both
    // rectangles have the same size, so nothing is scaled.
    const CRect<int> from(place.left - x, place.top - y, place.right - x, place.bottom - y);
    const bool sourceColour = source.m_trueColor && source.PII_to_RGB();
    const bool ownColour = m_trueColor && PII_to_RGB();
    // A grey image that receives colour gets colour planes that are black outside the inserted
    // part. They are allocated before any value is copied, so a failure leaves the float plane
    // unchanged.
    if (sourceColour && !ownColour) {
        try {
            AllocRGB(0, 0, 0);
        } catch (const std::bad_alloc&) {
            ReportError("CFltImg::Insert", "Insufficient memory.");
            return false;
        }
    }
    ImgCopy<float, float>(source.Data(), sw, sh, from, Data(), w, h, place);
    if (sourceColour) {
        const CImg2D<unsigned char>* in[3] = {&source.m_red, &source.m_green, &source.m_blue};
        CImg2D<unsigned char>* out[3] = {&m_red, &m_green, &m_blue};
        for (int k = 0; k < 3; ++k)
            ImgCopy<unsigned char, unsigned char>(in[k]->Ptr(), sw, sh, from, out[k]->Ptr(), w, h, place);
        // Having colour planes and showing them are separate: the display switches to true colour
        // only if the source was shown that way.
        if (source.m_colorTable == kTrueColor && m_trueColor)
            m_colorTable = kTrueColor;
    } else if (ownColour) {
        // A grey source has no colours to copy. Its place is blacked out in the colour planes, so
        // the old colours do not remain over the new values.
        ImgAssign<unsigned char>(m_red.Ptr(), w, h, place, 0);
        ImgAssign<unsigned char>(m_green.Ptr(), w, h, place, 0);
        ImgAssign<unsigned char>(m_blue.Ptr(), w, h, place, 0);
    }
    MarkDataChanged();
    return true;
}

// Draws a colour picture into this image at x, y. A pixel equal to kr, kg, kb is skipped and keeps
// what was there. The result is always displayed in true colour, and an image without colour
// planes gets black ones first.
bool CFltImg::Insert(const SDispPicture& picture, int x, int y, int kr, int kg, int kb)
{
    if (!picture.IsOk() || m_flt.IsEmpty())
        return false;
    const int w = Width(), h = Height();
    const CRect<int> place = CRect<int>(x, y, x + picture.width, y + picture.height) & Full(w, h);
    if (place.IsEmpty())
        return false;
    if (!(m_trueColor && PII_to_RGB())) {
        try {
            AllocRGB(0, 0, 0);
        } catch (const std::bad_alloc&) {
            ReportError("CFltImg::Insert", "Insufficient memory.");
            return false;
        }
    }
    // The key applies only if all three components are valid bytes, so a single value such as -1
    // turns it off and every pixel is drawn.
    const bool keyed = kr >= 0 && kr <= 255 && kg >= 0 && kg <= 255 && kb >= 0 && kb <= 255;
    for (int py = place.top; py < place.bottom; ++py) {
        for (int px = place.left; px < place.right; ++px) {
            // Clipping makes sure that px - x and py - y are never negative and stay inside the
            // picture. For x = -10 the first column drawn, px = 0, reads the picture's column 10.
            // There are three bytes per pixel.
            const unsigned char* p =
                picture.rgb.data() + (size_t(py - y) * size_t(picture.width) + size_t(px - x)) * 3;
            if (keyed && p[0] == kr && p[1] == kg && p[2] == kb)
                continue;
            const size_t i = size_t(py) * size_t(w) + size_t(px);
            m_red.Ptr()[i] = p[0];
            m_green.Ptr()[i] = p[1];
            m_blue.Ptr()[i] = p[2];
            Data()[i] = Luminance(p[0], p[1], p[2]);
        }
    }
    m_colorTable = kTrueColor;
    MarkDataChanged();
    return true;
}

bool CFltImg::Blend(CFltImg& source, int x, int y, double a, double b)
{
    // As in Insert, blending with itself uses a copy, since otherwise pixels already blended would
    // be read again as source.
    if (&source == this) {
        CFltImg copy(source);
        return Blend(copy, x, y, a, b);
    }
    if (m_flt.IsEmpty() || source.IsEmpty())
        return false;
    const int w = Width(), h = Height(), sw = source.Width(), sh = source.Height();
    const CRect<int> place = CRect<int>(x, y, x + sw, y + sh) & Full(w, h);
    if (place.IsEmpty())
        return false;
    const CRect<int> from(place.left - x, place.top - y, place.right - x, place.bottom - y);
    const bool sourceColour = source.m_trueColor && source.PII_to_RGB();
    bool ownColour = m_trueColor && PII_to_RGB();
    // The source's display colours are needed before this image changes only when it is grey.
    const SDispPicture* sourcePicture = nullptr;
    if (!sourceColour && ownColour) {
        sourcePicture = source.GetwxImage();
        if (!sourcePicture)
            return false;
    }
    ImgBlend<float, float>(source.Data(), sw, sh, from, Data(), w, h, place, a, b);
    if (sourceColour) {
        if (!ownColour) {
            // This image's display colours become its true colour.
            MarkDataChanged();
            if (!Flt_to_PII(nullptr)) {
                // If the colours cannot be made, true colour is removed, so m_trueColor does not
                // stay set without planes behind it. The same applies to the second step below.
                RemoveTrueColor();
                return false;
            }
            m_trueColor = true;
            m_red.Free();
            if (!PII_to_RGB()) {
                RemoveTrueColor();
                return false;
            }
        }
        const CImg2D<unsigned char>* in[3] = {&source.m_red, &source.m_green, &source.m_blue};
        CImg2D<unsigned char>* out[3] = {&m_red, &m_green, &m_blue};
        for (int k = 0; k < 3; ++k)
            ImgBlend<unsigned char, unsigned char>(in[k]->Ptr(), sw, sh, from, out[k]->Ptr(), w, h, place, a, b);
        if (source.m_colorTable == kTrueColor)
            m_colorTable = kTrueColor;
    } else if (ownColour) {
        CImg2D<unsigned char>* out[3] = {&m_red, &m_green, &m_blue};
        for (int py = place.top; py < place.bottom; ++py)
            for (int px = place.left; px < place.right; ++px) {
                // One byte of each displayed source pixel, the red one, stands for its grey level
                // and is blended into all three planes. The row length is sw because the display
                // picture is as large as the source.
                const unsigned char s = sourcePicture->rgb[(size_t(py - y) * size_t(sw) + size_t(px - x)) * 3];
                for (int k = 0; k < 3; ++k) {
                    unsigned char& p = out[k]->Ptr()[size_t(py) * size_t(w) + size_t(px)];
                    // a weighs the source and b this image's own pixel. With both at 0.5, 200 over
                    // 101 gives 150.5, which is rounded to 151. The weights need not add up to 1,
                    // hence the limits at 0 and 255 before the cast.
                    const double v = a * s + b * p;
                    p = v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<unsigned char>(int(v + 0.5));
                }
            }
    }
    MarkDataChanged();
    return true;
}

// Applies one exponent to the values and, separately, to each colour plane. Source and destination
// are the same buffer, so no second image is needed. The three-exponent version instead computes
// the values anew from the colours.
bool CFltImg::Gamma(double gamma)
{
    if (m_flt.IsEmpty())
        return false;
    const int w = Width(), h = Height();
    const CRect<int> all = Full(w, h);
    const bool colour = m_trueColor && PII_to_RGB();
    ImgGamma<float, float>(Data(), w, h, all, Data(), w, h, all, gamma);
    if (colour) {
        CImg2D<unsigned char>* planes[3] = {&m_red, &m_green, &m_blue};
        for (CImg2D<unsigned char>* p : planes)
            ImgGamma<unsigned char, unsigned char>(p->Ptr(), w, h, all, p->Ptr(), w, h, all, gamma);
    }
    MarkDataChanged();
    return true;
}

// Needs true colour, since a grey image has no channels to treat separately. The float values are
// replaced by the brightness of the corrected colours, so any precision beyond bytes is lost.
bool CFltImg::Gamma(double gr, double gg, double gb)
{
    if (m_flt.IsEmpty() || !m_trueColor || !PII_to_RGB())
        return false;
    // A byte has only 256 values, so each channel gets a table and pow runs 768 times instead of
    // three times per pixel.
    unsigned char curve[3][256];
    const double exponents[3] = {gr, gg, gb};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 256; ++c) {
            // An exponent of 0.5 turns 64 into 127.7, stored as 127 because the cast truncates. A
            // negative exponent makes pow infinite at 0, and the clamp brings that to 255.
            const double v = 255.0 * std::pow(c / 255.0, exponents[k]);
            curve[k][c] = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
        }
    const size_t count = size_t(Width()) * size_t(Height());
    unsigned char* r = m_red.Ptr();
    unsigned char* g = m_green.Ptr();
    unsigned char* b = m_blue.Ptr();
    for (size_t i = 0; i < count; ++i) {
        r[i] = curve[0][r[i]];
        g[i] = curve[1][g[i]];
        b[i] = curve[2][b[i]];
        // Must follow the three lookups, as the brightness is taken from the new colours.
        Data()[i] = Luminance(r[i], g[i], b[i]);
    }
    MarkDataChanged();
    return true;
}

// The mask must have exactly this image's size, and its float values are used for all planes, so
// the same pixels are treated in the values and in the colours.
bool CFltImg::Complete(const CFltImg& mask)
{
    if (m_flt.IsEmpty() || mask.Width() != Width() || mask.Height() != Height() || mask.IsEmpty())
        return false;
    const int w = Width(), h = Height();
    const CRect<int> all = Full(w, h);
    const bool colour = m_trueColor && PII_to_RGB();
    // The mask may be this image: its values are read before the plane changes.
    const CImg2D<float> maskPlane = mask.m_flt;
    ImgComplete<float, float>(Data(), maskPlane.Ptr(), w, h, all);
    if (colour) {
        ImgComplete<unsigned char, float>(m_red.Ptr(), maskPlane.Ptr(), w, h, all);
        ImgComplete<unsigned char, float>(m_green.Ptr(), maskPlane.Ptr(), w, h, all);
        ImgComplete<unsigned char, float>(m_blue.Ptr(), maskPlane.Ptr(), w, h, all);
    }
    MarkDataChanged();
    return true;
}

// Filters the planes in place, so unlike FltMean there is no target and the unfiltered values are
// gone afterwards. MarkDataChanged follows once all the planes are done.
bool CFltImg::FltGauss(int sx, int sy)
{
    if (m_flt.IsEmpty())
        return false;
    const int w = Width(), h = Height();
    const bool colour = m_trueColor && PII_to_RGB();
    ImgFltGauss<float>(Data(), w, h, Full(w, h), sx, sy);
    if (colour) {
        ImgFltGauss<unsigned char>(m_red.Ptr(), w, h, Full(w, h), sx, sy);
        ImgFltGauss<unsigned char>(m_green.Ptr(), w, h, Full(w, h), sx, sy);
        ImgFltGauss<unsigned char>(m_blue.Ptr(), w, h, Full(w, h), sx, sy);
    }
    MarkDataChanged();
    return true;
}

// Works like FltGauss with a single parameter p for both directions. AllFocus calls the same
// ImgFltISEF on its variance maps, with 0.97.
bool CFltImg::FltISEF(double p)
{
    if (m_flt.IsEmpty())
        return false;
    const int w = Width(), h = Height();
    const bool colour = m_trueColor && PII_to_RGB();
    ImgFltISEF<float>(Data(), w, h, Full(w, h), p);
    if (colour) {
        ImgFltISEF<unsigned char>(m_red.Ptr(), w, h, Full(w, h), p);
        ImgFltISEF<unsigned char>(m_green.Ptr(), w, h, Full(w, h), p);
        ImgFltISEF<unsigned char>(m_blue.Ptr(), w, h, Full(w, h), p);
    }
    MarkDataChanged();
    return true;
}

}  // namespace QOR
