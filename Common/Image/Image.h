#pragma once
// Typed images and volumes with their raw files, and the pixel library: copies and
// conversions, fills, pixel arithmetic, statistics, histograms, halftones, region files.
#include "Image/PixelCast.h"
#include "Image/Region.h"
#include "Image/Img2D.h"
#include "Image/Img3D.h"
#include "Image/ImgCopy.h"
#include "Image/ImgAssign.h"
#include "Image/PixelArith.h"
#include "Image/ImgStatistics.h"
#include "Image/ImgHistogram.h"
#include "Image/ImgIntegral.h"
#include "Image/Halftone.h"
#include "Image/RawFile.h"
