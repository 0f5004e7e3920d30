#pragma once
// The arithmetic of the camera face demo, apart from the camera thread: which mask pictures are
// usable, which mask a masked frame shows, and where a mask goes on a face.
#include <string>

#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

// The anchor of a mask picture from its file name "<text>_<eye distance>_<eye height>.png" (the
// folder and the extension are ignored): false unless the name has exactly three "_" parts,
// 0 < eye distance < width and 0 <= eye height < height.
bool FaceMaskAnchor(const std::string& path, int width, int height, QOR::CPt2D<int>* anchor);

// Advances the count of masked frames and returns the mask this frame shows: each of the masks
// stays six seconds at fps frames per second, then the next follows, the first after the last.
int FaceMaskIndex(int* counter, int masks, float fps);

// Where a mask of width x height with the given anchor goes on a face: its scaled size and its
// top-left corner in the frame, so that its eyes fall on the face's eye points.
struct SFaceMaskPlace {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};
SFaceMaskPlace FaceMaskPlacement(const QOR::CRect<int>& face, int width, int height, const QOR::CPt2D<int>& anchor);
