#pragma once
// The plain rules of the depth-to-3D commands of the VY window, as functions tests call without
// a display: a camera record's calibration test and the basic-shape figures the commands send.
#include <cstddef>
#include <string>
#include <vector>

#include "Geom2D/Rect.h"

// A camera record counts as calibrated when the last element (row 3, column 4) of its 3 x 4
// camera matrix is not 0.
bool VYCameraCalibrated(const double* camera);

// A basic-shape figure for NEB: three floats per vertex written as X, Z, Y (the height second),
// the start of every primitive as IndexToFloat of the floats before it, and its code as a float.
struct SVYMetroFigure {
    std::vector<float> vertices;
    std::vector<float> starts;
    std::vector<float> codes;
};

// The most floats a depth-to-3D figure may hold (512 MB of vertices).
inline constexpr size_t kVYMetroMaxFloats = size_t(1) << 27;

// One view: the rectangle is clipped to the w x h depth image; per pixel Z is the depth and X, Y
// come from the camera matrix (converted to floats) at that pixel and Z. One quad strip (code 9)
// per rectangle row after the first, pairing the vertices of the row above and the row. False,
// the figure untouched, for an empty clipped rectangle, a figure above kVYMetroMaxFloats, or a
// pixel whose ray is parallel to its height plane.
bool VYDepthTo3DOneView(const float* depth, int w, int h, const QOR::CRect<int>& rect, const double* camera,
                        SVYMetroFigure* figure);

// Two views: the merged wg x hg surface and its quality over the world bounds become quads
// (one primitive, start 0, code 8) for every grid cell whose four corners have quality >= t.
// The figure is one quads primitive even when no cell qualifies (no vertex). False, the figure
// untouched, for a figure above kVYMetroMaxFloats.
bool VYDepthTo3DTwoViewQuads(const float* surface, const float* quality, int wg, int hg,
                             const QOR::CRect<double>& bounds, float t, SVYMetroFigure* figure);

// The grid width, height and quality threshold of the two-view answer ("640 480 30"); missing
// tokens read as 0. False when the width or height is below 1.
bool VYDepthTo3DParseGrid(const std::wstring& answer, int* wg, int* hg, float* t);

// The default answer of the two-view grid prompt: the depth images' size and the threshold 30.
std::wstring VYDepthTo3DDefaultGrid(int w0, int h0);
