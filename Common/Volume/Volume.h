#pragma once
// Volume images: copies, sections, statistics, filters, registration, resampling, morphology, labeling, watershed, voxelisation, iso-surfaces and morphing.
#include "Volume/VolumeLabeling.h"
#include "Volume/VolumeDistance.h"
