// Dense and tridiagonal linear algebra on single-precision arrays.
#include "m_matrix.h"

#include <cmath>
#include <cstdio>
#include <utility>

int mtrx_tridiag(real *a, real *b, const real *c, real *y, int n)
{
    if (n < 1)
        return 0;  // an empty system has an empty solution
    // Forward elimination; the multipliers replace the sub-diagonal.
    for (int i = 1; i < n; i++) {
        if (b[i - 1] == 0)
            return 1;
        a[i] = a[i] / b[i - 1];
        b[i] = b[i] - a[i] * c[i - 1];
    }
    for (int i = 1; i < n; i++)
        y[i] = y[i] - a[i] * y[i - 1];
    if (b[n - 1] == 0)
        return 1;
    // Back substitution.
    y[n - 1] = y[n - 1] / b[n - 1];
    for (int i = n - 2; i >= 0; i--)
        y[i] = (y[i] - c[i] * y[i + 1]) / b[i];
    return 0;
}

namespace {

void swap_rows(real *a, int n, int r1, int r2)
{
    for (int j = 0; j < n; j++)
        std::swap(a[r1 * n + j], a[r2 * n + j]);
}

void swap_cols(real *a, int n, int c1, int c2)
{
    for (int i = 0; i < n; i++)
        std::swap(a[i * n + c1], a[i * n + c2]);
}

// Position of the element of largest magnitude in the sub-matrix of rows and
// columns from k on; its magnitude is returned.
real largest_from(const real *a, int n, int k, int *row, int *col)
{
    real best = 0;
    *row = k;
    *col = k;
    for (int i = k; i < n; i++)
        for (int j = k; j < n; j++)
            if (std::fabs(a[i * n + j]) > best) {
                best = std::fabs(a[i * n + j]);
                *row = i;
                *col = j;
            }
    return best;
}

}  // namespace

// The factorization satisfies P A Q = L U, with P the row exchanges and Q the
// column exchanges recorded in jp, U in the upper triangle and the negated
// multipliers of the unit lower triangle L below the diagonal (whole rows are
// exchanged, so the multipliers follow their rows).
int mtrx_gel(int n, real eps, real *a, int *jp, real *det)
{
    if (n < 1) {
        *det = 0;
        return 2;
    }
    if (n < 2) {
        jp[0] = 0;
        jp[1] = 0;
        *det = a[0];
        return a[0] == 0 ? 2 : 0;
    }
    int result = 0;
    int prow = 0, pcol = 0;
    if (largest_from(a, n, 0, &prow, &pcol) == 0) {
        *det = 0;
        return 2;
    }
    real d = 1;
    for (int k = 0; k < n - 1; k++) {
        jp[k] = prow;
        jp[n + k] = pcol;
        if (prow != k) {
            swap_rows(a, n, k, prow);
            d = -d;
        }
        if (pcol != k) {
            swap_cols(a, n, k, pcol);
            d = -d;
        }
        const real pivot = a[k * n + k];
        d = d * pivot;

        // Eliminate below the pivot. An updated element is a candidate for
        // the next pivot only when it is not mostly cancellation, i.e. when
        // its magnitude exceeds eps times the update that produced it.
        real best = 0;
        for (int j = k + 1; j < n; j++) {
            const real m = -a[j * n + k] / pivot;
            a[j * n + k] = m;
            bool row_has_candidate = false;
            for (int l = k + 1; l < n; l++) {
                const real update = m * a[k * n + l];
                const real v = a[j * n + l] + update;
                a[j * n + l] = v;
                const real mag = std::fabs(v);
                if (mag > eps * std::fabs(update) && mag > 0) {
                    row_has_candidate = true;
                    if (mag > best) {
                        best = mag;
                        prow = j;
                        pcol = l;
                    }
                }
            }
            if (!row_has_candidate)
                result = 1;
        }
        // No candidate anywhere: fall back on the largest remaining element.
        if (best == 0 &&
            largest_from(a, n, k + 1, &prow, &pcol) == 0) {
            *det = 0;
            return 2;
        }
    }
    jp[n - 1] = n - 1;
    jp[2 * n - 1] = n - 1;
    *det = d * a[(n - 1) * n + (n - 1)];
    return result;
}

void mtrx_res(int n, const real *a, const int *jp, real *x)
{
    if (n < 1)
        return;
    // x <- L^-1 P x
    for (int k = 0; k < n - 1; k++)
        std::swap(x[k], x[jp[k]]);
    for (int k = 0; k < n - 1; k++)
        for (int j = k + 1; j < n; j++)
            x[j] = x[j] + a[j * n + k] * x[k];
    // x <- U^-1 x
    for (int i = n - 1; i >= 0; i--) {
        real s = x[i];
        for (int j = i + 1; j < n; j++)
            s = s - a[i * n + j] * x[j];
        x[i] = s / a[i * n + i];
    }
    // x <- Q x: undo the column exchanges, last first.
    for (int k = n - 2; k >= 0; k--)
        std::swap(x[k], x[jp[n + k]]);
}

// A^-1 = Q U^-1 L^-1 P, built in the storage of the factorization: U is
// inverted in its triangle, L in its own, their product overwrites both (row
// by row, each element computed after everything it overwrites has been
// used), and the exchanges are undone.
void mtrx_inv(int n, const int *jp, real *a)
{
    if (n < 1)
        return;
    // U^-1, column by column, rows upwards from the top.
    for (int j = 0; j < n; j++) {
        a[j * n + j] = 1 / a[j * n + j];
        for (int i = 0; i < j; i++) {
            real s = 0;
            for (int k = i; k < j; k++)
                s = s + a[i * n + k] * a[k * n + j];
            a[i * n + j] = -s * a[j * n + j];
        }
    }
    // L^-1 (unit diagonal). The stored values are the negated multipliers
    // N = -L, so L^-1[i][j] = N[i][j] + sum over j<k<i of N[i][k] L^-1[k][j].
    for (int i = 1; i < n; i++)
        for (int j = 0; j < i; j++) {
            real s = a[i * n + j];
            for (int k = j + 1; k < i; k++)
                s = s + a[i * n + k] * a[k * n + j];
            a[i * n + j] = s;
        }
    // U^-1 L^-1, row-major.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const int k0 = i > j ? i : j;
            // L^-1[k0][j] is 1 when k0 == j.
            real s = k0 == j ? a[i * n + k0] : a[i * n + k0] * a[k0 * n + j];
            for (int k = k0 + 1; k < n; k++)
                s = s + a[i * n + k] * a[k * n + j];
            a[i * n + j] = s;
        }
    // Columns for row exchanges, rows for column exchanges, last first.
    for (int k = n - 2; k >= 0; k--) {
        if (jp[k] != k)
            swap_cols(a, n, k, jp[k]);
    }
    for (int k = n - 2; k >= 0; k--) {
        if (jp[n + k] != k)
            swap_rows(a, n, k, jp[n + k]);
    }
}

void mtrx_mult(int nl1, int nc1, int nc2, const real *a1, const real *a2, real *a3)
{
    for (int i = 0; i < nl1; i++)
        for (int j = 0; j < nc2; j++) {
            real s = 0;
            for (int k = 0; k < nc1; k++)
                s = s + a1[i * nc1 + k] * a2[k * nc2 + j];
            a3[i * nc2 + j] = s;
        }
}

void mtrx_trsps(int n, real *a)
{
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            std::swap(a[i * n + j], a[j * n + i]);
}

void mtrx_print(int nl, int nc, const real *a, const char *msg)
{
    std::printf("%s", msg);
    for (int i = 0; i < nl; i++) {
        for (int j = 0; j < nc; j++)
            std::printf(" %13g", a[i * nc + j]);
        std::printf("\n");
    }
}
