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

// The preview: blanks the info block; false without a mesh. Otherwise the wave mesh (a copy of
// the mesh) receives the displaced positions and the document is replaced by it, scaled by the
// model scale, plus one marker figure of the sources (the active one red).
bool DrawWave(const SWOSettings& s, SWOModel* model, CNebFile* doc);

// The export: the current wave mesh as folder/(title + "_Wave"), then for a sequence the folder
// (parameter + "_sequence") with one mesh per step, each written after redraw (the panel's
// Draw: it saves the settings and runs the preview; when empty DrawWave runs on doc). Every mesh
// is written in model units. The settings are restored and redrawn at the end.
void SaveWave(SWOSettings* s, SWOModel* model, CNebFile* doc, const std::wstring& folder, const std::string& title,
              int sequence, const std::function<void()>& redraw, SWOExportResult* result);

}  // namespace QOR
