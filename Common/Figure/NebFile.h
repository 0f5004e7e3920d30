#pragma once
// The figure document of a NEB window: an ordered list of figures (header, raw data block,
// style record), the view settings all figures share, three axis records and a selection.
// Its files (.nbs text, .nbd data), the command text, the builders from arrays and buffers and
// the importers are members too; their sources are NebFileIO.cpp, NebCmd.cpp, NebBuffer.cpp,
// NebImport.cpp and NebMeshFile.cpp.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Foundation/Records.h"
#include "Foundation/Token.h"
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"
#include "Mesh/Picture.h"
#include "Mesh/Pt3D.h"
#include "Mesh/Shape3D.h"

namespace QOR {

template <class T> class CMesh;
class CFileReplace;
class CNebSocket;

enum EVolumeRenderMode : int32_t {
    VRFull = 1,       // full volume rendering
    VRTriplane = 2,   // three orthogonal planes
};

// The style record of one figure. Colours are floats 0..1; colour-table numbers 0..13 pick a
// built-in table, -1 a solid colour, -2 the figure's true colours.
struct SNebInfo {
    std::string name;
    int32_t nSample;
    int32_t nPointStyle;
    float fPointSize;
    int32_t nLineStyle;
    int32_t nLineWidth;
    float fBarWidth;
    float f3DTextSize;
    bool bShowPoint;
    bool bShowEdge;
    bool bShowSurf;
    bool bShowTex;
    int32_t nPointColorTable;
    int32_t nEdgeColorTable;
    int32_t nSurfColorTable;
    float pointRGB[3];
    float edgeRGB[3];
    float surfRGB[3];
    float fAlpha;
    int32_t nClipDir;        // -1 none, 0 X, 1 Y, 2 Z; not stored in files
    CCube<float> clipBox;    // normalised 0..1 per axis
    SPicture texture;
    EVolumeRenderMode vrMode;
    std::vector<int32_t> volRGBPos;
    std::vector<CPt3D<float>> volRGB;
    std::vector<CPt2D<int>> volAlphaPos;

    SNebInfo();
    // The defaults of a figure type; the name stays for a value outside 1 to 10.
    void Reset(int type);
    // The figure-key lines of the text file; a texture file name that is not empty is named on
    // a "TexFile" line.
    void Write(std::ostream& os, const std::wstring& textureName) const;
};

// View settings shared by every figure of a document.
struct CSharedInfo {
    bool bMaximized;
    CSize2D<int> winSize;
    CRect<float> viewport;
    bool bOrthoProj;
    bool bFixedAspect;
    float viewAngle[3];   // radians about X, Y, Z
    float bkRGB[3];
    bool bAxis;
    float axisRGB[3];
    bool bColorbar;
    CPt2D<float> colorbarPos;
    CSize2D<int> colorbarSize;
    bool bLegend;
    CPt2D<float> legendPos;
    SFontInfo legendFont;
    bool bLighting;
    float lightAngle[2];   // radians about X and Y
    float ambient[4];

    CSharedInfo();
    // Every field from the viewport on to its default (the legend face name kept), then the
    // adjustments of the figure type.
    void Reset(int type);
    void Write(std::ostream& os) const;
};

struct SAxisInfo {
    std::string title;
    std::vector<std::string> ticks;
    SFontInfo titleFont;
    SFontInfo tickFont;
    bool bGrid;
    bool bAutoTick;
    bool bAutoLim;
    float fMin;
    float fMax;

    SAxisInfo();
    void Reset(const std::string& title);
    // Empties title and tick labels, grid and automatic ticks off.
    void Hide();
};

// Window sizes a figure file or command text may set; larger or smaller values are clamped.
constexpr int kNebMinWinSize = 16;
constexpr int kNebMaxWinSize = 16384;

// Saves a texture picture as a PNG file; the program installs the toolkit's writer. Without
// one, textures are not saved (no "TexFile" line is written). It is given the temporary of the
// texture file, which the figure file's save replaces together with the figure files.
using NebPictureSaver = bool (*)(const wchar_t* path, const SPicture& picture);
void SetNebPictureSaver(NebPictureSaver saver);

class CNebFile {
public:
    CNebFile();
    CNebFile(const CNebFile& other);
    CNebFile& operator=(const CNebFile& other);
    ~CNebFile();

    // ---- document ----
    void Clear(bool resetView);
    void Swap(CNebFile& other);
    void Append(const CNebFile& other);
    // Appends one figure of the given type from float buffers (element type 7): the low mantissa
    // byte of every x float is cleared in place first (unless keepBits: a solid whose fine detail
    // that rounding would merge into faces of no area); y, z and the true colours are copied when
    // present. The new figure is selected and named. False, nothing appended, for an empty x or
    // when the document refuses the figure.
    bool AppendFloatFigure(ENebType type, std::vector<float>& x, const std::vector<float>& y,
                           const std::vector<float>& z, const std::vector<SColor>& colors,
                           const std::string& name, bool keepBits = false);
    // A run of appended figures (a preview of many thousand plates): while it is open, adding a
    // figure leaves the other headers' figure count as it is and selecting one leaves the other
    // figures' clip directions; closing it brings both up to date at once, as the run's last
    // selection does (every other figure's clip direction cleared). Runs do not nest.
    void BeginAppendRun();
    void EndAppendRun();
    void CopySetting(const CNebFile& other);
    void ResetSharedInfoAxis();
    int NebCount() const { return static_cast<int>(m_headers.size()); }
    int GetNebType(int i) const;
    int GetNebType() const { return GetNebType(m_sel); }
    bool Has3DNeb() const;
    bool HasTrueColor() const;
    int GetSel() const { return m_sel; }
    void SetSel(int i);

    // Header and style record of figure i; the caller passes a valid index.
    const SNebHeader& GetHeader(int i) const { return m_headers[size_t(i)]; }
    const SNebInfo& GetInfo(int i) const { return m_infos[size_t(i)]; }
    SNebInfo& GetInfo(int i) { return m_infos[size_t(i)]; }
    const CSharedInfo& GetSharedInfo() const { return m_shared; }
    CSharedInfo& GetSharedInfo() { return m_shared; }

    // ---- figure list ----
    int InsertNeb(int i, const SNebHeader& header);
    int AddNeb(const SNebHeader& header) { return InsertNeb(NebCount(), header); }
    int ReplaceNeb(int i, const SNebHeader& header);
    void RemoveNeb(int i);

    int64_t XByteSize(int i) const;
    int64_t YByteSize(int i) const;
    int64_t ZByteSize(int i) const;
    int64_t CByteSize(int i) const;
    int64_t DataByteSize(int i) const;
    unsigned char* XPtr(int i);
    unsigned char* YPtr(int i);
    unsigned char* ZPtr(int i);
    unsigned char* CPtr(int i);
    const unsigned char* XPtr(int i) const;
    const unsigned char* YPtr(int i) const;
    const unsigned char* ZPtr(int i) const;
    const unsigned char* CPtr(int i) const;

    // ---- the 4-character edit lock kept in the headers ----
    bool HasPassword() const;
    unsigned GetPassword() const;
    void SetPassword(unsigned v);

    // ---- shared view settings ----
    void SetXAngle(float a);
    void SetYAngle(float a);
    void SetZAngle(float a);
    void SetLightXAngle(float a);
    void SetLightYAngle(float a);
    void GetBKColor(float* c) const;
    void SetBKColor(const float* c);
    void GetAxisColor(float* c) const;
    void SetAxisColor(const float* c);
    void GetAmbientLight(float* c) const;
    void SetAmbientLight(const float* c);
    SFontInfo GetLegendFontInfo() const { return m_shared.legendFont; }
    void SetLegendFontInfo(const SFontInfo& f) { m_shared.legendFont = f; }

    // ---- axes (n = 0, 1, 2) ----
    std::string GetTitle(int n) const { return m_axis[n].title; }
    void SetTitle(int n, const std::string& t) { m_axis[n].title = t; }
    SFontInfo GetTitleFontInfo(int n) const { return m_axis[n].titleFont; }
    void SetTitleFontInfo(int n, const SFontInfo& f) { m_axis[n].titleFont = f; }
    SFontInfo GetTickFontInfo(int n) const { return m_axis[n].tickFont; }
    void SetTickFontInfo(int n, const SFontInfo& f) { m_axis[n].tickFont = f; }
    bool IsGridEnabled() const { return m_axis[0].bGrid && m_axis[1].bGrid && m_axis[2].bGrid; }
    bool IsGridEnabled(int n) const { return m_axis[n].bGrid; }
    bool IsAutoTickEnabled(int n) const { return m_axis[n].bAutoTick; }
    bool IsAutoLimitEnabled(int n) const { return m_axis[n].bAutoLim; }
    void EnableGrid(int n, bool b) { m_axis[n].bGrid = b; }
    void EnableAutoTick(int n, bool b) { m_axis[n].bAutoTick = b; }
    void EnableAutoLimit(int n, bool b) { m_axis[n].bAutoLim = b; }
    void GetLimits(int n, float* mn, float* mx) const;
    void SetLimits(int n, float a, float b);
    void ResetAxis(int n, const std::string& title) { m_axis[n].Reset(title); }
    void HideAxis(int n) { m_axis[n].Hide(); }
    void SetTicks(int n, const std::string& text);
    std::string GetTicks(int n) const;
    const SAxisInfo& GetAxis(int n) const { return m_axis[n]; }

    // ---- style of the selected figure ----
    std::string GetNebName() const;
    void SetNebName(const std::string& s);
    std::string GetNebName(int i) const;
    void SetNebName(int i, const std::string& s);
    int GetSample() const;
    void SetSample(int v);   // at least 1
    int GetPointStyle() const;
    void SetPointStyle(int v);
    float GetPointSize() const;
    void SetPointSize(float v);
    int GetLineStyle() const;
    void SetLineStyle(int v);
    int GetLineWidth() const;
    void SetLineWidth(int v);
    float GetBarWidth() const;
    void SetBarWidth(float v);
    float Get3DTextSize() const;
    void Set3DTextSize(float v);
    bool IsPointEnabled() const;
    void EnablePoint(bool b);
    bool IsEdgeEnabled() const;
    void EnableEdge(bool b);
    bool IsSurfEnabled() const;
    void EnableSurf(bool b);
    bool IsTexEnabled() const;
    void EnableTex(bool b);
    int GetPointColorTable() const;
    void SetPointColorTable(int v);
    int GetEdgeColorTable() const;
    void SetEdgeColorTable(int v);
    int GetSurfColorTable() const;
    void SetSurfColorTable(int v);
    void GetPointColor(float* c) const;
    void SetPointColor(const float* c);
    void GetEdgeColor(float* c) const;
    void SetEdgeColor(const float* c);
    void GetSurfColor(float* c) const;
    void SetSurfColor(const float* c);
    float GetAlpha() const;
    void SetAlpha(float v);
    float GetClipXmin() const;
    float GetClipYmin() const;
    float GetClipZmin() const;
    float GetClipXmax() const;
    float GetClipYmax() const;
    float GetClipZmax() const;
    void SetClipXmin(float v);
    void SetClipYmin(float v);
    void SetClipZmin(float v);
    void SetClipXmax(float v);
    void SetClipYmax(float v);
    void SetClipZmax(float v);
    void ShiftClipX(float d);
    void ShiftClipY(float d);
    void ShiftClipZ(float d);
    int GetClipDir() const;
    void SetClipDir(int v);
    EVolumeRenderMode GetVolumeRenderingMode() const;
    void SetVolumeRenderingMode(EVolumeRenderMode m);
    void GetVolColorMap(std::vector<int32_t>* pos, std::vector<CPt3D<float>>* rgb,
                        std::vector<CPt2D<int>>* alpha) const;
    void SetVolColorMap(const std::vector<int32_t>& pos, const std::vector<CPt3D<float>>& rgb,
                        const std::vector<CPt2D<int>>& alpha);
    bool HasTexture() const;
    // Loads a regular picture file through the installed picture loader.
    bool OpenTexImage(const wchar_t* path);
    void RemoveTex();

    // ---- files ----
    // The end of a figure text file that a caller writes (a window's drawing) and the files of
    // the document it writes itself, into temporaries it adds to parts; false abandons the save.
    using TextAppendix = std::function<bool(std::ofstream& out, std::vector<CFileReplace*>* parts)>;
    // A text path writes the figure text file, its data file (.nbd of the same name, when a
    // figure needs one) and its textures as one document: all replace their old files together,
    // or none does and false, the failure reported once. A .nbd path writes the data file alone.
    bool Save(const wchar_t* path, const TextAppendix& appendix = nullptr);
    bool Open(const wchar_t* path);
    bool SaveNBD(const wchar_t* path);
    bool OpenNBD(const wchar_t* path);

    // ---- command text ----
    bool ReadCmd(const std::string& text);

    // ---- builders and readers ----
    template <class X, class Y, class Z>
    bool ReadBuffer(ENebType type, const X* x, int nx, const Y* y, int ny, const Z* z, int nz, const SColor* c,
                    int nc);
    // Installs n figures from headers and raw blocks; blockBytes (when given) holds the bytes
    // actually present in each block, and a block shorter than its header promises is dropped.
    bool ReadBuffer(const SNebHeader* headers, const void* const* data, int n, const int64_t* blockBytes = nullptr);
    template <class T>
    bool OutputData(int i, int axis, std::vector<T>* out) const;
    bool OutputTrueColor(int i, std::vector<SColor>* out) const;

    // ---- importers ----
    bool ReadHisto1V(const CToken& t, int bins, float lo, float hi, bool autoLimit);
    bool ReadHisto2V(const CToken& t, int nx, float xlo, float xhi, int ny, float ylo, float yhi, bool autoLimit);
    bool ReadCurve(const float* x, const float* y, const float* z, int n, bool append);
    bool ReadHMap(const float* heights, int nx, int ny);
    bool ReadVolume(const unsigned char* voxels, int nx, int ny, int nz, float sx, float sy, float sz);
    bool ReadMesh(const CMesh<float>& mesh, float scale, bool append, bool resetView);
    bool ReadTri(const float* xyz, int n, SColor* colors);
    bool ReadPtc(const CToken& t, int neighbours, float strength, bool withNormals);
    bool ReadShape(const CToken& t);

    // ---- mesh files ----
    bool ReadOBJ(const wchar_t* path);
    bool ReadPLY(const wchar_t* path);
    bool ReadVRML(const wchar_t* path);
    bool ReadSTL(const wchar_t* path);
    bool ReadPtTriPly(const std::vector<CPt3D<float>>& pts, const std::vector<CTri3D<float>>& tris,
                      const std::vector<CPoly3D<float>>& polys, SColor* colors);
    bool RasterizeSTL(const wchar_t* path, int size, bool fill, int voxelShape);

    // ---- figure messages (NebSocket.cpp) ----
    int ReadSocket(CNebSocket* s);
    bool ReadSocket_Data(CNebSocket* s);
    bool ReadSocket_Setting(CNebSocket* s);
    int PeekSocket(CNebSocket* s);

private:
    SNebInfo* SelInfo();
    const SNebInfo* SelInfo() const;
    bool ValidIndex(int i) const { return i >= 0 && i < NebCount(); }
    // Applies one shared or axis key line; false when the key is neither.
    bool ReadSharedAxisKey(const CToken& t, bool commandText);
    // Applies one figure key line to the record; figureIndex gives the true-colour count.
    bool ReadFigureKey(const CToken& t, SNebInfo* info, int figureIndex, bool commandText,
                       const std::string& folder, std::vector<float>* xyz);
    // Adds one figure with float parts and optional colours after a Clear or at the end.
    int AddFloatFigure(ENebType type, const std::vector<float>& x, const std::vector<float>& y,
                       const std::vector<float>& z, const SColor* colors, int nc);
    bool ReadBasicShape(const std::vector<float>& x, const std::vector<float>& offsets,
                        const std::vector<float>& codes, const SColor* colors, int nc);
    bool OpenText(const wchar_t* path);
    // The data file's headers and blocks into the file being replaced.
    void WriteNBD(CFileReplace* file);

    std::vector<SNebHeader> m_headers;
    std::vector<SNebInfo> m_infos;
    CSharedInfo m_shared;
    SAxisInfo m_axis[3];
    int32_t m_sel;
    std::vector<unsigned char*> m_data;
    bool m_appendRun = false;
    bool m_runSelected = false;   // SetSel was called during the run
    int m_runSel = -1;            // its last argument
};

}  // namespace QOR
