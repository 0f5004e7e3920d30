#pragma once
// Synthetic cameras for the calibration and stereo tests.
#include "Geom2D/Pt2D.h"
#include "Mesh/Pt3D.h"

#include <cmath>
#include <vector>

namespace QOR::Test {

// Camera matrix K [R | t] with K = [[f, skew, cx], [0, f*aspect, cy], [0, 0, 1]] and R the
// rotation Rz(roll) Ry(yaw) Rx(pitch); the camera centre is C, so t = -R C.
struct SynthCamera {
    double f = 800, aspect = 1, skew = 0, cx = 320, cy = 240;
    double pitch = 0, yaw = 0, roll = 0;
    CPt3D<double> C;

    void Rotation(double* R) const
    {
        const double cp = std::cos(pitch), sp = std::sin(pitch), cyw = std::cos(yaw), syw = std::sin(yaw),
                     cr = std::cos(roll), sr = std::sin(roll);
        const double Rx[9] = {1, 0, 0, 0, cp, -sp, 0, sp, cp};
        const double Ry[9] = {cyw, 0, syw, 0, 1, 0, -syw, 0, cyw};
        const double Rz[9] = {cr, -sr, 0, sr, cr, 0, 0, 0, 1};
        double RyRx[9];
        Mul3(Ry, Rx, RyRx);
        Mul3(Rz, RyRx, R);
    }
    // Places the centre so that the world origin lies on the optical axis at distance dist.
    void LookAtOrigin(double dist)
    {
        double R[9];
        Rotation(R);
        C = CPt3D<double>(-R[6] * dist, -R[7] * dist, -R[8] * dist);
    }
    std::vector<double> Matrix() const
    {
        double R[9];
        Rotation(R);
        const double K[9] = {f, skew, cx, 0, f * aspect, cy, 0, 0, 1};
        double Rt[12];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) Rt[4 * i + j] = R[3 * i + j];
            Rt[4 * i + 3] = -(R[3 * i] * C.x + R[3 * i + 1] * C.y + R[3 * i + 2] * C.z);
        }
        std::vector<double> P(12, 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 3; ++k) P[4 * i + j] += K[3 * i + k] * Rt[4 * k + j];
        return P;
    }
    static void Mul3(const double* a, const double* b, double* c)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double s = 0;
                for (int k = 0; k < 3; ++k) s += a[3 * i + k] * b[3 * k + j];
                c[3 * i + j] = s;
            }
    }
};

// A camera of focal 800 and principal point (330, 250) looking at the world origin from 600
// away, turned by pose = {pitch, yaw, roll}: one view of a calibration target.
inline SynthCamera TargetCamera(const double* pose, double aspect = 1)
{
    SynthCamera cam;
    cam.aspect = aspect;
    cam.cx = 330;
    cam.cy = 250;
    cam.pitch = pose[0];
    cam.yaw = pose[1];
    cam.roll = pose[2];
    cam.LookAtOrigin(600);
    return cam;
}

inline CPt2D<double> Project(const double* P, const CPt3D<double>& X)
{
    const double d = P[8] * X.x + P[9] * X.y + P[10] * X.z + P[11];
    return {(P[0] * X.x + P[1] * X.y + P[2] * X.z + P[3]) / d, (P[4] * X.x + P[5] * X.y + P[6] * X.z + P[7]) / d};
}

// The observed point whose correction p + k (|p - c|^2 / r2) (p - c) is the ideal point q.
inline CPt2D<double> Distort(const CPt2D<double>& q, double k, const CPt2D<double>& c, double r2)
{
    const double dx = q.x - c.x, dy = q.y - c.y;
    const double a = k * (dx * dx + dy * dy) / r2;
    // t (1 + a t^2) = 1 by Newton's method from t = 1.
    double t = 1;
    for (int i = 0; i < 50; ++i) t -= (t + a * t * t * t - 1) / (1 + 3 * a * t * t);
    return {c.x + t * dx, c.y + t * dy};
}

// The images of a planar target grid (cols x rows points spaced by step, centred on the origin,
// on Z = 0) seen by a camera, distorted with k about c for w x h images.
inline std::vector<CPt3D<double>> TargetGrid(int cols, int rows, double step)
{
    std::vector<CPt3D<double>> pts;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            pts.emplace_back((j - (cols - 1) * 0.5) * step, (i - (rows - 1) * 0.5) * step, 0);
    return pts;
}

inline std::vector<CPt2D<double>> ImageOf(const SynthCamera& cam, const std::vector<CPt3D<double>>& world, double k,
                                          const CPt2D<double>& c, double r2)
{
    const std::vector<double> P = cam.Matrix();
    std::vector<CPt2D<double>> img;
    for (const auto& X : world) img.push_back(Distort(Project(P.data(), X), k, c, r2));
    return img;
}

inline double NormR2(int w, int h) { return ((w - 1.0) * (w - 1.0) + (h - 1.0) * (h - 1.0)) * 0.25; }

}  // namespace QOR::Test
