#pragma once
// The record of a calibrated camera and the estimator of its radial distortion.
// Distortion model of every class that corrects points: an observed point p (pixels) becomes
//   p' = p + k (|p - c|^2 / R^2) (p - c)
// with k the coefficient, c the centre of distortion and R^2 = ((w-1)^2 + (h-1)^2) / 4 for
// images of w x h pixels (half the diagonal between the centres of the corner pixels).
// The estimator's model function reads class-wide state: one fit at a time in the process.
#include "Foundation/NR.h"
#include "Geom2D/Pt2D.h"

#include <vector>

namespace QOR {

// One calibrated camera: its 3x4 row-major matrix (pixels), distortion coefficient and centre.
struct SCameraInfo {
    double dCamMat[12];
    double dRadDist;
    CPt2D<double> ptRadCenter;

    SCameraInfo();
    SCameraInfo(const SCameraInfo& other);
    SCameraInfo& operator=(const SCameraInfo& other);

    // "Extrinsic camera matrix:" and the 12 values on standard output, three rows of four,
    // each value left-aligned in a field of 15.
    static void PrintCamMat(const double* mat);
};

// R^2 of the model for a w x h image, the sum of squares taken in integers.
double RadialNormR2(int w, int h);

// The corrected point of the model; r2 must be positive.
inline CPt2D<double> CorrRadialDistPt(const CPt2D<double>& p, double k, const CPt2D<double>& c, double r2)
{
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double f = k * (dx * dx + dy * dy) / r2;
    return CPt2D<double>(p.x + f * dx, p.y + f * dy);
}

// The Levenberg-Marquardt loop of the camera fits: data x_i = i, targets 0, sigma 1, every
// parameter free; one initialising call, then calls until two successive small steps (chi-square
// changed but kept above 0.99 of its previous value) or 49 calls, then the covariance call.
// A start that already fits exactly is kept as it is. False when the optimiser throws during
// the fit; a singular covariance at the end leaves the fitted parameters and counts as success.
bool FitLevMar(NRVec<double>& params, int nData, NR::ModelFunction model);

// Estimates the radial distortion from views of a planar grid of points: first the centre,
// the common epipole of the views' fundamental matrices against the ideal grid, then the
// coefficient that makes the grid's rows and columns straightest.
class CRadDis {
public:
    CRadDis();
    CRadDis(const CRadDis& other) = default;
    CRadDis& operator=(const CRadDis& other) = default;
    ~CRadDis();

    // One view, points in row order (row 0 left to right, then row 1, ...). Refused, nothing
    // changed, for a grid size other than the first view's, fewer than 4 points, or points that
    // all coincide.
    bool AddImagePoints(const CPt2D<double>* pts, int cols, int rows);
    void Clear();
    // Centre, then coefficient, for w x h images; prints "Radial distortion: cx, cy, k".
    bool Estimate(int w, int h);
    bool CalcRadialCenter(int w, int h);
    bool CalcRadialDist(int w, int h);
    // Sum of the straightness residuals of all lines for coefficient k and squared radius r2,
    // about the stored centre; 0 without lines.
    double GetError(double k, double r2);

    double GetRadDist() const { return m_dRadDist; }
    const CPt2D<double>& GetRadCenter() const { return m_ptRadCenter; }

    // Model of the coefficient fit: x the line index; y the sum of the absolute distances of the
    // corrected points from their fitted line; dyda[0] its forward difference over the step.
    // A preset y of exactly -1 asks for the value only.
    static void CorrRadDist_LMfun(double x, NRVec<double> const& a, double& y, NRVec<double>& dyda);

private:
    int m_nCols;
    int m_nRows;
    double m_dRadDist;
    CPt2D<double> m_ptRadCenter;
    double m_dWorldScale;
    CPt2D<double> m_ptWorldCenter;
    std::vector<CPt2D<double>> m_vptWorld;
    std::vector<CPt2D<double>> m_vptWorldN;
    std::vector<double> m_vdImageScale;
    std::vector<CPt2D<double>> m_vptImageCenter;
    std::vector<std::vector<CPt2D<double>>> m_vvptImage;
    std::vector<std::vector<CPt2D<double>>> m_vvptImageN;
    std::vector<std::vector<CPt2D<double>>> m_vvptLine;

    static double s_dNormR2;
    static CPt2D<double> s_ptRad;
    static const std::vector<std::vector<CPt2D<double>>>* s_pvvpt;
};

// The mean and standard deviation of the reprojection distances from their sums over n
// samples: S1 / n and sqrt((S2 - S1^2 / n) / (n - 1)), a negative rounding residue taken as 0;
// both 0 for n < 1, the deviation 0 for n < 2.
void ErrorStatistics(double s1, double s2, int n, double* mean, double* stdDev);

// The grid-size rule shared by the calibration classes: refused when a set size differs, a
// size is not positive, or the grid has fewer than 4 points.
bool AcceptGridSize(int setCols, int setRows, int cols, int rows);

// One view of a calibration grid, n points: copied into *copy and normalised into *normalized
// (see NormalizePts), with the centre and scale. False when the points give no finite positive
// scale (they all coincide); the outputs are then of no use.
bool NormalizedGrid(const CPt2D<double>* pts, int n, std::vector<CPt2D<double>>* copy,
                    std::vector<CPt2D<double>>* normalized, CPt2D<double>* centre, double* scale);

}  // namespace QOR
