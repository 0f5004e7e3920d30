/*
 * Fills caller-owned buffers with the create commands' patterns and works out their level counts,
 * file numbers and zoomed views. The functions share no state and check no sizes: the caller
 * validates the numbers and provides w * h floats, or w * h * d bytes for the sphere. Images are
 * stored row by row, the volume slice by slice. CosineLevels is meant to run before
 * FillCosinePeriod, as it bounds how often the period may be divided.
 */
#include "VY/VYCreateLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kCreatePi = 3.14159265358979323846;

}  // namespace

void FillCosineStep(float* img, int w, int h, float startDegrees, int pitch, int step, int steps)
{
    const float a0 = float(startDegrees * kCreatePi / 180);
    const float phi = float(float(step) / float(steps) * 2 * kCreatePi);
    for (int x = 0; x < w; ++x) {
        // The value depends on x alone, so it is computed once per column. At pitch 40, start 0
        // and step 0, x = 10 gives cos 90 degrees, which is 0.
        const float v = std::cos(float(x * 2 * kCreatePi / pitch + a0 + phi));
        for (int y = 0; y < h; ++y)
            img[size_t(y) * size_t(w) + size_t(x)] = v;
    }
}

void FillCosinePeriod(float* img, int w, int h, float period, int step, int steps)
{
    // The quarter cycle makes step 0 start at 0 on the left edge; with period 512 it reaches 1 at
    // x = 128.
    const float phi = float(float(step) / float(steps) * 2 * kCreatePi - kCreatePi / 2);
    for (int x = 0; x < w; ++x) {
        const float v = std::cos(float(x * 2 * kCreatePi / period + phi));
        for (int y = 0; y < h; ++y)
            img[size_t(y) * size_t(w) + size_t(x)] = v;
    }
}

int CosineLevels(int width, int levels, int amp)
{
    const int half = width / 2;
    int best = 0;
    for (int l = 1; l <= levels; ++l) {
        // Keeps the finest period, 2 * width / amp^(l-1), at 4 pixels or more. Width 400 and amp 3
        // allow five levels, as 81 <= 200 but 243 is not.
        if (std::pow(double(amp), double(l - 1)) > half)
            break;
        best = l;
    }
    return best;
}

void FillWindowFunction(float* img, int w, int h, EWindowFunction kind, float alpha)
{
    const float twoPi = float(2 * kCreatePi);
    const int cx = w / 2, cy = h / 2;
    const float sx = float(w) * alpha / 2, sy = float(h) * alpha / 2;
    for (int y = 0; y < h; ++y) {
        // Sampling at pixel centres makes the window symmetric: for h = 4 the angles are 45, 135,
        // 225 and 315 degrees.
        const float cosY = std::cos((float(y) + 0.5f) * twoPi / float(h));
        for (int x = 0; x < w; ++x) {
            const float cosX = std::cos((float(x) + 0.5f) * twoPi / float(w));
            float v = 0;
            switch (kind) {
            case EWindowFunction::Hann: v = 0.25f * (1 - cosX) * (1 - cosY); break;
            case EWindowFunction::Hamming: v = (0.53836f - 0.46164f * cosX) * (0.53836f - 0.46164f * cosY); break;
            case EWindowFunction::Gauss: {
                const float dx = float(x - cx), dy = float(y - cy);
                v = std::exp(-0.5f * (dx * dx / (sx * sx) + dy * dy / (sy * sy)));
                break;
            }
            }
            img[size_t(y) * size_t(w) + size_t(x)] = v;
        }
    }
}

bool SphereSizeOk(int w, int h, int d)
{
    for (int s : {w, h, d})
        if (s < 2 || s > kCreateMaxSide)
            return false;
    // The product is formed in 64 bits, as it can exceed int: a cube of side 1290 passes, 1291
    // does not.
    return int64_t(w) * h * d < (int64_t(1) << 31);
}

void FillSphere(unsigned char* volume, int w, int h, int d)
{
    const float r = float(w + h + d) / 6;
    size_t i = 0;
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = float(x) - 0.5f * float(w), dy = float(y) - 0.5f * float(h),
                            dz = float(z) - 0.5f * float(d);
                // Beyond the radius the term turns negative and is held at 0. In a 256 cube, 64
                // voxels from the centre give 127.5, stored as 127.
                const float v = std::max(0.0f, (1 - std::sqrt(dx * dx + dy * dy + dz * dz) / r) * 255);
                volume[i++] = static_cast<unsigned char>(int(v));
            }
}

std::string PaddedIndex(int i, int last)
{
    const int digits = int(std::to_string(last).size());
    std::string s = std::to_string(i);
    if (int(s.size()) < digits)
        s.insert(0, size_t(digits) - s.size(), '0');
    return s;
}

void ZoomMandelbrotView(const double view[4], int left, int top, int right, int bottom, int width, int height,
                        double out[4])
{
    // Half of the first view, pixels 192 to 576 of 768, maps -2.05 .. 0.7 to -1.3625 .. 0.0125.
    // The lower bound of 1 avoids dividing by an empty image's size.
    const double sx = (view[2] - view[0]) / std::max(1, width);
    const double sy = (view[3] - view[1]) / std::max(1, height);
    out[0] = view[0] + left * sx;
    out[1] = view[1] + top * sy;
    out[2] = view[0] + right * sx;
    out[3] = view[1] + bottom * sy;
}
