/*
 * Stateless helpers: the functions share no data, and they work on their arguments, apart from the
 * two at the end that deal with the machine's memory. UpdateTable finds both roots through
 * FindRoot before PointChainAt writes, so a broken table is left as it was. Both OpenFileStream
 * overloads and OutWchar go through WidePathToNarrow, which rejects bad text before any stream is
 * touched.
 */
#include "Foundation/SmallFunctions.h"
#include "Foundation/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace QOR {

namespace {

// The clamp has to come before the cast, which would wrap instead: -1 would become 255.
unsigned char ClampByte(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

}  // namespace

void YUV_RGB(unsigned char y, unsigned char u, unsigned char v, unsigned char* r, unsigned char* g,
             unsigned char* b)
{
    // The + 128 below is half of 256, so the shift rounds to nearest. With y = 235 and u = v =
    // 128, c is 219 and each channel is (65262 + 128) >> 8 = 255.
    const int c = int(y) - 16;
    const int d = int(u) - 128;
    const int e = int(v) - 128;
    // >> on a negative int is an arithmetic shift (floor division by 256).
    *r = ClampByte((298 * c + 409 * e + 128) >> 8);
    *g = ClampByte((298 * c - 100 * d - 208 * e + 128) >> 8);
    *b = ClampByte((298 * c + 516 * d + 128) >> 8);
}

double Gauss(double x, double v)
{
    // v must not be 0: with x = 0 the quotient is 0/0 and the result NaN.
    return std::exp(x * x / (-2.0 * v));
}

double GaussDx(double x, double v)
{
    return std::exp(x * x / (-2.0 * v)) * (-x) / v;
}

int RootsQuadraticEqu(double b, double c, std::vector<double>* roots)
{
    roots->clear();
    const double d = b * b - 4.0 * c;
    if (d < 0)
        return 0;
    // s takes the sign of b, so the sum in q adds two magnitudes and loses no digits to
    // cancellation. The other root follows from the product of the roots, c. For b = -3, c = 2: d
    // = 1, q = 2, and c / q = 1.
    const double s = b > 0 ? 1.0 : -1.0;
    const double q = -0.5 * (b + s * std::sqrt(d));
    roots->push_back(q);
    // q is 0 only when b = 0 and d = 0, that is c = 0: the double root 0.
    roots->push_back(q != 0 ? c / q : 0.0);
    return 2;
}

int RootsCubicEqu(double a, double b, double c, std::vector<double>* roots)
{
    roots->clear();
    // With x = t - a/3 the equation becomes t^3 - 3qt + 2r = 0; subtracting a3 from each result
    // undoes the shift.
    const double q = (a * a - 3.0 * b) / 9.0;
    const double r = (2.0 * a * a * a - 9.0 * a * b + 27.0 * c) / 54.0;
    const double q3 = q * q * q;
    const double r2 = r * r;
    const double disc = q3 - r2;
    const double a3 = a / 3.0;
    // Rounding of the coefficients rarely leaves a double root with disc exactly 0.
    const double tolerance = 1e-12 * std::max(std::fabs(q3), r2);
    if (disc > tolerance) {
        // disc > 0 makes q3 positive, so the root and the division are defined; the clamp keeps
        // rounding from pushing acos outside its domain. The roots come out unsorted: a = -6, b =
        // 11, c = -6 gives 1, 3, 2.
        const double theta = std::acos(std::clamp(r / std::sqrt(q3), -1.0, 1.0));
        const double m = -2.0 * std::sqrt(q);
        constexpr double twoPi = 6.283185307179586;
        roots->push_back(m * std::cos(theta / 3.0) - a3);
        roots->push_back(m * std::cos((theta + twoPi) / 3.0) - a3);
        roots->push_back(m * std::cos((theta - twoPi) / 3.0) - a3);
        return 3;
    }
    // A triple root has q = r = 0; the test on r sends it to the last branch, which returns -a/3
    // once.
    if (disc >= -tolerance && r != 0) {
        // Roots -2s - a/3 (simple) and s - a/3 (double) with s the cube root of r.
        const double s = std::cbrt(r);
        roots->push_back(-2.0 * s - a3);
        roots->push_back(s - a3);
        return 2;
    }
    double big;
    // The sign of r picks the branch so that both terms add up and pow gets no negative base. For
    // x^3 + x - 2: q = -1/3, r = -1, big is about 1.264, small about -0.264, and the root is 1.
    const double root = std::sqrt(std::max(r2 - q3, 0.0));
    if (r > 0)
        big = -std::pow(r + root, 0.3333333333333333);
    else
        big = std::pow(root - r, 0.3333333333333333);
    const double small = big != 0 ? q / big : 0.0;
    roots->push_back((big + small) - a3);
    return 1;
}

namespace {

// Follows entries from label to its root; -1 when the chain leaves the table or loops.
int FindRoot(const std::vector<int>& table, int label)
{
    // label must already lie inside the table; the first access is unchecked.
    const size_t n = table.size();
    size_t k = static_cast<size_t>(label);
    // A chain without a loop visits at most n entries, so reaching the step limit proves a loop.
    for (size_t steps = 0; steps <= n; ++steps) {
        const int next = table[k];
        if (next < 0 || static_cast<size_t>(next) >= n)
            return -1;
        if (static_cast<size_t>(next) == k)
            return next;
        k = static_cast<size_t>(next);
    }
    return -1;
}

// Points every second entry of the chain from k at m; the entries stepped over still lead to m.
void PointChainAt(std::vector<int>& table, int k, int m)
{
    // m must be a root no larger than the chain's own. In {0,1,1,2,3} with k = 4 and m = 0 the
    // result is {0,0,0,2,0}. At the old root o equals k, so reading table[o] after the write
    // yields m and ends the loop.
    while (table[k] != m) {
        const int o = table[k];
        table[k] = m;
        k = table[o];
    }
}

}  // namespace

void UpdateTable(std::vector<int>& table, int i, int j)
{
    const int64_t n = static_cast<int64_t>(table.size());
    if (i < 0 || j < 0 || i >= n || j >= n) {
        ReportError("UpdateTable", "Label out of range: " + std::to_string(i) + ", " + std::to_string(j) +
                                       " (table size " + std::to_string(n) + ")");
        return;
    }
    // Both chains are checked before the first write, since PointChainAt has no protection against
    // loops or bad entries.
    const int ri = FindRoot(table, i);
    const int rj = FindRoot(table, j);
    if (ri < 0 || rj < 0) {
        ReportError("UpdateTable", "Broken label chain from " + std::to_string(ri < 0 ? i : j));
        return;
    }
    const int m = std::min(ri, rj);
    PointChainAt(table, i, m);
    PointChainAt(table, j, m);
}

bool CheckIndexAndDim(int nMatASize, const int* pnIdx, int nIdxSize, int nRow, int nCol, int nVecBSize,
                      int nVecXSize)
{
    auto fail = [](const std::string& message) {
        ReportError("CheckIndexAndDim", message);
        return false;
    };
    if (nRow <= 0 || nCol <= 0)
        return fail("nRow and/or nCol <= 0.\n");
    if (nVecBSize != nRow)
        return fail("nVecBSize != nRow.\n");
    if (nVecXSize != nCol)
        return fail("nVecXSize != nCol.\n");
    // Must precede the loop over the counts, which reads nRow entries.
    if (nIdxSize < nRow)
        return fail("nIdxSize < nRow.\n");
    if (!pnIdx)
        return fail("pnIdx is null.\n");
    // Negative counts and column indices would send the solver outside its arrays.
    int64_t total = 0;
    for (int k = 0; k < nRow; ++k) {
        if (pnIdx[k] < 0)
            return fail("pnIdx[" + std::to_string(k) + "] < 0.\n");
        // Summed in 64 bits, so large counts cannot wrap round to a matching total. A count of 0
        // is valid and means an empty row.
        total += pnIdx[k];
    }
    if (total != nMatASize)
        return fail("nMatASize != total elements.\n");
    // Counts 2, 1 and columns 0, 2, 1 need nRow = 2, nMatASize = 3 and nIdxSize = 5.
    if (int64_t(nMatASize) + nRow != nIdxSize)
        return fail("nIdxSize != nRow + total elements.\n");
    for (int k = nRow; k < nIdxSize; ++k) {
        if (pnIdx[k] >= nCol)
            return fail("pnIdx[" + std::to_string(k) + "] >= nCol.\n");
        if (pnIdx[k] < 0)
            return fail("pnIdx[" + std::to_string(k) + "] < 0.\n");
    }
    return true;
}

bool WidePathToNarrow(const wchar_t* path, std::string* name)
{
    if (!path)
        return false;
    for (const wchar_t* p = path; *p; ++p) {
        // A negative wchar_t turns into a huge unsigned value and fails the upper limit too.
        const uint32_t c = static_cast<uint32_t>(*p);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return false;
    }
    *name = WideToUtf8(path);
    return true;
}

std::filesystem::path PathFromWide(const wchar_t* path)
{
    return path ? std::filesystem::path(WideToUtf8(path)) : std::filesystem::path();
}

std::filesystem::path PathFromWide(const std::wstring& path)
{
    return std::filesystem::path(WideToUtf8(path));
}

std::wstring WideFromPath(const std::filesystem::path& path)
{
    return Utf8ToWide(path.string());
}

namespace {

template <class Stream>
bool OpenOn(Stream& stream, const wchar_t* path, unsigned int mode)
{
    std::string name;
    if (!WidePathToNarrow(path, &name))
        return false;
    // open() clears the state on success and sets failbit on failure.
    stream.open(name, static_cast<std::ios_base::openmode>(mode));
    return stream.is_open();
}

}  // namespace

bool OpenFileStream(std::ifstream& stream, const wchar_t* path, unsigned int mode)
{
    return OpenOn(stream, path, mode | static_cast<unsigned int>(std::ios::in));
}

bool OpenFileStream(std::ofstream& stream, const wchar_t* path, unsigned int mode)
{
    // With out alone an existing file is truncated; std::ios::app in mode keeps its content.
    return OpenOn(stream, path, mode | static_cast<unsigned int>(std::ios::out));
}

std::ostream& OutWchar(std::ostream& stream, const wchar_t* text)
{
    std::string bytes;
    if (WidePathToNarrow(text, &bytes))
        stream << bytes;
    return stream;
}

int FindReplace(std::string* text, const std::string& find, const std::string& replace)
{
    if (!text || find.empty())
        return 0;
    int count = 0;
    size_t pos = 0;
    while ((pos = text->find(find, pos)) != std::string::npos) {
        text->replace(pos, find.size(), replace);
        // Stepping over the inserted text guarantees an end: replacing "a" by "aa" in "aa" gives
        // "aaaa" and 2, where searching again from pos would loop forever.
        pos += replace.size();
        ++count;
    }
    return count;
}

uint64_t PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return UINT64_MAX;
    // Widened before multiplying, as the product may not fit a 32-bit long.
    return uint64_t(pages) * uint64_t(pageSize);
}

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Both settings together: setting either one stops glibc from adapting the other.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Affects malloc in the whole process; without glibc the function does nothing.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace QOR
