#pragma once
// The computations behind the NEB window's File menu commands, free of the toolkit so tests and
// benchmarks call them without a window.
#include <set>
#include <string>
#include <vector>

#include "Foundation/Records.h"

namespace QOR {
class CToken;
}

// The four buffers of one BasicShape figure: vertex floats stored (x, z, y), start offsets
// (IndexToFloat), primitive codes and one colour per vertex.
struct SNebShapeBuffers {
    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> z;
    std::vector<QOR::SColor> colors;
};

// The X floats and primitive code of Create > Cube, Cylinder, Sphere or Torus (ids 6007 to
// 6010) from the typed answer (line 0; missing or unparsable numbers read as 0); false for any
// other id.
bool BuildSolidPrimitive(int id, const QOR::CToken& answer, std::vector<float>* x, float* code);

// A w x h RGB picture (rows top down) wrapped around a cylinder of the given height and radius:
// h - 1 quad strips of 2 (w + 1) vertex-coloured vertices, the top row at the top. False, the
// buffers empty, for a picture of fewer than two rows or one too large for a figure.
bool BuildImageCylinder(const unsigned char* rgb, int w, int h, float height, float radius,
                        SNebShapeBuffers* out);
// The picture's centred disc laid on a sphere like an azimuthal map, its centre at the top pole:
// a top fan, quad strips between the rings and a bottom fan. False, the buffers empty, for a
// picture under 5 pixels on its smaller side.
bool BuildImageSphere(const unsigned char* rgb, int w, int h, float radius, SNebShapeBuffers* out);

// Running mean and sample standard deviation over every number of the table in reading order
// (a token that is no number counts as 0): means[N - 1] is the mean of the first N values,
// deviations[N - 2] their deviation. A stable running update, so large offsets keep their digits.
void ProgressiveStatistics(const QOR::CToken& table, std::vector<float>* means, std::vector<float>* deviations);

// The name itself the first time, then name_2, name_3, ...: one import never writes two of its
// results to one file.
std::string UniqueOutputName(const std::string& name, std::set<std::string>* used);

// The number of picture k of a multi-view sequence of n pictures, with as many digits as the
// smallest power of ten that is at least 10 and greater than n has zeros.
std::string MultiviewNumber(int k, int n);
