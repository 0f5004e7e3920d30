#pragma once
// Synthetic views for the calibration, stereo and depth tests: a pinhole camera K [R | -R C]
// and pictures of a plane rendered through it with supersampling: a target of black squares or
// of black discs on white, or a smooth random texture.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "Segment/Camera.h"

namespace VYMetroTest {

struct SRenderCamera {
    double f = 500, cx = 200, cy = 150;
    double R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // world to camera
    double C[3] = {0, 0, 0};                     // centre in the world

    // Looks at target from dist away, turned by pitch (about x) and then yaw (about y) from a
    // camera that looks along +Z with image x along world X and image y along world Y.
    static SRenderCamera Looking(const double* target, double dist, double pitch, double yaw, double f = 500,
                                 double cx = 200, double cy = 150)
    {
        SRenderCamera cam;
        cam.f = f;
        cam.cx = cx;
        cam.cy = cy;
        const double cp = std::cos(pitch), sp = std::sin(pitch), cy_ = std::cos(yaw), sy = std::sin(yaw);
        // R = Rx(pitch) Ry(yaw).
        const double Rx[9] = {1, 0, 0, 0, cp, -sp, 0, sp, cp};
        const double Ry[9] = {cy_, 0, sy, 0, 1, 0, -sy, 0, cy_};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double s = 0;
                for (int k = 0; k < 3; ++k)
                    s += Rx[3 * i + k] * Ry[3 * k + j];
                cam.R[3 * i + j] = s;
            }
        // The optical axis in the world is the third row of R.
        for (int i = 0; i < 3; ++i)
            cam.C[i] = target[i] - dist * cam.R[6 + i];
        return cam;
    }

    void Matrix(double* P) const
    {
        const double K[9] = {f, 0, cx, 0, f, cy, 0, 0, 1};
        double Rt[12];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                Rt[4 * i + j] = R[3 * i + j];
            Rt[4 * i + 3] = -(R[3 * i] * C[0] + R[3 * i + 1] * C[1] + R[3 * i + 2] * C[2]);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 3; ++k)
                    s += K[3 * i + k] * Rt[4 * k + j];
                P[4 * i + j] = s;
            }
    }

    QOR::SCameraInfo Info() const
    {
        QOR::SCameraInfo info;
        Matrix(info.dCamMat);
        info.dRadDist = 0;
        info.ptRadCenter = QOR::CPt2D<double>(cx, cy);
        return info;
    }

    // The world point where the ray through pixel (u, v) meets the plane n . X = d; false when
    // it runs parallel to the plane or meets it behind the camera.
    bool Hit(double u, double v, const double* n, double d, double* X) const
    {
        const double k[3] = {(u - cx) / f, (v - cy) / f, 1};
        double dir[3];
        for (int i = 0; i < 3; ++i)
            dir[i] = R[i] * k[0] + R[3 + i] * k[1] + R[6 + i] * k[2];
        const double den = n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2];
        if (std::fabs(den) < 1e-12)
            return false;
        const double t = (d - (n[0] * C[0] + n[1] * C[1] + n[2] * C[2])) / den;
        if (t <= 0)
            return false;
        for (int i = 0; i < 3; ++i)
            X[i] = C[i] + t * dir[i];
        return true;
    }
};

// A w x h picture of the plane n . X = d: each pixel the mean of ss x ss samples of shade(X),
// pixel centres at integer positions; background where a ray misses the plane.
inline std::vector<float> RenderPlane(const SRenderCamera& cam, int w, int h, int ss, const double* n, double d,
                                      const std::function<float(const double*)>& shade, float background)
{
    std::vector<float> img(size_t(w) * size_t(h), background);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int b = 0; b < ss; ++b)
                for (int a = 0; a < ss; ++a) {
                    double X[3];
                    const double u = x - 0.5 + (a + 0.5) / ss, v = y - 0.5 + (b + 0.5) / ss;
                    sum += cam.Hit(u, v, n, d, X) ? shade(X) : background;
                }
            img[size_t(y) * size_t(w) + size_t(x)] = static_cast<float>(sum / (ss * ss));
        }
    return img;
}

// A target of nc x nr black squares of side s on white, 2s apart, on the plane Z = z, the first
// square's corner at the origin: its corner grid is 2nc x 2nr points (c s, r s).
inline std::vector<float> RenderSquareTarget(const SRenderCamera& cam, int w, int h, int nc, int nr, double s,
                                             double z)
{
    const double n[3] = {0, 0, 1};
    return RenderPlane(cam, w, h, 4, n, z,
                       [nc, nr, s](const double* X) -> float {
                           const double i = std::floor(X[0] / (2 * s)), j = std::floor(X[1] / (2 * s));
                           if (i < 0 || j < 0 || i >= nc || j >= nr)
                               return 200.0f;
                           const bool black = X[0] - 2 * s * i < s && X[1] - 2 * s * j < s;
                           return black ? 20.0f : 200.0f;
                       },
                       200.0f);
}

// A target of nc x nr black discs of radius r on white, spaced by step, on the plane Z = 0, the
// first centred at the origin.
inline std::vector<float> RenderCircleTarget(const SRenderCamera& cam, int w, int h, int nc, int nr, double step,
                                             double r)
{
    const double n[3] = {0, 0, 1};
    return RenderPlane(cam, w, h, 4, n, 0,
                       [nc, nr, step, r](const double* X) -> float {
                           const double i = std::round(X[0] / step), j = std::round(X[1] / step);
                           if (i < 0 || j < 0 || i >= nc || j >= nr)
                               return 200.0f;
                           const double dx = X[0] - i * step, dy = X[1] - j * step;
                           return dx * dx + dy * dy <= r * r ? 20.0f : 200.0f;
                       },
                       200.0f);
}

// A smooth random texture: value noise on a lattice of spacing cell, cosine-interpolated.
inline float Texture(const double* X, double cell)
{
    const auto lattice = [](int64_t i, int64_t j) {
        uint64_t k = uint64_t(i) * 0x9E3779B97F4A7C15ull ^ (uint64_t(j) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        k ^= k >> 29;
        k *= 0xBF58476D1CE4E5B9ull;
        k ^= k >> 32;
        return static_cast<double>(k % 1000) / 1000.0;
    };
    const double gx = X[0] / cell, gy = X[1] / cell;
    const double fx = std::floor(gx), fy = std::floor(gy);
    const auto ease = [](double t) { return 0.5 - 0.5 * std::cos(t * 3.14159265358979); };
    const double tx = ease(gx - fx), ty = ease(gy - fy);
    const int64_t i = static_cast<int64_t>(fx), j = static_cast<int64_t>(fy);
    const double top = lattice(i, j) * (1 - tx) + lattice(i + 1, j) * tx;
    const double bottom = lattice(i, j + 1) * (1 - tx) + lattice(i + 1, j + 1) * tx;
    return static_cast<float>(30 + 200 * (top * (1 - ty) + bottom * ty));
}

}  // namespace VYMetroTest
