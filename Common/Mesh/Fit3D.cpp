/*
 * Fits planes, polynomial surfaces and a Gaussian peak to points by least squares, and finds
 * spheres by Hough voting. The height fits add up normal equations and share one LU solver, while
 * the fit of a centre and normal takes an eigenvector of the scatter matrix. Both sphere searches
 * walk the z and y cells, fill a histogram along the last dimension and offer its best bin to a
 * ranked list. That list suppresses overlaps as candidates arrive, so the visiting order of the
 * cells can affect the result.
 */
#include "Mesh/Fit3D.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Foundation/MatrixStat.h"
#include "Foundation/NR.h"
#include "Foundation/Report.h"

namespace QOR {

namespace {

// Solves the square system in place in rhs. False when the solver gives up, when a pivot
// vanishes exactly (the decomposition would hide it behind a tiny substitute and hand back
// garbage) or the solution is not finite.
bool SolveLU(NRMat<double>& m, NRVec<double>& rhs)
{
    // The decomposition overwrites m and the solution replaces rhs, so callers copy results out
    // only after true. An exception from the NR routines ends as false too.
    try {
        NRVec<int> index(m.nrows());
        double parity = 0, merit = 0;
        NR::ludcmp(m, index, parity, merit);
        if (!(merit > 0)) return false;
        NR::lubksb(m, index, rhs);
        for (int i = 0; i < rhs.size(); ++i)
            if (!std::isfinite(rhs[i])) return false;
        return true;
    } catch (...) {
        return false;
    }
}

// A Hough sphere candidate or result; seq orders insertions.
struct SSphereVote {
    int votes;
    long long seq;
    CPt3D<double> centre;
    double radius;
};

// The result list: most votes first, among equal votes the earliest inserted first.
class CSphereList {
public:
    explicit CSphereList(int capacity) : m_capacity(capacity) {}

    // A cell whose best count cannot enter a full list is not worth a candidate.
    bool Beaten(int votes) const
    {
        return int(m_list.size()) >= m_capacity && !m_list.empty() && m_list.back().votes >= votes;
    }

    void Offer(const CPt3D<double>& centre, double radius, int votes)
    {
        // From the weakest upwards: overlapping weaker entries go, an overlapping entry at least
        // as strong discards the candidate (removals made so far stand).
        for (size_t i = m_list.size(); i-- > 0;) {
            const SSphereVote& e = m_list[i];
            const double dx = e.centre.x - centre.x, dy = e.centre.y - centre.y, dz = e.centre.z - centre.z;
            // Spheres overlap when their centres are no farther apart than the sum of the radii;
            // touching counts. Radii 3 and 4 clash up to a distance of 7.
            const double reach = e.radius + radius;
            if (dx * dx + dy * dy + dz * dz > reach * reach) continue;
            if (e.votes < votes) m_list.erase(m_list.begin() + std::ptrdiff_t(i));
            else return;
        }
        // Inserting behind equal votes keeps the list sorted with the older entry ahead, which
        // Beaten and the trimming below rely on.
        size_t at = 0;
        while (at < m_list.size() && m_list[at].votes >= votes) ++at;
        m_list.insert(m_list.begin() + std::ptrdiff_t(at), SSphereVote{votes, m_seq++, centre, radius});
        // With capacity 3 and votes 9, 7, 7, an offer of 8 gives 9, 8, 7, 7, and the older 7 at
        // index 2 is removed.
        if (int(m_list.size()) > m_capacity) {
            // The weakest, and of equal votes the earliest inserted: the first of the last run.
            size_t first = m_list.size() - 1;
            while (first > 0 && m_list[first - 1].votes == m_list.back().votes) --first;
            m_list.erase(m_list.begin() + std::ptrdiff_t(first));
        }
    }

    // Entries of at least 4 votes, most votes first, of equal votes the latest inserted first.
    int Write(CPt3D<double>* centres, double* radii) const
    {
        std::vector<SSphereVote> out;
        for (const SSphereVote& e : m_list)
            if (e.votes >= 4) out.push_back(e);
        std::stable_sort(out.begin(), out.end(), [](const SSphereVote& a, const SSphereVote& b) {
            return a.votes != b.votes ? a.votes > b.votes : a.seq > b.seq;
        });
        for (size_t i = 0; i < out.size(); ++i) {
            centres[i] = out[i].centre;
            radii[i] = out[i].radius;
        }
        return int(out.size());
    }

private:
    int m_capacity;
    long long m_seq = 0;
    std::vector<SSphereVote> m_list;
};

// The first bin with the highest count.
int BestBin(const std::vector<int>& bins)
{
    return int(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

// Bin of a value in [lo, lo + count * width), the last bin taking what rounding pushes past it.
int BinOf(double v, double lo, double width, int count)
{
    const double b = std::floor((v - lo) / width);
    return b >= count - 1 ? count - 1 : (b > 0 ? int(b) : 0);
}

}  // namespace

// Minimises the vertical error in z through the 3 by 3 normal equations, so a plane parallel to
// the z axis has no solution. The outputs are written only on success.
bool FitPlane(const CPt3D<float>* pts, int n, double* a, double* b, double* c)
{
    if (n < 3) return false;
    double sxx = 0, sxy = 0, sx = 0, syy = 0, sy = 0, sxz = 0, syz = 0, sz = 0;
    for (int i = 0; i < n; ++i) {
        const double x = pts[i].x, y = pts[i].y, z = pts[i].z;
        sxx += x * x;
        sxy += x * y;
        sx += x;
        syy += y * y;
        sy += y;
        sxz += x * z;
        syz += y * z;
        sz += z;
    }
    const double m[9] = {sxx, sxy, sx, sxy, syy, sy, sx, sy, double(n)};
    if (Determinant(m) == 0) return false;
    NRMat<double> lu(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) lu[i][j] = m[3 * i + j];
    NRVec<double> r(3);
    r[0] = sxz;
    r[1] = syz;
    r[2] = sz;
    if (!SolveLU(lu, r)) return false;
    *a = r[0];
    *b = r[1];
    *c = r[2];
    return true;
}

// Minimises distances perpendicular to the plane, so vertical planes work, unlike in the height
// fit. The normal has whatever sign the eigenvector has; a caller that needs a certain side must
// orient it.
template <class T>
bool FitPlane(const CPt3D<T>* pts, int n, CPt3D<T>* centre, CPt3D<T>* normal)
{
    if (n < 3) return false;
    double mx = 0, my = 0, mz = 0;
    for (int i = 0; i < n; ++i) {
        mx += pts[i].x;
        my += pts[i].y;
        mz += pts[i].z;
    }
    mx /= n;
    my /= n;
    mz /= n;
    *centre = CPt3D<T>(T(mx), T(my), T(mz));
    // The upper triangle of the symmetric scatter matrix: xx, xy, xz, yy, yz, zz. Subtracting the
    // mean first keeps precision for points far from the origin.
    double s[6] = {};
    for (int i = 0; i < n; ++i) {
        const double dx = pts[i].x - mx, dy = pts[i].y - my, dz = pts[i].z - mz;
        s[0] += dx * dx;
        s[1] += dx * dy;
        s[2] += dx * dz;
        s[3] += dy * dy;
        s[4] += dy * dz;
        s[5] += dz * dz;
    }
    try {
        NRMat<double> a(3, 3), v(3, 3);
        a[0][0] = s[0]; a[0][1] = s[1]; a[0][2] = s[2];
        a[1][0] = s[1]; a[1][1] = s[3]; a[1][2] = s[4];
        a[2][0] = s[2]; a[2][1] = s[4]; a[2][2] = s[5];
        NRVec<double> d(3);
        int rotations = 0;
        NR::jacobi(a, d, v, rotations);
        // Eigenvectors are the columns of v, and the direction of least spread is the normal.
        // Eigenvalues 5, 0.1 and 3 pick column 1; when all are equal, column 0 is taken.
        const int k = (d[2] < d[0] && d[2] < d[1]) ? 2 : (d[0] > d[1] ? 1 : 0);
        *normal = CPt3D<T>(T(v[0][k]), T(v[1][k]), T(v[2][k]));
        return true;
    } catch (...) {
        return false;
    }
}

// Order 2 gives 6 terms: 1, x, y, x^2, xy, y^2. The exponents are filled and the coefficients
// zeroed before solving, so a false return leaves zeros beside valid exponents.
bool FitPolynomialSurf(const CPt3D<float>* pts, int n, int order, std::vector<double>* coefficients,
                       std::vector<int>* xExponents, std::vector<int>* yExponents)
{
    const int m = order < 0 ? 0 : order;
    const int terms = (m + 1) * (m + 2) / 2;
    coefficients->assign(size_t(terms), 0.0);
    xExponents->resize(size_t(terms));
    yExponents->resize(size_t(terms));
    for (int d = 0, k = 0; d <= m; ++d)
        for (int j = 0; j <= d; ++j, ++k) {
            (*xExponents)[size_t(k)] = d - j;
            (*yExponents)[size_t(k)] = j;
        }
    NRMat<double> a(0.0, terms, terms);
    NRVec<double> r(0.0, terms);
    std::vector<double> xp(m + 1), yp(m + 1), basis(static_cast<size_t>(terms));
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k <= m; ++k) {
            xp[size_t(k)] = std::pow(double(pts[i].x), double(k));
            yp[size_t(k)] = std::pow(double(pts[i].y), double(k));
        }
        for (int k = 0; k < terms; ++k)
            basis[size_t(k)] = xp[size_t((*xExponents)[size_t(k)])] * yp[size_t((*yExponents)[size_t(k)])];
        for (int p = 0; p < terms; ++p) {
            // Only the upper triangle is summed per point; it is mirrored once after the loop,
            // before the solver needs the full matrix.
            for (int q = p; q < terms; ++q) a[p][q] += basis[size_t(p)] * basis[size_t(q)];
            r[p] += xp[size_t((*xExponents)[size_t(p)])] * double(pts[i].z) * yp[size_t((*yExponents)[size_t(p)])];
        }
    }
    for (int p = 0; p < terms; ++p)
        for (int q = 0; q < p; ++q) a[p][q] = a[q][p];
    if (!SolveLU(a, r)) return false;
    for (int k = 0; k < terms; ++k) (*coefficients)[size_t(k)] = r[k];
    return true;
}

// Taking logarithms turns the peak into ln z = c0 + c1 x + c2 x^2 + c3 y + c4 y^2, which is linear
// in its coefficients and needs no iteration. The result is written only on success.
bool FitGauss(const CPt3D<int>* pts, int n, double* result)
{
    if (n < 5) return false;
    NRMat<double> a(0.0, 5, 5);
    NRVec<double> r(0.0, 5);
    for (int i = 0; i < n; ++i) {
        if (pts[i].z <= 0) {
            ReportError("FitCauss", "z coord must be > 0.");
            return false;
        }
        const double x = pts[i].x, y = pts[i].y, lz = std::log(double(pts[i].z));
        const double basis[5] = {1, x, x * x, y, y * y};
        for (int p = 0; p < 5; ++p) {
            for (int q = 0; q < 5; ++q) a[p][q] += basis[p] * basis[q];
            r[p] += basis[p] * lz;
        }
    }
    if (!SolveLU(a, r)) return false;
    const double c0 = r[0], c1 = r[1], c2 = r[2], c3 = r[3], c4 = r[4];
    // Both curvatures must be negative for a maximum; this also keeps the divisions below away
    // from zero.
    if (c2 >= 0 || c4 >= 0) return false;
    // Completing the square gives centre and spread. With c1 = 4 and c2 = -1 the centre is 2, the
    // spread 0.5, and the x part adds 4 to the exponent of the height. The spreads are variances,
    // not standard deviations.
    result[0] = std::exp(c0 - (c3 * c3 / c4 + c1 * c1 / c2) / 4);
    result[1] = -c1 / (2 * c2);
    result[2] = -1 / (2 * c2);
    result[3] = -c3 / (2 * c4);
    result[4] = -1 / (2 * c4);
    return true;
}

// With the radius known, a point and a (y, z) cell leave at most two centres along x, so a
// histogram in x is enough and no 3D accumulator is needed.
int HoughSphere(const CPt3D<float>* pts, int n, double xmin, double xmax, int nx, double ymin, double ymax, int ny,
                double zmin, double zmax, int nz, double radius, CPt3D<double>* centres, double* radii, int maxCount)
{
    if (!(radius > 0) || maxCount < 1) return 0;
    nx = std::max(nx, 1);
    ny = std::max(ny, 1);
    nz = std::max(nz, 1);
    const double wx = (xmax - xmin) / nx, dy = (ymax - ymin) / ny, dz = (zmax - zmin) / nz;
    const double r2 = radius * radius;
    CSphereList list(maxCount);
    std::vector<int> bins(static_cast<size_t>(nx));
    // Only the points within the radius of a z slab can vote in its cells.
    std::vector<int> slab;
    for (int k = 0; k <= nz; ++k) {
        const double zc = zmin + (k + 0.5) * dz;
        slab.clear();
        for (int i = 0; i < n; ++i) {
            const double ez = zc - pts[i].z;
            if (ez * ez <= r2) slab.push_back(i);
        }
        for (int j = 0; j <= ny; ++j) {
            const double yc = ymin + (j + 0.5) * dy;
            std::fill(bins.begin(), bins.end(), 0);
            for (const int i : slab) {
                const double ey = yc - pts[i].y, ez = zc - pts[i].z;
                // A negative q means that this cell's line along x misses the sphere around the
                // point. With radius 5, ey = 3 and ez = 0 the root is 4, so the votes go to 4
                // either side of the point.
                const double q = r2 - ey * ey - ez * ez;
                if (!(q >= 0)) continue;
                const double root = std::sqrt(q);
                for (const double x : {pts[i].x + root, pts[i].x - root})
                    if (xmin <= x && x < xmax) ++bins[size_t(BinOf(x, xmin, wx, nx))];
            }
            const int best = BestBin(bins);
            const int votes = bins[size_t(best)];
            if (list.Beaten(votes)) continue;
            list.Offer(CPt3D<double>(xmin + (best + 0.5) * wx, yc, zc), radius, votes);
        }
    }
    return list.Write(centres, radii);
}

// With the radius unknown, each cell centre is tested in turn and its distances to the points are
// binned; a peak in that histogram is a radius shared by many points.
int HoughSphere(const CPt3D<float>* pts, int n, double xmin, double xmax, int nx, double ymin, double ymax, int ny,
                double zmin, double zmax, int nz, double rmin, double rmax, int nr, CPt3D<double>* centres,
                double* radii, int maxCount)
{
    if (!(rmin < rmax) || !(rmax > 0) || maxCount < 1) return 0;
    nx = std::max(nx, 1);
    ny = std::max(ny, 1);
    nz = std::max(nz, 1);
    nr = std::max(nr, 1);
    const double wx = (xmax - xmin) / nx, dy = (ymax - ymin) / ny, dz = (zmax - zmin) / nz;
    const double dr = (rmax - rmin) / nr;
    const double rmin2 = rmin > 0 ? rmin * rmin : 0, rmax2 = rmax * rmax;
    const double r0 = rmin + 0.5 * dr;
    CSphereList list(maxCount);
    std::vector<int> bins(static_cast<size_t>(nr));
    // The points within reach of a z slab, then of a y row of it: the inner cells scan only those.
    std::vector<int> slab, row;
    for (int k = 0; k <= nz; ++k) {
        const double zc = zmin + (k + 0.5) * dz;
        slab.clear();
        for (int i = 0; i < n; ++i) {
            const double ez = zc - pts[i].z;
            if (ez * ez < rmax2) slab.push_back(i);
        }
        // While rmin is not negative the weights below are at most 1, so the slab size bounds the
        // votes of its cells. Once the list is full, a slab or row with too few points is skipped
        // unscanned.
        if (slab.empty() || list.Beaten(int(std::min<size_t>(slab.size(), INT_MAX)))) continue;
        for (int j = 0; j <= ny; ++j) {
            const double yc = ymin + (j + 0.5) * dy;
            row.clear();
            for (const int i : slab) {
                const double ey = yc - pts[i].y, ez = zc - pts[i].z;
                if (ez * ez + ey * ey < rmax2) row.push_back(i);
            }
            if (row.empty() || list.Beaten(int(std::min<size_t>(row.size(), INT_MAX)))) continue;
            for (int c = 0; c <= nx; ++c) {
                const double xc = xmin + (c + 0.5) * wx;
                std::fill(bins.begin(), bins.end(), 0);
                for (const int i : row) {
                    const double ex = xc - pts[i].x, ey = yc - pts[i].y, ez = zc - pts[i].z;
                    const double d2 = ex * ex + ey * ey + ez * ez;
                    if (d2 >= rmin2 && d2 < rmax2) ++bins[size_t(BinOf(std::sqrt(d2), rmin, dr, nr))];
                }
                for (int b = 0; b < nr; ++b) {
                    // Scales the counts relative to the first bin. With rmin 10, rmax 20 and 5
                    // bins, r0 is 11 and the last bin's centre 19, so 38 votes there count as 22.
                    const double weighted = std::floor(bins[size_t(b)] * r0 / (rmin + (b + 0.5) * dr) + 0.5);
                    bins[size_t(b)] = weighted < INT_MAX ? int(weighted) : INT_MAX;
                }
                const int best = BestBin(bins);
                const int votes = bins[size_t(best)];
                if (list.Beaten(votes)) continue;
                list.Offer(CPt3D<double>(xc, yc, zc), rmin + (best + 0.5) * dr, votes);
            }
        }
    }
    return list.Write(centres, radii);
}

// The template body lives in this source file, so other files can link only to the types
// instantiated here; a new T needs its own line.
template bool FitPlane<float>(const CPt3D<float>*, int, CPt3D<float>*, CPt3D<float>*);
template bool FitPlane<double>(const CPt3D<double>*, int, CPt3D<double>*, CPt3D<double>*);

}  // namespace QOR
