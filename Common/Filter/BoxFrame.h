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

// For every pixel of band (inside roi), the K channel sums over its clipped window, handed to
// emit(x, y, sums, count) row by row. load(x, y, values) gives the K channel values of a sample
// as the doubles the sums add. The sums are those of adding the window's samples row by row,
// each row from the left, starting from 0: where exact(rect, terms) tells that sums of up to
// `terms` samples of rect are exact in any order (asked per tile of the band), running sums
// slide at a constant cost per pixel; elsewhere the windows are added sample by sample.
template <int K, class Exact, class Load, class Emit>
void BoxBandSums(const CRect<int>& band, const CRect<int>& roi, int v, int hh, Exact&& exact, Load&& load,
                 Emit&& emit)
{
    if (band.IsEmpty())
        return;
    const SBoxReach reach(v, hh);
    const long long maxTerms = (long long)v * hh;
    constexpr int kTile = 256;
    std::vector<double> colSums;
    double values[K];
    double sums[K];
    for (int ty = band.top; ty < band.bottom; ty += kTile) {
        for (int tx = band.left; tx < band.right; tx += kTile) {
            const CRect<int> tile(tx, ty, std::min(tx + kTile, band.right), std::min(ty + kTile, band.bottom));
            const CRect<int> reached(reach.C0(tile.left, roi), reach.R0(tile.top, roi),
                                     reach.C1(tile.right - 1, roi) + 1, reach.R1(tile.bottom - 1, roi) + 1);
            if (!exact(reached, maxTerms)) {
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
            for (int y = tile.top; y < tile.bottom; ++y) {
                const int nr0 = reach.R0(y, roi), nr1 = reach.R1(y, roi);
                for (int r = r1 + 1; r <= nr1; ++r)
                    addRow(r, false);
                for (int r = r0; r < nr0; ++r)
                    addRow(r, true);
                r0 = nr0;
                r1 = nr1;
                int c0 = reach.C0(tile.left, roi), c1 = reach.C1(tile.left, roi);
                std::fill(sums, sums + K, 0.0);
                for (int c = c0; c <= c1; ++c)
                    addCol(c, false);
                for (int x = tile.left; x < tile.right; ++x) {
                    const int nc0 = reach.C0(x, roi), nc1 = reach.C1(x, roi);
                    for (int c = c1 + 1; c <= nc1; ++c)
                        addCol(c, false);
                    for (int c = c0; c < nc0; ++c)
                        addCol(c, true);
                    c0 = nc0;
                    c1 = nc1;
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

}  // namespace QOR
