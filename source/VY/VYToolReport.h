#pragma once
// The rules of Tool > Report as plain functions tests call without a display: the statistics
// texts, the pixel value line, the polar-map angles, the gradient-map grid and vectors, the
// mirrored vector-map component and the minimum path polyline.
#include <string>
#include <vector>

#include <wx/string.h>

// "W * H = ..." of an image and "Statistics of 3D data ..." of a volume.
wxString VYStatText(int w, int h, float minimum, float maximum, float mean, double stdDev);
wxString VYStatText3D(int w, int h, int d, int minimum, int maximum, int mean, double stdDev);

// "(x, y) = value" and a line end, the value with 30 significant digits.
std::string VYPixelValueLine(int x, int y, float value);

// The angles of the polar map's columns: cw floats from 0 to the wrapping angle (degrees) in
// single precision. False for a rectangle narrower than two pixels (no angle step).
bool VYPolarAngles(int cw, float degrees, std::vector<float>* angles);

// The gradient map's grid: block side d = min(distance, w, h), nx x ny blocks centred by x0, y0.
struct SVYGradientGrid {
    int d = 0, nx = 0, ny = 0, x0 = 0, y0 = 0;
};
SVYGradientGrid VYGradientGridOf(int distance, int w, int h);
// One vector per block, row by row: the plane slope a and minus b; a block whose plane has no
// fit gets the zero vector.
void VYGradientVectors(const float* img, int w, int h, const SVYGradientGrid& grid, std::vector<float>* u,
                       std::vector<float>* v);

// The second component of the vector map: every value mirrored within [mn, mx] as mn + mx - v.
void VYMirroredComponent(const float* img, size_t n, float mn, float mx, std::vector<float>* out);
