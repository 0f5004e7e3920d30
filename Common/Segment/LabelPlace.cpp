/*
 * Finds a label position by searching a raster of the ring. GetBestTextPos draws the ring into a
 * mask, turns that into signed depths and shrinks a trial square at the deepest pixel until it
 * fits. Minimum filters then score the label box, level and upright, around each pixel, and the
 * better score moves the label. Position and size stay in pixels until the end, where the raster
 * scales convert them back. The caller must set *size first, as it is read before being
 * overwritten.
 */
#include "Segment/LabelPlace.h"

#include "Filter/MinFilter.h"
#include "Foundation/Report.h"
#include "Image/ImgAssign.h"
#include "Segment/DistTrans.h"
#include "Segment/Mask.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

namespace QOR {

namespace {

// Index of the first largest value in row-major order.
size_t FirstMax(const std::vector<int64_t>& v)
{
    size_t best = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] > v[best])
            best = i;
    return best;
}

}  // namespace

template <class T>
CPt2D<double> GetBestTextPos(const CRing2D<T>& ring, int length, int* size, bool* vertical)
{
    const CRect<T> box = ring.BoundingRect();
    const T l = box.left, t = box.top, r = box.right, b = box.bottom;
    const CPt2D<double> centre((l + r) * T(0.5), (t + b) * T(0.5));
    // Raster sides as whole numbers held in double, so that no extent (however large, or not a
    // number) is converted to int before it is known to fit.
    double du = std::floor(double((r - l) + T(0.5)));
    double dv = std::floor(double((b - t) + T(0.5)));
    const double longer = std::max(du, dv);
    if (longer > 1000) {
        du = std::floor(du * (1000.0 / longer));
        dv = std::floor(dv * (1000.0 / longer));
    }
    // Negated so that a NaN side also ends here. Capping can lead here too: 2000 by 6 units
    // becomes 1000 by 3 pixels.
    if (!(du >= 5 && dv >= 5 && du <= 1000 && dv <= 1000)) {
        *size = 1;
        return centre;
    }
    const int u = static_cast<int>(du), v = static_cast<int>(dv);
    length = std::max(length, 1);

    const size_t count = size_t(u) * size_t(v);
    std::vector<char> mask;
    std::vector<int64_t> depth, across, along;
    try {
        mask.resize(count);
        depth.resize(count);
        across.resize(count);
        along.resize(count);
    } catch (const std::bad_alloc&) {
        ReportError("GetBestTextPos", "Insufficient memory.");
        return centre;
    }

    // Ring units to pixels: (x - l) F + 0.05, so the ring spans 0.05 .. u - 1.05.
    const double F = (u - 1.1) / double(r - l);
    const double G = (v - 1.1) / double(b - t);
    CRing2D<T> raster(ring);
    // The fixed point p solves p + F (l - p) = 0.05; l = 10 and F = 2 give 19.95. A factor of 1
    // would divide by zero, hence the separate shift.
    if (F != 1 && G != 1) {
        raster.Rescale(F, G, CPt2D<T>(static_cast<T>((l * F - 0.05) / (F - 1)), static_cast<T>((t * G - 0.05) / (G - 1))));
    } else {
        raster.Rescale(F, G, CPt2D<T>(0, 0));
        raster.Offset(static_cast<T>(0.05 - l * F), static_cast<T>(0.05 - t * G));
    }
    const CRect<int> all(0, 0, u, v);
    ImgMaskRing(mask.data(), u, v, all, raster);
    ImgDistTrans(mask.data(), u, v, all, depth.data(), u, v, all, bind2nd(std::equal_to<char>(), char(1)));

    size_t at = FirstMax(depth);
    int x = int(at % size_t(u)), y = int(at / size_t(u));
    // A huge wanted size only shrinks further; keep it within int.
    int P = static_cast<int>(std::min(*size * (F + G) / 3 + 0.5, 1e9));
    bool refined = false;
    if (P >= 2) {
        auto depthAt = [&](int px, int py) { return depth[size_t(py) * size_t(u) + size_t(px)]; };
        // Only the square's four corners are tested, after the range checks that keep depthAt
        // inside the raster.
        auto fits = [&](int p) {
            return x >= p && x + p < u && y - p >= 0 && y + p < v && depthAt(x - p, y - p) >= 0 &&
                   depthAt(x + p, y - p) >= 0 && depthAt(x - p, y + p) >= 0 && depthAt(x + p, y + p) >= 0;
        };
        bool fitted = true;
        while (!fits(P)) {
            // Truncation lowers P at each step, so the loop ends: 8, 7, 6, 5, 4, 3, 2, 1.
            P = static_cast<int>(0.9 * P);
            if (P <= 1) {
                fitted = false;
                break;
            }
        }
        const int64_t reach = int64_t(P) * length;
        if (fitted && (u > reach || v > reach)) {
            // Half the box height, and also the width allowed per character. At scale 1 a wanted
            // size of 12 gives P = 8, q = 6, a box 13 pixels high and a final size of 12.
            const int q = (3 * P) / 4;
            const int64_t longSide64 = std::min<int64_t>(int64_t(length) * q, 1 << 30);
            const int longSide = static_cast<int>(longSide64), shortSide = 2 * q + 1;
            ImgFltMin(depth.data(), u, v, all, across.data(), u, v, all, longSide, shortSide);
            ImgFltMin(depth.data(), u, v, all, along.data(), u, v, all, shortSide, longSide);
            // Box positions that would reach outside the raster count as sticking out.
            const int64_t outside = -100 * int64_t(q);
            ImgAssignBorder(across.data(), u, v, all, outside, longSide / 2, q, longSide / 2, q);
            ImgAssignBorder(along.data(), u, v, all, outside, q, longSide / 2, q, longSide / 2);
            const size_t a = FirstMax(across), c = FirstMax(along);
            *vertical = across[a] < along[c];
            // Ties go to level text, matching *vertical.
            const size_t win = across[a] >= along[c] ? a : c;
            const int64_t best = across[a] >= along[c] ? across[a] : along[c];
            x = int(win % size_t(u));
            y = int(win / size_t(u));
            P = q;
            // No box lies fully inside, so the half height gives way by the overlap, in hundredths
            // of a pixel: q = 6 and best = -250 give 6 - 2 - 1 = 3.
            if (across[a] <= 0 && along[c] <= 0)
                P = static_cast<int>(P + best / 100 - 1);
            refined = true;
        }
    }
    if (!refined)
        *vertical = false;
    *size = std::max(1, static_cast<int>(4 * P / (F + G) + 0.5));
    // Inverts the raster mapping at the pixel's middle: x + 0.5 - 0.05.
    return CPt2D<double>(l + (x + 0.45) / F, t + (y + 0.45) / G);
}

template CPt2D<double> GetBestTextPos<float>(const CRing2D<float>&, int, int*, bool*);

}  // namespace QOR
