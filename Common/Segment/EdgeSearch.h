#pragma once
// One-dimensional edge searches on image profiles. The edge response at sample c with half
// window n (below 1 taken as 1) is D(c) = (v[c+1] + ... + v[c+n]) - (v[c-n] + ... + v[c-1]),
// defined for c = n .. L-n-1; D > 0 is a rising edge (dark to bright along the profile).
// direction > 0 keeps rising edges, < 0 falling ones, 0 both. contrast is the smallest mean step
// per sample that counts: the threshold is n x contrast. Regions are clipped to their images
// first; coordinates are image pixels, y downward. T = float, unsigned char.
#include "Geom2D/Line2D.h"

#include <vector>

namespace QOR {

// Every edge along the raster line of the segment (clipped to the region), in profile order,
// into edges (cleared first). Same-sign responses closer than 2n + 1 samples to the strongest of
// their run collapse into it (the first on ties); an opposite edge may follow at any distance.
// Returns the number of edges; 0 for a profile shorter than 2n + 1 samples.
template <class T>
int FindProfileEdges(const T* src, int w, int h, const CRect<int>& region, const CLine2D<int>& segment,
                     int direction, T contrast, int n, std::vector<CPt2D<int>>* edges);

// Crosses the segment with count evenly spaced scan lines (one at the start; two at the ends;
// otherwise length / (count - 1) apart), each 2n + span long, centred on the segment and
// pointing a quarter turn clockwise from it on the screen. On each, the strongest edge passing
// the threshold is refined to a fraction of a pixel: the fitted slope around it crosses the
// mean of the plateau levels on either side. edges (cleared first) receives at most one point
// per scan line; scanLines (may be null; cleared) every scan line. Returns the number of edge
// points; 0 for a zero-length segment or count <= 0.
template <class T>
int ScanLineEdges(const T* src, int w, int h, const CRect<int>& region, const CLine2D<double>& segment,
                  int direction, T contrast, int n, int span, int count, std::vector<CPt2D<double>>* edges,
                  std::vector<CLine2D<double>>* scanLines);

// Bilinear samples of the segment clipped to the region (shortened by 0.01 about its centre),
// one per unit of length: k + 1 samples for a length truncated to k. Values are stored as T
// (bytes truncated toward zero); a neighbour beyond the image's last column or row is replaced
// by the pixel itself (it has weight 0 there). Both vectors are cleared first. Returns the
// count; 0 when the segment misses the region.
template <class T>
int SampleScanLine(const T* src, int w, int h, const CRect<int>& region, const CPt2D<double>& p0,
                   const CPt2D<double>& p1, std::vector<T>* values, std::vector<CPt2D<double>>* points);

}  // namespace QOR
