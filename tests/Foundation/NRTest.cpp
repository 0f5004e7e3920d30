/*
 * Exercises the numeric routines in NR and their NRVec and NRMat containers: random deviates,
 * linear solvers, QR and singular value decompositions, a Jacobi eigen solver and a
 * Levenberg-Marquardt fit. Many routines overwrite their arguments, so the tests keep a copy of
 * the input and rebuild it from the factors with Product and Transposed, comparing through
 * ExpectNear. Failures are checked by ExpectNRError, since NR reports them as a line on stderr and
 * a thrown int. The generator and the fit keep state between calls, so the order of those calls
 * matters.
 */
#include "Foundation/NR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

using namespace QOR;

namespace {

NRMat<double> Mat(int rows, int cols, std::initializer_list<double> values)
{
    // Rows and columns come first here, while the filling constructor takes the value first, as in
    // NRMat(0.0, n, n). The list is read row by row and must hold at least rows * cols values.
    NRMat<double> m(rows, cols);
    auto it = values.begin();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m[i][j] = *it++;
    return m;
}

NRMat<double> Identity(int n)
{
    NRMat<double> m(0.0, n, n);
    for (int i = 0; i < n; ++i) m[i][i] = 1.0;
    return m;
}

NRMat<double> Product(const NRMat<double>& a, const NRMat<double>& b)
{
    // Starts from zeros because the loops accumulate into c.
    NRMat<double> c(0.0, a.nrows(), b.ncols());
    for (int i = 0; i < a.nrows(); ++i)
        for (int j = 0; j < b.ncols(); ++j)
            for (int k = 0; k < a.ncols(); ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

NRMat<double> Transposed(const NRMat<double>& a)
{
    NRMat<double> t(a.ncols(), a.nrows());
    for (int i = 0; i < a.nrows(); ++i)
        for (int j = 0; j < a.ncols(); ++j) t[j][i] = a[i][j];
    return t;
}

void ExpectNear(const NRMat<double>& actual, const NRMat<double>& expected, double tolerance)
{
    // The shapes are checked first so that the loops never index outside expected. A failed ASSERT
    // leaves only this helper, not the calling test.
    ASSERT_EQ(actual.nrows(), expected.nrows());
    ASSERT_EQ(actual.ncols(), expected.ncols());
    for (int i = 0; i < actual.nrows(); ++i)
        for (int j = 0; j < actual.ncols(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << "at (" << i << ", " << j << ")";
}

// Runs f, expects it to throw int(0) after writing exactly message and a line end on stderr.
template <class F>
void ExpectNRError(F f, const std::string& message)
{
    testing::internal::CaptureStderr();
    // Starting at -1 makes a call that does not throw fail the final comparison with 0.
    int thrown = -1;
    try {
        f();
    } catch (int value) {
        thrown = value;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + "\n");
    EXPECT_EQ(thrown, 0);
}

}  // namespace

TEST(NRContainers, ConstructFillCopyAndMove)
{
    // The value comes first and the size second: four elements of 7.
    NRVec<int> filled(7, 4);
    ASSERT_EQ(filled.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(filled[i], 7);

    NRMat<double> m(2.5, 2, 3);
    EXPECT_EQ(m.nrows(), 2);
    EXPECT_EQ(m.ncols(), 3);
    EXPECT_EQ(m[1], m[0] + 3);  // one block, row after row
    m[1][2] = 9.0;

    NRMat<double> copy(m);
    // Writing to the copy must leave m at 9, which shows that the two do not share storage.
    copy[1][2] = 1.0;
    EXPECT_EQ(m[1][2], 9.0);
    NRMat<double> moved(std::move(copy));
    EXPECT_EQ(moved[1][2], 1.0);
    // A moved-from matrix reports zero rows; its elements must not be accessed any more.
    EXPECT_EQ(copy.nrows(), 0);
    m = moved;
    EXPECT_EQ(m[1][2], 1.0);

    NRMat<double> empty(0, 5);
    EXPECT_EQ(empty.nrows(), 0);
    // Negative sizes are refused with the exception that new[] uses for an invalid length.
    EXPECT_THROW(NRVec<double>(-1), std::bad_array_new_length);
    EXPECT_THROW(NRMat<double>(2, -1), std::bad_array_new_length);
}

TEST(NR, ErrorWritesBareLineAndThrowsZero)
{
    ExpectNRError([] { NR::error("gaussj: Singular Matrix"); }, "gaussj: Singular Matrix");
}

TEST(NR, Pythag)
{
    struct Case { double a, b, expected; };
    // Squaring 1e200 would overflow to infinity and squaring 1e-200 would underflow to zero, so
    // these cases pass only if the routine scales before it squares.
    const Case cases[] = {
        {3, 4, 5}, {-3, 4, 5}, {4, -3, 5}, {0, 0, 0}, {0, -2, 2}, {1e200, 1e200, 1.4142135623730951e200},
        {1e-200, 1e-200, 1.4142135623730951e-200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_DOUBLE_EQ(NR::pythag(c.a, c.b), c.expected);
    }
}

TEST(NR, Ran1SequenceAndReseeding)
{
    const double expected[] = {0.41599935685098144, 0.09196489075755929, 0.7564104859514211};
    // Any word of 0 or below restarts the sequence: the negated word, 0 counting as 1, and
    // words whose negation does not fit or is the modulus itself reduced to 1 as well.
    for (int seed : {-1, 0, -1, INT_MIN, -2147483647}) {
        SCOPED_TRACE(seed);
        int word = seed;
        for (double value : expected) EXPECT_DOUBLE_EQ(NR::ran1(word), value);
        // ran1 updates the caller's word, and equal words after three draws show that the seeds
        // lead to the same state, not just to the same output.
        EXPECT_EQ(word, 1551901393);
    }

    // A positive word continues the shared table; deviates stay inside (0, 1).
    int word = -42;
    double sum = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double u = NR::ran1(word);
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
        ASSERT_GT(word, 0);
        sum += u;
    }
    // The mean of 20000 uniform deviates has a standard deviation of about 0.002, so the tolerance
    // allows about five of them. The fixed seed makes the result repeatable.
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);

    int again = -42;
    const double first = NR::ran1(again);
    int other = -43;
    EXPECT_NE(NR::ran1(other), first);
}

TEST(NRDeathTest, Ran1FirstCallOfProcessReseedsWhateverTheWord)
{
    // The threadsafe style runs the statement in a newly started process, so draws made by other
    // tests cannot have seeded the generator there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, the generator unseeded
    EXPECT_EXIT(
        {
            int word = 12345;
            const double u = NR::ran1(word);
            std::exit(u == 0.41599935685098144 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(NR, LudcmpPivotingAndTinyPivot)
{
    {
        NRMat<double> a = Mat(2, 2, {0, 1, 1, 0});
        NRVec<int> p(2);
        double d = 0;
        NR::ludcmp(a, p, d);
        // After the row exchange the matrix is the identity, which is its own decomposition. p[0]
        // = 1 records the exchange of rows 0 and 1, and d = -1 its effect on the sign of the
        // determinant.
        ExpectNear(a, Identity(2), 0.0);
        EXPECT_EQ(p[0], 1);
        EXPECT_EQ(p[1], 1);
        EXPECT_EQ(d, -1.0);
    }
    {
        // Equal merits at column 0: the last row wins; the zero last pivot becomes 1e-20.
        NRMat<double> a = Mat(2, 2, {1, 2, 2, 4});
        NRVec<int> p(2);
        double d = 0, merit = -1;
        NR::ludcmp(a, p, d, merit);
        // Scaled by the largest entry of each row, both candidates are 1/2 and 2/4. Row 1 moves
        // up, the factor is 1/2, and the last pivot is 2 - 0.5 * 4 = 0, stored as 1e-20 so that
        // later divisions do not hit zero.
        ExpectNear(a, Mat(2, 2, {2, 4, 0.5, 1.0e-20}), 0.0);
        EXPECT_EQ(p[0], 1);
        EXPECT_EQ(p[1], 1);
        EXPECT_EQ(d, -1.0);
        // merit still reports 0 even though the stored pivot was replaced, so a caller can
        // recognise the singular matrix that way.
        EXPECT_EQ(merit, 0.0);
    }
}

TEST(NR, LudcmpZeroRowThrowsAndLeavesMatrix)
{
    NRMat<double> a = Mat(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6});
    const NRMat<double> before(a);
    NRVec<int> p(7, 3);
    double d = -1;
    // The zero row is found before any elimination, which is why the matrix and p are untouched
    // while d has already been set to 1.
    ExpectNRError([&] { NR::ludcmp(a, p, d); }, "Singular matrix in routine ludcmp");
    ExpectNear(a, before, 0.0);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(d, 1.0);
}

TEST(NR, LudcmpDeterminantAndSolve)
{
    const NRMat<double> a0 = Mat(4, 4, {2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, 1, -3, 0, 2, 6});
    NRMat<double> a(a0);
    NRVec<int> p(4);
    double d = 0, merit = 0;
    NR::ludcmp(a, p, d, merit);
    // The determinant is the product of the diagonal times d, which carries the sign of the row
    // exchanges.
    double det = d;
    for (int i = 0; i < 4; ++i) det *= a[i][i];
    EXPECT_NEAR(det, 258.0, 1e-10);  // cofactor expansion of a0
    EXPECT_GT(merit, 0.1);

    // Several right-hand sides on one decomposition.
    for (const std::vector<double>& x : {std::vector<double>{1, -2, 3, 0.5}, std::vector<double>{0, 0, 0, 1}}) {
        NRVec<double> b(0.0, 4);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) b[i] += a0[i][j] * x[j];
        // lubksb replaces b by the solution and leaves a and p usable for the next right-hand
        // side. Both must come from the same ludcmp call.
        NR::lubksb(a, p, b);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], x[i], 1e-12);
    }

    // A matrix singular but for rounding has a pivot merit at the rounding level.
    NRMat<double> s = Mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // This overwrites p, so the solves with the first decomposition have to be finished by now.
    NR::ludcmp(s, p, d, merit);
    EXPECT_LT(merit, 1e-15);
}

TEST(NR, GaussjInvertsAndSolves)
{
    // The zero in the top left corner forces the elimination to look for a pivot elsewhere.
    const NRMat<double> a0 = Mat(3, 3, {0, 2, 1, 1, 1, 0, 3, 0, 1});
    NRMat<double> a(a0);
    NRMat<double> b = Mat(3, 2, {1, 0, 2, 1, 3, -1});
    // gaussj replaces a by its inverse and b by the solutions, so both checks multiply by the
    // saved a0.
    NR::gaussj(a, b);
    ExpectNear(Product(a0, a), Identity(3), 1e-14);
    ExpectNear(Product(a0, b), Mat(3, 2, {1, 0, 2, 1, 3, -1}), 1e-14);

    NRMat<double> four = Mat(1, 1, {4});
    NRMat<double> eight = Mat(1, 1, {8});
    NR::gaussj(four, eight);
    EXPECT_EQ(four[0][0], 0.25);
    EXPECT_EQ(eight[0][0], 2.0);

    // A right-hand side with no columns is a valid way to ask for the inverse alone.
    NRMat<double> none(3, 0);  // no right-hand sides
    NRMat<double> c(a0);
    NR::gaussj(c, none);
    ExpectNear(c, a, 1e-15);
}

TEST(NR, GaussjSingularThrows)
{
    NRMat<double> a = Mat(2, 2, {1, 2, 2, 4});
    NRMat<double> b(2, 0);
    // Unlike the zero row in ludcmp, this is noticed only during elimination. The arguments are
    // then partly reduced and cannot be reused.
    ExpectNRError([&] { NR::gaussj(a, b); }, "gaussj: Singular Matrix");
    // The 4 was the first pivot: its row was scaled and the other row reduced.
    EXPECT_EQ(a[1][1], 0.25);
    EXPECT_EQ(a[0][0], 0.0);
}

namespace {

// Q0 Q1 ... Q(n-2) R from the output of qrdcmp; a reflection with h[k] == 0 was skipped.
NRMat<double> QrProduct(const NRMat<double>& qr, const NRVec<double>& h, const NRVec<double>& r)
{
    const int n = qr.nrows();
    NRMat<double> result(0.0, n, n);
    for (int i = 0; i < n; ++i) {
        // R is stored in two places: its diagonal in r and the rest above the diagonal of qr.
        result[i][i] = r[i];
        for (int j = i + 1; j < n; ++j) result[i][j] = qr[i][j];
    }
    // Reflections are applied from the last to the first so that Q0 ends up leftmost. The last
    // column needs none, so a 1 x 1 matrix skips the loop.
    for (int k = n - 2; k >= 0; --k) {
        if (h[k] == 0.0) continue;
        for (int j = 0; j < n; ++j) {
            double dot = 0.0;
            // Column k of qr from row k down holds the reflection vector u. The reflection is I -
            // u u^T / h[k], applied to one column of the result at a time.
            for (int i = k; i < n; ++i) dot += qr[i][k] * result[i][j];
            for (int i = k; i < n; ++i) result[i][j] -= qr[i][k] * dot / h[k];
        }
    }
    return result;
}

}  // namespace

TEST(NR, QrdcmpReconstructs)
{
    struct Case { const char* name; NRMat<double> a; bool singular; };
    Case cases[] = {
        {"general", Mat(3, 3, {2, -1, 4, 1, 3, 0, -2, 5, 1}), false},
        {"negative diagonal", Mat(3, 3, {-4, 1, 2, 3, -1, 0, 0, 2, -5}), false},
        {"zero first column", Mat(3, 3, {0, 1, 2, 0, 3, 4, 0, 5, 6}), true},
        {"one by one", Mat(1, 1, {-3}), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NRMat<double> a0(c.a);
        const int n = a0.nrows();
        NRVec<double> h(-9.0, n), r(-9.0, n);
        // Starts as the opposite of the expected flag, so qrdcmp has to set it in both directions.
        bool singular = !c.singular;
        NR::qrdcmp(c.a, h, r, singular);
        EXPECT_EQ(singular, c.singular);
        ExpectNear(QrProduct(c.a, h, r), a0, 1e-13);
    }
    NRMat<double> a = Mat(3, 3, {0, 1, 2, 0, 3, 4, 0, 5, 6});
    NRVec<double> h(-9.0, 3), r(-9.0, 3);
    bool singular = false;
    NR::qrdcmp(a, h, r, singular);
    EXPECT_EQ(h[0], 0.0);
    EXPECT_EQ(r[0], 0.0);
    // No reflection touched row 0, so only 3 and 5 from the second column count: 9 + 25 = 34. The
    // sign is left open by the absolute value.
    EXPECT_NEAR(std::fabs(r[1]), std::sqrt(34.0), 1e-14);  // the second column still reduced
}

TEST(NR, SvdcmpReconstructsAndIsOrthogonal)
{
    // An empty list of singular values means that only the reconstruction and orthogonality are
    // checked. Given lists are in descending order and have one entry per column.
    struct Case { const char* name; NRMat<double> a; std::vector<double> singular; };
    Case cases[] = {
        {"tall", Mat(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10, -1, 0.5, 2}), {}},
        {"rank two", Mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), {}},
        {"wide", Mat(2, 3, {3, 2, 2, 2, 3, -2}), {5, 3, 0}},
        {"wide by two", Mat(1, 3, {0, 3, 4}), {5, 0, 0}},
        {"symmetric", Mat(3, 3, {2, 1, 0, 1, 2, 1, 0, 1, 2}), {2 + std::sqrt(2.0), 2, 2 - std::sqrt(2.0)}},
        {"zero", Mat(2, 2, {0, 0, 0, 0}), {0, 0}},
        {"one by one", Mat(1, 1, {-7}), {7}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NRMat<double> a0(c.a);
        const int m = a0.nrows(), n = a0.ncols();
        NRVec<double> w(n);
        NRMat<double> v(n, n);
        // svdcmp overwrites the matrix with U, puts the singular values in w and returns V itself,
        // not its transpose; hence Transposed(v) in the reconstruction.
        NR::svdcmp(c.a, w, v);

        NRMat<double> scaled(c.a);  // U diag(w)
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j) scaled[i][j] *= w[j];
        ExpectNear(Product(scaled, Transposed(v)), a0, 1e-13);
        ExpectNear(Product(Transposed(v), v), Identity(n), 1e-14);
        // With fewer rows than columns, U has more columns than its rows can make orthonormal, so
        // the check applies only for m >= n. It includes the zero matrix, whose U must be
        // orthonormal as well.
        if (m >= n) ExpectNear(Product(Transposed(c.a), c.a), Identity(n), 1e-14);

        std::vector<double> values;
        for (int j = 0; j < n; ++j) {
            EXPECT_GE(w[j], 0.0);
            values.push_back(w[j]);
        }
        if (!c.singular.empty()) {
            // svdcmp does not sort, so the values are put into descending order through reverse
            // iterators first.
            std::sort(values.rbegin(), values.rend());
            for (int j = 0; j < n; ++j) EXPECT_NEAR(values[j], c.singular[j], 1e-14);
        }
    }
}

TEST(NR, SvdcmpEveryShapeUpToSix)
{
    // The negative word reseeds the generator at the first draw, so the matrices do not depend on
    // which tests ran before.
    int word = -7;
    for (int m = 1; m <= 6; ++m) {
        for (int n = 1; n <= 6; ++n) {
            for (bool repeatColumn : {false, true}) {
                SCOPED_TRACE(testing::Message() << m << " x " << n << (repeatColumn ? " rank deficient" : ""));
                NRMat<double> a(m, n);
                for (int i = 0; i < m; ++i)
                    for (int j = 0; j < n; ++j) a[i][j] = NR::ran1(word) - 0.5;
                // Making the last column twice the first removes one from the possible rank. With
                // a single column there is nothing to repeat.
                if (repeatColumn && n > 1)
                    for (int i = 0; i < m; ++i) a[i][n - 1] = 2.0 * a[i][0];
                const NRMat<double> a0(a);
                NRVec<double> w(n);
                NRMat<double> v(n, n);
                NR::svdcmp(a, w, v);
                for (int i = 0; i < m; ++i)
                    for (int j = 0; j < n; ++j) a[i][j] *= w[j];
                ExpectNear(Product(a, Transposed(v)), a0, 1e-14);
                ExpectNear(Product(Transposed(v), v), Identity(n), 1e-14);
                for (int j = 0; j < n; ++j) EXPECT_GE(w[j], 0.0);
            }
        }
    }
}

TEST(NR, SvdcmpKeepsOrderAndTurnsSignsIntoVectors)
{
    NRMat<double> a = Mat(2, 2, {1, 0, 0, 5});
    NRVec<double> w(2);
    NRMat<double> v(2, 2);
    NR::svdcmp(a, w, v);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[1], 5.0);

    NRMat<double> b = Mat(2, 2, {-3, 0, 0, 2});
    NR::svdcmp(b, w, v);
    EXPECT_EQ(w[0], 3.0);
    EXPECT_EQ(w[1], 2.0);
    // U, w and V must multiply back to -3 with w = 3, so the first entries of U and V have
    // opposite signs and magnitude 1.
    EXPECT_EQ(v[0][0] * b[0][0], -1.0);  // the sign went into U or V, never into w
}

TEST(NR, SvdcmpDoesNotConvergeOnNaN)
{
    for (int at = 0; at < 6; ++at) {
        SCOPED_TRACE(at);
        NRMat<double> a = Mat(3, 2, {1, 4, 2, 3, -1, 5});
        // Walks through the six entries row by row: at = 3 is row 1, column 1. A NaN in any
        // position has to end in the error, not in an endless iteration.
        a[at / 2][at % 2] = NAN;
        NRVec<double> w(2);
        NRMat<double> v(2, 2);
        ExpectNRError([&] { NR::svdcmp(a, w, v); }, "no convergence in 30 svdcmp iterations");
    }
}

TEST(NR, JacobiSmallCases)
{
    {
        NRMat<double> a = Mat(2, 2, {2, 1, 1, 2});
        NRVec<double> d(2);
        NRMat<double> v(2, 2);
        int nrot = -1;
        NR::jacobi(a, d, v, nrot);
        EXPECT_DOUBLE_EQ(d[0], 1.0);
        EXPECT_DOUBLE_EQ(d[1], 3.0);
        EXPECT_EQ(nrot, 1);
        const double r = 1.0 / std::sqrt(2.0);
        // Eigenvectors are the columns of v: (r, -r) belongs to 1 and (r, r) to 3. A single
        // rotation by 45 degrees removes the only off-diagonal pair.
        ExpectNear(v, Mat(2, 2, {r, r, -r, r}), 1e-15);
    }
    {
        NRMat<double> a = Mat(3, 3, {5, 0, 0, 0, -1, 0, 0, 0, 2});
        NRVec<double> d(3);
        NRMat<double> v(3, 3);
        int nrot = -1;
        NR::jacobi(a, d, v, nrot);
        // A diagonal matrix needs no rotation, and the eigenvalues stay in the order of the
        // diagonal instead of being sorted.
        EXPECT_EQ(nrot, 0);
        EXPECT_EQ(d[0], 5.0);
        EXPECT_EQ(d[1], -1.0);
        EXPECT_EQ(d[2], 2.0);
        ExpectNear(v, Identity(3), 0.0);
    }
    {
        NRMat<double> a = Mat(1, 1, {-4});
        NRVec<double> d(1);
        NRMat<double> v(1, 1);
        int nrot = -1;
        NR::jacobi(a, d, v, nrot);
        EXPECT_EQ(d[0], -4.0);
        EXPECT_EQ(v[0][0], 1.0);
        EXPECT_EQ(nrot, 0);
    }
}

TEST(NR, JacobiEigenpairsReadOnlyUpperTriangle)
{
    // Tridiagonal Toeplitz (4 on the diagonal, 1 beside it): eigenvalues 4 + 2 cos(k pi / 5).
    const int n = 4;
    NRMat<double> a(0.0, n, n);
    for (int i = 0; i < n; ++i) {
        a[i][i] = 4.0;
        if (i + 1 < n) a[i][i + 1] = 1.0;
        for (int j = 0; j < i; ++j) a[i][j] = 99.0;  // the lower triangle is neither read nor written
    }
    const NRMat<double> a0(a);
    NRVec<double> d(n);
    NRMat<double> v(n, n);
    int nrot = 0;
    NR::jacobi(a, d, v, nrot);

    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) EXPECT_EQ(a[i][j], a0[i][j]);
    std::vector<double> values(&d[0], &d[0] + n);
    std::sort(values.begin(), values.end());
    // The cosine falls as k grows, so k = 1 belongs to the largest value, which sorting put last.
    for (int k = 1; k <= n; ++k) EXPECT_NEAR(values[n - k], 4.0 + 2.0 * std::cos(k * std::numbers::pi / 5.0), 1e-14);

    ExpectNear(Product(Transposed(v), v), Identity(n), 1e-14);
    NRMat<double> sym(0.0, n, n);
    // Mirrors the upper triangle of the saved input, because the 99s below the diagonal are not
    // part of the matrix that jacobi solved.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) sym[i][j] = i <= j ? a0[i][j] : a0[j][i];
    const NRMat<double> av = Product(sym, v);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) EXPECT_NEAR(av[i][k], d[k] * v[i][k], 1e-13);
}

TEST(NR, CovsrtSpreadsFreeBlock)
{
    NRMat<double> all = Mat(2, 2, {1, 2, 2, 3});
    NR::covsrt(all, NRVec<bool>(true, 2), 2);
    ExpectNear(all, Mat(2, 2, {1, 2, 2, 3}), 0.0);

    // The leading 2 x 2 block belongs to the free parameters 0 and 2; the 7s are leftovers to be
    // overwritten. The 2 moves to (0, 2), the 3 to (2, 2), and the row and column of held
    // parameter 1 become zero.
    NRMat<double> c = Mat(3, 3, {1, 2, 7, 2, 3, 7, 7, 7, 7});
    NRVec<bool> mask(true, 3);
    mask[1] = false;
    NR::covsrt(c, mask, 2);
    ExpectNear(c, Mat(3, 3, {1, 0, 2, 0, 0, 0, 2, 0, 3}), 0.0);
}

namespace {

void LineModel(double x, NRVec<double> const& p, double& y, NRVec<double>& dyda)
{
    // A model returns the value in y and the derivative with respect to each parameter in dyda,
    // all evaluated at the current p.
    y = p[0] + p[1] * x;
    dyda[0] = 1.0;
    dyda[1] = x;
}

void QuadraticModel(double x, NRVec<double> const& p, double& y, NRVec<double>& dyda)
{
    y = p[0] + p[1] * x + p[2] * x * x;
    dyda[0] = 1.0;
    dyda[1] = x;
    dyda[2] = x * x;
}

void DecayModel(double x, NRVec<double> const& p, double& y, NRVec<double>& dyda)
{
    const double decay = std::exp(-p[1] * x);
    y = p[0] * decay + p[2];
    dyda[0] = decay;
    // The derivative with respect to the rate p[1]; it depends on p[0] as well, so this fit is
    // nonlinear and needs several steps.
    dyda[1] = -p[0] * x * decay;
    dyda[2] = 1.0;
}

void FlatModel(double, NRVec<double> const& p, double& y, NRVec<double>& dyda)
{
    y = 0.0;
    // Without any slope the curvature matrix is zero, and it stays singular when its diagonal is
    // multiplied by the damping factor.
    for (int k = 0; k < p.size(); ++k) dyda[k] = 0.0;
}

using ModelFn = NR::ModelFunction;

// Exact data of a model at known parameters.
struct FitData {
    FitData(const std::vector<double>& xs, double sigma, ModelFn model, const std::vector<double>& truth)
        : x(static_cast<int>(xs.size())), y(x.size()), sig(sigma, x.size())
    {
        NRVec<double> p(static_cast<int>(truth.size()));
        NRVec<double> dyda(p.size());
        // The derivatives computed while generating the data are only scratch and are dropped.
        for (int k = 0; k < p.size(); ++k) p[k] = truth[k];
        for (int i = 0; i < x.size(); ++i) {
            x[i] = xs[i];
            model(x[i], p, y[i], dyda);
        }
    }
    // The declaration order matters: the constructor sizes y and sig from x, which must be
    // initialized first.
    NRVec<double> x, y, sig;
};

}  // namespace

TEST(NR, MrqminLambdaProtocolAndCovariance)
{
    FitData data({0, 1, 2}, 1.0, LineModel, {1, 2});
    NRVec<double> p(0.0, 2);
    NRVec<bool> mask(true, 2);
    NRMat<double> covar(2, 2), alpha(2, 2);
    // A negative lambda asks mrqmin to begin a new fit, a positive one to continue it, and zero to
    // finish it.
    double chisq = 0, lambda = -1;

    NR::mrqmin(data.x, data.y, data.sig, p, mask, covar, alpha, chisq, LineModel, lambda);
    EXPECT_DOUBLE_EQ(lambda, 0.0001);  // set to 0.001, then the accepted step divided it by 10
    EXPECT_LT(chisq, 1e-4);
    EXPECT_NEAR(p[0], 1.0, 1e-2);
    EXPECT_NEAR(p[1], 2.0, 1e-2);

    // Accepted steps divide lambda by 10; near the exact solution a step is rejected:
    // lambda times 10 and chi-square put back to the accepted value.
    bool rejected = false;
    for (int i = 0; i < 50 && !rejected; ++i) {
        const double lambdaBefore = lambda;
        const double chisqBefore = chisq;
        NR::mrqmin(data.x, data.y, data.sig, p, mask, covar, alpha, chisq, LineModel, lambda);
        rejected = lambda > lambdaBefore;
        // lambda is the only sign of the outcome a caller gets: it grew, so the trial step was
        // discarded.
        if (rejected) {
            EXPECT_DOUBLE_EQ(lambda, lambdaBefore * 10);
            EXPECT_EQ(chisq, chisqBefore);
        } else {
            EXPECT_DOUBLE_EQ(lambda, lambdaBefore * 0.1);
            EXPECT_LT(chisq, chisqBefore);
        }
    }
    EXPECT_TRUE(rejected);
    const double accepted = chisq;

    const double p0 = p[0], p1 = p[1];
    lambda = 0.0;
    NR::mrqmin(data.x, data.y, data.sig, p, mask, covar, alpha, chisq, LineModel, lambda);
    EXPECT_EQ(p[0], p0);
    EXPECT_EQ(p[1], p1);
    EXPECT_EQ(chisq, accepted);
    // With unit sigma the entries are the sums of 1, x and x * x over 0, 1 and 2. The covariance
    // is the inverse: the determinant is 3 * 5 - 3 * 3 = 6, which gives 5/6, -3/6 and 3/6.
    ExpectNear(alpha, Mat(2, 2, {3, 3, 3, 5}), 1e-12);
    ExpectNear(covar, Mat(2, 2, {5.0 / 6, -0.5, -0.5, 0.5}), 1e-12);

    // The fit has ended: a further step without a first call is refused.
    lambda = 0.01;
    ExpectNRError([&] { NR::mrqmin(data.x, data.y, data.sig, p, mask, covar, alpha, chisq, LineModel, lambda); },
                  "mrqmin: no fit started");
}

TEST(NR, MrqminFitsDecayCurve)
{
    std::vector<double> xs;
    for (int i = 0; i < 20; ++i) xs.push_back(0.25 * i);
    FitData data(xs, 0.1, DecayModel, {2.5, 1.3, 0.4});

    struct Case { const char* name; bool fitOffset; };
    for (const Case& c : {Case{"all free", true}, Case{"offset held", false}}) {
        SCOPED_TRACE(c.name);
        NRVec<double> p(3);
        p[0] = 1.0;
        p[1] = 0.5;
        // The held offset starts at its true value; any other value would keep the remaining two
        // parameters from reaching theirs.
        p[2] = c.fitOffset ? 0.0 : 0.4;
        NRVec<bool> mask(true, 3);
        mask[2] = c.fitOffset;
        NRMat<double> covar(3, 3), alpha(3, 3);
        double chisq = 0, lambda = -1;
        // The first pass enters with lambda at -1; mrqmin then makes it positive, so the same call
        // continues the fit. Once no step improves the fit, lambda grows tenfold per call until it
        // ends the loop.
        for (int iter = 0; iter < 100 && lambda < 1e6; ++iter)  // rejected steps grow lambda
            NR::mrqmin(data.x, data.y, data.sig, p, mask, covar, alpha, chisq, DecayModel, lambda);
        lambda = 0;
        NR::mrqmin(data.x, data.y, data.sig, p, mask, covar, alpha, chisq, DecayModel, lambda);
        EXPECT_NEAR(p[0], 2.5, 1e-9);
        EXPECT_NEAR(p[1], 1.3, 1e-9);
        EXPECT_NEAR(p[2], 0.4, 1e-9);
        if (!c.fitOffset) {
            // Exact equality, since a held parameter must not be changed even by rounding.
            EXPECT_EQ(p[2], 0.4);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(covar[2][k], 0.0);
                EXPECT_EQ(covar[k][2], 0.0);
            }
        }
        EXPECT_GT(covar[0][0], 0.0);
        EXPECT_GT(covar[1][1], 0.0);
    }
}

TEST(NR, MrqminMaskedCovarianceSpread)
{
    FitData data({0, 1, 2, 3}, 1.0, QuadraticModel, {1, 0, 2});
    NRVec<double> p(0.0, 3);
    NRVec<bool> mask(true, 3);
    mask[1] = false;
    NRMat<double> covar(3, 3), alpha(3, 3);
    double chisq = 0, lambda = -1;
    for (int iter = 0; iter < 10; ++iter)
        NR::mrqmin(data.x, data.y, data.sig, p, mask, covar, alpha, chisq, QuadraticModel, lambda);
    lambda = 0;
    NR::mrqmin(data.x, data.y, data.sig, p, mask, covar, alpha, chisq, QuadraticModel, lambda);
    EXPECT_NEAR(p[0], 1.0, 1e-12);
    EXPECT_EQ(p[1], 0.0);
    EXPECT_NEAR(p[2], 2.0, 1e-12);
    // The sums over x = 0 to 3 are 4 for 1, 14 for x * x and 98 for its square. The determinant of
    // the free block is 4 * 98 - 14 * 14 = 196. Both matrices come back spread to full size, with
    // zeros for the held parameter.
    ExpectNear(alpha, Mat(3, 3, {4, 0, 14, 0, 0, 0, 14, 0, 98}), 1e-9);
    ExpectNear(covar, Mat(3, 3, {98.0 / 196, 0, -14.0 / 196, 0, 0, 0, -14.0 / 196, 0, 4.0 / 196}), 1e-12);
}

TEST(NR, MrqminFirstCallAfterFailedFitStartsAfresh)
{
    // A two-parameter fit fails on its singular damped system and is abandoned mid-way...
    FitData flat({0, 1}, 1.0, FlatModel, {0, 0});
    NRVec<double> p2(1.0, 2);
    NRVec<bool> mask2(true, 2);
    NRMat<double> covar2(2, 2), alpha2(2, 2);
    double chisq = 0, lambda = -1;
    ExpectNRError([&] { NR::mrqmin(flat.x, flat.y, flat.sig, p2, mask2, covar2, alpha2, chisq, FlatModel, lambda); },
                  "gaussj: Singular Matrix");
    EXPECT_EQ(p2[0], 1.0);
    // The first call had already replaced -1 by 0.001 when the solve failed, so passing lambda on
    // unchanged would continue the failed fit. A new one needs a negative value again.
    EXPECT_EQ(lambda, 0.001);

    // ...and a larger fit that follows gets a work area of its own size.
    FitData data({0, 1, 2, 3, 4}, 1.0, QuadraticModel, {-1, 0.5, 0.25});
    NRVec<double> p3(0.0, 3);
    NRVec<bool> mask3(true, 3);
    NRMat<double> covar3(3, 3), alpha3(3, 3);
    lambda = -1;
    for (int iter = 0; iter < 10; ++iter)
        NR::mrqmin(data.x, data.y, data.sig, p3, mask3, covar3, alpha3, chisq, QuadraticModel, lambda);
    lambda = 0;
    NR::mrqmin(data.x, data.y, data.sig, p3, mask3, covar3, alpha3, chisq, QuadraticModel, lambda);
    EXPECT_NEAR(p3[0], -1.0, 1e-12);
    EXPECT_NEAR(p3[1], 0.5, 1e-12);
    EXPECT_NEAR(p3[2], 0.25, 1e-12);
}
