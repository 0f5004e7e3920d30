#pragma once
// The displayed float image: colour mapping, picture files, display-image operations and FFT reconstruction.
#include "Display/AviFile.h"
#include "Display/BmpFile.h"
#include "Display/DispToolkit.h"
#include "Display/FaceDetection.h"
#include "Display/FFTRecon.h"
#include "Display/FltImg.h"
#include "Display/PictureFile.h"
#include "Display/PnmFile.h"
#include "Display/PngFile.h"
#include "Display/SwFile.h"
#include "Display/TiffFile.h"
