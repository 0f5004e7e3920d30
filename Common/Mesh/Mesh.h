#pragma once
#include "Mesh/Pt3D.h"
#include "Mesh/Cube.h"
#include "Mesh/Line3D.h"
