#pragma once
// The Wireframe method: contour wires of the model on parallel or radial section planes, drawn
// over the model; exported as a 2D line drawing of the wires seen in the current view (hidden
// parts removed, an outline around the model) or as a printable 3D wire sculpture made by
// thickening the wires in a voxel volume.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"
#include "FabMethods/WOSheetExport.h"
#include "Image/Img2D.h"
#include "Shape/DispMgr.h"

namespace QOR {

class CNebFile;

// The matrices and viewport of the view's last drawing (column-major 4 x 4, viewport x, y, w, h).
struct SWOView {
    float mv[16];
    float pj[16];
    float vp[4];
};

// The preview: nothing without a mesh in the slotted-grid generator. The document shows the
// model (black for the 2D export, hidden for the 3D one) and the wires; model->wires holds them
// in model units. A failed generator gives "Failed to generate hash wireframe." or "Failed to
// generate radial wireframe." on the canvas. The result: whether the export button is on.
bool DrawWireframe(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report);

// The visible runs of one wire (model units) in the view, tested against the depth image (16
// bits, top row first) of the same drawing, as black open polylines of line width 0 in canvas
// pixels (y down). Returns the number of polylines added.
int WF3Dto2D(const std::vector<CPt3D<float>>& wire, const CImg2D<unsigned short>& depth, const SWOView& view,
             CDispMgr* shapes);

// The outline level of pass 0: -100 x clearance rounded half away from zero.
int WF2DOutlineLevel(double clearance);

// The 2D export: the wires through WF3Dto2D, the outlines around the silhouette of the depth
// image (grown by the clearance in red, the silhouette in black, a light socket tab when asked),
// written as title + "_WF2D" .dxf, .shp and .svg; shapes receives the drawing for a new VY
// window. depth and view come from one fresh render of the window.
void SaveWF2D(const SWOSettings& s, const SWOModel& model, const CImg2D<unsigned short>& depth, const SWOView& view,
              const std::wstring& folder, const std::string& title, CDispMgr* shapes, SWOExportResult* result);

// The 3D export's resolution: 384 + trunc(1152 x layers / 240) voxels across the model.
int WF3DResolution(const SWOSettings& s);
// The iso level from the mean of the filtered wires: t + trunc(t x (3 - thickness) x 0.45),
// held to 1 .. 65535.
int WF3DLevel(double mean, int thickness);

// The wires' field that the wire sculpture is the iso-surface of, one voxel layer at a time:
// the wires (model units) drawn at scale voxels per unit with a 10-voxel margin (ImgMaskLine3D,
// 65535) into a volume of the given size, smoothed by ten 3 x 3 x 3 means (ImgFltMean3D, the
// window cut at the volume's faces), handed to layer(z, values) for z = 0 .. size[2] - 1 in
// turn, w x h values row by row. Only a few layers are held at a time. False, without a layer,
// for a size below 3 or one whose layer counts 2^31 voxels, or when memory runs out.
bool WF3DField(const std::vector<std::vector<CPt3D<float>>>& wires, float scale, const int64_t size[3],
               const std::function<void(int, const unsigned short*)>& layer);

// The wire sculpture: the iso-surface of the wires' field (WF3DField) at WF3DLevel of the mean
// of its non-zero voxels, simplified to a tenth; triangles in model units. The field, the
// surface and its simplification go a few layers at a time (pieces of the surface simplified
// apart, the edges where they meet kept), so the memory follows the sculpture, not the volume.
// False with the message ("Insufficient memory." before any work for a volume of 2^31 voxels or
// more, or when memory runs out; "Failed to generate 3D wireframe." when no surface results).
// pieceTriangles: the new triangles of each of those pieces (0: about a quarter of a million).
bool WF3DSolid(const std::vector<std::vector<CPt3D<float>>>& wires, float scale, const int64_t size[3],
               int thickness, std::vector<float>* triangles, std::string* message, size_t pieceTriangles = 0);

// The 3D export: title + "_WF3D.stl"; display receives the triangles in figure order for a new
// NEB window. Failures go to report.box and result.
bool SaveWF3D(const SWOSettings& s, const SWOModel& model, const std::wstring& folder, const std::string& title,
              std::vector<float>* display, const SWOReport& report, SWOExportResult* result);

}  // namespace QOR
