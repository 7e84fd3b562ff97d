// The GN3 table set at work: interpolation of the tables, the interpolation-error
// estimates that place their grids, the lazy construction by family and half-family,
// and the field evaluation across the interface that the field routines call.
//
// Coordinates are in free-space wavelengths: rho >= 0 the horizontal distance, zz >= 0
// the height of the point in the upper medium, zp >= 0 the depth of the point in the
// ground. Arrays are 0-based: e[0..4] the five electric quantities, h[5..8] the four
// magnetic ones of a nine-element result, twelve tabulated quantities q = 1 ... 12 at
// [q - 1]. Interpolation allocates nothing.
#pragma once

#include <cstdint>

#include "qir42/common/array.hpp"

namespace qir42 {

// ---- Restoring factors -----------------------------------------------------------------

// The phase factors D1, D2 and amplitude factors F(q), G(q) (q = 1 ... 12 at [q - 1]) that
// the tables divide out at (rho, zz, zp).
struct gn3_factors {
    complex d1, d2;
    double f[12];
    double g[12];
};
gn3_factors gn3_restoring_factors(double rho, double zz, double zp);
// The amplitude factor A(q) of table 11 (q = 1 ... 12 at [q - 1]).
void gn3_table11_amplitudes(double rho, double zz, double zp, double a[12]);

// ---- Lagrange weights and stencils -------------------------------------------------------

// Weights of four points at offsets 0, a, b, c for the offset f (all from the first point).
void interpcoefv(double f, double a, double b, double c, double w[4]);
// Weights of four points spaced h, for the offset f from the first.
void interpcoeff(double f, double h, double w[4]);
// Stencil start m (1-based, m ... m + 3) on ascending points p(1 ... n), n >= 4.
int gn3_stencil(const double* p, int n, double x);
// Cell c (1-based, [p(c), p(c + 1)]) that holds x, the end cells standing for beyond.
int gn3_cell(const double* p, int n, double x);
// Stencil, cell and weights on an axis uniform after its transform (sample lines).
void interpindx(double x, const double* points, double start, double step, int transform, int n, int& m,
                int& cell, double w[4]);

// ---- Table interpolation -----------------------------------------------------------------

void einterpt(const array1<complex>& values, int i, int j, double rho, double zz, double zp, complex* e);
void einterptbc(const array1<complex>& values, int i, int j, const array4<std::int8_t>& index, double rho,
                double zz, double zp, complex* e);
void hinterpt(const array1<complex>& values, int i, int j, double rho, double zz, double zp, int selector,
              complex* h);
void hinterptbc(const array1<complex>& values, int i, int j, const array4<std::int8_t>& index, double rho,
                double zz, double zp, int selector, complex* h);
void einterp(int i, int j, double rho, double zz, double zp, complex* e);
void hinterp(int i, int j, double rho, double zz, double zp, int selector, complex* h);
// Family wrappers: choose the table, build families b ... d on first use, interpolate;
// j receives the table number within the family.
void einterpa(double rho, double zz, double zp, int& j, complex* e);
void einterpb(double rho, double zz, double zp, int& j, complex* e);
void einterpc(double rho, double zz, double zp, int& j, complex* e);
void einterpd(double rho, double zz, double zp, int& j, complex* e);
void hinterpa(double rho, double zz, double zp, int selector, int& j, complex* h);
void hinterpb(double rho, double zz, double zp, int selector, int& j, complex* h);
void hinterpc(double rho, double zz, double zp, int selector, int& j, complex* h);
void hinterpd(double rho, double zz, double zp, int selector, int& j, complex* h);
// Both forms of all twelve quantities of a branch-cut table, without its index.
void xinterptbccomp(double rho, double zz, double zp, int i, int j, const array1<complex>& values,
                    complex* single, complex* split);
// One-dimensional interpolation on the sample line of sierrcom.
void ehinterptx(double rho, double zz, double zp, int transform, int n, complex* out);
void ehinterptbc(double rho, double zz, double zp, int transform, int n, complex* single, complex* split);

// ---- Interpolation-error estimates -------------------------------------------------------

// Largest decimal-log relative error of each quantity along one sample line.
void sehintrperrt(double rho, double zz, double zp, double x1, double x2, int n, int transform, int axis,
                  double* err);
void sehintrperrtbc(double rho, double zz, double zp, double x1, double x2, int n, int transform, int axis,
                    double* best, double* plain, double* gain, double& smallest);

// ---- Table construction ------------------------------------------------------------------

void sehtableseta();
void sehtablesetb1();
void sehtablesetb2();
void sehtablesetc1();
void sehtablesetc2();
void sehtablesetd1();
void sehtablesetd2();
void sehtableset(int i, int j, int first, int& type, int& next_type);
void sehtablect(int i, int j);
void sehtabletbc(int i, int j);
void sehnterptbcindx(int i, int j);
// The ten integrals at (rho, zz, z = -zp) split into the first-path part a and the
// second-path part b (10 each).
void sehevalbc(double rho, double zz, double z, int iqax, complex* a, complex* b);

// ---- Field evaluation across the interface ----------------------------------------------

void geeval(double rho, double zz, double zp, int iqs, complex* e, int& jtab);
void gheval(double rho, double zz, double zp, int isel, int iqs, complex* h, int& jtab);
void hfld(double xo, double yo, double zo);
void somfldh(double xo, double yo, double zo, double xs, double ys, double zs, double cab, double sab,
             double salp, double s, double b, complex ck, int& iside, complex* h);
void sfldsh(double t, complex* h);

}  // namespace qir42
