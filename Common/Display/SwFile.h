#pragma once
// Ultrasound acquisitions ("sw"): a text header of seven keyed settings and a headerless data
// file beside it holding frames back to back, either 8-bit image frames or radio-frequency echo
// lines of signed 16-bit samples. RF frames become brightness by quadrature demodulation: each
// echo line is filtered with a 31-tap in-phase and quadrature pair and the pixel is the square
// of the log power (ln(I^2 + Q^2))^2, 0 where the power is at most 1.
//
// Header keys (first token the key, case-sensitive; the first such line counts): RES_BUF_WIDTH,
// RES_BUF_HEIGHT, RES_BUF_FRAMES, RES_RF_SAMPLES, RES_RF_VECTORS (integers, each at least 1),
// RES_BIN_IM_FILENAME (the data file's name, blanks kept; a plain name in the header's folder)
// and RES_BUF_RF ("true" in any case for RF frames). The displayed image reads the middle frame
// (CFltImg::OpenSW); this reader takes all frames.
#include "Image/Img3D.h"

namespace QOR {

// All frames as W x H x F bytes, RF frames mapped from 0 .. 400 onto 0 .. 255. A bad header
// leaves the volume alone; a failed data read leaves it empty.
bool ImgReadSW(const wchar_t* path, CImg3D<unsigned char>* vol);

}  // namespace QOR
