#pragma once
// The figures of 3D > Report as plain functions tests call without a display: the line loops of
// the iso-contours, the iso-surface turned into the figure's axes, the sizes and spacing of the
// Volume figure and the spacing answer. In the figures the volume's z axis is the figure's y
// axis, reversed, and the volume's y axis the figure's z axis.
#include <vector>

#include "Foundation/Token.h"
#include "Geom2D/Rect.h"
#include "Image/Img3D.h"

// A BasicShape figure: X three floats per vertex, Y the start of each primitive in X (bits of
// an int, IndexToFloat), Z one primitive code per primitive.
struct SVYBasicFigure {
    std::vector<float> x, y, z;
};

// The outlines (outer and holes, 8-connected objects of voxels above the low byte of t) of every
// X-Y slice, X-Z row plane and Y-Z column plane switched on, each one line loop (code 4).
void VY3DContourFigure(const QOR::CImg3D<unsigned char>& volume, int t, bool xy, bool xz, bool yz,
                       SVYBasicFigure* figure);

// Every vertex (x, y, z) of a triangle list becomes (x, (d - 1) sz - z, y).
void VY3DTurnSurface(std::vector<float>* triangles, int depth, double zSpacing);

// The largest power of two not above extent (1 below 2).
int VY3DPow2Below(int extent);

// What the Volume command sends for a drawn rectangle (right and bottom excluded) and a frame
// range (start below 0 read as 0, end above depth - 1 as depth - 1).
struct SVY3DVolumeSend {
    int size[3] = {1, 1, 1};
    float spacing[3] = {1, 1, 1};
    int start = 0, end = 0;
};
// False when the end frame lies before the start frame.
bool VY3DVolumeSend(const QOR::CRect<int>& rect, int start, int end, const QOR::CImg3D<unsigned char>& volume,
                    SVY3DVolumeSend* out);

// The x, y and z spacing of the answer: a field that is not above 0 (or missing, or no number)
// gives 1.
void VY3DSpacingAnswer(const QOR::CToken& answer, double spacing[3]);
