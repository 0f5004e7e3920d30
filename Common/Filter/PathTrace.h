#pragma once
// Tracing of thin strokes into polylines, and the finishing steps that traced integer paths
// (strokes here, region outlines in Segment/BoundaryTrace.h) share. Polylines never repeat their
// first point at the end; a parallel vector of flags tells which are closed.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Sorts the paths by decreasing point count (an exchange sort: for each i, every later path with
// more points swaps places with path i) and then removes, from the end towards the front, every
// empty path and every path all of whose points lie within 2 pixels (squared distance <= 4) of
// a point of one longer path before it. The first path is never removed.
void RemoveNearbyShortPath(std::vector<std::vector<CPt2D<int>>>* paths);

// Turns every path of at least two points into a polyline: closed when its ends are at most one
// pixel apart in x and y, smoothed `passes` times with a 3-point moving mean, then cleared of
// spikes and nearly straight vertices (2 degrees). Both outputs are emptied first.
// T = float, double.
template <class T>
void SmoothTracedPaths(const std::vector<std::vector<CPt2D<int>>>& paths, int passes,
                       std::vector<std::vector<CPt2D<T>>>* polylines, std::vector<bool>* closed);

// Traces every stroke of pixels equal to `value` (a NaN value matches nothing) in the clipped
// region into polylines in image coordinates, smoothed `passes` times, with a closed flag each.
// Strokes shorter than max(4, (shorter region side + 50) / 100 + 2) pixels, and strokes running
// within 2 pixels of a longer one, are dropped. Both lists are emptied first; returns their
// length. "[ImgTracePath] Insufficient memory." when the visited map cannot be had.
// T = unsigned short, float; TP = double.
template <class T, class TP>
int ImgTracePath(const T* pixels, int w, int h, const CRect<int>& roi, T value, int passes,
                 std::vector<std::vector<CPt2D<TP>>>* polylines, std::vector<bool>* closed);

// The integer strokes of ImgTracePath before smoothing. Each stroke is walked from its first
// pixel in scan order in both directions, every step taking the neighbour whose best
// continuation up to three pixels ahead follows the direction of travel most closely; a walk
// that steps onto four already traced pixels in a row gives back the last two and ends, and a
// walk that returns next to its start closes. Returns the number of strokes kept.
template <class T>
int CollectPaths(const T* pixels, int w, int h, const CRect<int>& roi, T value,
                 std::vector<std::vector<CPt2D<int>>>* paths);

}  // namespace QOR
