#pragma once
// Small fixtures for the filter tests: seeded random images and the clipped window of the box
// filters, summed sample by sample as a reference.
#include "Geom2D/Rect.h"

#include <algorithm>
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

}  // namespace QOR::test
