/*
 * Turns matched image points of two cameras into 3D points, and recovers a rotation axis from 3D
 * points measured before and after a known turn. The stereo part needs an image size before it
 * computes anything, because the distortion correction is normalised by it. The axis part
 * intersects bisecting planes for a starting line and refines that line by least squares. The
 * optimiser calls a static model function, so the point lists, angle and axis heights reach it
 * through class-wide variables that Calculate sets just before the fit.
 */
#include "Segment/Stereo.h"

#include "Foundation/Report.h"
#include "Mesh/Geom3D.h"
#include "Segment/Homography.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace QOR {

// A size of zero means unset: CalcPt3DMap returns false until SetImageSize has accepted a positive
// pair.
CStereo::CStereo() : m_nWidth(0), m_nHeight(0) {}

CStereo::CStereo(const CStereo& other) : m_nWidth(other.m_nWidth), m_nHeight(other.m_nHeight)
{
    m_camInfo[0] = other.m_camInfo[0];
    m_camInfo[1] = other.m_camInfo[1];
}

CStereo& CStereo::operator=(const CStereo& other)
{
    if (this != &other) {
        m_nWidth = other.m_nWidth;
        m_nHeight = other.m_nHeight;
        m_camInfo[0] = other.m_camInfo[0];
        m_camInfo[1] = other.m_camInfo[1];
    }
    return *this;
}

void CStereo::SetImageSize(int w, int h)
{
    if (w > 0 && h > 0) {
        m_nWidth = w;
        m_nHeight = h;
    }
}

void CStereo::SetCameraInfo(int camera, const SCameraInfo& info)
{
    if (camera < 0 || camera > 1) return;
    m_camInfo[camera] = info;  // assignment skips a record that is this very slot
}

bool CStereo::CalcPt3DMap(const CPt2D<double>* pts0, const CPt2D<double>* pts1, CPt3D<double>* out, int cols,
                          int rows)
{
    if (m_nWidth <= 0 || m_nHeight <= 0) return false;
    const std::int64_t n = std::int64_t(cols) * std::int64_t(rows);
    // An empty grid counts as success. The separate test of cols catches two negative sizes, whose
    // product is positive.
    if (n <= 0 || cols <= 0) return true;
    // One normalising radius serves both cameras, so both must deliver images of the size that was
    // set.
    const double r2 = RadialNormR2(m_nWidth, m_nHeight);
    const SCameraInfo& c0 = m_camInfo[0];
    const SCameraInfo& c1 = m_camInfo[1];
    std::int64_t failed = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const CPt2D<double> p0 = c0.dRadDist != 0 ? CorrRadialDistPt(pts0[i], c0.dRadDist, c0.ptRadCenter, r2) : pts0[i];
        const CPt2D<double> p1 = c1.dRadDist != 0 ? CorrRadialDistPt(pts1[i], c1.dRadDist, c1.ptRadCenter, r2) : pts1[i];
        // A failed pair is only counted and the loop goes on, so a single report covers the whole
        // grid.
        if (!Calc3DFrom2D(c0.dCamMat, c1.dCamMat, p0, p1, &out[i])) ++failed;
    }
    if (failed > 0) {
        ReportError("CStereo::CalcPt3DMap",
                    std::to_string(failed) + " of " + std::to_string(n) + " point pairs cannot be triangulated");
        return false;
    }
    return true;
}

const CPt3D<double>* CRotAxis::s_ppt = nullptr;
const CPt3D<double>* CRotAxis::s_pptR = nullptr;
double CRotAxis::s_y0 = 0;
double CRotAxis::s_y1 = 100;
double CRotAxis::s_dAngle = 0;

// Only the fit's own data are copied; the class-wide pointers keep referring to the lists they
// were set to.
CRotAxis::CRotAxis(const CRotAxis& other) : m_dAngle(other.m_dAngle), m_vpt(other.m_vpt), m_vptR(other.m_vptR) {}

CRotAxis::~CRotAxis()
{
    // The model must not read the lists of a fit that is gone.
    if (s_ppt == m_vpt.data() || s_pptR == m_vptR.data()) s_ppt = s_pptR = nullptr;
}

CRotAxis& CRotAxis::operator=(const CRotAxis& other)
{
    if (this != &other) {
        m_dAngle = other.m_dAngle;
        m_vpt = other.m_vpt;
        m_vptR = other.m_vptR;
    }
    return *this;
}

void CRotAxis::SetPoints(const std::vector<CPt3D<double>>& before, const std::vector<CPt3D<double>>& after,
                         double angle)
{
    if (before.size() != after.size()) return;
    // Assigning the vectors below may reallocate them, so pointers into the old storage are
    // dropped first.
    if (s_ppt == m_vpt.data() || s_pptR == m_vptR.data()) s_ppt = s_pptR = nullptr;
    m_dAngle = angle;
    m_vpt = before;
    m_vptR = after;
}

void CRotAxis::CalcRotAxis_LMfun(double x, NRVec<double> const& a, double& y, NRVec<double>& dyda)
{
    if (!s_ppt || !s_pptR) return;
    // The index arrives as a double; adding 0.5 before truncation turns 6.9999 into 7.
    const int i = int(x + 0.5);
    const double step = 0.01;
    // Pass 0 evaluates the model at a and must come first, since passes 1 to 4 subtract its y.
    // Each of those starts from a fresh copy of a and shifts one parameter.
    for (int pass = 0; pass < 5; ++pass) {
        double p[4] = {a[0], a[1], a[2], a[3]};
        if (pass > 0) p[pass - 1] += step;
        const CPt3D<double> A(p[0], s_y0, p[1]), B(p[2], s_y1, p[3]);
        CPt3D<double> u = B - A;
        u.Normalize();
        CPt3D<double> q = s_ppt[i];
        q.Rotate(s_dAngle, u, A);
        const CPt3D<double> d = q - s_pptR[i];
        const double value = d.NormSq();
        if (pass == 0)
            y = value;
        else
            dyda[pass - 1] = (value - y) / step;
    }
}

bool CRotAxis::Calculate(CPt3D<double>* dir, CPt3D<double>* pt)
{
    const size_t n = m_vpt.size();
    if (n == 0 || n != m_vptR.size()) return false;
    const double y0 = 0, y1 = 100;

    // Each moved point gives the plane bisecting it and its image; the axis lies in all of them.
    std::vector<std::array<double, 4>> planes(n);
    std::vector<bool> moved(n, false);
    for (size_t i = 0; i < n; ++i) {
        auto& pl = planes[i];
        moved[i] = BisectingPlane(m_vpt[i], m_vptR[i], &pl[0], &pl[1], &pl[2], &pl[3]);
    }
    std::vector<CPt3D<double>> low, high;
    for (size_t i = 0; i < n; ++i) {
        if (!moved[i]) continue;
        for (size_t j = i + 1; j < n; ++j) {
            if (!moved[j]) continue;
            const auto& p1 = planes[i];
            const auto& p2 = planes[j];
            // Each plane is p[0]x + p[1]y + p[2]z = p[3]. At a fixed y two planes leave a 2 x 2
            // system in x and z with determinant w, solved by Cramer's rule. For x = 3 and z = 4,
            // w = 1 and q = (3, y, 4).
            const double w = p1[0] * p2[2] - p2[0] * p1[2];
            if (w == 0) continue;
            for (const double y : {y0, y1}) {
                const double r1 = p1[3] - p1[1] * y, r2 = p2[3] - p2[1] * y;
                const CPt3D<double> q((r1 * p2[2] - r2 * p1[2]) / w, y, (p1[0] * r2 - p2[0] * r1) / w);
                (y == y0 ? low : high).push_back(q);
            }
        }
    }
    // No two planes meet in a line across y: there is no start to refine.
    if (low.empty()) return false;
    const CPt3D<double> P0 = Centroid(low.data(), int(low.size()));
    const CPt3D<double> P1 = Centroid(high.data(), int(high.size()));

    // The model reads these during the fit, so they must be set before FitLevMar runs and the
    // lists must not change meanwhile.
    s_ppt = m_vpt.data();
    s_pptR = m_vptR.data();
    s_y0 = P0.y;
    s_y1 = P1.y;
    s_dAngle = m_dAngle;
    // Fixing both heights leaves four unknowns and stops the two points from sliding along the
    // axis.
    NRVec<double> a(4);
    a[0] = P0.x;
    a[1] = P0.z;
    a[2] = P1.x;
    a[3] = P1.z;
    const bool fitted = FitLevMar(a, int(n), CalcRotAxis_LMfun);
    if (!fitted) return false;
    const CPt3D<double> axisPt(a[0], s_y0, a[1]);
    // The direction runs from the lower height to the upper one, so its y component is positive
    // and the sign of the angle refers to that sense.
    CPt3D<double> axisDir = CPt3D<double>(a[2], s_y1, a[3]) - axisPt;
    if (!(axisDir.Norm() > 0)) return false;
    axisDir.Normalize();
    *pt = axisPt;
    *dir = axisDir;
    return true;
}

}  // namespace QOR
