/*
 * Displaces a mesh's vertices by the sum of up to four damped sine waves, shows the result with a
 * marker at each wave centre, and saves it once or as a stepped sequence. PrepareWaveMesh sets up
 * model->waveMesh, which keeps the vertex order and count of model->mesh but may lack the faces of
 * flat shells. DrawWave then puts displaced positions into it, computed afresh from the untouched
 * model->mesh, so repeated draws do not add up. Saving writes waveMesh as last drawn, so a draw
 * has to come first.
 */
#include "FabMethods/WOWave.h"

#include "FabMethods/WOInfo.h"
#include "Fabricate/MeshSeparate.h"
#include "Figure/NebFile.h"
#include "Foundation/Parallel.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace QOR {

namespace {

// One source in mesh units: A is the peak displacement, G the factor left after each wavelength of
// distance, L the wavelength and S the centre.
struct SWOWaveSource {
    float A, G, L;
    CPt3D<float> S;
};

// The sources in use on a box (its centre and extents); a source without a positive wavelength
// is dropped.
std::vector<SWOWaveSource> WOWaveSources(const SWOSettings& s, const CCube<float>& box)
{
    const float ex = box.x1 - box.x0, ey = box.y1 - box.y0, ez = box.z1 - box.z0;
    const float M = std::max(ex, std::max(ey, ez));
    const CPt3D<float> C((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, (box.z0 + box.z1) / 2);
    std::vector<SWOWaveSource> out;
    const int n = std::clamp(s.WO_WSRC, 0, 4);
    for (int k = 0; k < n; ++k) {
        SWOWaveSource w;
        // Sizes follow the largest extent M, so the same settings give the same look at any model
        // size. With M = 100, an amplitude of 1 gives A = 5, an attenuation of 1 gives G = 0.5 and
        // a wavelength of 0.5 gives L = 25.
        w.A = s.WO_AMP[k] * M / 20;
        w.G = 1 - 0.5f * s.WO_ATT[k];
        w.L = s.WO_WL[k] * M * 0.5f;
        // Positions are fractions of the extent counted from the centre: 0 is the middle, 0.5 a
        // face of the box, and 1 lies half an extent outside it.
        w.S = CPt3D<float>(C.x + s.WO_WS[k][0] * ex, C.y + s.WO_WS[k][1] * ey, C.z + s.WO_WS[k][2] * ez);
        // L is a divisor and G the base of a fractional power in WOWaveValue, so both must be
        // above zero; otherwise infinities or NaN would reach the vertices.
        if (w.L > 0 && std::isfinite(w.L) && std::isfinite(w.A) && w.G > 0)
            out.push_back(w);
    }
    return out;
}

// Distance is counted in wavelengths, r. With G = 0.5, phase 0 and r = 0.25 the sine is at its
// peak and the value is about 0.84 A; one wavelength further out it is half that. A phase of 1 is
// a full turn.
inline float WOWaveValue(const SWOWaveSource& w, double d, double phase)
{
    const double r = d / w.L;
    return float(w.A * std::pow(double(w.G), r) * std::sin(6.283185307179586 * (r + phase)));
}

}  // namespace

void WaveDisplace(const SWOSettings& s, const CMesh<float>& mesh, std::vector<CPt3D<float>>* out)
{
    mesh.GetVtx(out);
    const std::vector<SWOWaveSource> sources = WOWaveSources(s, mesh.BoundingCube());
    const double phase = s.WO_PHASE;
    const int dir = s.WO_WOD;
    auto displace = [&](CPt3D<float>* first, CPt3D<float>* last) {
        for (CPt3D<float>* it = first; it != last; ++it) {
            CPt3D<float>& v = *it;
            // Each source measures from this unmoved copy, so the waves simply add and one
            // source's shift does not alter the distance seen by the next.
            const CPt3D<float> p = v;
            // Directions 0 to 2 move the vertex along one axis and measure distance in the plane
            // across it, so the source's own coordinate on that axis has no effect. Other values
            // push along the line from the source to the vertex.
            if (dir >= 0 && dir <= 2) {
                float* moved = dir == 0 ? &v.x : dir == 1 ? &v.y : &v.z;
                for (const SWOWaveSource& w : sources) {
                    float a, b;
                    if (dir == 0)
                        a = p.y - w.S.y, b = p.z - w.S.z;
                    else if (dir == 1)
                        a = p.x - w.S.x, b = p.z - w.S.z;
                    else
                        a = p.x - w.S.x, b = p.y - w.S.y;
                    *moved += WOWaveValue(w, std::sqrt(a * a + b * b), phase);
                }
            } else {
                float dx = 0, dy = 0, dz = 0;
                for (const SWOWaveSource& w : sources) {
                    const float ax = p.x - w.S.x, ay = p.y - w.S.y, az = p.z - w.S.z;
                    const float d = std::sqrt(ax * ax + ay * ay + az * az);
                    if (d <= 0)
                        continue;   // no direction at the source itself
                    const float f = WOWaveValue(w, d, phase);
                    dx += ax / d * f, dy += ay / d * f, dz += az / d * f;
                }
                v.x += dx, v.y += dy, v.z += dz;
            }
        }
    };
    // Every vertex on its own: bands of the list on several threads give the same result.
    CPt3D<float>* const vertices = out->data();
    ForEachRowBand(int(out->size()), 8192, [&](int first, int last) { displace(vertices + first, vertices + last); });
}

namespace {

// The mesh on these vertices (in their order) and the faces of from but those left out
// (ascending), the used vertices only when compact; colours, orientation flag and bounding box
// from the vertices.
bool WOWaveBuild(const CMesh<float>& from, const std::vector<uint32_t>& leftOut, bool compact, CMesh<float>* out)
{
    std::vector<CPt3D<float>> pts;
    std::vector<SColor> colors;
    std::vector<int> index;
    if (compact) {
        index.assign(from.vertices.size(), -1);
    } else {
        for (const auto& v : from.vertices) {
            pts.push_back(v.pos);
            if (from.HasColor()) colors.push_back(v.color);
        }
    }
    // A vertex's index in pts, taken into it at its first use when compact.
    auto used = [&](uint32_t v) {
        // Without compact the indices stay as they are, which keeps the result in step with the
        // list WaveDisplace makes from the full mesh.
        if (!compact)
            return int(v);
        int& to = index[v];
        if (to < 0) {
            to = int(pts.size());
            pts.push_back(from.vertices[v].pos);
            if (from.HasColor()) colors.push_back(from.vertices[v].color);
        }
        return to;
    };
    std::vector<CPt3D<int>> tri;
    tri.reserve(from.faces.size() - std::min(from.faces.size(), leftOut.size()));
    size_t next = 0;
    for (size_t f = 0; f < from.faces.size(); ++f) {
        // One cursor walks leftOut beside the faces. This needs ascending order without repeats:
        // an entry already passed would hold the cursor, and the later ones would stay in the
        // mesh.
        if (next < leftOut.size() && leftOut[next] == f) {
            ++next;
            continue;
        }
        const uint32_t* v = from.faces[f].vtx;
        const int a = used(v[0]), b = used(v[1]), c = used(v[2]);
        tri.emplace_back(a, b, c);
    }
    // Built aside and swapped in at the end, so out is unchanged when SetMesh fails.
    CMesh<float> built;
    if (!built.SetMesh(pts.data(), int(pts.size()), tri.data(), int(tri.size())))
        return false;
    if (from.HasColor())
        built.SetVtxColor(colors.data(), int(colors.size()));
    built.SetNormalOutward(from.normalOutward);
    out->Swap(built);
    return true;
}

}  // namespace

void PrepareWaveMesh(SWOModel* model)
{
    std::vector<uint32_t> flat;
    model->waveFlatShells = FlatShellFaces(model->mesh, &flat);
    // When every face belongs to a flat shell the whole mesh is kept and waveFlatShells stays
    // above zero. SaveWave recognises that case by the equal face counts.
    if (model->waveFlatShells > 0 && flat.size() < model->mesh.faces.size()) {
        if (WOWaveBuild(model->mesh, flat, false, &model->waveMesh))
            return;
        // The build failed and the full mesh is used, so the count must not claim that shells were
        // left out.
        model->waveFlatShells = 0;
    }
    model->waveMesh = model->mesh;
}

bool DrawWave(const SWOSettings& s, SWOModel* model, CNebFile* doc)
{
    model->info = UpdateInfo(s.WO_UNIT, -1, -1, -1);
    if (model->mesh.IsEmpty())
        return false;
    // SetVtx below passes one position per vertex of model->mesh, so the counts have to agree.
    if (model->waveMesh.VertexCount() != model->mesh.VertexCount())
        PrepareWaveMesh(model);
    std::vector<CPt3D<float>> pts;
    WaveDisplace(s, model->mesh, &pts);
    model->waveMesh.SetVtx(pts.data(), int(pts.size()));

    const float scale = float(model->modelScale);
    if (!doc->ReadMesh(model->waveMesh, scale, false, false))
        return false;
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    if (model->waveMesh.HasColor()) {
        doc->SetSurfColorTable(-2);
    } else {
        doc->SetSurfColorTable(-1);
        const float white[3] = {1, 1, 1};
        doc->SetSurfColor(white);
    }

    // The markers use the undisplaced box and the same position formula as WOWaveSources, scaled
    // as ReadMesh scales the mesh. Both formulas must change together, or the markers leave the
    // wave centres. Sources dropped there for their wavelength still get a marker here.
    CCube<float> box = model->mesh.BoundingCube();
    box.x0 *= scale, box.y0 *= scale, box.z0 *= scale, box.x1 *= scale, box.y1 *= scale, box.z1 *= scale;
    const float R = std::max(box.x1 - box.x0, std::max(box.y1 - box.y0, box.z1 - box.z0)) / 30;
    const float ex = box.x1 - box.x0, ey = box.y1 - box.y0, ez = box.z1 - box.z0;
    const CPt3D<float> C((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, (box.z0 + box.z1) / 2);
    std::vector<float> x, starts, codes;
    std::vector<SColor> colors;
    for (int k = 0; k < std::clamp(s.WO_WSRC, 0, 4); ++k) {
        // Each marker adds six floats, so the starts are 0, 6, 12 and 18.
        starts.push_back(IndexToFloat(int(x.size())));
        codes.push_back(13);
        const CPt3D<float> S(C.x + s.WO_WS[k][0] * ex, C.y + s.WO_WS[k][1] * ey, C.z + s.WO_WS[k][2] * ez);
        x.insert(x.end(), {S.x, S.z, S.y, R, 36.5f, 0});
        const SColor c = k == s.WO_WSACT ? SColor{255, 50, 50} : SColor{0, 255, 255};
        colors.push_back(c);
        colors.push_back(c);
    }
    // Read before the append and put back after it, so the markers do not take over the selection.
    const int previous = doc->GetSel();
    if (!x.empty() && doc->AppendFloatFigure(NebBasicShape, x, starts, codes, colors, "")) {
        doc->EnableEdge(false);
        doc->EnableSurf(true);
        doc->SetSurfColorTable(-2);
        doc->SetSel(previous);
    }
    return true;
}

namespace {

// The wave mesh in model units into path (extension by its colours), without the vertices of
// the shells it left out; failures noted. False when the surface written is not closed.
bool WOWriteWave(const SWOModel& model, const std::filesystem::path& path, SWOExportResult* result)
{
    CMesh<float> out;   // left empty when the build fails
    if (model.waveFlatShells == 0)
        out = model.waveMesh;
    else
        WOWaveBuild(model.waveMesh, {}, true, &out);
    // Scales the copy only; model->waveMesh stays in mesh units for the next draw.
    if (model.modelScale != 1.0)
        out.Rescale(float(model.modelScale));
    if (out.IsEmpty() || SaveOBJSTL(out, WideFromPath(path)).empty())
        result->failed.push_back(path.string());
    // An empty mesh is already noted as failed, so it is not reported as open too.
    return out.IsEmpty() || SurfaceClosed(out);
}

}  // namespace

void SaveWave(SWOSettings* s, SWOModel* model, CNebFile* doc, const std::wstring& folder, const std::string& title,
              int sequence, const std::function<void()>& redraw, SWOExportResult* result)
{
    const int active = std::clamp(s->WO_WSACT, 0, 3);
    // The sequence overwrites these settings in place; they are kept here to be put back at the
    // end.
    const float amp = s->WO_AMP[active], att = s->WO_ATT[active], wl = s->WO_WL[active];
    const float pos[3] = {s->WO_WS[active][0], s->WO_WS[active][1], s->WO_WS[active][2]};
    const float phase = s->WO_PHASE;
    const std::filesystem::path dir = PathFromWide(folder);
    // The surface of an open model stays open however it is displaced: the sequence is named
    // with it.
    if (model->waveFlatShells > 0)
        result->notes.push_back(kWOFlatShellsLeftOut);
    // Every shell of no volume: nothing is left to write.
    if (model->waveFlatShells > 0 && model->waveMesh.FaceCount() == model->mesh.FaceCount())
        return;
    const bool closed = WOWriteWave(*model, dir / (title + "_Wave"), result);
    if (!closed)
        result->open.push_back(title + "_Wave");
    if (sequence <= WOSeqNone || sequence > WOSeqZ)
        return;
    // Both tables are indexed by the sequence value, so their order must match the WOSeq
    // constants; entry 0 only fills the place of WOSeqNone.
    static const char* const names[] = {"", "Amplitude", "Attenuation", "Wavelength", "Phase", "X", "Y", "Z"};
    static const int steps[] = {0, 10, 11, 20, 36, 101, 101, 101};
    const std::filesystem::path sub = dir / (std::string(names[sequence]) + "_sequence");
    if (!closed)
        result->open.push_back(sub.filename().string());
    std::error_code ec;
    std::filesystem::create_directory(sub, ec);
    // A redraw callback must leave model->waveMesh displaced by the current settings, since the
    // write after it takes its vertices from there.
    const auto draw = [&]() {
        if (redraw)
            redraw();
        else
            DrawWave(*s, model, doc);
    };
    const int n = steps[sequence];
    for (int i = 0; i < n; ++i) {
        // Amplitude runs from 0.1 to 1 and attenuation from 0 to 1. Wavelength starts at 0.05
        // because a source with 0 would be dropped. Phase stops at 35/36, as a full turn repeats
        // the first step. Position runs from -1 to 1, with step 50 at the centre.
        switch (sequence) {
        case WOSeqAmplitude: s->WO_AMP[active] = float(i + 1) * 0.1f; break;
        case WOSeqAttenuation: s->WO_ATT[active] = float(i) * 0.1f; break;
        case WOSeqWavelength: s->WO_WL[active] = float(i + 1) * 0.05f; break;
        case WOSeqPhase: s->WO_PHASE = float(i) / 36.0f; break;
        default: s->WO_WS[active][sequence - WOSeqX] = float(i) * 0.02f - 1; break;
        }
        draw();
        WOWriteWave(*model, sub / (std::string(names[sequence]) + "_" + WONumberText(i, n)), result);
    }
    // The final draw after this brings the preview and waveMesh back to the restored settings.
    s->WO_AMP[active] = amp, s->WO_ATT[active] = att, s->WO_WL[active] = wl, s->WO_PHASE = phase;
    for (int k = 0; k < 3; ++k)
        s->WO_WS[active][k] = pos[k];
    draw();
}

}  // namespace QOR
