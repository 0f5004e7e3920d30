/*
 * Turns a photo into the thickness and colour values of a curved wall. LithoCurvedMap crops,
 * shrinks and normalises the photo to 0..1, and LithoReliefWalls maps those values linearly
 * between the thickness limits. The K written by the first has to be handed to the second, since
 * At uses it as the row length.
 */
#include "Litho/CurvedFrame.h"

#include <algorithm>

#include "Filter/Resize.h"
#include "Image/ImgStatistics.h"
#include "Litho/FlatShell.h"

namespace QOR {

bool LithoCurvedMap(const SLithoParams& p, const float* image, int w, int h, int cols, int rows, float bandHeight,
                    bool wrap, int* K, int* N, std::vector<float>* values)
{
    auto near = [](float x) { return static_cast<int>(x + 0.5f); };
    int left = 0, right = w, top = 0, bottom = h;
    // The grid is relatively wider than the photo, so height is cut: a 400 x 300 photo on a 200 x
    // 100 grid keeps 200 rows, from 50 to 250.
    if (static_cast<float>(cols) / static_cast<float>(rows) >= static_cast<float>(w) / static_cast<float>(h)) {
        const float hc = static_cast<float>(w) * static_cast<float>(rows) / static_cast<float>(cols);
        top = near((h - hc) * 0.5f);
        bottom = near((hc + h) * 0.5f);
    } else {
        const float wc = static_cast<float>(h) * static_cast<float>(cols) / static_cast<float>(rows);
        left = near((w - wc) * 0.5f);
        right = near((wc + w) * 0.5f);
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (right - left < 2 || bottom - top < 2)
        return false;
    const CRect<int> crop(left, top, right, bottom);
    const bool dark = p.DarkBorder();
    std::vector<float> owned;
    const float* map = image + static_cast<size_t>(top) * static_cast<size_t>(w) + static_cast<size_t>(left);
    int stride = w;
    int k = right - left, n = bottom - top;
    // Otherwise map points straight into the photo with stride w. A dark border always takes a
    // copy, because EdgeToLedge is handed writable data.
    if (k > cols || dark) {
        const int c = k > cols ? cols : k;
        const int r = k > cols ? rows : n;
        owned.resize(static_cast<size_t>(c) * static_cast<size_t>(r));
        ImgResize(image, w, h, crop, owned.data(), c, r, CRect<int>(0, 0, c, r), 1);
        map = owned.data();
        stride = k = c;
        n = r;
    }
    float lo = 0, hi = 0;
    ImgMinMax(map, stride, n, CRect<int>(0, 0, k, n), &lo, &hi);
    // Keeps the division by span below from being by zero.
    if (lo == hi)
        hi = lo + 1;
    if (dark) {
        const float range = static_cast<float>(p.m_maxThick - p.m_minThick);
        const float pitch = bandHeight / static_cast<float>(n);
        // The ledge's width in rows: a range of 2 over rows 1 high gives 1.
        EdgeToLedge(p, owned.data(), k, n, lo, hi, static_cast<int>(range * 0.5 / pitch), wrap);
    }
    values->resize(static_cast<size_t>(k) * static_cast<size_t>(n));
    const float span = hi - lo;
    for (int i = 0; i < n; ++i) {
        const float* row = map + static_cast<size_t>(i) * static_cast<size_t>(stride);
        float* d = values->data() + static_cast<size_t>(i) * static_cast<size_t>(k);
        for (int j = 0; j < k; ++j)
            d[j] = (row[j] - lo) / span;
    }
    *K = k;
    *N = n;
    return true;
}

SLithoRelief LithoReliefWalls(const SLithoParams& p, const std::vector<float>& v, int K)
{
    SLithoRelief r;
    // At takes the column modulo K, so K must not be 0.
    r.K = K > 0 ? K : 1;
    const float range = static_cast<float>(p.m_maxThick - p.m_minThick);
    r.tau.resize(v.size());
    r.colour.resize(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
        // With limits 0.8 and 3, v = 0.25 gives 2.45 when positive, else 1.35. The colour's
        // argument is 1 where the wall is thinnest in both cases.
        r.tau[k] = p.m_positive ? p.m_maxThick - static_cast<double>(v[k] * range)
                                : p.m_minThick + static_cast<double>(v[k] * range);
        r.colour[k] = LithoReliefColour(p.m_backlightColor, p.m_filamentColor[0], p.m_positive ? v[k] : 1 - v[k]);
    }
    return r;
}

}  // namespace QOR
