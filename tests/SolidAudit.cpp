// The exact audit of a printable solid (SolidAudit.h).
#include "SolidAudit.h"

namespace solid_audit {

namespace {

// The float's bits with -0 taken as 0: the identity of a coordinate.
uint32_t CoordKey(float v)
{
    if (v == 0)
        v = 0;
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// b - a exactly in double, false when the difference is not representable.
bool ExactDiff(double b, double a, double* d)
{
    const double s = b + (-a);   // TwoSum of b and -a: exact when its error is 0
    const double minusA = s - b;
    const double bPart = s - minusA;
    *d = s;
    return (b - bPart) + (-a - minusA) == 0;
}

// x y == z w exactly: the products' rounded values and errors (fma) agree.
bool SameProduct(double x, double y, double z, double w)
{
    const double p = x * y, q = z * w;
    return p == q && std::fma(x, y, -p) == std::fma(z, w, -q);
}

// Three distinct corners on one line, decided exactly; false when a difference of the corners
// is not exact in double (never for coordinates of comparable size).
bool Collinear(const float* a, const float* b, const float* c)
{
    double u[3], v[3];
    for (int k = 0; k < 3; ++k)
        if (!ExactDiff(b[k], a[k], &u[k]) || !ExactDiff(c[k], a[k], &v[k]))
            return false;
    return SameProduct(u[1], v[2], u[2], v[1]) && SameProduct(u[2], v[0], u[0], v[2]) &&
           SameProduct(u[0], v[1], u[1], v[0]);
}

// The facet's normal as a reader of the file computes it, shorter than least: the cross product
// of the sides from its first corner, in float. A nearly straight triple whose float cross
// product cancels to (nearly) nothing reads as a face of no area, and a tool that fixes normals
// turns its neighbours over.
bool FloatCrossBelow(const float* c, double least)
{
    const float u[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
    const float w[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
    const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    return !(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]) >= least);
}

int Root(std::vector<int>& parent, int i)
{
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

}  // namespace

// Audits the triangles; show: how many unpaired edges the message lists.
SAudit Audit(const std::vector<float>& t, size_t show)
{
    SAudit a;
    const size_t n = t.size() / 9;
    a.triangles = n;
    if (n == 0)
        return a;

    // Vertex ids: the corners sorted by their coordinates' keys.
    struct SCorner {
        uint32_t k[3];
        uint32_t corner;
    };
    std::vector<SCorner> corners(3 * n);
    for (size_t c = 0; c < 3 * n; ++c) {
        corners[c] = {{CoordKey(t[3 * c]), CoordKey(t[3 * c + 1]), CoordKey(t[3 * c + 2])},
                      uint32_t(c)};
    }
    std::sort(corners.begin(), corners.end(), [](const SCorner& x, const SCorner& y) {
        return std::lexicographical_compare(x.k, x.k + 3, y.k, y.k + 3);
    });
    std::vector<uint32_t> id(3 * n);
    uint32_t next = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        if (i > 0 && !std::equal(corners[i].k, corners[i].k + 3, corners[i - 1].k))
            ++next;
        id[corners[i].corner] = next;
    }
    a.vertices = next + 1;

    std::vector<bool> finite(n, true);
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (size_t f = 0; f < n; ++f) {
        for (int k = 0; k < 9; ++k)
            if (!std::isfinite(t[9 * f + size_t(k)]))
                finite[f] = false;
        if (finite[f])
            for (int k = 0; k < 9; ++k) {
                lo[k % 3] = std::min(lo[k % 3], double(t[9 * f + size_t(k)]));
                hi[k % 3] = std::max(hi[k % 3], double(t[9 * f + size_t(k)]));
            }
    }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 0.0});
    const double least = 1e-12 * extent * extent;
    for (size_t f = 0; f < n; ++f) {
        if (!finite[f]) {
            ++a.nonFinite;
            continue;
        }
        const uint32_t* v = &id[3 * f];
        const float* c = &t[9 * f];
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) {
            ++a.repeatedCorner;
        } else if (Collinear(c, c + 3, c + 6)) {
            ++a.zeroArea;
        } else {
            const double u[3] = {double(c[3]) - c[0], double(c[4]) - c[1], double(c[5]) - c[2]};
            const double w[3] = {double(c[6]) - c[0], double(c[7]) - c[1], double(c[8]) - c[2]};
            const double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
            if (std::sqrt(x * x + y * y + z * z) < least || FloatCrossBelow(c, least))
                ++a.thin;
        }
    }

    // Faces on the vertices of an earlier face: the vertex set, then the winding (the corners
    // turned so that the smallest id comes first).
    std::vector<std::array<uint32_t, 6>> sets(n);
    for (size_t f = 0; f < n; ++f) {
        const uint32_t* v = &id[3 * f];
        const int first = v[0] < v[1] ? (v[0] < v[2] ? 0 : 2) : (v[1] < v[2] ? 1 : 2);
        std::array<uint32_t, 6> k = {v[0], v[1], v[2], v[size_t(first)], v[size_t((first + 1) % 3)], v[size_t((first + 2) % 3)]};
        std::sort(k.begin(), k.begin() + 3);
        sets[f] = k;
    }
    std::sort(sets.begin(), sets.end());
    for (size_t f = 1; f < n;) {
        size_t g = f - 1, e = f;
        while (e < n && std::equal(sets[e].begin(), sets[e].begin() + 3, sets[g].begin()))
            ++e;
        // In a group of faces on one vertex set, a face repeating a winding is a duplicate; the
        // first of the other winding lies against the first of this one.
        size_t same = 0, other = 0;
        for (size_t i = g; i < e; ++i)
            (sets[i] == sets[g] ? same : other) += 1;
        a.duplicate += same - 1 + (other > 1 ? other - 1 : 0);
        a.opposed += other > 0 ? 1 : 0;
        f = e + 1;
    }

    // Directed edges (from << 32 | to) with their face.
    std::vector<std::pair<uint64_t, uint32_t>> edges;
    edges.reserve(3 * n);
    for (size_t f = 0; f < n; ++f)
        for (int k = 0; k < 3; ++k) {
            const uint64_t from = id[3 * f + size_t(k)], to = id[3 * f + size_t((k + 1) % 3)];
            edges.push_back({from << 32 | to, uint32_t(f)});
        }
    std::sort(edges.begin(), edges.end());
    auto count = [&edges](uint64_t key) {
        const auto lo = std::lower_bound(edges.begin(), edges.end(), std::make_pair(key, uint32_t(0)));
        size_t c = 0;
        for (auto it = lo; it != edges.end() && it->first == key; ++it)
            ++c;
        return c;
    };
    // Shells: faces joined through a shared edge, whichever the directions.
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    std::ostringstream bad;
    size_t shown = 0;
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        while (j < edges.size() && edges[j].first == edges[i].first)
            ++j;
        const uint64_t key = edges[i].first;
        const uint64_t reverse = (key << 32) | (key >> 32);
        const size_t back = count(reverse);
        for (size_t k = i + 1; k < j; ++k)
            parent[size_t(Root(parent, int(edges[k].second)))] = Root(parent, int(edges[i].second));
        const auto lo = std::lower_bound(edges.begin(), edges.end(), std::make_pair(reverse, uint32_t(0)));
        if (lo != edges.end() && lo->first == reverse)
            parent[size_t(Root(parent, int(lo->second)))] = Root(parent, int(edges[i].second));
        if (j - i != back)
            a.unbalanced += j - i;
        if (j - i != 1 || back != 1) {
            a.unpaired += j - i;
            if (shown++ < show) {
                const size_t f = edges[i].second;
                int k = 0;
                while (k < 3 && id[3 * f + size_t(k)] != uint32_t(key >> 32))
                    ++k;
                const float* p = &t[9 * f + 3 * size_t(k)];
                const float* q = &t[9 * f + 3 * size_t((k + 1) % 3)];
                bad << "(" << p[0] << " " << p[1] << " " << p[2] << ")->(" << q[0] << " " << q[1] << " " << q[2]
                    << ") x" << (j - i) << " back x" << back << "; ";
            }
        }
        i = j;
    }
    a.badEdges = bad.str();

    // Signed volume per shell, about the shell's first corner for precision.
    std::vector<int> shellOf(n, -1);
    std::vector<const float*> origin;
    for (size_t f = 0; f < n; ++f) {
        const int r = Root(parent, int(f));
        if (shellOf[size_t(r)] < 0) {
            shellOf[size_t(r)] = int(a.shellVolumes.size());
            a.shellVolumes.push_back(0);
            a.shellBoxes.push_back({HUGE_VALF, HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF, -HUGE_VALF});
            origin.push_back(&t[9 * f]);
        }
        const int s = shellOf[size_t(r)];
        for (int c = 0; c < 9 && finite[f]; ++c) {
            std::array<float, 6>& box = a.shellBoxes[size_t(s)];
            box[size_t(c % 3)] = std::min(box[size_t(c % 3)], t[9 * f + size_t(c)]);
            box[size_t(c % 3) + 3] = std::max(box[size_t(c % 3) + 3], t[9 * f + size_t(c)]);
        }
        if (!finite[f])
            continue;
        const float* o = origin[size_t(s)];
        double p[3][3];
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                p[c][k] = double(t[9 * f + 3 * size_t(c) + size_t(k)]) - double(o[k]);
        const double det = p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                           p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                           p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
        a.shellVolumes[size_t(s)] += det / 6;
    }
    a.volume = std::accumulate(a.shellVolumes.begin(), a.shellVolumes.end(), 0.0);
    return a;
}

namespace {

struct SSeg {
    double x0, y0, x1, y1;   // x0 < x1: vertical edges hold no material between slabs
};

void Segments(const SPart2D& part, double lo, double hi, std::vector<SSeg>* out)
{
    for (const SRim& r : part)
        for (size_t i = 0; i < r.size(); ++i) {
            const auto& p = r[i];
            const auto& q = r[(i + 1) % r.size()];
            if (p[0] == q[0] || std::max(p[0], q[0]) <= lo || std::min(p[0], q[0]) >= hi)
                continue;
            out->push_back(p[0] < q[0] ? SSeg{p[0], p[1], q[0], q[1]} : SSeg{q[0], q[1], p[0], p[1]});
        }
}

double YAt(const SSeg& s, double x) { return s.y0 + (s.y1 - s.y0) * ((x - s.x0) / (s.x1 - s.x0)); }

// The intervals of y where a vertical line at x crosses the edges an odd number of times.
void Inside(const std::vector<SSeg>& segs, double x, std::vector<double>* ys)
{
    ys->clear();
    for (const SSeg& s : segs)
        if (s.x0 < x && x < s.x1)
            ys->push_back(YAt(s, x));
    std::sort(ys->begin(), ys->end());
}

// Even-odd, as SharedArea: the crossings of a ray from (x, y) towards +x.
bool RimHolds(const SRim& r, double x, double y)
{
    bool in = false;
    for (size_t i = 0; i < r.size(); ++i) {
        const auto& p = r[i];
        const auto& q = r[(i + 1) % r.size()];
        if ((p[1] > y) != (q[1] > y) && x < p[0] + (q[0] - p[0]) * ((y - p[1]) / (q[1] - p[1])))
            in = !in;
    }
    return in;
}

// The length of the part's edges longer than 4 offsets whose two sides, offset from their
// middle, side(rim, x, y) finds alike.
template <class Side>
double EdgesWithSidesAlike(const SPart2D& part, double offset, const Side& side)
{
    double length = 0;
    for (const SRim& r : part)
        for (size_t i = 0; i < r.size(); ++i) {
            const auto& p = r[i];
            const auto& q = r[(i + 1) % r.size()];
            const double dx = q[0] - p[0], dy = q[1] - p[1], len = std::hypot(dx, dy);
            if (!(len > 4 * offset))
                continue;
            const double mx = 0.5 * (p[0] + q[0]), my = 0.5 * (p[1] + q[1]);
            const double nx = -dy / len * offset, ny = dx / len * offset;
            if (side(r, mx + nx, my + ny) == side(r, mx - nx, my - ny))
                length += len;
        }
    return length;
}

}  // namespace

double SharedArea(const SPart2D& a, const SPart2D& b)
{
    auto box = [](const SPart2D& p) {
        std::array<double, 4> r = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const SRim& rim : p)
            for (const auto& q : rim) {
                r[0] = std::min(r[0], q[0]);
                r[1] = std::min(r[1], q[1]);
                r[2] = std::max(r[2], q[0]);
                r[3] = std::max(r[3], q[1]);
            }
        return r;
    };
    const std::array<double, 4> ba = box(a), bb = box(b);
    const double lo = std::max(ba[0], bb[0]), hi = std::min(ba[2], bb[2]);
    if (!(lo < hi) || !(std::max(ba[1], bb[1]) < std::min(ba[3], bb[3])))
        return 0;
    std::vector<SSeg> sa, sb;
    Segments(a, lo, hi, &sa);
    Segments(b, lo, hi, &sb);
    std::vector<double> xs = {lo, hi};
    for (const std::vector<SSeg>* segs : {&sa, &sb})
        for (const SSeg& s : *segs)
            for (double x : {s.x0, s.x1})
                if (lo < x && x < hi)
                    xs.push_back(x);
    // Crossings of any two edges (of one part or of both) bound slabs as well.
    std::vector<SSeg> all(sa);
    all.insert(all.end(), sb.begin(), sb.end());
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const SSeg& s = all[i];
            const SSeg& t = all[j];
            const double x0 = std::max(s.x0, t.x0), x1 = std::min(s.x1, t.x1);
            if (!(x0 < x1))
                continue;
            const double d0 = YAt(s, x0) - YAt(t, x0), d1 = YAt(s, x1) - YAt(t, x1);
            if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0))
                xs.push_back(x0 + (x1 - x0) * (d0 / (d0 - d1)));
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    double area = 0;
    std::vector<double> ya, yb;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        const double x = 0.5 * (xs[k] + xs[k + 1]);
        Inside(sa, x, &ya);
        Inside(sb, x, &yb);
        // The length of y both interval lists hold.
        double both = 0;
        for (size_t i = 0; i + 1 < ya.size(); i += 2)
            for (size_t j = 0; j + 1 < yb.size(); j += 2)
                both += std::max(0.0, std::min(ya[i + 1], yb[j + 1]) - std::max(ya[i], yb[j]));
        area += both * (xs[k + 1] - xs[k]);
    }
    return area;
}

double RimsRunningBack(const SPart2D& part, double offset)
{
    // A rim's own sides alike: the rim runs back along itself there.
    return EdgesWithSidesAlike(part, offset, [](const SRim& r, double x, double y) { return RimHolds(r, x, y); });
}

double RimsOffMaterial(const SPart2D& part, double offset)
{
    if (part.empty())
        return 0;
    // Material lies inside the outline (the first rim) and outside every hole.
    auto material = [&](const SRim&, double x, double y) {
        if (!RimHolds(part[0], x, y))
            return false;
        for (size_t h = 1; h < part.size(); ++h)
            if (RimHolds(part[h], x, y))
                return false;
        return true;
    };
    return EdgesWithSidesAlike(part, offset, material);
}

}  // namespace solid_audit
