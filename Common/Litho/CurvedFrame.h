#pragma once
// The angle sets shared by the curved shells and their bases: columns from a to b whose last
// column lies exactly on b, or a full turn whose seam column is column 0 again, so that the
// primitives of a shell and its base meet vertex for vertex.
#include <numbers>

namespace QOR {

struct SLithoAngles {
    double a = 0, b = 0;
    int count = 2;
    bool closed = false;
    double operator()(int j) const
    {
        if (closed)
            return a + static_cast<double>(j % count) * (2 * std::numbers::pi / count);
        return j >= count - 1 ? b : a + static_cast<double>(j) * ((b - a) / (count - 1));
    }
    int Points() const { return closed ? count + 1 : count; }
};

}  // namespace QOR

#include <vector>

#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

// The relief map of a curved shell: the photo (row 0 at the top) cropped about its centre to the
// grid's aspect (cols x rows), shrunk to the grid by area averaging when the crop is wider (never
// enlarged), copied at its own size for a dark border's ledge of half the thickness range over
// a band of height bandHeight (wrap: a closed shell's seam is no edge), and normalised by its own
// extremes (a map of one value counts as 0). Writes the map's size and the normalised values,
// row by row. False, nothing written, when the crop is under 2 pixels wide or high.
bool LithoCurvedMap(const SLithoParams& p, const float* image, int w, int h, int cols, int rows, float bandHeight,
                    bool wrap, int* K, int* N, std::vector<float>* values);

// The wall thickness and preview colour of every value of a relief map (K values a row); At
// wraps the column, so a closed shell's seam column reads column 0.
struct SLithoRelief {
    std::vector<double> tau;
    std::vector<SColor> colour;
    int K = 1;
    size_t At(int i, int l) const { return static_cast<size_t>(i) * static_cast<size_t>(K) + static_cast<size_t>(l % K); }
};
SLithoRelief LithoReliefWalls(const SLithoParams& p, const std::vector<float>& values, int K);

// The relief bands of a curved shell between its rows: rel(i, l, coloured) puts the relief point
// of row i, column l; flat(i, l) the point of the smooth face behind it, which an Int shell
// (relief inside) closes band by band.
template <class FRel, class FFlat>
void LithoReliefBands(SLithoBuffers* out, int rows, int points, bool ext, FRel rel, FFlat flat)
{
    for (int i = 1; i < rows; ++i) {
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            if (ext) {
                rel(i, l, true);
                rel(i - 1, l, true);
            } else {
                rel(i - 1, l, false);
                rel(i, l, false);
            }
        }
        if (!ext) {
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                flat(i, l);
                flat(i - 1, l);
            }
        }
    }
}

}  // namespace QOR
