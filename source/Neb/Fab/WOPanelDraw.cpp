// The fabrication panel's preview frame and export sequence, without the window.
#include "Neb/Fab/WOPanelLogic.h"

#include <filesystem>

#include <wx/translation.h>

#include "FabMethods/WOCalc.h"
#include "FabMethods/WOExportCheck.h"
#include "FabMethods/WOPreview.h"
#include "FabMethods/WOReadme.h"
#include "FabMethods/WOSpin.h"
#include "FabMethods/WOSpring.h"
#include "FabMethods/WOWave.h"
#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

using namespace QOR;

// Fills the working data the selected method starts from. Contour, stack, hash, wireframe, plate,
// spring and wave do so only while theirs is empty, so repeated calls keep earlier results. After
// model->mesh changes, that data must be emptied first, or the method goes on with the previous
// shape. Relief and spin are computed again on each call.
void WOPrepareMethod(const SWOSettings& s, SWOModel* model, const SWOReport& report)
{
    switch (s.WO_METHOD) {
    case WO_Contour:
        if (model->frmCtr.IsEmpty())
            model->frmCtr = model->mesh;
        break;
    case WO_Stack:
        if (model->stack.IsEmpty())
            model->stack = model->mesh;
        break;
    case WO_Hash:
    // Wireframe shares model->hash with the hash method, so whichever of the two is prepared first
    // fills it for both.
    case WO_Wireframe:
        if (model->hash.IsEmpty())
            model->hash = model->mesh;
        break;
    case WO_Plate:
        if (model->plateFaces.empty())
            CalcPlateMesh(model, true, report);
        break;
    case WO_Relief:
        // The second map is computed only after the first one reports success.
        if (CalcReliefODmap(s, model, report))
            CalcReliefPDmap(s, model, report);
        break;
    case WO_Spin: CalcSpin(s, model); break;
    case WO_Spring:
        if (model->spring.IsEmpty())
            model->spring = model->mesh;
        break;
    case WO_Wave:
        if (model->waveMesh.IsEmpty())
            PrepareWaveMesh(model);
        break;
    default: break;
    }
}

void WOShowMesh(const CMesh<float>& mesh, float scale, CNebFile* doc)
{
    // If the mesh cannot be read, the selection and surface settings stay as they were. Otherwise
    // figure 0 is selected first, because the edge and surface setters below take no figure index.
    if (!doc->ReadMesh(mesh, scale, false, false))
        return;
    doc->SetSel(0);
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    doc->SetSurfColorTable(mesh.HasColor() ? -2 : -1);
    const float white[3] = {1, 1, 1};
    doc->SetSurfColor(white);
}

// Draws the selected method into doc and reports the outcome. For module, wireframe and the plain
// mesh, drawn is true whatever happens; for the others it is the draw function's own result. Only
// module and wireframe assign exportEnabled here, so the other methods leave it at the default of
// SWODrawn.
SWODrawn WODrawPreview(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report)
{
    SWODrawn out;
    switch (s.WO_METHOD) {
    case WO_Contour: out.drawn = DrawFrmCtr(s, model, doc, report); break;
    case WO_Stack: out.drawn = DrawStack(s, model, doc, report); break;
    case WO_Hash: out.drawn = DrawHash(s, model, doc, report); break;
    case WO_Plate: out.drawn = DrawPlate(s, model, doc, report); break;
    case WO_Relief:
        out.drawn = DrawRelief(s, model, doc, &out.reliefSize, report);
        out.hasReliefSize = true;
        break;
    case WO_Module: {
        const int partition = DrawModule(s, model, doc, report);
        out.drawn = true;
        // Export is on only when the returned partition equals WONeedsCut. Any other value still
        // counts as drawn but turns export off.
        out.exportEnabled = partition == WONeedsCut;
        break;
    }
    case WO_Spin: out.drawn = DrawSpin(s, model, doc, report); break;
    case WO_Spring: out.drawn = DrawSpring(s, model, doc, report); break;
    case WO_Wave: out.drawn = DrawWave(s, model, doc); break;
    case WO_Wireframe:
        // The result of DrawWireframe decides about export, not about drawing, so false still
        // leaves drawn true.
        out.exportEnabled = DrawWireframe(s, model, doc, report);
        out.drawn = true;
        break;
    default:
        WOShowMesh(model->mesh, float(model->modelScale), doc);
        out.drawn = true;
        break;
    }
    return out;
}

void WOFinishDocument(const SWOSettings& s, const SWOModel& model, CNebFile* doc)
{
    // The text size goes to the selected figure, so the loop has to move the selection through all
    // figures. The selection found at the start is put back afterwards; without that, the last
    // figure would stay selected.
    const int selected = doc->GetSel();
    for (int i = 0; i < doc->NebCount(); ++i) {
        doc->SetSel(i);
        doc->Set3DTextSize(s.WO_TXTSIZE);
    }
    doc->SetSel(selected);
    CSharedInfo& shared = doc->GetSharedInfo();
    shared.bOrthoProj = false;
    shared.bFixedAspect = true;
    shared.bAxis = s.WO_METHOD != WO_Wireframe;
    shared.bLighting = true;
    // Wave alone gets fixed limits. The other methods switch automatic limits on for all three
    // axes, which also ends fixed limits that a wave drawing left in the same document.
    if (s.WO_METHOD != WO_Wave) {
        for (int a = 0; a < 3; ++a)
            doc->EnableAutoLimit(a, true);
        return;
    }
    const CCube<float> box = model.mesh.BoundingCube();
    const double k = model.modelScale;
    const double lo[3] = {box.x0 * k, box.y0 * k, box.z0 * k};
    const double hi[3] = {box.x1 * k, box.y1 * k, box.z1 * k};
    // Figure axis 0 is the model's X, axis 1 its Z, axis 2 its Y.
    const int modelAxis[3] = {0, 2, 1};
    for (int a = 0; a < 3; ++a) {
        const int m = modelAxis[a];
        // The limits are centred on the scaled box and span 1.6 times its extent, so 0.3 of the
        // extent stays free on each side. A model reaching from 0 to 10 gives c = 5 and e = 10,
        // hence limits of -3 and 13.
        const double c = (lo[m] + hi[m]) / 2, e = hi[m] - lo[m];
        doc->EnableAutoLimit(a, false);
        doc->SetLimits(a, float(c - 0.8 * e), float(c + 0.8 * e));
    }
}

// Writes the parts first, then the assembly, then the readme. A failed step does not stop the
// later ones: its path goes into result.failed and the export carries on. A refusal or an unknown
// method returns before the assembly and readme.
void WOExportParts(SWOSettings* s, SWOModel* model, CNebFile* doc, const std::wstring& folder,
                   const std::string& modelTitle, const SWOExportHooks& hooks, SWOExported* out)
{
    // The title names files and folders inside the export folder.
    const std::string title = WOSafeName(modelTitle);
    SWOExportResult& result = out->result;
    // Said before anything is written: an assembly and readme of no part would pass for an export.
    out->refused = WONothingToMake(*s, *model);
    if (!out->refused.empty())
        return;
    switch (s->WO_METHOD) {
    case WO_Contour:
    case WO_Stack:
    case WO_Hash:
    case WO_Plate:
        ExportSheetMethod(*s, model, folder, title, hooks.progress, &result);
        out->sheets = true;
        break;
    case WO_Relief: SaveRelief(*model, doc, folder, &result); break;
    case WO_Module: SaveModule(*s, model, doc, folder, title, hooks.raster, &result); break;
    case WO_Spin: SaveSpin(*model, doc, folder, &result); break;
    case WO_Spring: SaveSpring(*model, doc, folder, &result); break;
    case WO_Wave:
        // A negative sequence number skips the wave files, while the assembly and readme below are
        // still attempted.
        if (hooks.waveSequence >= 0)
            SaveWave(s, model, doc, folder, title, hooks.waveSequence, hooks.redraw, &result);
        break;
    case WO_Wireframe:
        if (s->WO_WF2D) {
            CImg2D<unsigned short> depth;
            SWOView view{};
            // The 2D drawing is made from a depth image, so it needs a render hook, a true result
            // from it and an image that holds data. The hook is tested first because calling an
            // empty std::function throws. If one of these is missing, the base name without an
            // extension is listed as failed.
            if (hooks.render && hooks.render(&depth, &view) && depth.Ptr()) {
                SaveWF2D(*s, *model, depth, view, folder, title, &out->drawing, &result);
                out->hasDrawing = out->drawing.GetCount() > 0;
            } else {
                result.failed.push_back(WideToUtf8(folder) + "/" + WOSafeName(title) + "_WF2D");
            }
        } else {
            SaveWF3D(*s, *model, folder, title, &out->wireSolid, hooks.report, &result);
        }
        break;
    default: return;
    }
    const std::filesystem::path dir = QOR::PathFromWide(folder);
    const std::wstring assembly = QOR::WideFromPath(dir / (WOSafeName(title) + "_Asm3D.nbs"));
    // A missing hook counts as a failure, just like a false result. The path is stored only on
    // success, since WOExportSummary takes an empty path to mean there is no file to name.
    if (hooks.saveAssembly && hooks.saveAssembly(assembly))
        out->assembly = assembly;
    else
        result.failed.push_back(WideToUtf8(assembly));
    const std::wstring readme = QOR::WideFromPath(dir / (WOSafeName(title) + "_Readme.txt"));
    if (SavePara(*s, *model, folder, title))
        out->readme = readme;
    else
        result.failed.push_back(WideToUtf8(readme));
}

std::string WOExportSummary(const std::wstring& folder, const SWOExported& exported)
{
    auto name = [](const std::wstring& path) { return QOR::PathFromWide(path).filename().string(); };
    // wxTRANSLATE only marks a literal for the message catalog; the lookup happens here. Text the
    // catalog does not hold comes back unchanged.
    auto tr = [](const char* english) { return wxGetTranslation(wxString::FromUTF8(english)).utf8_string(); };
    if (!exported.refused.empty())
        return tr(exported.refused.c_str());
    // The sentence is translated before the folder is filled in, because the catalog key still
    // contains the %s.
    std::string text = FillIn(tr(wxTRANSLATE("Parts exported to %s.")), {WideToUtf8(folder)});
    if (!exported.assembly.empty())
        text += "\n" + FillIn(tr(wxTRANSLATE("Assembly file: %s")), {name(exported.assembly)});
    if (!exported.readme.empty())
        text += "\n" + FillIn(tr(wxTRANSLATE("Readme: %s")), {name(exported.readme)});
    const SWOExportResult& r = exported.result;
    if (!r.failed.empty()) {
        text += "\n\n" + tr(wxTRANSLATE("These files could not be written:"));
        for (const std::string& path : r.failed)
            text += "\n" + path;
    }
    if (!r.oversize.empty()) {
        text += "\n\n" + tr(wxTRANSLATE("These parts fit no sheet and have a sheet of their own:"));
        for (const std::string& label : r.oversize)
            text += "\n" + label;
    }
    if (!r.pieces.empty()) {
        text += "\n\n" + tr(wxTRANSLATE("These parts fall apart into pieces where their outlines meet; each file holds all its pieces:"));
        for (const std::string& label : r.pieces)
            text += "\n" + label;
    }
    // The three kinds of remark share one group, so the blank line before them is added once and
    // only if at least one of them has an entry.
    if (!r.notes.empty() || !r.unimprinted.empty() || !r.open.empty()) {
        text += "\n";
        // A note is either a kernel's English message or one it already put in the user's language.
        for (const std::string& note : r.notes)
            text += "\n" + tr(note.c_str());
        for (const std::string& part : r.unimprinted)
            text += "\n" + FillIn(tr(wxTRANSLATE("%s: the number could not be imprinted without opening the part.")), {part});
        for (const std::string& part : r.open)
            text += "\n" + FillIn(tr(wxTRANSLATE("%s is not closed: the model is open there.")), {part});
    }
    return text;
}
