// The window's development tools, reached only through its event table.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <vector>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>

#include "Figure/NebFile.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Records.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Image/ImgStatistics.h"
#include "Mesh/Fit3D.h"
#include "Mesh/Mesh.h"
#include "Mesh/StlFile.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebDev.h"
#include "Pack/PackCb.h"
#include "Segment/Homography.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

const char kDevStlWildcard[] = "STL file (*.stl)|*.stl;*.STL";
constexpr int kDevTextExportFolder = 24;  // NEB text "Select an exporting folder"
constexpr int kDevPackCount = 300;
constexpr int kDevSphereCount = 3;
constexpr double kDevSphereRadius = 15;
// Vote cells per axis of the sphere search: about one per unit, capped so that a huge model
// cannot overflow the cell count.
constexpr double kDevSphereMaxCells = 1e6;

void DevMessage(const char* text)
{
    ShellMessageBox(text, "Message", wxOK | wxCENTRE, nullptr);
}

std::filesystem::path DevPath(const wxString& path)
{
    return QOR::PathFromWide(path.ToStdWstring());
}

int DevCells(double extent)
{
    // The negated test makes NaN count as empty too. The cap is applied before the cast, since
    // converting a double beyond int's range is undefined; 37.8 gives 37 and 0.5 gives 0.
    if (!(extent > 0))
        return 0;
    return static_cast<int>(std::min(extent, kDevSphereMaxCells));
}

}  // namespace

// ---- plain computations ----

std::vector<CSize3D<int>> PackTestSizes(unsigned seed)
{
    // srand resets the generator of the whole program, not a private one. The same seed repeats
    // the same sizes with one run-time library, but another library may draw others.
    std::srand(seed);
    std::vector<CSize3D<int>> sizes(kDevPackCount);
    for (CSize3D<int>& s : sizes) {
        // Separate statements fix the order of the three draws; the sides run from 5 to 64.
        s.width = std::rand() % 60 + 5;
        s.height = std::rand() % 60 + 5;
        s.depth = std::rand() % 60 + 5;
    }
    return sizes;
}

std::string CuboidFileText(const std::vector<CCube<int>>& cubes)
{
    std::ostringstream out;
    out << "QOR_CUBE\n";
    for (const CCube<int>& c : cubes) {
        out << c.x0 << ' ' << c.y0 << ' ' << c.z0 << '\n';
        out << c.x1 << ' ' << c.y1 << ' ' << c.z1 << '\n';
    }
    return out.str();
}

bool DistanceReport(std::vector<double> d, std::vector<double> q, double threshold, std::string* text)
{
    const size_t n = d.size();
    if (n == 0 || q.size() != n)
        return false;
    // Sorting the lists apart still keeps them paired for distances of 0 or more, because squaring
    // preserves their order: q[i] is then the square of d[i].
    std::sort(d.begin(), d.end());
    std::sort(q.begin(), q.end());
    // The cast truncates: 10 distances give 9, a single one gives 0.
    const size_t l = static_cast<size_t>(0.95 * static_cast<double>(n));
    // With very few distances the nearest 95 % hold none: then every distance counts.
    const size_t m = l > 0 ? l : n;
    double sum = 0, sum2 = 0;
    for (size_t i = 0; i < m; ++i) {
        sum += d[i];
        sum2 += q[i];
    }
    const double stdDev = ImgStdDev(d.data(), static_cast<int>(m), 1, CRect<int>(0, 0, static_cast<int>(m), 1));
    char buffer[512];
    // The printed maximum is d[l], the first distance past the share: with 10 distances the mean
    // covers d[0] to d[8] and the maximum is d[9]. snprintf cuts the text at the buffer's end if
    // the numbers are huge.
    std::snprintf(buffer, sizeof(buffer),
                  "95%% mean distance: %f.\n\nMaximum of 95%% mean distance: %f.\n\nMinimum of 95%% mean distance: "
                  "%f.\n\n95%% standard deviation: %f.\n\n95%% RMS distance: %f.",
                  sum / static_cast<double>(m), d[std::min(l, n - 1)], d[0], stdDev,
                  std::sqrt(sum2 / static_cast<double>(m)));
    *text = buffer;
    if (threshold > 0) {
        // lower_bound needs the sorted d and counts among all n distances, not just the nearest 95
        // %. One equal to the threshold is not below it. The percentage is cut to a whole number:
        // 2 of 3 gives 66.
        const size_t below = static_cast<size_t>(std::lower_bound(d.begin(), d.end(), threshold) - d.begin());
        std::snprintf(buffer, sizeof(buffer), "\n\n%d%% points are less than %f",
                      static_cast<int>(100 * below / n), threshold);
        *text += buffer;
    }
    return true;
}

bool NextClickTarget(int w, int h, const std::function<int()>& random, CPt2D<int>* target)
{
    constexpr int kInset = 10;
    // rand() % (w - 20) needs a side of more than 20 pixels.
    if (w <= 2 * kInset || h <= 2 * kInset)
        return false;
    // With w = 100, target->x = 50 and a random value of 87, x is (87 % 80 + 50 + 10) / 2 = 33.
    // random must not return negative numbers, whose remainder would be negative and could pull
    // the point out of the inset.
    const int x = (random() % (w - 2 * kInset) + target->x + kInset) / 2;
    const int y = (random() % (h - 2 * kInset) + target->y + kInset) / 2;
    *target = CPt2D<int>(x, y);
    return true;
}

void CombineDataLines(const CToken& table, CToken* out)
{
    for (int row = 0; row < table.LineCount(); ++row) {
        bool ok = false;
        const int first = table.ToInt(row, 0, &ok);
        if (ok && first > 0 && table.TokenCount(row) == 11)
            out->AddLine(table.GetTokens(row));
    }
}

// Matrix c belongs to list c in WriteSphereFiles, so the lists of points have to arrive in this
// camera order.
const double kDevCameras[4][12] = {
    {-1505.26, 43.7486, 1309.05, 381352, -348.701, -1548.48, 438.261, 170979, -0.0512112, -0.206007, 0.97721, 342.021},
    {1242.58, -876.946, 1276.31, 556281, 253.528, 1023.59, 1255.51, 238245, -0.121651, -0.362942, 0.923837, 322.422},
    {-1508.46, -83.2888, 1303.03, 625783, -266.551, -1560.89, 385.807, 154235, -0.0524087, -0.237839, 0.96989, 334.148},
    {1428.3, -616.183, 1259.47, 282834, 211.695, 1166.94, 1141.57, 179526, -0.02152, -0.286069, 0.957967, 332.526},
};

bool ReadCameraPoints(const CToken& table, std::vector<CPt2D<double>>* points)
{
    for (int row = 1; row < table.LineCount(); ++row) {
        // Token 0 is passed over and six x, y pairs take tokens 1 to 12, hence 13. On failure the
        // points of earlier lines stay in the list.
        if (table.TokenCount(row) < 13)
            return false;
        for (int k = 0; k < 6; ++k)
            points->emplace_back(table.ToDouble(row, 1 + 2 * k), table.ToDouble(row, 2 + 2 * k));
    }
    return true;
}

std::string SphereFileName(int k, int frames)
{
    // The power must exceed frames: for 10 frames, a power of 10 would turn the last number into
    // 20 and leave "0". With 100 the numbers run from 101 to 110, thus "01" to "10". long long
    // keeps the loop from overflowing near INT_MAX.
    long long power = 10;
    while (power <= frames)
        power *= 10;
    // The number power + 1 + k without its leading 1.
    return "file_" + std::to_string(power + 1 + k).substr(1) + ".txt";
}

bool WriteSphereFiles(const std::vector<std::vector<CPt2D<double>>>& lists, const std::filesystem::path& folder,
                      std::vector<std::filesystem::path>* unwritable)
{
    if (lists.size() < 4)
        return true;
    // A point needs all four cameras, so the shortest list sets the number. ReadCameraPoints adds
    // six points a line, which makes m a multiple of six for lists it filled.
    size_t m = lists[0].size();
    for (size_t c = 1; c < 4; ++c)
        m = std::min(m, lists[c].size());
    const int frames = static_cast<int>(m / 6);
    double cameras[48];
    std::memcpy(cameras, kDevCameras, sizeof(cameras));
    // Each file replaces an old one of its name once its six points are written.
    QOR::CFileReplace file;
    std::filesystem::path current;
    // Must run before current changes, since it reports a failed commit under the name held there.
    auto finish = [&] {
        if (file.IsOpen() && !file.Commit())
            unwritable->push_back(current);
    };
    for (size_t i = 0; i < m; ++i) {
        const CPt2D<double> seen[4] = {lists[0][i], lists[1][i], lists[2][i], lists[3][i]};
        CPt3D<double> p;
        // Triangulating ahead of the file change means that a failure at the first point of a
        // frame starts no file for that frame; a file still open is committed.
        if (!Calc3DFrom2D(cameras, seen, 4, &p)) {
            finish();
            return false;
        }
        if (i % 6 == 0) {
            finish();
            current = folder / SphereFileName(static_cast<int>(i / 6), frames);
            if (file.Begin(QOR::WideFromPath(current).c_str(), "WriteSphereFiles"))
                file.Stream() << "QOR_SPHERE\n";
            else
                unwritable->push_back(current);
        }
        // No file is open when Begin failed; the frame's points are then still triangulated but
        // not written.
        if (file.IsOpen())
            file.Stream() << p.x << ' ' << p.y << ' ' << p.z << '\n' << 3 << '\n';
    }
    // The loop commits a file when the next one starts, so the last one needs its own call.
    finish();
    return true;
}

std::vector<CPt3D<float>> SphereSearchPoints(const std::vector<float>& soup)
{
    std::vector<CPt3D<float>> all;
    all.reserve(soup.size() / 3);
    for (size_t k = 0; k + 2 < soup.size(); k += 3)
        all.emplace_back(soup[k], soup[k + 1], soup[k + 2]);
    // unique removes neighbouring repeats alone, so the sort must come first. An STL repeats a
    // corner for each triangle that meets there, and such copies would give it extra weight in the
    // vote.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    std::vector<CPt3D<float>> kept;
    kept.reserve(all.size() / 10 + 1);
    // Whole tens count: 25 distinct points yield positions 0 and 10, and fewer than ten yield an
    // empty list, for which SearchSpheres15 returns 0.
    for (size_t k = 0; k < all.size() / 10; ++k)
        kept.push_back(all[10 * k]);
    return kept;
}

int SearchSpheres15(const std::vector<CPt3D<float>>& points, CPt3D<double>* centres, double* radii)
{
    if (points.empty())
        return 0;
    CPt3D<float> lo = points[0], hi = points[0];
    for (const CPt3D<float>& p : points) {
        lo = CPt3D<float>(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = CPt3D<float>(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // The extents are taken in double, so the difference of two large floats cannot overflow
    // before DevCells caps it.
    return HoughSphere(points.data(), static_cast<int>(points.size()), lo.x, hi.x, DevCells(double(hi.x) - lo.x), lo.y,
                       hi.y, DevCells(double(hi.y) - lo.y), lo.z, hi.z, DevCells(double(hi.z) - lo.z),
                       kDevSphereRadius, centres, radii, kDevSphereCount);
}

std::string SphereListText(const CPt3D<double>* centres, const double* radii, int n)
{
    std::ostringstream out;
    out << "QOR_SPHERE\n";
    for (int i = 0; i < n; ++i)
        out << centres[i].x << ' ' << centres[i].y << ' ' << centres[i].z << '\n' << radii[i] << '\n';
    return out.str();
}

// ---- the tools ----

// Packs 300 random cuboids into 300 x 200 x 100 bins and writes one cuboid file per bin.
void CNEBFrame::OnDevPackCb(wxCommandEvent&)
{
    const long seed = ShellNumberEntry("Enter seeding number.", "Seed", "Seed", 1, 1, 100, this);
    if (seed < 0)
        return;
    const std::vector<CSize3D<int>> sizes = PackTestSizes(static_cast<unsigned>(seed));
    CPackCb packer;
    wxStopWatch watch;
    packer.Pack(static_cast<EPackSequence>(0), 300, 200, 100, sizes.data(), static_cast<int>(sizes.size()));
    // The time is read before the folder dialog opens, which would otherwise add the user's
    // waiting to it.
    std::printf("Time: %ld ms\n", static_cast<long>(watch.Time()));
    std::fflush(stdout);
    std::vector<std::vector<CCube<int>>> bins;
    packer.GetPackedCb(&bins);
    const wxString folder = ShellDirSelector(m_pNebApp->m_Text[kDevTextExportFolder], this);
    if (folder.empty())
        return;
    for (size_t k = 0; k < bins.size(); ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "Pack_%d.txt", static_cast<int>(k + 1));
        const std::filesystem::path path = DevPath(folder) / name;
        const std::string text = CuboidFileText(bins[k]);
        // The callback's true reports that the text was written. A bin that cannot be saved is
        // logged and the loop goes on with the next.
        if (!QOR::ReplaceFile(QOR::WideFromPath(path).c_str(), "CNEBFrame::OnDevPackCb", [&](std::ostream& out) {
                out << text;
                return true;
            }))
            LogFailure(wxGetTranslation("Failed to save: "), wxString(QOR::WideFromPath(path)));
    }
}

// Distance statistics from the vertices of one STL mesh to the surface of another.
void CNEBFrame::OnDevPtcDist(wxCommandEvent&)
{
    const wxArrayString chosen = ShellFileDialog("Open two STL files", wxEmptyString, "STL file|*.STL|All files (*)|*",
                                                 wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, this);
    if (chosen.empty())
        return;
    if (chosen.size() != 2) {
        DevMessage("Please select two STL files for comparison.");
        return;
    }
    const wxString typed = ShellTextEntry("Input threshold (click cancel to ignore)", "Threshold", "2", this);
    // A cancelled entry leaves -1, for which DistanceReport omits the threshold line, as it does
    // for 0 and other negative numbers.
    double threshold = -1;
    if (!typed.empty()) {
        CToken answer;
        answer.AddLine(typed.utf8_string());
        threshold = answer.ToDouble(0, 0);
    }
    std::vector<float> soupA, soupB;
    CMesh<float> a, b;
    // The tests run left to right, so SetMesh is not reached with fewer than three floats, one
    // vertex. Sizes are counted in floats, not in triangles.
    if (!ReadSTL(chosen[0].ToStdWstring().c_str(), &soupA) || !ReadSTL(chosen[1].ToStdWstring().c_str(), &soupB) ||
        soupA.size() < 3 || soupB.size() < 3 || !a.SetMesh(soupA.data(), static_cast<int>(soupA.size()), nullptr) ||
        !b.SetMesh(soupB.data(), static_cast<int>(soupB.size()), nullptr)) {
        DevMessage("Fail to read STL files.");
        return;
    }
    std::vector<double> d, q;
    // Distances run from the vertices of a to b; swapping the two files generally gives other
    // figures.
    if (a.DistToMesh(b, 1, &d, &q) < 0)
        return;
    std::string report;
    if (!DistanceReport(std::move(d), std::move(q), threshold, &report))
        return;
    DevMessage(report.c_str());
}

// Empties the window and hands it to the canvas's click-reaction test.
void CNEBFrame::OnDevPatRan(wxCommandEvent&)
{
    if (!m_pView || !ConfirmDiscard(true))
        return;
    EndHighlight();
    CloseDlg_Volume();
    m_NebFile.Clear(true);
    SynScene();
    m_NebFile.GetSharedInfo().bAxis = false;
    m_DispMgr.Clear(-1);
    EndCreateShape();
    m_DispMgr.AddText("Press ESC to stop.");
    SetClientSize(600, 500);
    UpdateDisp(0);
    // The test starts last, once the window has been emptied, resized and redrawn.
    m_pView->StartTimerClick();
}

// Joins the data lines of several text files into one.
void CNEBFrame::OnDevCombine(wxCommandEvent&)
{
    const wxArrayString chosen = ShellFileDialog("Combine txt files", wxEmptyString, "TXT  file|*.txt|All files (*)|*",
                                                 wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, this);
    if (chosen.empty())
        return;
    CToken combined;
    for (const wxString& path : chosen) {
        CToken table;
        // Lines pile up in combined in the order of the chosen files; one that does not open adds
        // nothing.
        if (table.Open(path.ToStdWstring().c_str()))
            CombineDataLines(table, &combined);
    }
    const wxArrayString target = ShellFileDialog("Save combined file", GetTitle(), "TXT file (*.txt)|*.txt|All files (*)|*",
                                                 wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (target.empty())
        return;
    if (!combined.Save(target[0].ToStdWstring().c_str()))
        LogFailure(wxGetTranslation("Failed to save: "), target[0]);
}

// Clears the lowest byte of every coordinate of an STL and writes the result.
void CNEBFrame::OnDevTime(wxCommandEvent&)
{
    const wxArrayString chosen = ShellFileDialog("Open STL", wxEmptyString, kDevStlWildcard, wxFD_OPEN, this);
    if (chosen.empty())
        return;
    std::vector<float> soup;
    if (!ReadSTL(chosen[0].ToStdWstring().c_str(), &soup)) {
        DevMessage("Fail to read STL file.");
        return;
    }
    // Works in place, so the save below writes the changed values. Eight of the 23 mantissa bits
    // go: a coordinate between 64 and 128 moves by less than 0.002.
    ClearLowMantissa(soup.data(), soup.size());
    const wxArrayString target = ShellFileDialog("Save STL", "Mask_stack.stl", kDevStlWildcard,
                                                 wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (target.empty())
        return;
    if (!SaveSTL(target[0].ToStdWstring().c_str(), soup.data(), int(soup.size())))
        LogFailure(wxGetTranslation("Failed to save: "), target[0]);
}

// Triangulates the points marked in the pictures of four calibrated cameras into sphere files.
void CNEBFrame::OnDevXML(wxCommandEvent&)
{
    const wxArrayString chosen =
        ShellFileDialog(wxGetTranslation("Open"), wxEmptyString,
                        wxGetTranslation("Text file (*.txt)|*.txt|All files (*)|*"),
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, this);
    if (chosen.empty())
        return;
    std::vector<std::vector<CPt2D<double>>> lists;
    // Files past the fourth are ignored, and position k in the selection decides which camera
    // matrix the file gets.
    for (size_t k = 0; k < chosen.size() && k < 4; ++k) {
        CToken table;
        if (!table.Open(chosen[k].ToStdWstring().c_str()))
            return;
        lists.emplace_back();
        if (!ReadCameraPoints(table, &lists.back())) {
            DevMessage("Error.");
            return;
        }
    }
    const wxString folder = ShellDirSelector(m_pNebApp->m_Text[kDevTextExportFolder], this);
    if (folder.empty())
        return;
    std::vector<std::filesystem::path> unwritable;
    // The result tells about the triangulation alone; files that could not be written come back in
    // unwritable and are logged one by one.
    const bool done = WriteSphereFiles(lists, DevPath(folder), &unwritable);
    for (const std::filesystem::path& path : unwritable)
        LogFailure(wxGetTranslation("Failed to save: "), wxString(QOR::WideFromPath(path)));
    DevMessage(done ? "Done." : "Error.");
}

// Searches an STL's vertices for up to three spheres of radius 15.
void CNEBFrame::OnDevSphere(wxCommandEvent&)
{
    const wxArrayString chosen =
        ShellFileDialog(wxGetTranslation("Open STL mesh"), wxEmptyString,
                        wxGetTranslation("STL file (*.stl)|*.stl|All files (*)|*"), wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        this);
    if (chosen.empty())
        return;
    std::vector<float> soup;
    if (!ReadSTL(chosen[0].ToStdWstring().c_str(), &soup) || soup.size() < 3) {
        DevMessage("Fail to read STL file.");
        return;
    }
    const std::vector<CPt3D<float>> points = SphereSearchPoints(soup);
    CPt3D<double> centres[kDevSphereCount];
    double radii[kDevSphereCount] = {0, 0, 0};
    wxStopWatch watch;
    // The search stands before the printf because the order in which arguments are evaluated is
    // not fixed: inside the call, the time might be read before the search ran.
    const int found = SearchSpheres15(points, centres, radii);
    std::printf("Time: %ld ms\n%s", static_cast<long>(watch.Time()), SphereListText(centres, radii, found).c_str());
    std::fflush(stdout);
    m_pApp->ShowLogWindow();
}
