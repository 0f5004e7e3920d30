// The developer commands of the VY window: rectangle packing with remnant bins, the
// triangulation of a region shape, ring files and the infrared-to-colour merge. No menu offers
// them; they are reached by their command ids.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "Foundation/ColorTable.h"
#include "Geom2D/Triangulate.h"
#include "Image/ImgHistogram.h"
#include "Pack/PackRc.h"
#include "Segment/Homography.h"
#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

using QOR::CPt2D;
using QOR::CRect;

namespace {

const char* const kShapeWildcard = "Shape file (*.shp)|*.shp|All files (*)|*";
const char* const kRingWildcard = "Ring data (*.rg)|*.rg|All files (*)|*";

// The preset map from colour-image positions to infrared-image positions.
const double kMergeHomography[9] = {-0.563652,   0.0305192,   27.0445,  0.0095745, -0.528675,
                                    -14.1023,    8.12936e-05, 0.000127481, -1.54687};

// n with leading zeros to as many digits as the smallest power of 10 above count (at least 10) has
// zeros.
wxString Numbered(int n, int count)
{
    // The width equals the digit count of count: 9 gives one digit, 10 gives two, so item 3 of 12
    // becomes 03. The power is a long long because multiplying by 10 could overflow an int for a
    // large count.
    int digits = 1;
    for (long long p = 10; p <= count; p *= 10)
        ++digits;
    return wxString::Format("%0*d", digits, n);
}

}  // namespace

// Packs 500 random rectangles into sheets of 400 x 250, optionally using free areas from earlier
// runs, then writes one shape file per sheet and one per remnant and lists them in the batch. The
// remnants vector is both input to the packer and, at the end, the output of GetRemnantBin.
void CVYFrame::OnDevPacking(wxCommandEvent&)
{
    std::vector<QOR::SReBin> remnants;
    const wxArrayString sources =
        VYGetFiles("Select remnant bin", wxEmptyString, kShapeWildcard, wxFD_OPEN | wxFD_MULTIPLE, this);
    for (const wxString& path : sources) {
        QOR::CFltImg image;
        QOR::CDispMgr mgr;
        // A file that cannot be read is skipped, and the others still count. Cancelling the dialog
        // simply means packing without remnants.
        if (!QOR::OpenSHP(path.wc_str(), &image, &mgr, false, nullptr))
            continue;
        QOR::SReBin bin;
        bin.bin = -1;
        // Only rectangles are taken as free areas. The remnant files written below also hold the
        // outline as a ring, which this cast passes over when they are read back.
        for (int i = 0; i < mgr.GetCount(); ++i)
            if (auto* rect = dynamic_cast<QOR::CRectDisp*>(mgr.GetPtr(i))) {
                CRect<int> r;
                rect->GetRect(&r);
                bin.rects.push_back(r);
            }
        if (!bin.rects.empty())
            remnants.push_back(bin);
    }
    const long seed = VYGetNumber("Enter seeding number.", "Seed", "Seed", 1, 1, 100, this);
    // The prompt accepts 1 to 100, so a negative number can only mean that it was cancelled.
    if (seed < 0)
        return;
    // A generator of our own, so a seed gives the same sizes on every platform.
    std::minstd_rand random(static_cast<unsigned>(seed));
    const int count = 500;
    std::vector<QOR::CSize2D<int>> sizes(count);
    for (QOR::CSize2D<int>& size : sizes) {
        // Both sides fall in 5 .. 64. Width and height are drawn in separate statements, which
        // fixes the order of the draws and so the sizes belonging to a seed.
        size.width = static_cast<int>(random() % 60) + 5;
        size.height = static_cast<int>(random() % 60) + 5;
    }
    QOR::CPackRc packer;
    const auto start = std::chrono::steady_clock::now();
    packer.Pack(QOR::ePackInput, 400, 250, true, 0, 0, sizes.data(), count, &remnants);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << "Time: " << ms << " ms, " << count << " items, usage: " << packer.GetUsage() << "\n";

    std::vector<CPt2D<int>> binOf, positions;
    std::vector<bool> rotated;
    // The three lists run in parallel, one entry per placed item: binOf holds the item's index
    // into sizes in x and its bin number in y.
    packer.GetPackedInfo(&binOf, &positions, &rotated);
    if (binOf.empty())
        return;
    const wxArrayString answer =
        VYGetFiles(wxGetTranslation("Enter group name"), "Bin.shp", kShapeWildcard, wxFD_SAVE, this);
    if (answer.empty() || answer[0].empty())
        return;
    // The chosen file itself is not written; it supplies the folder, group name and extension.
    // Bin.shp with 12 sheets leads to Bin_01.shp to Bin_12.shp, and remnants are named ReBin_Bin_
    // plus their number.
    const wxFileName chosen(answer[0]);
    const wxString group = chosen.GetName();
    const wxString ext = chosen.HasExt() ? chosen.GetExt() : wxString("shp");
    auto pathOf = [&](const wxString& name) { return wxFileName(chosen.GetPath(), name, ext).GetFullPath(); };

    std::vector<QOR::CDispMgr> bins(static_cast<size_t>(std::max(packer.GetNumBin(), 0)));
    for (size_t k = 0; k < binOf.size(); ++k) {
        const int item = binOf[k].x, bin = binOf[k].y;
        // A copy, so that swapping the sides of a rotated item leaves the list of sizes unchanged.
        QOR::CSize2D<int> size = sizes[static_cast<size_t>(item)];
        if (rotated[k])
            std::swap(size.width, size.height);
        // Looked up anew for each item, because emplace_back may move the managers and invalidate
        // earlier pointers. An item whose bin number lies outside the list gets a newly appended
        // sheet.
        QOR::CDispMgr* mgr = nullptr;
        if (bin >= 0 && bin < static_cast<int>(bins.size())) {
            mgr = &bins[static_cast<size_t>(bin)];
        } else {
            bins.emplace_back();
            mgr = &bins.back();
        }
        // The index runs through 1 .. 255 and then repeats, so entry 0 of the table is not used.
        const QOR::SColor colour = QOR::SColorTable::ppCT[13][(k % 255) + 1];
        const int added = mgr->AddRect(CRect<int>(positions[k].x, positions[k].y, positions[k].x + size.width,
                                                  positions[k].y + size.height),
                                       colour, true);
        mgr->GetPtr(added)->SetColor(QOR::SColor(0, 0, 0));
        mgr->GetPtr(added)->SetSolidBK(true);
    }
    // The window's batch and image are given up only now, after the last prompt, so a cancelled
    // run leaves them in place.
    m_ImgBatch.Clear(-1);
    m_FltImg.Free();
    const int binCount = static_cast<int>(bins.size());
    for (int t = 0; t < binCount; ++t) {
        bins[static_cast<size_t>(t)].SetCanvSize(400, 250);
        const wxString path = pathOf(group + "_" + Numbered(t + 1, binCount));
        if (!QOR::SaveSHP(path.wc_str(), &bins[static_cast<size_t>(t)]))
            wxLogError("%s", wxGetTranslation("Failed to save: ") + path);
        m_ImgBatch.Add(path);
    }
    // The remnant files carry the group name, so runs into one folder keep each other's files.
    const int remnantCount = packer.GetRemnantBin(0.1, &remnants);
    for (int r = 0; r < remnantCount; ++r) {
        const QOR::SReBin& remnant = remnants[static_cast<size_t>(r)];
        QOR::CDispMgr mgr;
        // The outline comes from the packer and the free rectangles go on top; it is those
        // rectangles that a later run picks up as remnant space.
        mgr.AddRing(remnant.outline, QOR::SColor(0, 0, 0), false);
        for (const CRect<int>& free : remnant.rects)
            mgr.AddRect(free, QOR::SColor(0, 200, 0), false);
        mgr.SetCanvSize(400, 250);
        const wxString path = pathOf("ReBin_" + group + "_" + Numbered(r + 1, remnantCount));
        if (!QOR::SaveSHP(path.wc_str(), &mgr))
            wxLogError("%s", wxGetTranslation("Failed to save: ") + path);
        m_ImgBatch.Add(path);
    }
    m_ImgBatch.SetSel(0);
    UpdateDisp(true, 2);
}

// Works on the first shape of the window and does nothing unless that is a ring. The triangles are
// added beside the existing shapes, none of which is removed.
void CVYFrame::OnDevTriPoly(wxCommandEvent&)
{
    QOR::CRing2D<double> ring;
    if (!m_DispMgr.GetRing(0, &ring))
        return;
    std::vector<CPt2D<double>> outline;
    std::vector<CPt2D<int>> joints;
    // The triangulation takes a single point list, so the rims of the ring are first combined into
    // one outline. The joints are required by the call but not used afterwards.
    ring.CombineRim(&outline, &joints);
    if (outline.empty())
        return;
    std::vector<CPt2D<double>> triangles;
    QOR::TriangulatePolygon<double>(outline.data(), static_cast<int>(outline.size()), &triangles);
    // Three consecutive points form a triangle. Testing i + 2 against the size, rather than i
    // against the size less 2, avoids unsigned wrap-around when the list is empty.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const QOR::CPoly2D<double> triangle(std::vector<CPt2D<double>>(triangles.begin() + long(i), triangles.begin() + long(i) + 3));
        const int added = m_DispMgr.AddPolygon(triangle, true, QOR::SColor(200, 200, 0), false);
        QOR::CShape* shape = m_DispMgr.GetPtr(added);
        shape->SetSolidBK(true);
        shape->SetBKColor(QOR::SColor(0, 0, 200));
        shape->SetLineWidth(0);
    }
    UpdateDisp(false, 0);
}

void CVYFrame::OnDevOpenRing(wxCommandEvent&)
{
    const wxArrayString answer = VYGetFiles("Open ring", wxEmptyString, kRingWildcard, wxFD_OPEN, this);
    if (answer.empty() || answer[0].empty())
        return;
    QOR::CRing2D<float> ring;
    if (!ring.Open(answer[0].wc_str())) {
        ShellMessageBox("Cannot open ring data.", "Open ring", wxOK | wxICON_ERROR, this);
        return;
    }
    // The old shapes and any pending input go only after the file has been read, so a failed open
    // leaves the window as it was.
    m_Input.Reset();
    m_DispMgr.Clear(-2);
    const CRect<float> box = ring.BoundingRect();
    // The box edges are taken as pixel positions that both belong to the ring, hence the 1: edges
    // 0 and 99 give a width of 100.
    m_DispMgr.SetCanvSize(static_cast<double>(box.right - box.left + 1.0f),
                          static_cast<double>(box.bottom - box.top + 1.0f));
    const int added = m_DispMgr.AddRing(ring, QOR::SColor(200, 0, 0), false);
    m_DispMgr.GetPtr(added)->SetLineWidth(0);
    UpdateDisp(true, 0);
}

void CVYFrame::OnDevSaveRing(wxCommandEvent&)
{
    // The ring is fetched before the dialog, so no file name is asked for when the first shape is
    // not a ring.
    QOR::CRing2D<double> ring;
    if (!m_DispMgr.GetRing(0, &ring))
        return;
    const wxArrayString answer =
        VYGetFiles("Save ring", wxEmptyString, kRingWildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (answer.empty() || answer[0].empty())
        return;
    // Written with 4-byte coordinates: the form Open ring reads.
    QOR::CRing2D<float> single;
    // Narrowing to float keeps about seven significant digits of a coordinate, so a saved and
    // reopened ring can differ slightly from the one on screen.
    auto narrow = [](const std::vector<CPt2D<double>>& rim) {
        std::vector<CPt2D<float>> out;
        out.reserve(rim.size());
        for (const CPt2D<double>& p : rim)
            out.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
        return out;
    };
    single.SetORim(narrow(ring.ORim()));
    for (int i = 0; i < ring.CountIRim(); ++i)
        single.AddIRim(narrow(ring.IRim(i)));
    if (!single.Save(answer[0].wc_str())) {
        wxLogError("%s", wxGetTranslation("Failed to save: ") + answer[0]);
        m_pApp->ShowLogWindow();
    }
}

// Warps the infrared image onto the colour image's pixel grid, colours its warm part from a table
// and opens the result in a new window. Both source windows stay unchanged.
void CVYFrame::OnDevMerge(wxCommandEvent& event)
{
    const wxString prompts[2] = {"IR image", "Color image"};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, false, event.GetId(), &picked) || picked.size() != 2)
        return;
    // The picks come in the order of the prompts, which decides the role of each window.
    CVYFrame* infrared = picked[0];
    CVYFrame* colour = picked[1];
    auto pointsOf = [](const QOR::CDispMgr& mgr) {
        std::vector<CPt2D<double>> points;
        CPt2D<double> p;
        // Shapes that are not points are skipped. The order in the list matters: the first point
        // of one window is paired with the first of the other, and so on.
        for (int i = 0; i < mgr.GetCount(); ++i)
            if (mgr.GetPoint(i, &p))
                points.push_back(p);
        return points;
    };
    const std::vector<CPt2D<double>> a = pointsOf(infrared->m_DispMgr);
    const std::vector<CPt2D<double>> b = pointsOf(colour->m_DispMgr);
    double homography[9];
    // The preset stays in force when the windows hold no points, when their counts differ or when
    // the fit fails. The fit goes to a separate array, so a failed one cannot leave partial values
    // behind.
    std::copy(kMergeHomography, kMergeHomography + 9, homography);
    if (!a.empty() && a.size() == b.size()) {
        double fitted[9];
        if (QOR::CalcHomography(a.data(), b.data(), static_cast<int>(a.size()), fitted))
            std::copy(fitted, fitted + 9, homography);
        for (double v : homography)
            std::cout << v << ' ';
    }
    const int w = colour->m_FltImg.Width(), h = colour->m_FltImg.Height();
    // Given the colour image's size, so that index i means the same pixel in both.
    QOR::CFltImg warped(w, h);
    if (!infrared->m_FltImg.ProjDefm(&warped, homography, true))
        return;
    const QOR::CFltImg& source = infrared->m_FltImg;
    // Computed from the unwarped image, so the areas the warp leaves uncovered have no influence
    // on the threshold.
    const float threshold =
        QOR::ImgThre_IterSel<float>(source.Data(), source.Width(), source.Height(), CRect<int>(0, 0, source.Width(), source.Height()));
    const QOR::SColor* table = QOR::SColorTable::ppCT[11];
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        const float v = warped.Data()[i];
        QOR::SColor c(128, 128, 128);
        // Pixels below the threshold keep the grey. The upper limit is applied before the cast,
        // since converting a float too large for int is undefined; 300 selects entry 255.
        if (v >= threshold)
            c = table[std::clamp(static_cast<int>(std::min(v, 255.0f)), 0, 255)];  // the table has 256 entries
        rgb[i * 3] = c.r;
        rgb[i * 3 + 1] = c.g;
        rgb[i * 3 + 2] = c.b;
    }
    CVYFrame* frame = m_pVYApp->CreateFrame(wxEmptyString, w, h, 0);
    if (!frame)
        return;
    // Copying the colour image first carries over its size and data; the merged colours, three
    // bytes per pixel in r, g, b order, are then set on the copy.
    frame->m_FltImg = colour->m_FltImg;
    frame->m_FltImg.SetTrueColor(rgb.data(), rgb.size());
    frame->UpdateDisp(true, 0);
}
