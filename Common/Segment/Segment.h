#pragma once
#include "Segment/Binder.h"
#include "Segment/Labeling.h"
#include "Segment/Filling.h"
#include "Segment/Boundary.h"
#include "Segment/BoundingShape.h"
#include "Segment/DistTrans.h"
#include "Segment/Watershed.h"
