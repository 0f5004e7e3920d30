// The plain rules of the calibration and stereo commands (see VYMetro3DCalib.h).
#include "VY/VYMetro3DCalib.h"

#include <algorithm>
#include <cmath>

#include "Filter/ImageCorrelation.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Foundation/Token.h"
#include "Image/ImgStatistics.h"
#include "Segment/CaliPtoP.h"
#include "Segment/CalibTarget.h"
#include "Segment/Stereo.h"
#include "Shape/DispMgr.h"
#include "Shape/RectDisp.h"

namespace {

QOR::CToken VYCalibTokens(const std::wstring& answer)
{
    // Characters outside ASCII become '?' rather than being dropped, so they do not silently join
    // the digits around them. They do not separate fields either: a non-breaking space between two
    // numbers leaves one token.
    std::string narrow;
    for (wchar_t c : answer)
        narrow.push_back(c > 0 && c < 128 ? static_cast<char>(c) : '?');
    QOR::CToken tokens(" ,;\t\r\n", true);
    tokens.SetString(narrow);
    return tokens;
}

}  // namespace

bool VYCalibFindGrid(const float* img, int w, int h, float contrast, SVYCalibGrid* grid)
{
    // The output is emptied first, and cols and rows are set only at the end, so a failed search
    // leaves an empty grid with both counts at 0.
    grid->points.clear();
    grid->cols = grid->rows = 0;
    if (!img || w < 1 || h < 1)
        return false;
    std::vector<float> integral;
    int cols = 0, rows = 0;
    // The search writes straight into grid->points, hence the clearing on failure. A result counts
    // only with at least four points and exactly cols x rows of them, which lets callers index the
    // points row by row.
    if (!QOR::ImgBlackSquareGrid(img, w, h, QOR::CRect<int>(0, 0, w, h), contrast, &integral, &grid->points, &cols,
                                 &rows, nullptr, nullptr, nullptr, false) ||
        cols * rows < 4 || grid->points.size() != size_t(cols) * size_t(rows)) {
        grid->points.clear();
        return false;
    }
    grid->cols = cols;
    grid->rows = rows;
    return true;
}

float VYCalibMarkSize(int h)
{
    // One 150th of the image height, but at least 4: a height of 1200 gives 8, while 480 would
    // give 3.2 and is raised to 4.
    return std::max(static_cast<float>(h) / 150.0f, 4.0f);
}

std::vector<QOR::CPt2D<double>> VYCalibWorldGrid(int cols, int rows, float s)
{
    std::vector<QOR::CPt2D<double>> pts;
    if (cols < 1 || rows < 1)
        return pts;
    pts.reserve(size_t(cols) * size_t(rows));
    // The column runs fastest. With 3 columns, 2 rows and s = 5 the list is (0,0), (5,0), (10,0),
    // (0,5), (5,5), (10,5). Calibration pairs these with the image points by position, so the
    // order must match that of the found grid.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            pts.emplace_back(static_cast<float>(c) * s, static_cast<float>(r) * s);
    return pts;
}

std::vector<QOR::CPt3D<double>> VYCalibWorldGrid(int cols, int rows, float s, float z)
{
    std::vector<QOR::CPt3D<double>> pts;
    // Reuses the flat grid, so both versions share one point order; all points get the same z.
    for (const QOR::CPt2D<double>& p : VYCalibWorldGrid(cols, rows, s))
        pts.emplace_back(p.x, p.y, z);
    return pts;
}

SVYCalibTwoViewAnswer VYCalibParseTwoView(const std::wstring& answer)
{
    const QOR::CToken tokens = VYCalibTokens(answer);
    SVYCalibTwoViewAnswer a;
    // The fields are read by position: "0.4,10,0,5" gives contrast 0.4, size 10, z1 = 0 and z2 =
    // 5.
    a.contrast = tokens.ToFloat(0, 0);
    a.size = tokens.ToFloat(0, 1);
    a.z1 = tokens.ToFloat(0, 2);
    a.z2 = tokens.ToFloat(0, 3);
    return a;
}

SVYCalibMultiAnswer VYCalibParseMulti(const std::wstring& answer)
{
    const QOR::CToken tokens = VYCalibTokens(answer);
    SVYCalibMultiAnswer a;
    a.contrast = tokens.ToFloat(0, 0);
    a.size = tokens.ToFloat(0, 1);
    // The view number is kept as typed, counted from 1; VYCalibChosenView turns it into an index.
    a.view = tokens.ToInt(0, 2);
    return a;
}

int VYCalibChosenView(int v, int count)
{
    // With 5 views, 3 gives index 2, 0 gives 0 and 9 gives 4. With no views the result is still 0,
    // so the caller has to rule out an empty list before using it.
    return std::max(0, std::min(v - 1, count - 1));
}

EVYCalibResult VYCalibTwoView(const SVYCalibView* views, int n, const SVYCalibTwoViewAnswer& answer,
                              std::vector<SVYCalibGrid>* grids, QOR::SCameraInfo* cam1, QOR::SCameraInfo* cam2)
{
    grids->clear();
    // Two views serve one camera and four serve two. The order is camera 1 at z1, camera 1 at z2,
    // then the same pair for camera 2.
    if (n != 2 && n != 4)
        return EVYCalibResult::Failed;
    QOR::CCaliPtoP cali[2];
    for (int i = 0; i < n; ++i) {
        SVYCalibGrid grid;
        // On NoGrid, grids keeps those found in earlier views, so its size is also the index of
        // the view that failed.
        if (!VYCalibFindGrid(views[i].data, views[i].w, views[i].h, answer.contrast, &grid))
            return EVYCalibResult::NoGrid;
        // View i belongs to camera i / 2 and target plane i % 2: view 3 is camera 2 at z2. Both
        // planes of a camera go into one calibration, which gives its points their depth.
        const std::vector<QOR::CPt3D<double>> world =
            VYCalibWorldGrid(grid.cols, grid.rows, answer.size, i % 2 == 0 ? answer.z1 : answer.z2);
        QOR::CCaliPtoP& c = cali[i / 2];
        c.AddImagePoints(grid.points.data(), grid.cols, grid.rows);
        c.AddWorldPoints(world.data(), grid.cols, grid.rows);
        // The grid is moved away here, so its points must already have been handed to the
        // calibration.
        grids->push_back(std::move(grid));
    }
    const int w = views[0].w, h = views[0].h;
    // Results are gathered locally and copied out after every camera has succeeded, so a failure
    // changes neither cam1 nor cam2. With two views cam2 is never written.
    QOR::SCameraInfo got[2];
    for (int k = 0; k < n / 2; ++k) {
        // A degenerate set of points can give a matrix that is not calibrated: a failure too.
        if (!cali[k].Calibrate(w, h))
            return EVYCalibResult::Failed;
        cali[k].GetCameraInfo(&got[k]);
        if (!VYCameraCalibrated(got[k].dCamMat))
            return EVYCalibResult::Failed;
    }
    *cam1 = got[0];
    if (n == 4)
        *cam2 = got[1];
    return EVYCalibResult::Ok;
}

bool CVYCalibMultiView::AddView(const SVYCalibView& view, int w, int h, float contrast, SVYCalibGrid* grid)
{
    // The size is compared first, so a view of another size is refused without a search and leaves
    // grid untouched.
    if (view.w != w || view.h != h || !VYCalibFindGrid(view.data, view.w, view.h, contrast, grid))
        return false;
    // World points depend only on the grid's counts and the square size, so they are set again
    // only when the counts differ from the previous view's. This has to happen before the image
    // points are added.
    if (grid->cols != m_nWorldCols || grid->rows != m_nWorldRows) {
        const std::vector<QOR::CPt2D<double>> world = VYCalibWorldGrid(grid->cols, grid->rows, m_fSize);
        m_Cali.SetWorldPoints(world.data(), grid->cols, grid->rows);
        m_nWorldCols = grid->cols;
        m_nWorldRows = grid->rows;
    }
    m_Cali.AddImagePoints(grid->points.data(), grid->cols, grid->rows);
    return true;
}

bool CVYCalibMultiView::Calibrate(int w, int h)
{
    return m_Cali.Calibrate(w, h);
}

bool CVYCalibMultiView::CameraInfo(int k, QOR::SCameraInfo* info)
{
    // Filled through a local record, so info keeps its old content when the view has no usable
    // calibration.
    QOR::SCameraInfo got;
    if (!m_Cali.GetCameraInfo(k, &got) || !VYCameraCalibrated(got.dCamMat))
        return false;
    *info = got;
    return true;
}

bool CVYCalibStereoCamera::AddView(const SVYCalibGrid& grid, int cols, int rows)
{
    // Positive cols and rows demand a particular grid size; zero or less waives this test. The
    // next test still holds all views of this camera to the size of the first.
    if (cols > 0 && rows > 0 && (grid.cols != cols || grid.rows != rows))
        return false;
    if (!m_vGrids.empty() && (grid.cols != m_vGrids[0].cols || grid.rows != m_vGrids[0].rows))
        return false;
    // A grid is stored only after the calibration accepted its points, which keeps entry e of
    // m_vGrids and view e of m_Cali the same view.
    if (!m_Cali.AddImagePoints(grid.points.data(), grid.cols, grid.rows))
        return false;
    m_vGrids.push_back(grid);
    return true;
}

bool CVYCalibStereoCamera::Calibrate(float s, int w, int h, std::vector<QOR::SCameraInfo>* records)
{
    if (m_vGrids.empty())
        return false;
    // AddView admits a single grid size, so the last grid describes the target for all views.
    const SVYCalibGrid& last = m_vGrids.back();
    const std::vector<QOR::CPt2D<double>> world = VYCalibWorldGrid(last.cols, last.rows, s);
    if (!m_Cali.SetWorldPoints(world.data(), last.cols, last.rows) || !m_Cali.Calibrate(w, h))
        return false;
    std::vector<QOR::SCameraInfo> out(m_vGrids.size());
    // A view without a usable camera keeps a default record instead of being left out. Removing it
    // would shift the later records away from their grids, which VYCalibStereoCheck pairs by
    // index.
    for (size_t e = 0; e < out.size(); ++e) {
        QOR::SCameraInfo info;
        if (m_Cali.GetCameraInfo(static_cast<int>(e), &info) && VYCameraCalibrated(info.dCamMat))
            out[e] = info;
    }
    records->swap(out);
    return true;
}

void VYCalibStereoCheck(const std::vector<QOR::SCameraInfo>& records1, const std::vector<QOR::SCameraInfo>& records2,
                        const std::vector<SVYCalibGrid>& grids1, const std::vector<SVYCalibGrid>& grids2, int w,
                        int h, std::ostream& out)
{
    // The four lists can differ in length; only the views present in all of them are checked.
    const size_t views = std::min({records1.size(), records2.size(), grids1.size(), grids2.size()});
    QOR::CStereo stereo;
    stereo.SetImageSize(w, h);
    for (size_t e = 0; e < views; ++e) {
        const SVYCalibGrid& g1 = grids1[e];
        const SVYCalibGrid& g2 = grids2[e];
        // Corner i of one grid has to be corner i of the other, so views whose grids differ in
        // shape, or are empty, are passed over without output.
        if (g1.cols != g2.cols || g1.rows != g2.rows || g1.points.size() != size_t(g1.cols) * size_t(g1.rows) ||
            g2.points.size() != g1.points.size() || g1.points.empty())
            continue;
        stereo.SetCameraInfo(0, records1[e]);
        stereo.SetCameraInfo(1, records2[e]);
        std::vector<QOR::CPt3D<double>> pts(g1.points.size());
        if (!stereo.CalcPt3DMap(g1.points.data(), g2.points.data(), pts.data(), g1.cols, g1.rows))
            continue;
        std::vector<float> z(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            z[i] = static_cast<float>(pts[i].z);
        // The z values are laid out like the grid, so the image statistics can treat them as a
        // picture of cols x rows pixels.
        const QOR::CRect<int> all(0, 0, g1.cols, g1.rows);
        out << "Frame " << e << " error: mean " << QOR::ImgMean(z.data(), g1.cols, g1.rows, all) << ", stddev "
            << QOR::ImgStdDev(z.data(), g1.cols, g1.rows, all) << " square size\n";
    }
    out.flush();
}

QOR::CRect<int> VYStereoRegion(const QOR::CDispMgr& shapes, int w, int h)
{
    const QOR::CRect<int> all(0, 0, w, h);
    // The first rectangle, in index order, that overlaps the image wins and is cut to it. Other
    // shapes and rectangles wholly outside are passed over; with none left the result is an empty
    // rectangle.
    for (int i = 0; i < shapes.GetCount(); ++i) {
        const auto* rect = dynamic_cast<const QOR::CRectDisp*>(shapes.GetPtr(i));
        if (!rect)
            continue;
        QOR::CRect<int> r;
        rect->GetRect(&r);
        r = all & r;
        if (!r.IsEmpty())
            return r;
    }
    return QOR::CRect<int>();
}

bool VYStereoEqualise(QOR::CRect<int>* r1, QOR::CRect<int>* r2)
{
    if (r1->IsEmpty() || r2->IsEmpty())
        return false;
    // Splits the difference between both edges, the odd pixel going to the high one: for d = 5 the
    // low edge moves by 2 and the high edge by 3.
    const auto shrink = [](int d, int* lo, int* hi) {
        *lo += d / 2;
        *hi -= (d + 1) / 2;
    };
    const int dw = r1->Width() - r2->Width();
    if (dw > 0)
        shrink(dw, &r1->left, &r1->right);
    else if (dw < 0)
        shrink(-dw, &r2->left, &r2->right);
    const int dh = r1->Height() - r2->Height();
    if (dh > 0)
        shrink(dh, &r1->top, &r1->bottom);
    else if (dh < 0)
        shrink(-dh, &r2->top, &r2->bottom);
    // The sizes are equal by now, so testing r1 against 20 covers both. At one point per 10 pixels
    // in VYStereoSurface, 20 gives the two columns and two rows a single quad needs. The
    // rectangles may have been shrunk even when the result is false.
    return !r1->IsEmpty() && !r2->IsEmpty() && r1->Width() >= 20 && r1->Height() >= 20;
}

bool VYStereoSurface(const float* img1, const float* img2, int w, int h, const QOR::CRect<int>& r1,
                     const QOR::CRect<int>& r2, const QOR::SCameraInfo& cam1, const QOR::SCameraInfo& cam2,
                     SVYMetroFigure* figure)
{
    // A 200 x 100 region gives 20 x 10 points. The subset is a hundredth of the square root of the
    // area, but at least 7, so it starts to grow only at areas like 800 x 800, which gives 8.
    const int cols = r1.Width() / 10, rows = r1.Height() / 10;
    const int subset =
        std::max(7, static_cast<int>(std::sqrt(static_cast<double>(r1.Width()) * r1.Height()) / 100.0));
    std::vector<QOR::CPt2D<double>> pts1, pts2;
    std::vector<float> quality;
    if (!QOR::ImgDICPtMapping<float, double>(img1, w, h, r1, img2, w, h, r2, QOR::CRect<int>(0, 0, w, h), subset, cols,
                                             rows, &pts1, &pts2, &quality) ||
        pts1.size() != size_t(cols) * size_t(rows) || pts2.size() != pts1.size() || quality.size() != pts1.size())
        return false;
    QOR::CStereo stereo;
    stereo.SetImageSize(w, h);
    stereo.SetCameraInfo(0, cam1);
    stereo.SetCameraInfo(1, cam2);
    std::vector<QOR::CPt3D<double>> pts(pts1.size());
    if (!stereo.CalcPt3DMap(pts1.data(), pts2.data(), pts.data(), cols, rows))
        return false;
    SVYMetroFigure out;
    // One start and one code cover the whole vertex list; they are present even when no quad
    // passes the quality test, so success does not mean there are vertices.
    out.starts.push_back(QOR::IndexToFloat(0));
    out.codes.push_back(8.0f);
    const auto vtx = [&](int r, int c) {
        const QOR::CPt3D<double>& p = pts[size_t(r) * size_t(cols) + size_t(c)];
        out.vertices.push_back(static_cast<float>(p.x));
        out.vertices.push_back(static_cast<float>(p.y));
        out.vertices.push_back(static_cast<float>(p.z));
    };
    // Stops one short of the last row and column, since each quad also reads the points at r + 1
    // and c + 1.
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            // The quality at the quad's first corner (r, c) decides for the whole quad.
            if (quality[size_t(r) * size_t(cols) + size_t(c)] < 0.5f)
                continue;
            // The corners go round the edge of the cell; taking them row by row would make the
            // quad cross itself.
            vtx(r, c);
            vtx(r, c + 1);
            vtx(r + 1, c + 1);
            vtx(r + 1, c);
        }
    *figure = std::move(out);
    return true;
}
