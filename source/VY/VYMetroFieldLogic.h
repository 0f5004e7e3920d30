#pragma once
// The rules of the speckle, deflectometry, line-scan and white-light commands without a window:
// the speckle filter chain, the stacking of a batch's images through a scratch image, the
// line-scan parameters, columns and transposition.
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "Display/FltImg.h"
#include "Image/Img2D.h"
#include "Image/Img3D.h"
#include "Shape/DispMgr.h"
#include "Shape/ImgBatch.h"

// The filtered phase of diff (after minus before, both wrapped phases): its sine and cosine
// smoothed three times each (3 x 3 mean), their angle into *wrapped and that angle's
// quality-guided unwrapping into *unwrapped. diff serves as scratch.
void VYFilteredPhaseDifference(QOR::CImg2D<float>* diff, QOR::CImg2D<float>* wrapped,
                               QOR::CImg2D<float>* unwrapped);

// Speckle processing from the wrapped phases before and after: the difference, its sine and
// cosine smoothed three times each (3 x 3 mean), the filtered wrapped difference, its
// quality-guided unwrapping, fifty 3 x 3 smoothings of that and the wrapped form of the result.
// False, outputs untouched, when the two phases are empty or differ in size.
bool VYSpeckleDifference(const QOR::CImg2D<float>& before, const QOR::CImg2D<float>& after,
                         QOR::CImg2D<float>* wrapped, QOR::CImg2D<float>* unwrapped);

// Appends to stack, from batch entry 0 on, the images of the batch read through a scratch image
// while fewer than limit are stacked (limit < 0: no limit). With *w and *h above 0 only images
// of that size count; otherwise the first loaded image fixes them. Entries that fail to load or
// hold only shapes are skipped. The batch's selection comes back where it was. Returns the
// number stacked; *noMemory tells whether stacking stopped because memory ran out.
int VYStackBatch(QOR::CImgBatch* batch, int limit, int* w, int* h, QOR::CImg3D<float>* stack, bool* noMemory);

// The curvature maps of deflectometry in the order of the choices.
enum { kVYCurvX, kVYCurvY, kVYCurvMin, kVYCurvMax, kVYCurvGauss, kVYCurvCount };
// The shifts i * step of the N frames of one fringe set.
std::vector<float> VYDeflectShifts(int n, float step);
// Deflectometry of the first 2 n stacked frames (w x h each) into five maps of w x h; false when
// the stack holds fewer than 2 n frames.
bool VYDeflectometry(const QOR::CImg3D<float>& stack, int w, int h, int n, float step,
                     QOR::CImg2D<float> maps[kVYCurvCount]);

// The line-scan answer "contrast type half-length index": a missing or unreadable token reads
// as 0; a type of 0 becomes 1.
struct SVYLineScanParams {
    float fContrast = 0;
    int nType = 1;
    int nHalfLength = 0;
    int nIndex = 0;
};
SVYLineScanParams VYLineScanParse(const std::string& answer);
// The column of one w x h image: for every row the sub-pixel column of the chosen edge, 0 where
// the row has none. Appended to values (h values).
void VYLineScanColumn(const float* img, int w, int h, const SVYLineScanParams& p, std::vector<float>* values);
// The m = values.size() / h columns side by side: pixel (k, j) = values[k h + j]. False (out
// untouched) when h < 1 or no column is complete.
bool VYLineScanImage(const std::vector<float>& values, int h, QOR::CImg2D<float>* out);

// White-light scanning: every slice of the float stack truncated toward zero to 16 bits (values
// beyond the 16-bit range clamp to it).
void VYToShortSlice(const float* src, size_t n, short* dst);

// Image correlation: the subset size max(7, trunc(sqrt(w h) / 100)).
int VYDICSubsetSize(int w, int h);
// The five maps of the correlation, in the order of their files.
extern const char* const kVYDICMapNames[5];
// Correlates image 2 with image 1 inside the mask (one size, else false) on a 10-pixel grid and
// writes, for every map N into folder: N + suffix + ".flt" (the map resampled to the image
// size), ".jpg" (the map in colour over image 2's picture inside the mask) and ".shp" (the unit
// text and colour bar over that picture). target and shapes receive the last map; the shape
// files written are appended to shapeFiles (a file that fails is logged and left out). False,
// with nothing written, when the sizes differ or the correlation fails. The displacements lead
// from image 2 back to image 1 (image 2 moved right by 0.4 pixel reads DispX = -0.4; image 2
// stretched reads a negative Dxx), as the correlation routine defines them.
bool VYDICRun(const QOR::CFltImg& img1, QOR::CFltImg& img2, const QOR::CFltImg& mask, const wxString& folder,
              const wxString& suffix, QOR::CFltImg* target, QOR::CDispMgr* shapes,
              std::vector<wxString>* shapeFiles);

// Batch image correlation: the file suffix of entry i (from 1) correlated with the first entry,
// "_1_<i + 1>", or with the entry before it, "_<i>_<i + 1>".
wxString VYDICPairSuffix(bool eachPair, int i);
// What the batch image correlation asks of its window.
struct SVYDICBatchHooks {
    // Once the reference has loaded: opens the result window; false ends the run.
    std::function<bool()> open;
    // Before entry index loads, with its file name; false aborts.
    std::function<bool(int index, const wxString& name)> progress;
    // Correlates current with reference and writes the maps named with suffix.
    std::function<bool(QOR::CFltImg& reference, QOR::CFltImg& current, const wxString& suffix)> correlate;
    // Entry index did not load as an image of the mask's size and was passed over.
    std::function<void(int index)> skipped;
};
enum class EVYDICBatch { Done, Aborted, ReferenceMismatch, NoWindow };
// Reads entry 0 through a scratch image as the reference (ReferenceMismatch, before anything is
// opened, when it is not an image of w x h), opens the result window, then correlates every
// further entry of w x h with the reference; the others are passed over. With eachPair every
// entry read, whether its correlation succeeded or not, becomes the reference of the next one.
// The batch's selection comes back where it was.
EVYDICBatch VYDICBatch(QOR::CImgBatch* batch, int w, int h, bool eachPair, const SVYDICBatchHooks& hooks);
