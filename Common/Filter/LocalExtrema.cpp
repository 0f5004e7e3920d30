/*
 * Marks local extrema by settling pixels in groups: the map starts as all 2 (undecided), and
 * window searches turn its pixels into 1 (extremum) or 0 until no 2 is left. The rectangle form
 * visits undecided pixels on a grid that gets finer from pass to pass and judges the top-left
 * pixel last. The disc form runs the rectangle form first and then only takes marks away. Both
 * work in region coordinates through CExtremaMap, which finds the matching source and map pixels.
 */
#include "Filter/LocalExtrema.h"

#include "Filter/FilterSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace QOR {

namespace {

// The first pixel of the clipped window, in row order, that no later pixel beats.
template <class T, class Beats>
T ExtremePos(const T* img, int w, int h, const CRect<int>& window, CPt2D<int>* pos, Beats beats)
{
    const CRect<int> win = ClipToImage(w, h, window);
    if (win.IsEmpty())
        return T(0);
    T best = img[std::ptrdiff_t(win.top) * w + win.left];
    *pos = CPt2D<int>(win.left, win.top);
    for (int y = win.top; y < win.bottom; ++y) {
        const T* row = img + std::ptrdiff_t(y) * w;
        for (int x = win.left; x < win.right; ++x) {
            // The test is strict, so an equal later pixel does not move the position; the tie rule
            // of the map search rests on this.
            if (beats(row[x], best)) {
                best = row[x];
                *pos = CPt2D<int>(x, y);
            }
        }
    }
    return best;
}

}  // namespace

template <class T>
T ImgMinPos(const T* img, int w, int h, const CRect<int>& window, CPt2D<int>* pos)
{
    return ExtremePos(img, w, h, window, pos, [](T a, T b) { return a < b; });
}

template <class T>
T ImgMaxPos(const T* img, int w, int h, const CRect<int>& window, CPt2D<int>* pos)
{
    return ExtremePos(img, w, h, window, pos, [](T a, T b) { return a > b; });
}

namespace {

// The source and map regions cut to their common size, in region coordinates.
template <class TS, class TM>
class CExtremaMap {
public:
    CExtremaMap(const TS* src, int w, int h, const CRect<int>& region, TM* map, int mw, int mh,
                const CRect<int>& mregion, bool minima)
        : m_src(src), m_w(w), m_h(h), m_map(map), m_mw(mw), m_minima(minima)
    {
        m_roi = ClipToImage(w, h, region);
        m_mroi = ClipToImage(mw, mh, mregion);
        m_width = std::min(m_roi.Width(), m_mroi.Width());
        m_height = std::min(m_roi.Height(), m_mroi.Height());
        // Both regions keep their corner but get one size, so the same (x, y) addresses a source
        // pixel and its map pixel: 10 x 8 against 6 x 20 leaves 6 x 8.
        m_roi = CRect<int>(m_roi.left, m_roi.top, m_roi.left + m_width, m_roi.top + m_height);
        m_mroi = CRect<int>(m_mroi.left, m_mroi.top, m_mroi.left + m_width, m_mroi.top + m_height);
    }

    bool Empty() const { return m_width <= 0 || m_height <= 0; }
    bool Overlap() const { return PixelsOverlap(m_src, m_w, m_roi, m_map, m_mw, m_mroi); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    CRect<int> All() const { return CRect<int>(0, 0, m_width, m_height); }

    TS Src(int x, int y) const { return m_src[std::ptrdiff_t(m_roi.top + y) * m_w + m_roi.left + x]; }
    TM& Map(int x, int y) const { return m_map[std::ptrdiff_t(m_mroi.top + y) * m_mw + m_mroi.left + x]; }
    bool Marked(int x, int y, int code) const { return Map(x, y) == TM(code); }
    void Fill(const CRect<int>& rect, int code) const
    {
        const CRect<int> r = rect & All();
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(&Map(r.left, y), &Map(r.left, y) + r.Width(), TM(code));
    }
    // Strictly more extreme.
    bool Beats(TS a, TS b) const { return m_minima ? a < b : a > b; }
    // The first most extreme pixel of the window (region coordinates).
    CPt2D<int> Extreme(const CRect<int>& window) const
    {
        // The window must hold a region pixel, or pos would not be set by the search, which runs
        // in image coordinates.
        CRect<int> r = window & All();
        r.Offset(m_roi.left, m_roi.top);
        CPt2D<int> pos;
        if (m_minima)
            ImgMinPos(m_src, m_w, m_h, r, &pos);
        else
            ImgMaxPos(m_src, m_w, m_h, r, &pos);
        return CPt2D<int>(pos.x - m_roi.left, pos.y - m_roi.top);
    }

private:
    const TS* m_src;
    int m_w, m_h;
    TM* m_map;
    int m_mw;
    bool m_minima;
    CRect<int> m_roi, m_mroi;
    int m_width = 0, m_height = 0;
};

// An odd size of at least 3; sizes beyond twice the region cover it all the same.
int WindowSize(int n, int regionSize)
{
    // The cap is odd, so raising an even n cannot pass it: with regionSize 10, 4 becomes 5 and 100
    // becomes 21, whose half of 10 spans the region from any pixel.
    n = std::min(std::max(n, 3), 2 * regionSize + 1);
    return n % 2 == 0 ? n + 1 : n;
}

}  // namespace

template <class TS, class TM>
int ImgLocalExtrema(const TS* src, int w, int h, const CRect<int>& region, TM* map, int mw, int mh,
                    const CRect<int>& mregion, int W, int H, bool minima)
{
    const CExtremaMap<TS, TM> m(src, w, h, region, map, mw, mh, mregion, minima);
    if (m.Empty())
        return 0;
    if (m.Overlap()) {
        ReportOverlap("ImgLocalExtrema");
        return 0;
    }
    W = WindowSize(W, m.Width());
    H = WindowSize(H, m.Height());
    const int hw = W / 2, hh = H / 2;
    const auto windowOf = [&](int x, int y) { return CRect<int>(x - hw, y - hh, x + hw + 1, y + hh + 1); };
    m.Fill(m.All(), 2);
    int count = 0;
    // Coarse passes clear whole windows so that the fine passes find most pixels decided.
    for (int sx = W, sy = H;; sx = std::max(sx / 2, 1), sy = std::max(sy / 2, 1)) {
        for (int y = 0; y < m.Height(); y += sy) {
            // Pixel (0, 0) is skipped here and judged after the passes. The last pass has steps of
            // 1 and so reaches every other pixel still undecided.
            for (int x = y == 0 ? 1 : 0; x < m.Width(); x += sx) {
                if (!m.Marked(x, y, 2))
                    continue;
                const CRect<int> window = windowOf(x, y);
                const CPt2D<int> e = m.Extreme(window);
                // Windows are symmetric, so every other pixel in this one also sees (x, y) in its
                // own window and loses to it. No earlier mark can lie here, since it would have
                // cleared (x, y); count therefore stays right.
                if (e == CPt2D<int>(x, y)) {
                    m.Fill(window, 0);
                    m.Map(x, y) = TM(1);
                    ++count;
                } else {
                    // Pixels in both windows, (x, y) among them, lose to e and are cleared at
                    // once. Whether e is an extremum is still open, so it gets its 2 back unless
                    // an earlier search had already ruled it out.
                    const bool undecided = m.Marked(e.x, e.y, 2);
                    m.Fill(window & windowOf(e.x, e.y), 0);
                    if (undecided)
                        m.Map(e.x, e.y) = TM(2);
                }
            }
        }
        // Each step halves on its own axis and then stays at 1: W = 7 and H = 3 give 7, 3, 1 and
        // 3, 1, 1.
        if (sx <= 1 && sy <= 1)
            break;
    }
    // The top-left pixel against the block that starts at it.
    if (m.Marked(0, 0, 2)) {
        // The mark is set first and lost to any equal or more extreme pixel. The block runs the
        // full W and H onward, not half of them: W = 5 looks at columns 0 to 4.
        m.Map(0, 0) = TM(1);
        const TS t = m.Src(0, 0);
        for (int y = 0; y < std::min(H, m.Height()); ++y)
            for (int x = 0; x < std::min(W, m.Width()); ++x)
                if ((x != 0 || y != 0) && (m.Src(x, y) == t || m.Beats(m.Src(x, y), t)))
                    m.Map(0, 0) = TM(0);
        if (m.Marked(0, 0, 1))
            ++count;
    }
    return count;
}

template <class TS, class TM>
int ImgLocalExtrema(const TS* src, int w, int h, const CRect<int>& region, TM* map, int mw, int mh,
                    const CRect<int>& mregion, int radius, bool minima)
{
    const CExtremaMap<TS, TM> m(src, w, h, region, map, mw, mh, mregion, minima);
    if (m.Empty())
        return 0;
    // The wide type keeps r * r from overflowing. Radius 5 gives o = int(3.53) = 3, a 7 x 7 window
    // whose corner offset (3, 3) still lies in the disc, as 18 <= 25.
    const long long r = radius >= 2 ? radius : 2;
    // Half the inscribed square; beyond the region's size it covers the region either way.
    const int o = int(std::min<long long>((long long)(double(r) / 1.4142135623730951),
                                          std::max(m.Width(), m.Height())));
    int count = ImgLocalExtrema(src, w, h, region, map, mw, mh, mregion, 2 * o + 1, 2 * o + 1, minima);
    // The rectangle form has then already reported the overlap and left the map alone.
    if (m.Overlap())
        return 0;
    for (int y = 0; y < m.Height(); ++y) {
        for (int x = 0; x < m.Width(); ++x) {
            if (!m.Marked(x, y, 1))
                continue;
            const TS c = m.Src(x, y);
            const int dyFirst = int(std::max<long long>(-r, -y)), dyLast = int(std::min<long long>(r, m.Height() - 1 - y));
            const int dxFirst = int(std::max<long long>(-r, -x)), dxLast = int(std::min<long long>(r, m.Width() - 1 - x));
            bool marked = true;
            for (int dy = dyFirst; dy <= dyLast && marked; ++dy) {
                for (int dx = dxFirst; dx <= dxLast; ++dx) {
                    // Offsets in the square are settled already. With radius 5 and o = 3, (4, 3)
                    // is examined, as 25 <= 25, but (4, 4) is not, as 32 > 25.
                    if ((std::abs(dx) <= o && std::abs(dy) <= o) || (long long)dx * dx + (long long)dy * dy > r * r)
                        continue;
                    const TS q = m.Src(x + dx, y + dy);
                    // The rival is read from the source and need not be marked itself. One is
                    // enough, and clearing marked ends the outer loop too.
                    if (m.Beats(q, c)) {
                        m.Map(x, y) = TM(0);
                        --count;
                        marked = false;
                        break;
                    }
                    // Two equal marks within reach of each other may not both stay, so the pixel
                    // being scanned takes the other's mark and goes on.
                    if (q == c && m.Marked(x + dx, y + dy, 1)) {
                        m.Map(x + dx, y + dy) = TM(0);
                        --count;
                    }
                }
            }
        }
    }
    return count;
}

template float ImgMinPos<float>(const float*, int, int, const CRect<int>&, CPt2D<int>*);
template double ImgMinPos<double>(const double*, int, int, const CRect<int>&, CPt2D<int>*);
template float ImgMaxPos<float>(const float*, int, int, const CRect<int>&, CPt2D<int>*);
template double ImgMaxPos<double>(const double*, int, int, const CRect<int>&, CPt2D<int>*);

#define QOR_EXTREMA(TS, TM)                                                                                    \
    template int ImgLocalExtrema<TS, TM>(const TS*, int, int, const CRect<int>&, TM*, int, int, const CRect<int>&, \
                                         int, int, bool);                                                      \
    template int ImgLocalExtrema<TS, TM>(const TS*, int, int, const CRect<int>&, TM*, int, int, const CRect<int>&, \
                                         int, bool);

QOR_EXTREMA(float, char)
QOR_EXTREMA(double, unsigned char)
QOR_EXTREMA(double, double)
#undef QOR_EXTREMA

}  // namespace QOR
