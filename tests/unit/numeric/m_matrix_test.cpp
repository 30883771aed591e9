// Tridiagonal solver and dense matrix routines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numeric/m_matrix.h"

namespace {

// Residual max |A x - y| of a tridiagonal system, in double.
double tridiag_residual(const std::vector<real> &a, const std::vector<real> &b,
                        const std::vector<real> &c, const std::vector<real> &x,
                        const std::vector<real> &y)
{
    const size_t n = b.size();
    double worst = 0;
    for (size_t i = 0; i < n; i++) {
        double s = double(b[i]) * x[i];
        if (i > 0)
            s += double(a[i]) * x[i - 1];
        if (i + 1 < n)
            s += double(c[i]) * x[i + 1];
        worst = std::max(worst, std::fabs(s - y[i]));
    }
    return worst;
}

}  // namespace

TEST(MtrxTridiag, SolvesKnownSystems)
{
    // y = A x with x = 1..5 computed by hand for each matrix.
    struct Case {
        const char *name;
        std::vector<real> a, b, c, y, x;
    };
    const Case cases[] = {
        // symmetric: x[i-1] + 4 x[i] + x[i+1]
        {"symmetric", {0, 1, 1, 1, 1}, {4, 4, 4, 4, 4}, {1, 1, 1, 1, 0},
         {6, 12, 18, 24, 24}, {1, 2, 3, 4, 5}},
        // non-symmetric, with a[0] and c[n-1] holding junk that must be ignored
        {"nonsymmetric", {99, -1, 2, -3, 1}, {5, 6, 7, 8, 9}, {2, -2, 1, 3, 77},
         {9, 5, 29, 38, 49}, {1, 2, 3, 4, 5}},
        {"single", {0}, {4}, {0}, {10}, {2.5}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<real> a = k.a, b = k.b, y = k.y;
        ASSERT_EQ(mtrx_tridiag(a.data(), b.data(), k.c.data(), y.data(), int(b.size())), 0);
        for (size_t i = 0; i < y.size(); i++)
            EXPECT_NEAR(y[i], k.x[i], 1e-5) << "i=" << i;
    }
}

TEST(MtrxTridiag, ZeroPivot)
{
    // b[0] = 0: refused before anything is touched.
    {
        std::vector<real> a = {0, 1, 1}, b = {0, 2, 2}, c = {1, 1, 0}, y = {1, 2, 3};
        EXPECT_EQ(mtrx_tridiag(a.data(), b.data(), c.data(), y.data(), 3), 1);
        EXPECT_EQ(a, (std::vector<real>{0, 1, 1}));
        EXPECT_EQ(y, (std::vector<real>{1, 2, 3}));
    }
    // A zero that appears in the middle of the elimination: b1 - 1*1 = 0.
    {
        std::vector<real> a = {0, 1, 1}, b = {1, 1, 2}, c = {1, 1, 0}, y = {1, 2, 3};
        EXPECT_EQ(mtrx_tridiag(a.data(), b.data(), c.data(), y.data(), 3), 1);
    }
    // A zero only in the last modified pivot: refused after the forward pass,
    // which has already substituted y[1] - 1*y[0].
    {
        std::vector<real> a = {0, 1}, b = {1, 1}, c = {1, 0}, y = {1, 5};
        EXPECT_EQ(mtrx_tridiag(a.data(), b.data(), c.data(), y.data(), 2), 1);
        EXPECT_EQ(b[1], 0);
        EXPECT_EQ(y[1], 4);
    }
    // Order 1.
    {
        real a = 0, b = 0, c = 0, y = 1;
        EXPECT_EQ(mtrx_tridiag(&a, &b, &c, &y, 1), 1);
    }
}

TEST(MtrxTridiag, CrankNicolsonSystemsNeverMeetAZeroPivot)
{
    // Diagonal 1+q, off-diagonals -q/2: diagonally dominant for every q >= 0.
    // The solver is called once per step with refilled a and b.
    const int n = 127;
    for (real q : {0.0f, 0.5f, 1.0f, 1e3f, 1e6f}) {
        SCOPED_TRACE(q);
        std::vector<real> a(n, -q / 2), b(n, 1 + q), c(n, -q / 2), y(n);
        for (int i = 0; i < n; i++)
            y[i] = std::sin(0.05f * i) + 1;
        const std::vector<real> a0 = a, b0 = b, y0 = y;
        ASSERT_EQ(mtrx_tridiag(a.data(), b.data(), c.data(), y.data(), n), 0);
        EXPECT_LT(tridiag_residual(a0, b0, c, y, y0), 1e-5 * (1 + q));
        if (q == 0) {
            EXPECT_EQ(y, y0);  // identity system
        }
    }
}

TEST(MtrxGel, OneByOne)
{
    int jp[2];
    real det = -1;
    real zero = 0;
    EXPECT_EQ(mtrx_gel(1, 1e-6f, &zero, jp, &det), 2);
    EXPECT_EQ(det, 0);
    real three = 3;
    EXPECT_EQ(mtrx_gel(1, 1e-6f, &three, jp, &det), 0);
    EXPECT_EQ(det, 3);
    real x = 6;
    mtrx_res(1, &three, jp, &x);
    EXPECT_EQ(x, 2);
}

TEST(MtrxGel, DeterminantSolutionAndInverse)
{
    struct Case {
        const char *name;
        int n;
        std::vector<real> m;
        double det;              // by cofactor expansion
        std::vector<real> x;     // chosen solution; rhs = m x
    };
    const Case cases[] = {
        {"3x3", 3, {1, 2, 3, 4, 5, 6, 7, 8, 10}, -3, {1, -1, 2}},
        // zeros on the diagonal force exchanges; expanding along the first
        // row: -2 * det[[3,0,1],[0,4,0],[1,0,5]] = -2 * 4 * (3*5 - 1*1)
        {"4x4", 4, {0, 2, 0, 0, 3, 0, 0, 1, 0, 0, 4, 0, 1, 0, 0, 5}, -2 * 4 * (3 * 5 - 1 * 1),
         {1, 2, 3, 4}},
        {"2x2 negative", 2, {-2, 1, 1, -3}, 5, {0.5, -1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const int n = k.n;
        std::vector<real> lu = k.m, rhs(n);
        for (int i = 0; i < n; i++) {
            double s = 0;
            for (int j = 0; j < n; j++)
                s += double(k.m[i * n + j]) * k.x[j];
            rhs[i] = real(s);
        }
        std::vector<int> jp(2 * n, -7);
        real det = 0;
        ASSERT_EQ(mtrx_gel(n, 1e-6f, lu.data(), jp.data(), &det), 0);
        EXPECT_NEAR(det, k.det, 1e-5 * std::fabs(k.det));
        EXPECT_EQ(jp[n - 1], n - 1);
        EXPECT_EQ(jp[2 * n - 1], n - 1);

        mtrx_res(n, lu.data(), jp.data(), rhs.data());
        for (int i = 0; i < n; i++)
            EXPECT_NEAR(rhs[i], k.x[i], 1e-5) << "x" << i;

        mtrx_inv(n, jp.data(), lu.data());
        std::vector<real> prod(n * n);
        mtrx_mult(n, n, n, k.m.data(), lu.data(), prod.data());
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                EXPECT_NEAR(prod[i * n + j], i == j ? 1 : 0, 1e-5) << i << "," << j;
    }
}

TEST(MtrxGel, SingularAndIllConditioned)
{
    int jp[4];
    real det;
    // All zero.
    std::vector<real> z = {0, 0, 0, 0};
    det = 1;
    EXPECT_EQ(mtrx_gel(2, 1e-6f, z.data(), jp, &det), 2);
    EXPECT_EQ(det, 0);
    // The second row cancels exactly (0.5 - 0.5*1): no candidate, nothing left.
    std::vector<real> s = {2, 1, 1, 0.5f};
    det = 1;
    EXPECT_EQ(mtrx_gel(2, 1e-6f, s.data(), jp, &det), 2);
    EXPECT_EQ(det, 0);
    // Near cancellation: the remaining element 0.5000001f - 0.5 (2^-23) is
    // below eps times the update 0.5, so it is no candidate (status 1), but
    // it is not zero and the factorization goes on; det = 2 * 2^-23.
    std::vector<real> t = {2, 1, 1, 0.5000001f};
    EXPECT_EQ(mtrx_gel(2, 1e-3f, t.data(), jp, &det), 1);
    EXPECT_FLOAT_EQ(det, std::ldexp(2.0f, -23));
    std::vector<real> u = {2, 1, 1, 0.5000001f};
    EXPECT_EQ(mtrx_gel(2, 0, u.data(), jp, &det), 0);
    EXPECT_FLOAT_EQ(det, std::ldexp(2.0f, -23));
}

TEST(MtrxDense, MultiplyAndTranspose)
{
    const real a1[] = {1, 2, 3, 4, 5, 6};        // 2x3
    const real a2[] = {7, 8, 9, 10, 11, 12};     // 3x2
    real a3[4];
    mtrx_mult(2, 3, 2, a1, a2, a3);
    EXPECT_EQ(std::vector<real>(a3, a3 + 4), (std::vector<real>{58, 64, 139, 154}));

    real m[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    mtrx_trsps(3, m);
    EXPECT_EQ(std::vector<real>(m, m + 9), (std::vector<real>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
}

TEST(MtrxDense, Print)
{
    const real m[] = {1, -2.5f, 1e-7f, 12345678};
    testing::internal::CaptureStdout();
    mtrx_print(2, 2, m, "M =\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "M =\n"
              "             1          -2.5\n"
              "         1e-07   1.23457e+07\n");
}
