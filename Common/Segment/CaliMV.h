#pragma once
// Calibration of one camera from several views of a planar target grid (world points on the
// plane Z = 0, the same for every view): one homography per view, the intrinsic matrix in
// closed form from three or more of them, and the camera matrix K [R | t] of any view.
// Reports go to standard output. The model function reads class-wide state: one calibration
// at a time in the process.
#include "Segment/Camera.h"

#include <vector>

namespace QOR {

class CCaliMV {
public:
    CCaliMV();
    CCaliMV(const CCaliMV& other) = default;
    CCaliMV& operator=(const CCaliMV& other) = default;
    ~CCaliMV();

    // The target's points (X, Y) in grid row order; replaces earlier ones. Refused, nothing
    // changed, for a grid size other than the first one, fewer than 4 points, or points that
    // all coincide.
    bool SetWorldPoints(const CPt2D<double>* pts, int cols, int rows);
    // One view's image points in the order of the world points; the same rule, and refused when
    // the distortion estimator refuses the view.
    bool AddImagePoints(const CPt2D<double>* pts, int cols, int rows);
    // Distortion estimate for w x h images, the homographies of the distortion-corrected views
    // with their errors ("H i error: ..."), then K ("Intrinsic camera matrix: ").
    bool Calibrate(int w, int h);
    // The homographies of the stored image points as they are, with their errors.
    bool CalcHomographies();
    // K from three or more homographies; false, K untouched, for fewer or a degenerate set.
    bool CalcInternalMat();
    // K [R | t] of view v (from 0), R the rotation nearest to the one the homography gives. The
    // homography's sign is fixed in place so that the target lies in front of the camera.
    bool GetCameraMat(int view, double* mat);
    bool GetCameraInfo(int view, SCameraInfo* info);
    double GetError(double k, double r2) { return m_radDis.GetError(k, r2); }
    void Clear();
    // Corrects every view's stored image points in place with the estimated distortion and
    // normalises them again.
    void CorrRadialDist(int w, int h);

    const double* GetIntMat() const { return m_dIntMat; }
    const std::vector<double>& GetErrMean() const { return m_vdErrMean; }
    const std::vector<double>& GetErrStd() const { return m_vdErrStd; }
    const std::vector<double>& GetHomographies() const { return m_vdHomo; }

    // Model of the refinement: x the point index, a the 9 entries of H; y the reprojection
    // distance (pixels) and dyda its derivatives. A point on the line at infinity adds nothing.
    static void CalcHomo_LMfun(double x, NRVec<double> const& a, double& y, NRVec<double>& dyda);

private:
    bool FitHomographies(const std::vector<std::vector<CPt2D<double>>>& views,
                         const std::vector<std::vector<CPt2D<double>>>& viewsN,
                         const std::vector<CPt2D<double>>& centres, const std::vector<double>& scales);

    int m_nCols;
    int m_nRows;
    double m_dIntMat[9];
    CRadDis m_radDis;
    std::vector<double> m_vdHomo;
    std::vector<double> m_vdErrMean;
    std::vector<double> m_vdErrStd;
    double m_dWorldScale;
    CPt2D<double> m_ptWorldCenter;
    std::vector<CPt2D<double>> m_vptWorld;
    std::vector<CPt2D<double>> m_vptWorldN;
    std::vector<double> m_vdImageScale;
    std::vector<CPt2D<double>> m_vptImageCenter;
    std::vector<std::vector<CPt2D<double>>> m_vvptImage;
    std::vector<std::vector<CPt2D<double>>> m_vvptImageN;

    static const CPt2D<double>* s_pptI;
    static const CPt2D<double>* s_pptW;
};

}  // namespace QOR
