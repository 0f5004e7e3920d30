#pragma once
// 3D points from two calibrated cameras, and the axis of a rotation by a known angle fitted to
// 3D points measured before and after it.
#include "Mesh/Pt3D.h"
#include "Segment/Camera.h"

#include <vector>

namespace QOR {

class CStereo {
public:
    CStereo();
    CStereo(const CStereo& other);
    CStereo& operator=(const CStereo& other);

    // Sets the image size only when both are positive.
    void SetImageSize(int w, int h);
    // Camera 0 or 1; any other index changes nothing.
    void SetCameraInfo(int camera, const SCameraInfo& info);
    // Point i of the output from point i of each camera (cols x rows pairs), each corrected for
    // its camera's radial distortion first. False when the image size is unset, or when a pair
    // cannot be triangulated (a point at infinity, views that fix no point): such output points
    // are left as they were, the others are written.
    bool CalcPt3DMap(const CPt2D<double>* pts0, const CPt2D<double>* pts1, CPt3D<double>* out, int cols, int rows);

private:
    int m_nWidth;
    int m_nHeight;
    SCameraInfo m_camInfo[2];
};

// The axis of a rotation by a known angle: a start from the planes bisecting each point and
// its image, then a Levenberg-Marquardt fit of two axis points at y = 0 and y = 100. The model
// function reads class-wide state: one fit at a time in the process.
class CRotAxis {
public:
    CRotAxis() = default;
    CRotAxis(const CRotAxis& other);
    ~CRotAxis();
    CRotAxis& operator=(const CRotAxis& other);

    // The points before and after the rotation (same order) and the angle in radians
    // (right-hand rule about the axis direction); lists of different sizes change nothing.
    void SetPoints(const std::vector<CPt3D<double>>& before, const std::vector<CPt3D<double>>& after, double angle);
    // Unit axis direction and the axis point on y = 0. False for no or unequal lists, fewer than
    // two moved points whose bisecting planes cross, or an optimiser failure.
    bool Calculate(CPt3D<double>* dir, CPt3D<double>* pt);

    // Model of the fit: x the point index, a = (x0, z0, x1, z1) of the axis points (x0, 0, z0)
    // and (x1, 100, z1); y the squared distance between the rotated point and its measured
    // image, dyda its forward differences over the step 0.01.
    static void CalcRotAxis_LMfun(double x, NRVec<double> const& a, double& y, NRVec<double>& dyda);

private:
    double m_dAngle = 0;
    std::vector<CPt3D<double>> m_vpt;
    std::vector<CPt3D<double>> m_vptR;

    static const CPt3D<double>* s_ppt;
    static const CPt3D<double>* s_pptR;
    static double s_y0;
    static double s_y1;
    static double s_dAngle;
};

}  // namespace QOR
