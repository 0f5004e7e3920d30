/*
 * Supplies the pictures and meshes that the solid sweeps run over and judges what a generator
 * wrote for each of them. Photos() and Meshes() build their lists on first use and hand out
 * references to the same lists afterwards. For each case a test passes the output folder, the
 * generator's messages and its own faults to CSweepTally::Judge, which audits the STL files
 * through PartFaults. SheetFaults examines cut sheets separately, and its faults and part count
 * can be passed into Judge. Judge then weighs everything found against the known faults, and the
 * tally's destructor prints the sums.
 */
#include "Solids/SolidSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include <wx/image.h>

#include "Fabricate/CutFixtures.h"
#include "Foundation/ColorTable.h"
#include "Shape/DispMgr.h"
#include "Shape/GroupDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "Shape/TextDisp.h"
#include "VY/DispToolkitWx.h"

namespace solids {

using namespace QOR;

// The picture is opened into a local image and swapped into *out as the last step, so on a false
// return *out is as the caller left it.
bool LoadSkimagePhoto(const char* file, int side, CFltImg* out)
{
    // The panels open pictures through the toolkit's image handlers and show them through the
    // colour tables (the painting halftones what is shown).
    static const bool toolkit = [] {
        // The initializer of a static local runs once, at the first call, so the handlers and
        // tables are set up before the first picture opens and are not registered again for the
        // next.
        SColorTable::Initialize();
        wxInitAllImageHandlers();
        InstallDispToolkit();
        return true;
    }();
    (void)toolkit;
    const fs::path path = fs::path("/usr/lib/python3/dist-packages/skimage/data") / file;
    if (!fs::exists(path))
        return false;
    CFltImg full;
    if (!full.Open(path.wstring().c_str()) || full.IsEmpty())
        return false;
    // Zero or a negative side means full size: the opened image is swapped out without resampling.
    if (side <= 0) {
        out->Swap(full);
        return true;
    }
    // One scale for both directions keeps the proportions: 400 x 300 at side 160 gives 0.4 and so
    // 160 x 120. The scale is not capped at 1, so a picture smaller than side is enlarged.
    const double scale = double(side) / std::max(full.Width(), full.Height());
    // A very narrow picture would round to no pixels: 1000 x 5 at side 48 gives a height of 0.24,
    // which rounds to 0 and is raised to 1.
    const int w = std::max(1, int(std::lround(full.Width() * scale)));
    const int h = std::max(1, int(std::lround(full.Height() * scale)));
    CFltImg small;
    if (!full.Resize(&small, w, h, 1))
        return false;
    out->Swap(small);
    return true;
}

// The table is chosen at the first call, so a later change of WEXLO_SOLIDS does not alter the
// list. The list is not changed after it is built, which keeps references and pointers into it
// valid between tests.
const std::vector<SPhotoInput>& Photos()
{
    static const std::vector<SPhotoInput> photos = [] {
        std::vector<SPhotoInput> list;
        const bool large = LargeTable();
        const int side = large ? 160 : 48;
        std::vector<const char*> names = {"camera", "horse"};
        if (large) {
            names.push_back("coins");
            names.push_back("astronaut");
        }
        for (const char* name : names) {
            SPhotoInput in;
            in.name = name;
            // A picture that cannot be loaded is left out without a failure, so a machine without
            // the pictures runs fewer cases. Callers must cope with a short or empty list.
            if (LoadSkimagePhoto((std::string(name) + ".png").c_str(), side, &in.photo))
                list.push_back(std::move(in));
        }
        return list;
    }();
    return photos;
}

// The pointer leads into the static list of Photos(), so the caller must not free it. Null also
// comes back for a name that is only in the large table while the small one runs.
const CFltImg* PhotoNamed(const std::string& name)
{
    for (const SPhotoInput& in : Photos())
        if (in.name == name)
            return &in.photo;
    return nullptr;
}

const std::vector<SMeshInput>& Meshes()
{
    static const std::vector<SMeshInput> meshes = [] {
        std::vector<SMeshInput> list;
        const bool large = LargeTable();
        // The start of the name carries meaning: the split test takes a mesh whose name begins
        // with "sphere" as convex and then demands one body in each part other than the dowels.
        list.push_back({"sphere r6", MeshFixtures::Sphere(16, 8, 6)});
        list.push_back({"sphere r60", MeshFixtures::Sphere(large ? 48 : 24, large ? 24 : 12, 60)});
        list.push_back({"torus", MeshFixtures::Torus(large ? 48 : 24, large ? 24 : 12, 30, 10)});
        if (large) {
            // A block 60 wide, 30 high and 40 deep with a slot 6 wide cut 24 deep from its top.
            list.push_back({"notch", CutFixtures::Extruded({{0, 0}, {60, 0}, {60, 30}, {33, 30}, {33, 6}, {27, 6},
                                                            {27, 30}, {0, 30}}, 40)});
        }
        return list;
    }();
    return meshes;
}

// ---- the audit ----

namespace {

// With WEXLO_SOLIDS_KEEP naming a folder, the files of every failing case are copied there (one
// sub-folder per case) for a closer look.
void Keep(const std::string& what, const fs::path& folder)
{
    const char* keep = std::getenv("WEXLO_SOLIDS_KEEP");
    // An unset and an empty variable both turn the copying off.
    if (!keep || !*keep)
        return;
    // The case's title becomes a single folder name, as a slash in it would otherwise open a
    // sub-folder: "Split grid claw @ sphere r6" becomes "Split_grid_claw___sphere_r6".
    std::string name = what;
    for (char& ch : name)
        if (ch == '/' || ch == ' ' || ch == '@')
            ch = '_';
    // Errors land in ec and are dropped, so a full or read-only disk cannot change the verdict of
    // a test. Files of an earlier run with the same name are overwritten, others stay in the
    // folder.
    std::error_code ec;
    fs::create_directories(fs::path(keep) / name, ec);
    fs::copy(folder, fs::path(keep) / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
}

}  // namespace

// The messages are not tied to a part: one that matches excuses every open part of its case.
bool SaysOpen(const std::vector<std::string>& said)
{
    for (const std::string& s : said)
        if (s.find("is open") != std::string::npos || s.find("not closed") != std::string::npos)
            return true;
    return false;
}

// An open part that was announced still has its faces checked, but not its direction or number of
// bodies.
std::vector<std::string> PartFaults(const solid_audit::SAudit& a, EBody body, bool announcedOpen)
{
    std::vector<std::string> faults;
    // An empty part gets this one fault and no more, since the remaining checks need faces to
    // judge.
    if (a.triangles == 0) {
        faults.push_back("no triangles");
        return faults;
    }
    const bool touching = body == EBody::Touching;
    // Boxes side by side can have more than two faces meeting at an edge, so for them it is enough
    // that all coordinates are finite and each edge runs as often one way as the other. The other
    // rules ask for Closed().
    const bool joined = touching ? a.nonFinite == 0 && a.unbalanced == 0 : a.Closed();
    if (!joined && !announcedOpen)
        faults.push_back("open without a word");
    // Boxes set side by side may lie face to face; nothing else may.
    if (a.repeatedCorner || a.zeroArea || a.thin || a.duplicate || (a.opposed && !touching))
        faults.push_back("degenerate or duplicate faces");
    // Volume and shells mean something only once the surface is joined, so an open part is not
    // reported a second time here.
    if (joined) {
        // The negated comparison also fails a volume that is not a number, which a plain test for
        // volume <= 0 would let through.
        if (touching ? !(a.volume > 0) : !a.Outward())
            faults.push_back("faces inward");
        // Several and Touching allow any number of bodies; only One counts them.
        if (body == EBody::One && a.Bodies() != 1)
            faults.push_back(std::to_string(a.Bodies()) + " bodies");
    }
    return faults;
}

namespace {

// The closed polylines of three vertices or more a drawing's text holds, as written: the reader
// would join a closing vertex equal to the first and round, so a slit that runs there and back
// and a speck would count one way in the shape file and another in what the reader makes.
size_t SweepDrawnLoops(const fs::path& dxf)
{
    // A DXF text is a run of line pairs, a group code and then its value, and is read that way. A
    // file that does not open yields no pairs and so a count of 0.
    std::ifstream in(dxf);
    std::string code, value;
    size_t loops = 0, vertices = 0;
    bool polyline = false, closed = false, header = false;
    // Settles the polyline being read, if there is one. Clearing the flag makes a second call
    // harmless, so it can run at every new entity and once more after the loop.
    auto end = [&]() {
        if (polyline && closed && vertices >= 3)
            ++loops;
        polyline = false;
    };
    // Codes are often padded on the left, as in "  0", and lines may end in a carriage return;
    // without trimming, the comparisons with "0" and "70" would miss them.
    auto trim = [](std::string* t) {
        while (!t->empty() && (t->back() == '\r' || t->back() == ' '))
            t->pop_back();
        t->erase(0, t->find_first_not_of(' '));
    };
    while (std::getline(in, code) && std::getline(in, value)) {
        trim(&code);
        trim(&value);
        if (code == "0") {
            // Vertices are entities of their own and follow their polyline, so they must not end
            // it. From the first one on, a code 70 holds the vertex's flags, and clearing header
            // keeps it from overwriting the polyline's closed flag.
            if (value == "VERTEX" && polyline) {
                ++vertices;
                header = false;
                continue;
            }
            // Any other entity, the SEQEND after the vertices included, ends the polyline. One
            // flagged 1 with three vertices adds one loop here, one with two vertices adds none.
            end();
            if (value == "POLYLINE") {
                polyline = header = true;
                closed = false;
                vertices = 0;
            }
        } else if (code == "70" && polyline && header) {
            // Bit 1 of the flags marks a closed polyline; other bits may be set beside it, so 1
            // and 9 are closed while 8 is open.
            closed = (std::atoi(value.c_str()) & 1) != 0;
        }
    }
    // A text cut off after its last vertex has no further entity to settle the polyline, so it is
    // done here.
    end();
    return loops;
}

}  // namespace

std::vector<std::string> SheetFaults(const fs::path& folder, const std::vector<std::string>& expected,
                                     const std::vector<std::string>& oversize, double W, double H, int* count)
{
    std::vector<std::string> faults;
    std::vector<fs::path> sheets;
    std::error_code ec;
    // The suffix "_Cut_SHP" has eight characters. Asking for a longer folder name first keeps the
    // start position of the comparison from wrapping below zero, and leaves out a folder named by
    // the suffix alone.
    for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
        const fs::path& p = e.path();
        if (e.is_regular_file() && p.extension() == ".shp" && p.filename().string().rfind("Sheet_", 0) == 0 &&
            p.parent_path().filename().string().size() > 8 &&
            p.parent_path().filename().string().compare(p.parent_path().filename().string().size() - 8, 8, "_Cut_SHP") == 0)
            sheets.push_back(p);
    }
    // Directory order is unspecified; sorting gives the faults the same order on each run.
    std::sort(sheets.begin(), sheets.end());
    size_t found = 0;
    std::vector<std::string> onSheets;
    for (const fs::path& sheet : sheets) {
        const std::string name = sheet.filename().string();
        CDispMgr mgr;
        // The parts of an unreadable sheet are not counted, so they are reported again below as
        // missing from the sheets.
        if (!OpenSHP(sheet.wstring().c_str(), &mgr)) {
            faults.push_back(name + ": unreadable");
            continue;
        }
        // Each group is a part: its outline and holes on the part layer, and its label.
        struct SPlaced {
            std::string label;
            solid_audit::SPart2D rims;
            // The regions drawn: each an outline followed by its holes (the closed polylines of
            // a group together, its first the outline).
            std::vector<solid_audit::SPart2D> regions;
        };
        std::vector<SPlaced> parts;
        auto rimOf = [](const std::vector<CPt2D<double>>& pts) {
            solid_audit::SRim rim;
            for (const CPt2D<double>& p : pts)
                rim.push_back({p.x, p.y});
            return rim;
        };
        for (int i = 0; i < mgr.GetCount(); ++i) {
            const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(mgr.GetPtr(i));
            // Shapes outside a group are no parts and are passed over.
            if (!g)
                continue;
            SPlaced part;
            // An index and not a pointer, because a ring met later may grow the vector and move
            // its elements.
            int polyRegion = -1;
            for (const CShape* m : g->Members()) {
                // The text is tested before the layer, so a label counts on any layer. The first
                // text that is not empty names the part; a part without one goes by an empty
                // label.
                if (const CTextDisp* text = dynamic_cast<const CTextDisp*>(m)) {
                    if (part.label.empty())
                        part.label = text->GetText().utf8_string();
                } else if (m->GetLayer() != 1) {
                    continue;
                } else if (const CRingDisp* ring = dynamic_cast<const CRingDisp*>(m)) {
                    // A ring brings its own holes and so forms a region by itself. Each rim is
                    // stored twice: in rims for checks over the whole part, and in its region for
                    // the check of holes against their outline.
                    part.regions.emplace_back();
                    part.rims.push_back(rimOf(ring->GetRing().ORim()));
                    part.regions.back().push_back(part.rims.back());
                    for (int h = 0; h < ring->GetRing().CountIRim(); ++h) {
                        part.rims.push_back(rimOf(ring->GetRing().IRim(h)));
                        part.regions.back().push_back(part.rims.back());
                    }
                } else if (const CPolyDisp* poly = dynamic_cast<const CPolyDisp*>(m)) {
                    if (poly->IsClosed()) {
                        part.rims.push_back(rimOf(poly->GetPolygon().VtxVec()));
                        // The first closed polyline opens the region and later ones join it as
                        // holes, so the order of the group's members decides which is the outline.
                        if (polyRegion < 0) {
                            polyRegion = int(part.regions.size());
                            part.regions.emplace_back();
                        }
                        part.regions[size_t(polyRegion)].push_back(part.rims.back());
                    }
                }
            }
            parts.push_back(std::move(part));
        }
        found += parts.size();
        for (const SPlaced& p : parts)
            onSheets.push_back(p.label);
        // The drawing holds every outline and hole of the sheet's parts, each a closed polyline
        // (a slit of two points, the section of a fin, is none).
        fs::path dxf = sheet.parent_path().parent_path() /
                       (sheet.parent_path().filename().string().substr(0, sheet.parent_path().filename().string().size() - 3) + "DXF") /
                       sheet.filename();
        // The drawing is found from the sheet's path: "Box_Cut_SHP/Sheet_1.shp" leads to
        // "Box_Cut_DXF/Sheet_1.dxf" beside it.
        dxf.replace_extension(".dxf");
        size_t rims = 0;
        for (const SPlaced& p : parts)
            for (const solid_audit::SRim& rim : p.rims)
                rims += rim.size() >= 3 ? 1 : 0;
        CDispMgr drawing;
        // Opening the drawing only proves that the reader accepts it; the outlines are counted
        // from the text.
        if (!drawing.OpenDXF(dxf.wstring().c_str(), false, false, false, false)) {
            faults.push_back(dxf.filename().string() + ": unreadable");
        } else {
            const size_t loops = SweepDrawnLoops(dxf);
            if (loops != rims)
                faults.push_back(dxf.filename().string() + " holds " + std::to_string(loops) + " closed outlines, " + name +
                                 " " + std::to_string(rims));
        }
        // The slack grows with the sheet, so that rounding of coordinates at its edge does not
        // count: a sheet of 600 x 400 allows 0.0006.
        const double margin = 1e-6 * std::max(W, H);
        for (size_t a = 0; a < parts.size(); ++a) {
            // A rim that runs back along itself cuts a slit where nothing is to go.
            const double slit = solid_audit::RimsRunningBack(parts[a].rims, 1e-3);
            if (slit > 1e-3) {
                std::ostringstream os;
                os << name << ": part " << parts[a].label << " has rims running back along themselves for " << slit
                   << " mm";
                faults.push_back(os.str());
            }
            // A hole's rim inside another hole or beyond the outline: the loops of crossing
            // sections kept apart, one cut through the other's material.
            double stray = 0;
            // Each region is measured by itself, so a rim of one region is not taken for a stray
            // line in another; the lengths are then added up for the part.
            for (const solid_audit::SPart2D& region : parts[a].regions)
                stray += solid_audit::RimsOffMaterial(region, 1e-3);
            if (stray > 1e-3) {
                std::ostringstream os;
                os << name << ": part " << parts[a].label << " has cut lines bounding no material for " << stray
                   << " mm";
                faults.push_back(os.str());
            }
            bool beyond = false;
            for (const solid_audit::SRim& rim : parts[a].rims)
                for (const auto& p : rim)
                    beyond = beyond || p[0] < -margin || p[1] < -margin || p[0] > W + margin || p[1] > H + margin;
            // A part larger than the sheet has a sheet of its own.
            const bool large = std::find(oversize.begin(), oversize.end(), parts[a].label) != oversize.end();
            // An oversize part that is alone on its sheet passes, though its rims reach beyond W x
            // H.
            if (large && parts.size() > 1)
                faults.push_back(name + ": part " + parts[a].label + ", larger than the sheet, shares it");
            else if (beyond && !large)
                faults.push_back(name + ": part " + parts[a].label + " lies beyond the sheet");
            // Starting after a compares each pair once. Parts that merely touch pass, as an
            // overlap up to 0.001 mm^2 is let through.
            for (size_t b = a + 1; b < parts.size(); ++b) {
                const double shared = solid_audit::SharedArea(parts[a].rims, parts[b].rims);
                if (shared > 1e-3) {
                    std::ostringstream os;
                    os << name << ": parts " << parts[a].label << " and " << parts[b].label << " overlap by " << shared
                       << " mm^2";
                    faults.push_back(os.str());
                }
            }
        }
    }
    // The totals alone would miss one part drawn twice in place of another, so the labels are
    // compared below as well.
    if (found != expected.size())
        faults.push_back("the sheets hold " + std::to_string(found) + " parts, the preview made " +
                         std::to_string(expected.size()));
    // Every part of the preview is on a sheet, once: the labels on the sheets are the preview's.
    std::map<std::string, std::pair<int, int>> made;   // label: in the preview, on the sheets
    // With A, A, B expected and A, C on the sheets, A counts (2, 1), B (1, 0) and C (0, 1): A is
    // reported as once instead of twice, B as on no sheet, and C as on the sheets but not in the
    // preview.
    for (const std::string& label : expected)
        ++made[label].first;
    for (const std::string& label : onSheets)
        ++made[label].second;
    for (const auto& [label, n] : made) {
        if (n.second == 0)
            faults.push_back("part " + label + " of the preview is on no sheet");
        else if (n.second != n.first)
            faults.push_back("part " + label + " is on the sheets " + std::to_string(n.second) + " times, in the preview " +
                             std::to_string(n.first));
    }
    *count = int(found);
    return faults;
}

// Collects the faults from the caller, the audit and an empty result into one list, and only then
// decides whether the case passes, is known or fails. Failures are added without stopping the
// test, so the cases after it still run.
void CSweepTally::Judge(const std::string& variant, const std::string& input, const fs::path& folder,
                        const std::vector<std::string>& said, const std::function<EBody(const std::string&)>& body,
                        const std::vector<SKnownFault>& known, std::vector<std::string> faults, int sheetCount)
{
    ++cases;
    sheetParts += sheetCount;
    const std::string what = m_family + " " + variant + " @ " + input;
    std::vector<std::string> found = std::move(faults);
    // Starting from the sheets' parts keeps an export that wrote only sheets from counting as one
    // that wrote nothing.
    int written = sheetCount;
    const bool announced = SaysOpen(said);
    for (const std::string& m : said)
        if (m.rfind(kUnwritten, 0) == 0) {
            // A part left out with a word is counted and printed but is no fault. The path is made
            // relative by its text alone, as no such file need exist.
            ++unwritten;
            const fs::path part = fs::path(m.substr(std::strlen(kUnwritten))).lexically_relative(folder);
            std::printf("[unwritten] %s: %s\n", what.c_str(), part.string().c_str());
        }
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".stl" &&
            e.path().filename().string().find("AllInOne") == std::string::npos)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, folder).string();
        std::vector<float> tri;
        // Counted before reading: an unreadable file was still written, so it is reported as such
        // and not as an empty result.
        ++written;
        ++parts;
        if (!ReadSTL(file.wstring().c_str(), &tri)) {
            found.push_back(name + ": unreadable");
            continue;
        }
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        // The rule is asked for by relative path, which lets one case mix rules: the split test
        // gives "Dowel.stl" Several while its other parts may have to be One.
        for (const std::string& f : PartFaults(a, body(name), announced))
            found.push_back(name + ": " + f + " (" + a.Describe() + ")");
    }
    // The table's inputs are small: running out of memory on them is a fault, not a refusal.
    const auto memory = std::find_if(said.begin(), said.end(), [](const std::string& m) {
        return m.find("Insufficient memory") != std::string::npos;
    });
    // Silence is a fault and so is running out of memory; any other message makes the case a
    // refusal, which does not fail. Messages that name parts as not written count as an
    // explanation too.
    if (written == 0) {
        if (said.empty())
            found.push_back("nothing written and nothing said");
        else if (memory != said.end())
            found.push_back("nothing written: \"" + *memory + "\"");
        else {
            ++refused;
            std::printf("[ refused] %s: %s\n", what.c_str(), said.front().c_str());
        }
    }

    const SKnownFault* mark = nullptr;
    const ETable table = LargeTable() ? ETable::Large : ETable::Small;
    for (const SKnownFault& k : known) {
        // A trailing star matches by the start: "grid*" covers "grid" and "grid claw", while
        // "grid" covers only itself. If several lines match, the last one is used.
        const std::string v = k.variant;
        const bool prefix = !v.empty() && v.back() == '*';
        const bool variantMatches = prefix ? variant.rfind(v.substr(0, v.size() - 1), 0) == 0 : variant == v;
        if (variantMatches && (std::string(k.input) == "*" || input == k.input) &&
            (k.table == ETable::Both || k.table == table))
            mark = &k;
    }
    if (mark) {
        // A marked case without faults fails, and a refused case counts as such, since a refusal
        // adds nothing to found.
        if (found.empty()) {
            ++failures;
            ADD_FAILURE() << what << ": the known fault \"" << mark->fault
                          << "\" no longer shows; delete its line from the known faults";
        } else {
            ++knownShown;
            Keep(what, folder);
            std::printf("[ known  ] %s: %s (%s)\n", what.c_str(), mark->fault, found.front().c_str());
        }
        // The mark covers whatever the case shows, not only the fault it names; the first one
        // found is printed beside it for comparison.
        return;
    }
    if (!found.empty()) {
        ++failures;
        Keep(what, folder);
        std::ostringstream os;
        // Six faults are listed and the rest counted, so nine give six lines and "... 3 more". The
        // generator's messages follow in full.
        for (size_t i = 0; i < found.size() && i < 6; ++i)
            os << "\n  " << found[i];
        if (found.size() > 6)
            os << "\n  ... " << found.size() - 6 << " more";
        for (const std::string& s : said)
            os << "\n  said: " << s;
        ADD_FAILURE() << what << os.str();
    }
}

// Printing from the destructor gives the line even when a fatal assertion leaves the test early.
CSweepTally::~CSweepTally()
{
    std::printf("[ Solids ] %s: %d cases, %d parts audited, %d failures, %d known, %d refused, %d unwritten, %d sheet parts\n",
                m_family.c_str(), cases, parts, failures, knownShown, refused, unwritten, sheetParts);
    // Flushed at once, so the line is not lost in the buffer if a later test brings the process
    // down.
    std::fflush(stdout);
}

}  // namespace solids
