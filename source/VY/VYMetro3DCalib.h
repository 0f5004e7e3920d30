#pragma once
// The plain rules of the calibration and stereo commands of the VY window, as functions and
// records tests call without a display: grid detection of a calibration view, the world grids,
// the answers of the prompts, the two-view and multi-view calibrations, the stereo check of a
// two-camera calibration and the stereo surface of two calibrated cameras.
#include <ostream>
#include <string>
#include <vector>

#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Mesh/Pt3D.h"
#include "Segment/CaliMV.h"
#include "Segment/Camera.h"
#include "VY/VYMetro3DLogic.h"

namespace QOR {
class CDispMgr;
}

// The square grid of one calibration view: image points in row order and the grid size.
struct SVYCalibGrid {
    std::vector<QOR::CPt2D<double>> points;
    int cols = 0;
    int rows = 0;
};

// One image of a calibration command: w x h floats.
struct SVYCalibView {
    const float* data = nullptr;
    int w = 0;
    int h = 0;
};

// The square grid of a whole w x h image with the fine search; false, the grid emptied, when
// none is found or it has fewer than 4 points.
bool VYCalibFindGrid(const float* img, int w, int h, float contrast, SVYCalibGrid* grid);

// The marker size of the calibration marks: the image height / 150, at least 4.
float VYCalibMarkSize(int h);

// The world points of a cols x rows grid of spacing s: (c s, r s) with the products in single
// precision, and the height z in the 3D form.
std::vector<QOR::CPt2D<double>> VYCalibWorldGrid(int cols, int rows, float s);
std::vector<QOR::CPt3D<double>> VYCalibWorldGrid(int cols, int rows, float s, float z);

// The answer of the two-view prompt ("50 3 0 19.7"): contrast, square size and the heights of
// the target in images 1 and 2; missing tokens read as 0.
struct SVYCalibTwoViewAnswer {
    float contrast = 0;
    float size = 0;
    float z1 = 0;
    float z2 = 0;
};
SVYCalibTwoViewAnswer VYCalibParseTwoView(const std::wstring& answer);

// The answer of the multi-view prompt ("50 10 1"): contrast, square size and the view number
// counted from 1.
struct SVYCalibMultiAnswer {
    float contrast = 0;
    float size = 0;
    int view = 0;
};
SVYCalibMultiAnswer VYCalibParseMulti(const std::wstring& answer);

// The chosen view of a view number v counted from 1: v - 1, at least 0 and at most count - 1.
int VYCalibChosenView(int v, int count);

enum class EVYCalibResult { Ok, NoGrid, Failed };

// Two-view calibration: n = 2 views of camera 1 (heights z1, z2), or n = 4 views: camera 1's two,
// then camera 2's two. Each view's grid is appended to *grids as it is found; the first view
// without a grid ends with NoGrid, a calibration that fails or gives a matrix that is not
// calibrated with Failed. The records are written only on Ok (*cam2 only for n = 4). Reports go
// to standard output.
EVYCalibResult VYCalibTwoView(const SVYCalibView* views, int n, const SVYCalibTwoViewAnswer& answer,
                              std::vector<SVYCalibGrid>* grids, QOR::SCameraInfo* cam1, QOR::SCameraInfo* cam2);

// Multi-view calibration of one camera over the views of a batch (world grid spacing s).
class CVYCalibMultiView {
public:
    explicit CVYCalibMultiView(float s) : m_fSize(s) {}

    // A batch view: false when it is not w x h or shows no grid (the caller logs it). Otherwise
    // *grid receives its grid for the marks and its points go to the calibration (a grid of
    // another size than the first accepted one is left out by the calibration).
    bool AddView(const SVYCalibView& view, int w, int h, float contrast, SVYCalibGrid* grid);
    // Calibrates for w x h images; the report goes to standard output.
    bool Calibrate(int w, int h);
    // The record of accepted view k (from 0); false, *info untouched, when there is none or it
    // is not calibrated.
    bool CameraInfo(int k, QOR::SCameraInfo* info);

private:
    QOR::CCaliMV m_Cali;
    float m_fSize;
    int m_nWorldCols = 0;
    int m_nWorldRows = 0;
};

// One camera of the multi-view two-camera calibration: every view must give a grid of the
// required size and be accepted by the calibration.
class CVYCalibStereoCamera {
public:
    // False when the grid differs from cols x rows (when those are positive) or from the first
    // view's grid, or the calibration refuses the view.
    bool AddView(const SVYCalibGrid& grid, int cols, int rows);
    // The world grid of spacing s, the calibration for w x h images and one record per view
    // (all zero where the calibration has none). False when the calibration fails or there is
    // no view. A record that is not calibrated stays zero.
    bool Calibrate(float s, int w, int h, std::vector<QOR::SCameraInfo>* records);
    const std::vector<SVYCalibGrid>& Grids() const { return m_vGrids; }

private:
    QOR::CCaliMV m_Cali;
    std::vector<SVYCalibGrid> m_vGrids;
};

// The stereo check of a two-camera calibration: per view e below both counts, both grids
// triangulated with the view's two records; the z values' mean and standard deviation printed as
// "Frame e error: mean m, stddev d square size". Views whose grids differ in size are skipped.
void VYCalibStereoCheck(const std::vector<QOR::SCameraInfo>& records1, const std::vector<QOR::SCameraInfo>& records2,
                        const std::vector<SVYCalibGrid>& grids1, const std::vector<SVYCalibGrid>& grids2, int w,
                        int h, std::ostream& out);

// The stereo command's region of one image: the first rectangle shape of the manager that is
// not empty once clipped to the w x h image, clipped; an empty region when there is none.
QOR::CRect<int> VYStereoRegion(const QOR::CDispMgr& shapes, int w, int h);

// The stereo command's regions: both made as wide and as high as the smaller, the odd pixel
// taken from the right or the bottom. False when either is empty or below 20 x 20 pixels.
bool VYStereoEqualise(QOR::CRect<int>* r1, QOR::CRect<int>* r2);

// The stereo surface: a grid of (region width / 10) x (region height / 10) points of region 1
// mapped into image 2 by correlation (subset sqrt(w h) / 100, at least 7), triangulated with the
// two records, and one quad per grid cell whose first corner has quality 0.5 or more (vertices
// x, y, z; one primitive at 0 of code 8). The regions must have been equalised. False when the
// mapping or the triangulation fails.
bool VYStereoSurface(const float* img1, const float* img2, int w, int h, const QOR::CRect<int>& r1,
                     const QOR::CRect<int>& r2, const QOR::SCameraInfo& cam1, const QOR::SCameraInfo& cam2,
                     SVYMetroFigure* figure);
