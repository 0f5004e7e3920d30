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

}  // namespace QOR
