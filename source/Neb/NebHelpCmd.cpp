// The Help menu's mask-strap stacker: copies of a flat strap stacked with a gap, optionally
// joined by a thin tube, shown in the window and written as one STL file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Token.h"
#include "Geom2D/Ring2D.h"
#include "MenuTable.h"
#include "Mesh/Cube.h"
#include "Mesh/Mesh.h"
#include "Mesh/Planar.h"
#include "Mesh/PolyFace.h"
#include "Mesh/StlFile.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebHelp.h"
#include "Segment/LabelPlace.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

constexpr int kStrapTubeFacets = 72;
constexpr int kStrapHelpText = 285;  // "Rozod arar urara"

// Describes a figure of xCount x values plus one y and one z value, four bytes each: 9 floats give
// 4 * (9 + 2) = 44 bytes. The counts are narrowed to 32 bits, so the caller must check large sizes
// first.
SNebHeader StrapHeader(int64_t xCount)
{
    SNebHeader h;
    h.nNebType = NebBasicShape;
    h.nXCount = static_cast<int32_t>(xCount);
    h.nYCount = 1;
    h.nZCount = 1;
    h.nXType = h.nYType = h.nZType = 7;
    h.nDataBytes = static_cast<int32_t>(4 * (xCount + 2));
    return h;
}

// The style calls take no figure index and act on the selection, so SetSel has to come first.
// Figure i stays selected afterwards.
void StrapStyle(CNebFile* doc, int i, int entry)
{
    doc->SetSel(i);
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    doc->SetSurfColorTable(-1);
    // White stands in when the colour table is not loaded.
    SColor c(255, 255, 255);
    if (SColorTable::ppCT[13])
        c = SColorTable::ppCT[13][entry];
    const float rgb[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
    doc->SetSurfColor(rgb);
}

}  // namespace

// Cuts the strap with a horizontal plane through the middle of its bounding box, turns the
// contours into rings and looks for a point well inside the first one. The result is set to (0, 0)
// at the start, so each early return leaves a defined position.
void StrapTubePosition(const std::vector<float>& soup, float* x, float* y)
{
    *x = *y = 0;
    if (soup.size() < 9)
        return;
    const CCube<float> box = BoundingCube(soup.data(), int(soup.size()));
    CMesh<float> mesh;
    if (!mesh.SetMesh(soup.data(), int(soup.size()), nullptr))
        return;
    std::vector<std::vector<CPt3D<float>>> contours;
    mesh.IntsecPlane(CPt3D<float>(0, 0, 1),
                     CPt3D<float>((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, (box.z0 + box.z1) / 2), &contours,
                     nullptr, nullptr);
    contours.erase(std::remove_if(contours.begin(), contours.end(), [](const auto& c) { return c.size() <= 2; }),
                   contours.end());
    if (contours.empty())
        return;
    std::vector<CRing2D<float>> rings;
    std::vector<std::vector<int>> ringContours;
    ContoursToRings(contours, std::vector<bool>(contours.size(), true), &rings, &ringContours);
    if (rings.empty())
        return;
    int size = 1;
    bool vertical = false;
    // The search for a good label position is reused here: the best place for a text is also one
    // with room around it for the tube. The size and direction it reports are not needed.
    const CPt2D<double> p = GetBestTextPos(rings[0], 1, &size, &vertical);
    *x = static_cast<float>(p.x);
    *y = static_cast<float>(p.y);
}

// Builds everything in a local document and swaps it into *out at the very end, which is what
// keeps *out untouched on each failing return. One converted copy of the soup is reused for all
// straps and raised between them.
bool StackMaskStraps(const std::vector<float>& soup, int n, float s, float r, float tx, float ty, CNebFile* out)
{
    // Drops a trailing incomplete triangle: 25 floats give 25 / 9 * 9 = 18.
    const int64_t floats = static_cast<int64_t>(soup.size() / 9 * 9);
    // BoundingCube takes an int count, so the count is clamped before the cast. A soup that long
    // is refused below before any strap is built.
    const CCube<float> box = BoundingCube(soup.data(), int(std::min<int64_t>(floats, std::numeric_limits<int>::max())));
    const float h = box.z1 - box.z0;
    CNebFile stack;
    const int count = std::max(n, 0);
    // One figure's block must fit the 32-bit byte count of its header.
    if (count > 0 && 4 * (floats + 2) > std::numeric_limits<int32_t>::max())
        return false;
    // The soup in document order: (x, y, z) as (x, z, y), first and second corner exchanged.
    std::vector<float> doc(static_cast<size_t>(floats));
    for (int64_t t = 0; t < floats; t += 9) {
        // Exchanging y and z mirrors the mesh and would turn its triangles inside out. Exchanging
        // two corners of each triangle reverses the winding once more, so the outer side stays
        // outside.
        static const int kCorner[3] = {1, 0, 2};
        for (int c = 0; c < 3; ++c) {
            const float* v = soup.data() + t + 3 * kCorner[c];
            float* w = doc.data() + t + 3 * c;
            w[0] = v[0];
            w[1] = v[2];
            w[2] = v[1];
        }
    }
    const float start = IndexToFloat(0);
    for (int i = 0; i < count; ++i) {
        const int at = stack.AddNeb(StrapHeader(floats));
        if (at < 0)
            return false;
        std::memcpy(stack.XPtr(at), doc.data(), size_t(floats) * sizeof(float));
        const float code = 5;
        std::memcpy(stack.YPtr(at), &start, sizeof(float));
        std::memcpy(stack.ZPtr(at), &code, sizeof(float));
        StrapStyle(&stack, at, i % 255 + 1);
        // Raises the shared soup for the next copy, after this one has been stored. Index 1 of
        // each point is the model's z in document order. With h = 3 and s = 0.2 the copies start
        // 0, 3.2 and 6.4 above the first.
        for (int64_t k = 1; k < floats; k += 3)
            doc[size_t(k)] += h + s;
    }
    if (r > 0) {
        const int at = stack.AddNeb(StrapHeader(9));
        if (at < 0)
            return false;
        // There is one gap fewer than there are straps: ten of height 3 with gaps of 0.2 end 10 *
        // 3 + 9 * 0.2 = 31.8 above the first bottom.
        const float top = box.z0 + float(count) * h + float(count - 1) * s;
        // The two end points come first, in document order (x, z, y), followed by the radius and
        // the facet count. These nine values are why the header above is made for 9.
        const float cylinder[9] = {tx, box.z0, ty, tx, top, ty, r, float(kStrapTubeFacets), 0};
        const float code = 12;
        std::memcpy(stack.XPtr(at), cylinder, sizeof(cylinder));
        std::memcpy(stack.YPtr(at), &start, sizeof(float));
        std::memcpy(stack.ZPtr(at), &code, sizeof(float));
        StrapStyle(&stack, at, count % 255 + 1);
    }
    out->Swap(stack);
    return true;
}

// Asks for the strap and the numbers, builds the stack, shows it and then offers to save it. Until
// the stack has been built the window's document is left alone, so cancelling or failing earlier
// changes nothing.
void CNEBFrame::OnHelpMask(wxCommandEvent&)
{
    const wxArrayString chosen = ShellFileDialog(wxGetTranslation("Open mask strap STL"), wxEmptyString,
                                                 "STL file (*.stl)|*.stl;*.STL", wxFD_OPEN, this);
    if (chosen.empty())
        return;
    std::vector<float> soup;
    if (!ReadSTL(chosen[0].ToStdWstring().c_str(), &soup)) {
        ShellMessageBox(wxGetTranslation("Fail to read STL file."), wxGetTranslation("Message"), wxOK | wxCENTRE,
                        nullptr);
        return;
    }
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kStrapHelpText]);
    const wxString typed = ShellTextEntry(
        wxGetTranslation("Enter (1) the number of mask straps,\n(2) separation between straps, and\n(3) diameter of a "
                         "thin tube to fool Prusa slicer.\n\nExample 1: 10 0.1 (10 straps, separation 0.1, no "
                         "tube)\n\nExample 2: 50 0.2 0.5 (50 straps, separation 0.2,\ngenerate a tube of diameter "
                         "0.5)\n"),
        caption, "10 0.2", this);
    if (typed.empty())
        return;
    CToken answer;
    answer.AddLine(typed.utf8_string());
    const int n = answer.ToInt(0, 0);
    const float s = answer.ToFloat(0, 1);
    // The user types a diameter and the builder wants a radius: 0.5 becomes 0.25. The position is
    // searched only when there is a tube to place.
    const float r = 0.5f * answer.ToFloat(0, 2);
    float tx = 0, ty = 0;
    if (r > 0)
        StrapTubePosition(soup, &tx, &ty);
    CNebFile stack;
    if (!StackMaskStraps(soup, n, s, r, tx, ty, &stack)) {
        ShellMessageBox(wxGetTranslation("Insufficient memory."), m_pApp->AppName(), wxOK, this);
        return;
    }
    m_NebFile.Clear(true);
    // The settings left in the window's document are carried into the stack before the swap, since
    // the swap exchanges settings along with figures. The two flags below are set afterwards, on
    // the document now in the window.
    stack.CopySetting(m_NebFile);
    m_NebFile.Swap(stack);
    CSharedInfo& shared = m_NebFile.GetSharedInfo();
    shared.bFixedAspect = true;
    shared.bLighting = true;
    SynScene();
    SetModified(true);
    UpdateDisp(0);
    // Saving is a separate last step. Cancelling it leaves the stack in the window, marked as
    // modified.
    const wxArrayString target = ShellFileDialog(wxGetTranslation("Save stack"), "Mask_stack.stl",
                                                 "STL file (*.stl)|*.stl;*.STL", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                                                 this);
    if (target.empty())
        return;
    if (m_pView)
        m_pView->MakeCurrent();
    // The file is written from the scene, not from the document, so SynScene must have run on the
    // new stack. The view's context is made current beforehand for the same reason.
    if (!m_Axis.SaveSTL(target[0].ToStdWstring().c_str()))
        LogFailure(wxGetTranslation("Failed to save: "), target[0]);
}
