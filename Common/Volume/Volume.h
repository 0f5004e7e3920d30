#pragma once
// Volume images: copies, sections, statistics, filters, registration, resampling, morphology, labeling, watershed, voxelisation, iso-surfaces and morphing.
#include "Volume/VolumeCopy.h"
#include "Volume/VolumeStatistics.h"
#include "Volume/VolumeFilter.h"
#include "Volume/VolumeLabeling.h"
#include "Volume/VolumeDistance.h"
#include "Volume/Voxelise.h"
#include "Volume/VolumeRegistration.h"
#include "Volume/VolumeWatershed.h"
