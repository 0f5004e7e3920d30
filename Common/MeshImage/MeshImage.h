#pragma once
// Mesh algorithms that work through images: rasters, masks and distance maps of meshes.
#include "MeshImage/CloudRegistration.h"
#include "MeshImage/Imprint.h"
