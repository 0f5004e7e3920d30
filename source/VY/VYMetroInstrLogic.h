#pragma once
// The rules of the instrument commands of the VY window without a window: the speckle
// phase-map series (group averages, consecutive differences, the scatter inside a mask), the
// phase-to-deformation factors, the continuous-recording answer and the visual-hull parameters,
// angles and carving.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "Geom2D/Pt2D.h"
#include "Image/Img2D.h"
#include "Mesh/Cube.h"
#include "Shape/ImgBatch.h"

class CVYFrame;
struct SAcqInfo;

// ---------------------------------------------------------------- speckle phase-map series

// Nanometres of displacement per radian for a 532 nm laser, and the same over ten maps (the
// mean of a sum of ten).
inline constexpr float kVYNmPerRadian = 42.335217f;
inline constexpr float kVYNmPerRadianOfTen = 4.2335215f;

// The filtered phase difference of map against ref (both w x h wrapped phases): the difference,
// its sine and cosine each smoothed three times with a 3 x 3 mean, their angle and its
// quality-guided unwrapping into *unwrapped. False, output untouched, for empty or unequal sizes.
bool VYSeriesPhaseDifference(const QOR::CImg2D<float>& ref, const QOR::CImg2D<float>& map,
                             QOR::CImg2D<float>* unwrapped);

// The wrapped phase of the phase-map set starting at entry first of batch; false when none can
// be made (the command's dialog has then said why).
using FVYSeriesPhase = std::function<bool(QOR::CImgBatch* batch, int first, QOR::CImg2D<float>* phase)>;
// The progress at a value; false when the user aborted.
using FVYSeriesProgress = std::function<bool(int value)>;

enum class EVYSeriesEnd { Done, Aborted, PhaseFailed };

// What a series run did: how it ended, the files written and those that could not be written.
struct SVYSeriesRun {
    EVYSeriesEnd end = EVYSeriesEnd::Done;
    std::vector<wxString> written;
    std::vector<wxString> failed;
};

// Average 10 phase maps: the reference from the first set of before, then every set of after
// (steps images each) as a filtered difference against it, summed in groups of ten; a complete
// group is scaled to nanometres and written as folder/Group_k.flt (k from 1). Every map must be
// w x h, else the run ends with PhaseFailed (groups written so far stay).
SVYSeriesRun VYAveragePhaseMaps(QOR::CImgBatch* before, QOR::CImgBatch* after, int w, int h, int steps,
                                const wxString& folder, const FVYSeriesPhase& phase,
                                const FVYSeriesProgress& progress);

// Subtract phase maps: the filtered difference of every set of batch against the one before it,
// in nanometres, written as folder/UWP_k.flt (k from 1 for maps 1 minus 0). Every map must be
// w x h, else the run ends with PhaseFailed.
SVYSeriesRun VYSubtractPhaseMaps(QOR::CImgBatch* batch, int w, int h, int steps, const wxString& folder,
                                 const FVYSeriesPhase& phase, const FVYSeriesProgress& progress);

// The number of mask values above 0.
size_t VYMaskCount(const float* mask, size_t n);
// The scatter of img inside the mask (pixels whose mask value is above 0; count of them given):
// mean and root mean square deviation from it, in single-precision sums. False when count is 0.
bool VYMaskRMS(const float* img, const float* mask, size_t n, size_t count, float* rms);

// One line of a run for the log window; error lines bring the window up.
struct SVYLogLine {
    bool error = false;
    wxString text;
};

// RMS error over a batch: each entry read aside (the batch selection comes back where it was);
// an image of the mask's size gives "RMS i: value", another size the error line
// "Different-sized image skipped.", an unreadable entry nothing. With two values or more the
// closing "StdDev: value" is their sample standard deviation. An empty mask evaluates nothing
// and logs why. progress is told the entry and its file name; false aborts.
struct SVYRMSRun {
    std::vector<float> values;
    std::vector<SVYLogLine> log;
    bool aborted = false;
};
SVYRMSRun VYSeriesRMS(QOR::CImgBatch* batch, const float* mask, int mw, int mh,
                      const std::function<bool(int index, const wxString& name)>& progress);

// ---------------------------------------------------------------- instrument menu

// Where the instrument commands that hand over send their event: OvrinForward1, OvrinForward2 and
// OvrinForward3 to the acquisition stepped by the serial piezo driver (MetroAcqPiezoBJ), OvrinForward4 to
// image correlation (MetroDIC); 0 for any other id.
int VYOvrinForwardId(int id);

enum class EVYPtoD { Ok, Cancelled, WrongRange };

// The factor of phase to deformation OvrinPtoD1 (angle), OvrinPtoD2 (none) and OvrinPtoD3 (angle and shearing
// distance) from the answer of its prompt (ignored by OvrinPtoD2). Cancelled for an empty answer;
// WrongRange when the angle (or the distance) is not above 0.
EVYPtoD VYPhaseToDeformationFactor(int id, const std::wstring& answer, float* k);
// Multiplies every value by k in single precision.
void VYScaleFloats(float* values, size_t n, float k);

// The continuous-recording answer "steps start increment repeats lag".
struct SVYConRecord {
    int steps = 0;
    float start = 0;
    float increment = 0;
    int repeats = 0;
    float lagSeconds = 0;
};
// The longest pause between two repeats: one day.
inline constexpr float kVYConRecordMaxLag = 86400.0f;
// False for repeats <= 0, steps < 2, a negative start voltage or a lag outside 0 .. one day
// (the lag is kept in milliseconds in an int).
bool VYConRecordParse(const std::wstring& answer, SVYConRecord* out);
// Fills the acquisition record for recording into path's folder under its name and extension,
// on frame's camera; the kind (5, the piezo behind Quill) last.
void VYConRecordFill(const SVYConRecord& p, const wxString& path, CVYFrame* frame, SAcqInfo* info);

// ---------------------------------------------------------------- visual hull

// The most projection rows (angles) the projection commands make.
inline constexpr int kVYHullMaxRows = 3600;
// The rows of a projection over half a turn at step degrees: int(180 / step + 0.5). False for a
// step not above 0 or a count outside 1 .. kVYHullMaxRows.
bool VYHullRows(double stepDegrees, int* rows);
// The back-projection angles are the CT reconstruction's: VYCTAngles (VY/VYToolGeom.h).

// Threshold, direction and a third value (step or start angle) of the projection prompts.
struct SVYHullParams {
    float threshold = 0;
    int direction = 0;
    double value = 0;
};
SVYHullParams VYHullParse(const std::wstring& answer);

// Float image into a projection of wp bins (the larger side) by rows rows, or back from a
// projection of w bins by n rows into w x w. Object pixels: > threshold for direction >= 1,
// < threshold otherwise. Outputs sized here.
void VYHullProject(const float* img, int w, int h, const SVYHullParams& p, int rows, QOR::CImg2D<float>* out);
void VYHullBackproject(const float* proj, int w, int n, const SVYHullParams& p, QOR::CImg2D<float>* out);
// The same on 8-bit slices (value 200; the threshold's low 8 bits).
void VYHullProject8(const unsigned char* slice, int w, int h, const SVYHullParams& p, int rows, unsigned char* out,
                    int wp);
void VYHullBackproject8(const unsigned char* proj, int w, int n, const SVYHullParams& p, unsigned char* out);

// The projective back-projection answer: threshold, direction, the rotation centre's x and z,
// the start angle, the block (left, top, front, right, bottom, back) and its W, H, D samples.
struct SVYCarveParams {
    float threshold = 0;
    int direction = 0;
    QOR::CPt2D<double> axis;
    double startDegrees = 0;
    QOR::CCube<double> box;
    int W = 0;
    int H = 0;
    int D = 0;
};
// False unless the answer has exactly 14 values and W, H and D are above 0.
bool VYCarveParse(const std::wstring& answer, SVYCarveParams* out);
// W x D x H, counted in 64 bits.
int64_t VYCarveVoxels(const SVYCarveParams& p);
// Carves vol (W x D x H, column fastest) with silhouette k of n, seen by the 3 x 4 camera.
void VYCarve(const float* img, int w, int h, unsigned char* vol, const SVYCarveParams& p, const double* camera,
             int k, int n);
// The voxel spacing of the carved volume (x10 of the block's world units per voxel).
void VYCarveSpacing(const SVYCarveParams& p, double* sx, double* sy, double* sz);
