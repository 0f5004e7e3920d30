#pragma once
// The measuring steps of the camera thread as plain functions: the black-square grid of a frame
// and the direct strain measurement, which follows one black square on a white background and
// reports the change of its four side lengths in parts per million of a reference.
#include <deque>
#include <vector>

#include "Geom2D/Line2D.h"
#include "Geom2D/Pt2D.h"

// The grid of black squares in a w x h float frame: its corner points and lines; both lists are
// emptied when no grid is found. work is kept between frames.
void CamDetectGrid(const float* frame, int w, int h, std::vector<float>* work,
                   std::vector<QOR::CPt2D<double>>* points, std::vector<QOR::CLine2D<int>>* lines);

// The search sizes of a frame: the coarse filter half length and row gap, the fine strip size.
struct SDSMSizes {
    int half;
    int gap;
    int e;
};
SDSMSizes DSMSizes(int w, int h);

// The four corners of the dark square (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left;
// y grows downwards) from edge searches in the outer quarters of the frame; the edge points used
// are appended to edgePoints. False when a side has fewer than 2 edge points, a fit fails or two
// sides do not cross in one point.
bool DSM_Gross(const float* frame, int w, int h, QOR::CPt2D<double>* corners,
               std::vector<QOR::CPt2D<double>>* edgePoints);
// Refines the corners in place from narrow strips across each side near each corner; corners
// refined before a failure keep their new values.
bool DSM_Fine(const float* frame, int w, int h, QOR::CPt2D<double>* corners,
              std::vector<QOR::CPt2D<double>>* edgePoints);

// The strain record: moving averages of the four side lengths over the last 100 frames, the
// reference lengths (0: none taken), the strain values and their histories (the last 500).
struct SDSMRecord {
    static constexpr int kWindow = 100;
    static constexpr int kHistory = 500;
    double average[4] = {0, 0, 0, 0};
    double base[4] = {0, 0, 0, 0};
    // (average - base) x 1e6 / base with a reference, else the average length itself.
    double strain[4] = {0, 0, 0, 0};
    QOR::CLine2D<double> sides[4];  // top, right, bottom, left of the last measured frame
    std::deque<double> window[4];
    std::vector<float> history[4];  // oldest first

    // Takes the four side lengths of one frame.
    void DSM_TimeAve(const double* lengths);
    // The present averages become the reference; windows and histories start again.
    void SetBaseLength();
};

// The measuring part of one frame of the strain step: the edge points used (emptied first) and,
// when the square was measured, its four sides and their lengths. False when the frame is
// skipped; the caller then leaves its record as it was.
bool DSMFrame(const float* frame, int w, int h, std::vector<QOR::CPt2D<double>>* edgePoints,
              QOR::CLine2D<double>* sides, double* lengths);
