#include "Filter/TemplateMatch.h"

#include "Foundation/Report.h"
#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <utility>

namespace QOR {

namespace {

// The square of a leaving sample in the running column sums, formed in the pixel type (exact
// for short, single precision for float) and then widened.
inline double PixelSquare(short v)
{
    return double(int(v) * int(v));
}
inline double PixelSquare(float v)
{
    return double(v * v);
}

}  // namespace

template <class T>
bool ImgMatch(const T* mother, int w, int h, const CRect<int>& roi, const T* child, int cw, int ch,
              const CRect<int>& croi, int gapX, int gapY, CPt2D<int>* pos, float* score)
{
    CRect<int> M = ClipToImage(w, h, roi);
    const CRect<int> C = ClipToImage(cw, ch, croi);
    if (C.IsEmpty() || M.Width() < C.Width() || M.Height() < C.Height())
        return false;
    const CRect<int> A(M.left, M.top, M.right - C.Width() + 1, M.bottom - C.Height() + 1);
    CRect<int> S = A;
    int gx = std::max(gapX, 1), gy = std::max(gapY, 1);
    CPt2D<int> best = A.LeftTop();
    float bestScore = -1;
    std::vector<double> childSamples, colSum, colSq;
    for (;;) {
        bestScore = -1;
        const int nx = (C.Width() - 1) / gx, ny = (C.Height() - 1) / gy;
        const double N = double(nx + 1) * double(ny + 1);
        childSamples.resize(size_t(nx + 1) * size_t(ny + 1));
        double sc = 0, sc2 = 0;
        for (int b = 0; b <= ny; ++b) {
            const T* row = child + size_t(C.top + b * gy) * size_t(cw);
            for (int a = 0; a <= nx; ++a) {
                const double v = double(row[C.left + a * gx]);
                childSamples[size_t(b) * size_t(nx + 1) + size_t(a)] = v;
                sc += v;
                sc2 += v * v;
            }
        }
        const double mu = sc / N;
        const double Vc = sc2 - sc * mu;

        const int nCols = (M.Width() - 1) / gx + 1;
        colSum.assign(size_t(nCols), 0.0);
        colSq.assign(size_t(nCols), 0.0);
        for (int k = 0; k < nCols; ++k) {
            const int x = M.left + k * gx;
            for (int b = 0; b <= ny; ++b) {
                const double v = double(mother[size_t(M.top + b * gy) * size_t(w) + size_t(x)]);
                colSum[size_t(k)] += v;
                colSq[size_t(k)] += v * v;
            }
        }
        for (int dy = 0; dy < S.Height(); dy += gy) {
            if (dy > 0) {
                const T* leaving = mother + size_t(M.top + dy - gy) * size_t(w);
                const T* entering = mother + size_t(M.top + dy + ny * gy) * size_t(w);
                for (int k = 0; k < nCols; ++k) {
                    const int x = M.left + k * gx;
                    const double in = double(entering[x]);
                    colSum[size_t(k)] += in - double(leaving[x]);
                    colSq[size_t(k)] += in * in - PixelSquare(leaving[x]);
                }
            }
            const int cy = S.top + dy;
            double s1 = 0, s2 = 0;
            for (int dx = 0; dx < S.Width(); dx += gx) {
                const int k0 = dx / gx;
                if (dx == 0) {
                    s1 = s2 = 0;
                    for (int k = 0; k <= nx; ++k) {
                        s1 += colSum[size_t(k)];
                        s2 += colSq[size_t(k)];
                    }
                } else {
                    s1 += colSum[size_t(k0 + nx)] - colSum[size_t(k0 - 1)];
                    s2 += colSq[size_t(k0 + nx)] - colSq[size_t(k0 - 1)];
                }
                const int cx = S.left + dx;
                // The cross sum in four interleaved partial sums (independent additions pipeline).
                double X0 = 0, X1 = 0, X2 = 0, X3 = 0;
                for (int b = 0; b <= ny; ++b) {
                    const T* row = mother + size_t(cy + b * gy) * size_t(w) + size_t(cx);
                    const double* cs = childSamples.data() + size_t(b) * size_t(nx + 1);
                    const size_t step = size_t(gx);
                    int a = 0;
                    for (; a + 3 <= nx; a += 4) {
                        X0 += double(row[size_t(a) * step]) * cs[a];
                        X1 += double(row[size_t(a + 1) * step]) * cs[a + 1];
                        X2 += double(row[size_t(a + 2) * step]) * cs[a + 2];
                        X3 += double(row[size_t(a + 3) * step]) * cs[a + 3];
                    }
                    for (; a <= nx; ++a)
                        X0 += double(row[size_t(a) * step]) * cs[a];
                }
                const double X = (X0 + X1) + (X2 + X3);
                const double Vm = s2 - s1 * s1 / N;
                const double coef = (Vc > 0 && Vm > 0) ? (X - mu * s1) / std::sqrt(Vm * Vc) : 0.0;
                if (coef > double(bestScore)) {
                    best.SetPoint(cx, cy);
                    bestScore = static_cast<float>(coef);
                }
            }
        }
        if (gx == 1 && gy == 1)
            break;
        gx = gx / 2 + gx % 2;  // (g + 1) / 2 without overflow
        gy = gy / 2 + gy % 2;
        S = CRect<int>(best.x - gx, best.y - gy, best.x + gx + 1, best.y + gy + 1) & A;
        M = CRect<int>(S.left, S.top, S.right + C.Width() - 1, S.bottom + C.Height() - 1);
    }
    *pos = best;
    *score = bestScore;
    return true;
}

namespace {

struct SMotionGrid {
    int nWinX, nWinY;
    int left, top, P, Q;
    float stepX, stepY;
    CPt2D<int> Centre(int i, int j) const
    {
        return CPt2D<int>(left + P + int(float(i) * stepX + 0.5f), top + Q + int(float(j) * stepY + 0.5f));
    }
    CRect<int> Window(int i, int j, int ww, int wh) const
    {
        const CPt2D<int> c = Centre(i, j);
        return CRect<int>(c.x - ww / 2, c.y - wh / 2, c.x - ww / 2 + ww, c.y - wh / 2 + wh);
    }
};

// Descending score; equal keys stay in insertion order (multimap inserts at the upper bound).
using MotionQueue = std::multimap<float, std::pair<int, int>, std::greater<float>>;

}  // namespace

template <class T>
bool ImgMotion(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
               const CRect<int>& roi2, int grossW, int grossH, int grossDistX, int grossDistY, int grossGapX,
               int grossGapY, int localW, int localH, int localDistX, int localDistY, int localGapX, int localGapY,
               int nWinX, int nWinY, std::vector<CPt2D<int>>* points, std::vector<CPt2D<int>>* displacements,
               std::vector<float>* scores)
{
    const CRect<int> R1 = ClipToImage(w1, h1, roi1);
    const CRect<int> R2 = ClipToImage(w2, h2, roi2);
    const int rw = R2.Width(), rh = R2.Height();
    if (nWinX < 1 || nWinY < 1 || rw < nWinX || rh < nWinY) {
        ReportError("ImgMotion", "Error: nWinX<1 || nWinX>nRw || nWinY<1 || nWinY>nRh");
        return false;
    }
    auto clampTo = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    grossW = clampTo(grossW, 1, rw);
    grossH = clampTo(grossH, 1, rh);
    // Search distances beyond both images' extents act alike; bounding them keeps the window
    // arithmetic in range.
    const int farthest = std::max({w1, h1, w2, h2});
    grossDistX = clampTo(grossDistX, 0, farthest);
    grossDistY = clampTo(grossDistY, 0, farthest);
    grossGapX = std::max(grossGapX, 1);
    grossGapY = std::max(grossGapY, 1);
    localW = clampTo(localW, 1, rw);
    localH = clampTo(localH, 1, rh);
    localDistX = clampTo(localDistX, 0, farthest);
    localDistY = clampTo(localDistY, 0, farthest);
    localGapX = std::max(localGapX, 1);
    localGapY = std::max(localGapY, 1);

    const size_t count = size_t(nWinX) * size_t(nWinY);
    std::vector<CPt2D<int>> pts, disp;
    std::vector<float> score;
    std::vector<uint8_t> label, state;
    std::vector<bool> redo;
    try {
        pts.assign(count, CPt2D<int>(0, 0));
        disp.assign(count, CPt2D<int>(0, 0));
        score.assign(count, 0.0f);
        label.assign(count, 0);
        state.assign(count, 0);
        redo.assign(count, false);
    } catch (const std::bad_alloc&) {
        ReportError("ImgMotion", "Insufficient memory.");
        return false;
    }

    SMotionGrid grid;
    grid.nWinX = nWinX;
    grid.nWinY = nWinY;
    grid.left = R2.left;
    grid.top = R2.top;
    grid.P = (rw - nWinX) / (2 * nWinX);
    grid.Q = (rh - nWinY) / (2 * nWinY);
    grid.stepX = float(rw - nWinX - 2 * grid.P) / float(nWinX > 1 ? nWinX - 1 : 1) + 1.0f;
    grid.stepY = float(rh - nWinY - 2 * grid.Q) / float(nWinY > 1 ? nWinY - 1 : 1) + 1.0f;
    auto index = [nWinX](int i, int j) { return size_t(j) * size_t(nWinX) + size_t(i); };

    // Matches the local window of node (i, j), placed by its current displacement.
    auto localSearch = [&](int i, int j) {
        const size_t k = index(i, j);
        const CPt2D<int> d = disp[k];
        CRect<int> moved = grid.Window(i, j, localW, localH);
        moved.Offset(d);
        moved &= R1;
        CRect<int> search = moved;
        search.Inflate(localDistX, localDistY);
        search &= R1;
        CRect<int> window = moved;
        window.Offset(-d.x, -d.y);
        window &= R2;
        if (window.IsEmpty() || search.Width() < window.Width() || search.Height() < window.Height())
            return;
        CPt2D<int> pos;
        float s;
        if (ImgMatch(img1, w1, h1, search, img2, w2, h2, window, localGapX, localGapY, &pos, &s)) {
            disp[k] = pos - window.LeftTop();
            score[k] = s;
        }
    };
    const int neighbourX[4] = {-1, 1, 0, 0}, neighbourY[4] = {0, 0, -1, 1};

    // Gross windows: up to three per axis, near 1/6, 1/2 and 5/6 of the grid.
    const int F = int((nWinX - 3) / 6.0 + 0.5), E = int((nWinY - 3) / 6.0 + 0.5);
    const int J = nWinX / 2 - F > 0 ? nWinX / 2 - F : 1;
    const int I = nWinY / 2 - E > 0 ? nWinY / 2 - E : 1;
    std::vector<std::pair<int, int>> grossNodes;
    for (int j = E; j < nWinY; j += I)
        for (int i = F; i < nWinX; i += J)
            grossNodes.emplace_back(i, j);

    MotionQueue queue;
    const CPt2D<int> o(R1.left - R2.left, R1.top - R2.top);
    for (size_t g = 0; g < grossNodes.size(); ++g) {
        const auto [i, j] = grossNodes[g];
        const CRect<int> win = grid.Window(i, j, grossW, grossH);
        CRect<int> search(win.left + o.x - grossDistX, win.top + o.y - grossDistY, win.right + o.x + grossDistX,
                          win.bottom + o.y + grossDistY);
        const CRect<int> window = win & R2;
        search &= R1;
        if (window.IsEmpty() || search.Width() < window.Width() || search.Height() < window.Height())
            continue;
        CPt2D<int> pos;
        float s;
        if (!ImgMatch(img1, w1, h1, search, img2, w2, h2, window, grossGapX, grossGapY, &pos, &s))
            continue;
        const size_t k = index(i, j);
        disp[k] = pos - window.LeftTop();
        score[k] = s;
        label[k] = uint8_t(g + 1);
        state[k] = 1;
        queue.emplace(s, std::make_pair(i, j));
    }
    if (queue.empty())
        return false;  // nothing could be matched: no field to report

    // Propagation: the best-matched node hands its displacement to its neighbours. Only nodes
    // for which open(k) holds are searched (again) and take a better neighbour's displacement;
    // the others keep theirs and only pass it on.
    auto propagate = [&](auto open) {
        while (!queue.empty()) {
            const auto [i, j] = queue.begin()->second;
            queue.erase(queue.begin());
            const size_t k = index(i, j);
            pts[k] = grid.Centre(i, j);
            if (open(k))
                localSearch(i, j);
            state[k] = 2;
            for (int n = 0; n < 4; ++n) {
                const int ni = i + neighbourX[n], nj = j + neighbourY[n];
                if (ni < 0 || nj < 0 || ni >= nWinX || nj >= nWinY)
                    continue;
                const size_t nk = index(ni, nj);
                if (state[nk] == 1) {
                    if (open(nk) && score[nk] < score[k]) {
                        disp[nk] = disp[k];
                        score[nk] = score[k];
                        label[nk] = label[k];
                    }
                } else if (state[nk] == 0) {
                    if (open(nk)) {
                        disp[nk] = disp[k];
                        score[nk] = score[k];
                        label[nk] = label[k];
                    }
                    state[nk] = 1;
                    queue.emplace(score[nk], std::make_pair(ni, nj));
                }
            }
        }
    };
    propagate([](size_t) { return true; });

    // Support: nodes whose gross window holds fewer than the mean number of nodes are redone.
    std::vector<int> histogram(grossNodes.size(), 0);
    for (size_t k = 0; k < count; ++k)
        if (label[k] > 0)
            ++histogram[size_t(label[k] - 1)];
    const int mean = int(count / grossNodes.size());
    for (size_t k = 0; k < count; ++k) {
        redo[k] = label[k] > 0 && histogram[size_t(label[k] - 1)] < mean;
        state[k] = 0;
    }
    for (size_t g = 0; g < grossNodes.size(); ++g) {
        if (histogram[g] < mean)
            continue;
        const auto [i, j] = grossNodes[g];
        const size_t k = index(i, j);
        state[k] = 1;
        queue.emplace(score[k], std::make_pair(i, j));
    }
    propagate([&](size_t k) { return bool(redo[k]); });
    points->swap(pts);
    displacements->swap(disp);
    scores->swap(score);
    return true;
}

template bool ImgMatch<short>(const short*, int, int, const CRect<int>&, const short*, int, int, const CRect<int>&,
                              int, int, CPt2D<int>*, float*);
template bool ImgMatch<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                              int, int, CPt2D<int>*, float*);
template bool ImgMotion<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                               int, int, int, int, int, int, int, int, int, int, int, int, int, int,
                               std::vector<CPt2D<int>>*, std::vector<CPt2D<int>>*, std::vector<float>*);

}  // namespace QOR
