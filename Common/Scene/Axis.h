#pragma once
// The scene root: one child object per figure of a NEB document (child i stands for figure i),
// the view settings copied from the document, the axis limits computed from the objects, the
// axis frame, grids, titles and tick labels, the drawing of the whole scene and its output as
// STL, OBJ, points, DXF layers and EPS.
//
// Limits, matrices and the axis frame are in drawing order: x, y up, z towards the back.
// The stored matrices, viewport and tick texts are those of the last drawing.
#include <ostream>
#include <string>
#include <vector>

#include "Geom2D/Rect.h"
#include "Mesh/TriMesh.h"
#include "Scene/GLObject.h"
#include "Shape/Layer.h"
#include "Shape/TextDisp.h"

namespace QOR {

class CNebFile;

// Measures a text shape as drawn on screen: the width and height in pixels of its bounding box,
// rotation included. The program installs the toolkit's measure; without one, or when it fails,
// the shape's own extent is used.
using SceneTextMeasure = bool (*)(const CTextDisp& text, double* width, double* height);
void SetSceneTextMeasure(SceneTextMeasure measure);

class CAxis : public CGLObject {
public:
    CAxis();
    // Copies every setting; the copy has no parent, no children, zero matrices and explode factors 1.
    CAxis(const CAxis& o);
    // Copies the same settings; keeps the children, matrices and explode factors.
    CAxis& operator=(const CAxis& o);
    ~CAxis() override;

    CGLObject* Clone() const override { return new CAxis(*this); }
    bool IsOpaque() const override { return true; }

    // ---- document binding ----
    // Copies the view and axis settings of doc, updates every child and the automatic limits.
    bool Update(int i, const CNebFile& doc) override;
    // Builds the object of figure i and inserts it as child i. A figure without an object keeps
    // its place (a CSkippedFigure) and its figure, with one error line.
    void InsertNeb(int i, CNebFile* doc);
    void AddNeb(CNebFile* doc);
    // Re-reads figure i into child i; when that fails the child becomes a CSkippedFigure.
    void ReplaceNeb(int i, CNebFile* doc);
    // Rebuilds the whole tree from doc.
    void SynNebFile(CNebFile* doc);
    // True when an object of a 3D figure type is in the tree.
    bool Has3DNeb() const;

    // ---- limits and ticks ----
    void CalcAxisLimits();
    // Nice limits lo..hi around a..b (messages for ranges too small or too large).
    static void CalcAutoLimits(float a, float b, float* lo, float* hi);
    // The tick and grid step of axis 0 (X), 1 (Y) or else Z; 0 or less: none.
    float GetGridStep(int axis) const;
    // The nice step for range / max(n, 1); 0 for a range of 0.
    float CalcGridStep(float range, int n) const;
    // Title positions, tick labels and tick texts for the stored matrices.
    void GetTitleTickInfo(const CSize2D<int>& canvas);
    // The titles and tick texts as drawn: GetTitleTickInfo, then offsets and alignments.
    void LayoutTitleTick(const CSize2D<int>& canvas);
    void ExportAutoLimitsTicks(CNebFile* doc) const;

    // ---- drawing ----
    void Draw(const CSize2D<int>& canvas) override;
    void PrepareGLWorld(const CSize2D<int>& canvas);
    void DrawAxis() const;
    void Draw_X_Grid() const;
    void Draw_Y_Grid() const;
    void Draw_Z_Grid() const;
    void DrawTitleTick(const CSize2D<int>& canvas);
    void DrawVolume(const CSize2D<int>& canvas);
    void GetEnv(float* mv, float* pj, float* vp) const;
    // The four vertices of the axis frame for the current view; empty outside the angle table.
    std::vector<CPt3D<float>> AxisVertices() const;
    // The grid lines of an axis as pairs of ends; empty when the axis has no step.
    std::vector<CPt3D<float>> GridLines(int axis) const;
    // The pixel rectangle of the view rectangle (left, bottom, right, top), as for the viewport.
    CRect<int> ViewPixels(const CSize2D<int>& canvas, bool withAspect) const;

    // ---- whole-scene output and edits ----
    bool SaveSTL(const wchar_t* path) const override;
    // 80 + 50 x the number of triangles (the file is 4 bytes longer: the count).
    long long GetSTLFileSize() const;
    bool SaveOBJ(const wchar_t* path) const override;
    bool GetMesh(CMesh<float>* mesh) const;
    int GetPtc(std::vector<CPt3D<float>>* pts) const override;
    CCube<float> BoundingCube() const override;
    void Explode(double sx, double sy, double sz, CNebFile* doc);
    void ResetCoord(CNebFile* doc);
    void GetDXFLayer(std::vector<SLayer>* layers);

    // ---- EPS ----
    void WriteEPS(std::ostream& os, const CSize2D<int>& canvas) override;
    void WriteEPS_Axis(std::ostream& os) const;
    void WriteEPS_X_Grid(std::ostream& os) const;
    void WriteEPS_Y_Grid(std::ostream& os) const;
    void WriteEPS_Z_Grid(std::ostream& os) const;

    // ---- settings ----
    const float* GetLimits() const { return m_fLim; }
    // Sets the limits of every axis (x min, x max, y min, y max, z min, z max).
    void SetLimits(const float* lim);
    bool IsAutoLimit(int axis) const { return m_bAutoLim[axis]; }
    const float* GetBKColor() const { return m_fBKRGB; }
    const float* GetAxisColor() const { return m_fAxisRGB; }
    const float* GetLightPos() const { return m_fLightPos; }
    const float* GetAmbient() const { return m_fAmbient; }
    const double* GetExplode() const { return m_dExplode; }
    const CTextDisp& GetTitle(int axis) const { return m_Title[axis]; }
    const std::vector<std::string>& GetTickLabels(int axis) const { return m_vTickLabel[axis]; }
    const std::vector<CTextDisp>& GetTickTexts(int axis) const { return m_vTickText[axis]; }

private:
    void CopySettings(const CAxis& o);
    float Range(int axis) const;
    void WriteEPS_Grid(std::ostream& os, int axis) const;

    bool m_bOrthoProj = true;
    bool m_bFixedAspect = false;
    bool m_bShowAxis = true;
    bool m_bLighting = false;
    bool m_bGrid[3] = {true, true, true};
    bool m_bAutoTick[3] = {true, true, true};
    bool m_bAutoLim[3] = {true, true, true};
    float m_fBKRGB[3] = {1, 1, 1};
    float m_fAxisRGB[3] = {1, 1, 1};
    float m_fViewAngle[3] = {0, 0, 0};
    float m_fLightAngle[2] = {1.5707963f, 0};
    float m_fLightPos[4] = {0, 0, 1, 0};
    float m_fAmbient[4] = {0.1f, 0.1f, 0.1f, 1};
    float m_fLim[6] = {-1, 1, -1, 1, -1, 1};
    float m_fMV[16] = {};
    float m_fPj[16] = {};
    float m_fVP[4] = {};
    // x0, y0, x1, y1 as fractions of the canvas, y upward (top holds y0, bottom y1).
    CRect<float> m_rcView = CRect<float>(0, 0, 1, 1);
    SFontInfo m_TickFont = SFontInfo(10, 70, 90, 400, "");
    CTextDisp m_Title[3];
    std::vector<std::string> m_vTickLabel[3];
    std::vector<CTextDisp> m_vTickText[3];
    double m_dExplode[3] = {1, 1, 1};
};

}  // namespace QOR
