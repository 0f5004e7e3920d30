// Tool > Fitting: a plane or a polynomial surface fitted inside or outside a drawn rectangle, with
// a weight image or through polygon vertices, then removed from the image or shown on its own.
#include <vector>

#include <wx/intl.h>

#include "MenuTable.h"
#include "Mesh/Fit3D.h"
#include "Segment/SurfaceFit.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "VY/VYToolGeom.h"

namespace {

// Fits a plane or polynomial surface to chosen image samples, then subtracts it in place or writes
// its values to a new frame. Both menu commands run through one handler, which reads the surface
// kind and the sample source from the command id. It collects the rectangle, polygon or weight
// image, and hands plain pixel buffers to VYFitSurface. The coefficients then go to
// VYApplySurface, which works on the whole image whatever part was sampled. No pixel changes until
// the last question is answered.
inline constexpr int kVYFitTextInputPolygon = 12;
inline constexpr int kVYFitTextFitting = 353;

// wxTRANSLATE just marks the text for the catalogue. A namespace constant is set before a locale
// is loaded, so the handler translates it with wxGetTranslation when it asks.
const char* const kVYFitRegionQuestion = wxTRANSLATE("Fit inner or outer region?\n\nYes: inner.  No: outer.");

// The pixels outside rect, row by row.
std::vector<QOR::CPt3D<float>> VYFitOuterSamples(const float* img, int w, int h, const QOR::CRect<int>& rect)
{
    // Right and bottom are exclusive. In a 100 x 80 image the rectangle (10, 10, 60, 50) leaves
    // 8000 - 2000 = 6000 samples; one that covers the image leaves none, which VYFitSurface
    // reports as failure.
    std::vector<QOR::CPt3D<float>> pts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom)
                pts.emplace_back(float(x), float(y), img[size_t(y) * size_t(w) + size_t(x)]);
    return pts;
}

}  // namespace

// Counts the products of powers of x and y whose exponents add up to at most order. Order 2 gives
// 3 * 4 / 2 = 6: 1, x, y, xx, xy, yy. The division is exact because one of two consecutive
// integers is even.
int VYFitTermCount(int order)
{
    return (order + 1) * (order + 2) / 2;
}

// The samples carry the pixel position, not the fractional vertex. Vertices that fall on the same
// pixel give one sample apiece, so the size of the list is not a count of distinct positions.
std::vector<QOR::CPt3D<float>> VYFitVertexSamples(const float* img, int w, int h,
                                                  const std::vector<QOR::CPt2D<double>>& vertices)
{
    std::vector<QOR::CPt3D<float>> pts;
    for (const QOR::CPt2D<double>& v : vertices) {
        const double fx = v.x + 0.5, fy = v.y + 0.5;
        // The range is tested on the doubles before the cast, and in negated form so that NaN is
        // dropped too. With w = 100, x = -0.3 becomes pixel 0 and 99.4 pixel 99, while -0.6 and
        // 99.5 are skipped.
        if (!(fx >= 0 && fx < w && fy >= 0 && fy < h))
            continue;
        const int x = static_cast<int>(fx), y = static_cast<int>(fy);
        pts.emplace_back(float(x), float(y), img[size_t(y) * size_t(w) + size_t(x)]);
    }
    return pts;
}

bool VYFitSurface(const float* img, int w, int h, EVYFitSource source, const QOR::CRect<int>& rect,
                  const float* weight, const std::vector<QOR::CPt3D<float>>& points, int order,
                  SVYFitSurface* surface)
{
    // The fit fills a local, so *surface keeps its old content on a failed return.
    SVYFitSurface s;
    // A negative order stands for a plane. The flag travels with the result and tells
    // VYApplySurface whether a, b, c or the three lists hold the fit.
    s.bPlane = order < 0;
    const QOR::CRect<int> whole(0, 0, w, h);
    std::vector<QOR::CPt3D<float>> samples;
    if (source == EVYFitSource::Outer)
        samples = VYFitOuterSamples(img, w, h, rect);
    else if (source == EVYFitSource::Points)
        samples = points;
    bool ok = false;
    // These two sources are scattered points and go to the fits that take a list. The weighted and
    // inner fits read the image buffer directly and build no list.
    if (source == EVYFitSource::Outer || source == EVYFitSource::Points) {
        if (samples.empty())
            return false;
        const int n = static_cast<int>(samples.size());
        ok = s.bPlane ? QOR::FitPlane(samples.data(), n, &s.a, &s.b, &s.c)
                      : QOR::FitPolynomialSurf(samples.data(), n, order, &s.coefficients, &s.xExponents,
                                               &s.yExponents);
    } else if (source == EVYFitSource::Weight) {
        if (!weight)
            return false;
        // The same whole rectangle is used for image and weight, so weight must hold w x h values;
        // the handler compares the sizes beforehand.
        ok = s.bPlane ? QOR::ImgFitPlane(img, w, h, whole, weight, w, h, whole, 1, &s.a, &s.b, &s.c)
                      : QOR::ImgFitPolynomialSurf(img, w, h, whole, weight, w, h, whole, order, 1, &s.coefficients,
                                                  &s.xExponents, &s.yExponents);
    } else {
        ok = s.bPlane ? QOR::ImgFitPlane(img, w, h, rect, 1, &s.a, &s.b, &s.c)
                      : QOR::ImgFitPolynomialSurf(img, w, h, rect, order, 1, &s.coefficients, &s.xExponents,
                                                  &s.yExponents);
    }
    if (!ok)
        return false;
    *surface = std::move(s);
    return true;
}

// Pixels that were not sampled are changed too, from the extrapolated surface. The caller must
// report the change with FloatDataChanged afterwards.
void VYApplySurface(float* img, int w, int h, const SVYFitSurface& surface, bool remove)
{
    const QOR::CRect<int> whole(0, 0, w, h);
    if (surface.bPlane)
        QOR::ImgRemovePlane(img, w, h, whole, surface.a, surface.b, surface.c, remove ? 1 : 0);
    else
        QOR::ImgRemovePolynomialSurf(img, w, h, whole, surface.coefficients, surface.xExponents, surface.yExponents,
                                     remove ? 1 : 0);
}

void CVYFrame::OnToolFitPlane(wxCommandEvent& event)
{
    OnToolFitPolynomial(event);
}

void CVYFrame::OnToolFitPolynomial(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The arithmetic below needs the six fitting ids in one run: the three plane commands, then
    // the three polynomial ones, both in the order rectangle, weight, points.
    if (id < EVYCmd::ToolFitPlane || id > EVYCmd::ToolFitPolynomialBasedOnPoints)
        return;
    const bool plane = id <= EVYCmd::ToolFitPlaneBasedOnPoints;
    // 0 rectangle, 1 weight, 2 points
    const int variant = plane ? id - EVYCmd::ToolFitPlane : id - EVYCmd::ToolFitPolynomial;
    const wxString caption = Caption(id);
    const wxString fitCaption = MenuTextPlain(m_pVYApp->m_Text[kVYFitTextFitting]) + caption;
    QOR::CRect<int> rect;
    QOR::CPoly2D<double> polygon;
    std::vector<CVYFrame*> picked;
    if (variant == 0) {
        if (!ToolDrawnRect(id, caption, false, &rect))
            return;
    } else if (variant == 2) {
        if (!CreatePolygon(id, m_pVYApp->m_Text[kVYFitTextInputPolygon] + " [" + caption + "]", &polygon, true, true,
                           QOR::CPolyDisp::eByVertex))
            return;
        EndCreateShape();
    } else {
        const wxString prompts[2] = {m_pVYApp->m_Text[kVYToolTextSourceImage], m_pVYApp->m_Text[kVYToolTextWeightImage]};
        // The size check protects the reads of picked[0] (image) and picked[1] (weight) below.
        if (!SelectFrame(prompts, 2, true, id, &picked) || picked.size() < 2)
            return;
    }
    // The weight variant works on the first picked frame, which need not be this window, so a
    // removal later changes and redraws source rather than this.
    CVYFrame* source = variant == 1 ? picked[0] : this;
    QOR::CFltImg& img = source->m_FltImg;
    if (img.IsEmpty())
        return;
    const int W = img.Width(), H = img.Height();
    const float* weight = nullptr;
    if (variant == 1) {
        if (picked[1]->m_FltImg.Width() != W || picked[1]->m_FltImg.Height() != H)
            return;
        weight = picked[1]->m_FltImg.Data();
    }
    // Stays -1 for a plane, which is how VYFitSurface recognises one. Order 0, a constant surface,
    // is a valid answer for a polynomial.
    int order = -1;
    if (!plane) {
        const long d = VYGetNumber(wxGetTranslation("Enter polynomial order (0 ~ 5)."), wxGetTranslation("Order"),
                                   wxGetTranslation("Polynomial"), 2, 0, 5, this);
        if (d < 0)
            return;
        order = static_cast<int>(d);
    }
    // For the rectangle variant this is a placeholder; the inner or outer question below replaces
    // it before the fit.
    EVYFitSource from = variant == 1 ? EVYFitSource::Weight : EVYFitSource::Points;
    std::vector<QOR::CPt3D<float>> points;
    if (variant == 2) {
        points = VYFitVertexSamples(img.Data(), W, H, polygon.VtxVec());
        // A plane has three unknowns, a polynomial one per term. The check counts samples left
        // after outside vertices are dropped: at order 2, seven vertices with two outside leave 5,
        // below the 6 needed.
        const int needed = plane ? 3 : VYFitTermCount(order);
        if (static_cast<int>(points.size()) < needed) {
            const wxString message =
                plane ? wxString(wxGetTranslation("At least 3 points should be selected."))
                      : wxString::Format(wxGetTranslation("At least %d points should be selected."), needed);
            ShellMessageBox(message, caption, wxOK | wxICON_ERROR, this);
            return;
        }
    } else if (variant == 0) {
        const int answer = ShellMessageBox(wxGetTranslation(kVYFitRegionQuestion), fitCaption, wxYES_NO, this);
        // Just an explicit No selects the outside; another return value falls back to the inner
        // region.
        from = answer == wxNO ? EVYFitSource::Outer : EVYFitSource::Inner;
    }
    SVYFitSurface surface;
    if (!VYFitSurface(img.Data(), W, H, from, rect, weight, points, order, &surface)) {
        ShellMessageBox(wxGetTranslation("Fitting failed."), fitCaption, wxOK | wxICON_ERROR, this);
        return;
    }
    const wxString removeQuestion =
        plane ? wxGetTranslation("Remove the plane from the original image?\n\nYes: remove.   No: output the plane.")
              : wxGetTranslation(
                    "Remove the surface from the original image?\n\nYes: remove.   No: output the surface.");
    const wxString removeCaption = plane ? wxGetTranslation("Plane") : wxGetTranslation("Polynomial");
    if (ShellMessageBox(removeQuestion, removeCaption, wxYES_NO | wxICON_QUESTION, this) == wxYES) {
        VYApplySurface(img.Data(), W, H, surface, true);
        // Must follow the direct write to the float buffer and come before the redraw.
        img.FloatDataChanged();
        source->UpdateDisp(false, 1);
        return;
    }
    CVYFrame* result =
        ToolResultFrame(plane ? wxGetTranslation("Plane") : wxGetTranslation("Polynoimal"), W, H, 0);
    if (!result)
        return;
    // With remove false the new frame receives the surface values, and the source image stays as
    // it was.
    VYApplySurface(result->m_FltImg.Data(), W, H, surface, false);
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 0);
}
