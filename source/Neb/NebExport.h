#pragma once
// The frames of the NEB canvas's DXF drawing and EPS page, apart from the canvas so that tests
// write and read them without a display.
#include <functional>
#include <ostream>
#include <vector>

#include "Shape/Layer.h"

// The byte OpenGL stores for a cleared colour component (nearest level): the mask colour of the
// volume tiles matches the background the rendering was cleared to.
unsigned char ClearedColorByte(float component);

// An R12 text DXF of a width x height pixel canvas: header, one line type, the layer table, and
// the entities that the callback writes.
void WriteDXFFrame(std::ostream& os, int width, int height, const std::vector<QOR::SLayer>& layers,
                   const std::function<void(std::ostream&)>& entities);

// The EPSF-3.0 header, prolog and background rectangle of a width x height page.
void WriteEPSHeader(std::ostream& os, int width, int height, const float* background);
void WriteEPSTrailer(std::ostream& os);

// Raster tiles of 30 x 30 pixels (RGB rows from the top) as masked images: a tile is written only
// when one of its pixels differs from the mask colour. Returns the number of tiles written.
int WriteEPSTiles(std::ostream& os, const unsigned char* rgb, int width, int height, const unsigned char* mask);
