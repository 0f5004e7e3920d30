/*
 * Turns a photo into the relief side of a plate: crop, optional shrink or copy, normalisation by
 * the extremes, then one depth and colour per map pixel, from which the strips and skirts are
 * built. A dark border also has its map edge forced to full thickness before depths are taken, so
 * that the relief meets the chamfer at one level. Skirts reuse the relief's edge vertices and are
 * triangulated one by one right after they are appended, because TriangulateSkirt works on the
 * last primitive. The border band comes last.
 */
#include "Litho/FlatShell.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Filter/Resize.h"
#include "Image/ImgAssign.h"
#include "Image/ImgStatistics.h"
#include "Segment/Complete.h"

namespace QOR {

namespace {

// trunc(x + 0.5) as the crop bounds take it.
int NearCrop(double x) { return static_cast<int>(x + 0.5); }

// A grid count from a length and the pitch, kept within int range for absurd sizes.
int FlatGridCount(float length, double pitch)
{
    // A zero pitch gives infinity, which the cap turns into 1e9 before the cast could overflow;
    // NaN and negative results fail the test below and give 0. A length of 50 at a pitch of 0.4
    // gives 125.
    const double n = length / pitch + 0.5;
    if (!(n > 0))
        return 0;
    return n > 1e9 ? 1000000000 : static_cast<int>(n);
}

}  // namespace

SColor LithoReliefColour(const SColor& light, const SColor& filament, float q)
{
    // The filament scales the light between one half and one, so black filament still shows half
    // of it. Light 255 at q = 0.5 gives 128 through a filament value of 255 and 64 through 0.
    auto channel = [q](unsigned char l, unsigned char f) {
        const float lq = static_cast<float>(l) * q;
        const double v = (f * 0.5 / 255 + 0.5) * static_cast<double>(lq) + 0.5;
        const double c = std::clamp(std::trunc(v), 0.0, 255.0);
        return static_cast<unsigned char>(c);
    };
    return SColor{channel(light.r, filament.r), channel(light.g, filament.g), channel(light.b, filament.b)};
}

void EdgeToLedge(const SLithoParams& p, float* map, int w, int h, float lo, float hi, int n, bool wrap)
{
    if (!map || w < 1 || h < 1)
        return;
    // The value that the depth formula in DrawFlatExt maps to -m_maxThick: share 0 for a positive
    // image, share 1 for a negative one.
    const float edge = p.m_positive ? lo : hi;
    const CRect<int> all(0, 0, w, h);
    const int side = wrap ? 0 : 1;
    ImgAssignBorder(map, w, h, all, edge, side, 1, side, 1);
    // Two bands of n + 1 must leave at least one kept pixel between them; smaller maps get the
    // frame alone.
    if (!(n > 0 && 2 * n + 2 < w && 2 * n + 2 < h))
        return;
    std::vector<signed char> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 1);
    const int band = n + 1;
    // Zero marks pixels to fill. The whole band is cleared first and the outermost frame then set
    // back to 1, so that the forced edge counts as a source. With n = 2 and w = 10, columns 1, 2,
    // 7 and 8 are filled and 0, 3 to 6 and 9 are kept.
    ImgAssignBorder(mask.data(), w, h, all, static_cast<signed char>(0), wrap ? 0 : band, band, wrap ? 0 : band, band);
    ImgAssignBorder(mask.data(), w, h, all, static_cast<signed char>(1), side, 1, side, 1);
    ImgComplete(map, mask.data(), w, h, all);
}

void DrawFlatExt(const SLithoParams& p, float width, float height, float* depthOut, const float* photo, int w, int h,
                 SColor filament, SLithoBuffers* out)
{
    const bool dark = p.DarkBorder();
    const SColor borderColour = dark ? kLithoGrey : kLithoWhite;
    const float W = width, H = height;
    const float b = p.m_borderSize > 0 ? static_cast<float>(p.m_borderSize) : 0.0f;
    // The inner rectangle draws back by the same d that the border stands above the thickest
    // relief, which gives the chamfer its 45 degrees.
    const float d = dark ? static_cast<float>(p.m_borderThick - p.m_maxThick) : 0.0f;
    const float x0 = b + d, x1 = W - b - d, y0 = b + d, y1 = H - b - d;
    // Without a dark border the level stays 0.1 m_minThick short of the thinnest relief. The skirt
    // chains therefore never touch the line between their corners, which TriangulateSkirt
    // requires.
    const float BL = dark ? -static_cast<float>(p.m_borderThick) : static_cast<float>(-0.9 * p.m_minThick);
    *depthOut = BL;

    if (!(x0 < x1) || !(y0 < y1)) {
        out->Begin(LithoQuadStrip);
        out->Vertex(0, 0, BL, borderColour);
        out->Vertex(0, H, BL, borderColour);
        out->Vertex(W, 0, BL, borderColour);
        out->Vertex(W, H, BL, borderColour);
        return;
    }
    const int nx = FlatGridCount(x1 - x0, p.m_resolution);
    const int ny = FlatGridCount(y1 - y0, p.m_resolution);

    auto band = [&] {
        if (!(p.m_borderSize > 0))
            return;
        out->Begin(LithoQuadStrip);
        // Outer and inner corners alternate, and the first pair is repeated to close the ring.
        const float corners[10][2] = {{0, 0}, {b, b}, {W, 0}, {W - b, b}, {W, H}, {W - b, H - b}, {0, H}, {b, H - b}, {0, 0}, {b, b}};
        for (const auto& c : corners)
            out->Vertex(c[0], c[1], BL, borderColour);
    };

    if (!photo || w < 2 || h < 2 || nx < 2 || ny < 2) {
        // A plain plate over the inner rectangle, and the chamfer of a dark border.
        const float P = dark ? -static_cast<float>(p.m_maxThick) : BL;
        out->Begin(LithoQuadStrip);
        out->Vertex(x0, y0, P, kLithoWhite);
        out->Vertex(x0, y1, P, kLithoWhite);
        out->Vertex(x1, y0, P, kLithoWhite);
        out->Vertex(x1, y1, P, kLithoWhite);
        if (dark) {
            const float outer[4][2] = {{b, b}, {W - b, b}, {W - b, H - b}, {b, H - b}};
            const float inner[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (int k = 0; k < 4; ++k) {
                const int m = (k + 1) % 4;
                out->Begin(LithoQuadStrip);
                out->Vertex(outer[k][0], outer[k][1], BL, kLithoWhite);
                out->Vertex(inner[k][0], inner[k][1], P, kLithoWhite);
                out->Vertex(outer[m][0], outer[m][1], BL, kLithoWhite);
                out->Vertex(inner[m][0], inner[m][1], P, kLithoWhite);
            }
        }
        band();
        return;
    }

    // Crop about the centre to the grid's aspect.
    int left = 0, right = w, top = 0, bottom = h;
    // The side that is too long for the grid is cut. A 400 x 300 photo on a 100 x 100 grid keeps
    // wc = 300 columns, from 50 to 350.
    if (static_cast<float>(nx) / static_cast<float>(ny) >= static_cast<float>(w) / static_cast<float>(h)) {
        const float hc = static_cast<float>(w) * static_cast<float>(ny) / static_cast<float>(nx);
        top = NearCrop(0.5 * (h - hc));
        bottom = NearCrop(0.5 * (hc + h));
    } else {
        const float wc = static_cast<float>(h) * static_cast<float>(nx) / static_cast<float>(ny);
        left = NearCrop(0.5 * (w - wc));
        right = NearCrop(0.5 * (wc + w));
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (right - left < 2 || bottom - top < 2)
        return;
    const CRect<int> crop(left, top, right, bottom);

    // The thickness map: the photo region itself, or a buffer of the kernel's own.
    std::vector<float> owned;
    const float* map = photo + static_cast<size_t>(top) * static_cast<size_t>(w) + static_cast<size_t>(left);
    int stride = w;
    int cols = right - left, rows = bottom - top;
    // A dark border needs a writable buffer even when nothing shrinks, because EdgeToLedge changes
    // the map and the photo is const. In that case the copy keeps the crop's size. Otherwise map
    // stays a view into the photo, with the photo's width as stride.
    if (cols > nx || dark) {
        const int c = cols > nx ? nx : cols;
        const int r = cols > nx ? ny : rows;
        owned.resize(static_cast<size_t>(c) * static_cast<size_t>(r));
        ImgResize(photo, w, h, crop, owned.data(), c, r, CRect<int>(0, 0, c, r), 1);
        map = owned.data();
        stride = cols = c;
        rows = r;
    }
    float lo = 0, hi = 0;
    ImgMinMax(map, stride, rows, CRect<int>(0, 0, cols, rows), &lo, &hi);
    // A uniform photo would make span zero; this way every share becomes 0.
    if (lo == hi)
        hi = lo + 1;
    if (dark) {
        // The ledge is half the relief's range wide, counted in pixels: thicknesses 3 and 1 at a
        // pitch of 0.25 give n = 4.
        const double pitchY = (y1 - y0) / static_cast<float>(rows);
        const int n = static_cast<int>((p.m_maxThick - p.m_minThick) * 0.5 / pitchY);
        EdgeToLedge(p, owned.data(), cols, rows, lo, hi, n, false);
    }

    // Grid positions and the depth and colour of every map pixel, each computed once.
    std::vector<float> xs(static_cast<size_t>(cols)), ys(static_cast<size_t>(rows));
    for (int j = 0; j < cols; ++j)
        xs[size_t(j)] = x0 + (x1 - x0) * static_cast<float>(j) / static_cast<float>(cols - 1);
    // Row 0 is the top of the photo, so y falls as i grows. The size checks above keep both
    // divisors at 1 or more.
    for (int i = 0; i < rows; ++i)
        ys[size_t(i)] = y1 - (y1 - y0) * static_cast<float>(i) / static_cast<float>(rows - 1);
    const float range = static_cast<float>(p.m_maxThick - p.m_minThick);
    const float maxT = static_cast<float>(p.m_maxThick), minT = static_cast<float>(p.m_minThick);
    const float span = hi - lo;
    std::vector<float> zs(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    std::vector<SColor> cs(zs.size());
    for (int i = 0; i < rows; ++i) {
        const float* row = map + static_cast<size_t>(i) * static_cast<size_t>(stride);
        for (int j = 0; j < cols; ++j) {
            const float s = (row[j] - lo) / span;
            const size_t k = static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j);
            // With thicknesses 3 and 1, a share of 0.25 gives z = -2.5 for a positive image and
            // -1.5 for a negative one. The colour uses the matching light share, 0.25 or 0.75, so
            // thin places look bright.
            zs[k] = p.m_positive ? s * range - maxT : -s * range - minT;
            cs[k] = LithoReliefColour(p.m_backlightColor, filament, p.m_positive ? s : 1 - s);
        }
    }
    // Frees the map before the large mesh is built. map may point into this buffer, so nothing
    // below may read it.
    owned.clear();
    owned.shrink_to_fit();

    // Counts strip vertices, two per column for each pair of rows: 100 x 80 gives 15800. The 18
    // added below are the skirts' 8 corners and the band's 10 points.
    const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows - 1) * 2;
    out->vertices.reserve(out->vertices.size() + 3 * cells + 3 * static_cast<size_t>(2 * (cols + rows) + 18));
    out->colours.reserve(out->colours.size() + cells + static_cast<size_t>(2 * (cols + rows) + 18));
    for (int i = 1; i < rows; ++i) {
        out->Begin(LithoQuadStrip);
        const size_t a = static_cast<size_t>(i) * static_cast<size_t>(cols);
        const size_t u = a - static_cast<size_t>(cols);
        for (int j = 0; j < cols; ++j) {
            out->Vertex(xs[size_t(j)], ys[size_t(i)], zs[a + size_t(j)], cs[a + size_t(j)]);
            out->Vertex(xs[size_t(j)], ys[size_t(i - 1)], zs[u + size_t(j)], cs[u + size_t(j)]);
        }
    }

    // Skirts from the relief's edges to the outer rectangle at the border level.
    auto z = [&](int i, int j) { return zs[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)]; };
    const int last = rows - 1;
    // Each skirt is listed as corner, relief edge, corner, in the order TriangulateSkirt expects.
    // The edge runs from the first corner's end to the last one's, and the four sides keep the
    // same turning around the plate.
    out->Begin(LithoPolygon);
    out->Vertex(W - b, H - b, BL, borderColour);
    for (int j = cols - 1; j >= 0; --j)
        out->Vertex(xs[size_t(j)], ys[0], z(0, j), borderColour);
    out->Vertex(b, H - b, BL, borderColour);
    TriangulateSkirt(out);
    out->Begin(LithoPolygon);
    out->Vertex(b, b, BL, borderColour);
    for (int j = 0; j < cols; ++j)
        out->Vertex(xs[size_t(j)], ys[size_t(last)], z(last, j), borderColour);
    out->Vertex(W - b, b, BL, borderColour);
    TriangulateSkirt(out);
    out->Begin(LithoPolygon);
    out->Vertex(b, H - b, BL, borderColour);
    for (int i = 0; i < rows; ++i)
        out->Vertex(xs[0], ys[size_t(i)], z(i, 0), borderColour);
    out->Vertex(b, b, BL, borderColour);
    TriangulateSkirt(out);
    out->Begin(LithoPolygon);
    out->Vertex(W - b, b, BL, borderColour);
    for (int i = last; i >= 0; --i)
        out->Vertex(xs[size_t(cols - 1)], ys[size_t(i)], z(i, cols - 1), borderColour);
    out->Vertex(W - b, H - b, BL, borderColour);
    TriangulateSkirt(out);
    band();
}

}  // namespace QOR
