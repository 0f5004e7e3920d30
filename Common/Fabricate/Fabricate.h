#pragma once
// Fabrication: mesh cutting with caps and connectors, and the generators of flat and printed parts
// (stacked slices, frame contours, springs, slotted grids, jointed plates).
#include "Fabricate/PolyMesh.h"
#include "Fabricate/MeshStack.h"
#include "Fabricate/FrameContour.h"
#include "Fabricate/Spring.h"
#include "Fabricate/MeshHash.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/SurfaceCrossing.h"
#include "Fabricate/CutCap.h"
#include "Fabricate/NaturalSeam.h"
#include "Fabricate/PlaneSplit.h"
#include "Fabricate/CutRegion.h"
#include "Fabricate/GridCut.h"
