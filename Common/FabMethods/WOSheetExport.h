#pragma once
// The export of the sheet methods (Contour, Stack, Hash, Plate): every part as a solid STL file,
// the parts nested onto sheets and written as cut drawings (DXF, shape file, SVG) one per sheet
// and all together, and for Stack one assembly drawing per layer. Sheet drawings are in
// millimetres; the part lists are in model units.
#include <functional>
#include <string>
#include <vector>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"
#include "Shape/DispMgr.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgBatch.h"
#include "Shape/Layer.h"

namespace QOR {

// What an export hands back for the panel: the shape files of the sheets for a new VY window
// (the combined drawing first when there is one), what could not be written (folder or file
// paths) and the labels of parts that fit no sheet (each was written on a sheet of its own).
struct SWOExportResult {
    CImgBatch batch;
    std::vector<std::string> failed;
    std::vector<std::string> oversize;
    // Further lines for the closing message (a part that is not a closed solid).
    std::vector<std::string> notes;
    // Parts written without their imprinted number (the imprint would have opened them).
    std::vector<std::string> unimprinted;
    // Sheet parts that fall apart into pieces where their outlines meet (slots that meet, a
    // section pinched to a point): their files hold every piece.
    std::vector<std::string> pieces;
    // Parts written although they are not closed solids (the model is open there).
    std::vector<std::string> open;
    // The user cancelled the export in its progress dialog (a note says so): the files written
    // until then are kept, the rest is not written.
    bool cancelled = false;
};

// The nesting's progress dialog: update(value, maximum) shows a step and returns false when the
// user aborted. May be empty.
struct SWOProgress {
    std::function<bool(int value, int maximum)> update;
};

// A file or folder name made from the model title: path separators, ":" and control
// characters replaced by "-".
std::string WOSafeName(const std::string& title);

// The rims a laser is to cut for a sheet part (mm), as its solid is written: spikes narrower
// than 0.01 mm or a thousandth of the part along its rims dropped, necks as narrow pinched, the
// rims made simple and apart, holes that overlap or nest united and a hole reaching out of the
// outline taking away what it covers (RingCutRegions; several regions where the part falls
// apart, those narrower on average than the spikes left out beside a wider one). Empty when
// nothing of area is left (slots that take the whole plate).
std::vector<CRing2D<float>> WOCutRegions(const CRing2D<float>& part);

// The four layers of every drawing: "0" 255, "PART" 3, "TEXT" 2, "PLATE" 4.
void PrepareLayer(SLayer* layers);

// Creates folder/name unless it exists (default permissions); false, path noted, on failure.
bool MakeWOFolder(const std::wstring& path, SWOExportResult* result);

// One STL file per part in folder/(title + "_STL"): prefix + label + ".stl", the label from
// the identifiers (kind 0 the X identifiers, 1 the sheet identifiers) or the running number
// (kind 2, or when the list is empty); each part extruded flat by the sheet thickness. A part
// written as several pieces is named in result->pieces (prefix + label).
void SaveRingSTL(const SWOSettings& s, const SWOModel& model, const std::wstring& folder, const std::string& title,
                 int kind, const std::vector<CRing2D<float>>& parts, const std::string& prefix,
                 SWOExportResult* result);

// The nesting of the sheet parts (Contour, Stack, Plate): parts are scaled to millimetres in
// place, placed on sheets with labels (and for Plate the neighbours' numbers), mirrored top to
// bottom, and written by SaveSheet; labelPos receives each part's label position in its own
// frame (millimetres).
void SaveSheet_Z(const SWOSettings& s, SWOModel* model, const std::wstring& folder, const std::string& title,
                 std::vector<CRing2D<float>>* parts, std::vector<CPt2D<double>>* labelPos,
                 const SWOProgress& progress, SWOExportResult* result);
// The same for Hash: the parts become the Z sheets followed by the X sheets.
void SaveSheet_XZ(const SWOSettings& s, SWOModel* model, const std::wstring& folder, const std::string& title,
                  std::vector<CRing2D<float>>* parts, std::vector<CPt2D<double>>* labelPos,
                  const SWOProgress& progress, SWOExportResult* result);

// Writes Sheet_N (numbers zero-padded) and, for more than one sheet, AllInOne (the sheets in a
// grid of ceil(sqrt(n)) columns, 1.1 sheet apart; sheet 0 receives every shape) as DXF, shape
// file and SVG; the shape files go to the batch.
void SaveSheet(const std::wstring& folder, const std::string& title, int W, int H, std::vector<CDispMgr>* sheets,
               SWOExportResult* result);

// The numbers of plate a's neighbours beside its shared edges (font size half the label's).
void SaveNeiFidx(const SWOSettings& s, const SWOModel& model, int a, SFontInfo font, const CRing2D<float>& outline,
                 CGroupDisp* group);

// The three assembly folders title + "_Asm_DXF", "_Asm_SHP", "_Asm_SVG".
void CreateAsmFolder(const std::wstring& folder, const std::string& title, std::wstring* paths,
                     SWOExportResult* result);
// One drawing per Stack layer ("Z_" + layer number) of the parts in millimetres at their places.
void SaveAsmStack(const SWOSettings& s, const SWOModel& model, const std::wstring& folder, const std::string& title,
                  const std::vector<CRing2D<float>>& parts, const std::vector<CPt2D<double>>& labelPos,
                  SWOExportResult* result);

// A mesh as OBJ with colours when it has them, else binary STL; path's extension is replaced.
// Returns the path written, empty on failure.
std::wstring SaveOBJSTL(const CMesh<float>& mesh, const std::wstring& path);

// The whole export of a sheet method into folder, in the order the method needs (Plate turns
// its plates flat first and fills m_plateEdges2D). Methods other than 1 to 4 write nothing.
// Plate shows every stage (laying flat, the solids, the nesting, the drawings) on the progress
// and stops where the user cancels; the others show the nesting.
void ExportSheetMethod(const SWOSettings& s, SWOModel* model, const std::wstring& folder, const std::string& title,
                       const SWOProgress& progress, SWOExportResult* result);

// The number text of item i (from 0) of count items: i + 1 padded with zeros to the digits of
// the smallest power of ten above count ("1" .. "9" for 9 items, "01" .. "10" for 10).
std::string WONumberText(int i, int count);

// The label font size of a part of the given area in mm^2: P = trunc(sqrt(area)), 1 below 5,
// else P / 5.
int WOLabelFontSize(double area);

}  // namespace QOR
