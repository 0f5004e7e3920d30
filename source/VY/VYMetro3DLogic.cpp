// The plain rules of the depth-to-3D commands (see VYMetro3DLogic.h).
#include "VY/VYMetro3DLogic.h"

#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Foundation/Token.h"
#include "Segment/Homography.h"

// Turns depth data into vertex lists of quad strips or quads, and converts between the grid
// prompt's text and its numbers. The one-view path clips a rectangle, computes X and Y for its
// pixels through the camera matrix, then joins neighbouring rows into strips. The two-view path
// spreads a merged surface evenly over its world bounds and emits cells by quality. Both build a
// local figure and move it out last, so a failure leaves the caller's figure as it was. The
// one-view path reads twelve matrix elements directly, so it needs a camera record; the
// calibration test answers false for null.
bool VYCameraCalibrated(const double* camera) { return camera != nullptr && camera[11] != 0; }

bool VYDepthTo3DOneView(const float* depth, int w, int h, const QOR::CRect<int>& rect, const double* camera,
                        SVYMetroFigure* figure)
{
    const QOR::CRect<int> r = QOR::CRect<int>(0, 0, w, h) & rect;
    if (r.IsEmpty()) {
        QOR::ReportError("VYDepthTo3DOneView", "Rect region is empty.");
        return false;
    }
    const size_t n = size_t(r.Width()), m = size_t(r.Height());
    // Each strip holds two vertices per column and three floats per vertex: a rectangle 3 wide and
    // 2 high gives 1 * 3 * 6 = 18. The empty test above keeps m at 1 or more, so m - 1 cannot
    // wrap; a single row gives 0 floats and an empty figure.
    const size_t floats = (m - 1) * n * 6;
    if (floats > kVYMetroMaxFloats) {
        QOR::ReportError("VYDepthTo3DOneView", "The rectangle gives too many vertices; choose a smaller one.");
        return false;
    }
    float P[12];
    for (int i = 0; i < 12; ++i)
        P[i] = static_cast<float>(camera[i]);
    std::vector<float> xyz(n * m * 3);
    for (size_t j = 0; j < m; ++j) {
        const int y = r.top + int(j);
        for (size_t k = 0; k < n; ++k) {
            const int x = r.left + int(k);
            const float z = depth[size_t(y) * size_t(w) + size_t(x)];
            float X = 0, Y = 0;
            if (!QOR::CalcXY3D(P, QOR::CPt2D<float>(float(x), float(y)), z, &X, &Y)) {
                QOR::ReportError("VYDepthTo3DOneView", "The camera sees a pixel along its height plane.");
                return false;
            }
            float* v = &xyz[(j * n + k) * 3];
            v[0] = X;
            v[1] = Y;
            v[2] = z;
        }
    }
    SVYMetroFigure out;
    out.vertices.reserve(floats);
    for (size_t j = 1; j < m; ++j) {
        // The start counts floats, not vertices, and must be taken before this row's vertices are
        // added: with n = 3 the strips start at 0, 18, 36.
        out.starts.push_back(QOR::IndexToFloat(static_cast<int>(out.vertices.size())));
        out.codes.push_back(9.0f);
        for (size_t k = 0; k < n; ++k)
            for (size_t row : {j - 1, j}) {
                const float* v = &xyz[(row * n + k) * 3];
                out.vertices.insert(out.vertices.end(), {v[0], v[2], v[1]});
            }
    }
    *figure = std::move(out);
    return true;
}

bool VYDepthTo3DTwoViewQuads(const float* surface, const float* quality, int wg, int hg,
                             const QOR::CRect<double>& bounds, float t, SVYMetroFigure* figure)
{
    SVYMetroFigure out;
    out.starts.push_back(QOR::IndexToFloat(0));
    out.codes.push_back(8.0f);
    if (wg >= 1 && hg >= 2) {
        // Counts wg * hg cells although there are (wg - 1) * (hg - 1), so the bound errs high:
        // 4000 x 3000 needs 144,000,000 floats by this count and is refused.
        if (size_t(wg) * size_t(hg) * 12 > kVYMetroMaxFloats) {
            QOR::ReportError("VYDepthTo3DTwoViewQuads", "The surface grid gives too many vertices.");
            return false;
        }
        // The grid points include both bounds, hence the division by wg - 1; a single column has
        // no cell, and the 0 avoids dividing by zero.
        const double dx = wg > 1 ? (bounds.right - bounds.left) / (wg - 1) : 0.0;
        const double dy = (bounds.bottom - bounds.top) / (hg - 1);
        const auto at = [wg](const float* img, int j, int k) { return img[size_t(j) * size_t(wg) + size_t(k)]; };
        const auto vtx = [&](int j, int k) {
            out.vertices.push_back(static_cast<float>(bounds.left + k * dx));
            out.vertices.push_back(at(surface, j, k));
            out.vertices.push_back(static_cast<float>(bounds.top + j * dy));
        };
        for (int j = 1; j < hg; ++j)
            for (int k = 1; k < wg; ++k) {
                if (at(quality, j - 1, k - 1) < t || at(quality, j - 1, k) < t || at(quality, j, k - 1) < t ||
                    at(quality, j, k) < t)
                    continue;
                // The corners go round the cell's edge; a row-by-row order would make the quad
                // cross itself.
                vtx(j - 1, k - 1);
                vtx(j - 1, k);
                vtx(j, k);
                vtx(j, k - 1);
            }
    }
    *figure = std::move(out);
    return true;
}

bool VYDepthTo3DParseGrid(const std::wstring& answer, int* wg, int* hg, float* t)
{
    std::string narrow;
    // Characters outside ASCII become '?', so a wide character cannot be cut down to a digit or a
    // separator.
    for (wchar_t c : answer)
        narrow.push_back(c > 0 && c < 128 ? static_cast<char>(c) : '?');
    QOR::CToken tokens(" \t", true);
    tokens.SetString(narrow);
    *wg = tokens.ToInt(0, 0);
    *hg = tokens.ToInt(0, 1);
    *t = tokens.ToFloat(0, 2);
    return *wg >= 1 && *hg >= 1;
}

std::wstring VYDepthTo3DDefaultGrid(int w0, int h0)
{
    return std::to_wstring(w0) + L" " + std::to_wstring(h0) + L" 30";
}
