// The common data blocks of the GN3 half-space ground (one instance each; one per thread
// for those an evaluation writes as it goes, see qir42/ground/ground_point_state.hpp)
// and the routines of its numerical kernels: the per-frequency set-up and table limits,
// the half-space integrands and their evaluation, the asymptotic forms, the quasi-static
// terms and the maps between the integral, tabulated and component forms.
//
// Lengths are in free-space wavelengths (upper medium in vacuum: k0 = 2 pi). rho >= 0 is
// the horizontal distance, zz the coordinate of the point in the upper medium and zp
// that of the point in the ground (the integrals take zp <= 0).
#pragma once

#include <array>
#include <cstdint>

#include "qir42/common/array.hpp"

namespace qir42 {

// ---------------------------------------------------------------------------------------
// Common data blocks
// ---------------------------------------------------------------------------------------

// Point and switches of the half-space integrands, set by the evaluators.
struct sicoord_block {
    double sirho = 0;  // horizontal distance rho
    double sizz = 0;   // zz as passed by the caller (signed)
    double sizp = 0;   // zp as passed by the caller (signed)
    double siaz = 0;   // |zz|: path length in the upper medium
    double siap = 0;   // |zp|: path length in the ground
    int sinc = 0;      // number of integrand components (10 for every caller)
    int sikrn = 0;     // contour kernel: 0 Bessel J, 1 Hankel of the second kind
    int sibc = 0;      // 0 ordinary integrand, 1 jump across the k1 cut, 2 across the k2 cut
    int siqs = 0;      // non-zero: subtract the quasi-static part from every component
    int sijac = 0;     // non-zero: multiply by d lambda/dt of the contour piece
};
inline thread_local sicoord_block sicoord;

// Constants of the two media (written only by setgndeh).
struct gndceh_block {
    complex k1;    // wave number of the upper medium, 2 pi sqrt(eps1)
    complex k2;    // wave number of the ground, 2 pi sqrt(eps2)
    complex eta1;  // wave impedance of the upper medium (eta_upper of gnd)
    complex eta2;  // wave impedance of the ground (eta_ground of gnd)
    complex eps1;  // complex relative permittivity of the upper medium
    complex eps2;  // complex relative permittivity of the ground
};
inline gndceh_block gndceh;

// Derived constants of the evaluators and quasi-static terms (written only by setgndeh).
struct evlceh_block {
    complex k1sq;          // k1^2
    complex k2sq;          // k2^2
    complex ksq_sum;       // k1^2 + k2^2
    complex ksq_diff;      // k1^2 - k2^2
    complex ksq_ratio;     // -(k1^2 - k2^2) / (k1^2 + k2^2)
    complex ksq_ratio_k1;  // k1^2 ksq_ratio / (k1^2 + k2^2)
    complex half_eta_j;    // (-0, -188.37)
    complex k_low;         // of k1, k2 the one with the smaller real part (k2 on a tie)
    complex k_high;        // the other one
    double k_scale = 0;    // 100 |k_high|
    double f_over_c = 0;   // inv_wavelength of gnd, 1/m
};
inline thread_local evlceh_block evlceh;

// Branch-cut path parameters.
struct bctrcom_block {
    complex k_pole;        // Sommerfeld pole kp = k1 k2 / sqrt(k1^2 + k2^2)
    complex pole_root;     // sqrth1(kp - k1): shift c0 of the exponential mapping
    double bc_t0 = 0;      // first depth of the first cut path, max(-2 Im kp, 0.1 Re k1)
    double bc_tlim = 0;    // second depth of the first cut path (written by bc1tlim)
    int bc_state = 0;      // contour map of the integrands: 0 plain, 1 about k1, 2 about k2
    int bc_pole_near = 0;  // 1: the pole lies near k1 and the first path is mapped
    int bc_found = 0;      // 1: bc1tlim found the second depth by bisection
};
inline thread_local bctrcom_block bctrcom;

// Coefficients of the small-distance asymptotic form (written by gasyrhconst).
struct gasyrhcom_block {
    std::array<complex, 39> c{};  // c1 ... c39 at c[0] ... c[38]
    complex k1;                   // k1 when the coefficients were computed
    complex k2;                   // k2 when the coefficients were computed
};
inline thread_local gasyrhcom_block gasyrhcom;

// Ground constants of the form beyond the critical angle (kept by gasy2i).
struct gasaveh_block {
    complex ksum_root;  // sqrt(k1^2 + k2^2)
    complex residue;    // i sqrt((k1 k2)^3) / ((k1^4 - k2^4) (k1^2 + k2^2)^(1/4))
    complex kp;         // pole k1 k2 / sqrt(k1^2 + k2^2)
    complex g1_pole;    // sqrt(kp^2 - k1^2), with a non-negative imaginary part
    complex g2_pole;    // sqrt(kp^2 - k2^2), principal
};
inline thread_local gasaveh_block gasaveh;

// Source side and quasi-static switch of the GN3 magnetic-field integrand.
struct hevalg_block {
    int hsrc = 0;  // 1: source segment in the upper medium (centre z >= 0), 0: in the ground
    int hqs = 0;   // quasi-static switch passed on to gheval
};
inline thread_local hevalg_block hevalg;

// The sample line of the interpolation-error estimates.
constexpr int kSampleLineCapacity = 200;
struct sierrcom_block {
    fixed2<complex, kSampleLineCapacity, 12> line_set1;  // whole value, table form
    fixed2<complex, kSampleLineCapacity, 12> line_set2;  // first branch-cut part
    fixed2<complex, kSampleLineCapacity, 12> line_set3;  // second branch-cut part
    fixed1<double, kSampleLineCapacity> line_points;     // the points, physical values
    int line_count = 0;                                  // number of sample points
    int line_axis = 0;                                   // 1 rho, 2 zz, otherwise zp
};
inline sierrcom_block sierrcom;

// Tables in memory and tables built in the run.
struct gn3com_block {
    complex table_eps;                    // ground permittivity of the tables in memory / file
    std::array<int, 20> written_codes{};  // codes 10 i + j built since the last clearing
    int written_count = 0;                // valid entries of written_codes
};
inline gn3com_block gn3com;

// ---------------------------------------------------------------------------------------
// Ground set-up and table limits
// ---------------------------------------------------------------------------------------

// Media constants, pole and path limit, then the table limits. Stops with
// " SETGNDEH: ERROR - ALIKE MEDIA ..." when the two media cannot be told apart.
void setgndeh();
// Bands, table ranges, requested types and axis transforms (nothing for alike media).
void sehtableslim();
// Second depth tlim of the first branch-cut path; found = 1 when bisected.
void bc1tlim(complex k1, complex k2, double t0, double& tlim, int& found);

// The branch-cut split evaluator handed to the limit solvers: the ten integrals at
// (rho, zz, z) split into the first-path part a and the second-path part b.
using bc_split_evaluator = void (*)(double rho, double zz, double z, int iqax, complex* a, complex* b);

// Grid counts of a regular table.
void sehtablimt(double rh1, double rh2, double zz1, double zz2, double zp1, double zp2, int ivrh, int ivzz,
                int ivzp, int& nrh, int& nzz, int& nzp);
// Grid counts, upper height and type of a branch-cut table.
void sehtablimtbc(double rh1, double rh2, double& zz1, double& zz2, double zp1, double zp2, int first,
                  int ivrh, int ivzz, int ivzp, int& nrh, int& nzz, int& nzp, int& type, int& next_type);
void rhtablim(double rh1, double rh2, double zz1, double zp1, double zp2, int ivrh, int type, double e1,
              double e2, int& nrh);
void zztablimtbc(double rh1, double rh2, int nrh, double zz1, double zz2, double zz_start, int first,
                 double zp1, double zp2, int ivrh, int ivzz, int ivzp, double e1, double e2, int& type,
                 int& next_type, int& nzz, int& nzp, double& zz_end);
void solvebcehrh(bc_split_evaluator evaluator, double zz, double zp, double rh1, double rh_start, double rh2,
                 double tolerance, double& rho);
void solvebcehzz(bc_split_evaluator evaluator, double rho, double zp, double zz1, double zz_max,
                 double tolerance, double& zz, int& found);

// ---------------------------------------------------------------------------------------
// Half-space integrands
// ---------------------------------------------------------------------------------------

// Contour integrand for rom1 at t in [0, 1] of the current cntour piece.
void sehfuncs(double t, complex* f);
// Kernel-free core at lambda with the chosen roots g1 = gamma1, g2 = gamma2.
void sehfunca(complex lambda, complex g1, complex g2, complex* f);
// lambda(t) on the current piece under the map of bc_state; dt = cend - cstart.
void lambdt(double t, complex& lambda, complex& dt);
// Real-axis integrand: kernel 0 all ten, 1 components 1..5, 2 components 6..10.
void sehfuncra(int kernel, double lambda, complex* f);
// z on the ray z0 -> z1 where |f2| has fallen to target.
void sifsolve(void (*f)(double, complex*), double target, complex z0, complex z1, complex& z);
// sum[i1-1 .. i2-1] := the nord-point Gauss rule of sehfuncra(kernel) over [a, b].
void sehgaussra(int i1, int i2, int kernel, double a, double b, int nord, complex* sum);
// J0 components 1..n integrated up to bj1zeros(nz)/rho, extended to infinity.
void sehtailj0(int n, int nz, double rho, complex* sum);
// J1 components i0+1..i0+n integrated up to bj1extrema(ne)/rho, extended to infinity.
void sehtailj1(int i0, int n, int ne, double rho, complex* sum);
// Unit direction of steepest descent of |f1| at z0 (step h); ifail = 1 for a zero difference.
void sifgrad(void (*f)(double, complex*), complex z0, double h, complex& grad, int& ifail);
// Attenuation exponents of the two ray paths.
void mray12(double rho, double zz, double zp, double& e1, double& e2);

// ---------------------------------------------------------------------------------------
// Integral evaluation
// ---------------------------------------------------------------------------------------

// The ten integrals at (rho, zz, zp), zp <= 0 in the ground; iqax 1 removes the
// quasi-static part.
void seheval(double rho, double zz, double zp, int iqax, complex* f);
void sehevalh(complex* f);
void sehevalj(complex* f);
void sehevalra(int nj0, int nj1, complex* f);
void sehevalbc1(complex* f);
void sehevalbc2(complex* f);
// Branch-cut paths: n points pts[0..n) (at most 5).
void bc1cont(void (*f)(double, complex*), double racc, int& n, complex* pts);
void bc2cont(void (*f)(double, complex*), double acc, int& n, complex* pts);

// ---------------------------------------------------------------------------------------
// Asymptotic forms
// ---------------------------------------------------------------------------------------

// The ten integrals by closed forms; iexp = 0 leaves out the exponential factor of the
// saddle-point forms.
void gasyeh(double rho, double zz, double zp, int iexp, complex* f);
void gasyrhconst(complex k1, complex k2);
void gasyrh(double rho, double zz, double zp, complex* f);
void gasy1i(double rho, double zz, double zp, complex lambda_s, int iexp, complex* f);
void gasy2i(double rho, double zz, double zp, complex lambda_s, int iexp, complex* f);
void gasy2zz(double rho, double zz, double zp, complex k1, complex k2, complex* f);
// Ground constants of gasy2i, kept for the wave numbers they were made for (per thread).
struct gasy2i_kept {
    complex ck1x{0.0, 0.0}, ck2x{0.0, 0.0};
    complex q1, q2, qdiff;
    bool valid = false;
};
gasy2i_kept& gasy2i_constants_kept();
complex erfcf(complex z);

// ---------------------------------------------------------------------------------------
// Quasi-static terms and component conversions
// ---------------------------------------------------------------------------------------

// Mode of the conversions: 0 electric and magnetic, 1 electric only, 2 magnetic only;
// other values convert nothing. in and out may be the same array.
void sehqstati(double rho, double zz, double zp, complex* out);                                 // out[10]
void sehqsrem(double rho, double zz, double zp, complex* out);                                  // out[10]
void sehconvitos(double rho, double zz, double zp, int mode, const complex* in, complex* out);  // 10 -> 12
void sehconvitoc(double rho, int mode, const complex* in, complex* out);                        // 10 -> 9
void sehconvstoc(double rho, double zz, double zp, int mode, const complex* in, complex* out);  // 9 -> 9
// Principal root, negated for a negative real z with an exactly zero imaginary part.
complex sqrth1(complex z);

}  // namespace qir42
