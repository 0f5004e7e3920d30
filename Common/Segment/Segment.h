#pragma once
#include "Segment/Binder.h"
#include "Segment/Labeling.h"
#include "Segment/Filling.h"
