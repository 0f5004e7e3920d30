#pragma once
// Calibration of one camera from pairs of 3D world points and their image points, taken from
// one or more grids of a calibration object. Reports go to standard output.
// The model function reads class-wide state: one calibration at a time in the process.
#include "Mesh/Pt3D.h"
#include "Segment/Camera.h"

#include <vector>

namespace QOR {

class CCaliPtoP {
public:
    CCaliPtoP();
    CCaliPtoP(const CCaliPtoP& other) = default;
    CCaliPtoP& operator=(const CCaliPtoP& other) = default;
    ~CCaliPtoP();

    // One grid of image points in row order; also handed to the distortion estimator. Refused,
    // nothing changed, for a grid size other than the first one, fewer than 4 points or a view
    // the estimator refuses.
    bool AddImagePoints(const CPt2D<double>* pts, int cols, int rows);
    // The matching world points in the same order; the same grid rule.
    bool AddWorldPoints(const CPt3D<double>* pts, int cols, int rows);
    // Distortion estimate for w x h images, then the camera matrix from the distortion-corrected
    // image points, then the printout. False for unequal point counts or fewer than 6 pairs.
    bool Calibrate(int w, int h);
    void GetCameraMat(double* mat) const;
    void GetCameraInfo(SCameraInfo* info) const;
    void Clear();

    // The camera matrix from the stored image points as they are (normalised linear estimate
    // refined by Levenberg-Marquardt) and its reprojection error statistics.
    bool CalcCamMat();
    // Camera matrix, vanishing points, centre, principal point and ray, internal matrix and
    // error on standard output; nothing before a successful linear stage.
    void PrintInfo();
    // Corrects the stored image points in place with the estimated distortion.
    void CorrRadialDist(int w, int h);

    double GetErrMean() const { return m_dErrMean; }
    double GetErrStd() const { return m_dErrStd; }

    // Model of the refinement: x the pair index, a the 12 entries of P; y the reprojection
    // distance (pixels) and dyda its derivatives. A pair on the principal plane adds nothing.
    static void CalcCamMat_LMfun(double x, NRVec<double> const& a, double& y, NRVec<double>& dyda);

    // K = [[fx, s, u0], [0, fy, v0], [0, 0, 1]] of P = K [R | t] by a QR decomposition of the
    // left 3x3 block, K[8] = 1, without sign normalisation; false when it fails.
    static bool DecomposeCamMat(const double* P, double* K);

private:
    bool CalcCamMatOf(const std::vector<CPt2D<double>>& image);

    int m_nCols;
    int m_nRows;
    double m_dCamMat[12];
    double m_dErrMean;
    double m_dErrStd;
    double m_dImageScale;
    double m_dWorldScale;
    CPt2D<double> m_ptImageCenter;
    CPt3D<double> m_ptWorldCenter;
    CRadDis m_radDis;
    std::vector<CPt2D<double>> m_vptImage;
    std::vector<CPt3D<double>> m_vptWorld;

    static const CPt2D<double>* s_pptI;
    static const CPt3D<double>* s_pptW;
};

}  // namespace QOR
