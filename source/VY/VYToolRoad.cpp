/*
 * Computes sizes, pixel values and menu states in free functions that need no window, and gives
 * CVYFrame the steps its Tool commands share: asking for input, picking frames, drawing a
 * rectangle, opening a result window and reporting failure. The fan, unfan and radial sizes come
 * out as 64-bit numbers, so VYResultSizeAllowed can test them before they are narrowed to int.
 * ToolSizedResult and ToolCopyResult hand out a new window only if its image has the needed size;
 * otherwise they close it and show a message. The update handlers feed UpdateState to the enabling
 * functions.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "ShellDialogs.h"
#include "Shape/DispMgr.h"
#include "Shape/ShapeBase.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "XAApp.h"

QOR::CToken VYAnswerTokens(const wxString& answer)
{
    QOR::CToken tokens;
    tokens.AddLine(std::string(answer.mb_str()));
    return tokens;
}

wxString VYTimeText(long long microseconds)
{
    // The integer division drops the fraction: 1999 microseconds show as 1ms, and less than 1000
    // as 0ms.
    return wxString::Format(wxGetTranslation("Time: %dms"), static_cast<int>(microseconds / 1000));
}

bool VYResultSizeAllowed(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= kVYMaxResultSide && height <= kVYMaxResultSide;
}

bool VYToolEnabled(int id, const SVYUpdateState& state)
{
    // This command depends on shapes alone, so it must be decided before the image test, which
    // would disable it in a window without an image.
    if (id == EVYCmd::ToolConvertVecBmp)
        return state.nShapes > 0;
    if (!state.bImage)
        return false;
    switch (id) {
    case EVYCmd::ToolBodyCrop: case EVYCmd::ToolDataEqualize: case EVYCmd::ToolDataManualSetLine: case EVYCmd::ToolDataManualSetRectangle: case EVYCmd::ToolDataManualSetCircle: case EVYCmd::ToolDataManualSetPolygon: case EVYCmd::ToolDataManualSetFreeForm: case EVYCmd::ToolFilterMosaic: case EVYCmd::ToolFitPlane:
    case EVYCmd::ToolFitPlaneBasedOnPoints: case EVYCmd::ToolFitPolynomial: case EVYCmd::ToolFitPolynomialBasedOnPoints: case EVYCmd::ToolGeomFilling: case EVYCmd::ToolGeomLineDet: case EVYCmd::ToolGeomCircleDet: case EVYCmd::ToolGeomEllipseDet: case EVYCmd::ToolReportHisto: case EVYCmd::ToolReportRGBHisto:
    case EVYCmd::ToolReportCS: case EVYCmd::ToolReportProjProjectionX: case EVYCmd::ToolReportProjProjectionY: case EVYCmd::ToolReportHMap: case EVYCmd::ToolReportPMap: case EVYCmd::ToolTransformWindowPassWindow: case EVYCmd::ToolTransformWindowBlockWindow:
        return !state.bInput;
    case EVYCmd::ToolColorRemoveTrue: case EVYCmd::ToolColorRGBToInt:
        return state.bTrueColor;
    case EVYCmd::MetroAcqProjector: case EVYCmd::MetroAcqLinearZL: case EVYCmd::MetroAcqRotaryNM: case EVYCmd::MetroAcqPiezoPJ: case EVYCmd::MetroAcqPiezoTL: case EVYCmd::MetroAcqProjTraZL: case EVYCmd::MetroAcqProjRotNM: case EVYCmd::MetroAcqTimeAve:
        return !state.bAcquiring;
    default:
        return true;
    }
}

bool VY3DEnabled(int id, const SVYUpdateState& state)
{
    if (state.nDepth <= 0)
        return false;
    switch (id) {
    case EVYCmd::ThreeDBodyCrop: case EVYCmd::ThreeDGeomFilling: case EVYCmd::ThreeDReportVolume: case EVYCmd::ThreeDReportZCS:
        return !state.bInput;
    default:
        return true;
    }
}

bool VYArithTakesFirst(int id, float a, float b)
{
    // A NaN on either side selects the first image's pixel: (3, NaN) gives 3, but (NaN, 3) gives
    // NaN. Without this test both comparisons would be false and the second would win.
    if (std::isnan(a) || std::isnan(b))
        return true;
    // Ids other than the minimum are treated as the maximum. Equal values select the second pixel.
    return id == EVYCmd::ToolArithTwoImagesMinImg1Img2 ? a < b : a > b;
}

float VYArithPixel(int id, float a, float b)
{
    switch (id) {
    case EVYCmd::ToolArithTwoImagesImg1PlusImg2: return static_cast<float>(double(a) + double(b));
    case EVYCmd::ToolArithTwoImagesImg1MinusImg2: return static_cast<float>(double(a) - double(b));
    case EVYCmd::ToolArithTwoImagesImg1TimesImg2: return a * b;
    case EVYCmd::ToolArithTwoImagesImg1OverImg2: return a / b;
    // The first image is the y argument and the second the x argument, so (1, 0) gives pi/2
    // radians.
    case EVYCmd::ToolArithTwoImagesAtan2Img1Img2: return std::atan2(a, b);
    case EVYCmd::ToolArithTwoImagesNormImg1PlusJTimesImg2: return std::sqrt(a * a + b * b);
    case EVYCmd::ToolArithTwoImagesMinImg1Img2:
    case EVYCmd::ToolArithTwoImagesMaxImg1Img2: return VYArithTakesFirst(id, a, b) ? a : b;
    default: return b;
    }
}

float VYSignedSqrt(float v)
{
    // The root of the magnitude keeps the sign, so -9 gives -3; a NaN fails the comparison and
    // stays NaN.
    return v >= 0 ? std::sqrt(v) : -std::sqrt(-v);
}

bool VYFanSize(double degrees, double r, double R, double* angle, int64_t* width, int64_t* height)
{
    // Finite numbers only: an angle that is none (or whose radians are not) would make the
    // sizes no number, which no integer can hold.
    if (!(r > 0) || !(R > r) || !std::isfinite(R) || !std::isfinite(degrees))
        return false;
    const double pi = std::acos(-1.0);
    // fmod keeps the sign of its first argument, so a is still negative for negative degrees. The
    // step below lifts it into the range above 0 up to 2 pi: -90 becomes 270 degrees, and 0
    // becomes a full turn.
    double a = std::fmod(degrees * pi / 180, 2 * pi);
    if (!std::isfinite(a))
        return false;
    if (a <= 0)
        a += 2 * pi;
    // Below a half turn the width is the outer chord; from there on it is the full diameter. With
    // r 50, R 100 and 90 degrees it is 141.4, stored as 141.
    const double w = a < pi ? 2 * R * std::sin(a / 2) : 2 * R;
    // Below a half turn the height runs from the inner arc's corners to the top of the outer arc:
    // 100 - 50 * 0.707 = 64.6, stored as 65. Beyond it the outer corners lie past the centre: 270
    // degrees gives 100 * (1 + 0.707) = 170.7, stored as 171.
    const double h = a < pi ? R - r * std::cos(a / 2) : R * (1 - std::cos(a / 2));
    *angle = a;
    // Values far beyond any allowed side are capped so the conversion stays defined.
    *width = static_cast<int64_t>(std::min(w + 0.5, 1e15));
    *height = static_cast<int64_t>(std::min(h + 0.5, 1e15));
    return true;
}

// Returns 1 if the two lines have no single crossing, with the outputs untouched; 2 if a side
// comes to zero, with the outputs already written; 0 on success.
int VYUnfanGeometry(const QOR::CLine2D<double>& a, const QOR::CLine2D<double>& b, int H, QOR::CPt2D<double>* centre,
                    double* angle, int64_t* width, int64_t* height)
{
    const double ax = a.end.x - a.start.x, ay = a.end.y - a.start.y;
    const double bx = b.end.x - b.start.x, by = b.end.y - b.start.y;
    const double det = ax * by - ay * bx;
    if (det == 0 || !std::isfinite(det))
        return 1;
    // Solves for the crossing of the two extended lines as a parameter along line a; it may lie
    // outside both drawn segments.
    const double t = ((b.start.x - a.start.x) * by - (b.start.y - a.start.y) * bx) / det;
    const QOR::CPt2D<double> c(a.start.x + t * ax, a.start.y + t * ay);
    const double ux = a.start.x - c.x, uy = a.start.y - c.y, vx = b.start.x - c.x, vy = b.start.y - c.y;
    // atan2 of cross and dot product gives the angle between the directions from the centre to the
    // two start points, and fabs makes it independent of the order of the lines.
    double fan = std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy));
    double inner = std::fabs(c.y), outer = std::fabs(H - 1 - c.y);
    // With the centre between the top and bottom rows, the fan is the larger angle around it and
    // the radii start at 0. For H 101 and c.y 40 the distances 40 and 60 become inner 0 and outer
    // 60.
    if (c.y > 0 && c.y < H - 1) {
        fan = 2 * std::acos(-1.0) - fan;
        outer = std::max(inner, outer);
        inner = 0;
    }
    // The height is the radial span and the width the arc length at the mean radius. With radii 50
    // and 150 and a fan of 1 radian, both are 100. A centre below the image makes inner the larger
    // one, hence fabs.
    const double h = std::fabs(outer - inner) + 0.5;
    const double w = (inner + outer) * fan * 0.5 + 0.5;
    *centre = c;
    *angle = fan;
    *width = static_cast<int64_t>(std::min(w, 1e15));
    *height = static_cast<int64_t>(std::min(h, 1e15));
    return *width == 0 || *height == 0 ? 2 : 0;
}

void VYRadialSize(int W, int H, double k, bool expand, int64_t* width, int64_t* height)
{
    *width = W;
    *height = H;
    // Only a positive k together with expand enlarges the result: W 100 with k 0.25 gives 125.
    // Otherwise the size stays W by H.
    if (k > 0 && expand) {
        *width = static_cast<int64_t>(std::min(W * (1 + k) + 0.5, 1e15));
        *height = static_cast<int64_t>(std::min(H * (1 + k) + 0.5, 1e15));
    }
}

unsigned char VYVoxelAdd(unsigned char p, double v)
{
    const double s = p + v;
    // Written as a negated comparison so that a NaN sum also ends here as 0, not in the integer
    // cast.
    if (!(s >= 0))
        return 0;
    if (s > 255)
        return 255;
    // The addend is cut towards zero before it is added, not the sum: 10 and -2.7 give 8, although
    // the sum is 7.3.
    return static_cast<unsigned char>(p + static_cast<int>(std::trunc(v)));
}

unsigned char VYVoxelMul(unsigned char p, double v)
{
    const double s = p * v;
    if (!(s >= 0))
        return 0;
    if (s > 255)
        return 255;
    // Here the product itself is cut: 10 * 1.29 gives 12.
    return static_cast<unsigned char>(s);
}

bool VYRotate3DSize(int axis, int* angle, int size[3], double spacing[3])
{
    // The angle is first brought into 0 to 359, so -90 becomes 270 and 450 becomes 90. On a
    // refusal angle, size and spacing all keep their old values.
    int a = *angle % 360;
    if (a < 0)
        a += 360;
    if (axis < 0 || axis > 2 || a % 90 != 0)
        return false;
    *angle = a;
    if (a == 90 || a == 270) {
        // The two axes other than the rotation axis exchange.
        const int p = axis == 0 ? 1 : 0, q = axis == 2 ? 1 : 2;
        std::swap(size[p], size[q]);
        // The spacing moves with the size so that each extent keeps its own voxel distance.
        std::swap(spacing[p], spacing[q]);
    }
    return true;
}

void VYCropShapes(const QOR::CDispMgr& src, const QOR::CRect<int>& region, QOR::CDispMgr* dst)
{
    const int n = src.GetCount();
    if (n < 2)
        return;
    // The loop stops before the last shape, so that one is never copied, and a list of fewer than
    // two shapes gives nothing.
    for (int i = 0; i + 1 < n; ++i) {
        const QOR::CShape* shape = src.GetPtr(i);
        if (!shape || QOR::CShape::DependOnImage(shape))
            continue;
        const QOR::CRect<double> box = shape->BoundingRect();
        // Only shapes wholly inside the region are taken; a box that touches its edge still counts
        // as inside.
        if (box.left < region.left || box.top < region.top || box.right > region.right || box.bottom > region.bottom)
            continue;
        QOR::CShape* copy = shape->Clone();
        // The clone is moved, not the source shape, so that the region's corner becomes the
        // origin: with region.left 10, x 12 becomes 2.
        copy->Offset(QOR::CPt2D<double>(-region.left, -region.top));
        dst->Add(copy);
    }
}

// The window's side of the road.

wxString CVYFrame::ToolAsk(const wxString& message, const wxString& caption, const wxString& value)
{
    return VYGetText(message, caption, value, this);
}

void CVYFrame::ToolWrongParameters(const wxString& caption)
{
    ShellMessageBox(m_pVYApp->m_Text[kVYToolTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
}

void CVYFrame::ToolNoMemory()
{
    ShellMessageBox(wxGetTranslation("Insufficient memory."), m_pApp->AppName(), wxOK, this);
}

void CVYFrame::ToolTimeText(long long microseconds)
{
    m_DispMgr.AddText(VYTimeText(microseconds));
}

void CVYFrame::ToolDiscard(CVYFrame* result)
{
    // What a failed command left in its own window is nothing to save.
    result->MarkSaved();
    result->Close(true);
}

bool CVYFrame::ToolPickTwo(int id, bool sameSize, const wxString& first, const wxString& second, CVYFrame* pair[2])
{
    const wxString prompts[2] = {first, second};
    std::vector<CVYFrame*> picked;
    // On false the pair is left unset, so callers must not read it.
    if (!SelectFrame(prompts, 2, sameSize, id, &picked) || picked.size() < 2)
        return false;
    pair[0] = picked[0];
    pair[1] = picked[1];
    return true;
}

bool CVYFrame::ToolDrawnRect(int id, const wxString& caption, bool remove, QOR::CRect<int>* rect)
{
    if (!CreateRect(id, m_pVYApp->m_Text[kVYToolTextInputRect] + " [" + caption + "]", rect, remove))
        return false;
    EndCreateShape();
    return true;
}

void CVYFrame::ToolOutOfMemory(CVYFrame* result)
{
    ToolDiscard(result);
    ToolNoMemory();
}

CVYFrame* CVYFrame::ToolResultFrame(const wxString& title, int width, int height, int depth)
{
    return m_pVYApp->CreateFrame(title, width, height, depth);
}

CVYFrame* CVYFrame::ToolSizedResult(const wxString& title, int width, int height, int depth)
{
    CVYFrame* result = ToolResultFrame(title, width, height, depth);
    if (!result)
        return nullptr;
    // A window can come back without an image of the requested size, which is taken as lack of
    // memory. Null therefore means either no window, without a message here, or a discarded one
    // after the message.
    const bool made = depth > 0 ? result->m_Img3D.Size() == QOR::CSize3D<int>(width, height, depth)
                                : result->m_FltImg.Width() == width && result->m_FltImg.Height() == height;
    if (!made) {
        ToolOutOfMemory(result);
        return nullptr;
    }
    return result;
}

CVYFrame* CVYFrame::ToolCopyResult(const wxString& title, int width, int height)
{
    CVYFrame* result = ToolResultFrame(title, width, height, 0);
    if (!result)
        return nullptr;
    result->m_FltImg = m_FltImg;
    // The assigned copy is checked by its size too, since a differing size shows that the pixels
    // did not arrive.
    if (result->m_FltImg.Width() != m_FltImg.Width() || result->m_FltImg.Height() != m_FltImg.Height()) {
        ToolOutOfMemory(result);
        return nullptr;
    }
    return result;
}

std::unique_ptr<wxBusyInfo> CVYFrame::ToolBusy()
{
    // The notice lasts as long as the returned object, so the caller must keep it in a variable
    // while it works.
    return std::make_unique<wxBusyInfo>(m_pVYApp->m_Text[kVYToolTextProcessing], this);
}

void CVYFrame::OnUpdateImageMenu(wxUpdateUIEvent& event)
{
    event.Enable(VYToolEnabled(event.GetId(), UpdateState()));
}

void CVYFrame::OnUpdate3D(wxUpdateUIEvent& event)
{
    event.Enable(VY3DEnabled(event.GetId(), UpdateState()));
}
