#include "Segment/Isohypse.h"

#include "Image/Region.h"

#include <cmath>
#include <cstddef>

namespace QOR {

namespace {

struct SCrossing {
    float x, y;
    bool up;  // the cell's boundary, walked clockwise, enters the area above the level here
};

}  // namespace

template <class T>
int ImgIsohypse(const T* pixels, int w, int h, const CRect<int>& region, float level, int,
                std::vector<float>* segments)
{
    segments->clear();
    const CRect<int> r = ClipToImage(w, h, region);
    const double lv = level;
    auto value = [&](int x, int y) { return double(pixels[size_t(y) * size_t(w) + size_t(x)]); };
    // Crossings are interpolated from the left or upper end of an edge, so the two cells that
    // share the edge compute the same point.
    auto along = [lv](double from, double to) { return (lv - from) / (to - from); };
    auto emit = [&](const SCrossing& a, const SCrossing& b) {
        if (a.x == b.x && a.y == b.y)
            return;
        segments->insert(segments->end(), {a.x, a.y, b.x, b.y});
    };
    for (int y = r.top; y + 1 < r.bottom; ++y) {
        for (int x = r.left; x + 1 < r.right; ++x) {
            // Corners clockwise from the top left: a, b, c, d.
            const double a = value(x, y), b = value(x + 1, y), c = value(x + 1, y + 1), d = value(x, y + 1);
            if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d))
                continue;
            const bool A = a > lv, B = b > lv, C = c > lv, D = d > lv;
            if (A == B && B == C && C == D)
                continue;
            SCrossing cross[4];
            int n = 0;
            if (A != B)
                cross[n++] = {float(x + along(a, b)), float(y), B};
            if (B != C)
                cross[n++] = {float(x + 1), float(y + along(b, c)), C};
            if (C != D)
                cross[n++] = {float(x + along(d, c)), float(y + 1), D};
            if (D != A)
                cross[n++] = {float(x), float(y + along(a, d)), A};
            if (n == 2) {
                emit(cross[0].up ? cross[0] : cross[1], cross[0].up ? cross[1] : cross[0]);
                continue;
            }
            // A saddle: when the centre is above, the upper corners join through it and each up
            // crossing closes off the lower corner before it; otherwise the one after it.
            const bool centreAbove = (a + b + c + d) / 4 > lv;
            for (int i = 0; i < 4; ++i) {
                if (!cross[i].up)
                    continue;
                emit(cross[i], cross[centreAbove ? (i + 3) % 4 : (i + 1) % 4]);
            }
        }
    }
    return static_cast<int>(segments->size() / 4);
}

template int ImgIsohypse<float>(const float*, int, int, const CRect<int>&, float, int, std::vector<float>*);

}  // namespace QOR
