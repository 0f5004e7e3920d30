#pragma once
// The rules of the metrology commands without a window: the phase-shifting parameters and the
// stacking of a batch's images into one phase computation.
#include <vector>

#include <wx/string.h>

#include "Image/Img2D.h"
#include "Shape/ImgBatch.h"

// What the phase-shifting dialog hands to its callers.
struct SVYPhaseParams {
    int nSteps = 4;                 // images per phase map, never below 3
    bool bKnownShift = true;        // false: the step is estimated from the images
    float fPhaseStep = 1.5707964f;  // radians; after an unknown-step computation the estimate
    bool bBackground = false;
    bool bModulation = false;
};

enum class EVYPhaseResult { Ok, NotEnoughImages, WrongParameters, NoMemory };

// The dialog's OK: the angle text in degrees (its leading number; none reads as 0) and the
// controls' values; steps of 2 or less become 3.
SVYPhaseParams VYPhaseParamsFromDialog(const wxString& angleText, int steps, bool known, bool background,
                                       bool modulation);
// The range of the steps control: 3 .. entries with a known step, 4 .. 5 otherwise.
void VYPhaseStepsRange(bool known, int entries, int* minSteps, int* maxSteps);
// The angle text box's content for a step in radians: whole degrees, "90" for pi / 2.
wxString VYPhaseAngleText(float step);

// Stacks params->nSteps images of the first counted image's size from batch entry first on
// (entries that fail to load or hold only shapes are skipped) through a scratch image, and
// computes the wrapped phase into out[0] and, when asked, the background into out[1] and the
// modulation into out[2]. The batch's selection comes back where it was. With an unknown step
// a non-zero estimate replaces params->fPhaseStep. A known step set that does not determine
// the phase gives WrongParameters with out[0] empty. *elapsedMs: the computation's time
// without the loading. out is left untouched unless the result is Ok.
EVYPhaseResult VYComputePhase(QOR::CImgBatch* batch, int first, SVYPhaseParams* params,
                              QOR::CImg2D<float>* out, int* elapsedMs);

// Batch phase shifting: the first entries of the groups of n, 0, n, 2n, ... below count (a
// last group may run short; Compute then reports it).
std::vector<int> VYPhaseGroupStarts(int count, int n);
// The wrapped phase, background and modulation files of the group starting at entry: "WP_",
// "BK_" and "MD_" before the entry's base name, extension "flt", in folder or beside the entry.
void VYPhaseOutputNames(const wxString& entry, const wxString& folder, wxString names[3]);

// Phase wrapping: every value v becomes atan2(sin v, cos v).
void VYWrapPhase(const float* src, float* dst, size_t n);
