#pragma once
// Hanging tabs on a lithophane's top edge: an eyelet of a straight base, two flanks, a
// 120-degree arc on top and a round hole under it, extruded flat or wrapped around an axis.
#include "Geom2D/Pt2D.h"
#include "Litho/LithoBuffers.h"
#include "Mesh/Pt3D.h"

namespace QOR {

// The tab outline for a width w: the arc's radius R = w / 3.464, 13 arc points (R sin psi,
// R + R cos psi) for psi = -60 .. 60 degrees, and the hole of 18 points of radius R / 2 about
// (0, R). Points are (across, up) from the middle of the base line.
void HangerOutline(float w, std::vector<CPt2D<float>>* arc, std::vector<CPt2D<float>>* hole);

// A flat tab: anchor.x is the tab's centre along x, anchor.z the height of its base line and
// anchor.y the middle of its thickness t along z; a tab point (s, h) lies at
// (anchor.x + s, anchor.z + h, anchor.y -+ t / 2). All white.
void DrawHanger(const CPt3D<float>& anchor, float t, float w, SLithoBuffers* out);

// A curved tab between the cylinders of radii a and a + b about the vertical axis through
// (axis.x, axis.y) in (x, z), its base line at height y0, w measured along the mid-surface; at
// azimuth 0 it faces -z, otherwise it is turned by alpha about the axis. All white.
void DrawHanger(const CPt2D<float>& axis, double alpha, double a, float b, float w, float y0, SLithoBuffers* out);

}  // namespace QOR
