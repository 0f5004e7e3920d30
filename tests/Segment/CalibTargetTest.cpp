/*
 * Checks the search for black squares, circle grids and square grids on synthetic calibration
 * targets whose geometry is known exactly. STargetImage starts white and gets black shapes drawn
 * into it; CircleGrid and SquareGrid build whole targets from it, and GridCorner gives the true
 * corner positions for the comparison. Grid results are stored row by row, so point (i, j) is read
 * at j * cols + i. Float images are the main case, and byte copies of the same pixels repeat the
 * two square searches.
 */
#include "Segment/CalibTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

// The contrast of 180 is well above the threshold of 30 used below. Both are whole numbers within
// the byte range, so Bytes() converts them without loss.
constexpr float kWhite = 200, kBlack = 20;

struct STargetImage {
    int w, h;
    std::vector<float> px;
    STargetImage(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_, kWhite) {}
    CRect<int> All() const { return CRect<int>(0, 0, w, h); }
    void Square(int x, int y, int side)
    {
        for (int j = y; j < y + side; ++j)
            for (int i = x; i < x + side; ++i) px[size_t(j) * w + i] = kBlack;
    }
    // Pixels at a distance of exactly r are included, so a disc about a whole-number centre is
    // symmetric and its centroid is that centre.
    void Disc(double cx, double cy, double r)
    {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if ((i - cx) * (i - cx) + (j - cy) * (j - cy) <= r * r) px[size_t(j) * w + i] = kBlack;
    }
    std::vector<unsigned char> Bytes() const { return std::vector<unsigned char>(px.begin(), px.end()); }
};

// A cols x rows grid of discs of radius 14, 70 pixels apart, the first centred at (65, 60).
STargetImage CircleGrid(int cols, int rows, int skip = -1)
{
    // The margins are equal on opposite sides: 4 columns give a width of 340 with the last centre
    // at 275, again 65 from the edge. skip is a row-by-row index, and -1 matches no disc.
    STargetImage img(130 + 70 * (cols - 1), 120 + 70 * (rows - 1));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            if (j * cols + i != skip) img.Disc(65 + 70 * i, 60 + 70 * j, 14);
    return img;
}

// A cols x rows grid of 40-pixel squares, 80 pixels apart, the first at (40, 40).
STargetImage SquareGrid(int cols, int rows)
{
    // Leaves 40 white pixels around the grid, since a square needs a bright surround to be found.
    // With 3 columns the width is 280 and the last square covers 200 to 239.
    STargetImage img(80 * cols + 40, 80 * rows + 40);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) img.Square(40 + 80 * i, 40 + 80 * j, 40);
    return img;
}

// Corner (i, j) of a square grid: the edges lie half a pixel outside the black pixels.
CPt2D<double> GridCorner(int i, int j)
{
    // Even indices are left or top edges, odd ones right or bottom. For i = 3 the square is number
    // 1, covering 120 to 159, and x = 40 + 80 + 39.5 = 159.5, midway between the last black and
    // the first white pixel.
    return CPt2D<double>(40 + 80 * (i / 2) + (i % 2 ? 39.5 : -0.5), 40 + 80 * (j / 2) + (j % 2 ? 39.5 : -0.5));
}

}  // namespace

TEST(CalibTarget, BlackSquaresAreFoundOnlyWithABrightSurround)
{
    STargetImage img(200, 200);
    img.Square(60, 70, 40);
    std::vector<float> integral;
    std::vector<CRect<int>> squares;
    ASSERT_EQ(ImgBlackSquare(img.px.data(), img.w, img.h, img.All(), 30.0f, 6, 100, &integral, &squares), 1);
    const CRect<int>& s = squares[0];
    EXPECT_EQ(s.right - s.left, s.bottom - s.top);
    EXPECT_TRUE(s.PtIn(80, 90));
    EXPECT_NEAR(s.left, 60, 4);
    EXPECT_NEAR(s.top, 70, 4);
    EXPECT_EQ(integral.size(), 200u * 200u);
    // The integral image has one entry per pixel, and the last holds the total: 8,000,000 -
    // 288,000 = 7,712,000. Sums of whole numbers below 2^24 are exact in a float, which allows the
    // comparison for equality.
    EXPECT_EQ(integral.back(), 200.0f * 200 * kWhite - 40.0f * 40 * (kWhite - kBlack));

    // A copy, because the calls below refill squares and the reference s does not outlive that.
    const CRect<int> found = squares[0];

    // No bright surround, no square: a white image, a dark one, a region too narrow for 6 pixels.
    STargetImage white(200, 200), dark(200, 200);
    std::fill(dark.px.begin(), dark.px.end(), kBlack);
    struct Case { const char* name; const STargetImage* img; int regionW; };
    // With a region 8 wide the largest size is about 7 / 1.4 = 5, below the smallest size of 6.
    const Case cases[] = {{"white", &white, 200}, {"dark", &dark, 200}, {"narrow", &img, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImgBlackSquare(c.img->px.data(), c.img->w, c.img->h, CRect<int>(0, 0, c.regionW, 200), 30.0f, 6, 100,
                                 &integral, &squares),
                  0);
        // The vector held a square from an earlier call, so a search without a result must clear
        // it.
        EXPECT_TRUE(squares.empty());
    }

    // A region 50 wide lowers the largest size to int(49 / 1.4) = 35.
    STargetImage small(50, 200);
    small.Square(10, 80, 30);
    // More than one square is accepted here, as only the size limit matters.
    ASSERT_GE(ImgBlackSquare(small.px.data(), small.w, small.h, small.All(), 30.0f, 6, 100, &integral, &squares), 1);
    for (const auto& q : squares) EXPECT_LE(q.right - q.left, 35);

    // The byte instance finds the same square.
    const auto bytes = img.Bytes();
    std::vector<CRect<int>> byteSquares;
    ASSERT_EQ(ImgBlackSquare(bytes.data(), img.w, img.h, img.All(), (unsigned char)30, 6, 100, &integral, &byteSquares), 1);
    EXPECT_EQ(byteSquares[0], found);
}

TEST(CalibTarget, CircleGridGivesCentresRowByRow)
{
    struct Case { int cols, rows; };
    // A single row or a single column also counts as a grid.
    const Case cases[] = {{4, 3}, {4, 1}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
        const STargetImage img = CircleGrid(c.cols, c.rows);
        std::vector<float> integral;
        std::vector<CPt2D<double>> centres;
        int cols = 0, rows = 0;
        ASSERT_TRUE(ImgBlackCircleGrid(img.px.data(), img.w, img.h, img.All(), 30.0f, &integral, &centres, &cols, &rows));
        EXPECT_EQ(cols, c.cols);
        EXPECT_EQ(rows, c.rows);
        ASSERT_EQ(centres.size(), size_t(c.cols * c.rows));
        for (int j = 0; j < c.rows; ++j)
            for (int i = 0; i < c.cols; ++i) {
                EXPECT_NEAR(centres[j * c.cols + i].x, 65 + 70 * i, 0.5) << i << "," << j;
                EXPECT_NEAR(centres[j * c.cols + i].y, 60 + 70 * j, 0.5) << i << "," << j;
            }
    }
    // A missing circle breaks the grid.
    const STargetImage gap = CircleGrid(4, 3, 5);
    std::vector<float> integral;
    std::vector<CPt2D<double>> centres;
    int cols = 0, rows = 0;
    // Index 5 with four columns is column 1 of row 1, an inner disc; the other 11 are not accepted
    // as a smaller grid.
    EXPECT_FALSE(ImgBlackCircleGrid(gap.px.data(), gap.w, gap.h, gap.All(), 30.0f, &integral, &centres, &cols, &rows));
}

TEST(CalibTarget, SquareGridCornersAreRefinedOntoTheEdges)
{
    struct Case { int cols, rows; };
    const Case cases[] = {{3, 2}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
        const STargetImage img = SquareGrid(c.cols, c.rows);
        std::vector<float> integral;
        std::vector<CPt2D<double>> points;
        std::vector<CRect<int>> squares;
        std::vector<CPt2D<int>> edgePoints;
        std::vector<CLine2D<int>> lines;
        int cols = 0, rows = 0;
        ASSERT_TRUE(ImgBlackSquareGrid(img.px.data(), img.w, img.h, img.All(), 30.0f, &integral, &points, &cols, &rows,
                                       &squares, &edgePoints, &lines, false));
        // Each square contributes two edges per direction, so 3 x 2 squares give 6 x 4 lines and
        // 24 corners.
        EXPECT_EQ(cols, 2 * c.cols);
        EXPECT_EQ(rows, 2 * c.rows);
        EXPECT_EQ(squares.size(), size_t(c.cols * c.rows));
        ASSERT_EQ(points.size(), size_t(cols * rows));
        EXPECT_EQ(lines.size(), 4u * c.cols * c.rows);  // four sides per square
        EXPECT_FALSE(edgePoints.empty());
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                const CPt2D<double> want = GridCorner(i, j);
                EXPECT_NEAR(points[j * cols + i].x, want.x, 0.5) << i << "," << j;
                EXPECT_NEAR(points[j * cols + i].y, want.y, 0.5) << i << "," << j;
            }

        // Debug: raw crossings, the four border lines and every edge line.
        ASSERT_TRUE(ImgBlackSquareGrid(img.px.data(), img.w, img.h, img.All(), 30.0f, &integral, &points, &cols, &rows,
                                       nullptr, &edgePoints, &lines, true));
        // For 3 x 2 squares this is 4 + 6 + 4 = 14 lines, and the edge points number 2 * 6 + 2 * 4
        // = 20, two for each edge line.
        EXPECT_EQ(lines.size(), size_t(4 + cols + rows));
        EXPECT_EQ(edgePoints.size(), size_t(2 * cols + 2 * rows));
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                const CPt2D<double> want = GridCorner(i, j);
                EXPECT_NEAR(points[j * cols + i].x, want.x, 2.5);
                // The wider tolerance, 2.5 instead of 0.5, allows for corners that have not been
                // refined.
                EXPECT_NEAR(points[j * cols + i].y, want.y, 2.5);
            }
    }

    // The byte instance of a 3 x 2 target: 6 x 4 lines and 24 corners.
    const STargetImage img = SquareGrid(3, 2);
    const auto bytes = img.Bytes();
    std::vector<float> integral;
    std::vector<CPt2D<double>> points;
    int cols = 0, rows = 0;
    // The squares, edge points and lines are optional outputs and may be null.
    ASSERT_TRUE(ImgBlackSquareGrid(bytes.data(), img.w, img.h, img.All(), (unsigned char)30, &integral, &points, &cols,
                                   &rows, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(cols, 6);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(points.size(), 24u);
    // A blank image has no grid.
    STargetImage blank(200, 200);
    EXPECT_FALSE(ImgBlackSquareGrid(blank.px.data(), blank.w, blank.h, blank.All(), 30.0f, &integral, &points, &cols,
                                    &rows, nullptr, nullptr, nullptr, false));
    EXPECT_TRUE(points.empty());
}
