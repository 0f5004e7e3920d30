/*
 * Composes the plain-text settings report of an export and writes it to disk. A small collector
 * turns labels and values into lines, and the type of each value decides how it is printed.
 * WOReadmeText fills it from top to bottom: a common head, a sheet or printer block, the
 * parameters of the chosen method, the totals of the info block and fixed notes. SavePara renders
 * that text first and then hands it to ReplaceFile under a name made from the title.
 */
#include "FabMethods/WOReadme.h"

#include "FabMethods/WOSheetExport.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace QOR {

namespace {

// Collects the report in one string. The Value overloads are chosen by the declared type of the
// setting, so changing a setting from int to bool or double also changes how its line looks.
class CWOReadme {
public:
    void Line(const std::string& text) { m_text += text + "\n"; }
    // "%g" keeps six significant digits and drops trailing zeros: 2.50 prints as 2.5, and 1234567
    // as 1.23457e+06.
    void Value(const char* label, double v) { Line(label + Format("%g", v)); }
    // Widening 0.1f gives 0.10000000149, which the six digits of "%g" still print as 0.1.
    void Value(const char* label, float v) { Value(label, double(v)); }
    void Value(const char* label, int v) { Line(label + std::to_string(v)); }
    void Value(const char* label, bool v) { Line(std::string(label) + (v ? "1" : "0")); }
    // Text has to arrive as std::string: a bare character pointer would convert to bool first and
    // print 1.
    void Value(const char* label, const std::string& v) { Line(label + v); }
    // Adds no line break, so the caller places its own.
    void Raw(const char* text) { m_text += text; }
    const std::string& Text() const { return m_text; }

private:
    static std::string Format(const char* format, double v)
    {
        // The longest "%g" results are about a dozen characters, far below 64; snprintf would cut
        // a longer one instead of overrunning.
        char text[64];
        std::snprintf(text, sizeof text, format, v);
        return text;
    }
    std::string m_text;
};

}  // namespace

std::string WOReadmeText(const SWOSettings& s, const SWOModel& model)
{
    // Indexed directly by WO_METHOD, while the switch below uses the enumerators, so the order
    // here must follow their numeric values.
    static const char* const methods[11] = {"Null", "Contour", "Stack", "Hash", "Plate", "Relief",
                                            "Module", "Spin", "Spring", "Wave", "Wireframe"};
    static const char* const units[4] = {"meter", "dm", "cm", "mm"};
    CWOReadme r;
    r.Line(">>>>>> Wexlo settings <<<<<<");
    const int m = s.WO_METHOD;
    // A method outside 1 to 10 prints "Null", which also keeps the index inside the table.
    r.Line(std::string("Method: ") + (m >= 1 && m <= 10 ? methods[m] : "Null"));
    // Values 0 to 3 select a name; anything else, negative values included, reads as inch.
    r.Line(std::string("Unit:   ") + (s.WO_UNIT >= 0 && s.WO_UNIT < 4 ? units[s.WO_UNIT] : "inch"));
    const CCube<float> box = model.mesh.BoundingCube();
    // The box is in mesh units and modelScale converts it: x from -1 to 3 at a scale of 2.5 prints
    // 10.
    r.Value("Model size X: ", double(box.x1 - box.x0) * model.modelScale);
    r.Value("Model size Y: ", double(box.y1 - box.y0) * model.modelScale);
    r.Value("Model size Z: ", double(box.z1 - box.z0) * model.modelScale);
    // Methods 1 to 4 are Contour, Stack, Hash and Plate in the table above, the ones cut from
    // sheets.
    if (m >= 1 && m <= 4) {
        r.Value("Sheet width:     ", s.WO_SHEET_W);
        r.Value("Sheet height:    ", s.WO_SHEET_H);
        r.Value("Sheet thickness: ", s.WO_SHEET_T);
        r.Line(s.WO_NESTING == 0 ? "Nesting: balanced" : s.WO_NESTING == 1 ? "Nesting: compact" : "Nesting: ordered");
    }
    if (m == WO_Module) {
        r.Value("Printer bed shape: ", s.WO_PRINTER_BEDS);
        r.Value("Printer D:         ", s.WO_PRINTER_D);
        r.Value("Printer X:         ", s.WO_PRINTER_X);
        r.Value("Printer Y:         ", s.WO_PRINTER_Y);
        r.Value("Printer Z:         ", s.WO_PRINTER_Z);
    }
    // The labels of a block are padded with blanks to one width so that the values line up; a
    // longer label means padding the whole block again.
    switch (m) {
    case WO_Contour:
        r.Value("Direction:          ", s.WO_SDIR);
        r.Value("Frame:              ", s.WO_FRMSHAPE);
        r.Value("Boundary clearance: ", s.WO_BCL);
        r.Value("Base light socket:  ", s.WO_BASE);
        r.Value("Socket width:       ", s.WO_BASEW);
        r.Value("Socket height:      ", s.WO_BASEH);
        break;
    case WO_Stack:
        r.Value("Direction:  ", s.WO_SDIR);
        r.Value("Dowel size: ", s.WO_S_DOWEL);
        r.Value("Ring width: ", s.WO_CONTOUR_W);
        break;
    case WO_Hash:
        r.Value("Tolerance:            ", s.WO_SLOT_T);
        r.Value("Orthogonal or radial: ", s.WO_ORT);
        r.Value("Radial center x:      ", s.WO_RCX);
        r.Value("Radial center y:      ", s.WO_RCY);
        r.Value("Ring width:           ", s.WO_CONTOUR_W);
        r.Value("X layer:              ", s.WO_X_LAYER);
        r.Value("Z layer:              ", s.WO_Z_LAYER);
        r.Value("Tilt:                 ", s.WO_TILT);
        r.Value("Text size:            ", s.WO_TXTSIZE);
        break;
    case WO_Plate:
        r.Value("Tolerance:    ", s.WO_SLOT_T);
        r.Value("Finger width: ", s.WO_FINGER_W);
        r.Value("Text size:    ", s.WO_TXTSIZE);
        r.Value("Mold making:  ", s.WO_MOLD);
        break;
    case WO_Relief:
        r.Value("Direction:              ", s.WO_RDIR);
        r.Value("Single or Double-sided: ", s.WO_SGLS);
        r.Value("Positive or negative:   ", s.WO_POS);
        r.Value("Relief thickness:       ", s.WO_RELIEF_T);
        r.Value("Base shape:             ", s.WO_BASE_S);
        r.Value("Base thickness:         ", s.WO_BASE_T);
        r.Value("Border size:            ", s.WO_BORDER_S);
        r.Value("Border thickness:       ", s.WO_BORDER_T);
        r.Value("Boundary clearance:     ", s.WO_BCL);
        break;
    case WO_Module:
        r.Value("Planar or natural:      ", s.WO_PLANE);
        r.Value("Plug or dowel:          ", s.WO_PLUG);
        r.Value("Terrace, claw, pyramid: ", s.WO_TCP);
        r.Value("Plug shape:             ", s.WO_PLUG_S);
        r.Value("Plug depth/w:           ", s.WO_PLUG_D);
        r.Value("Dowel size:             ", s.WO_M_DOWEL);
        r.Value("Tolerance:              ", s.WO_PLUG_T);
        r.Value("Imprint part number:    ", s.WO_PARTNO);
        r.Value("Start number:           ", s.WO_STANO);
        // Shows the prefix as CleanWOPrefix returns it, which can differ from the raw setting.
        r.Value("Prefix:                 ", CleanWOPrefix(s.WO_PREFIX));
        break;
    case WO_Spin:
        r.Value("Spin space:      ", s.WO_SPS);
        r.Value("Repeat:          ", s.WO_RPT);
        r.Value("Orientation:     ", s.WO_ORI);
        r.Value("Sphere angle:    ", s.WO_SPH);
        r.Value("Model diameter:  ", s.WO_MID);
        r.Value("Top diameter:    ", s.WO_CTD);
        r.Value("Bottom diameter: ", s.WO_CBD);
        r.Value("Control points:  ", s.WO_KNOT);
        r.Value("Arc angle:       ", s.WO_ARA);
        r.Value("Separation:      ", s.WO_SEP);
        r.Value("Model thickness: ", s.WO_MT);
        r.Value("Cap line:        ", s.WO_SC);
        r.Value("Cap thickness:   ", s.WO_SCT);
        r.Value("Base line:       ", s.WO_SB);
        r.Value("Base thickness:  ", s.WO_SBT);
        break;
    case WO_Spring:
        r.Value("Layer width: ", s.WO_SGW);
        r.Value("Thickness:   ", s.WO_SGT);
        r.Value("Separation:  ", s.WO_SGS);
        break;
    // The braces give k its own scope; without them the later case labels would jump past its
    // initialisation, which does not compile.
    case WO_Wave: {
        // The clamp keeps k inside the four sources whatever the setting holds. The report counts
        // from 1, so a setting of 7 reads source index 3 and prints 4. Parameters of the other
        // sources are left out.
        const int k = std::clamp(s.WO_WSACT, 0, 3);
        r.Value("Oscillate in:            ", s.WO_WOD);
        r.Value("Number of source:        ", s.WO_WSRC);
        r.Value("Active source:           ", k + 1);
        r.Value("X:                       ", s.WO_WS[k][0]);
        r.Value("Y:                       ", s.WO_WS[k][1]);
        r.Value("Z:                       ", s.WO_WS[k][2]);
        r.Value("Amplitude:               ", s.WO_AMP[k]);
        r.Value("Attenuation:             ", s.WO_ATT[k]);
        r.Value("Wavelength:              ", s.WO_WL[k]);
        r.Value("Phase:                   ", s.WO_PHASE);
        break;
    }
    case WO_Wireframe:
        r.Value("Orthogonal or radial: ", s.WO_ORT);
        r.Value("2D or 3D wireframe:   ", s.WO_WF2D);
        r.Value("X layer:              ", s.WO_X_LAYER);
        r.Value("Y layer:              ", s.WO_Y_LAYER);
        r.Value("Z layer:              ", s.WO_Z_LAYER);
        r.Value("Tilt:                 ", s.WO_TILT);
        r.Value("Boundary clearance:   ", s.WO_BCL);
        r.Value("Base light socket:    ", s.WO_BASE);
        r.Value("Socket width:         ", s.WO_BASEW);
        r.Value("Socket height:        ", s.WO_BASEH);
        r.Value("Wire thickness:       ", s.WO_WIRET);
        break;
    // A method without a block of its own goes straight on to the totals.
    default:
        break;
    }
    // Taken from the info block as the caller left it; nothing is recalculated here.
    r.Value("Parts:         ", model.info.parts);
    r.Value("Machine time:  ", model.info.machineTime);
    r.Value("Assembly time: ", model.info.assemblyTime);
    r.Value("Total time:    ", model.info.totalTime);
    // The notes carry their line break in front. The total time line has already ended, so this
    // first break leaves a blank line, and each later one ends the note before it.
    r.Raw("\n2D assembly files are stored in the Asm_* folders.");
    r.Raw("\n3D assembly is stored in the Asm3D.* files.");
    r.Raw("\nCutting files are stored in the Cut_* folders.");
    r.Raw("\nThe unit of the cutting data is millimeter.");
    r.Raw("\n3D printing files are stored in the Print folder.\n");
    r.Raw("\nDXF and SVG format can be read by most CAD software.");
    r.Raw("\nNBS native format can be read by 3D window.");
    r.Raw("\nSHP native format can be read by 2D window.\n");
    return r.Text();
}

bool SavePara(const SWOSettings& s, const SWOModel& model, const std::wstring& folder, const std::string& title)
{
    // Only the title passes through WOSafeName; the suffix is added afterwards and stays as
    // written.
    const std::filesystem::path path =
        PathFromWide(folder) / std::filesystem::path(WOSafeName(title) + "_Readme.txt");
    // Built before ReplaceFile is called, so the callback has nothing left to do but stream the
    // finished text.
    const std::string text = WOReadmeText(s, model);
    return ReplaceFile(WideFromPath(path).c_str(), "SavePara", [&text](std::ostream& out) {
        out << text;
        return true;
    });
}

}  // namespace QOR
