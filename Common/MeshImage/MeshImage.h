#pragma once
// Mesh algorithms that work through images: rasters, masks and distance maps of meshes.
#include "MeshImage/Imprint.h"
#include "MeshImage/Signature.h"
#include "MeshImage/CloudRegistration.h"
