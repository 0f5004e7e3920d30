#pragma once
// The rules of the Batch menu that need no window: the batch run over a scratch image and
// overlay, the output path of an entry, the folder listing of Load folder, the parameters and
// counters of Rename and Delete, the typed conversion of Export > Raw data, the geometry of the
// body commands and the pixel rules of the arithmetic and colour commands.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "Display/FltImg.h"
#include "Geom2D/Pt2D.h"
#include "Image/Img3D.h"
#include "Shape/DispMgr.h"
#include "Shape/ImgBatch.h"

// One entry of a batch run, as the per-entry work sees it: the entry loaded into the run's own
// image and overlay (the window's are never touched), and the run's records of what happened.
struct SVYBatchEntry {
    int index = 0;
    wxString path;        // the entry's full path
    wxString imageName;   // the image file a shape-file entry names, else empty
    int loaded = 0;       // 1 an image, 2 shapes only
    wxString folder;      // the export folder; empty: beside the sources
    QOR::CFltImg* image = nullptr;
    QOR::CDispMgr* mgr = nullptr;
    std::vector<wxString>* errors = nullptr;   // lines for the log window, which then comes up
    std::vector<wxString>* messages = nullptr;  // ordinary log lines
    std::vector<wxString>* written = nullptr;   // every file written, in order

    // The output path (see VYBatchOutputPath); ownName: named after the entry itself.
    wxString OutPath(const wxString& prefix, const wxString& suffix, const wxString& ext, bool ownName) const;
    void Error(const wxString& text) const { errors->push_back(text); }
    void Message(const wxString& text) const { messages->push_back(text); }
    // Records a write: a success is listed as written, a failure logged as "Failed to save: ".
    bool Wrote(bool ok, const wxString& path) const;
};

// What the run did: the entries processed, whether it was aborted or stopped by the work.
struct SVYBatchRun {
    int processed = 0;
    bool aborted = false;
    bool stopped = false;
    std::vector<wxString> errors;
    std::vector<wxString> messages;
    std::vector<wxString> written;
};

// The log lines of entries a walk could not read: for each, "Failed to open: " and its path, then
// the readers' reasons after its file name, each in the user's language where the catalogue has it.
void VYUnreadLines(const std::vector<QOR::SBatchUnread>& unread, std::vector<wxString>* lines);
// Reads the selected entry of batch (CImgBatch::GetFltImg); an entry that cannot be read adds its
// lines (VYUnreadLines) to errors.
int VYReadBatchEntry(const QOR::CImgBatch& batch, QOR::CFltImg* image, QOR::CDispMgr* mgr, wxString* imageName,
                     std::vector<wxString>* errors);

// Progress: told the entry index and its file name before the entry loads; false aborts.
using FVYBatchProgress = std::function<bool(int index, const wxString& name)>;
// Per entry: false stops the run after this entry.
using FVYBatchWork = std::function<bool(SVYBatchEntry& entry)>;

// Walks the batch in order: selects each entry, asks the progress, loads the entry into a
// scratch image and an overlay holding copies of tools' image-bound shapes, skips what cannot be
// read (naming it and the reason among the run's errors) and shape-only entries unless
// shapesToo, and hands the rest to work. The selection is
// restored at the end; the batch is not changed otherwise.
SVYBatchRun VYRunBatch(QOR::CImgBatch* batch, const QOR::CDispMgr& tools, const wxString& folder, bool shapesToo,
                       const FVYBatchProgress& progress, const FVYBatchWork& work);

// The output path of an entry: the folder plus the entry's file name (or the entry's own path
// without a folder); the file name replaced by imageName when that is given; prefix and suffix
// around the base name and the extension replaced by ext (each only when not empty).
wxString VYBatchOutputPath(const wxString& entry, const wxString& folder, const wxString& imageName,
                           const wxString& prefix, const wxString& suffix, const wxString& ext);

// Load folder: the choice texts (English) and the files of folder and its subfolders for a
// choice, hidden ones included. Within a folder the subfolders come first, each folder's names
// sorted; the patterns of a format match without regard to case; links to folders are not
// followed. Choice 0 keeps the readable extensions, the last one everything. The choices up to
// kVYLoadFolderFirstTranslated name formats and are not translated.
constexpr int kVYLoadFolderChoiceCount = 23;
constexpr int kVYLoadFolderFirstTranslated = 15;
extern const char* const kVYLoadFolderChoices[kVYLoadFolderChoiceCount];
std::vector<wxString> VYListFolder(const wxString& folder, int choice);

// Rename: the answer's prefix, start index, digit count and postfix; false ("Wrong
// parameters") for 0 or more than 4 tokens, a prefix or postfix holding a path separator or a
// control character, or more than 9 digits.
struct SVYRename {
    std::string prefix;
    int start = 0;
    int digits = 0;
    std::string postfix;
};
bool VYParseRename(const wxString& answer, SVYRename* out);
// The counter text of entry k: the number k + start with leading zeros to the digit count.
std::string VYRenameNumber(const SVYRename& r, int k);
// Renames the image a renamed shape file names (a plain name beside it, a regular file) to
// newBase with its own extension, never replacing a file, and rewrites the IMAGEFILE line;
// false, with the shape file unchanged, when there is nothing to carry or it cannot be done.
bool VYRenameShapeImage(const wxString& shapePath, const wxString& newBase);

// Delete: false unless the first token is exactly "delete"; first counts from 0, gap >= 1.
bool VYParseDelete(const wxString& answer, int* first, int* gap);

// Export (ids BatchExportBMP .. BatchExport8ByteFloatDbl): the output extension of an id, and the writing of one entry
// (named after the entry itself). Formats of the overlay write nothing for an empty overlay, the
// picture and typed formats nothing for an entry without image data. A plain image entry
// exported as SHP gets a shape file naming its own image, written beside it.
struct SVYExportParams {
    int quality = -1;       // JPEG
    double thickness = 0;   // STL
    int rawType = 0;        // Raw data, 0 .. 7
};
const char* VYExportExtension(int id);
void VYExportEntry(int id, const SVYExportParams& params, SVYBatchEntry& e);

// Export > Raw data: the image converted to element type `type` (0 u8 .. 7 double, the order of
// the choice list), integer types truncated toward zero and clamped to the type's range, NaN
// as 0, and written headerless row by row.
bool VYSaveRawAs(const QOR::CFltImg& image, int type, const wchar_t* path);
template <class T>
T VYClampCast(float v);

// Body geometry.
QOR::CPt2D<int> VYInsertAnchor(int alignment, int w, int h, int pw, int ph);
// The size of the rotated image for an angle in whole degrees (any value).
void VYRotateSize(int angle, int w, int h, int* rw, int* rh, int* normalized);

// Arithmetic of two images into a (ids BatchArithTwoBatchesBatch1PlusBatch2 ..
// BatchArithTwoBatchesNormB1PlusJTimesB2 and BatchArithBatchImageBatch1PlusImg2 ..
// BatchArithBatchImageBatch1OverImg2 as ops 0..4 = + - * / norm); false for a quotient whose divisor holds a
// 0 (a is then left partly divided: caller discards).
bool VYPairOp(int op, float* a, const float* b, size_t n);
// Batch with a value or point function (ids BatchArithOneBatchPlusValue, BatchArithOneBatchTimesValue,
// BatchArithOneBatchAbsolute, BatchArithOneBatchSqrt).
void VYValueOp(int id, float* f, size_t n, float v);
// Folding for the reductions (ids BatchArithAveMinMaxAverageOfBatch .. BatchArithAveMinMaxMaximumOfBatch) of p into r.
void VYFoldOp(int id, float* r, const float* p, size_t n);
// Colour to intensity of one pixel.
inline float VYIntensity(unsigned char r, unsigned char g, unsigned char b, float cR, float cG, float cB)
{
    return (cG * float(g) + cR * float(r)) + cB * float(b);
}

// Batch > Report > Statistics: the header line and the line of one image: its name, then width,
// height, minimum, maximum, mean, sample standard deviation (n - 1) and root mean square.
extern const char* const kVYBatchStatHeader;
wxString VYBatchStatLine(const wxString& name, const QOR::CFltImg& image);

// Batch > Filter. The filter size answer: nx, then ny (nx when missing), each 1 to 31; the Mean
// with weight answer: nx and ny (a missing one reads 0), then iterations 1 to 100 (1 when
// missing). False for a value out of range ("Wrong parameters").
bool VYParseFilterSize(const wxString& answer, int* nx, int* ny);
bool VYParseMeanWeiAnswer(const wxString& answer, int* nx, int* ny, int* iterations);
// Mean (BatchFilterMean), median (BatchFilterMedian) or local variance (BatchFilterVariance) of the image's
// float plane in place over nx x ny windows; its colour planes stay. False (nothing done) for another id or
// no image.
bool VYBatchFilterImage(int id, QOR::CFltImg& image, int nx, int ny);
// The weighted mean repeated iterations times, each pass over the previous result; weight holds
// one value per pixel of the image. The image loses its true colour.
bool VYBatchFilterMeanWeighted(QOR::CFltImg& image, const float* weight, int nx, int ny, int iterations);
// Phase smoothing: sine and cosine of every value each smoothed iterations times by a 3 x 3 box
// mean, then atan2(sine, cosine). The image loses its true colour.
bool VYBatchFilterSinCos(QOR::CFltImg& image, int iterations);

// Batch > Morphology (BatchMorphologyDilation dilation, BatchMorphologyErosion erosion, BatchMorphologyOpen
// opening, BatchMorphologyClose closing) of the image's float plane with the five offsets (+-d, 0), (0, +-d)
// and (0, 0); dilation and erosion drop the true colour, opening and closing keep it. False (nothing done)
// for another id or no image.
bool VYBatchMorphImage(int id, QOR::CFltImg& image, int distance);
// Batch > Transform > Inverse FFT: the output path without extension whose base name is cut
// before its last "_" (a name without "_" is kept whole); the suffixes follow it.
wxString VYBatchIfftBase(const wxString& outPath);

// Batch > Convert. Bitmap -> Vector (BatchConvertBmpVecBitmapBinaryImageVector the outlines of the regions
// above threshold, BatchConvertBmpVecBitmapNaturalImageVector the edge lines of a photograph at a level of
// detail 1 to 5): mgr is emptied, then holds one black polygon of line width 0 per outline, a white canvas of
// the image's size. Returns the outline count (0: no file to write).
int VYBatchTraceImage(int id, const QOR::CFltImg& image, float threshold, int level, QOR::CDispMgr& mgr);
// Vector -> Bitmap: the shapes drawn over the image's display picture (or, for an empty image,
// over the canvas colour at the canvas size rounded), the result becoming the image's picture.
// Needs the toolkit's drawing; false when nothing could be drawn.
bool VYBatchDrawShapes(QOR::CFltImg& image, QOR::CDispMgr& mgr);

// Batch > Data. Add noise: fewer than two numbers give a signal-to-noise ratio in decibels,
// otherwise an amplitude and a density, each above 0 (false: the command ends).
struct SVYBatchNoise {
    bool ratioMode = true;
    double ratio = 0;
    double amplitude = 0;
    double density = 0;
};
bool VYParseNoiseAnswer(const wxString& answer, SVYBatchNoise* noise);
// Threshold: exactly two numbers a band [t1, t2], any other count one threshold t1 (t2 0).
void VYParseThresholdAnswer(const wxString& answer, float* t1, float* t2, bool* band);
// Set mask value: exactly three numbers an RGB colour, otherwise the first number as a value.
struct SVYBatchMaskValue {
    bool colour = false;
    float value = 0;
    int r = 0, g = 0, b = 0;
};
void VYParseMaskValueAnswer(const wxString& answer, SVYBatchMaskValue* value);
// v := (min + max) - v.
bool VYBatchInvert(QOR::CFltImg& image);
// Uniform noise of the amplitude on a share (density) of the pixels, row by row: below density 1
// one draw of NR::ran1 decides, a pixel that gets noise takes a second draw u, v += (u - 0.5) a.
bool VYBatchAddNoise(QOR::CFltImg& image, double amplitude, double density, int& seed);
// 0 or 255: single mode 0 below t1; band mode 255 inside [t1, t2]. Fixed display limits 0, 255.
bool VYBatchThreshold(QOR::CFltImg& image, float t1, float t2, bool band);
// The pixels whose mask value is <= 0 (one mask value per pixel) set to value, or, in the
// picture, to the colour's low 8 bits.
bool VYBatchMaskValue(QOR::CFltImg& image, const float* mask, float value);
bool VYBatchMaskColour(QOR::SDispPicture& picture, const float* mask, int r, int g, int b);

// Batch > Fitting: the plane z = a x + b y + c fitted inside the rectangle (clipped to the
// image), on every pixel outside it, weighted by one weight value per pixel, or through the
// pixels under the vertices (+0.5, cut toward zero; those outside the image dropped); then
// subtracted from the whole image (remove) or written over it. False, image unchanged, when the
// fit fails (fewer than three samples, a singular system).
enum class EVYBatchFitSource { Inner, Outer, Weight, Points };
struct SVYBatchPlaneFit {
    EVYBatchFitSource source = EVYBatchFitSource::Inner;
    QOR::CRect<int> rect;
    std::vector<QOR::CPt2D<double>> vertices;
    bool remove = true;
};
bool VYBatchFitPlaneImage(QOR::CFltImg& image, const SVYBatchPlaneFit& fit, const float* weight);

// Batch > Report > cross-sections: the image appended as the next z slice of the stack when it
// has the stack's size (the first image fixes it). 1 appended, 0 skipped for its size (or no
// image), -1 when the grown stack would need more than limit bytes or cannot be allocated (the
// stack is then unchanged).
int VYBatchStackAppend(QOR::CImg3D<float>& stack, const QOR::CFltImg& image, uint64_t limit);
// The bytes a stack may take: the machine's physical memory, or what VYSetBatchStackLimit set
// (0 returns to the physical memory).
uint64_t VYBatchStackLimit();
void VYSetBatchStackLimit(uint64_t bytes);
