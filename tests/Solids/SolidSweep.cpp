#include "Solids/SolidSweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include <wx/image.h>

#include "Fabricate/CutFixtures.h"
#include "Foundation/ColorTable.h"
#include "VY/DispToolkitWx.h"

namespace solids {

using namespace QOR;

bool LoadSkimagePhoto(const char* file, int side, CFltImg* out)
{
    // The panels open pictures through the toolkit's image handlers and show them through the
    // colour tables (the painting halftones what is shown).
    static const bool toolkit = [] {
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
    if (side <= 0) {
        out->Swap(full);
        return true;
    }
    const double scale = double(side) / std::max(full.Width(), full.Height());
    const int w = std::max(1, int(std::lround(full.Width() * scale)));
    const int h = std::max(1, int(std::lround(full.Height() * scale)));
    CFltImg small;
    if (!full.Resize(&small, w, h, 1))
        return false;
    out->Swap(small);
    return true;
}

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
            if (LoadSkimagePhoto((std::string(name) + ".png").c_str(), side, &in.photo))
                list.push_back(std::move(in));
        }
        return list;
    }();
    return photos;
}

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
    if (!keep || !*keep)
        return;
    std::string name = what;
    for (char& ch : name)
        if (ch == '/' || ch == ' ' || ch == '@')
            ch = '_';
    std::error_code ec;
    fs::create_directories(fs::path(keep) / name, ec);
    fs::copy(folder, fs::path(keep) / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
}

}  // namespace

bool SaysOpen(const std::vector<std::string>& said)
{
    for (const std::string& s : said)
        if (s.find("is open") != std::string::npos || s.find("not closed") != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> PartFaults(const solid_audit::SAudit& a, EBody body, bool announcedOpen)
{
    std::vector<std::string> faults;
    if (a.triangles == 0) {
        faults.push_back("no triangles");
        return faults;
    }
    const bool touching = body == EBody::Touching;
    const bool joined = touching ? a.nonFinite == 0 && a.unbalanced == 0 : a.Closed();
    if (!joined && !announcedOpen)
        faults.push_back("open without a word");
    // Boxes set side by side may lie face to face; nothing else may.
    if (a.repeatedCorner || a.zeroArea || a.duplicate || (a.opposed && !touching))
        faults.push_back("degenerate or duplicate faces");
    if (joined) {
        if (touching ? !(a.volume > 0) : !a.Outward())
            faults.push_back("faces inward");
        if (body == EBody::One && a.Bodies() != 1)
            faults.push_back(std::to_string(a.Bodies()) + " bodies");
    }
    return faults;
}

void CSweepTally::Judge(const std::string& variant, const std::string& input, const fs::path& folder,
                        const std::vector<std::string>& said, const std::function<EBody(const std::string&)>& body,
                        const std::vector<SKnownFault>& known, std::vector<std::string> faults)
{
    ++cases;
    const std::string what = m_family + " " + variant + " @ " + input;
    std::vector<std::string> found = std::move(faults);
    int written = 0;
    const bool announced = SaysOpen(said);
    for (const std::string& m : said)
        if (m.rfind(kUnwritten, 0) == 0) {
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
        ++written;
        ++parts;
        if (!ReadSTL(file.wstring().c_str(), &tri)) {
            found.push_back(name + ": unreadable");
            continue;
        }
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        for (const std::string& f : PartFaults(a, body(name), announced))
            found.push_back(name + ": " + f + " (" + a.Describe() + ")");
    }
    // The table's inputs are small: running out of memory on them is a fault, not a refusal.
    const auto memory = std::find_if(said.begin(), said.end(), [](const std::string& m) {
        return m.find("Insufficient memory") != std::string::npos;
    });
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
        const std::string v = k.variant;
        const bool prefix = !v.empty() && v.back() == '*';
        const bool variantMatches = prefix ? variant.rfind(v.substr(0, v.size() - 1), 0) == 0 : variant == v;
        if (variantMatches && (std::string(k.input) == "*" || input == k.input) &&
            (k.table == ETable::Both || k.table == table))
            mark = &k;
    }
    if (mark) {
        if (found.empty()) {
            ++failures;
            ADD_FAILURE() << what << ": the known fault \"" << mark->fault
                          << "\" no longer shows; delete its line from the known faults";
        } else {
            ++knownShown;
            Keep(what, folder);
            std::printf("[ known  ] %s: %s (%s)\n", what.c_str(), mark->fault, found.front().c_str());
        }
        return;
    }
    if (!found.empty()) {
        ++failures;
        Keep(what, folder);
        std::ostringstream os;
        for (size_t i = 0; i < found.size() && i < 6; ++i)
            os << "\n  " << found[i];
        if (found.size() > 6)
            os << "\n  ... " << found.size() - 6 << " more";
        for (const std::string& s : said)
            os << "\n  said: " << s;
        ADD_FAILURE() << what << os.str();
    }
}

CSweepTally::~CSweepTally()
{
    std::printf("[ Solids ] %s: %d cases, %d parts audited, %d failures, %d known, %d refused, %d unwritten\n",
                m_family.c_str(), cases, parts, failures, knownShown, refused, unwritten);
    std::fflush(stdout);
}

}  // namespace solids
