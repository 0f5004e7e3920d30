#pragma once
// Faces in a float image: rectangles, landmark points and 128-value descriptors.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Finds the faces inside roi (clipped to the image) with the frontal face detector; every output is
// in image coordinates. A region whose larger side is below 1000 pixels is doubled before detection
// (small faces are found better) and the results are halved again.
// shapeModel: a shape-predictor file (68 or 5 landmarks) or null; with it, landmarks (when given)
// gets one point list per face. netModel: the face-recognition network file or null; with a shape
// model and descriptors given, descriptors gets 128 floats per face, in face order.
// The detector and the models stay loaded per thread and per model path (a file that changes is
// read again). A model that cannot be read gives "Exception: ..." on standard error and 0 faces;
// outputs completed before a later failure stay. Returns the number of faces.
template <class T>
int ImgFaceDetection(const T* img, int w, int h, const CRect<int>& roi, std::vector<CRect<int>>* faces,
                     const char* shapeModel, const char* netModel, std::vector<std::vector<CPt2D<int>>>* landmarks,
                     std::vector<std::vector<float>>* descriptors);

// Writes a face-recognition network of the descriptor model's type with random weights: a model
// file that ImgFaceDetection reads, for tests and for checking a build without the trained file.
bool SaveRandomFaceNetwork(const char* path);

}  // namespace QOR
