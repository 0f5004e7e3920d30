#pragma once
// The line screen of the image library at any angle: it turns the work area with the rotation
// of this library, so it lives here, above both.
#include "Geom2D/Rect.h"

namespace QOR {

// The line screen with its lines at an angle (radians, counter-clockwise on screen from the x
// axis; 0 gives horizontal lines). The angle is taken in whole hundredths of a degree; at a
// quarter turn the screen runs along the columns as above. Otherwise the source region is
// turned so that the lines run along the columns of a work area, screened there and turned
// back into the destination region (nearest neighbour); destination pixels the turned screen
// does not cover keep their values.
template <class T>
void ImgHalftoneLine(const T* src, int w, int h, const CRect<int>& roi, T* dst, int dw, int dh,
                     const CRect<int>& droi, bool flag, int b, int c, double angle);

}  // namespace QOR
