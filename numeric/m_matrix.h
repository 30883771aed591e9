// Dense and tridiagonal linear algebra on single-precision arrays.
//
// Every array belongs to the caller; no routine allocates or keeps state.
// Dense matrices are row-major: element (i, j) of an nl x nc matrix is at
// index i*nc + j.
#pragma once

#include "m_def.h"

// Solves the tridiagonal system of order n in place (Thomas algorithm, no
// pivoting). a: sub-diagonal (a[i] multiplies y[i-1], a[0] unused), b:
// diagonal, c: super-diagonal (c[i] multiplies y[i+1], c[n-1] unused), y:
// right-hand side, replaced by the solution. a and b are overwritten, so a
// caller solving a new system must refill them.
// Returns 0 when solved (also for n < 1: nothing to solve), 1 when a pivot
// was exactly zero (y then unusable). A NaN pivot is not detected.
int mtrx_tridiag(real *a, real *b, const real *c, real *y, int n);

// Gaussian elimination with complete pivoting of the n x n matrix a, which is
// overwritten by the factorization. jp (2n ints) receives the row exchanges
// (jp[0..n-1]) and the column exchanges (jp[n..2n-1]); det the determinant.
// eps is the relative tolerance against cancellation for pivot candidates.
// Returns 0 factorized, 1 factorized but some row had no candidate pivot
// above the tolerance, 2 singular (det = 0).
int mtrx_gel(int n, real eps, real *a, int *jp, real *det);

// Solves a x = rhs with the factorization of mtrx_gel; x holds the right-hand
// side on entry and the solution on return.
void mtrx_res(int n, const real *a, const int *jp, real *x);

// Replaces the factorization a from mtrx_gel by the inverse of the matrix
// that was factorized.
void mtrx_inv(int n, const int *jp, real *a);

// a3 (nl1 x nc2) = a1 (nl1 x nc1) . a2 (nc1 x nc2).
void mtrx_mult(int nl1, int nc1, int nc2, const real *a1, const real *a2, real *a3);

// Transposes the n x n matrix a in place.
void mtrx_trsps(int n, real *a);

// Prints msg, then each row of the nl x nc matrix as " %13g" fields and a
// newline.
void mtrx_print(int nl, int nc, const real *a, const char *msg);
