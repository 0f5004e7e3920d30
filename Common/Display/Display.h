#pragma once
// The displayed float image: colour mapping, picture files, display-image operations and FFT reconstruction.
#include "Display/AviFile.h"
#include "Display/DispToolkit.h"
#include "Display/FaceDetection.h"
#include "Display/FFTRecon.h"
#include "Display/FltImg.h"
#include "Display/PngFile.h"
#include "Display/SwFile.h"
