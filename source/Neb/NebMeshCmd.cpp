// The Mesh menu: the window's figures taken as one triangle mesh, processed, and shown in new
// windows or written as files; the mesh panels' opening steps and the enable rule.
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>

#include "Fabricate/MeshSeparate.h"
#include "Fabricate/PlaneSplit.h"
#include "Foundation/FieldRule.h"
#include "Foundation/Report.h"
#include "Foundation/Token.h"
#include "Image/Img2D.h"
#include "MenuTable.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Mesh.h"
#include "Mesh/MeshSupport.h"
#include "MeshImage/Imprint.h"
#include "Neb/Dlg_Nest3D.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebMesh.h"
#include "Scene/GLShape.h"
#include "Scene/Solid.h"
#include "Segment/MeshDepth.h"
#include "Shape/TextDisp.h"
#include "ShellDialogs.h"
#include "Volume/MeshInflate.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// NEB texts of the Mesh menu.
enum ENebMeshText {
    // These values index m_pNebApp->m_Text and have to stay in step with that table.
    kMeshTextWrongParameters = 20,
    kMeshTextSelectFolder = 24,
    kMeshTextNesting = 221,
    kMeshTextFirstProc = 222,  // "&Box"; the nine processing labels follow in id order
    kMeshTextSeparate = 231,
    kMeshTextBaseRelief = 235,
    kMeshTextMinSupport = 236,
};

// OnMeshProc tests the ids as one range from Box to Simplify and finds a label by the distance
// from Box. The ids must therefore stay consecutive and in the order of the nine labels: an id 8
// after Box reads text 222 + 8 = 230.
enum EMeshProc {
    kMeshProcBox = ENebCmd::MeshProcBox,
    kMeshProcDepth = ENebCmd::MeshProcDepthMap,
    kMeshProcHollow = ENebCmd::MeshProcHollow,
    kMeshProcImprint = ENebCmd::MeshProcImprint,
    kMeshProcInflate = ENebCmd::MeshProcInflateDeflate,
    kMeshProcRepair = ENebCmd::MeshProcRepair,
    kMeshProcReverse = ENebCmd::MeshProcReverse,
    kMeshProcDensify = ENebCmd::MeshProcDensify,
    kMeshProcSimplify = ENebCmd::MeshProcSimplify,
};

// The same voxel count as the default of HollowMesh, used here for inflating and deflating.
constexpr int kMeshOffsetResolution = 300;
constexpr int kMeshSphereLines = 72;

// The prompts are only marked for translation here; the lookup happens when the question is asked,
// so the language in use at that moment applies.
const char kMeshPromptBox[] = wxTRANSLATE(
    "Enter wall thickness and box shape.\n\nExample 1: 10 (wall: 10, cube box).\n\nExample 2: -8 cylinder "
    "(wall: -8, cylinder box)\n\nExample 3: 0 sphere (wall: 0, sphere box)\n");
const char kMeshPromptDepth[] = wxTRANSLATE(
    "Enter direction and resolution of the depth map.\n\nExample 1: +x 300 (+x direction, 300-pixel wide).\n"
    "Example 2: -x 200 (-x direction, 200-pixel wide).\nExample 3: +y 500 (+y direction, 500-pixel wide).\n"
    "Example 4: -y 400 (-y direction, 400-pixel wide).\nExample 5: +z 700 (+z direction, 700-pixel wide).\n"
    "Example 6: -z 600 (-z direction, 600-pixel wide).\n");
const char kMeshPromptHollow[] =
    wxTRANSLATE("Enter distance between the original surface and\nthe inner surface (to be generated).");
const char kMeshPromptImprint[] =
    wxTRANSLATE("Enter any text. It will be imprinted on\nthe largest planar face of the model.");
const char kMeshPromptInflate[] = wxTRANSLATE(
    "Enter inflation distance. To deflate the mesh,\nenter a negative distance.\n\nExample 1: 3.2 (Inflate by 3.2)"
    "\n\nExample 2: -5.7 (Deflate by 5.7)\n");
const char kMeshPromptDensify[] = wxTRANSLATE("Enter edge length.\n");
const char kMeshPromptSimplify[] =
    // xgettext:no-c-format
    wxTRANSLATE("Enter triangle reduction ratio.\n\nExample: 0.3 (Reduce 30% triangles)\n");
const char kMeshPromptRelief[] = wxTRANSLATE(
    "Enter relief hole size and depth.\nHoles can only be added to a flat base.\n\nExample: 10 5 (size: 10, "
    "depth: 5)\n");

// The extents across a depth-map direction: horizontal, then vertical.
void DepthMapExtents(const CCube<float>& box, int direction, double* horizontal, double* vertical)
{
    // Widening before the subtraction avoids a rounding in float.
    const double ex = double(box.x1) - box.x0, ey = double(box.y1) - box.y0, ez = double(box.z1) - box.z0;
    // Codes 0 and 1 look along x and see y by z, 2 and 3 look along y and see x by z, and the rest
    // look along z and see x by y.
    if (direction <= 1) {
        *horizontal = ey;
        *vertical = ez;
    } else if (direction <= 3) {
        *horizontal = ex;
        *vertical = ez;
    } else {
        *horizontal = ex;
        *vertical = ey;
    }
}

// The result's title: the source window's title, "_" and the command's label.
wxString MeshResultTitle(const CNEBFrame* source, const wxString& label)
{
    return source->GetTitle() + "_" + label;
}

// A new NEB window holding the document doc with the source window's document settings: the
// result window of a Mesh command. It holds a new, unsaved figure.
CNEBFrame* OpenMeshResult(CNEBFrame* source, const wxString& label, const CNebFile& doc)
{
    CNEBFrame* frame = source->m_pNebApp->CreateFrame();
    if (!frame)
        return nullptr;
    frame->m_NebFile = doc;
    // The settings are copied after the document is assigned, since the assignment would otherwise
    // overwrite them.
    frame->m_NebFile.CopySetting(source->m_NebFile);
    frame->SynScene();
    frame->SetTitle(MeshResultTitle(source, label));
    frame->SetModified(true);
    frame->UpdateDisp(0);
    return frame;
}

}  // namespace

// ---- plain functions ----

bool MeshMenuEnabled(bool hasPassword, int selectedType)
{
    if (hasPassword)
        return false;
    return selectedType == NebHeightMap || selectedType == NebPolarMap || selectedType == NebBasicShape ||
           selectedType == NebPlate;
}

int DepthMapDirection(const std::string& word)
{
    // The position in this list is the direction code that DepthMapExtents and ImgMeshToDepth
    // receive, so the order must not change.
    static const char* const kWords[] = {"+x", "-x", "+y", "-y", "+z"};
    for (int k = 0; k < 5; ++k)
        if (word == kWords[k])
            return k;
    return 5;
}

bool DepthMapSize(const CCube<float>& box, int direction, int w, int* h, int64_t* pixels)
{
    *h = 0;
    *pixels = 0;
    double horizontal = 0, vertical = 0;
    DepthMapExtents(box, direction, &horizontal, &vertical);
    // The negated comparisons also turn away NaN extents. A vertical extent of 0 passes here and
    // is refused below, where the height rounds to 0.
    if (w <= 0 || !(horizontal > 0) || !(vertical >= 0))
        return false;
    // Pixels are square, so the height follows the ratio of the extents, rounded to nearest: width
    // 500 over extents of 100 by 40 gives 200 rows and 100000 pixels.
    const double height = std::floor(double(w) * vertical / horizontal + 0.5);
    // The upper limit keeps the conversion to int defined. With both sides within int, the 64-bit
    // product cannot overflow.
    if (!(height >= 1) || height > 2147483647.0)
        return false;
    *h = int(height);
    *pixels = int64_t(w) * int64_t(*h);
    return true;
}

bool BuildMeshBox(const CMesh<float>& mesh, float wall, const std::string& shape, std::vector<float>* out)
{
    out->clear();
    if (mesh.FaceCount() == 0)
        return false;
    // The mesh is const, so a copy is turned. Facing the other way, its triangles bound a cavity
    // in the solid put around them.
    CMesh<float> turned(mesh);
    turned.Reverse();
    std::vector<float> model;
    turned.GetCoord(&model, nullptr);
    CCube<float> box = turned.BoundingCube();
    if (shape == "cylinder") {
        CPt2D<double> centre;
        double radius = 0;
        // The circle lies in the XY plane, so the cylinder stands along z whatever the model's
        // longest side is.
        if (!turned.MinBoundingCircleXY(&centre, &radius))
            return false;
        // The inflated box supplies the two ends of the axis, and the radius grows by the same
        // wall. Radius 20, z from 0 to 50 and wall 10 give radius 30 and z from -10 to 60.
        box.Inflate(wall, wall, wall);
        const CPt3D<float> c0(float(centre.x), float(centre.y), box.z0), c1(float(centre.x), float(centre.y), box.z1);
        CglCylinder cylinder(CLine3D<float>(c0, c1), float(radius) + wall, kMeshSphereLines);
        if (cylinder.GetTri(out) <= 0)
            return false;
        // The outer body is already in the list; the turned model follows it. The cube branch
        // stores them the other way round.
        out->insert(out->end(), model.begin(), model.end());
    } else if (shape == "sphere") {
        CPt3D<double> centre;
        double radius = 0;
        // The count passed is the number of floats, nine per triangle, not the number of points.
        BoundingSphere(model.data(), int(model.size()), &centre, &radius);
        CglSphere sphere(CPt3D<float>(float(centre.x), float(centre.y), float(centre.z)), float(radius) + wall,
                         kMeshSphereLines);
        if (sphere.GetTri(out) <= 0)
            return false;
        out->insert(out->end(), model.begin(), model.end());
    } else {
        box.Inflate(wall, wall, wall);
        *out = std::move(model);
        const size_t at = out->size();
        // A box is 12 triangles of 9 floats, 108 in all. The write position is taken after the
        // resize, which may move the storage.
        out->resize(at + 108);
        box.GetTri(out->data() + at);
    }
    return true;
}

int HollowMesh(const CMesh<float>& mesh, float distance, std::vector<float>* out, int resolution)
{
    out->clear();
    std::vector<float> surface;
    mesh.GetCoord(&surface, nullptr);
    // An empty mesh ends as a failed offset, with out left empty.
    if (surface.empty())
        return 0;
    std::vector<float> inner;
    // The sign of the typed distance is dropped, so 10 and -10 both give an inner surface 10
    // inside the original.
    if (InflateMesh(surface.data(), int(surface.size()), -std::fabs(distance), resolution, &inner) <= 0)
        return 0;
    // Swapping the first and third corner of each triangle reverses its winding, so the inner
    // surface faces into the hollow. The bound on i + 8 keeps a trailing incomplete triangle from
    // being touched.
    for (size_t i = 0; i + 8 < inner.size(); i += 9)
        for (int k = 0; k < 3; ++k)
            std::swap(inner[i + k], inner[i + 6 + k]);
    try {
        // The offset works in place on its input: the surface is taken again.
        mesh.GetCoord(&surface, nullptr);
        inner.insert(inner.end(), surface.begin(), surface.end());
    } catch (const std::bad_alloc&) {
        // Out is still empty here because the joined list is moved into it only after the
        // insertion succeeded.
        return -1;
    }
    *out = std::move(inner);
    return int(out->size());
}

int SimplifyTarget(double ratio, int triangles)
{
    // The fraction is cut, not rounded: 0.3 of 1001 triangles is 300.
    const double target = std::trunc(ratio * double(triangles));
    // Written as a negation so that NaN gives 0 as well.
    if (!(target > 0))
        return 0;
    // Converting a double beyond the range of int is undefined, so the value is capped first.
    return target >= 2147483647.0 ? 2147483647 : int(target);
}

SSimplifyPlan PlanSimplify(double ratio, int triangles)
{
    // The ratio is the share of triangles kept; at 1 the mesh is already what was asked.
    static const SFieldRule kRatio =
        FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, 0.3,
                     QOR_UI_TEXT("The ratio must be > 0 and <= 1 and keep at least 4 triangles."));
    // A new plan starts as Refused, so the early returns below refuse without setting the kind.
    SSimplifyPlan plan;
    // The message is filled in for each kind of plan; callers look at it only when the kind is
    // Refused.
    plan.message = kRatio.rule;
    if (!FieldAccepts(kRatio, ratio))
        return plan;
    // Tested before the minimum of 4, so a mesh of 2 triangles is still accepted at ratio 1.
    if (ratio == 1) {
        plan.kind = SSimplifyPlan::Unchanged;
        plan.target = triangles;
        return plan;
    }
    plan.target = SimplifyTarget(ratio, triangles);
    // At 0.3, a mesh of 10 triangles would keep 3 and is refused, while one of 14 keeps 4 and goes
    // on.
    if (plan.target < 4)
        return plan;
    plan.kind = SSimplifyPlan::Reduce;
    return plan;
}

std::string SimplifyShortfall(int asked, int made, const std::function<std::string(const char*)>& translate)
{
    if (made <= asked)
        return std::string();
    const char* text = QOR_UI_TEXT("The mesh could not be simplified below %s triangles; %s were asked.");
    // The values go in by position, made before asked, and a translation has to keep that order.
    // With 100 asked and 140 made the note names 140 first. Without a translate function the
    // English text is used.
    return FillIn(translate ? translate(text) : std::string(text), {std::to_string(made), std::to_string(asked)});
}

std::string ImprintText(const std::string& answer)
{
    std::string text = answer;
    // Two blanks in a row leave an empty line between the words.
    for (char& c : text)
        if (c == ' ')
            c = '\n';
    return text;
}

bool ReliefHoleParams(const CToken& answer, float* size, double* ratio)
{
    *size = answer.ToFloat(0, 0);
    *ratio = *size != 0 ? answer.ToDouble(0, 1) / double(*size) : 0.0;
    // The answer "10 5" gives size 10 and ratio 0.5. A size of 0 skips the division above and
    // fails here.
    return *size > 0 && *ratio != 0 && std::isfinite(*ratio);
}

std::string NumberedName(const std::string& prefix, int k, int n)
{
    // The width comes from the largest number, so names sort in numeric order: part 7 of 12 is
    // "07". A count below 1 is treated as 1.
    const int digits = int(std::to_string(n < 1 ? 1 : n).size());
    char number[32];
    std::snprintf(number, sizeof number, "%0*d", digits, k);
    return prefix + number;
}

std::string MeshStatisticsText(const CMesh<float>& mesh)
{
    const CCube<float> b = mesh.BoundingCube();
    const double ex = double(b.x1) - b.x0, ey = double(b.y1) - b.y0, ez = double(b.z1) - b.z0;
    char text[1024];
    // Four significant digits are printed, so 12345.6 reads 1.235e+04. The cube volume is the
    // product of the extents, while the mesh volume is computed from the mesh itself.
    std::snprintf(text, sizeof text,
                  "Bounding cube X: %.4g, [%.4g, %.4g]\nBounding cube Y: %.4g, [%.4g, %.4g]\n"
                  "Bounding cube Z: %.4g, [%.4g, %.4g]\n\nCube volume: %.4g\nMesh volume: %.4g\n\n"
                  "Number of vertices: %d\nNumber of triangles: %d",
                  ex, double(b.x0), double(b.x1), ey, double(b.y0), double(b.y1), ez, double(b.z0), double(b.z1),
                  ex * ey * ez, mesh.Volume(), mesh.VertexCount(), mesh.FaceCount());
    return text;
}

// ---- the window's commands ----

void CNEBFrame::OnUpdateMesh(wxUpdateUIEvent& event)
{
    event.Enable(MeshMenuEnabled(m_NebFile.HasPassword(), m_NebFile.GetNebType()));
}

wxWindow* CNEBFrame::OpenMeshPanelWith(const std::function<wxWindow*(CMesh<float>*)>& create,
                                       std::function<void()> close)
{
    // The old panel closes before the mesh is fetched, so it is gone even when there is no mesh to
    // open a new one with.
    CloseSidePanel();
    CMesh<float> mesh;
    if (!GetMesh(&mesh))
        return nullptr;
    // The batch is cleared only once a mesh is at hand; a failed start leaves it as it was.
    ClearBatch();
    // The panel gets a pointer to a local mesh, which is valid only until this function returns.
    wxWindow* panel = create(&mesh);
    HostSidePanel(panel, std::move(close), false);
    return panel;
}

// One handler for the nine processing commands. Each case asks for its parameters, then either
// changes mesh in place or fills list, and the shared end turns that into a document in a new
// window. A return inside the switch means no result window of this kind: the user gave no answer,
// the step failed, or the command shows its result elsewhere.
void CNEBFrame::OnMeshProc(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < kMeshProcBox || id > kMeshProcSimplify)
        return;
    CMesh<float> mesh;
    if (!GetMesh(&mesh))
        return;
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kMeshTextFirstProc + id - kMeshProcBox]);
    auto inform = [&](const char* text) {
        ShellMessageBox(wxGetTranslation(text), caption, wxOK | wxICON_INFORMATION, this);
    };
    CToken answer;
    std::string typedText;
    // Fills both answer, for numbers and words, and typedText, for the raw line. An empty line
    // counts as a cancel, so the command ends without a message.
    auto ask = [&](const char* prompt, const char* defaultAnswer) {
        const wxString typed = ShellTextEntry(wxGetTranslation(prompt), caption, defaultAnswer, this);
        if (typed.empty())
            return false;
        typedText = typed.utf8_string();
        answer.AddLine(typedText);
        return true;
    };

    CNebFile doc;
    std::vector<float> list;
    std::vector<SColor> colours;
    switch (id) {
    case kMeshProcBox:
        if (!ask(kMeshPromptBox, "10"))
            return;
        if (!BuildMeshBox(mesh, answer.ToFloat(0, 0), answer.GetToken(0, 1), &list))
            return;
        break;
    case kMeshProcDepth: {
        const CCube<float> box = mesh.BoundingCube();
        // A box without volume means a flat or empty mesh, which is refused before the user is
        // asked anything.
        if (!(double(box.x1 - box.x0) * double(box.y1 - box.y0) * double(box.z1 - box.z0) != 0)) {
            inform(wxTRANSLATE("Failed to generate the depth map."));
            return;
        }
        if (!ask(kMeshPromptDepth, "+x 500"))
            return;
        const int direction = DepthMapDirection(answer.GetToken(0, 0));
        const int w = answer.ToInt(0, 1);
        int h = 0;
        int64_t pixels = 0;
        if (!DepthMapSize(box, direction, w, &h, &pixels)) {
            ShellMessageBox(m_pNebApp->m_Text[kMeshTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
            return;
        }
        CImg2D<float> image;
        try {
            // The list and image sizes are ints, so a larger pixel count takes the same path as a
            // failed allocation. A width of 50000 over a square view would need 2.5 billion
            // pixels.
            if (pixels > 2147483647)
                throw std::bad_alloc();
            image.Alloc(w, h);
        } catch (const std::bad_alloc&) {
            inform(wxTRANSLATE("Insufficient memory."));
            return;
        }
        mesh.GetCoord(&list, nullptr);
        ImgMeshToDepth<float>(image.Ptr(), w, h, CRect<int>(0, 0, w, h), list.data(), int(list.size()), direction);
        // The depth map is an image, not a mesh, so it goes to its own kind of window and skips
        // the document step at the end.
        m_pApp->CreateVYFrame(&image);
        return;
    }
    case kMeshProcHollow: {
        if (!ask(kMeshPromptHollow, "10"))
            return;
        // Zero is a failed offset, a negative value is memory running out while joining, and a
        // positive value is the float count already in list.
        const int made = HollowMesh(mesh, answer.ToFloat(0, 0), &list);
        if (made == 0) {
            inform(wxTRANSLATE("Failed to hollow the mesh."));
            return;
        }
        if (made < 0) {
            ShellMessageBox(wxGetTranslation("Insufficient memory."), m_pApp->AppName(), wxOK, this);
            return;
        }
        break;
    }
    case kMeshProcImprint: {
        if (!ask(kMeshPromptImprint, ""))
            return;
        CTextDisp text(wxString::FromUTF8(ImprintText(typedText)), CPt2D<double>(0, 0), 0,
                       HorAlignLeft, EVerAlign(0), SFontInfo(12, 70, 90, 400, "Arial"), SColor(250, 50, 100), false);
        // The text is drawn to a raster first, because Imprint works from pixels. It changes mesh
        // itself, so the end of this function reads mesh rather than list.
        CImg2D<char> raster;
        if (!text.GetTextImage(&raster))
            return;
        if (!Imprint(&mesh, raster.Ptr(), raster.Width(), raster.Height())) {
            inform(wxTRANSLATE("Failed to imprint the text."));
            return;
        }
        break;
    }
    case kMeshProcInflate: {
        if (!ask(kMeshPromptInflate, "10"))
            return;
        mesh.GetCoord(&list, nullptr);
        std::vector<float> result;
        // The sign is kept here, unlike in Hollow: a negative distance deflates. The empty check
        // comes first, so an empty list is never offset.
        if (list.empty() || InflateMesh(list.data(), int(list.size()), answer.ToFloat(0, 0), kMeshOffsetResolution,
                                        &result) <= 0) {
            inform(wxTRANSLATE("Failed to inflate/deflate the mesh."));
            return;
        }
        list = std::move(result);
        break;
    }
    case kMeshProcRepair:
        // Results 0 and -1 end the command. With 2 the user is told and the partly repaired mesh
        // is still opened.
        switch (Repair(&mesh)) {
        case 0:
            inform(wxTRANSLATE("No holes found on the mesh."));
            return;
        case -1:
            inform(wxTRANSLATE("Failed to repair the mesh."));
            return;
        case 2:
            inform(wxTRANSLATE("Some holes cannot be repaired."));
            break;
        default:
            break;
        }
        break;
    case kMeshProcReverse:
        mesh.Reverse();
        break;
    case kMeshProcDensify:
        if (!ask(kMeshPromptDensify, "10"))
            return;
        // Colours are collected along with the triangles and passed on to the new document below.
        if (mesh.Densify(answer.ToDouble(0, 0), &list, &colours) <= 0 || list.empty()) {
            inform(wxTRANSLATE("Failed to densify the mesh."));
            return;
        }
        break;
    case kMeshProcSimplify: {
        if (!ask(kMeshPromptSimplify, "0.3"))
            return;
        const SSimplifyPlan plan = PlanSimplify(answer.ToDouble(0, 0), mesh.FaceCount());
        if (plan.kind == SSimplifyPlan::Refused) {
            ShellMessageBox(wxGetTranslation(plan.message), caption, wxOK | wxICON_ERROR, this);
            return;
        }
        if (plan.kind == SSimplifyPlan::Unchanged) {
            // At ratio 1 the simplification is not run, yet a new window still opens with the same
            // triangles.
            mesh.GetCoord(&list, &colours);
            break;
        }
        if (mesh.Simplify(plan.target, &list, &colours) <= 0 || list.empty()) {
            inform(wxTRANSLATE("Failed to simplify the mesh."));
            return;
        }
        // The list holds nine floats per triangle, so its size divided by 9 is the count actually
        // reached. Falling short is reported, but the result is still shown.
        const std::string shortfall = SimplifyShortfall(plan.target, int(list.size() / 9), [](const char* text) {
            return wxGetTranslation(text).utf8_string();
        });
        if (!shortfall.empty())
            ShellMessageBox(wxString::FromUTF8(shortfall), caption, wxOK | wxICON_INFORMATION, this);
        break;
    }
    default:
        return;
    }

    // These three commands altered mesh in place and left list empty; the others put their result
    // in list. A new command has to be added to the matching side. Empty colours are passed as
    // null.
    const bool read = id == kMeshProcImprint || id == kMeshProcRepair || id == kMeshProcReverse
                          ? doc.ReadMesh(mesh, 1.0f, false, true)
                          : doc.ReadTri(list.data(), int(list.size()), colours.empty() ? nullptr : colours.data());
    if (!read)
        return;
    OpenMeshResult(this, caption, doc);
}

void CNEBFrame::OnMeshNesting(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kMeshTextNesting]);
    if (WarnEmptyBatch(caption))
        return;
    {
        // The inner block destroys the dialog before the newest window is raised.
        Dlg_Nest3D dialog(this, m_vBatch);
        dialog.ShowModal();
    }
    m_pNebApp->RaiseLatestFrame();
}

void CNEBFrame::OnMeshSeparate(wxCommandEvent&)
{
    CMesh<float> mesh;
    if (!GetMesh(&mesh))
        return;
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kMeshTextSeparate]);
    std::vector<CMesh<float>> parts;
    const int n = Separate(mesh, &parts, true);
    // The second test guards the indexing of parts in the loop below, which runs up to n.
    if (n <= 1 || int(parts.size()) != n) {
        ShellMessageBox(wxGetTranslation("Only one mesh object found."), caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    const wxString folder = ShellDirSelector(m_pNebApp->m_Text[kMeshTextSelectFolder], this);
    if (folder.empty())
        return;
    // A coloured mesh is written as OBJ, the others as STL.
    const bool obj = mesh.HasColor();
    // Only files that were written enter the result's batch; the others are logged and counted.
    std::vector<wxString> written;
    int failed = 0;
    for (int k = 1; k <= n; ++k) {
        // The padding follows the number of parts: twelve parts run from Mesh_01 to Mesh_12.
        const wxString path =
            wxFileName(folder, wxString::FromUTF8(NumberedName("Mesh_", k, n)), obj ? "obj" : "stl").GetFullPath();
        const bool ok = obj ? parts[k - 1].SaveOBJ(path.wc_str()) : parts[k - 1].SaveSTL(path.wc_str());
        if (ok) {
            written.push_back(path);
        } else {
            ++failed;
            wxLogError("%s", wxGetTranslation("Failed to write: ") + path);
        }
    }
    if (failed > 0) {
        m_pApp->ShowLogWindow();
        ShellMessageBox(wxString::Format(wxGetTranslation("%d of %d files could not be written."), failed, n),
                        caption, wxOK | wxICON_INFORMATION, this);
    }
    // When each write failed, no empty batch window is opened.
    if (written.empty())
        return;
    CNEBFrame* frame = m_pNebApp->CreateFrame();
    if (!frame)
        return;
    for (const wxString& path : written)
        frame->AddToBatch(path);
    frame->UpdateDisp(1);
}

void CNEBFrame::OnMeshStat(wxCommandEvent&)
{
    CMesh<float> mesh;
    if (!GetMesh(&mesh))
        return;
    ShellMessageBox(wxString::FromUTF8(MeshStatisticsText(mesh)), wxGetTranslation("Message"), wxOK | wxCENTRE,
                    nullptr);
}

void CNEBFrame::OnMeshZeroZ(wxCommandEvent&)
{
    bool moved = false;
    // Child i of the axis is taken as figure i, so the walk stops at the shorter of the two.
    for (int i = 0; i < m_NebFile.NebCount() && i < m_Axis.GetChildCount(); ++i) {
        auto* shape = dynamic_cast<CglShape*>(m_Axis.GetChild(i));
        if (!shape)
            continue;
        // The scene's boxes keep the vertical axis as their second coordinate.
        const CCube<float> box = shape->BoundingCube();
        // A figure already at zero is skipped, so a document in which nothing moves is not marked
        // as modified.
        if (box.y0 == 0)
            continue;
        // The scene's second coordinate is the document's z, so the lowest y is taken off along z:
        // a box starting at 3.5 moves by -3.5.
        shape->Offset(CPt3D<float>(0, 0, -box.y0), &m_NebFile, i);
        moved = true;
    }
    if (moved)
        m_bModified = true;
    UpdateDisp(0);
}

void CNEBFrame::OnMeshBaseRelief(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kMeshTextBaseRelief]);
    const wxString typed = ShellTextEntry(wxGetTranslation(kMeshPromptRelief), caption, "10 5", this);
    if (typed.empty())
        return;
    CToken answer;
    answer.AddLine(typed.utf8_string());
    float size = 0;
    double ratio = 0;
    if (!ReliefHoleParams(answer, &size, &ratio)) {
        ShellMessageBox(m_pNebApp->m_Text[kMeshTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    CMesh<float> mesh;
    if (!GetMesh(&mesh))
        return;
    const CCube<float> box = mesh.BoundingCube();
    // The cut lies one hundredth of the height above the lowest point: for z from 0 to 50, at 0.5.
    const CPt3D<float> normal(0, 0, 1), point(0, 0, box.z0 + 0.01f * (box.z1 - box.z0));
    // Split takes the hole settings from the mesh, so they are set before the cut. The depth goes
    // in as a fraction of the size.
    mesh.SetConnector(CONNECTOR_TERRACE_HOLE, SHAPE_CIRCLE, size, ratio, 0, 0, 2);
    CMesh<float> upper, lower;
    if (!Split(mesh, normal, point, false, true, true, true, nullptr, 0, &upper, &lower, nullptr)) {
        ShellMessageBox(wxGetTranslation("Failed to generate relief holes."), caption, wxOK | wxICON_INFORMATION,
                        this);
        return;
    }
    CNebFile doc;
    // Only the upper part becomes the result; the thin slice below the cut is dropped.
    if (doc.ReadMesh(upper, 1.0f, false, true))
        OpenMeshResult(this, caption, doc);
}

void CNEBFrame::OnMeshMinSupt(wxCommandEvent&)
{
    CMesh<float> mesh;
    if (!GetMesh(&mesh))
        return;
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kMeshTextMinSupport]);
    std::vector<float> list;
    mesh.GetCoord(&list, nullptr);
    double rx = 0, ry = 0;
    // The search works on a plain triangle list with a limit of 45 degrees and returns rotations
    // about x and y in radians.
    CalcRotMeshMinSupt(list.data(), int(list.size()), std::numbers::pi / 4, &rx, &ry);
    if (rx == 0 && ry == 0) {
        ShellMessageBox(wxGetTranslation("Change of orientation is not needed."), caption, wxOK | wxICON_INFORMATION,
                        this);
        return;
    }
    // The angles were found on the list, so the mesh itself still has to be turned before it is
    // read into the document.
    mesh.Rotate(rx, ry, 0);
    CNebFile doc;
    if (doc.ReadMesh(mesh, 1.0f, false, true))
        OpenMeshResult(this, caption, doc);
}
