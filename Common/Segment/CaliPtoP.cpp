/*
 * Estimates a 3 x 4 camera matrix from pairs of space and image points, which need not lie in one
 * plane. The two lists are filled separately, and point i of one is paired with point i of the
 * other. A linear solution on normalised points is brought back to raw coordinates, refined by
 * FitLevMar on the pixel distances, and then reported together with quantities derived from it.
 * The model function reads its points through class-wide pointers, so only one fit may run at a
 * time. Positive scales mark that a linear solution exists, and the report depends on them.
 */
#include "Segment/CaliPtoP.h"

#include "Foundation/MatrixStat.h"
#include "Mesh/Geom3D.h"
#include "Segment/Homography.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>

namespace QOR {

namespace {

constexpr double kSqrt3 = 1.7320508075688772;

// Centroid and scale of 3D points: mean distance sqrt 3 from the origin after normalising.
void NormalizePts3D(const CPt3D<double>* pts, CPt3D<double>* out, int n, CPt3D<double>* centre, double* scale)
{
    // For (0,0,0) and (2,0,0) the centroid is (1,0,0), the mean distance 1 and s about 0.577, so x
    // becomes -1.732 and 1.732. Coinciding points give s = 0 and unusable output; the caller must
    // test the scale before using it.
    const CPt3D<double> c = Centroid(pts, n);
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += Distance(pts[i], c);
    const double s = sum / (n * kSqrt3);
    for (int i = 0; i < n; ++i)
        out[i] = CPt3D<double>((pts[i].x - c.x) / s, (pts[i].y - c.y) / s, (pts[i].z - c.z) / s);
    *centre = c;
    *scale = s;
}

// The normalised camera matrix: the null vector of the 2n x 12 system; false for n < 6.
bool CalcCamMatNorm(const CPt2D<double>* image, const CPt3D<double>* world, int n, double* P)
{
    // The matrix has 11 unknowns up to its factor and each point gives two equations, so five
    // points fall one short.
    if (n < 6) return false;
    try {
        NRMat<double> A(2 * n, 12);
        for (int i = 0; i < n; ++i) {
            const double X = world[i].x, Y = world[i].y, Z = world[i].z, u = image[i].x, v = image[i].y;
            // The projection u = p1.W / p3.W, v = p2.W / p3.W is multiplied out so that it is
            // linear in P: this row is v * p3.W - p2.W = 0, the next p1.W - u * p3.W = 0.
            const double r0[12] = {0, 0, 0, 0, -X, -Y, -Z, -1, v * X, v * Y, v * Z, v};
            const double r1[12] = {X, Y, Z, 1, 0, 0, 0, 0, -u * X, -u * Y, -u * Z, -u};
            std::copy(r0, r0 + 12, A[2 * i]);
            std::copy(r1, r1 + 12, A[2 * i + 1]);
        }
        return NullVector(A, P);
    } catch (...) {
        return false;
    }
}

// Leaves std::left set on the stream; PrintInfo restores the flags once it is done.
void PrintRow3(const double* v)
{
    for (int i = 0; i < 3; ++i) std::cout << std::left << std::setw(15) << v[i] << "\t";
    std::cout << std::endl;
}

}  // namespace

// Set only around the fit in CalcCamMatOf, as CalcCamMat_LMfun is handed no more than a point
// index.
const CPt2D<double>* CCaliPtoP::s_pptI = nullptr;
const CPt3D<double>* CCaliPtoP::s_pptW = nullptr;

CCaliPtoP::CCaliPtoP()
    : m_nCols(0), m_nRows(0), m_dCamMat{}, m_dErrMean(0), m_dErrStd(0), m_dImageScale(0), m_dWorldScale(0)
{
}

CCaliPtoP::~CCaliPtoP()
{
    // The model must not read the lists of a calibration that is gone.
    if (s_pptI == m_vptImage.data()) s_pptI = nullptr;
    if (s_pptW == m_vptWorld.data()) s_pptW = nullptr;
}

void CCaliPtoP::Clear()
{
    m_nCols = m_nRows = 0;
    std::fill(m_dCamMat, m_dCamMat + 12, 0.0);
    m_dErrMean = m_dErrStd = 0;
    m_dImageScale = m_dWorldScale = 0;
    m_ptImageCenter = CPt2D<double>();
    m_ptWorldCenter = CPt3D<double>();
    m_radDis.Clear();
    m_vptImage.clear();
    m_vptWorld.clear();
}

// Appends to the views already stored. The estimator is asked before the members change, so a view
// it refuses leaves the list and the grid size alone.
bool CCaliPtoP::AddImagePoints(const CPt2D<double>* pts, int cols, int rows)
{
    if (!pts || !AcceptGridSize(m_nCols, m_nRows, cols, rows)) return false;
    if (!m_radDis.AddImagePoints(pts, cols, rows)) return false;
    m_nCols = cols;
    m_nRows = rows;
    m_vptImage.insert(m_vptImage.end(), pts, pts + cols * rows);
    return true;
}

// Shares the grid size with the image points: whichever list is filled first fixes it for both.
// Views must be added in the same order to both lists.
bool CCaliPtoP::AddWorldPoints(const CPt3D<double>* pts, int cols, int rows)
{
    if (!pts || !AcceptGridSize(m_nCols, m_nRows, cols, rows)) return false;
    m_nCols = cols;
    m_nRows = rows;
    m_vptWorld.insert(m_vptWorld.end(), pts, pts + cols * rows);
    return true;
}

void CCaliPtoP::GetCameraMat(double* mat) const { std::copy(m_dCamMat, m_dCamMat + 12, mat); }

void CCaliPtoP::GetCameraInfo(SCameraInfo* info) const
{
    std::copy(m_dCamMat, m_dCamMat + 12, info->dCamMat);
    info->dRadDist = m_radDis.GetRadDist();
    info->ptRadCenter = m_radDis.GetRadCenter();
}

// Works in place, so a repeated call corrects points that are already corrected.
void CCaliPtoP::CorrRadialDist(int w, int h)
{
    const double r2 = RadialNormR2(w, h);
    if (!(r2 > 0)) return;
    for (auto& p : m_vptImage) p = CorrRadialDistPt(p, m_radDis.GetRadDist(), m_radDis.GetRadCenter(), r2);
}

bool CCaliPtoP::Calibrate(int w, int h)
{
    // Lists of different length would mean a view without its counterpart. CalcCamMat has no such
    // test and uses the pairs that exist.
    if (m_vptImage.size() != m_vptWorld.size()) return false;
    m_radDis.Estimate(w, h);
    // The camera matrix describes corrected points, as the stereo step that reads the record
    // assumes; the stored points stay as added, so a later calibration corrects them afresh.
    std::vector<CPt2D<double>> corrected = m_vptImage;
    const double r2 = RadialNormR2(w, h);
    if (w > 0 && h > 0 && r2 > 0 && m_radDis.GetRadDist() != 0)
        for (auto& p : corrected) p = CorrRadialDistPt(p, m_radDis.GetRadDist(), m_radDis.GetRadCenter(), r2);
    if (!CalcCamMatOf(corrected)) return false;
    PrintInfo();
    return true;
}

bool CCaliPtoP::CalcCamMat() { return CalcCamMatOf(m_vptImage); }

// Zero scales on the early failures keep PrintInfo from reporting. If only the refinement fails,
// the result is false but m_dCamMat holds the linear solution.
bool CCaliPtoP::CalcCamMatOf(const std::vector<CPt2D<double>>& image)
{
    const int n = int(std::min(image.size(), m_vptWorld.size()));
    double P[12];
    if (n < 6) {
        m_dImageScale = m_dWorldScale = 0;
        return false;
    }
    std::vector<CPt2D<double>> imageN(static_cast<size_t>(n));
    std::vector<CPt3D<double>> worldN(static_cast<size_t>(n));
    CPt2D<double> imageCenter;
    CPt3D<double> worldCenter;
    double imageScale = 0, worldScale = 0;
    NormalizePts(image.data(), imageN.data(), n, &imageCenter, &imageScale);
    NormalizePts3D(m_vptWorld.data(), worldN.data(), n, &worldCenter, &worldScale);
    m_ptImageCenter = imageCenter;
    m_ptWorldCenter = worldCenter;
    m_dImageScale = imageScale;
    m_dWorldScale = worldScale;
    // Written as !(x > 0) so that NaN is rejected along with zero. The test comes before the
    // normalised points are used, as a zero scale has spoilt them.
    if (!(imageScale > 0) || !(worldScale > 0) || !std::isfinite(imageScale) || !std::isfinite(worldScale) ||
        !CalcCamMatNorm(imageN.data(), worldN.data(), n, P)) {
        m_dImageScale = m_dWorldScale = 0;
        return false;
    }

    const double sI = imageScale, sW = worldScale;
    const double cIx = imageCenter.x, cIy = imageCenter.y;
    const double cWx = worldCenter.x, cWy = worldCenter.y, cWz = worldCenter.z;
    // Undoes both normalisations, leaving the whole matrix multiplied by sW / sI, which does not
    // alter the projection. The third row is divided first because the upper rows add multiples of
    // the divided values.
    for (int j = 8; j < 11; ++j) P[j] /= sI;
    for (int j = 0; j < 3; ++j) {
        P[j] += cIx * P[8 + j];
        P[4 + j] += cIy * P[8 + j];
    }
    // With sI = 2, cIx = 10, sW = 4, a zero world centre, P[3] = 3 and P[11] = 2, this gives (10 +
    // 3) * 4 = 52 and P[11] becomes 4. The origin maps to 52 / 4 = 13, matching 3 / 2 * 2 + 10.
    P[3] = (cIx * P[11] / sI + P[3]) * sW - cWx * P[0] - cWy * P[1] - cWz * P[2];
    P[7] = (cIy * P[11] / sI + P[7]) * sW - cWx * P[4] - cWy * P[5] - cWz * P[6];
    // Must come last of the three, since the two lines above still need the normalised P[11].
    P[11] = (P[11] / sI) * sW - cWx * P[8] - cWy * P[9] - cWz * P[10];
    std::copy(P, P + 12, m_dCamMat);

    // The fit compares with the list passed in, which Calibrate has corrected for distortion, so
    // the errors below are measured against corrected points as well.
    s_pptI = image.data();
    s_pptW = m_vptWorld.data();
    NRVec<double> a(12);
    for (int j = 0; j < 12; ++j) a[j] = P[j];
    const bool fitted = FitLevMar(a, n, CalcCamMat_LMfun);
    s_pptI = nullptr;
    s_pptW = nullptr;
    if (!fitted) return false;
    for (int j = 0; j < 12; ++j) m_dCamMat[j] = a[j];

    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        const CPt3D<double>& W = m_vptWorld[i];
        const double* M = m_dCamMat;
        const double d = M[8] * W.x + M[9] * W.y + M[10] * W.z + M[11];
        if (d == 0) continue;
        const double du = (M[0] * W.x + M[1] * W.y + M[2] * W.z + M[3]) / d - image[i].x;
        const double dv = (M[4] * W.x + M[5] * W.y + M[6] * W.z + M[7]) / d - image[i].y;
        const double e = std::sqrt(du * du + dv * dv);
        s1 += e;
        s2 += e * e;
    }
    ErrorStatistics(s1, s2, n, &m_dErrMean, &m_dErrStd);
    return true;
}

// Returns the pixel distance of one point and its slopes for the 12 matrix entries. Without points
// set it leaves y and dyda untouched.
void CCaliPtoP::CalcCamMat_LMfun(double x, NRVec<double> const& a, double& y, NRVec<double>& dyda)
{
    if (!s_pptI || !s_pptW) return;
    const int i = int(x + 0.5);
    const CPt3D<double>& W = s_pptW[i];
    const double u = s_pptI[i].x, v = s_pptI[i].y;
    const double w4[4] = {W.x, W.y, W.z, 1};
    const double d = a[8] * W.x + a[9] * W.y + a[10] * W.z + a[11];
    y = 0;
    for (int j = 0; j < 12; ++j) dyda[j] = 0;
    // On the principal plane the point has no image: it is left out, as in the error figures.
    if (d == 0) return;
    const double up = (a[0] * W.x + a[1] * W.y + a[2] * W.z + a[3]) / d;
    const double vp = (a[4] * W.x + a[5] * W.y + a[6] * W.z + a[7]) / d;
    const double du = up - u, dv = vp - v;
    const double e = std::sqrt(du * du + dv * dv);
    y = e;
    // At distance 0 the slope has no direction; the point then pulls nowhere.
    if (e == 0) return;
    for (int j = 0; j < 4; ++j) {
        // A change in the first or second row moves the projection by w4[j] / d; one in the third
        // row moves it by -up or -vp times that, hence the combined term in dyda[8 + j].
        const double g = w4[j] / (d * e);
        dyda[j] = du * g;
        dyda[4 + j] = dv * g;
        dyda[8 + j] = -(du * up + dv * vp) * g;
    }
}

// Splits the left 3 x 3 part of P into an upper triangular K and an orthogonal matrix by a QR
// decomposition of its rows taken in reverse order.
bool CCaliPtoP::DecomposeCamMat(const double* P, double* K)
{
    double d[3], R[3][3];
    try {
        NRMat<double> A(3, 3);
        // The columns of A are the third, second and first row of P's left part. QR makes the
        // first column a multiple of one unit vector, the second a mix of two and the third of all
        // three, which is the triangular form of K read backwards.
        A[0][0] = P[8]; A[0][1] = P[4]; A[0][2] = P[0];
        A[1][0] = P[9]; A[1][1] = P[5]; A[1][2] = P[1];
        A[2][0] = P[10]; A[2][1] = P[6]; A[2][2] = P[2];
        NRVec<double> c(3), diag(3);
        bool singular = false;
        NR::qrdcmp(A, c, diag, singular);
        // qrdcmp returns the diagonal of R apart from the matrix; only the entries above the
        // diagonal of A belong to R.
        for (int i = 0; i < 3; ++i) {
            d[i] = diag[i];
            for (int j = 0; j < 3; ++j) R[i][j] = A[i][j];
        }
    } catch (...) {
        return false;
    }
    if (d[0] == 0) return false;
    // Reversing the order of rows and columns turns R into K. Dividing by d[0] makes the last
    // entry 1; d[0] is zero only when the third row of P's left part is zero.
    const double k[9] = {d[2], R[1][2], R[0][2], 0, d[1], R[0][1], 0, 0, d[0]};
    for (int i = 0; i < 9; ++i) K[i] = k[i] / d[0];
    return true;
}

void CCaliPtoP::PrintInfo()
{
    if (!(m_dImageScale > 0) || !(m_dWorldScale > 0)) return;
    const double* P = m_dCamMat;
    const std::ios_base::fmtflags flags = std::cout.flags();
    SCameraInfo::PrintCamMat(P);

    // The vanishing point of an axis is the image of its point at infinity, which is that column
    // of P: a column (6, 4, 2) gives (3, 2). A zero third entry means the axis is parallel to the
    // image plane.
    const char axes[3] = {'X', 'Y', 'Z'};
    for (int j = 0; j < 3; ++j) {
        std::cout << "World " << axes[j] << " axis vanishing point in the image coordinate: ";
        if (P[8 + j] != 0)
            std::cout << P[j] / P[8 + j] << ", " << P[4 + j] / P[8 + j] << std::endl;
        else
            std::cout << "infinite.\n";
    }

    std::cout << "Camera center in the world coordinate: ";
    double C[4];
    if (CalcCameraCenter(P, C) && C[3] != 0)
        std::cout << C[0] / C[3] << ", " << C[1] / C[3] << ", " << C[2] / C[3] << "\n";
    else
        std::cout << "infinite.\n";

    std::cout << "Principal point in the image coordinate: ";
    // The principal point is the left 3 x 3 part applied to its own third row; dividing by q, the
    // squared length of that row, brings the third coordinate to 1.
    const double q = P[8] * P[8] + P[9] * P[9] + P[10] * P[10];
    if (q != 0)
        std::cout << (P[0] * P[8] + P[1] * P[9] + P[2] * P[10]) / q << ", "
                  << (P[4] * P[8] + P[5] * P[9] + P[6] * P[10]) / q << "\n";
    else
        std::cout << "infinite.\n";

    const double M[9] = {P[0], P[1], P[2], P[4], P[5], P[6], P[8], P[9], P[10]};
    // P is known only up to sign. Negating it flips both the determinant and the third row, so
    // their product keeps one direction for either sign.
    const double det = Determinant<double>(M);
    double ray[3] = {det * P[8], det * P[9], det * P[10]};
    const double len = std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2]);
    if (len > 0)
        for (double& r : ray) r /= len;
    std::cout << "Principal ray vector in the world coordinate: " << ray[0] << ", " << ray[1] << ", " << ray[2]
              << "\n";

    std::cout << "Camera internal matrix:\n";
    double K[9];
    if (DecomposeCamMat(P, K)) {
        for (int r = 0; r < 3; ++r) PrintRow3(K + 3 * r);
    } else {
        std::cout << "undefined.\n";
    }
    std::cout << "Estimation error: " << m_dErrMean << " (mean), " << m_dErrStd << " (standard deviation) pixels\n";
    std::cout.flush();
    std::cout.flags(flags);
}

}  // namespace QOR
