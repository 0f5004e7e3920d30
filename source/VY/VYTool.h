#pragma once
// The rules the Tool and 3D commands of the VY window share, as plain functions tests call
// without a display: the parameter answer, the time text, the result-size limit, the enabling
// rules of the Tool and 3D menus, the pixel rules of the arithmetic commands and the size rules
// of the body commands.
#include <cstdint>
#include <string>

#include <wx/string.h>
#include <wx/translation.h>

#include "Foundation/Token.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "VY/VYLogic.h"

namespace QOR {
class CDispMgr;
}

// The texts of the VY text table the commands use.
inline constexpr int kVYToolTextInputRect = 8;
inline constexpr int kVYToolTextProcessing = 15;
inline constexpr int kVYToolTextWrongParameters = 16;
inline constexpr int kVYToolTextSourceImage = 24;
inline constexpr int kVYToolTextDestinationImage = 25;
inline constexpr int kVYToolTextMotherImage = 26;
inline constexpr int kVYToolTextChildImage = 27;
inline constexpr int kVYToolTextImageToInsert = 30;
inline constexpr int kVYToolText3DBody = 473;  // "&Body" of the 3D menu

// The prompts several Tool and 3D commands share, untranslated (they pass through
// wxGetTranslation where they are shown).
inline constexpr const char* kVYThresholdPrompt =
    wxTRANSLATE("Enter threshold.\n\nExample: 127 (Pixels > 127 are object.)\n");
inline constexpr const char* kVYLabelingPrompt = wxTRANSLATE(
    "Enter threshold, connectivity and optionally\nminimum and maximum object size.\n\nExample 1: 127 0 (Pixels > "
    "127 are object. 4-neighbor labeling)\nExample 2: 2.1 1 (Pixels > 2.1 are object. 8-neighbor "
    "labeling)\nExample 3: -12 7 (Pixels > -12 are object.\nPoints within 7-pixel distance are neighbours.)\n\nExample "
    "4: 90 1 35 (Pixels > 90 are object. 8-neighbor labeling.\nObjects fewer than 35 pixels are "
    "discarded.)\n\nExample 5: 90 1 35 5200 (In addition to Example 4,\nobjects more than 5200 pixels are "
    "discarded.)\n");
inline constexpr const char* kVYFillingPrompt = wxTRANSLATE(
    "Enter filling value, boundary type and connectivity.\n\nExample 1: 127 0 0 (filling value: 127.\n"
    "Pixels = 127 are boundary. 4-neighbor filling)\n\nExample 2: 2.1 -1 1 (filling value: 2.1.\n"
    "Pixels <= 2.1 are boundary. 8-neighbor filling)\n\nExample 3: -12 1 7 (filling value: -12.\n"
    "Pixels >= -12 are boundary.\nRegions within 7-pixel distance are filled.)\n");

// The largest side of an image a command makes.
inline constexpr int64_t kVYMaxResultSide = 65536;

// The answer of a parameter prompt as line 0 of a token table: blanks, commas, semicolons, tabs
// and line ends separate numbers alike; a missing or non-numeric token reads 0.
QOR::CToken VYAnswerTokens(const wxString& answer);

// "Time: %dms" (translated) with the microseconds divided by 1000, truncated.
wxString VYTimeText(long long microseconds);

// Whether a result of width x height may be made: both sides 1 .. kVYMaxResultSide.
bool VYResultSizeAllowed(int64_t width, int64_t height);

// The enabling rule of the Tool menu (ids ToolMenuFirst .. ToolMenuLast) and of the 3D menu (ThreeDMenuFirst
// .. ThreeDMenuLast).
bool VYToolEnabled(int id, const SVYUpdateState& state);
bool VY3DEnabled(int id, const SVYUpdateState& state);

// Two-image arithmetic (ToolArithTwoImagesImg1PlusImg2 .. ToolArithTwoImagesMaxImg1Img2): the result pixel of
// a and b. Min and Max take a where VYArithTakesFirst is true, else b (ties and NaN as the menu describes).
bool VYArithTakesFirst(int id, float a, float b);
float VYArithPixel(int id, float a, float b);
// Merge RGB: 0 for NaN and v < 0, 255 above 255, else int(v + 0.5) in single precision.
unsigned char VYMergeByte(float v);
// sqrt of v >= 0, minus sqrt(-v) for v < 0.
float VYSignedSqrt(float v);

// Fan: the angle in radians from the typed degrees (0 and 360 both a full circle) and the result
// size for radii r < R. False for r <= 0 or R <= r.
bool VYFanSize(double degrees, double r, double R, double* angle, int64_t* width, int64_t* height);

// Unfan from two edge lines on an image of height H: the centre, the fan angle and the result
// size. 0 success, 1 the lines have no single intersection, 2 the size is zero.
int VYUnfanGeometry(const QOR::CLine2D<double>& a, const QOR::CLine2D<double>& b, int H, QOR::CPt2D<double>* centre,
                    double* angle, int64_t* width, int64_t* height);

// Radial distortion: W x H, or W(1 + k) x H(1 + k) when k > 0 and expand is set.
void VYRadialSize(int W, int H, double k, bool expand, int64_t* width, int64_t* height);

// The voxel after "Img + value" and "Img * value" of the 3D menu.
unsigned char VYVoxelAdd(unsigned char p, double v);
unsigned char VYVoxelMul(unsigned char p, double v);

// 3D quarter turns: the angle reduced to 0 .. 359; false for an axis outside 0 .. 2 or an angle
// that is no multiple of 90. size and spacing (x, y, z) are turned in place.
bool VYRotate3DSize(int axis, int* angle, int size[3], double spacing[3]);

// Crop: the shapes of src other than its last (the input rectangle) that do not depend on the
// image and lie within region, edges included, cloned into dst and moved by minus its corner.
void VYCropShapes(const QOR::CDispMgr& src, const QOR::CRect<int>& region, QOR::CDispMgr* dst);

// Add noise, amplitude form: every pixel, in row order, is chosen when density >= 1, else when
// one draw of NR::ran1(seed) is at most density; a chosen pixel gets (r - 0.5) x amplitude of a
// further draw r added, the product converted to float first. False, nothing drawn or written,
// for amplitude or density <= 0, or numbers VYNoiseNumbersUsable refuses.
bool VYNoiseAmplitude(float* img, size_t n, double amplitude, double density, int& seed);
// True when the amplitude form's numbers can be used at all: both finite, the amplitude within
// the float range. Otherwise the prompt says "Wrong parameters" before any window is made.
bool VYNoiseNumbersUsable(double amplitude, double density);

// The marker size of Find local extrema: sqrt(W H / n) / 20 in single precision, limited to
// 0.5 .. 20 (20 when nothing was found).
float VYExtremaMarkerSize(int width, int height, int count);

inline constexpr int kVYToolTextMaskImage = 31;
inline constexpr int kVYToolTextWeightImage = 32;

// The sizes of the filter prompts: "Mean" (mean set) reads width, height and an iteration count
// (1 when fewer than three tokens), the others width and height (the width when only one token
// is given; iterations 1). False when a size lies outside 1 .. 31 or the count outside 1 .. 100.
bool VYFilterSizes(const QOR::CToken& answer, bool mean, int* nx, int* ny, int* iterations);
