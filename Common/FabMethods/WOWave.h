#pragma once
// The Wave method: the model's surface displaced by up to four wave sources, shown with a
// marker sphere per source and written as a mesh, optionally as a sequence in which one wave
// parameter runs through a fixed range.
#include <functional>
#include <string>
#include <vector>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"
#include "FabMethods/WOSheetExport.h"

namespace QOR {

class CNebFile;

// The sequences of the export: 0 none, 1 amplitude, 2 attenuation, 3 wavelength, 4 phase,
// 5 X, 6 Y, 7 Z (the order of the panel's choice).
enum EWOWaveSequence : int {
    WOSeqNone = 0, WOSeqAmplitude, WOSeqAttenuation, WOSeqWavelength, WOSeqPhase, WOSeqX, WOSeqY, WOSeqZ,
};

// The displaced positions of the mesh's vertices (mesh units) by the settings' sources and
// direction; sources without wavelength (a mesh without extent) add nothing.
void WaveDisplace(const SWOSettings& s, const CMesh<float>& mesh, std::vector<CPt3D<float>>* out);

// The wave mesh of the model: the mesh less the faces of its shells of no volume
// (FlatShellFaces), counted in waveFlatShells. Its vertices are the mesh's, in their order (those
// of the shells left out then unused), so that the displaced positions of the mesh's vertices
// fit it. When every shell is of no volume it is the whole mesh, which the export does not write.
void PrepareWaveMesh(SWOModel* model);

// The preview: blanks the info block; false without a mesh. Otherwise the wave mesh (made by
// PrepareWaveMesh when its vertices are not the mesh's) receives the displaced positions and the
// document is replaced by it, scaled by the model scale, plus one marker figure of the sources
// (the active one red).
bool DrawWave(const SWOSettings& s, SWOModel* model, CNebFile* doc);

// The export: the current wave mesh as folder/(title + "_Wave"), then for a sequence the folder
// (parameter + "_sequence") with one mesh per step, each written after redraw (the panel's
// Draw: it saves the settings and runs the preview; when empty DrawWave runs on doc). Every mesh
// is written in model units, without unused vertices; the shells of no volume the wave mesh
// left out are named in a note (kWOFlatShellsLeftOut), and a surface that is not closed (an open
// model) in result->open with its sequence folder. The settings are restored and redrawn at
// the end.
void SaveWave(SWOSettings* s, SWOModel* model, CNebFile* doc, const std::wstring& folder, const std::string& title,
              int sequence, const std::function<void()>& redraw, SWOExportResult* result);

}  // namespace QOR
