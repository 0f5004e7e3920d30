#pragma once
// The plain rules of the Tool > CT, Tool > Fitting and Tool > Geometry commands of the VY window,
// as functions tests call without a display.
#include <string>
#include <vector>

#include "Foundation/Token.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Mesh/Pt3D.h"

// The number of Radon angles for an angular step in degrees: int(180 / step + 0.5). False for a
// step that is not a number, <= 0 or above 180 (no angle), or one giving more than
// kVYCTMaxAngles angles.
inline constexpr int kVYCTMaxAngles = 65536;
bool VYCTAngleCount(double stepDegrees, int* count);

// The angles in radians of the n rows of a sinogram that spans half a turn from the start angle
// in degrees: row i at i pi / n + start pi / 180.
std::vector<double> VYCTAngles(int n, double startDegrees);

// The name of reconstructed slice y (0-based) of H: "FBP_" and y + 1 zero-padded to the digits of
// the smallest power of ten above H, then ".flt" (H = 37: FBP_01.flt .. FBP_37.flt).
std::string VYCTSliceName(int H, int y);

// Fitting: where the samples come from.
enum class EVYFitSource { Inner, Outer, Weight, Points };

// A fitted plane z = a x + b y + c, or a polynomial surface as the three parallel lists the fit
// gives.
struct SVYFitSurface {
    bool bPlane = true;
    double a = 0, b = 0, c = 0;
    std::vector<double> coefficients;
    std::vector<int> xExponents, yExponents;
};

// The number of terms of a polynomial surface of order d: (d + 1)(d + 2) / 2.
int VYFitTermCount(int order);

// The sample points under polygon vertices: each vertex rounded by +0.5 and truncation, those
// outside the w x h image dropped, z the pixel value.
std::vector<QOR::CPt3D<float>> VYFitVertexSamples(const float* img, int w, int h,
                                                  const std::vector<QOR::CPt2D<double>>& vertices);

// Fits a plane (order < 0) or a polynomial surface of the given order to the w x h image: inside
// or outside rect, over the whole image weighted by weight (w x h), or through points. False when
// the fit fails (no sample, a singular system).
bool VYFitSurface(const float* img, int w, int h, EVYFitSource source, const QOR::CRect<int>& rect,
                  const float* weight, const std::vector<QOR::CPt3D<float>>& points, int order,
                  SVYFitSurface* surface);

// Applies the surface to the whole image: remove subtracts it, otherwise the image gets its values.
void VYApplySurface(float* img, int w, int h, const SVYFitSurface& surface, bool remove);

// The objects of an image: pixels above the threshold joined by the connectivity code (0 four,
// 1 eight, n > 1 within n pixels), with their bounding rectangles (right and bottom exclusive)
// and pixel counts in label order.
struct SVYObjects {
    int n = 0;
    std::vector<QOR::CRect<int>> rects;
    std::vector<int> counts;
};

// Labels img into labels (w x h, 0 background, 1 .. n), keeping objects of minSize .. maxSize
// pixels (0: no limit). Returns n.
int VYGeomLabel(const float* img, int w, int h, float threshold, int connectivity, int minSize, int maxSize,
                float* labels, SVYObjects* objects);

// Fills img from the seed with value: boundary pixels are those >= value when type > 0, <= value
// when type < 0, == value when type is 0.
void VYGeomFill(float* img, int w, int h, float value, double type, const QOR::CPt2D<int>& seed, int connectivity);

// Thinning: the 8-connected objects above the threshold labelled into out and each thinned to a
// one-pixel-wide skeleton (removed pixels 0). Returns the object count; microseconds receives the
// time of the thinning alone.
int VYGeomThin(const float* img, int w, int h, float threshold, float* out, long long* microseconds);

// Boundary: out (w x h) set to 0, then 255 at every boundary pixel of each 8-connected object
// above the threshold, traced as ordered chains (outer first, then holes) or collected row by
// row. Returns the object count; microseconds receives the time of the tracing alone.
int VYGeomBoundary(const float* img, int w, int h, float threshold, bool ordered, float* out,
                   long long* microseconds);

// Geometry per object (ids ToolGeomOthersOuterCorners .. ToolGeomOthersKDTreeSpacePartition): the shape each
// object gets, or the centroid figures.
struct SVYGeomObject {
    std::vector<QOR::CPt2D<int>> points;  // corners, hull or polygon vertices
    QOR::CPt2D<double> centre;            // box or circle centre
    double width = 0, height = 0;         // box size as measured (without the drawing's +1)
    double angle = 0;                     // box angle in radians
    double radius = 0;                    // circle radius as measured
    bool bFound = false;
};
struct SVYGeomResult {
    int n = 0;                                   // labelled objects
    // one per label for ToolGeomOthersOuterCorners .. ToolGeomOthersSmallestBoundingPolygon
    std::vector<SVYGeomObject> objects;
    // ToolGeomOthersDelaunayTriangulation, ToolGeomOthersKDTreeSpacePartition
    std::vector<QOR::CPt2D<int>> centroids;
    std::vector<int> triangles;                  // ToolGeomOthersDelaunayTriangulation: index triples into centroids
    std::vector<QOR::CLine2D<int>> splits;       // ToolGeomOthersKDTreeSpacePartition: the k-d split lines
    long long microseconds = 0;                  // time of the geometry calls alone
};

// Labels img (threshold, connectivity, size limits as Labeling; the fixed-angle box,
// ToolGeomOthersFixedAngleBoundingBox, takes no size limits: its third number is the angle) and measures
// every object for the command id. angle is the fixed box angle in radians. False for an id outside
// ToolGeomOthersOuterCorners .. ToolGeomOthersKDTreeSpacePartition.
bool VYGeomMeasure(int id, const float* img, int w, int h, float threshold, int connectivity, int minSize,
                   int maxSize, double angle, SVYGeomResult* result);

// A box angle in whole degrees, rounded half away from zero (-0.4 -> 0, 44.5 -> 45).
int VYGeomAngleDegrees(double radians);

// Distance map: 100 x the Euclidean distance of every pixel to the nearest boundary pixel of the
// objects above the threshold, positive inside, negative outside, as floats. The working map is
// 64-bit; false when it cannot be allocated.
bool VYGeomDistance(const float* img, int w, int h, float threshold, float* out);
// Watershed of that distance map (connectivity code 3, basins of at least minArea pixels) into
// labels. Returns the object count, -1 when the working map cannot be allocated.
int VYGeomWatershed(const float* img, int w, int h, float threshold, int minArea, float* out);

// The five-point cross of distance d: (d, 0), (-d, 0), (0, d), (0, -d), (0, 0).
std::vector<QOR::CPt2D<int>> VYMorphCross(int d);
// Dilation (ToolMorphologyDilation), erosion (ToolMorphologyErosion), opening (ToolMorphologyOpen) or closing
// (ToolMorphologyClose) of src by the cross of distance d into out (w x h each, distinct). False for another
// id or no memory.
bool VYMorphology(int id, const float* src, int w, int h, int d, float* out);

// The parameters of the detection tools.
struct SVYDetectionPara {
    float threshold = 50;
    int scanLength = 7;
    int gap = 20;
    bool bPoints = true;
    bool bLines = false;
};
// Reads "threshold scan gap points lines"; false (para untouched) for a scan length below 3, a
// gap <= 0 or a threshold below 0 (or not a number).
bool VYReadDetectionPara(const QOR::CToken& answer, SVYDetectionPara* para);
// The default answer from a tool's parameters: "%.3g %d %d %d %d".
std::string VYDetectionParaText(const SVYDetectionPara& para);
