#pragma once
// The frame of the box filters (mean, weighted mean, variance), internal to the filter sources.
// A window of v x hh samples covers (v-1)/2 columns before its pixel and v/2 after it, (hh-1)/2
// rows above and hh/2 below, cut at the region's edges.
#include "Filter/FilterSupport.h"

#include <algorithm>
#include <vector>

namespace QOR {

// The window of (x, y) cut to the region: columns c0..c1 and rows r0..r1, inclusive.
struct SBoxReach {
    int ax, bx, ay, by;
    SBoxReach(int v, int hh) : ax((v - 1) / 2), bx(v / 2), ay((hh - 1) / 2), by(hh / 2) {}
    int C0(int x, const CRect<int>& roi) const { return std::max(x - ax, roi.left); }
    int C1(int x, const CRect<int>& roi) const { return std::min(x + bx, roi.right - 1); }
    int R0(int y, const CRect<int>& roi) const { return std::max(y - ay, roi.top); }
    int R1(int y, const CRect<int>& roi) const { return std::min(y + by, roi.bottom - 1); }
};

// Moves an inclusive range [first, last] of rows or columns to [newFirst, newLast]: enter(i)
// for every index that joins it, then leave(i) for every index that drops out.
template <class Enter, class Leave>
void SlideRange(int& first, int& last, int newFirst, int newLast, Enter&& enter, Leave&& leave)
{
    if (newFirst >= first && newLast >= last && newFirst <= last + 1) {
        // Forward by a step that keeps the ranges joined: the usual move.
        for (int i = last + 1; i <= newLast; ++i)
            enter(i);
        for (int i = first; i < newFirst; ++i)
            leave(i);
    } else {
        for (int i = newFirst; i < std::min(first, newLast + 1); ++i)
            enter(i);
        for (int i = std::max(last + 1, newFirst); i <= newLast; ++i)
            enter(i);
        for (int i = first; i < std::min(newFirst, last + 1); ++i)
            leave(i);
        for (int i = std::max(newLast + 1, first); i <= last; ++i)
            leave(i);
    }
    first = newFirst;
    last = newLast;
}

// What a border routine works on: the region, the band's pixels it computes (source
// coordinates) and the destination pixels they go to.
struct SBorderBand {
    CRect<int> roi, part, out;
};

// The clipped band, destination band and region of a border routine; false when there is
// nothing to do: a bad size, an empty band, a band not inside the region (cut to `readable`,
// the samples the routine can read), or source pixels shared with the destination (reported).
template <class S, class D>
bool BorderBand(const char* function, const S* src, int w, int h, const CRect<int>& band, const D* dst, int dw, int dh,
                const CRect<int>& dband, int v, int hh, const CRect<int>& region, const CRect<int>& readable,
                SBorderBand* f)
{
    const CRect<int> b = ClipToImage(w, h, band);
    const CRect<int> db = ClipToImage(dw, dh, dband);
    f->roi = ClipToImage(w, h, region) & readable;
    if (v <= 0 || hh <= 0 || b.IsEmpty() || db.IsEmpty() || (b & f->roi) != b)
        return false;
    f->out = WrittenRect(b, dw, dh, db);
    if (PixelsOverlap(src, w, f->roi, dst, dw, f->out)) {
        ReportOverlap(function);
        return false;
    }
    f->part = CRect<int>(b.left, b.top, b.left + f->out.Width(), b.top + f->out.Height());
    return true;
}

// Everything an image function may read.
inline constexpr CRect<int> kAnywhere(-(1 << 29), -(1 << 29), 1 << 29, 1 << 29);

// For every pixel of band (inside roi), the K channel sums over its clipped window, handed to
// emit(x, y, sums, count) row by row. load(x, y, values) gives the K channel values of a sample
// as the doubles the sums add. The sums are those of adding the window's samples row by row,
// each row from the left, starting from 0: where exact(rect, terms) tells that sums of up to
// `terms` samples of rect are exact in any order (asked per tile of the band), running sums
// slide at a constant cost per pixel. A tile that fails is split, so that only the small tiles
// around the samples that spoil exactness add their windows sample by sample.
template <int K, class Exact, class Load, class Emit>
void BoxBandSums(const CRect<int>& band, const CRect<int>& roi, int v, int hh, Exact&& exact, Load&& load,
                 Emit&& emit)
{
    if (band.IsEmpty())
        return;
    const SBoxReach reach(v, hh);
    const long long maxTerms = (long long)v * hh;
    constexpr int kTile = 256, kSmallest = 16;
    std::vector<double> colSums;
    double values[K];
    double sums[K];
    std::vector<CRect<int>> tiles;
    for (int ty = band.top; ty < band.bottom; ty += kTile)
        for (int tx = band.left; tx < band.right; tx += kTile)
            tiles.emplace_back(tx, ty, std::min(tx + kTile, band.right), std::min(ty + kTile, band.bottom));
    while (!tiles.empty()) {
        const CRect<int> tile = tiles.back();
        tiles.pop_back();
        {
            const CRect<int> reached(reach.C0(tile.left, roi), reach.R0(tile.top, roi),
                                     reach.C1(tile.right - 1, roi) + 1, reach.R1(tile.bottom - 1, roi) + 1);
            const bool sliding = exact(reached, maxTerms);
            if (!sliding && (tile.Width() > kSmallest || tile.Height() > kSmallest)) {
                // Halve the longer side and try the halves.
                if (tile.Width() >= tile.Height()) {
                    const int mid = tile.left + tile.Width() / 2;
                    tiles.emplace_back(tile.left, tile.top, mid, tile.bottom);
                    tiles.emplace_back(mid, tile.top, tile.right, tile.bottom);
                } else {
                    const int mid = tile.top + tile.Height() / 2;
                    tiles.emplace_back(tile.left, tile.top, tile.right, mid);
                    tiles.emplace_back(tile.left, mid, tile.right, tile.bottom);
                }
                continue;
            }
            if (!sliding) {
                for (int y = tile.top; y < tile.bottom; ++y) {
                    const int r0 = reach.R0(y, roi), r1 = reach.R1(y, roi);
                    for (int x = tile.left; x < tile.right; ++x) {
                        const int c0 = reach.C0(x, roi), c1 = reach.C1(x, roi);
                        std::fill(sums, sums + K, 0.0);
                        for (int r = r0; r <= r1; ++r) {
                            for (int c = c0; c <= c1; ++c) {
                                load(c, r, values);
                                for (int k = 0; k < K; ++k)
                                    sums[k] += values[k];
                            }
                        }
                        emit(x, y, sums, (long long)(c1 - c0 + 1) * (r1 - r0 + 1));
                    }
                }
                continue;
            }

            // Exact: running column sums down the tile, running window sums along each row.
            const int uw = reached.Width();
            colSums.assign(std::size_t(uw) * K, 0.0);
            const auto addRow = [&](int r, bool subtract) {
                double* col = colSums.data();
                for (int c = reached.left; c < reached.right; ++c, col += K) {
                    load(c, r, values);
                    for (int k = 0; k < K; ++k)
                        col[k] = subtract ? col[k] - values[k] : col[k] + values[k];
                }
            };
            const auto addCol = [&](int c, bool subtract) {
                const double* col = colSums.data() + std::size_t(c - reached.left) * K;
                for (int k = 0; k < K; ++k)
                    sums[k] = subtract ? sums[k] - col[k] : sums[k] + col[k];
            };
            int r0 = reach.R0(tile.top, roi), r1 = reach.R1(tile.top, roi);
            for (int r = r0; r <= r1; ++r)
                addRow(r, false);
            // Windows only move forward here: right along a row, down from row to row.
            for (int y = tile.top; y < tile.bottom; ++y) {
                for (const int nr1 = reach.R1(y, roi); r1 < nr1;)
                    addRow(++r1, false);
                for (const int nr0 = reach.R0(y, roi); r0 < nr0;)
                    addRow(r0++, true);
                int c0 = reach.C0(tile.left, roi), c1 = reach.C1(tile.left, roi);
                std::fill(sums, sums + K, 0.0);
                for (int c = c0; c <= c1; ++c)
                    addCol(c, false);
                for (int x = tile.left; x < tile.right; ++x) {
                    for (const int nc1 = reach.C1(x, roi); c1 < nc1;)
                        addCol(++c1, false);
                    for (const int nc0 = reach.C0(x, roi); c0 < nc0;)
                        addCol(c0++, true);
                    emit(x, y, sums, (long long)(c1 - c0 + 1) * (r1 - r0 + 1));
                }
            }
        }
    }
}

// The four border bands around the interior of a v x hh box filter on roi, in the order top,
// bottom, left, right; with the interior they cover the region once. Empty bands are skipped.
template <class Band>
void ForEachBorderBand(const CRect<int>& roi, int v, int hh, Band&& band)
{
    const SBoxReach reach(v, hh);
    const CRect<int> bands[4] = {
        CRect<int>(roi.left, roi.top, roi.right, roi.top + reach.ay),
        CRect<int>(roi.left, roi.bottom - reach.by, roi.right, roi.bottom),
        CRect<int>(roi.left, roi.top + reach.ay, roi.left + reach.ax, roi.bottom - reach.by),
        CRect<int>(roi.right - reach.bx, roi.top + reach.ay, roi.right, roi.bottom - reach.by),
    };
    for (const CRect<int>& b : bands)
        if (!b.IsEmpty())
            band(b);
}

// The running sums of the interior pixels of a v x hh box filter with K channels, each channel
// in its own column and window sums. value(x, y, values) gives the K channel values of a sample
// as doubles. Column sums start over the region's first hh rows and, for every interior row
// after the first, gain the entering row's value minus the leaving row's; along a row the
// window sum starts as the sum of the first v column sums and gains the entering column sum
// minus the leaving one. emit(x, y, sums) receives every pixel of interior (BoxInterior).
template <int K, class Value, class Emit>
void BoxInteriorSums(const CRect<int>& roi, const CRect<int>& interior, int v, int hh, Value&& value, Emit&& emit)
{
    const SBoxReach reach(v, hh);
    const int width = roi.Width();
    std::vector<double> colSums(static_cast<std::size_t>(K) * width, 0.0);
    double* col[K];
    for (int k = 0; k < K; ++k)
        col[k] = colSums.data() + std::size_t(k) * width;
    double enter[K], leave[K], sums[K];
    for (int r = roi.top; r < roi.top + hh; ++r) {
        for (int c = 0; c < width; ++c) {
            value(roi.left + c, r, enter);
            for (int k = 0; k < K; ++k)
                col[k][c] += enter[k];
        }
    }
    for (int y = interior.top; y < interior.bottom; ++y) {
        if (y > interior.top) {
            for (int c = 0; c < width; ++c) {
                value(roi.left + c, y + reach.by, enter);
                value(roi.left + c, y - reach.ay - 1, leave);
                for (int k = 0; k < K; ++k)
                    col[k][c] += enter[k] - leave[k];
            }
        }
        for (int k = 0; k < K; ++k) {
            sums[k] = 0;
            for (int c = 0; c < v; ++c)
                sums[k] += col[k][c];
        }
        for (int x = interior.left; x < interior.right; ++x) {
            const int i = x - roi.left;
            if (x > interior.left)
                for (int k = 0; k < K; ++k)
                    sums[k] += col[k][i + reach.bx] - col[k][i - reach.ax - 1];
            emit(x, y, sums);
        }
    }
}

// The interior of a v x hh box filter on roi whose results land in the written destination
// rectangle out: the pixels (x, y) whose whole window lies inside the region.
inline CRect<int> BoxInterior(const CRect<int>& roi, const CRect<int>& out, int v, int hh)
{
    const SBoxReach reach(v, hh);
    return CRect<int>(roi.left + reach.ax, roi.top + reach.ay,
                      std::min(roi.right - reach.bx, roi.left + out.Width()),
                      std::min(roi.bottom - reach.by, roi.top + out.Height()));
}

}  // namespace QOR
