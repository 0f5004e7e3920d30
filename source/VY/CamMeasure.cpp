/*
 * Finds the black-square grid of a frame and measures the four sides of a single dark square to
 * follow their strain. DSMFrame drives the measurement: DSM_Gross crosses lines fitted in the
 * outer quarters into rough corners, DSM_Fine replaces them using short strips nearby, and the
 * sides are drawn between the final corners. These functions keep nothing between frames;
 * SDSMRecord does, taking the lengths of a measured frame in DSM_TimeAve and its reference in
 * SetBaseLength.
 */
#include "VY/CamMeasure.h"

#include <algorithm>

#include "Filter/EdgeSearch.h"
#include "Geom2D/Fit.h"
#include "Geom2D/Intersection.h"
#include "Geom2D/Rect.h"
#include "Segment/CalibTarget.h"

namespace {

constexpr float kDSMContrast = 100.0f;

// The line's coefficients as FitLine delivers them and Intersect takes them.
struct SDSMLine {
    double a = 0, b = 0, c = 0;
};

// One edge search along rows (alongRows) or columns in region, then the orthogonal line fit
// through its points, which are appended to edgePoints. False for fewer than 2 points or a
// failed fit.
bool DSMSearchAndFit(const float* frame, int w, int h, const QOR::CRect<int>& region, bool alongRows, int type,
                     int half, int edgeIndex, int gap, std::vector<QOR::CPt2D<double>>* edgePoints, SDSMLine* line)
{
    std::vector<QOR::CPt2D<double>> points;
    const int n = alongRows
                      ? QOR::ImgEdgeXSubpixel<float>(frame, w, h, region, kDSMContrast, type, half, edgeIndex, gap, &points)
                      : QOR::ImgEdgeYSubpixel<float>(frame, w, h, region, kDSMContrast, type, half, edgeIndex, gap, &points);
    if (n < 2)
        return false;
    if (!QOR::FitLine<double>(points.data(), n, &line->a, &line->b, &line->c))
        return false;
    // Appended only after a successful fit, so edgePoints holds just the points that support a
    // line.
    edgePoints->insert(edgePoints->end(), points.begin(), points.end());
    return true;
}

bool DSMCross(const SDSMLine& p, const SDSMLine& q, QOR::CPt2D<double>* out)
{
    return QOR::Intersect(p.a, p.b, p.c, q.a, q.b, q.c, out) == 1;
}

}  // namespace

void CamDetectGrid(const float* frame, int w, int h, std::vector<float>* work,
                   std::vector<QOR::CPt2D<double>>* points, std::vector<QOR::CLine2D<int>>* lines)
{
    int cols = 0, rows = 0;
    if (!frame || w <= 0 || h <= 0 ||
        !QOR::ImgBlackSquareGrid<float, float>(frame, w, h, QOR::CRect<int>(0, 0, w, h), 50.0f, work, points, &cols,
                                               &rows, nullptr, nullptr, lines, true)) {
        // Also reached for a null or empty frame, so points and lines of an earlier frame never
        // linger.
        points->clear();
        lines->clear();
    }
}

SDSMSizes DSMSizes(int w, int h)
{
    const int m = std::min(w, h);
    // A 640 x 480 frame gives m = 480, so half 4, gap 24 and e 4.
    return {m / 100, m / 20, m / 100};
}

bool DSM_Gross(const float* frame, int w, int h, QOR::CPt2D<double>* corners,
               std::vector<QOR::CPt2D<double>>* edgePoints)
{
    const SDSMSizes size = DSMSizes(w, h);
    SDSMLine left, right, top, bottom;
    // Each side must lie in its own outer quarter: at width 640 the left one is sought in x 0 to
    // 160, the right one from 480. Going right or down, brightness falls at the left and top sides
    // (type -1) and rises at the right and bottom ones (type 1).
    if (!DSMSearchAndFit(frame, w, h, QOR::CRect<int>(0, 0, w / 4, h), true, -1, size.half, 1, size.gap, edgePoints,
                         &left) ||
        !DSMSearchAndFit(frame, w, h, QOR::CRect<int>((3 * w) / 4, 0, w, h), true, 1, size.half, -1, size.gap,
                         edgePoints, &right) ||
        !DSMSearchAndFit(frame, w, h, QOR::CRect<int>(0, 0, w, h / 4), false, -1, size.half, 1, size.gap, edgePoints,
                         &top) ||
        !DSMSearchAndFit(frame, w, h, QOR::CRect<int>(0, (3 * h) / 4, w, h), false, 1, size.half, -1, size.gap,
                         edgePoints, &bottom))
        return false;
    return DSMCross(left, top, &corners[0]) && DSMCross(top, right, &corners[1]) &&
           DSMCross(right, bottom, &corners[2]) && DSMCross(bottom, left, &corners[3]);
}

bool DSM_Fine(const float* frame, int w, int h, QOR::CPt2D<double>* corners,
              std::vector<QOR::CPt2D<double>>* edgePoints)
{
    const int e = DSMSizes(w, h).e;
    // Taken from the rough top side before the loop overwrites the corners, so all four use the
    // same reach.
    const int L = int(0.25 * QOR::Distance(corners[0], corners[1]));
    const QOR::CRect<int> whole(0, 0, w, h);
    for (int i = 0; i < 4; ++i) {
        const int x = int(corners[i].x), y = int(corners[i].y);
        const bool topCorner = i < 2;
        const bool leftCorner = i == 0 || i == 3;
        // The strip across the vertical side, searched along rows, and the one across the
        // horizontal side, searched along columns; each reaches from e to L along its side.
        const QOR::CRect<int> rowStrip = QOR::CRect<int>(x - 2 * e, topCorner ? y + e : y - L, x + 2 * e,
                                                         topCorner ? y + L : y - e) & whole;
        // With e = 4 and L = 85, a top-left corner at (150, 100) gets a row strip of x 142 to 158,
        // y 104 to 185 and a column strip of x 154 to 235, y 92 to 108. Starting e away from the
        // corner keeps the adjoining side out of the fit.
        const QOR::CRect<int> colStrip = QOR::CRect<int>(leftCorner ? x + e : x - L, y - 2 * e,
                                                         leftCorner ? x + L : x - e, y + 2 * e) & whole;
        const int rowType = leftCorner ? -1 : 1;
        const int colType = topCorner ? -1 : 1;
        SDSMLine vertical, horizontal;
        if (!DSMSearchAndFit(frame, w, h, rowStrip, true, rowType, e, 1, 1, edgePoints, &vertical) ||
            !DSMSearchAndFit(frame, w, h, colStrip, false, colType, e, 1, 1, edgePoints, &horizontal))
            return false;
        QOR::CPt2D<double> corner;
        if (!DSMCross(vertical, horizontal, &corner))
            return false;
        corners[i] = corner;
    }
    return true;
}

bool DSMFrame(const float* frame, int w, int h, std::vector<QOR::CPt2D<double>>* edgePoints,
              QOR::CLine2D<double>* sides, double* lengths)
{
    edgePoints->clear();
    if (!frame || w <= 0 || h <= 0)
        return false;
    QOR::CPt2D<double> corners[4];
    if (!DSM_Gross(frame, w, h, corners, edgePoints) || !DSM_Fine(frame, w, h, corners, edgePoints))
        return false;
    // Side i runs from corner i to the next, the modulo closing the last one from bottom-left to
    // top-left. Nothing is written to sides or lengths before all corners are refined.
    for (int i = 0; i < 4; ++i) {
        sides[i].SetLine(corners[i], corners[(i + 1) % 4]);
        lengths[i] = sides[i].Length();
    }
    return true;
}

void SDSMRecord::DSM_TimeAve(const double* lengths)
{
    for (int i = 0; i < 4; ++i) {
        std::deque<double>& win = window[i];
        double n = double(win.size());
        // The sum is rebuilt from the average, so it must be taken before the window changes. With
        // 100 lengths averaging 50, dropping a 40 and adding a 60 gives (5000 - 40 + 60) / 100 =
        // 50.2.
        double sum = average[i] * n;
        if (int(win.size()) >= kWindow) {
            sum -= win.front();
            win.pop_front();
            n -= 1;
        }
        win.push_back(lengths[i]);
        average[i] = (sum + lengths[i]) / (n + 1);
        // Without a reference the history gets no entry, so lengths and strains do not mix in it.
        if (base[i] == 0) {
            strain[i] = average[i];
            continue;
        }
        // A base of 200 and an average of 200.1 give a strain of 500.
        strain[i] = (average[i] - base[i]) * 1000000.0 / base[i];
        if (int(history[i].size()) >= kHistory)
            history[i].erase(history[i].begin());
        history[i].push_back(float(strain[i]));
    }
}

void SDSMRecord::SetBaseLength()
{
    for (int i = 0; i < 4; ++i) {
        // The averages themselves stay, but with an empty window they weigh nothing in the next
        // DSM_TimeAve. Before the first measured frame they are 0, which counts as no reference.
        base[i] = average[i];
        window[i].clear();
        history[i].clear();
    }
}
