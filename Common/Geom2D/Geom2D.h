#pragma once
// 2D geometry: value types, polygons, regions, tests, fits and raster lines.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Geom2D/RectRot.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/Arc.h"
#include "Geom2D/Circle.h"
#include "Geom2D/Ellipse.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Poly2D.h"
#include "Geom2D/NCSpl.h"
#include "Geom2D/Ring2D.h"
