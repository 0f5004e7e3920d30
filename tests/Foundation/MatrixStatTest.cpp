/*
 * Checks histogram percentiles, vector norms, determinants, matrix products, inverses and a sparse
 * least-squares solver against results worked out by hand. Inputs are small flat arrays, row-major
 * where they stand for matrices, and many outputs are pre-filled with a marker such as -1, -7 or 9
 * so that a skipped or unwanted write shows up. Larger inverses are verified by multiplying back
 * with Times and comparing with IdentityArray through ExpectArrayNear. RunCgls packs the solver's
 * in-out arguments and its captured printout into one CglsRun.
 */
#include "Foundation/MatrixStat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using namespace QOR;

namespace {

template <class T>
void ExpectArrayNear(const std::vector<T>& actual, const std::vector<T>& expected, double tolerance)
{
    // The size check must come first because the loop indexes expected by the size of actual.
    // ASSERT_EQ returns only from this helper, so the calling test carries on after a mismatch.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
}

// C = A * B for row-major doubles, the reference for inverse checks.
std::vector<double> Times(const std::vector<double>& a, int rows, int inner, const std::vector<double>& b, int cols)
{
    // The zero fill is needed because the loops add into c. Casting before the multiplication does
    // the size computation in size_t instead of int.
    std::vector<double> c(static_cast<size_t>(rows) * cols, 0.0);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            for (int k = 0; k < inner; ++k) c[i * cols + j] += a[i * inner + k] * b[k * cols + j];
    return c;
}

std::vector<double> IdentityArray(int n)
{
    std::vector<double> m(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) m[i * n + i] = 1.0;
    return m;
}

}  // namespace

TEST(MatrixStat, PercentileWalksToBinEdgesAndCentres)
{
    // In these cases total equals the sum of hist; it is passed separately, as Percentile takes it
    // as its own argument.
    struct Case { std::vector<int> hist; double min, max; int total; double fraction, expected; };
    // Results are multiples of half the bin spacing (max - min) / (nBins - 1), so two bins over 0
    // to 1 can give 0, 0.5 or 1. They do not rise steadily with the fraction: 0.44 gives 0.5, 0.45
    // gives 0 and 0.6 gives 0.5 again. Fractions -1 and NaN act like 0, and 2 acts like 1.
    const Case cases[] = {
        {{5, 5}, 0, 1, 10, 0, 0},     {{5, 5}, 0, 1, 10, 0.25, 0.5}, {{5, 5}, 0, 1, 10, 0.44, 0.5},
        {{5, 5}, 0, 1, 10, 0.45, 0},  {{5, 5}, 0, 1, 10, 0.5, 0},    {{5, 5}, 0, 1, 10, 0.6, 0.5},
        {{5, 5}, 0, 1, 10, 0.75, 0.5}, {{5, 5}, 0, 1, 10, 1, 1},     {{5, 5}, 0, 1, 10, -1, 0},
        {{5, 5}, 0, 1, 10, 2, 1},     {{5, 5}, 0, 1, 10, NAN, 0},
        {{1, 2, 3, 4}, 0, 3, 10, 0.1, 1}, {{1, 2, 3, 4}, 0, 3, 10, 0.25, 2}, {{1, 2, 3, 4}, 0, 3, 10, 0.5, 1.5},
        {{1, 2, 3, 4}, 0, 3, 10, 0.9, 2.5}, {{1, 2, 3, 4}, 0, 3, 10, 1, 3},
        // Empty bins at the ends; an empty histogram walks down nothing and gives max.
        {{0, 0, 0}, -2, 2, 0, 0.3, 2}, {{0, 4, 0}, -2, 2, 4, 0, -2}, {{0, 4, 0}, -2, 2, 4, 1, 2},
        // One bin: its centre is min.
        {{7}, 3, 3, 7, 0.5, 3}, {{7}, 3, 9, 7, 0.9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hist size " << c.hist.size() << ", fraction " << c.fraction);
        const int nBins = static_cast<int>(c.hist.size());
        EXPECT_DOUBLE_EQ(Percentile<double>(c.hist.data(), nBins, c.min, c.max, c.total, c.fraction), c.expected);
        EXPECT_FLOAT_EQ(Percentile<float>(c.hist.data(), nBins, float(c.min), float(c.max), c.total, c.fraction),
                        float(c.expected));
    }
}

TEST(MatrixStat, NormSqAndDistance)
{
    const float a[] = {3, 4, 12};
    const float b[] = {0, 0, 0};
    // 9 + 16 + 144 = 169, whose root 13 is the distance to the origin below; both are exact, so
    // plain equality is enough.
    EXPECT_EQ(NormSq(a, 3), 169.0f);
    // A zero or negative count is an empty sum, not an error.
    EXPECT_EQ(NormSq(a, 0), 0.0f);
    EXPECT_EQ(NormSq(a, -2), 0.0f);
    EXPECT_EQ(Distance(a, b, 3), 13.0);
    EXPECT_EQ(Distance(a, a, 3), 0.0);
    EXPECT_EQ(Distance(a, b, -1), 0.0);
}

TEST(MatrixStat, Determinant)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double equalRows[9] = {1, 2, 3, 4, 5, 6, 1, 2, 3};
    const double general[9] = {2, -3, 1, 2, 0, -1, 1, 4, 5};
    EXPECT_EQ(Determinant(identity), 1.0);
    EXPECT_EQ(Determinant(equalRows), 0.0);
    // Expansion along the first row: 2 * (0 + 4) + 3 * (10 + 1) + 1 * (8 - 0) = 8 + 33 + 8 = 49.
    // Small integers keep the comparison exact even in float.
    EXPECT_EQ(Determinant(general), 49.0);
    const float generalF[9] = {2, -3, 1, 2, 0, -1, 1, 4, 5};
    EXPECT_EQ(Determinant(generalF), 49.0f);
}

TEST(MatrixStat, TransposeAndProduct)
{
    const float src[6] = {1, 2, 3, 4, 5, 6};
    std::vector<float> dst(6, -1);
    // Element (i, j) of the 2 x 3 source lands at index j * 2 + i, so the 4 at (1, 0) moves to
    // index 1.
    MatTranspose(src, 2, 3, dst.data());
    EXPECT_EQ(dst, (std::vector<float>{1, 4, 2, 5, 3, 6}));
    std::vector<float> untouched(6, -1);
    MatTranspose(src, 0, 3, untouched.data());
    EXPECT_EQ(untouched, std::vector<float>(6, -1));

    const double a[6] = {1, 2, 3, 4, 5, 6};         // 2 x 3
    const double b[6] = {7, 8, 9, 10, 11, 12};      // 3 x 2
    std::vector<double> c(4, -1);
    // The first entry is 1 * 7 + 2 * 9 + 3 * 11 = 58.
    MatProduct(a, 2, 3, b, 2, c.data());
    EXPECT_EQ(c, (std::vector<double>{58, 64, 139, 154}));
    // With an inner dimension of 0 each entry is an empty sum, so the output is still written,
    // with zeros. With 0 rows, further down, there are no entries and nothing is written.
    MatProduct(a, 2, 0, b, 2, c.data());
    EXPECT_EQ(c, std::vector<double>(4, 0.0));
    std::vector<double> none(4, -1);
    MatProduct(a, 0, 3, b, 2, none.data());
    EXPECT_EQ(none, std::vector<double>(4, -1));

    const float rotation[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const float point[3] = {2, 3, 4};
    std::vector<float> turned(3);
    // A quarter turn about the third axis takes (2, 3, 4) to (-3, 2, 4); the point is passed as a
    // 3 x 1 matrix.
    MatProduct(rotation, 3, 3, point, 1, turned.data());
    EXPECT_EQ(turned, (std::vector<float>{-3, 2, 4}));
}

TEST(MatrixStat, MatInverseOfInvertibleMatrices)
{
    const double diag[4] = {2, 0, 0, 4};
    std::vector<double> inv(4, -1);
    EXPECT_TRUE(MatInverse(diag, inv.data(), 2));
    EXPECT_EQ(inv, (std::vector<double>{0.5, 0, 0, 0.25}));

    const std::vector<double> general = {2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, 1, -3, 0, 2, 6};
    std::vector<double> generalInv(16);
    ASSERT_TRUE(MatInverse(general.data(), generalInv.data(), 4));
    ExpectArrayNear(Times(general, 4, 4, generalInv, 4), IdentityArray(4), 1e-14);

    // Tiny but well-conditioned: the singularity test is relative to each row's scale.
    const double tiny[4] = {1e-30, 2e-30, 0, 1e-30};
    std::vector<double> tinyInv(4);
    ASSERT_TRUE(MatInverse(tiny, tinyInv.data(), 2));
    // The entries are around 1e30, so a tolerance of 1e16 is a relative error of about 1e-14. An
    // absolute pivot threshold would have rejected this matrix.
    ExpectArrayNear(tinyInv, std::vector<double>{1e30, -2e30, 0, 1e30}, 1e16);

    // A float rotation: its inverse is its transpose.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const float rotation[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    std::vector<float> rotationInv(9);
    ASSERT_TRUE(MatInverse(rotation, rotationInv.data(), 3));
    ExpectArrayNear(rotationInv, std::vector<float>{c, s, 0, -s, c, 0, 0, 0, 1}, 3e-7);

    // An empty matrix counts as invertible.
    EXPECT_TRUE(MatInverse(diag, inv.data(), 0));
}

TEST(MatrixStat, MatInverseOfSingularMatricesFailsAndKeepsOutput)
{
    struct Case { const char* name; std::vector<double> a; const char* message; };
    // Only the zero row produces a message, the one NR::ludcmp writes before it throws. The other
    // cases are detected without output, and MatInverse reports them all by returning false.
    const Case cases[] = {
        {"zero row", {1, 2, 0, 0}, "Singular matrix in routine ludcmp\n"},
        {"dependent rows", {1, 2, 2, 4}, ""},
        {"dependent rows, small scale", {1e-6, 2e-6, 2e-6, 4e-6}, ""},
        {"dependent but for rounding", {1, 2, 3, 4, 5, 6, 7, 8, 9}, ""},
        {"zero column", {1, 0, 3, 2, 0, 5, 4, 0, 1}, ""},
        {"NaN", {1, NAN, 3, 4}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.a.size() == 4 ? 2 : 3;
        // The -7 marker proves that a failed inversion leaves the caller's buffer alone, even when
        // elimination had already begun.
        std::vector<double> inv(c.a.size(), -7.0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(MatInverse(c.a.data(), inv.data(), n));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(inv, std::vector<double>(c.a.size(), -7.0));
    }
    // Doubling is exact in binary floating point, so 0.2f and 0.4f are exactly two and four times
    // 0.1f and the rows stay exactly dependent after rounding.
    const float singularF[4] = {0.1f, 0.2f, 0.2f, 0.4f};
    std::vector<float> invF(4, -7.0f);
    EXPECT_FALSE(MatInverse(singularF, invF.data(), 2));
    EXPECT_EQ(invF, std::vector<float>(4, -7.0f));
}

TEST(MatrixStat, PseudoInverse)
{
    {
        const double a[6] = {1, 0, 0, 1, 0, 0};  // 3 x 2
        std::vector<double> pinv(6, -1);
        // This overload takes rows and columns and writes a columns x rows result, here 2 x 3.
        ASSERT_TRUE(MatInverse(a, pinv.data(), 3, 2));
        ExpectArrayNear(pinv, std::vector<double>{1, 0, 0, 0, 1, 0}, 1e-15);
    }
    {
        // A 3 x 4 camera-like matrix of full row rank: A A+ = I and A+ A A+ = A+.
        const std::vector<double> a = {800, 0, 320, 10, 0, 780, 240, -5, 0, 0, 1, 0.5};
        std::vector<double> pinv(12);
        ASSERT_TRUE(MatInverse(a.data(), pinv.data(), 3, 4));
        // The product in this order is 3 x 3 and can be the identity. The other order is 4 x 4 of
        // rank three and cannot, hence the second check.
        ExpectArrayNear(Times(a, 3, 4, pinv, 3), IdentityArray(3), 1e-12);
        ExpectArrayNear(Times(Times(pinv, 4, 3, a, 4), 4, 4, pinv, 3), pinv, 1e-12);
    }
    {
        // 3 x 2 of rank one: one small singular value is allowed and dropped.
        const double a[6] = {1, 0, 0, 0, 0, 0};
        std::vector<double> pinv(6, -1);
        // Inverting the zero singular value would give infinity; dropping it leaves the inverse on
        // the remaining direction only.
        ASSERT_TRUE(MatInverse(a, pinv.data(), 3, 2));
        ExpectArrayNear(pinv, std::vector<double>{1, 0, 0, 0, 0, 0}, 1e-15);
    }
    {
        // Square with a singular value below 1e-6: refused silently, output untouched.
        const double a[4] = {1, 0, 0, 1e-7};
        std::vector<double> pinv(4, -1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(MatInverse(a, pinv.data(), 2, 2));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(pinv, std::vector<double>(4, -1));
    }
    {
        const double a[4] = {1, NAN, 0, 1};
        std::vector<double> pinv(4, -1);
        testing::internal::CaptureStderr();
        // The failure raised inside the decomposition surfaces here as its message plus a false
        // return, not as an exception.
        EXPECT_FALSE(MatInverse(a, pinv.data(), 2, 2));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "no convergence in 30 svdcmp iterations\n");
        EXPECT_EQ(pinv, std::vector<double>(4, -1));
    }
}

namespace {

// iter and err go in as the iteration limit and the tolerance and come back as the count and the
// final error.
struct CglsRun {
    std::vector<float> x;
    int iter;
    float err;
    std::string out;
};

CglsRun RunCgls(const std::vector<float>& values, const std::vector<int>& idx, int nRow, int nCol,
                const std::vector<float>& b, int limit, float tolerance)
{
    // x starts at 9 so that the tests show CGLS sets its own starting point of zero instead of
    // using the caller's values.
    CglsRun run{std::vector<float>(nCol, 9.0f), limit, tolerance, {}};
    testing::internal::CaptureStdout();
    CGLS(values.data(), idx.data(), nRow, nCol, b.data(), run.x.data(), &run.iter, &run.err);
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

int LineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(MatrixStat, CglsIterationCountsAndOutput)
{
    const std::vector<float> values = {2, 4};
    // The first nRow entries are the number of stored values per row, followed by the column of
    // each value, row by row: one value in each row, at columns 0 and 1.
    const std::vector<int> idx = {1, 1, 0, 1};  // diag(2, 4)
    const std::vector<float> b = {2, 4};

    CglsRun converged = RunCgls(values, idx, 2, 2, b, 10, 0.001f);
    EXPECT_EQ(LineCount(converged.out), 2);
    // The first step from zero has length 272 / 4160 along (4, 16), giving x = (0.2615, 1.0462).
    // The residual is then (1.4769, -0.1846), and its norm 1.4884 divided by the 2 rows is
    // 0.744208.
    EXPECT_EQ(converged.out.substr(0, converged.out.find('\n') + 1), "iter = 1\terr = 0.744208\n");
    EXPECT_EQ(converged.iter, 2);
    EXPECT_LE(converged.err, 0.001f);
    ExpectArrayNear(converged.x, std::vector<float>{1, 1}, 1e-5);

    CglsRun limited = RunCgls(values, idx, 2, 2, b, 1, 0.001f);
    EXPECT_EQ(limited.out, "iter = 1\terr = 0.744208\n");
    // A count above the limit tells that the limit ended the run; a run ended by the tolerance
    // returns the steps really done, as in the converged case.
    EXPECT_EQ(limited.iter, 2);  // the limit plus one
    EXPECT_NEAR(limited.err, 0.7442, 1e-4);
    ExpectArrayNear(limited.x, std::vector<float>{0.2615385f, 1.0461539f}, 1e-6);

    CglsRun none = RunCgls(values, idx, 2, 2, b, 0, 0.001f);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.iter, 1);
    EXPECT_EQ(none.err, FLT_MAX);
    EXPECT_EQ(none.x, (std::vector<float>{0, 0}));

    // Negative limit and tolerance count by their magnitude; a huge tolerance runs nothing.
    CglsRun negative = RunCgls(values, idx, 2, 2, b, -1, -0.001f);
    EXPECT_EQ(negative.iter, 2);
    CglsRun loose = RunCgls(values, idx, 2, 2, b, 10, FLT_MAX);
    EXPECT_EQ(loose.iter, 0);
    EXPECT_EQ(loose.err, FLT_MAX);
    EXPECT_EQ(loose.x, (std::vector<float>{0, 0}));
}

TEST(MatrixStat, CglsLeastSquares)
{
    // Rows (1, 0), (0, 1), (1, 1) with b = (1, 2, 3.3): the normal equations give (1.1, 2.1).
    const std::vector<float> values = {1, 1, 1, 1};
    // The counts 1, 1, 2 are followed by the columns 0, then 1, then 0 and 1.
    const std::vector<int> idx = {1, 1, 2, 0, 1, 0, 1};
    // The data have no exact solution, so the error cannot get down to 1e-9 and the limit of 2
    // ends the run. Two steps suffice for two unknowns.
    CglsRun run = RunCgls(values, idx, 3, 2, {1, 2, 3.3f}, 2, 1e-9f);
    ExpectArrayNear(run.x, std::vector<float>{1.1f, 2.1f}, 1e-5);
    // The residuals are -0.1, -0.1 and 0.1, and the error is their norm divided by the 3 rows.
    EXPECT_NEAR(run.err, std::sqrt(3 * 0.01) / 3, 1e-5);
}

TEST(MatrixStat, CglsRefusesBadDescription)
{
    struct Case { const char* name; std::vector<int> idx; int nRow, nCol; const char* message; };
    // Messages name the position in the whole index array: with two rows, pnIdx[3] is the column
    // of the second value, while pnIdx[1] is still a count.
    const Case cases[] = {
        {"column out of range", {1, 1, 0, 2}, 2, 2, "[CheckIndexAndDim] pnIdx[3] >= nCol.\n"},
        {"negative column", {1, 1, 0, -1}, 2, 2, "[CheckIndexAndDim] pnIdx[3] < 0.\n"},
        {"negative count", {3, -1, 0, 1}, 2, 2, "[CheckIndexAndDim] pnIdx[1] < 0.\n"},
        {"no rows", {0}, 0, 2, "[CheckIndexAndDim] nRow and/or nCol <= 0.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> values = {2, 4};
        std::vector<float> x(c.nCol, 9.0f);
        int iter = 10;
        float err = 0.001f;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        CGLS(values.data(), c.idx.data(), c.nRow, c.nCol, values.data(), x.data(), &iter, &err);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        // A refused call still overwrites the outputs: x becomes zero, and iter 0 with err FLT_MAX
        // marks that nothing was solved.
        EXPECT_EQ(x, std::vector<float>(c.nCol, 0.0f));
        EXPECT_EQ(iter, 0);
        EXPECT_EQ(err, FLT_MAX);
    }
}
