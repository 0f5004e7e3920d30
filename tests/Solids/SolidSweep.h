#pragma once
// The sweep of the generators that write printable solids: the inputs every family shares (real
// photos, meshes), the choice of table, the exact audit of every written part and the marks of
// the faults known to be open.
//
// The small table runs by default (CI, also under the sanitizers); WEXLO_SOLIDS=large selects
// the large one (scripts/solids-sweep.sh). Every family's test ends with one line
// "[ Solids ] <family>: <n> cases, <n> parts audited, <n> failures, <n> known, <n> refused,
// <n> unwritten, <n> sheet parts" (unwritten: parts a generator named as not closed and left
// out; sheet parts: the parts of cut sheets checked for overlaps).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Display/FltImg.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/StlFile.h"
#include "SolidAudit.h"

namespace solids {

namespace fs = std::filesystem;

inline bool LargeTable()
{
    const char* v = std::getenv("WEXLO_SOLIDS");
    return v && std::string(v) == "large";
}

// ---- inputs ----

// A photo of python3-skimage's data folder as the panels open it, downscaled (linear, area
// average) so that its long side is side pixels, or at full size for side 0; false when the file
// is missing or unreadable.
bool LoadSkimagePhoto(const char* file, int side, QOR::CFltImg* out);

struct SPhotoInput {
    std::string name;
    QOR::CFltImg photo;
};
// camera (grey, fine detail) and horse (a silhouette with thin legs); the large table adds
// coins and the colour astronaut, and takes every photo at a larger size. Empty without the
// skimage pictures.
const std::vector<SPhotoInput>& Photos();
// The photo of that name (null when not loaded).
const QOR::CFltImg* PhotoNamed(const std::string& name);

struct SMeshInput {
    std::string name;
    std::vector<float> tri;
};
// A UV sphere at two sizes and a torus (not convex); the large table adds a block with a deep
// notch.
const std::vector<SMeshInput>& Meshes();

// ---- the audit ----

// What a written part must be.
enum class EBody {
    One,       // one closed outward shell
    Several,   // closed outward shells, any number (dowels, pieces spread out on the bed)
    Touching,  // boxes that the method sets side by side: every edge as often each way, outward
};

// A fault that is known and not mended yet: the case it shows in (the variant, or a variant's
// start followed by "*"; the input, or "*" for every input), what is wrong, and the table it was
// seen in. The lead deletes the line once the mend has merged; a marked case of the table being
// run that passes fails, so a stale mark cannot stay.
enum class ETable { Both, Small, Large };
struct SKnownFault {
    const char* variant;
    const char* input;
    const char* fault;
    ETable table = ETable::Both;
};

// The tally of one family, printed when it ends.
class CSweepTally {
public:
    explicit CSweepTally(std::string family) : m_family(std::move(family)) {}
    ~CSweepTally();
    CSweepTally(const CSweepTally&) = delete;
    CSweepTally& operator=(const CSweepTally&) = delete;

    // Audits every STL file under folder (files whose name contains "AllInOne" are the parts
    // again, put together, and are skipped). said: what the generator told the user; a part that
    // is not closed passes only when a message says the solid is open. A run that wrote nothing
    // must have said why (refused). body: the rule of a file by its path relative to folder.
    // faults: what the family's own checks of the case found, judged with the parts' faults.
    // sheetParts: the parts the case's cut sheets hold (SheetFaults), written as well.
    void Judge(const std::string& variant, const std::string& input, const fs::path& folder,
               const std::vector<std::string>& said, const std::function<EBody(const std::string&)>& body,
               const std::vector<SKnownFault>& known, std::vector<std::string> faults = {}, int sheetParts = 0);

    const std::string& Family() const { return m_family; }

    int cases = 0, parts = 0, failures = 0, knownShown = 0, refused = 0, unwritten = 0, sheetParts = 0;

private:
    std::string m_family;
};

// The faults of one audited part against its rule; empty when it passes.
std::vector<std::string> PartFaults(const solid_audit::SAudit& a, EBody body, bool announcedOpen);

// True when a message says that a solid was left open (the generators' own wording: "the solid
// is open there", "are not closed").
bool SaysOpen(const std::vector<std::string>& said);

// The faults of the cut sheets an export wrote under folder (every "Sheet_*.shp" of a folder
// ending "_Cut_SHP", with its drawing "Sheet_*.dxf" beside in "_Cut_DXF"): two parts whose
// material overlaps, a part beyond the sheet of W x H (but for the parts named oversize, which
// have sheets of their own), a drawing without every outline and hole of its sheet's parts, fewer
// or more parts on the sheets than the preview made, and a part of the preview (expected: the
// labels of its parts) on no sheet or on the sheets twice, a part whose rim runs back along
// itself (RimsRunningBack: a cut through material that is to stay) and a part with cut lines
// that bound none of its material (RimsOffMaterial: holes that overlap, a hole beyond the
// outline). *count receives the parts found.
std::vector<std::string> SheetFaults(const fs::path& folder, const std::vector<std::string>& expected,
                                     const std::vector<std::string>& oversize, double W, double H, int* count);

// The start of a message naming a part the generator could not close and did not write.
inline constexpr const char* kUnwritten = "not written: ";

}  // namespace solids
