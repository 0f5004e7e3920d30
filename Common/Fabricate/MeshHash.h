#pragma once
// Slotted grids: horizontal layers and vertical sheets (parallel, or spokes about one vertical
// axis) cut from a mesh, each crossing of a sheet and a layer inside the model slotted halfway
// from opposite sides in the two parts, so that the sheets slide into each other.
//
// Lengths are in sheet units (mesh coordinates times the scale), angles in radians. With a the
// tilt, horizontal planes have the normal n_h = (-sin a, 0, cos a), orthogonal vertical planes
// n_v = (cos a, 0, sin a). A horizontal part's 2D point is (p.n_v, p.y) x scale, a vertical
// part's (u, v) with v = p.n_h x scale and u = p.y x scale (orthogonal) or the spoke's own u.
// Crossing points are kept in the grid frame (p.n_v, p.y, p.n_h) x scale.
#include <vector>

#include "Foundation/KDTree.h"
#include "Geom2D/Ring2D.h"
#include "Mesh/Pt3D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Float instance. The generator owns a k-d tree while it runs and points to the caller's lists
// only during a generation; it cannot be copied (load another generator's mesh with operator=
// from the mesh instead).
template <class T>
class CMeshHash : public CMesh<T> {
public:
    bool hollow = true;
    bool radial = false;
    int layers = 0;
    int sheets = 0;
    double tilt = 0;
    double scale = 0;
    double wallWidth = 0;
    double tolerance = 0;
    CSize3D<double> sheet;
    CPt2D<double> centre;

    std::vector<CRing2D<T>>* vParts = nullptr;
    std::vector<CPt3D<int>>* vPlace = nullptr;
    std::vector<T>* vOffsets = nullptr;
    std::vector<double>* vAngles = nullptr;
    std::vector<CRing2D<T>>* hParts = nullptr;
    std::vector<CPt3D<int>>* hPlace = nullptr;
    std::vector<T>* hOffsets = nullptr;

    std::vector<T> midU;              // per vertical part: middle of its plane's u range
    std::vector<T> planeOffsets;      // per vertical plane
    std::vector<T> layerOffsets;      // per horizontal plane
    std::vector<double> planeAngles;  // per spoke
    std::vector<CPt3D<T>> crossPts;   // where the surface crosses a vertical and a horizontal plane
    std::vector<T> crossDepths;       // per crossing point: the horizontal slot's signed depth, 0 none
    CKDNode<T, 3>* crossTree = nullptr;

    CMeshHash() = default;
    CMeshHash(const T* xyz, int n) : CMesh<T>(xyz, n) {}
    CMeshHash(const CMeshHash&) = delete;
    CMeshHash& operator=(const CMeshHash&) = delete;
    ~CMeshHash();
    // Resets the generator and takes a copy of the mesh.
    CMeshHash& operator=(const CMesh<T>& mesh);
    // Settings and working lists to their initial state; the mesh and the tilt stay.
    void Reset();

    // The grids. Placements are (plane, region, piece or -1 for a part not broken); offsets the
    // plane's offset; vertical angles the spoke's angle. True when built (even without a part);
    // false, outputs cleared, for a non-positive wall width, scale or sheet size or an empty mesh.
    bool GenOrtho(bool hollow, int layers, int sheets, double tilt, double scale, double wallWidth, double tolerance,
                  const CSize3D<double>& sheet, std::vector<CRing2D<T>>* vParts, std::vector<CPt3D<int>>* vPlace,
                  std::vector<T>* vOffsets, std::vector<CRing2D<T>>* hParts, std::vector<CPt3D<int>>* hPlace,
                  std::vector<T>* hOffsets);
    bool GenRadial(bool hollow, int layers, int sheets, double tilt, double scale, double wallWidth,
                   double tolerance, const CSize3D<double>& sheet, const CPt2D<double>& centre,
                   std::vector<CRing2D<T>>* vParts, std::vector<CPt3D<int>>* vPlace, std::vector<T>* vOffsets,
                   std::vector<double>* vAngles, std::vector<CRing2D<T>>* hParts, std::vector<CPt3D<int>>* hPlace,
                   std::vector<T>* hOffsets);

    // Plain section contours in mesh coordinates for a wireframe preview; the number appended.
    int ContourOrtho(int nX, int nY, int nZ, double tilt, std::vector<std::vector<CPt3D<T>>>* contours) const;
    int ContourRadial(int nZ, int nR, double tilt, std::vector<std::vector<CPt3D<T>>>* contours) const;

    // Pipeline steps.
    void HConto();
    void VContoOrtho();
    void VContoRadial();
    void CutVContoRadial();
    void CutVIRimForAsm();
    void VSlot();
    void VSlot_ORim();
    void VSlot_Z(T uc, std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B, std::vector<SIntsec<T>>* M,
                 CRing2D<T>* part);
    void HSlotOrtho();
    void HSlotOrtho_ORim();
    void HSlotOrtho_X(std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B, std::vector<SIntsec<T>>* M,
                      CRing2D<T>* part);
    void HSlotRadial();
    void HSlotRadial_A(std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B, std::vector<SIntsec<T>>* M,
                       CRing2D<T>* part, double angle);
    void HIRim();
    void BreakHConto();
    void BreakVConto();

    // Keeps the mutual nearest pairs (same rim, same index parity, edge distance around the rim)
    // of A and B; unpaired records of A go to C, unpaired ones of B are dropped. Afterwards each
    // record's ring holds its partner's index.
    void PairIntsec(const CRing2D<T>& part, std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B,
                    std::vector<SIntsec<T>>* C);
    // Index of the crossing point within 0.01 sheet thicknesses of p (grid frame), or -1.
    int FindSurfIntsec(const CPt3D<T>& p);

private:
    struct SSection {
        std::vector<CRing2D<T>> regions;
        std::vector<bool> outerClosed;   // per region: its outer contour closed
        T uMin = 0, uMax = 0;            // over the used contours (the first point's u when none)
    };
    // Regions of the plane section, each 3D point mapped by the 2D frame (the u of a mapped
    // point is its x). banded: the caller gives the sections of open surfaces a wall around
    // them, so those stay however thin.
    template <class F>
    void Section(const CPt3D<T>& normal, const CPt3D<T>& point, F map, bool banded, SSection* out) const;
    // Position of horizontal plane k (its z at x = 0) and of vertical plane i (its x at z = 0).
    double HorizontalLevel(int k, int count, double a) const;
    double VerticalPosition(int i, int count, double a) const;
    bool Start(bool hollow, int layers, int sheets, double tilt, double scale, double wallWidth, double tolerance,
               const CSize3D<double>& sheet);
    // The whole pipeline of both grids; vAngles and centre serve the radial one only.
    bool Generate(bool radial, bool hollow, int layers, int sheets, double tilt, double scale, double wallWidth,
                  double tolerance, const CSize3D<double>& sheet, const CPt2D<double>& centre,
                  std::vector<CRing2D<T>>* vParts, std::vector<CPt3D<int>>* vPlace, std::vector<T>* vOffsets,
                  std::vector<double>* vAngles, std::vector<CRing2D<T>>* hParts, std::vector<CPt3D<int>>* hPlace,
                  std::vector<T>* hOffsets);
    // Drops vertical part i with its placement, offset, angle and mid-u value.
    void EraseVertical(int i);
    // Appends a vertical part with the placement, offset, angle and mid-u value of part i.
    void AppendVertical(CRing2D<T>* part, int like);
    // Middle-line records paired with the two side lists (the slot bands' common step).
    void PairBand(const CRing2D<T>& part, std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B,
                  std::vector<SIntsec<T>>* M, std::vector<SIntsec<T>>* C);
    void VerticalRegions(int plane, T d, SSection& section, const CPt2D<T>& c2, double angle, bool spoke);
    void BreakParts(bool vertical);
    void ClearTree();
};

}  // namespace QOR
