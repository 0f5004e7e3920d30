#pragma once
// One-dimensional edge search along the rows (X) or the columns (Y) of a float image region.
// Every sampled line is scanned with a step filter: the response at centre c is the sum of the
// h pixels after c minus the sum of the h pixels before it (c itself does not count). A centre
// qualifies when the response reaches h * contrast with the sign the edge type asks for:
// type > 0 dark to bright (brighter towards larger x or y), type < 0 bright to dark, 0 either.
// Neighbouring qualifying centres (within 2h, same sign) form one run; a run's edge is its
// strongest centre, the first met among equal ones in scan order.
// edgeIndex 0 reports every run of a line; n > 0 only the n-th run from the line's start, n < 0
// the |n|-th from its end (scanned from the end, so ties keep the centre nearest the end).
// Lines are sampled every `gap` rows (columns) from the region's first; h and gap below 1 count
// as 1. Points are image coordinates. A region whose lines have 2h or fewer pixels yields none.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Edges along rows: (edge column, row). The list is emptied first. Returns its length.
template <class T>
int ImgEdgeX(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
             int edgeIndex, int gap, std::vector<CPt2D<int>>* points);
// Edges along columns: (column, edge row).
template <class T>
int ImgEdgeY(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
             int edgeIndex, int gap, std::vector<CPt2D<int>>* points);

// The integer edges with the coordinate along the scan refined: a line is fitted to the intensity
// ramp around the edge (differences above 20 % of the edge's steepest one, at most h each side)
// and its crossing of the mid level between the two plateaus (means of up to h pixels beyond the
// 10 % ends of the ramp) becomes the position, when it lies within those ends. Otherwise, or
// for a flat point, the integer position stays. The list gets one entry per integer edge.
template <class T>
int ImgEdgeXSubpixel(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
                     int edgeIndex, int gap, std::vector<CPt2D<double>>* points);
template <class T>
int ImgEdgeYSubpixel(const T* src, int w, int h, const CRect<int>& roi, float contrast, int type, int halfLength,
                     int edgeIndex, int gap, std::vector<CPt2D<double>>* points);

}  // namespace QOR
