/*
 * Computes the numbers behind the gamma, Wiener and threshold dialogs, edits pixels by circle or
 * value, and groups faces into persons. The functions keep no state between calls, and the table
 * and plane functions write into buffers the caller has sized. The Wiener functions form a chain:
 * the width from VYWienerAlpha shapes the PSF, VYWienerNormalise scales its spectrum, and
 * VYWienerFilter applies that spectrum to the image's with the ratio from VYWienerNSR. The
 * transforms between these steps belong to the caller.
 */
#include "VY/VYAdjust.h"

#include <algorithm>
#include <cmath>

#include "Display/FltImg.h"
#include "Foundation/MatrixStat.h"
#include "Foundation/SmallFunctions.h"

double VYMapGamma(int v)
{
    // Position 1 has its own case because the lower line gives 1.0001 there, and the neutral
    // position must leave the image unchanged.
    if (v >= 2)
        return 0.2 * v + 0.8;
    if (v == 1)
        return 1.0;
    return 0.0381 * v + 0.962;
}

void VYGammaTable(double gamma, QOR::SColor table[256])
{
    for (int i = 0; i < 256; ++i) {
        // Adding 0.5 before the truncation rounds to nearest: i = 128 with gamma 2 gives 64.25,
        // stored as 64. Gamma must not be negative, or entry 0 becomes infinite and has no int
        // value.
        const auto c = static_cast<unsigned char>(static_cast<int>(255 * std::pow(i / 255.0, gamma) + 0.5));
        table[i] = QOR::SColor(c, c, c);
    }
}

QOR::CPt2D<double> VYGammaCurvePoint(double gamma, double s, int k)
{
    return QOR::CPt2D<double>(k * s / 50, (1 - std::pow(k / 50.0, gamma)) * s);
}

float VYWienerNSR(int position)
{
    // The finer scale takes over just below the coarse one: 40 gives 0.01 and 41 gives 0.009, so
    // the ratio keeps falling.
    if (position <= 40)
        return static_cast<float>(41 - position) * 0.01f;
    return static_cast<float>(50 - position) * 0.001f;
}

float VYWienerAlpha(int position)
{
    return static_cast<float>(position) * 0.0002f;
}

void VYWienerPSF(float alpha, int W, int H, float* psf)
{
    // The width scales with each side, so alpha must be above 0; otherwise pixel (0, 0) divides 0
    // by 0.
    const float sx = static_cast<float>(W) * alpha, sy = static_cast<float>(H) * alpha;
    for (int y = 0; y < H; ++y) {
        // With H = 8, rows 0 to 3 have distances 0 to 3 and rows 4 to 7 have 4 down to 1.
        const float dy = static_cast<float>(y < H / 2 ? y : H - y) / sy;
        for (int x = 0; x < W; ++x) {
            const float dx = static_cast<float>(x < W / 2 ? x : W - x) / sx;
            psf[size_t(y) * size_t(W) + size_t(x)] = std::exp(-0.5f * (dx * dx + dy * dy));
        }
    }
}

bool VYWienerNormalise(float* re, float* im, int W, int H)
{
    const size_t centre = size_t(H / 2) * size_t(W) + size_t(W / 2);
    const float dc = re[centre];
    // Written as a negated test so that NaN is refused too. The value was copied first because the
    // loop overwrites that element as well.
    if (!(dc > 0) || !std::isfinite(dc))
        return false;
    const float inv = 1.0f / dc;
    for (size_t i = 0, n = size_t(W) * size_t(H); i < n; ++i) {
        re[i] *= inv;
        im[i] *= inv;
    }
    return true;
}

void VYWienerFilter(const float* hr, const float* hi, const float* gr, const float* gi, float nsr, size_t n,
                    float* rr, float* ri)
{
    const float gain = 1.0f + nsr;
    for (size_t i = 0; i < n; ++i) {
        // The ratio limits the boost of weak frequencies: with hr = 0.1, hi = 0 and nsr = 0.01, d
        // is about 0.0198 and the gain about 5 instead of 10. rr must not share storage with an
        // input, since ri is computed from the inputs after rr is written.
        const float d = (hr[i] * hr[i] + hi[i] * hi[i] + nsr) / gain;
        rr[i] = (hr[i] * gr[i] + hi[i] * gi[i]) / d;
        ri[i] = (hr[i] * gi[i] - hi[i] * gr[i]) / d;
    }
}

void VYThresholdTable(int t, bool preserveLow, bool preserveHigh, bool final, QOR::SColor table[256])
{
    const QOR::SColor low = final ? QOR::SColor(0, 0, 0) : QOR::SColor(0, 0, 100);
    const QOR::SColor high = final ? QOR::SColor(255, 255, 255) : QOR::SColor(255, 150, 0);
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<unsigned char>(i);
        // A threshold of 0 or less makes the whole table high, and one of 256 or more makes it all
        // low.
        if (i < t)
            table[i] = preserveLow ? QOR::SColor(c, c, c) : low;
        else
            table[i] = preserveHigh ? QOR::SColor(c, c, c) : high;
    }
}

void VYCirclePixels(const QOR::CCircle<double>& circle, int W, int H, std::vector<QOR::CPt2D<int>>* pixels)
{
    pixels->clear();
    const double cx = circle.centre.x, cy = circle.centre.y, r = circle.radius;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r < 0)
        return;
    // Clamps while still in double, because converting an out-of-range double to int is undefined.
    auto rounded = [](double v, int lo, int hi) {
        return static_cast<int>(std::clamp(std::round(v), double(lo), double(hi)));
    };
    const int left = rounded(cx - r, 0, W), top = rounded(cy - r, 0, H);
    // The right and bottom edges are exclusive, hence the added 1: centre 10 and radius 2 scan 8
    // to 12.
    const int right = rounded(cx + r + 1, 0, W), bottom = rounded(cy + r + 1, 0, H);
    // Whole-number differences squared in double: exact below 2^53, and no overflow beyond.
    const double ix = std::round(cx), iy = std::round(cy);
    // Comparing in single precision absorbs rounding in the radius: a square of 24.9999999999
    // becomes 25 and still takes pixels at distance 5.
    const float rr = static_cast<float>(r * r);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double d2 = (x - ix) * (x - ix) + (y - iy) * (y - iy);
            if (static_cast<float>(d2) <= rr)
                pixels->push_back(QOR::CPt2D<int>(x, y));
        }
}

size_t VYReplaceValue(float* data, size_t n, float old, float value)
{
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        if (data[i] == old) {
            data[i] = value;
            ++count;
        }
    return count;
}

void VYTakePicture(QOR::CFltImg* image, const QOR::SDispPicture& picture)
{
    // The picture goes in first, so that HasTrueColor below answers for the new picture.
    image->SetwxImage(picture, false);
    image->SetDisplayMode(QOR::CFltImg::FixedLimits);
    image->SetDisplayLimit(0, 255);
    if (image->HasTrueColor() && image->GetColorTable() != QOR::CFltImg::kTrueColor)
        image->SetColorTable(QOR::CFltImg::kTrueColor);
}

// Both end points belong to their outline. Point 30 ends one outline and starts the next, so the
// two meet there.
const SVYFaceOutline kVYFaceOutlines[9] = {{0, 16, false},  {17, 21, false}, {22, 26, false},
                                           {27, 30, false}, {30, 35, true},  {36, 41, true},
                                           {42, 47, true},  {48, 59, true},  {60, 67, true}};

std::vector<int> VYNumberPersons(const std::vector<std::vector<float>>& descriptors)
{
    const int n = static_cast<int>(descriptors.size());
    std::vector<int> labels(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        labels[size_t(k)] = k;
    // Labels form chains: a face whose label is its own index is the root of its group, and two
    // faces are the same person when their chains end at one root.
    auto root = [&labels](int k) {
        while (labels[size_t(k)] != k)
            k = labels[size_t(k)];
        return k;
    };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const std::vector<float>& a = descriptors[size_t(i)];
            const std::vector<float>& b = descriptors[size_t(j)];
            // Pairs already joined through other faces need no distance. Unequal lengths must be
            // skipped because the distance reads the length of a from both arrays.
            if (root(i) == root(j) || a.size() != b.size())
                continue;
            if (QOR::Distance(a.data(), b.data(), static_cast<int>(a.size())) < 0.5)
                QOR::UpdateTable(labels, labels[size_t(i)], labels[size_t(j)]);
        }
    std::vector<int> persons(static_cast<size_t>(n));
    int next = 0;
    // One pass is enough only if each root is the lowest index of its group, as its number is read
    // while the later ones are filled in. If faces 0 and 2 join and 1 stays alone, the result is
    // 0, 1, 0.
    for (int k = 0; k < n; ++k)
        persons[size_t(k)] = root(k) == k ? next++ : persons[size_t(root(k))];
    return persons;
}
