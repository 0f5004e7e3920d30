#pragma once
// Small fixtures for the filter tests: seeded random images, a smooth speckle texture and the
// clipped window of the box filters, summed sample by sample as a reference. The correlation
// tests of Segment include it too.
#include "Geom2D/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace QOR::test {

template <class T>
std::vector<T> RandomImage(int w, int h, unsigned seed, double lo, double hi, bool integral = true)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(lo, hi);
    std::vector<T> img(std::size_t(w) * h);
    for (T& p : img) {
        const double v = dist(rng);
        p = static_cast<T>(integral ? double(int64_t(v)) : v);
    }
    return img;
}

// The window of (x, y) for a v x hh box filter cut to roi: columns c0..c1, rows r0..r1.
struct Window {
    int c0, c1, r0, r1;
};

inline Window ClippedWindow(int x, int y, int v, int hh, const CRect<int>& roi)
{
    return {std::max(x - (v - 1) / 2, roi.left), std::min(x + v / 2, roi.right - 1), std::max(y - (hh - 1) / 2, roi.top),
            std::min(y + hh / 2, roi.bottom - 1)};
}

// Whether the whole window of (x, y) lies inside roi (the box filters' interior).
inline bool InInterior(int x, int y, int v, int hh, const CRect<int>& roi)
{
    return x >= roi.left + (v - 1) / 2 && x <= roi.right - 1 - v / 2 && y >= roi.top + (hh - 1) / 2 &&
           y <= roi.bottom - 1 - hh / 2;
}

// Samples of the clipped window, row by row.
template <class T>
std::vector<T> WindowSamples(const T* img, int w, const Window& win)
{
    std::vector<T> out;
    for (int r = win.r0; r <= win.r1; ++r)
        for (int c = win.c0; c <= win.c1; ++c)
            out.push_back(img[std::size_t(r) * w + c]);
    return out;
}

// A speckle-like smooth texture, w x h, sampled at (x / stretch + shift, y): for correlation
// tests, stretch and shift give a known strain and displacement.
inline std::vector<float> Speckle(int w, int h, double stretch, double shift)
{
    std::vector<float> img(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = x / stretch + shift, v = y;
            img[size_t(y) * size_t(w) + size_t(x)] =
                float(100 + 40 * std::sin(0.31 * u) * std::cos(0.27 * v) + 30 * std::sin(0.13 * u + 0.19 * v) +
                      25 * std::cos(0.23 * u - 0.11 * v) + 15 * std::sin(0.05 * u * v * 0.1));
        }
    return img;
}

}  // namespace QOR::test
