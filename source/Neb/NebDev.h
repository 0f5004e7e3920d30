#pragma once
// The computations behind the NEB window's development tools, free of the toolkit so tests call
// them without a window.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Geom2D/Pt2D.h"
#include "Mesh/Cube.h"
#include "Mesh/Pt3D.h"

namespace QOR {
class CToken;
}  // namespace QOR

// ---- packing test ----

// The cuboid sizes of the packing test: the run-time library's generator seeded with seed, then
// 300 sizes, each width, height and depth in that order as rand() % 60 + 5.
std::vector<QOR::CSize3D<int>> PackTestSizes(unsigned seed);
// A cuboid file: "QOR_CUBE", then per cuboid a line of its minimum and one of its maximum corner.
std::string CuboidFileText(const std::vector<QOR::CCube<int>>& cubes);

// ---- distance statistics ----

// The report over the distances d and their squares q (one each per measured vertex, any order):
// the mean, the smallest distance outside, the smallest, the standard deviation and the RMS of
// the nearest 95 % (of all distances when that share is empty), and with threshold > 0 the
// share of distances below it. False for no distances or two lists of unequal length.
bool DistanceReport(std::vector<double> d, std::vector<double> q, double threshold, std::string* text);

// ---- click-reaction test ----

// The next target on a w x h canvas: halfway from the last one towards a random point 10 pixels
// inside the edges, random() called for x, then for y. False, target unchanged and random not
// called, unless both sides exceed 20 pixels.
bool NextClickTarget(int w, int h, const std::function<int()>& random, QOR::CPt2D<int>* target);

// ---- combined text files ----

// Appends to out every line of table whose token 0 is a whole number above 0 and which holds
// exactly 11 tokens, from its first to its last token.
void CombineDataLines(const QOR::CToken& table, QOR::CToken* out);

// ---- four-camera triangulation ----

// The four fixed 3 x 4 camera matrices, row by row.
extern const double kDevCameras[4][12];
// The image points of one camera's file: from line 1 on, tokens 1 to 12 of each line as six
// points. False for a line of fewer than 13 tokens.
bool ReadCameraPoints(const QOR::CToken& table, std::vector<QOR::CPt2D<double>>* points);
// The sphere file of frame k (from 0) among frames frames: "file_", the frame number from 1
// padded with zeros to as many digits as the smallest power of ten above frames (at least 10)
// has zeros, ".txt".
std::string SphereFileName(int k, int frames);
// The sphere files of the lists of image points, one list per camera in camera order: point i of
// every list seen by the four cameras gives a sphere of radius 3, six spheres to a file, in
// folder. Fewer than four lists write nothing. unwritable receives the files that could not be
// opened (their frames are skipped). False when a triangulation fails; the files written so far stay.
bool WriteSphereFiles(const std::vector<std::vector<QOR::CPt2D<double>>>& lists, const std::filesystem::path& folder,
                      std::vector<std::filesystem::path>* unwritable);

// ---- sphere search ----

// The points the sphere search votes with: the soup's vertices sorted by z, y, x, repeated
// points dropped, then every tenth one (positions 0, 10, 20, ...).
std::vector<QOR::CPt3D<float>> SphereSearchPoints(const std::vector<float>& soup);
// Up to three spheres of radius 15 among the points, about one vote cell per unit of their
// bounding box; their centres and radii go to centres and radii (three slots each). The count.
int SearchSpheres15(const std::vector<QOR::CPt3D<float>>& points, QOR::CPt3D<double>* centres, double* radii);
// "QOR_SPHERE", then per sphere a line of its centre and one of its radius.
std::string SphereListText(const QOR::CPt3D<double>* centres, const double* radii, int n);
