#pragma once
// The phase-map rules of the metrology commands without a window: multi-frequency unwrapping of
// a batch, phase to height between two reference planes and hologram reconstruction.
#include <functional>
#include <vector>

#include <wx/string.h>

#include "Image/Img2D.h"
#include "Shape/ImgBatch.h"
#include "VY/VYBatchLogic.h"

// Multi-frequency unwrapping of a batch (lowest frequency first, each entry amplification times
// the frequency of the one before): every entry that loads as an image of w x h counts, read
// through a scratch image; the others are skipped. The result of w x h floats goes to dst. The
// batch's selection comes back where it was. Returns the number of images used; with none (or
// no memory) dst is untouched and the routine is not called.
int VYMultiFrequencyUnwrap(QOR::CImgBatch* batch, int w, int h, double amplification, float* dst);

// Phase to relative height: order-2 surfaces fitted to the two reference phases (every pixel,
// coefficients for 1, x, y, x^2, xy, y^2), then every object pixel's height between reference 1
// (0) and reference 2 (1) into dst. False, dst untouched, when a fit yields no coefficients.
bool VYPhaseToHeight(const float* ref1, const float* ref2, const float* object, int w, int h, float* dst);

// Digital holography: the five numbers of the parameter answer. Distances in micrometres (the
// answer gives millimetres).
struct SVYHoloParams {
    float fPixel = 0;       // micrometres
    float fWavelength = 0;  // micrometres
    float fDistance1 = 0;   // the object distance, or the first of a series
    float fDistance2 = 0;   // the last of a series; 0: one reconstruction
    int nFrames = 0;        // slices of a series and depth of the intensity volume
    bool IsSeries() const { return fDistance2 != 0 && nFrames > 1; }
};
// Reads the answer "pixel wavelength distance1 [distance2 frames]" (missing numbers read as 0);
// false for a pixel size or wavelength of 0 or less or a first distance of 0.
bool VYHoloParamsFromText(const wxString& answer, SVYHoloParams* params);
// The distances of a series: distance1 + i (distance2 - distance1) / (frames - 1), in float.
std::vector<float> VYHoloSeriesDistances(const SVYHoloParams& params);

// One reconstruction of the w x h hologram at distance1: the scaled amplitude into intensity and
// the phase into phase, both w x h. Far field: quadrants swapped so that the zero frequency
// lands in the middle, and the brightest 1 % of the intensity clamped. False without memory.
bool VYHoloSingle(const float* holo, int w, int h, const SVYHoloParams& params, bool farField, float* intensity,
                  float* phase);
// A series into the 8-bit volume of w x h x frames (slice i at distance i; a distance of 0
// leaves its slice as it was). progress(i) is asked before slice i; false from it stops the
// series and the function returns false. Bytes are clamped to 0..255.
bool VYHoloSeries(const float* holo, int w, int h, const SVYHoloParams& params, bool farField,
                  unsigned char* volume, const std::function<bool(int)>& progress);

// Batch phase wrapping (BatchMetroPWUnw0), left-to-right (BatchMetroPWUnw1) and quality-guided unwrapping
// (BatchMetroPWUnw2) of one batch-run entry, written as a float file under the run's output path. Shape-only
// entries are passed over. Always true (the run goes on).
bool VYBatchPhaseWork(int id, SVYBatchEntry& entry);

// Batch multi-frequency unwrapping: the answer "n m" (n images per group, amplification m).
bool VYMultiFrequencyParams(const wxString& answer, int* n, int* m);
// The group being collected over a batch run (shapes too, so that a shape-only entry is seen).
// Every n images of one size give the unwrapped phase of the last, written under the output path
// of that last entry. An entry that is not an image, or that the run passed over because it did
// not load, ends the run; so does an image of another size than its group's, with the error
// "Different-sized image skipped.". A last group short of n is dropped.
struct SVYMultiFrequencyRun {
    int n = 8;
    int m = 2;
    int lastIndex = -1;
    std::vector<QOR::CImg2D<float>> group;
    bool Work(SVYBatchEntry& entry);
};

// The twelve mapping coefficients of two reference phases (order-2 fits over the whole image):
// for each plane x^2, y^2, xy, x, y, constant, plane 1 first. False when a fit yields none.
bool VYReferenceCoefficients(const float* ref1, const float* ref2, int w, int h, double coefficients[12]);
// Batch phase mapping of one entry of w x h (others are passed over) into a float file under
// the run's output path. Always true.
bool VYBatchMappingWork(const double coefficients[12], int w, int h, SVYBatchEntry& entry);

// Batch deflectometry: the first entries of the sets of 2n, while a whole set fits in count.
std::vector<int> VYDeflectSetStarts(int count, int n);
// The file of curvature type (0 X, 1 Y, 2 Min, 3 Max, 4 Gauss) of set k in folder:
// "X_k.flt", "Y_k.flt", "Min_k.flt", "Max_k.flt", "Gau_k.flt".
wxString VYDeflectOutputName(const wxString& folder, int type, int k);
enum class EVYDeflectSet { Ok, Short, NoMemory };
// Reads the 2n entries of the set from first through a scratch image (collecting stops at the
// first entry that is not an image or differs in size from the set's first) and computes the
// five curvature images into out: X, Y, Min, Max and Gauss. The batch's selection comes back.
// Short or NoMemory leaves out untouched.
EVYDeflectSet VYDeflectometrySet(QOR::CImgBatch* batch, int first, int n, bool known, float step,
                                 QOR::CImg2D<float> out[5]);
