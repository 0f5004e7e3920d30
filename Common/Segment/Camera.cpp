/*
 * Holds the calibration helpers and the estimator of radial lens distortion. CRadDis collects
 * views of a flat grid, finds the distortion centre from the fundamental matrices of all views,
 * and then fits one coefficient that makes the grid's rows and columns as straight as possible.
 * FitLevMar drives that fit through a plain function pointer, so the model gets its lines, centre
 * and norm from static members that must be set just before each use. Estimate runs the two stages
 * in the required order.
 */
#include "Segment/Camera.h"

#include "Geom2D/Fit.h"
#include "Segment/Homography.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>

namespace QOR {

SCameraInfo::SCameraInfo() : dCamMat{}, dRadDist(0), ptRadCenter(0, 0) {}

// The matrix is an array and is copied by hand here and in the assignment. A new member has to be
// added to both, or copies will lack it.
SCameraInfo::SCameraInfo(const SCameraInfo& other) : dRadDist(other.dRadDist), ptRadCenter(other.ptRadCenter)
{
    std::copy(other.dCamMat, other.dCamMat + 12, dCamMat);
}

SCameraInfo& SCameraInfo::operator=(const SCameraInfo& other)
{
    if (this != &other) {
        std::copy(other.dCamMat, other.dCamMat + 12, dCamMat);
        dRadDist = other.dRadDist;
        ptRadCenter = other.ptRadCenter;
    }
    return *this;
}

void SCameraInfo::PrintCamMat(const double* mat)
{
    // std::left stays set on the stream, so the caller's flags are saved and put back. The width
    // applies to one output only and is set again for each entry.
    const std::ios_base::fmtflags flags = std::cout.flags();
    std::cout << "Extrinsic camera matrix:\n";
    for (int i = 0; i < 12; ++i) {
        std::cout << std::left << std::setw(15) << mat[i];
        if (i % 4 == 3)
            std::cout << std::endl;
        else
            std::cout << "\t";
    }
    std::cout.flags(flags);
}

// Squared half diagonal between the outer pixel centres, used to make radii independent of the
// image size. For 641 x 481 it is (640² + 480²) / 4 = 160000, a radius of 400. The 64-bit squares
// avoid int overflow.
double RadialNormR2(int w, int h)
{
    const std::int64_t dw = std::int64_t(w) - 1, dh = std::int64_t(h) - 1;
    return double(dw * dw + dh * dh) * 0.25;
}

// A set size of 0 means that no grid has been stored yet, so positive dimensions are accepted;
// later grids must match it. At least 4 points are needed in total: 2 x 2 passes, 3 x 1 does not.
bool AcceptGridSize(int setCols, int setRows, int cols, int rows)
{
    if (setCols != 0 && cols != setCols) return false;
    if (setRows == 0 && (cols <= 0 || rows <= 0)) return false;
    if (setRows != 0 && (rows != setRows || cols <= 0)) return false;
    return std::int64_t(cols) * std::int64_t(rows) >= 4;
}

// Keeps an unchanged copy beside the normalised points. A scale that is zero, negative, infinite
// or NaN refuses the grid; the outputs have been written by then, so callers must discard them.
bool NormalizedGrid(const CPt2D<double>* pts, int n, std::vector<CPt2D<double>>* copy,
                    std::vector<CPt2D<double>>* normalized, CPt2D<double>* centre, double* scale)
{
    copy->assign(pts, pts + n);
    normalized->assign(static_cast<size_t>(n), CPt2D<double>());
    NormalizePts(copy->data(), normalized->data(), n, centre, scale);
    return *scale > 0 && std::isfinite(*scale);
}

// Works from the sum and the sum of squares, with n - 1 in the variance. Errors 1, 2 and 3 give s1
// = 6, s2 = 14, a mean of 2 and a deviation of 1. Rounding can push the variance just below zero,
// which would make the root NaN.
void ErrorStatistics(double s1, double s2, int n, double* mean, double* stdDev)
{
    *mean = n > 0 ? s1 / n : 0;
    double var = n > 1 ? (s2 - s1 * s1 / n) / (n - 1) : 0;
    if (var < 0) var = 0;
    *stdDev = std::sqrt(var);
}

// Minimises the sum of squared model values: the targets are all 0, the weights all 1, and x
// carries only the index of the data item. params is changed in place and may already have moved
// when false is returned.
bool FitLevMar(NRVec<double>& params, int nData, NR::ModelFunction model)
{
    const int nParams = params.size();
    if (nData < 1 || nParams < 1) return false;
    try {
        NRVec<double> x(nData), y(0.0, nData), sig(1.0, nData);
        for (int i = 0; i < nData; ++i) x[i] = i;
        NRVec<bool> mask(true, nParams);
        NRMat<double> covar(nParams, nParams), alpha(nParams, nParams);

        // An exact start has nothing to improve and would hand the optimiser a zero curvature.
        double start = 0;
        NRVec<double> dyda(nParams);
        for (int i = 0; i < nData; ++i) {
            double v = 0;
            model(x[i], params, v, dyda);
            start += v * v;
        }
        if (start == 0) return true;

        // A negative lambda makes the first mrqmin call set itself up; the later calls each try
        // one step, and a lambda of 0 asks for the closing covariance.
        double chisq = 0, lambda = -1;
        NR::mrqmin(x, y, sig, params, mask, covar, alpha, chisq, model, lambda);
        int smallSteps = 0;
        for (int call = 0; call < 49 && smallSteps < 2; ++call) {
            const double before = chisq;
            NR::mrqmin(x, y, sig, params, mask, covar, alpha, chisq, model, lambda);
            // Stops after two improvements in a row of less than 1%, or after 49 steps. From 100
            // to 99.5 counts as small, to 98 does not. An unchanged value is a rejected step and
            // starts the count again.
            if (chisq != before && chisq > 0.99 * before)
                ++smallSteps;
            else
                smallSteps = 0;
        }
        lambda = 0;
        try {
            NR::mrqmin(x, y, sig, params, mask, covar, alpha, chisq, model, lambda);
        } catch (...) {
            // The covariance is not used; a fit that has converged onto a scale-free family of
            // parameters (a camera matrix, a homography) may leave it singular.
        }
    } catch (...) {
        return false;
    }
    return true;
}

// Input of CorrRadDist_LMfun, shared by all estimators in the process. CalcRadialDist and GetError
// set all three first, so two estimators must not run at the same time.
double CRadDis::s_dNormR2 = 0;
CPt2D<double> CRadDis::s_ptRad;
const std::vector<std::vector<CPt2D<double>>>* CRadDis::s_pvvpt = nullptr;

CRadDis::CRadDis()
    : m_nCols(0), m_nRows(0), m_dRadDist(0), m_ptRadCenter(0, 0), m_dWorldScale(0), m_ptWorldCenter(0, 0)
{
}

CRadDis::~CRadDis()
{
    // The model must not read the lists of an estimator that is gone.
    if (s_pvvpt == &m_vvptLine) s_pvvpt = nullptr;
}

// Returning the size to 0 lets the next view choose a new grid size. The static pointer may still
// refer to the emptied line list, which the model's index check handles.
void CRadDis::Clear()
{
    m_nCols = m_nRows = 0;
    m_dRadDist = 0;
    m_ptRadCenter = CPt2D<double>(0, 0);
    m_dWorldScale = 0;
    m_ptWorldCenter = CPt2D<double>(0, 0);
    m_vptWorld.clear();
    m_vptWorldN.clear();
    m_vdImageScale.clear();
    m_vptImageCenter.clear();
    m_vvptImage.clear();
    m_vvptImageN.clear();
    m_vvptLine.clear();
}

bool CRadDis::AddImagePoints(const CPt2D<double>* pts, int cols, int rows)
{
    if (!pts || !AcceptGridSize(m_nCols, m_nRows, cols, rows)) return false;
    const int n = cols * rows;
    // Everything is built aside and moved in only when the view is accepted.
    std::vector<CPt2D<double>> image, imageN;
    CPt2D<double> imageCenter;
    double imageScale = 0;
    if (!NormalizedGrid(pts, n, &image, &imageN, &imageCenter, &imageScale)) return false;

    std::vector<CPt2D<double>> world, worldN;
    CPt2D<double> worldCenter = m_ptWorldCenter;
    double worldScale = m_dWorldScale;
    // The world grid has unit spacing, with the column as x and the row as y. It is built for the
    // first view only, since later views must have the same size.
    if (m_vptWorld.empty()) {
        world.reserve(static_cast<size_t>(n));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) world.emplace_back(j, i);
        worldN.resize(world.size());
        NormalizePts(world.data(), worldN.data(), n, &worldCenter, &worldScale);
    }
    std::vector<std::vector<CPt2D<double>>> lines;
    lines.reserve(static_cast<size_t>(rows) + static_cast<size_t>(cols));
    // Each row and each column is straight on the target and becomes one line for the fit. A view
    // of 7 columns and 5 rows adds 12 lines: 5 of 7 points and 7 of 5.
    for (int i = 0; i < rows; ++i) lines.emplace_back(image.begin() + i * cols, image.begin() + (i + 1) * cols);
    for (int j = 0; j < cols; ++j) {
        std::vector<CPt2D<double>> column;
        for (int i = 0; i < rows; ++i) column.push_back(image[static_cast<size_t>(i) * cols + j]);
        lines.push_back(std::move(column));
    }

    m_nCols = cols;
    m_nRows = rows;
    if (m_vptWorld.empty()) {
        m_vptWorld.swap(world);
        m_vptWorldN.swap(worldN);
        m_ptWorldCenter = worldCenter;
        m_dWorldScale = worldScale;
    }
    m_vdImageScale.push_back(imageScale);
    m_vptImageCenter.push_back(imageCenter);
    m_vvptImage.push_back(std::move(image));
    m_vvptImageN.push_back(std::move(imageN));
    for (auto& line : lines) m_vvptLine.push_back(std::move(line));
    return true;
}

// Solves for the one point e with Fᵀe = 0 in all views together, the epipole they share, which is
// the centre of radial distortion. Fails when a fundamental matrix or the null vector cannot be
// computed.
bool CRadDis::CalcRadialCenter(int w, int h)
{
    const int views = int(m_vvptImageN.size());
    const int n = m_nCols * m_nRows;
    double e[3];
    try {
        NRMat<double> A(3 * views, 3);
        for (int v = 0; v < views; ++v) {
            double F[9];
            if (!CalcFundamentalMatNorm(m_vvptImageN[v].data(), m_vptWorldN.data(), n, m_vptImageCenter[v],
                                        m_ptWorldCenter, F, m_vdImageScale[v], m_dWorldScale))
                return false;
            // The columns of F become rows of A, three per view, so that the null vector of A is
            // the left null vector of every F.
            for (int j = 0; j < 3; ++j) {
                A[3 * v + j][0] = F[j];
                A[3 * v + j][1] = F[3 + j];
                A[3 * v + j][2] = F[6 + j];
            }
        }
        if (!NullVector(A, e)) return false;
    } catch (...) {
        return false;
    }
    // The image centre is used when the epipole lies at infinity or absurdly far out; a NaN also
    // fails the comparisons and ends here. Otherwise e = (160, 120, 0.5) gives the centre (320,
    // 240).
    CPt2D<double> centre((w - 1) * 0.5, (h - 1) * 0.5);
    if (e[2] != 0) {
        const CPt2D<double> c(e[0] / e[2], e[1] / e[2]);
        if (std::fabs(c.x) <= 10000000 && std::fabs(c.y) <= 10000000) centre = c;
    }
    m_ptRadCenter = centre;
    return true;
}

// Corrects one line with coefficient a[0] and returns the sum of its points' distances from the
// line fitted to them. An early return leaves y and dyda as they were.
void CRadDis::CorrRadDist_LMfun(double x, NRVec<double> const& a, double& y, NRVec<double>& dyda)
{
    if (s_dNormR2 == 0 || !s_pvvpt) return;
    const int l = int(x + 0.5);
    if (l < 0 || l >= int(s_pvvpt->size())) return;
    const std::vector<CPt2D<double>>& line = (*s_pvvpt)[l];
    // An incoming y of -1 asks for the value alone, as in GetError. Otherwise a second pass at k0
    // + step gives the derivative as a forward difference.
    const int passes = y == -1 ? 1 : 2;
    const double k0 = a[0];
    // The step follows the size of the coefficient but never reaches zero: 0.2 gives 0.00002, and
    // a start at 0 gives 0.000001.
    const double step = std::max(std::fabs(0.0001 * k0), 0.000001);
    std::vector<CPt2D<double>> corrected(line.size());
    for (int pass = 0; pass < passes; ++pass) {
        const double k = pass == 0 ? k0 : k0 + step;
        for (size_t i = 0; i < line.size(); ++i) corrected[i] = CorrRadialDistPt(line[i], k, s_ptRad, s_dNormR2);
        double sum = 0, nx = 0, ny = 0, d = 0;
        if (FitLine<double>(corrected.data(), int(corrected.size()), &nx, &ny, &d))
            for (const auto& p : corrected) sum += std::fabs(nx * p.x + ny * p.y - d);
        if (pass == 0)
            y = sum;
        else
            dyda[0] = (sum - y) / step;
    }
}

// Starts from no distortion and stores the result only when the fit succeeds with a finite value.
// The centre is copied into the static state here, so CalcRadialCenter must have run before.
bool CRadDis::CalcRadialDist(int w, int h)
{
    const int lines = int(m_vvptLine.size());
    if (lines < 1) return false;
    s_dNormR2 = RadialNormR2(w, h);
    s_ptRad = m_ptRadCenter;
    s_pvvpt = &m_vvptLine;
    NRVec<double> k(0.0, 1);
    const bool ok = FitLevMar(k, lines, CorrRadDist_LMfun);
    if (!ok || !std::isfinite(k[0])) return false;
    m_dRadDist = k[0];
    return true;
}

bool CRadDis::Estimate(int w, int h)
{
    if (w <= 0 || h <= 0 || m_vptWorld.empty() || m_vvptImage.empty()) return false;
    if (!CalcRadialCenter(w, h) || !CalcRadialDist(w, h)) return false;
    std::cout << "Radial distortion: " << m_ptRadCenter.x << ", " << m_ptRadCenter.y << ", " << m_dRadDist
              << std::endl;
    return true;
}

// Total straightness error of the stored lines for a given coefficient and squared norm radius,
// around the current centre. It overwrites the shared static state but leaves the stored estimate
// alone; without lines the result is 0.
double CRadDis::GetError(double k, double r2)
{
    if (m_vvptLine.empty()) return 0;
    s_dNormR2 = r2;
    s_ptRad = m_ptRadCenter;
    s_pvvpt = &m_vvptLine;
    NRVec<double> a(k, 1), dyda(0.0, 1);
    double total = 0;
    for (size_t l = 0; l < m_vvptLine.size(); ++l) {
        double y = -1;
        CorrRadDist_LMfun(double(l), a, y, dyda);
        total += y;
    }
    return total;
}

}  // namespace QOR
