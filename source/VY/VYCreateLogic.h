#pragma once
// The toolkit-free formulas of File > Create: cosine fringe patterns, window functions, the
// sphere volume, the Mandelbrot zoom rectangle and the numbered names of pattern files.
#include <string>

// Largest width, height or depth the create commands accept.
inline constexpr int kCreateMaxSide = 65536;

// Cosine step i of n: every pixel (x, y) of the w x h image gets cos(x 2 pi / pitch + a0 + phi_i)
// with a0 the start angle in radians and phi_i = i / n of a cycle (vertical fringes).
void FillCosineStep(float* img, int w, int h, float startDegrees, int pitch, int step, int steps);

// Multi-frequency cosine: the pattern of period pixels, shifted by step j of n less a quarter cycle.
void FillCosinePeriod(float* img, int w, int h, float period, int step, int steps);

// The number of levels (at most levels) whose finest period keeps amp^(L-1) <= width / 2;
// 0 when none does.
int CosineLevels(int width, int levels, int amp);

enum class EWindowFunction { Gauss, Hamming, Hann };
// The 2D window function over a w x h image; alpha is the Gauss width factor.
void FillWindowFunction(float* img, int w, int h, EWindowFunction kind, float alpha);

// Sphere volume: 255 at the centre falling linearly to 0 at R = (w + h + d) / 6.
void FillSphere(unsigned char* volume, int w, int h, int d);

// True when the sphere's sizes are accepted: each 2 .. kCreateMaxSide, fewer than 2^31 voxels.
bool SphereSizeOk(int w, int h, int d);

// Index i (1-based) zero-padded to the digits of last.
std::string PaddedIndex(int i, int last);

// The complex-plane view of the rectangle left, top, right, bottom (pixels) of an image of
// width x height that shows view (x0, y0, x1, y1).
void ZoomMandelbrotView(const double view[4], int left, int top, int right, int bottom, int width, int height,
                        double out[4]);
