// 3D > Report: iso-contours, iso-surfaces and resampled volumes handed to NEB, the volume's
// spacing and the z profile tool.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Foundation/Binder.h"
#include "Foundation/Records.h"
#include "Mesh/Cube.h"
#include "Segment/Boundary.h"
#include "Segment/Labeling.h"
#include "Shape/MeasureTool.h"
#include "ShellDialogs.h"
#include "VY/VY3DReport.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYTool.h"
#include "Volume/IsoSurface.h"
#include "Volume/VolumeResize.h"
#include "XAApp.h"

namespace {

// Traces the objects of one pw x ph plane and appends a line loop per outline; vertex(u, v) maps
// a plane pixel to its figure point.
template <class F>
void VY3DReportTracePlane(const unsigned char* plane, int pw, int ph, unsigned char t, std::vector<int>* labels,
                          SVYBasicFigure* figure, F vertex)
{
    // labels is a work buffer shared by all planes of a figure; it must hold at least pw x ph
    // entries, which VY3DContourFigure sees to.
    const QOR::CRect<int> whole(0, 0, pw, ph);
    std::vector<QOR::CRect<int>> rects;
    const int k = QOR::ImgLabeling(plane, pw, ph, whole, labels->data(), pw, ph, whole,
                                   QOR::binder2nd(std::greater<unsigned char>(), t), 1, 0, 0, &rects, nullptr);
    std::vector<std::vector<QOR::CPt2D<int>>> outlines;
    // Labels count from 1 and the rectangles from 0, so object i has its box in rects[i - 1].
    // Tracing looks only inside that box, and the equal_to test leaves out other objects that
    // reach into it.
    for (int i = 1; i <= k; ++i) {
        QOR::ImgAllBoundaryOrdered(labels->data(), pw, ph, rects[size_t(i - 1)],
                                   QOR::binder2nd(std::equal_to<int>(), i), &outlines);
        for (const std::vector<QOR::CPt2D<int>>& outline : outlines) {
            // An outline without points is skipped, otherwise a start would be recorded with no
            // vertices behind it.
            if (outline.empty())
                continue;
            // The start is taken before the vertices are added and counts floats, not points:
            // after a first outline of 4 points the next one starts at 12. Each outline adds one
            // start to y and one code to z, so the two keep the same length.
            figure->y.push_back(QOR::IndexToFloat(static_cast<int>(figure->x.size())));
            figure->z.push_back(4.0f);
            for (const QOR::CPt2D<int>& p : outline) {
                float v[3];
                vertex(p.x, p.y, v);
                figure->x.insert(figure->x.end(), v, v + 3);
            }
        }
    }
}

}  // namespace

// Walks every plane of each chosen direction, traces it with VY3DReportTracePlane and collects the
// outlines in one figure. The vectors may throw bad_alloc, which the caller has to catch.
void VY3DContourFigure(const QOR::CImg3D<unsigned char>& volume, int t, bool xy, bool xz, bool yz,
                       SVYBasicFigure* figure)
{
    // Cleared before the emptiness test, so an empty volume leaves an empty figure rather than an
    // old one.
    figure->x.clear();
    figure->y.clear();
    figure->z.clear();
    const int w = volume.Width(), h = volume.Height(), d = volume.Depth();
    if (volume.IsEmpty())
        return;
    const double sx = volume.XSpacing(), sy = volume.YSpacing(), sz = volume.ZSpacing();
    const unsigned char level = static_cast<unsigned char>(static_cast<unsigned int>(t) & 0xffu);
    const unsigned char* v = volume.Ptr();
    const size_t wh = size_t(w) * size_t(h);
    // One buffer serves all three directions, so it takes the largest plane: for 100 x 50 x 200
    // that is the larger of 5000 and 100 * 200, which is 20000.
    std::vector<int> labels(std::max(wh, std::max(size_t(w), size_t(h)) * size_t(d)));
    std::vector<unsigned char> plane(labels.size());
    // The voxels of a slice already lie together in memory, so X-Y planes are traced in place
    // without a copy.
    if (xy)
        for (int z = 0; z < d; ++z)
            VY3DReportTracePlane(v + size_t(z) * wh, w, h, level, &labels, figure, [&](int u, int r, float* p) {
                p[0] = float(u * sx);
                // The figure's second axis is the height, and it runs against the slice number:
                // with 10 slices spaced 2 apart, slice 0 sits at 20 and slice 9 at 2. Image y goes
                // to the third axis. The other two directions use the same mapping, so their
                // outlines line up with these.
                p[1] = float((d - z) * sz);
                p[2] = float(r * sy);
            });
    if (xz)
        for (int y = 0; y < h; ++y) {
            // Collects row y of each slice into a plane w wide and d high, in which row r is slice
            // r.
            for (int z = 0; z < d; ++z)
                std::copy(v + size_t(z) * wh + size_t(y) * size_t(w), v + size_t(z) * wh + size_t(y + 1) * size_t(w),
                          plane.data() + size_t(z) * size_t(w));
            VY3DReportTracePlane(plane.data(), w, d, level, &labels, figure, [&](int u, int r, float* p) {
                p[0] = float(u * sx);
                p[1] = float((d - r) * sz);
                p[2] = float(y * sy);
            });
        }
    if (yz)
        for (int x = 0; x < w; ++x) {
            // Neighbours in y lie w voxels apart in the volume, so this plane is gathered voxel by
            // voxel. It is h wide and d high, hence u is image y and r the slice.
            for (int z = 0; z < d; ++z)
                for (int y = 0; y < h; ++y)
                    plane[size_t(z) * size_t(h) + size_t(y)] = v[size_t(z) * wh + size_t(y) * size_t(w) + size_t(x)];
            VY3DReportTracePlane(plane.data(), h, d, level, &labels, figure, [&](int u, int r, float* p) {
                p[0] = float(x * sx);
                p[1] = float((d - r) * sz);
                p[2] = float(u * sy);
            });
        }
}

// Turns the vertices in place so that slices stack along the second axis with slice 0 on top. It
// is a pure rotation plus a shift, so the triangles keep their winding. With depth 5 and spacing 2
// the top is 8, and (x, 3, 2) becomes (x, 6, 3).
void VY3DTurnSurface(std::vector<float>* triangles, int depth, double zSpacing)
{
    const double top = (depth - 1) * zSpacing;
    for (size_t i = 0; i + 2 < triangles->size(); i += 3) {
        float* p = triangles->data() + i;
        // The old y is kept aside because the next line overwrites it before it is needed.
        const float y = p[1];
        p[1] = static_cast<float>(top - p[2]);
        p[2] = y;
    }
}

// Gives the largest power of two not above extent: 100 gives 64 and 64 stays 64. An extent of 1 or
// less gives 1.
int VY3DPow2Below(int extent)
{
    int n = 1;
    // Comparing with half the extent, rather than doubling n first, keeps n from overflowing near
    // the top of int.
    while (n <= extent / 2)
        n *= 2;
    return n;
}

bool VY3DVolumeSend(const QOR::CRect<int>& rect, int start, int end, const QOR::CImg3D<unsigned char>& volume,
                    SVY3DVolumeSend* out)
{
    // Both ends are inclusive and cut to the volume. A range entirely outside fails as well as a
    // reversed one: start 50 in a volume of 20 slices leaves e at 19 or less. On failure out isn't
    // written.
    const int s = std::max(start, 0), e = std::min(end, volume.Depth() - 1);
    if (e < s)
        return false;
    const int extent[3] = {rect.right - rect.left, rect.bottom - rect.top, e - s + 1};
    const double spacing[3] = {volume.XSpacing(), volume.YSpacing(), volume.ZSpacing()};
    for (int i = 0; i < 3; ++i) {
        out->size[i] = VY3DPow2Below(extent[i]);
        // The spacing is stretched to keep the physical extent while the sample count drops: 100
        // pixels at 0.5 become 64 samples at 0.78125, still 50 in all. The rectangle must not be
        // empty, which On3dReportVolume checks first.
        out->spacing[i] = static_cast<float>(extent[i] * spacing[i] / out->size[i]);
    }
    out->start = s;
    out->end = e;
    return true;
}

void VY3DSpacingAnswer(const QOR::CToken& answer, double spacing[3])
{
    for (int i = 0; i < 3; ++i) {
        const double v = answer.ToDouble(0, i);
        // A value that isn't positive becomes 1, so an answer of "1 0 2.8" gives 1, 1, 2.8 and the
        // spacings stored from it stay above zero.
        spacing[i] = v > 0 ? v : 1.0;
    }
}

// The window's side.

namespace {

// Index in m_Text of the text that On3dReportZCS gives to CreatePoint, ahead of the caption.
constexpr int kVY3DReportTextInputPoint = 6;

}  // namespace

void CVYFrame::On3dReportContour(wxCommandEvent& event)
{
    if (m_Img3D.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter threshold and contour direction.\n\nExample 1: 127 1 0 0\n(Pixels > 127 are object. "
                         "X-Y plane contour)\n\nExample 2: 34 0 1 0\n(Pixels > 34 are object. X-Z plane "
                         "contour)\n\nExample 3: 34 1 1 1 (X-Y, X-Z and Y-Z plane contours)\n"),
        caption, "127 1");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    SVYBasicFigure figure;
    {
        // The block ends the busy state before the "No contour found." box. The path that found
        // something returns from inside it.
        const auto busy = ToolBusy();
        try {
            // A direction is drawn when its number is above 0. If memory runs out halfway, the
            // partly built figure is dropped and nothing is sent.
            VY3DContourFigure(m_Img3D, t.ToInt(0, 0), t.ToInt(0, 1) > 0, t.ToInt(0, 2) > 0, t.ToInt(0, 3) > 0, &figure);
        } catch (const std::bad_alloc&) {
            ToolNoMemory();
            return;
        }
        if (!figure.x.empty()) {
            m_pApp->ShowNeb(QOR::NebBasicShape, figure.x.data(), int(figure.x.size()), figure.y.data(),
                            int(figure.y.size()), figure.z.data(), int(figure.z.size()),
                            static_cast<const QOR::SColor*>(nullptr), 0, false);
            // The command comes after ShowNeb, since it is meant for the figure just handed over.
            m_pApp->CmdNeb("FixedAspect 1", true);
            return;
        }
    }
    ShellMessageBox(wxGetTranslation("No contour found."), caption, wxOK | wxICON_INFORMATION, this);
}

void CVYFrame::On3dReportIsoSurf(wxCommandEvent& event)
{
    if (m_Img3D.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter threshold, downsampling gap,\nand smoothing filter size.\n\nExample: 128 3 5 (Pixels > "
                         "127 are object.\ndownsampling gap: 3, smoothing filter size: 5 pixels)\n"),
        caption, "128 3 5");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const double sx = m_Img3D.XSpacing(), sy = m_Img3D.YSpacing(), sz = m_Img3D.ZSpacing();
    // Written as !(s > 0) so that a NaN is refused along with zero and negative values.
    if (!(sx > 0) || !(sy > 0) || !(sz > 0)) {
        ShellMessageBox(wxGetTranslation("Pixel spacing must be > 0."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    m_DispMgr.Clear(-1);
    EndCreateShape();
    const int w = m_Img3D.Width(), h = m_Img3D.Height(), d = m_Img3D.Depth();
    const unsigned char level = static_cast<unsigned char>(static_cast<unsigned int>(t.ToInt(0, 0)) & 0xffu);
    const auto busy = ToolBusy();
    std::vector<float> triangles;
    wxStopWatch watch;
    // n counts floats, not triangles, and is 64 bits wide so that a count beyond int can still be
    // recognised below.
    const int64_t n = QOR::ImgIsoSurface<unsigned char>(m_Img3D.Ptr(), w, h, d, QOR::CCube<int>(0, 0, 0, w, h, d), sx,
                                                        sy, sz, level, t.ToInt(0, 1), t.ToInt(0, 2), &triangles);
    // The NEB window takes at most INT_MAX floats.
    if (n > INT_MAX) {
        // Swapping with an empty vector gives the memory back before the box waits for the user;
        // clear() would keep it allocated.
        std::vector<float>().swap(triangles);
        ShellMessageBox(wxGetTranslation("Insufficient memory."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // A triangle takes 9 floats, three vertices of three coordinates, so n = 27 shows as 3
    // triangles. The text is added before the test for 0, so a run without a surface still reports
    // its time.
    m_DispMgr.AddText(wxString::Format(wxGetTranslation("Time: %dms. %d triangles"),
                                       static_cast<int>(watch.TimeInMicro().GetValue() / 1000), int(n / 9)));
    UpdateDisp(false, 0);
    if (n == 0)
        return;
    // The surface is turned before it is sent, as ShowNeb takes the coordinates from this same
    // vector.
    VY3DTurnSurface(&triangles, d, sz);
    // All triangles form one piece, so a single start and a single code are enough, unlike the
    // contours with one pair per outline.
    const float start = QOR::IndexToFloat(0);
    const float code = 5.0f;
    m_pApp->ShowNeb(QOR::NebBasicShape, triangles.data(), int(n), &start, 1, &code, 1,
                    static_cast<const QOR::SColor*>(nullptr), 0, false);
    m_pApp->CmdNeb("FixedAspect 1\nLighting 1\nNebType 0\nShowEdge 0\nShowSurf 1\nSurfColorTable 11\n", true);
}

void CVYFrame::On3dReportVolume(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    QOR::CRect<int> rect;
    if (!ToolDrawnRect(id, caption, false, &rect))
        return;
    if (m_Img3D.IsEmpty())
        return;
    const int w = m_Img3D.Width(), h = m_Img3D.Height(), d = m_Img3D.Depth();
    // Cutting the drawn rectangle to the image keeps the resampling inside the volume, and a
    // rectangle drawn wholly outside comes out empty and ends the command.
    rect = rect & QOR::CRect<int>(0, 0, w, h);
    if (rect.IsEmpty())
        return;
    // The suggested answer covers the whole volume; the last frame is d - 1 because both ends are
    // inclusive.
    const wxString answer =
        ToolAsk(wxGetTranslation("Enter start and end frame.\n\nExample: 0 100 (start frame: 0, end frame: 100)\n"),
                caption, wxString::Format("0 %d", d - 1));
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    SVY3DVolumeSend send;
    if (!VY3DVolumeSend(rect, t.ToInt(0, 0), t.ToInt(0, 1), m_Img3D, &send)) {
        ShellMessageBox(wxGetTranslation("Start index cannot be larger than end index."), caption, wxOK | wxICON_ERROR,
                        this);
        return;
    }
    const int nx = send.size[0], ny = send.size[1], nz = send.size[2];
    const unsigned char* voxels = m_Img3D.Ptr();
    std::vector<unsigned char> buffer;
    // A target size never exceeds its extent, nor an extent the volume, so all three being equal
    // means the whole volume was chosen and its sides are powers of two. The voxels can then go
    // out without a copy; a 256 x 256 x 64 volume does, while a width of 200 is resampled to 128.
    if (nx != w || ny != h || nz != d) {
        try {
            buffer.resize(size_t(nx) * size_t(ny) * size_t(nz));
        } catch (const std::bad_alloc&) {
            ToolNoMemory();
            return;
        }
        // The source box has exclusive upper ends, so the inclusive last frame gets 1 added.
        QOR::ImgResize3D(m_Img3D.Ptr(), w, h, d,
                         QOR::CCube<int>(rect.left, rect.top, send.start, rect.right, rect.bottom, send.end + 1),
                         buffer.data(), nx, ny, nz, QOR::CCube<int>(0, 0, 0, nx, ny, nz), 0);
        voxels = buffer.data();
    }
    // voxels points either into the window's volume or into buffer, which is declared outside the
    // block above so that it still exists for this call.
    m_pApp->ShowNeb(QOR::NebVolume, send.size, 3, send.spacing, 3, voxels, nx * ny * nz,
                    static_cast<const QOR::SColor*>(nullptr), 0, true);
}

void CVYFrame::On3dReportPixSpa(wxCommandEvent& event)
{
    if (m_Img3D.IsEmpty())
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter pixel spacing in x, y and z directions.\n\nExample: 1 0.7 2.8 (spacing in x: 1, y: 0.7, "
                         "z: 2.8 mm/sample)\n"),
        Caption(event.GetId()),
        wxString::Format("%.3g, %.3g, %.3g", m_Img3D.XSpacing(), m_Img3D.YSpacing(), m_Img3D.ZSpacing()));
    if (answer.empty())
        return;
    double spacing[3];
    VY3DSpacingAnswer(VYAnswerTokens(answer), spacing);
    // Only the scale changes, not the voxels. Contours, surfaces, volumes and distance maps made
    // afterwards use the new values; results already made keep theirs.
    m_Img3D.SetXSpacing(spacing[0]);
    m_Img3D.SetYSpacing(spacing[1]);
    m_Img3D.SetZSpacing(spacing[2]);
}

void CVYFrame::On3dReportZCS(wxCommandEvent& event)
{
    const int id = event.GetId();
    QOR::CPt2D<int> pixel;
    // Nothing is added to the display until CreatePoint returns true with a pixel.
    if (!CreatePoint(id, m_pVYApp->m_Text[kVY3DReportTextInputPoint] + " [" + Caption(id) + "]", &pixel, true))
        return;
    EndCreateShape();
    if (m_Img3D.IsEmpty())
        return;
    // The item gets the address of the window's volume rather than a copy, and the handler keeps
    // no pointer to it after passing it to the display manager.
    m_DispMgr.Add(new QOR::CPtLnStat(&m_Img3D, pixel, QOR::SColor(250, 150, 0)));
    UpdateDisp(false, 0);
}
