#pragma once
// Packing and nesting: raster polygon nesting with remnant bins, rectangle and cuboid packing, and
// voxel nesting of meshes.
#include "Pack/PackRc.h"
#include "Pack/PackPy.h"
#include "Pack/PackCb.h"
#include "Pack/PackMesh.h"
#include "Pack/PackLabels.h"
