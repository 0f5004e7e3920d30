#pragma once
// The mesh split panel without its controls: the settings record with its lines of the shared
// settings file, the number text of its boxes, the unit conversion, the cut-preview geometry and
// the names of the exported files. Panel_SP maps its controls to these.
#include <functional>
#include <string>
#include <vector>

#include "Foundation/FieldRule.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Mesh/Cube.h"
#include "Mesh/Pt3D.h"
#include "Mesh/TriMesh.h"

namespace QOR {
class CNebFile;
}

// The panel's settings, with their values before the settings file is read.
struct SSplitSettings {
    int m_method = 0;  // 0 planar, 1 natural, 2 grid, 3 radial
    int m_unit = 3;    // 0 meter, 1 decimeter, 2 centimeter, 3 millimeter, 4 inch
    float m_a = 0, m_b = 0, m_c = 1, m_d = 0;
    bool m_region = false;
    float m_rr = 0.5f, m_rx = 0.5f, m_ry = 0.5f, m_rz = 0.5f;
    bool m_closedCut = true;
    int m_secX = 2, m_secY = 2, m_secZ = 1;
    bool m_stagger = false;
    int m_adjDir = 0;
    int m_adjPlane = 0;
    int m_radDir = 2;
    int m_radN = 2;
    double m_startAngle = 0;
    double m_rcx = 0, m_rcy = 0;
    bool m_plug = true;
    int m_connType = 0;   // 0 Terrace, 1 Claw, 2 Pyramid
    int m_plugShape = 1;  // 0 Triangle .. 6 D-shape
    double m_plugDepth = 1.5;
    double m_dowelSize = 5;  // model unit
    double m_tolerance = 0;  // model unit
};

// The 29 keys of the panel in the order of their lines.
const std::vector<std::string>& SplitSettingKeys();

// One numeric field of the panel: settings key, the label of its control, unit, rule (its
// sentence is the one a typed refusal shows; none for a control that cannot leave its range or
// that refuses nothing but text) and the accessors of its member. Defaults are a fresh record's.
struct SSplitField {
    const char* key;
    const char* label;
    const char* unit;   // "model unit", "degrees", "ratio", "fraction", "" (a count or code)
    QOR::SFieldRule rule;
    double (*get)(const SSplitSettings&) = nullptr;
    void (*set)(SSplitSettings*, double) = nullptr;
};
// Every numeric field of the record in key order.
const std::vector<SSplitField>& SplitFields();
// The row of a key; null for a key that is no numeric field.
const SSplitField* SplitFieldOf(const std::string& key);

// Brings every field into its rule (SplitFields: section counts 1..100, the method 0..3, the
// axes 0..2, radial cuts 1..30, connector form 0..2, plug shape 0..6, plane coefficients -1..1,
// the region 0.01..1 and 0..1, a finite plug depth of 0 or more, a dowel size above 0, finite
// angles, centres and tolerance; a finite value beyond a closed bound goes to that bound, any
// other to its default), then the adjusted plane within the inner planes of its axis. True
// when nothing had to change; why (may be null) receives one line per change, "KEY: value
// breaks its rule (sentence); held is used".
bool ValidateSplitSettings(SSplitSettings* s, std::vector<std::string>* why = nullptr);
// ValidateSplitSettings without the lines.
void ClampSplitSettings(SSplitSettings* s);

// Reads the panel's keys (the last line of a key wins; a value that is not a number reads as 0,
// a unit word other than "meter", "dm", "cm", "mm" as inch), then validates, each change logged
// as "[ReadSplitSettings] KEY: ..." on the error stream. False, s unchanged, when the file is
// missing or cannot be read.
bool ReadSplitSettings(const std::wstring& path, SSplitSettings* s);
// The 29 lines "key value" in key order.
std::vector<std::string> SplitSettingLines(const SSplitSettings& s);
// Replaces the panel's lines of the file by SplitSettingLines.
bool SaveSplitSettings(const std::wstring& path, const SSplitSettings& s);

// The text of a value in a box: a whole number from 100.5 upwards, else three significant digits.
std::string SplitValToStr(double x);
// Millimetres per model unit: 1000, 100, 10, 1, 25.4; 1 for any other value.
double SplitUnitFactor(int unit);
// The factor of a unit choice: 0..3 as SplitUnitFactor, any other choice inch.
double SplitChoiceFactor(int choice);
inline double SplitToMM(int unit, double x) { return x * SplitUnitFactor(unit); }
// Takes a new unit and converts the stored connector lengths to it (dowel size, tolerance), so
// they keep their physical size. The factor old over new, which also scales the display.
double ChangeSplitUnit(SSplitSettings* s, int choice);

// Slider position of a value: 100 v in floats, rounded half away from zero.
int SplitNearest(float v);

// The displayed box: the mesh box (minimum at the origin) scaled about the origin.
QOR::CCube<float> SplitDisplayBox(const QOR::CCube<float>& meshBox, float scale);

// The range of A x + B y + C z over the corners of the box.
void SplitMinMaxD(const QOR::CCube<float>& box, float a, float b, float c, float* lo, float* hi);

// The preview of a cut as the data of one Plate figure: per plate three floats (thickness,
// outline count 1, vertex count, the counts as IndexToFloat) in y, its vertices in figure order
// (x, z, y) in x; the grid also gives one colour per vertex. Empty when there is nothing to show.
struct SSplitPreview {
    std::vector<float> x;
    std::vector<float> y;
    std::vector<QOR::SColor> colours;
};

// Planar and natural cut without region: the plane point on the dominant axis goes to regCenter.
// False, regCenter unchanged, when every coefficient is below 0.001 or the plane misses the box.
bool SplitPlanePreview(const QOR::CCube<float>& box, const SSplitSettings& s, QOR::CPt3D<float>* regCenter,
                       SSplitPreview* out);
// The circular cutting region: its centre to regCenter and its 36-point outline to regionPts.
bool SplitRegionPreview(const QOR::CCube<float>& box, const SSplitSettings& s, QOR::CPt3D<float>* regCenter,
                        std::vector<QOR::CPt3D<float>>* regionPts, SSplitPreview* out);
// The grid planes (offsets: one list per axis of the inner planes' shifts in cells); the plane
// chosen for adjustment is red, the others cyan.
bool SplitGridPreview(const QOR::CCube<float>& box, const SSplitSettings& s,
                      const std::vector<float> (&offsets)[3], SSplitPreview* out);
// The radial planes through the axis point, which goes to regCenter.
bool SplitRadialPreview(const QOR::CCube<float>& box, const SSplitSettings& s, QOR::CPt3D<float>* regCenter,
                        SSplitPreview* out);

// Connector type code of the mesh for a form (0 Terrace, 1 Claw, other Pyramid) and kind.
int SplitConnectorCode(int connType, bool plug);

// Name of the export folder: title, "_Split_", the time "HH:MM:SS", then every ":" and path
// separator of the whole name replaced by "-".
std::wstring SplitFolderName(const std::wstring& title, int hour, int minute, int second);
// A folder in parent named base that does not exist yet: base, else base "_2", "_3", ...; the
// folder is created. Empty when none could be created.
std::wstring MakeSplitFolder(const std::wstring& parent, const std::wstring& base);
// Base name of part i (from 0): "Mesh_<i+1>", or for the grid "Mesh_Z<z+1>_Y<y+1>_X<x+1>".
std::wstring SplitPartName(bool grid, int i, const QOR::CPt3D<int>& cell);

// ---- the split itself ----
// The pieces of one cut, in the cut's order; cells only for the grid; dowel triangles (nine
// floats each, mesh units).
struct SSplitCut {
    std::vector<QOR::CMesh<float>> parts;
    std::vector<QOR::CPt3D<int>> cells;
    std::vector<float> dowels;
    int flatShells = 0;   // shells of no volume left out of the cut (ShellsForCut)
    // Dowels were asked and none fits the cut faces: the parts have no connector.
    bool noDowel = false;
};
// What the export adds when dowels were asked and none fits.
inline constexpr const char* kSplitNoDowel = QOR_UI_TEXT("No dowel fits the cut: the parts have no connector.");

// Sets the connectors of mesh from the settings (plugs sized a tenth of the largest extent,
// dowels, tolerance and the 0.2 mm gap converted to mesh units by scale) and cuts it by the
// settings' method, its shells of no volume left out (counted in flatShells, also when the cut
// fails) and its shells turned inside out turned round (ShellsForCut): regCenter and regionPts
// are the last preview's, in display units. False, no part, when the cut fails or gives no part.
bool CutSplitMesh(QOR::CMesh<float>* mesh, const SSplitSettings& s, double scale,
                  const QOR::CPt3D<float>& regCenter, const std::vector<QOR::CPt3D<float>>& regionPts,
                  const std::vector<float> (&offsets)[3], SSplitCut* out);

// The written files of an export, in batch order of the parts.
struct SSplitWritten {
    std::vector<int> parts;            // index into the cut's parts of every written file
    std::vector<std::wstring> names;   // base names of the written parts
    std::vector<std::wstring> paths;   // full paths of the written parts
    std::vector<std::wstring> failed;  // files that could not be written
    std::vector<std::wstring> open;    // base names of written parts that are not closed solids
    std::wstring dowelPath;            // "Dowel.stl" when written
    bool stopped = false;              // the writing was cancelled
};

// Scales every part and the dowels by scale (display units), folds the faces of no area that the
// scale leaves (FoldFlatFaces) and those of next to no area the cuts left (FoldTinyFaces) and
// writes them into folder: parts as OBJ when coloured, else
// binary STL, named by SplitPartName; "Dowel.stl" when there are dowels. A part that cannot be
// written goes to failed and is not listed; one written that is not closed goes to open too. A
// closed shell of a part wound inward that is no cavity's wall (a sheet of an open model that a
// cap closed beneath it) is turned round (TurnInsideOutShells).
// next (may be null) hears the name of each file before it is made; once it answers false (the
// user cancelled) the writing ends there: the file it failed is not counted as failed, and
// stopped is set.
void WriteSplitParts(SSplitCut* cut, bool grid, bool coloured, float scale, const std::wstring& folder,
                     SSplitWritten* out, const std::function<bool(const std::wstring& name)>& next = nullptr);

// The figure command text that names and colours the written parts of an assembly: figure k
// is the k-th written part, coloured by entry (i mod 255) + 1 of colour table 13 with i its
// position among all parts.
std::string SplitAssemblyCommand(const SSplitWritten& written);

// The assembly document of an export: the written parts as its figures in their order (the first
// replaces what doc held, its view kept), each part's memory given back once the document holds
// it, then named and coloured by SplitAssemblyCommand. False when a part or the text is refused.
bool ReadSplitAssembly(SSplitCut* cut, const SSplitWritten& written, QOR::CNebFile* doc);
