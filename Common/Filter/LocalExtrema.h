#pragma once
// Local minima or maxima of an image region, marked in a map image: 1 for an extremum, 0 for
// any other pixel of the map region (pixels outside it are never written). A pixel is an
// extremum when no pixel of its window is more extreme and no pixel of its window that comes
// before it in row order is equal, so of a plateau only the first pixel is marked. The region's
// top-left pixel is judged apart, against the W x H block that starts at it, and wins no tie.
// The map pixel of a source pixel lies at the same offset within the map region; only the
// part both regions share is examined. A source and map sharing memory are refused (0).
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

namespace QOR {

// The first smallest (largest) pixel of the window clipped to the image, scanning rows from the
// top and each row from the left; its position goes to *pos. An empty window returns 0 and
// leaves *pos. Instances: float, double.
template <class T>
T ImgMinPos(const T* img, int w, int h, const CRect<int>& window, CPt2D<int>* pos);
template <class T>
T ImgMaxPos(const T* img, int w, int h, const CRect<int>& window, CPt2D<int>* pos);

// Rectangular windows: W and H are raised to at least 3 and to the next odd number; the window
// of a pixel is every region pixel within W/2 columns and H/2 rows of it. Returns the count.
// Instances: <float, char>, <double, unsigned char>, <double, double>.
template <class TS, class TM>
int ImgLocalExtrema(const TS* src, int w, int h, const CRect<int>& region, TM* map, int mw, int mh,
                    const CRect<int>& mregion, int W, int H, bool minima);

// Disc windows of the radius (at least 2): the inscribed square is searched first with the
// rectangle form, then each mark is checked against the rest of its disc, where a more extreme
// pixel removes it and an equal marked pixel visited later loses its mark.
template <class TS, class TM>
int ImgLocalExtrema(const TS* src, int w, int h, const CRect<int>& region, TM* map, int mw, int mh,
                    const CRect<int>& mregion, int radius, bool minima);

}  // namespace QOR
