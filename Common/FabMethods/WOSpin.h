#pragma once
// The Spin method: the spin body (WOCalc's CalcSpin) bent around a vertical axis in WO_RPT
// copies onto a cylinder, cone, vase, spherical band or spiral, with flat plates closing the
// cap and base cuts. The preview is the document's "Body", "Cap" and "Base" figures; the
// export writes them as one STL.
#include <string>
#include <vector>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"
#include "FabMethods/WOSheetExport.h"
#include "Geom2D/NCSpl.h"

namespace QOR {

class CNebFile;

// The wrap of one shape: maps model points (mesh units) of copy i to model units.
class CWOSpinMap {
public:
    // False when the shape cannot be made (a vase profile the spline cannot give).
    bool Init(const SWOSettings& s, const SWOModel& model);
    // The mapped point (x, y, height); false when the vase spline gives no point there.
    bool Map(int copy, float x, float y, float z, CPt3D<float>* out) const;
    // The height of a plate's cut line at mesh height z (the sphere's mapped latitude).
    float CutHeight(float z) const;

    // The spiral: P and the angle at arc length L.
    double SpiralP() const { return m_P; }
    static double SpiralTheta(double L, double P);

private:
    SWOSettings m_s;
    CCube<float> m_box;
    double m_scale = 1;
    double m_P = 1;
    mutable CNCSpl<float> m_vase;   // the vase profile: (height, radius) over the knot index
};

// The shape operation: copy i of the body at floats i x N of wrapped, contour k of copy i at
// entry i x n + k of each list (contours[0] cap, contours[1] base). Lists must be sized; false
// (values partly written) when a point cannot be mapped.
bool WrapSpin(const SWOSettings& s, const SWOModel& model, std::vector<float>* wrapped,
              std::vector<std::vector<CPt2D<float>>>* contours);

// One end's plate (0 cap, 1 base) from its mapped contours (the plate's circles or outline are
// appended to them) as figure buffers; regionsLeft counts inner-face regions that could not be
// triangulated. bodyWise: the contours run as the body's faces run them, so that where the
// plate's face with the cross-sections left out cannot be triangulated (cross-sections that
// touch or cross, as overlapping shells give) each is closed by a face of its own beside the
// whole plate; apart (may be null) tells whether that was done.
void SpinPlate(const SWOSettings& s, const SWOModel& model, const CWOSpinMap& map, int end,
               std::vector<std::vector<CPt2D<float>>>* contours, std::vector<float>* x, std::vector<float>* starts,
               std::vector<float>* codes, int* regionsLeft, bool bodyWise = false, bool* apart = nullptr);

// The preview. "Insufficient memory." (report.box) when the copies cannot be held, "Failed to
// generate spin." (canvas) when the shape cannot be made; either leaves the document cleared.
// A plate region left out is reported on the canvas and kept in model->openSolid.
bool DrawSpin(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report);

// The document's scene as folder/Spin.stl; a surface that is not closed is named in result->open,
// shells of no volume that CalcSpin left out in a note (kWOFlatShellsLeftOut); nothing is
// written (false) when they were all the model held.
bool SaveSpin(const SWOModel& model, CNebFile* doc, const std::wstring& folder, SWOExportResult* result);

}  // namespace QOR
