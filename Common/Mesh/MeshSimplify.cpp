#include "Mesh/MeshSimplify.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "Foundation/Parallel.h"
#include "Foundation/Report.h"
#include "Foundation/Simd.h"
#include "Mesh/LargeBuffer.h"
#include "Mesh/Ring3D.h"
#include "Mesh/TriMesh.h"

#if QOR_HAVE_AVX2_CLONES
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QOR {
namespace Simplify {

namespace {

// 3 x 3 determinant of the rows (a0 a1 a2), (b0 b1 b2), (c0 c1 c2).
double Det3(double a0, double a1, double a2, double b0, double b1, double b2, double c0, double c1, double c2)
{
    return a0 * (b1 * c2 - b2 * c1) - a1 * (b0 * c2 - b2 * c0) + a2 * (b0 * c1 - b1 * c0);
}

bool Finite(const vec3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// v / |v|, or false when v has no finite positive length.
bool Unit(const vec3f& v, vec3f* u)
{
    const double len = v.length();
    if (!(len > 0) || !std::isfinite(len)) return false;
    *u = v * (1 / len);
    return true;
}

// c rounded down to a float (NaN stays NaN): a kept cost that never exceeds the exact one.
float CostBelow(double c)
{
    float f = float(c);
    unsigned bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // Rounded up: one float further down (from zero to the negative float nearest it). Rounding
    // goes up about half the time, so the usual positive case subtracts the comparison rather
    // than branching on it.
    if (f > 0)
        bits -= unsigned(double(f) > c);
    else if (double(f) > c)
        bits = f == 0 ? 0x80000001u : bits + 1;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// True when some value occurs exactly once among the n at v (reordered; v holds at least 16).
bool HasSingle(int* v, size_t n)
{
#if defined(__SSE2__)
    if (n <= 16) {
        // Each value counted against the first n, four at once and without a branch: which
        // values a vertex's corners repeat is anyone's guess.
        const __m128i* at = reinterpret_cast<const __m128i*>(v);
        const __m128i a0 = _mm_loadu_si128(at), a1 = _mm_loadu_si128(at + 1);
        const __m128i a2 = _mm_loadu_si128(at + 2), a3 = _mm_loadu_si128(at + 3);
        __m128i c0 = _mm_setzero_si128(), c1 = c0, c2 = c0, c3 = c0;
        for (size_t j = 0; j < n; ++j) {
            const __m128i b = _mm_set1_epi32(v[j]);
            c0 = _mm_sub_epi32(c0, _mm_cmpeq_epi32(a0, b));
            c1 = _mm_sub_epi32(c1, _mm_cmpeq_epi32(a1, b));
            c2 = _mm_sub_epi32(c2, _mm_cmpeq_epi32(a2, b));
            c3 = _mm_sub_epi32(c3, _mm_cmpeq_epi32(a3, b));
        }
        const __m128i one = _mm_set1_epi32(1);
        const int once = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c0, one))) |
                         _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c1, one))) << 4 |
                         _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c2, one))) << 8 |
                         _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c3, one))) << 12;
        return (once & ((1 << n) - 1)) != 0;
    }
#endif
    std::sort(v, v + n);
    for (size_t k = 0; k < n;) {
        size_t run = k + 1;
        while (run < n && v[run] == v[k]) ++run;
        if (run == k + 1) return true;
        k = run;
    }
    return false;
}

#if QOR_HAVE_AVX2_CLONES
// Det3 and CSimplM::vertex_error on four sides at once, the same operations in the same order.
QOR_TARGET_AVX2 __m256d Det3x4(__m256d a0, __m256d a1, __m256d a2, __m256d b0, __m256d b1, __m256d b2, __m256d c0,
                               __m256d c1, __m256d c2)
{
    const __m256d m0 = _mm256_sub_pd(_mm256_mul_pd(b1, c2), _mm256_mul_pd(b2, c1));
    const __m256d m1 = _mm256_sub_pd(_mm256_mul_pd(b0, c2), _mm256_mul_pd(b2, c0));
    const __m256d m2 = _mm256_sub_pd(_mm256_mul_pd(b0, c1), _mm256_mul_pd(b1, c0));
    return _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(a0, m0), _mm256_mul_pd(a1, m1)), _mm256_mul_pd(a2, m2));
}

QOR_TARGET_AVX2 __m256d VertexErrorx4(const __m256d* q, __m256d x, __m256d y, __m256d z)
{
    const __m256d two = _mm256_set1_pd(2);
    __m256d e = _mm256_mul_pd(_mm256_mul_pd(q[0], x), x);
    e = _mm256_add_pd(e, _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(two, q[1]), x), y));
    e = _mm256_add_pd(e, _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(two, q[2]), x), z));
    e = _mm256_add_pd(e, _mm256_mul_pd(_mm256_mul_pd(two, q[3]), x));
    e = _mm256_add_pd(e, _mm256_mul_pd(_mm256_mul_pd(q[4], y), y));
    e = _mm256_add_pd(e, _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(two, q[5]), y), z));
    e = _mm256_add_pd(e, _mm256_mul_pd(_mm256_mul_pd(two, q[6]), y));
    e = _mm256_add_pd(e, _mm256_mul_pd(_mm256_mul_pd(q[7], z), z));
    e = _mm256_add_pd(e, _mm256_mul_pd(_mm256_mul_pd(two, q[8]), z));
    return _mm256_add_pd(e, q[9]);
}

// All ones in the lanes holding a finite value.
QOR_TARGET_AVX2 __m256d Finitex4(__m256d v) { return _mm256_cmp_pd(_mm256_sub_pd(v, v), _mm256_setzero_pd(), _CMP_EQ_OQ); }

// Four rows of four doubles turned into four columns.
QOR_TARGET_AVX2 void Transpose4(__m256d r0, __m256d r1, __m256d r2, __m256d r3, __m256d* c)
{
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    c[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    c[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    c[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    c[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// The errors of the sides (id1[k], id2[k]) for k below n rounded down to a multiple of four;
// returns that count. The operations of CSimplM::calculate_error, in the same order, on four
// sides at once: lane l of each register belongs to side l. Both ways of choosing the point are
// formed in every lane, and the lane keeps what calculate_error would return.
QOR_TARGET_AVX2 size_t SideErrorsAvx2(const SymetricMatrix* forms, const Vertex* vertices, const int* id1,
                                      const int* id2, size_t n, double* error)
{
    static_assert(sizeof(SymetricMatrix) == 10 * sizeof(double), "forms are ten doubles");
    constexpr size_t kAhead = 8;   // sides ahead whose forms are fetched
    const size_t whole = n & ~size_t(3);
    for (size_t b = 0; b < whole; b += 4) {
        for (size_t l = b + kAhead; l < b + kAhead + 4 && l < n; ++l) {
            for (const int id : {id1[l], id2[l]}) {
                const char* f = reinterpret_cast<const char*>(forms + id);
                __builtin_prefetch(f);
                __builtin_prefetch(f + sizeof(SymetricMatrix) - 1);
                __builtin_prefetch(&vertices[id]);
            }
        }
        // The summed forms, side by side (the same additions as SymetricMatrix::operator+).
        __m256d lo[4], mid[4], hi[4];
        long long border[4];
        __m256d p1[4], p2[4];
        for (int l = 0; l < 4; ++l) {
            const double* f1 = forms[id1[b + size_t(l)]].m;
            const double* f2 = forms[id2[b + size_t(l)]].m;
            lo[l] = _mm256_add_pd(_mm256_loadu_pd(f1), _mm256_loadu_pd(f2));
            mid[l] = _mm256_add_pd(_mm256_loadu_pd(f1 + 4), _mm256_loadu_pd(f2 + 4));
            hi[l] = _mm256_castpd128_pd256(_mm_add_pd(_mm_loadu_pd(f1 + 8), _mm_loadu_pd(f2 + 8)));
            const Vertex& v1 = vertices[id1[b + size_t(l)]];
            const Vertex& v2 = vertices[id2[b + size_t(l)]];
            border[l] = v1.onBorder && v2.onBorder ? -1 : 0;
            p1[l] = _mm256_setr_pd(v1.pos.x, v1.pos.y, v1.pos.z, 0);
            p2[l] = _mm256_setr_pd(v2.pos.x, v2.pos.y, v2.pos.z, 0);
        }
        __m256d q[12], a[4], c[4];
        Transpose4(lo[0], lo[1], lo[2], lo[3], q);
        Transpose4(mid[0], mid[1], mid[2], mid[3], q + 4);
        Transpose4(hi[0], hi[1], hi[2], hi[3], q + 8);
        Transpose4(p1[0], p1[1], p1[2], p1[3], a);
        Transpose4(p2[0], p2[1], p2[2], p2[3], c);
        const __m256d zero = _mm256_setzero_pd();
        const __m256d det = Det3x4(q[0], q[1], q[2], q[1], q[4], q[5], q[2], q[5], q[7]);
        const __m256d sign = _mm256_set1_pd(-0.0);
        const __m256d x = _mm256_div_pd(_mm256_xor_pd(Det3x4(q[3], q[1], q[2], q[6], q[4], q[5], q[8], q[5], q[7]), sign), det);
        const __m256d y = _mm256_div_pd(_mm256_xor_pd(Det3x4(q[0], q[3], q[2], q[1], q[6], q[5], q[2], q[8], q[7]), sign), det);
        const __m256d z = _mm256_div_pd(_mm256_xor_pd(Det3x4(q[0], q[1], q[3], q[1], q[4], q[6], q[2], q[5], q[8]), sign), det);
        const __m256d optimum = VertexErrorx4(q, x, y, z);
        __m256d solved = _mm256_andnot_pd(_mm256_castsi256_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(border))),
                                          _mm256_cmp_pd(det, zero, _CMP_NEQ_UQ));
        solved = _mm256_and_pd(solved, _mm256_and_pd(_mm256_and_pd(Finitex4(x), Finitex4(y)),
                                                     _mm256_and_pd(Finitex4(z), Finitex4(optimum))));
        // The two ends and their midpoint; std::min(a, b) is b < a ? b : a.
        const __m256d half = _mm256_set1_pd(0.5);
        const __m256d e1 = VertexErrorx4(q, a[0], a[1], a[2]);
        const __m256d e2 = VertexErrorx4(q, c[0], c[1], c[2]);
        const __m256d e3 = VertexErrorx4(q, _mm256_mul_pd(_mm256_add_pd(a[0], c[0]), half),
                                         _mm256_mul_pd(_mm256_add_pd(a[1], c[1]), half),
                                         _mm256_mul_pd(_mm256_add_pd(a[2], c[2]), half));
        const __m256d low = _mm256_blendv_pd(e2, e3, _mm256_cmp_pd(e3, e2, _CMP_LT_OQ));
        const __m256d ends = _mm256_blendv_pd(e1, low, _mm256_cmp_pd(low, e1, _CMP_LT_OQ));
        _mm256_storeu_pd(error + b, _mm256_blendv_pd(ends, optimum, solved));
    }
    return whole;
}

// CostBelow of c[k] into f[k] for k below n rounded down to a multiple of four; returns that
// count. The same conversions and the same step down, chosen lane by lane.
QOR_TARGET_AVX2 size_t CostsBelowAvx2(const double* c, float* f, size_t n)
{
    const size_t whole = n & ~size_t(3);
    const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0);
    for (size_t b = 0; b < whole; b += 4) {
        const __m256d exact = _mm256_loadu_pd(c + b);
        const __m128 rounded = _mm256_cvtpd_ps(exact);
        const __m256d up = _mm256_cmp_pd(_mm256_cvtps_pd(rounded), exact, _CMP_GT_OQ);
        const __m128i roundedUp = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(up), pick));
        const __m128i bits = _mm_castps_si128(rounded);
        const __m128i one = _mm_set1_epi32(1);
        const __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(rounded, _mm_setzero_ps()));
        const __m128i zero = _mm_castps_si128(_mm_cmpeq_ps(rounded, _mm_setzero_ps()));
        __m128i down = _mm_blendv_epi8(_mm_add_epi32(bits, one), _mm_sub_epi32(bits, one), positive);
        down = _mm_blendv_epi8(down, _mm_set1_epi32(int(0x80000001u)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f + b), _mm_blendv_epi8(bits, down, roundedUp));
    }
    return whole;
}
#endif


// The fold test of a triangle whose corners other than the moving one lie at e1 and e2 from the
// point it moves to; was is its unit normal at the start, zero when it had no area.
bool Folds(const vec3f& e1, const vec3f& e2, const vec3f& was)
{
    vec3f d1, d2;
    // A corner landing on p leaves the triangle without area.
    if (!Unit(e1, &d1) || !Unit(e2, &d2)) return true;
    if (std::fabs(d1.dot(d2)) > 0.999) return true;
    vec3f n;
    if (!Unit(d1.cross(d2), &n)) return true;
    // A triangle that had no area has no orientation to lose.
    const bool hadArea = was.x != 0 || was.y != 0 || was.z != 0;
    return hadArea && n.dot(was) < 0.2;
}

enum class FoldVerdict { kFolds, kKeeps, kUnsure };

// Folds' verdict without its square roots and divisions, from squared lengths and unnormalised
// products of the same e1 and e2; kUnsure near a threshold, where Folds itself must decide.
// Unit fails exactly when the squared length is 0, infinite or NaN (the square root of a finite
// positive double is finite and positive), so that test is exact. For the two others, with
// squared lengths within [2^-300, 2^300] nothing below overflows, and what a product loses to
// underflow is below 2^-1000 of |e1| |e2| (the cross product's squared length exceeds s1 s2 / 1000
// when |cos| <= 0.999). So cos and the new normal along the old one, as formed here and as Folds
// forms them, lie within 1e-12 of their exact values for these e1, e2: a few dozen roundings of
// 2^-53 each, those of the cross product divided by a sine of at least 0.04, and the normal at
// the start has length 1 within 1e-15. The margins below, 1e-6 relative on the squared ratios
// (about 5e-7 on cos and 2.5e-6 on n.was), are far wider: a verdict outside them is Folds'.
FoldVerdict QuickFold(const vec3f& e1, const vec3f& e2, const vec3f& was)
{
    constexpr double kMaxDouble = std::numeric_limits<double>::max();
    const double s1 = e1.dot(e1), s2 = e2.dot(e2);
    if (!(s1 > 0) || !(s2 > 0) || !(s1 <= kMaxDouble) || !(s2 <= kMaxDouble)) return FoldVerdict::kFolds;
    constexpr double kLow = 0x1p-300, kHigh = 0x1p300;
    if (s1 < kLow || s1 > kHigh || s2 < kLow || s2 > kHigh) return FoldVerdict::kUnsure;
    // |cos| against 0.999: cos^2 = c^2 / (s1 s2) against 0.998001.
    const double c = e1.dot(e2), cc = c * c, ss = s1 * s2;
    if (cc > 0.998002 * ss) return FoldVerdict::kFolds;
    if (!(cc < 0.998000 * ss)) return FoldVerdict::kUnsure;
    // The new normal exists (|cos| < 0.999); without a normal at the start, nothing to lose.
    if (was.x == 0 && was.y == 0 && was.z == 0) return FoldVerdict::kKeeps;
    // The new unit normal against the old one, n.was = w / |C|, against 0.2.
    const vec3f cr = e1.cross(e2);
    const double w = cr.dot(was), nn = cr.dot(cr);
    if (w <= 0 || w * w < 0.039999 * nn) return FoldVerdict::kFolds;
    if (w * w > 0.040001 * nn) return FoldVerdict::kKeeps;
    return FoldVerdict::kUnsure;
}

}  // namespace

double vec3f::length() const { return std::sqrt(x * x + y * y + z * z); }

namespace {

// The form's value at (x, y, z); inline, for calculate_error's three tries.
inline double FormAt(const SymetricMatrix& q, double x, double y, double z)
{
    return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y + 2 * q[5] * y * z +
           2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
}

}  // namespace

double CSimplM::vertex_error(const SymetricMatrix& q, double x, double y, double z) { return FormAt(q, x, y, z); }

double CSimplM::calculate_error(int id1, int id2, vec3f& p) const
{
    const Vertex& v1 = vertices[size_t(id1)];
    const Vertex& v2 = vertices[size_t(id2)];
    const SymetricMatrix q = quadrics[size_t(id1)] + quadrics[size_t(id2)];
    const bool border = v1.onBorder && v2.onBorder;
    const double det = Det3(q[0], q[1], q[2], q[1], q[4], q[5], q[2], q[5], q[7]);
    if (det != 0 && !border) {
        // A p = -b by Cramer's rule, b = (m3, m6, m8).
        const vec3f x(-Det3(q[3], q[1], q[2], q[6], q[4], q[5], q[8], q[5], q[7]) / det,
                      -Det3(q[0], q[3], q[2], q[1], q[6], q[5], q[2], q[8], q[7]) / det,
                      -Det3(q[0], q[1], q[3], q[1], q[4], q[6], q[2], q[5], q[8]) / det);
        const double error = FormAt(q, x.x, x.y, x.z);
        // A nearly singular form can put the optimum out of range; the ends then decide.
        if (Finite(x) && std::isfinite(error)) {
            p = x;
            return error;
        }
    }
    const vec3f p1 = v1.pos, p2 = v2.pos, p3 = (p1 + p2) * 0.5;
    const double e1 = FormAt(q, p1.x, p1.y, p1.z);
    const double e2 = FormAt(q, p2.x, p2.y, p2.z);
    const double e3 = FormAt(q, p3.x, p3.y, p3.z);
    const double error = std::min(e1, std::min(e2, e3));
    if (e1 == error) p = p1;
    if (e2 == error) p = p2;
    if (e3 == error) p = p3;
    return error;
}

void CSimplM::calculate_errors(const int* id1, const int* id2, size_t n, double* error) const
{
    size_t done = 0;
#if QOR_HAVE_AVX2_CLONES
    if (UseAvx2()) done = SideErrorsAvx2(quadrics.data(), vertices.data(), id1, id2, n, error);
#endif
    for (size_t k = done; k < n; ++k) {
        vec3f p;
        error[k] = calculate_error(id1[k], id2[k], p);
    }
}

void CSimplM::side_costs(int i0, const int* others, size_t n, double* costs)
{
    // The sides from one vertex are sides like any others: the same batched form with i0 at one
    // end, the last group filled up with copies of the last side so that it too runs in lanes.
    if (n == 0) return;
    const size_t whole = (n + 3) & ~size_t(3);
    sideStarts.assign(whole, i0);
    sideEnds.assign(others, others + n);
    sideEnds.resize(whole, others[n - 1]);
    sideErrors.resize(whole);
    calculate_errors(sideStarts.data(), sideEnds.data(), whole, sideErrors.data());
    std::copy(sideErrors.begin(), sideErrors.begin() + std::ptrdiff_t(n), costs);
}

void CSimplM::FormSidesAt(int i0)
{
    sideMemo.clear();
    // Without AVX2 a side is formed when first asked for: forming ahead pays only four at a time.
    if (!avx2) return;
    sideCosts.resize(sideOthers.size());
    side_costs(i0, sideOthers.data(), sideOthers.size(), sideCosts.data());
    for (size_t k = 0; k < sideOthers.size(); ++k) sideMemo.emplace_back(sideOthers[k], sideCosts[k]);
}

double CSimplM::SideCostAt(int i0, int other)
{
    // A side's cost does not depend on the order of its ends, and each side at the collapsed
    // vertex borders two of its triangles: formed once for both.
    for (const auto& known : sideMemo)
        if (known.first == other) return known.second;
    vec3f p;
    const double cost = calculate_error(i0, other, p);
    sideMemo.emplace_back(other, cost);
    return cost;
}

void CSimplM::UpdateCostsAt(Tri& t, int c)
{
    // The side opposite c joins two vertices the collapse left alone: its cost stands.
    const int before = (c + 2) % 3, after = (c + 1) % 3;
    t.sideCost[before] = CostBelow(SideCostAt(t.corner[c], t.corner[before]));
    t.sideCost[c] = CostBelow(SideCostAt(t.corner[c], t.corner[after]));
}

bool CSimplM::flipped(const vec3f& p, int i1, const Vertex& va, std::vector<int>& del)
{
    // The triangles and then their corners are fetched ahead: each test below waits on a chain
    // of loads (reference, triangle, corner position) that is mostly out of cache.
    for (int k = 0; k < va.refCount; ++k) {
        const size_t tri = size_t(refs[size_t(va.refStart + k)].tri());
        __builtin_prefetch(&triangles[tri]);
        __builtin_prefetch(&normals[tri]);
    }
    for (int k = 0; k < va.refCount; ++k) {
        const Tri& t = triangles[size_t(refs[size_t(va.refStart + k)].tri())];
        for (int c : t.corner) {
            __builtin_prefetch(&vertices[size_t(c)].pos);
            // A collapse forms the sides from the kept vertex to each of these corners.
            PrefetchForm(c);
        }
    }
    for (int k = 0; k < va.refCount; ++k) {
        const TriRef& r = refs[size_t(va.refStart + k)];
        const Tri& t = triangles[size_t(r.tri())];
        if (t.removed) continue;
        const int id1 = t.corner[(r.corner() + 1) % 3];
        const int id2 = t.corner[(r.corner() + 2) % 3];
        if (id1 == i1 || id2 == i1) {
            del[size_t(k)] = 1;
            continue;
        }
        const vec3f e1 = vertices[size_t(id1)].pos - p, e2 = vertices[size_t(id2)].pos - p;
        const vec3f& was = normals[size_t(r.tri())];
        const FoldVerdict quick = QuickFold(e1, e2, was);
        if (quick == FoldVerdict::kFolds || (quick == FoldVerdict::kUnsure && Folds(e1, e2, was))) return true;
        del[size_t(k)] = 0;
        sideOthers.push_back(id1);
    }
    return false;
}

bool CSimplM::breaks_manifold(int i0, int i1)
{
    if (linkMark.size() != vertices.size() || linkStamp > ~0u - 3) {
        linkMark.assign(vertices.size(), 0);
        linkStamp = 0;
    }
    // Stamps: near = a neighbour of i0, opposite = the third corner of a triangle of the edge,
    // shared = a neighbour of both ends.
    const unsigned near = ++linkStamp, opposite = ++linkStamp, shared = ++linkStamp;
    const Vertex& va = vertices[size_t(i0)];
    const Vertex& vb = vertices[size_t(i1)];
    int opposites = 0;
    for (int k = 0; k < va.refCount; ++k) {
        const Tri& t = triangles[size_t(refs[size_t(va.refStart + k)].tri())];
        if (t.removed) continue;
        const bool onEdge = t.corner[0] == i1 || t.corner[1] == i1 || t.corner[2] == i1;
        for (int c : t.corner) {
            if (c == i0 || c == i1) continue;
            unsigned& m = linkMark[size_t(c)];
            if (onEdge) {
                if (m != opposite) ++opposites;
                m = opposite;
            } else if (m != opposite) {
                m = near;
            }
        }
    }
    int sharedOpposites = 0;
    for (int k = 0; k < vb.refCount; ++k) {
        const Tri& t = triangles[size_t(refs[size_t(vb.refStart + k)].tri())];
        if (t.removed) continue;
        for (int c : t.corner) {
            if (c == i0 || c == i1) continue;
            unsigned& m = linkMark[size_t(c)];
            if (m == near) return true;   // a neighbour of both ends off the edge's triangles
            if (m == opposite) {
                m = shared;
                ++sharedOpposites;
            }
        }
    }
    if (sharedOpposites != opposites) return true;
    // A triangle of i1 that stays would take the corners of a triangle of i0 that stays. Its two
    // other corners are then neighbours of both ends: opposite corners, by the link condition.
    for (int k = 0; k < vb.refCount; ++k) {
        const Tri& t = triangles[size_t(refs[size_t(vb.refStart + k)].tri())];
        if (t.removed || t.corner[0] == i0 || t.corner[1] == i0 || t.corner[2] == i0) continue;
        int x = -1, y = -1;
        for (int c : t.corner)
            if (c != i1) (x < 0 ? x : y) = c;
        if (linkMark[size_t(x)] != shared || linkMark[size_t(y)] != shared) continue;
        for (int j = 0; j < va.refCount; ++j) {
            const Tri& u = triangles[size_t(refs[size_t(va.refStart + j)].tri())];
            if (u.removed || u.corner[0] == i1 || u.corner[1] == i1 || u.corner[2] == i1) continue;
            int hits = 0;
            for (int c : u.corner) hits += c == x || c == y;
            if (hits == 2) return true;
        }
    }
    return false;
}

void CSimplM::update_triangles(int i0, const Vertex& v, const std::vector<int>& del, int& removedCount)
{
    // A collapse updates the kept vertex's triangles first, then the other end's.
    for (int k = 0; k < v.refCount; ++k) {
        const TriRef r = refs[size_t(v.refStart + k)];
        Tri& t = triangles[size_t(r.tri())];
        if (t.removed) continue;
        if (del[size_t(k)]) {
            for (int c : t.corner) vertices[size_t(c)].changedAt = collapses + 1;
            t.removed = 1;
            ++removedCount;
            continue;
        }
        for (int c : t.corner) vertices[size_t(c)].changedAt = collapses + 1;
        t.corner[r.corner()] = i0;
        t.touched = pass;
        UpdateCostsAt(t, r.corner());
        refs.push_back(r);
    }
}

void CSimplM::Reject(Tri& t, int j) const
{
    // One count serves all sides: a side found before holds on only while nothing around its
    // ends changed since.
    for (int a = 0; a < 3; ++a)
        if ((t.rejected >> a & 1) && (vertices[size_t(t.corner[a])].changedAt > t.rejectedAt ||
                                      vertices[size_t(t.corner[(a + 1) % 3])].changedAt > t.rejectedAt))
            t.rejected &= (unsigned char)~(1u << a);
    t.rejected |= (unsigned char)(1u << j);
    t.rejectedAt = collapses;
}

void CSimplM::update_mesh(int iteration)
{
    if (iteration > 0) {
        size_t dst = 0;
        for (size_t i = 0; i < triangles.size(); ++i)
            if (!triangles[i].removed) {
                normals[dst] = normals[i];
                triangles[dst++] = triangles[i];
            }
        triangles.resize(dst);
        normals.resize(dst);
    }
    // The reference lists, rebuilt in triangle order. The counts, then the places where each
    // vertex's next reference goes, are kept in a small array of their own: the scattered
    // additions stay in the cache, and each vertex record is written once.
    std::vector<int> place(vertices.size(), 0);
    for (const Tri& t : triangles)
        for (int c : t.corner) ++place[size_t(c)];
    int start = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vertex& v = vertices[i];
        v.refStart = start;
        v.refCount = place[i];
        place[i] = start;
        start += v.refCount;
    }
    if (triangles.size() >= TriRef::kMaxTriangles) throw std::bad_alloc();
    // Room for the references the passes append until the next rebuild: a reallocation would
    // hold both copies at once, while room not yet written costs no memory.
    if (iteration == 0) ReserveLarge(&refs, 6 * triangles.size());
    refs.resize(3 * triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        for (int j = 0; j < 3; ++j) refs[size_t(place[size_t(triangles[i].corner[j])]++)] = TriRef(int(i), j);
    if (iteration > 0) return;
    // The first pass runs on the worker threads; every value is formed as one thread would: a
    // vertex's form adds the planes of its triangles in triangle order (the order of its
    // references), and each vertex sets only its own border mark.
    constexpr int kBand = 4096;
    const int nt = int(triangles.size()), nv = int(vertices.size());
    ResizeLarge(&normals, triangles.size());
    ResizeLarge(&quadrics, vertices.size());
    ForEachRowBand(nt, kBand, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            const Tri& t = triangles[size_t(i)];
            const vec3f& p0 = vertices[size_t(t.corner[0])].pos;
            const vec3f& p1 = vertices[size_t(t.corner[1])].pos;
            const vec3f& p2 = vertices[size_t(t.corner[2])].pos;
            // A triangle without area has no plane: zero normal, no form.
            vec3f& n = normals[size_t(i)];
            if (!Unit((p1 - p0).cross(p2 - p0), &n)) n = vec3f();
        }
    });
    // The triangles of a vertex a few ahead are fetched early: they lie near the sweep, but too
    // far apart for the cache to hold them all.
    constexpr int kAhead = 6;
    const auto fetchTriangles = [&](int j, bool withNormals) {
        const Vertex& w = vertices[size_t(j)];
        for (int k = 0; k < w.refCount; ++k) {
            const size_t tri = size_t(refs[size_t(w.refStart + k)].tri());
            __builtin_prefetch(&triangles[tri]);
            if (withNormals) __builtin_prefetch(&normals[tri]);
        }
    };
    std::atomic<bool> someInfinite(false);   // a position, for the side costs below
    ForEachRowBand(nv, kBand, [&](int first, int last) {
        std::vector<int> others;
        for (int i = first; i < last; ++i) {
            if (i + kAhead < last) fetchTriangles(i + kAhead, true);
            Vertex& v = vertices[size_t(i)];
            SymetricMatrix q;
            // A vertex is on a border when it ends a side that only one triangle uses: among the
            // corners of its triangles some vertex then occurs exactly once (itself, when it has a
            // single triangle). Its own count is kept apart.
            others.resize(std::max<size_t>(16, 3 * size_t(v.refCount)));
            int* other = others.data();
            size_t count = 0;
            int self = 0;
            for (int k = 0; k < v.refCount; ++k) {
                const int tri = refs[size_t(v.refStart + k)].tri();
                const Tri& t = triangles[size_t(tri)];
                const vec3f& n = normals[size_t(tri)];
                if (n.x != 0 || n.y != 0 || n.z != 0)
                    q += SymetricMatrix(n.x, n.y, n.z, -n.dot(vertices[size_t(t.corner[0])].pos));
                for (int c : t.corner) {
                    if (c == i)
                        ++self;
                    else
                        other[count++] = c;
                }
            }
            quadrics[size_t(i)] = q;
            v.onBorder = self == 1 || HasSingle(other, count) ? 1 : 0;
            if (!Finite(v.pos)) someInfinite.store(true, std::memory_order_relaxed);
        }
    });
    const bool allFinite = !someInfinite.load();
    // Each side is formed once for the two triangles along it, by its lower end. A side's cost
    // does not depend on the order of its ends (the same sum of forms, the same three points
    // tried) as long as the positions are finite; a side with a non-finite end is formed from
    // its start as before, for each triangle on its own. The sides of a few hundred vertices are
    // listed first, then formed together, while their triangles are still in the cache.
    ForEachRowBand(nv, kBand, [&](int first, int last) {
        constexpr int kChunk = 256;
        std::vector<std::pair<int, int>> formed;   // the other end and the number of a side listed
        std::vector<int> from, to;
        std::vector<std::pair<float*, int>> costOf;   // a triangle's kept cost and its side's number
        std::vector<double> cost;
        std::vector<float> kept;
        const bool avx2 = UseAvx2();
        // The costs of the sides listed, rounded down once for the triangles that keep them.
        const auto formAll = [&] {
            cost.resize(from.size());
            kept.resize(from.size());
            calculate_errors(from.data(), to.data(), from.size(), cost.data());
            size_t done = 0;
#if QOR_HAVE_AVX2_CLONES
            if (avx2) done = CostsBelowAvx2(cost.data(), kept.data(), cost.size());
#endif
            (void)avx2;
            for (size_t k = done; k < cost.size(); ++k) kept[k] = CostBelow(cost[k]);
            for (const auto& side : costOf) *side.first = kept[size_t(side.second)];
            from.clear();
            to.clear();
            costOf.clear();
        };
        for (int i = first; i < last; ++i) {
            if ((i - first) % kChunk == 0 && i > first) formAll();
            if (i + kAhead < last) fetchTriangles(i + kAhead, false);
            const Vertex& v = vertices[size_t(i)];
            const bool finite = allFinite || Finite(v.pos);
            formed.clear();
            const auto side = [&](int a, int b) {
                const int other = i == a ? b : a;
                const bool once = allFinite || (finite && Finite(vertices[size_t(other)].pos));
                if (once)
                    for (const auto& known : formed)
                        if (known.first == other) return known.second;
                const int number = int(from.size());
                from.push_back(a);
                to.push_back(b);
                if (once) formed.emplace_back(other, number);
                return number;
            };
            for (int k = 0; k < v.refCount; ++k) {
                const TriRef r = refs[size_t(v.refStart + k)];
                Tri& t = triangles[size_t(r.tri())];
                const int c = r.corner(), next = t.corner[(c + 1) % 3], prev = t.corner[(c + 2) % 3];
                // Side c runs from here to next, side c + 2 from prev to here.
                if (next >= i) costOf.emplace_back(&t.sideCost[c], side(i, next));
                if (prev > i) costOf.emplace_back(&t.sideCost[(c + 2) % 3], side(prev, i));
            }
        }
        formAll();
    });
}

void CSimplM::compact_mesh()
{
    for (Vertex& v : vertices) v.refCount = 0;
    size_t dst = 0;
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i].removed) continue;
        triangles[dst] = triangles[i];
        for (int j = 0; j < 3; ++j) vertices[size_t(triangles[dst].corner[j])].refCount = 1;
        ++dst;
    }
    triangles.resize(dst);
    int used = 0;
    for (Vertex& v : vertices) {
        if (!v.refCount) continue;
        v.refStart = used;
        vertices[size_t(used)].pos = v.pos;
        ++used;
    }
    for (Tri& t : triangles)
        for (int j = 0; j < 3; ++j) t.corner[j] = vertices[size_t(t.corner[j])].refStart;
    vertices.resize(size_t(used));
}

void CSimplM::simplify_mesh(int target, double aggressiveness, bool verbose)
{
    for (Tri& t : triangles) {
        t.removed = 0;
        t.touched = 0;
        t.rejected = 0;
    }
    for (Vertex& v : vertices) v.changedAt = 0;
    collapses = 0;
    avx2 = UseAvx2();
    int removedCount = 0;
    const int total = int(triangles.size());
    for (int iteration = 0; iteration < 100; ++iteration) {
        if (total - removedCount <= target) break;
        if (iteration % 5 == 0) update_mesh(iteration);
        // A triangle changed in this pass carries its number: no pass over all to clear marks.
        pass = (unsigned char)(iteration + 1);
        const double threshold = 1e-9 * std::pow(double(iteration + 3), aggressiveness);
        if (verbose && iteration % 5 == 0)
            std::printf("iteration %d - triangles %d threshold %g\n", iteration, total - removedCount, threshold);
        constexpr size_t kAhead = 8;   // the corners of a later candidate and their forms are fetched early
        // Whether triangle i may be a candidate, as found kAhead triangles before: one found out
        // then stays out (its cost changes only with its mark of this pass, and a removed
        // triangle stays removed); one found in is tested again.
        bool maybe[kAhead];
        std::fill(maybe, maybe + kAhead, true);
        for (size_t i = 0; i < triangles.size(); ++i) {
            const bool here = maybe[i % kAhead];
            if (i + kAhead < triangles.size()) {
                const Tri& later = triangles[i + kAhead];
                const bool may = !(later.cost() > threshold || later.removed || later.touched == pass);
                maybe[i % kAhead] = may;
                if (may)
                    for (int c : later.corner) {
                        const char* v = reinterpret_cast<const char*>(&vertices[size_t(c)]);
                        __builtin_prefetch(v);
                        __builtin_prefetch(v + sizeof(Vertex) - 1);
                        PrefetchForm(c);
                    }
            }
            if (!here) continue;
            // By reference into a vector that does not grow during the pass.
            Tri& t = triangles[i];
            if (t.cost() > threshold || t.removed || t.touched == pass) continue;
            for (int j = 0; j < 3; ++j) {
                const int i0 = t.corner[j], i1 = t.corner[(j + 1) % 3];
                // The kept cost never exceeds the exact one: a side it rules out is out.
                if (!(t.sideCost[j] < threshold)) continue;
                if ((t.rejected >> j & 1) && vertices[size_t(i0)].changedAt <= t.rejectedAt &&
                    vertices[size_t(i1)].changedAt <= t.rejectedAt)
                    continue;
                // The exact cost decides, and gives the point.
                vec3f p;
                if (!(calculate_error(i0, i1, p) < threshold)) continue;
                Vertex& va = vertices[size_t(i0)];
                Vertex& vb = vertices[size_t(i1)];
                if (va.onBorder != vb.onBorder || (keepBorder && va.onBorder)) continue;
                del0.resize(size_t(va.refCount));
                del1.resize(size_t(vb.refCount));
                sideOthers.clear();
                // The other end's triangles are fetched while the kept end's are tested: its test
                // would wait on the same chain of loads.
                for (int k = 0; k < vb.refCount; ++k) {
                    const size_t tri = size_t(refs[size_t(vb.refStart + k)].tri());
                    __builtin_prefetch(&triangles[tri]);
                    __builtin_prefetch(&normals[tri]);
                }
                if (flipped(p, i1, va, del0) || flipped(p, i0, vb, del1)) {
                    Reject(t, j);
                    continue;
                }
                if (breaks_manifold(i0, i1)) continue;
                va.pos = p;
                quadrics[size_t(i0)] += quadrics[size_t(i1)];
                // The references grow by a quarter at a time, not doubled: they are the largest
                // array that grows during a pass.
                const size_t start = refs.size(), needed = start + size_t(va.refCount) + size_t(vb.refCount);
                if (needed > refs.capacity()) refs.reserve(std::max(needed, refs.capacity() + refs.capacity() / 4));
                FormSidesAt(i0);
                update_triangles(i0, va, del0, removedCount);
                update_triangles(i0, vb, del1, removedCount);
                const int count = int(refs.size() - start);
                if (count <= va.refCount) {
                    // The new references fit over the old ones.
                    std::copy(refs.begin() + std::ptrdiff_t(start), refs.end(), refs.begin() + va.refStart);
                    refs.resize(start);
                } else {
                    va.refStart = int(start);
                }
                va.refCount = count;
                ++collapses;
                break;
            }
            if (total - removedCount <= target) break;
        }
    }
    compact_mesh();
}

}  // namespace Simplify

namespace {

// The simplified triangles appended to xyz, nine coordinates a triangle.
template <class T>
void SimplifiedCorners(const Simplify::CSimplM& s, std::vector<T>* xyz)
{
    xyz->reserve(xyz->size() + 9 * s.triangles.size());
    for (const Simplify::Tri& t : s.triangles)
        for (int j = 0; j < 3; ++j) {
            const Simplify::vec3f& p = s.vertices[size_t(t.corner[j])].pos;
            xyz->push_back(T(p.x));
            xyz->push_back(T(p.y));
            xyz->push_back(T(p.z));
        }
}

}  // namespace

template <class T>
int CMesh<T>::Simplify(int target, std::vector<T>* xyz, std::vector<SColor>* colors) const
{
    xyz->clear();
    if (colors) colors->clear();
    if (vertices.empty() || faces.empty()) return 0;
    try {
        Simplify::CSimplM s;
        // Each record written once, into memory that asked for huge pages: filling the arrays
        // with zeros first cost as much as the collapses.
        ReserveLarge(&s.vertices, vertices.size());
        ReserveLarge(&s.triangles, faces.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            const CPt3D<T>& p = vertices[i].pos;
            Simplify::Vertex v;
            v.pos = Simplify::vec3f(double(p.x), double(p.y), double(p.z));
            s.vertices.push_back(v);
        }
        for (size_t k = 0; k < faces.size(); ++k) {
            Simplify::Tri t;
            for (int j = 0; j < 3; ++j) t.corner[j] = int(faces[k].vtx[j]);
            s.triangles.push_back(t);
        }
        s.simplify_mesh(target > 3 ? target : 4, 7.0, false);
        if (s.triangles.empty() || s.triangles.size() >= faces.size()) return 0;
        SimplifiedCorners(s, xyz);
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(*xyz);
        ReportError("CMesh::Simplify", "Insufficient memory.");
        return 0;
    }
    if (colors && hasColor) {
        try {
            std::vector<CPt3D<T>> pts;
            if (GetVtx(&pts) > 0) {
                std::unique_ptr<CKDNode<T, 3>> tree(ConstructKDTree(pts.data(), int(pts.size())));
                colors->resize(xyz->size() / 3);
                for (size_t i = 0; i < colors->size(); ++i) {
                    const CKDNode<T, 3>* nearest = tree->ClosestNode(xyz->data() + 3 * i);
                    (*colors)[i] = vertices[size_t(nearest->id)].color;
                }
            }
        } catch (const std::bad_alloc&) {
            std::vector<SColor>().swap(*colors);
            ReportError("CMesh::Simplify", "Insufficient memory.");
        }
    }
    return int(xyz->size());
}

namespace {

// Hash of an exact position: -0 and +0 hash alike, as they compare equal.
template <class T>
size_t SoupPositionHash(const T* p)
{
    unsigned long long h = 1469598103934665603ull;
    for (int k = 0; k < 3; ++k) {
        const T v = T(p[k] + T(0));
        unsigned long long bits = 0;
        std::memcpy(&bits, &v, sizeof(T));
        h = (h ^ bits) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    return size_t(h);
}

// Welds the soup's corners where exactly equal into vertices (numbered in order of first
// appearance) and the usable triangles' corner numbers (in soup order).
template <class T>
void WeldSoup(const std::vector<T>& xyz, LargeVector<Simplify::Vertex>* vertices, LargeVector<Simplify::Tri>* triangles)
{
    const size_t n = xyz.size() / 9;
    size_t capacity = 1024;
    while (capacity < n) capacity <<= 1;
    // A slot holds the position with its number, so that a probe reads one line of the table
    // and never the vertices.
    struct SSlot {
        T p[3];
        int id;
    };
    LargeVector<SSlot> table;
    ResizeLarge(&table, capacity, SSlot{{0, 0, 0}, -1});
    // Huge pages for the two arrays that grow by appending: a closed surface has about half as
    // many vertices as triangles.
    ReserveLarge(triangles, n);
    ReserveLarge(vertices, n / 2 + 1024);
    // A corner's hash is formed once, kAhead triangles early, when its table line is fetched.
    constexpr size_t kAhead = 8, kRing = 16;
    size_t hashes[kRing][3];
    const auto find = [&](const T* p, size_t hash) {
        if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) return -1;
        size_t mask = table.size() - 1, slot = hash & mask;
        for (;; slot = (slot + 1) & mask) {
            const SSlot& e = table[slot];
            if (e.id < 0) break;
            if (e.p[0] == p[0] && e.p[1] == p[1] && e.p[2] == p[2]) return e.id;
        }
        const int id = int(vertices->size());
        table[slot] = SSlot{{p[0], p[1], p[2]}, id};
        Simplify::Vertex v;
        v.pos = Simplify::vec3f(double(p[0]), double(p[1]), double(p[2]));
        vertices->push_back(v);
        if (2 * size_t(id + 1) > table.size()) {
            LargeVector<SSlot> grown;
            ResizeLarge(&grown, 2 * table.size(), SSlot{{0, 0, 0}, -1});
            mask = grown.size() - 1;
            for (int d = 0; d <= id; ++d) {
                // Back from double exactly: the position as the soup gave it.
                const Simplify::vec3f& at = (*vertices)[size_t(d)].pos;
                const T q[3] = {T(at.x), T(at.y), T(at.z)};
                size_t s = SoupPositionHash(q) & mask;
                while (grown[s].id >= 0) s = (s + 1) & mask;
                grown[s] = SSlot{{q[0], q[1], q[2]}, d};
            }
            table.swap(grown);
        }
        return id;
    };
    const auto hashAhead = [&](size_t t) {
        for (int k = 0; k < 3; ++k) {
            const size_t hash = SoupPositionHash(xyz.data() + 9 * t + 3 * k);
            hashes[t % kRing][k] = hash;
            __builtin_prefetch(&table[hash & (table.size() - 1)]);
        }
    };
    for (size_t t = 0; t < std::min(n, kAhead); ++t) hashAhead(t);
    for (size_t t = 0; t < n; ++t) {
        const T* p = xyz.data() + 9 * t;
        if (t + kAhead < n) hashAhead(t + kAhead);
        const size_t* hash = hashes[t % kRing];
        const int a = find(p, hash[0]), b = find(p + 3, hash[1]), c = find(p + 6, hash[2]);
        if (a < 0 || b < 0 || c < 0 || a == b || b == c || c == a) continue;
        Simplify::Tri tri;
        tri.corner[0] = a;
        tri.corner[1] = b;
        tri.corner[2] = c;
        triangles->push_back(tri);
    }
}

// The soup welded and simplified into out, the soup released once welded when release names
// it (out may be the soup itself); 0 when nothing was simplified. A target of no triangle
// simplifies to four when fourForNone, else leaves the soup alone. Throws bad_alloc.
template <class T>
int SimplifyWeldedSoup(const std::vector<T>& xyz, double fraction, bool fourForNone, std::vector<T>* release,
                       std::vector<T>* out, bool keepBorder = false)
{
    Simplify::CSimplM s;
    s.keepBorder = keepBorder;
    WeldSoup(xyz, &s.vertices, &s.triangles);
    if (release) std::vector<T>().swap(*release);
    const size_t usable = s.triangles.size();
    if (usable == 0) return 0;
    const int target = int(fraction * double(int(usable)));
    if (target <= 0 && !fourForNone) return 0;
    s.simplify_mesh(target > 3 ? target : 4, 7.0, false);
    if (s.triangles.empty() || s.triangles.size() >= usable) return 0;
    out->clear();
    SimplifiedCorners(s, out);
    return int(out->size());
}

}  // namespace

template <class T>
int SimplifySoup(std::vector<T>* xyz, double fraction)
{
    try {
        return SimplifyWeldedSoup(*xyz, fraction, true, xyz, xyz);
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(*xyz);
        ReportError("SimplifySoup", "Insufficient memory.");
        return 0;
    }
}

template <class T>
int SimplifySoup(const std::vector<T>& xyz, double fraction, std::vector<T>* reduced)
{
    reduced->clear();
    try {
        const int n = SimplifyWeldedSoup(xyz, fraction, false, static_cast<std::vector<T>*>(nullptr), reduced);
        if (n == 0) reduced->clear();
        return n;
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(*reduced);
        ReportError("SimplifySoup", "Insufficient memory.");
        return 0;
    }
}

template <class T>
int SimplifySoupKeepingBorder(const std::vector<T>& xyz, double fraction, std::vector<T>* reduced)
{
    reduced->clear();
    try {
        const int n = SimplifyWeldedSoup(xyz, fraction, true, static_cast<std::vector<T>*>(nullptr), reduced, true);
        if (n == 0) reduced->clear();
        return n;
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(*reduced);
        ReportError("SimplifySoup", "Insufficient memory.");
        return -1;
    }
}

template int SimplifySoup<float>(std::vector<float>*, double);
template int SimplifySoupKeepingBorder<float>(const std::vector<float>&, double, std::vector<float>*);
template int SimplifySoup<double>(std::vector<double>*, double);
template int SimplifySoup<float>(const std::vector<float>&, double, std::vector<float>*);

template int CMesh<float>::Simplify(int, std::vector<float>*, std::vector<SColor>*) const;
template int CMesh<double>::Simplify(int, std::vector<double>*, std::vector<SColor>*) const;

}  // namespace QOR
