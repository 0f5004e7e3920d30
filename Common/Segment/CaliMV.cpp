/*
 * Calibrates one camera from several views of a flat point grid. Points are stored both raw and
 * normalised: the normalised ones give a first homography per view, FitLevMar refines it on the
 * raw ones, and all the homographies together yield the intrinsic matrix, from which the camera
 * matrix of a single view is recovered. World and image points must be in place before the
 * homographies are fitted, and these before the intrinsic and camera matrices. The fit reaches its
 * points through class-wide pointers, so two fits must not run at the same time.
 */
#include "Segment/CaliMV.h"

#include "Foundation/MatrixStat.h"
#include "Segment/Homography.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>

namespace QOR {

namespace {

// R (row-major 3x3) replaced by U V^T of its decomposition R = U diag(w) V^T, the rotation
// nearest to it; unchanged when the decomposition fails.
void OrthonormalizeRot(double* R)
{
    // GetCameraMat passes a third column that is the cross product of the first two, so the
    // determinant is positive for independent columns and U V^T is a rotation, not a reflection. R
    // is written only after svdcmp has returned, so an exception there leaves it whole.
    try {
        NRMat<double> U(3, 3), V(3, 3);
        NRVec<double> w(3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) U[i][j] = R[3 * i + j];
        NR::svdcmp(U, w, V);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double s = 0;
                // svdcmp delivers V and not its transpose, hence the swapped indices V[j][k].
                for (int k = 0; k < 3; ++k) s += U[i][k] * V[j][k];
                R[3 * i + j] = s;
            }
    } catch (...) {
    }
}

}  // namespace

// CalcHomo_LMfun receives only a point index, so the points themselves reach it through these
// pointers. They own nothing and are set just around each FitLevMar call.
const CPt2D<double>* CCaliMV::s_pptI = nullptr;
const CPt2D<double>* CCaliMV::s_pptW = nullptr;

CCaliMV::CCaliMV() : m_nCols(0), m_nRows(0), m_dIntMat{}, m_dWorldScale(0), m_ptWorldCenter(0, 0) {}

CCaliMV::~CCaliMV()
{
    if (s_pptW == m_vptWorld.data()) s_pptW = nullptr;
}

void CCaliMV::Clear()
{
    m_nCols = m_nRows = 0;
    std::fill(m_dIntMat, m_dIntMat + 9, 0.0);
    m_dWorldScale = 0;
    m_ptWorldCenter = CPt2D<double>(0, 0);
    m_radDis.Clear();
    m_vdHomo.clear();
    m_vptWorld.clear();
    m_vptWorldN.clear();
    m_vdImageScale.clear();
    m_vptImageCenter.clear();
    m_vvptImage.clear();
    m_vvptImageN.clear();
}

// Everything is computed into locals and moved into the members after the last test, so a refusal
// leaves the earlier target intact.
bool CCaliMV::SetWorldPoints(const CPt2D<double>* pts, int cols, int rows)
{
    if (!pts || !AcceptGridSize(m_nCols, m_nRows, cols, rows)) return false;
    const int n = cols * rows;
    std::vector<CPt2D<double>> world, worldN;
    CPt2D<double> centre;
    double scale = 0;
    if (!NormalizedGrid(pts, n, &world, &worldN, &centre, &scale)) return false;
    m_nCols = cols;
    m_nRows = rows;
    m_vptWorld.swap(world);
    m_vptWorldN.swap(worldN);
    m_ptWorldCenter = centre;
    m_dWorldScale = scale;
    return true;
}

bool CCaliMV::AddImagePoints(const CPt2D<double>* pts, int cols, int rows)
{
    if (!pts || !AcceptGridSize(m_nCols, m_nRows, cols, rows)) return false;
    const int n = cols * rows;
    std::vector<CPt2D<double>> image, imageN;
    CPt2D<double> centre;
    double scale = 0;
    if (!NormalizedGrid(pts, n, &image, &imageN, &centre, &scale)) return false;
    // The estimator is asked after the other tests, since otherwise it could hold a view that this
    // object has refused. The members change only once it has accepted, which keeps the per-view
    // lists equally long.
    if (!m_radDis.AddImagePoints(pts, cols, rows)) return false;
    m_nCols = cols;
    m_nRows = rows;
    m_vdImageScale.push_back(scale);
    m_vptImageCenter.push_back(centre);
    m_vvptImage.push_back(std::move(image));
    m_vvptImageN.push_back(std::move(imageN));
    return true;
}

// Overwrites the stored points, so a second call starts from points that are already corrected and
// corrects them again. Calibrate works on copies instead.
void CCaliMV::CorrRadialDist(int w, int h)
{
    const double r2 = RadialNormR2(w, h);
    if (!(r2 > 0)) return;
    for (size_t v = 0; v < m_vvptImage.size(); ++v) {
        for (auto& p : m_vvptImage[v]) p = CorrRadialDistPt(p, m_radDis.GetRadDist(), m_radDis.GetRadCenter(), r2);
        // Centre and scale belong to the normalised points and must be renewed with them, because
        // the homography fit takes all of them together.
        NormalizePts(m_vvptImage[v].data(), m_vvptImageN[v].data(), int(m_vvptImage[v].size()), &m_vptImageCenter[v],
                     &m_vdImageScale[v]);
    }
}

// Runs the stages in order: distortion, homographies, K. With one or two views the homography
// errors are still printed when the fits succeed, but the result is false because K needs three.
bool CCaliMV::Calibrate(int w, int h)
{
    if (w <= 0 || h <= 0 || m_vptWorld.empty() || m_vvptImage.empty()) return false;
    m_radDis.Estimate(w, h);

    // The homographies, and so K and every camera matrix, describe distortion-corrected points,
    // as the stereo step that reads the camera record assumes. The stored points stay as added.
    std::vector<std::vector<CPt2D<double>>> views = m_vvptImage, viewsN = m_vvptImageN;
    std::vector<CPt2D<double>> centres = m_vptImageCenter;
    std::vector<double> scales = m_vdImageScale;
    const double k = m_radDis.GetRadDist(), r2 = RadialNormR2(w, h);
    // Without distortion the copied points, centres and scales already agree, so nothing has to be
    // normalised again.
    if (k != 0 && r2 > 0) {
        for (size_t v = 0; v < views.size(); ++v) {
            for (auto& p : views[v]) p = CorrRadialDistPt(p, k, m_radDis.GetRadCenter(), r2);
            NormalizePts(views[v].data(), viewsN[v].data(), int(views[v].size()), &centres[v], &scales[v]);
        }
    }
    if (!FitHomographies(views, viewsN, centres, scales)) return false;
    for (size_t v = 0; v < m_vdErrMean.size(); ++v)
        std::cout << "H " << v + 1 << " error: " << m_vdErrMean[v] << " (mean), " << m_vdErrStd[v]
                  << " (std dev) pixels\n";
    std::cout.flush();
    if (!CalcInternalMat()) return false;

    // std::left stays in force on the stream after use, so the caller's format flags are saved and
    // put back.
    const std::ios_base::fmtflags flags = std::cout.flags();
    std::cout << "Intrinsic camera matrix: \n";
    for (int i = 0; i < 9; ++i) {
        std::cout << std::left << std::setw(15) << m_dIntMat[i] << "\t";
        if (i % 3 == 2) std::cout << std::endl;
    }
    std::cout.flags(flags);
    return true;
}

bool CCaliMV::CalcHomographies()
{
    return FitHomographies(m_vvptImage, m_vvptImageN, m_vptImageCenter, m_vdImageScale);
}

// Clears the earlier results first. If a view fails, the lists hold the homographies and errors of
// the views before it.
bool CCaliMV::FitHomographies(const std::vector<std::vector<CPt2D<double>>>& views,
                              const std::vector<std::vector<CPt2D<double>>>& viewsN,
                              const std::vector<CPt2D<double>>& centres, const std::vector<double>& scales)
{
    m_vdHomo.clear();
    m_vdErrMean.clear();
    m_vdErrStd.clear();
    const int n = int(m_vptWorld.size());
    for (size_t v = 0; v < views.size(); ++v) {
        double H[9];
        // The centres and scales go in with the normalised points so that H relates raw
        // coordinates, as the refinement and the error loop below expect.
        if (!CalcHomographyNorm(viewsN[v].data(), m_vptWorldN.data(), n, centres[v], m_ptWorldCenter, H, scales[v],
                                m_dWorldScale))
            return false;
        // Both pointers are reset right after the fit, before its result is tested, so that a
        // failed fit does not leave them set either.
        s_pptI = views[v].data();
        s_pptW = m_vptWorld.data();
        NRVec<double> a(9);
        for (int j = 0; j < 9; ++j) a[j] = H[j];
        const bool fitted = FitLevMar(a, n, CalcHomo_LMfun);
        s_pptI = nullptr;
        s_pptW = nullptr;
        if (!fitted) return false;
        for (int j = 0; j < 9; ++j) m_vdHomo.push_back(a[j]);

        // Sums of the distances and of their squares: distances 3 and 5 give s1 = 8 and s2 = 34.
        double s1 = 0, s2 = 0;
        for (int i = 0; i < n; ++i) {
            const double X = m_vptWorld[i].x, Y = m_vptWorld[i].y;
            const double d = a[6] * X + a[7] * Y + a[8];
            if (d == 0) continue;
            const double du = (a[0] * X + a[1] * Y + a[2]) / d - views[v][i].x;
            const double dv = (a[3] * X + a[4] * Y + a[5]) / d - views[v][i].y;
            const double e = std::sqrt(du * du + dv * dv);
            s1 += e;
            s2 += e * e;
        }
        double mean = 0, sd = 0;
        ErrorStatistics(s1, s2, n, &mean, &sd);
        m_vdErrMean.push_back(mean);
        m_vdErrStd.push_back(sd);
    }
    return true;
}

// With H the identity, the point (2, 1) maps to (2, 1). If it was seen at (-1, -3), then du = 3,
// dv = 4 and y = 5; for j = 0, g = 2 / 5 = 0.4, so dyda[0] = 1.2, dyda[3] = 1.6 and dyda[6] = -(3
// * 2 + 4 * 1) * 0.4 = -4.
void CCaliMV::CalcHomo_LMfun(double x, NRVec<double> const& a, double& y, NRVec<double>& dyda)
{
    if (!s_pptI || !s_pptW) return;
    // The index arrives as a double; adding 0.5 before truncation turns 6.9999 into 7 and not 6.
    const int i = int(x + 0.5);
    const double X = s_pptW[i].x, Y = s_pptW[i].y, u = s_pptI[i].x, v = s_pptI[i].y;
    const double w3[3] = {X, Y, 1};
    y = 0;
    for (int j = 0; j < 9; ++j) dyda[j] = 0;
    const double d = a[6] * X + a[7] * Y + a[8];
    // On the line at infinity the point has no image: it is left out, as in the error figures.
    if (d == 0) return;
    const double up = (a[0] * X + a[1] * Y + a[2]) / d;
    const double vp = (a[3] * X + a[4] * Y + a[5]) / d;
    const double du = up - u, dv = vp - v;
    const double e = std::sqrt(du * du + dv * dv);
    y = e;
    // The slopes divide by e, so an exact hit keeps the zero derivatives set above.
    if (e == 0) return;
    for (int j = 0; j < 3; ++j) {
        const double g = w3[j] / (d * e);
        dyda[j] = du * g;
        dyda[3 + j] = dv * g;
        dyda[6 + j] = -(du * up + dv * vp) * g;
    }
}

// Solves for the symmetric matrix B = K^-T K^-1, known up to a factor, and reads K from it. Each
// view gives two linear equations for the six entries of B, so three views supply six equations
// for five unknown ratios.
bool CCaliMV::CalcInternalMat()
{
    const int m = int(m_vdHomo.size() / 9);
    if (m < 3) return false;
    double b[6];
    try {
        NRMat<double> A(2 * m, 6);
        for (int v = 0; v < m; ++v) {
            const double* H = &m_vdHomo[9 * static_cast<size_t>(v)];
            const double h1x = H[0], h1y = H[3], h1z = H[6], h2x = H[1], h2y = H[4], h2z = H[7];
            // The first two columns of the target's rotation are perpendicular, so h1^T B h2 = 0.
            // The coefficients follow the order B11, B12, B22, B13, B23, B33.
            const double r0[6] = {h1x * h2x, h1y * h2x + h1x * h2y, h1y * h2y,
                                  h1x * h2z + h1z * h2x, h1y * h2z + h1z * h2y, h1z * h2z};
            // Those two columns also have equal length, so h1^T B h1 - h2^T B h2 = 0.
            const double r1[6] = {h1x * h1x - h2x * h2x, 2 * (h1x * h1y - h2x * h2y), h1y * h1y - h2y * h2y,
                                  2 * (h1x * h1z - h2x * h2z), 2 * (h1y * h1z - h2y * h2z), h1z * h1z - h2z * h2z};
            std::copy(r0, r0 + 6, A[2 * v]);
            std::copy(r1, r1 + 6, A[2 * v + 1]);
        }
        if (!NullVector(A, b)) return false;
    } catch (...) {
        return false;
    }
    const double B11 = b[0], B12 = b[1], B22 = b[2], B13 = b[3], B23 = b[4], B33 = b[5];
    if (B11 == 0) return false;
    const double a = B11 * B22 - B12 * B12;
    // The null vector may come with either sign. Both a and B11 * lambda are unaffected by a sign
    // change, so these tests reject only a B that is not definite, for which the square roots
    // below would have no real value.
    if (!(a > 0)) return false;
    const double v0 = (B12 * B13 - B11 * B23) / a;
    const double lambda = B33 - (B13 * B13 + v0 * (B12 * B13 - B11 * B23)) / B11;
    if (!(B11 * lambda > 0)) return false;
    // For b = (1, 0, 1, -3, -1, 14): a = 1, v0 = 1, lambda = 14 - 10 = 4, so alpha = beta = 2,
    // gamma = 0 and u0 = 3.
    const double alpha = std::sqrt(lambda / B11);
    const double beta = std::sqrt(lambda * B11 / a);
    const double gamma = -B12 * alpha * alpha * beta / lambda;
    const double u0 = gamma * v0 / beta - B13 * alpha * alpha / lambda;
    // Entries 3, 6 and 7 are not written; they keep the zeros set by the constructor or Clear.
    m_dIntMat[0] = alpha;
    m_dIntMat[1] = gamma;
    m_dIntMat[2] = u0;
    m_dIntMat[4] = beta;
    m_dIntMat[5] = v0;
    m_dIntMat[8] = 1;
    return true;
}

// For a plane Z = 0, H is a multiple of K [r1 r2 t]. Solving K c = h for each column of H gives
// r1, r2 and t times a common factor, which is then divided out.
bool CCaliMV::GetCameraMat(int view, double* mat)
{
    if (view < 0 || 9 * static_cast<size_t>(view) >= m_vdHomo.size()) return false;
    double r1[3], r2[3], t[3];
    try {
        NRMat<double> K(3, 3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) K[i][j] = m_dIntMat[3 * i + j];
        NRVec<int> indx(3);
        double parity = 0, merit = 0;
        NR::ludcmp(K, indx, parity, merit);
        if (!(merit > 1e-12)) return false;

        // H points into the stored list, so the sign change below persists and later readers of
        // the homographies see it. The last row of K is (0, 0, 1), which is why H[8] alone gives
        // the sign of t_z.
        double* H = &m_vdHomo[9 * static_cast<size_t>(view)];
        // H is known up to a factor, sign included: the sign that puts the target's origin in
        // front of the camera (t_z = H8 / lambda > 0) is the physical one. A target whose
        // origin lies on the camera's principal plane falls back to a positive determinant.
        if (H[8] < 0 || (H[8] == 0 && Determinant<double>(H) < 0))
            for (int i = 0; i < 9; ++i) H[i] = -H[i];
        NRVec<double> c1(3), c2(3), c3(3);
        for (int i = 0; i < 3; ++i) {
            c1[i] = H[3 * i];
            c2[i] = H[3 * i + 1];
            c3[i] = H[3 * i + 2];
        }
        NR::lubksb(K, indx, c1);
        NR::lubksb(K, indx, c2);
        NR::lubksb(K, indx, c3);
        for (int i = 0; i < 3; ++i) {
            r1[i] = c1[i];
            r2[i] = c2[i];
            t[i] = c3[i];
        }
    } catch (...) {
        return false;
    }
    // Both rotation columns should have length 1, but noise makes their lengths differ, so the
    // factor is their mean: lengths 1.9 and 2.1 give 2.
    const double lambda = (std::sqrt(r1[0] * r1[0] + r1[1] * r1[1] + r1[2] * r1[2]) +
                           std::sqrt(r2[0] * r2[0] + r2[1] * r2[1] + r2[2] * r2[2])) / 2;
    if (!(lambda > 0)) return false;
    for (int i = 0; i < 3; ++i) {
        r1[i] /= lambda;
        r2[i] /= lambda;
        t[i] /= lambda;
    }
    // The homography says nothing about the Z column, since the target has Z = 0; it follows as r1
    // x r2.
    const double r3[3] = {r1[1] * r2[2] - r1[2] * r2[1], r1[2] * r2[0] - r1[0] * r2[2], r1[0] * r2[1] - r1[1] * r2[0]};
    double R[9];
    for (int i = 0; i < 3; ++i) {
        R[3 * i] = r1[i];
        R[3 * i + 1] = r2[i];
        R[3 * i + 2] = r3[i];
    }
    OrthonormalizeRot(R);
    double Rt[12];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) Rt[4 * i + j] = R[3 * i + j];
        Rt[4 * i + 3] = t[i];
    }
    // mat receives 12 values, the 3 x 4 product in row order.
    MatProduct<double>(m_dIntMat, 3, 3, Rt, 4, mat);
    return true;
}

bool CCaliMV::GetCameraInfo(int view, SCameraInfo* info)
{
    if (!GetCameraMat(view, info->dCamMat)) return false;
    info->dRadDist = m_radDis.GetRadDist();
    info->ptRadCenter = m_radDis.GetRadCenter();
    return true;
}

}  // namespace QOR
