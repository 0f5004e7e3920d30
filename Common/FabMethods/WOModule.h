#pragma once
// The Module method: a model too big for the printer cut into modules that fit its volume, with
// connectors on the cut faces and the part numbers imprinted; the preview shows the grid of
// printer volumes over the model.
#include <functional>
#include <string>
#include <vector>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"
#include "FabMethods/WOSheetExport.h"
#include "Image/Img2D.h"

namespace QOR {

class CNebFile;

// The partition results.
enum EWOPartition : int { WOFitsOne = 0, WONeedsCut = 1, WOTooBig = 2 };

// The printer volumes over the model (model units) as one cube (code 11) or cylinder (code 12)
// primitive run of a basic-shape figure; more than 50 000 volumes give WOTooBig and no vertices.
int PartitionByCube(const SWOSettings& s, const SWOModel& model, std::vector<float>* x, std::vector<float>* starts,
                    std::vector<float>* codes);
int PartitionByCylinder(const SWOSettings& s, const SWOModel& model, std::vector<float>* x,
                        std::vector<float>* starts, std::vector<float>* codes);

// The preview: the model (scaled) and the translucent volumes; the result says whether the
// export button is on (WONeedsCut) and which message the canvas shows ("Print in one body.",
// "The model is too big.", or none).
int DrawModule(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report);

// The text raster of an imprinted number: a byte mask (non-zero on the glyphs); false when it
// cannot be made. The program renders with the text shape's GetTextImage (WOModuleTextRaster).
using WOTextRaster = std::function<bool(const std::string& text, CImg2D<char>* out)>;
// The text shape's raster: 12 points, "Arial" (resolved by fontconfig), as the program shows it.
bool WOModuleTextRaster(const std::string& text, CImg2D<char>* out);

// The number width d: the smallest d >= 1 with 10^d >= count + start (numbers on) or 10^d >
// count (numbers off), in 64 bits.
int WOModuleDigits(int64_t count, int64_t start, bool numbers);
// m padded with zeros to d digits.
std::string WOModulePadded(int64_t m, int digits);

// The export: connectors set on the model's mesh, the mesh without its shells of no volume cut
// into modules, every part named, numbered (imprinted when numbers are on) and written in model
// units into folder/(title + "_Print") with "Dowel.stl", the cut sequence into folder/(title +
// "_Sequence.txt"); the document becomes the coloured assembly of the parts that are not tiny.
// The notes say when shells were left out and name the parts no cut could bring into the
// printer's volume. raster may be empty (no imprint). Returns the number of parts.
int SaveModule(const SWOSettings& s, SWOModel* model, CNebFile* doc, const std::wstring& folder,
               const std::string& title, const WOTextRaster& raster, SWOExportResult* result);

}  // namespace QOR
