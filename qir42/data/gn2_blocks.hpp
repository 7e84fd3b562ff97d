// The common data blocks of the GN2 Sommerfeld ground: the ground constants in
// wavelength units with the current evaluation point (gnrzz), the fit regions and
// evaluation limits (gregon), the two-media saddle-point data (gparm), the integral
// parameters (evlcom, srgam), the interpolation grids (gridy, prntcm), the fits (cofit,
// fparm, ptfit) and the header of the table data (gndcom). One instance each, but for
// the blocks an evaluation writes as it goes (gnrzz, gparm, evlcom, srgam, fparm): one
// per thread, so that points worked out side by side each take their own copy
// (qir42/ground/ground_point_state.hpp).
#pragma once

#include <array>

#include "qir42/common/array.hpp"

namespace qir42 {

struct gnrzz_block {
    complex ck1;  // ground wave number 2 pi sqrt(epsc)
    complex ck1sq;
    complex ck2;  // upper-medium wave number
    complex ck2sq;
    complex cksum;   // ck1sq + ck2sq
    complex cjeta;   // (0, -188.37)
    complex crefl;   // (ck1sq - ck2sq) / cksum
    complex crefl2;  // ck2sq crefl / cksum
    complex cquasi;  // (0, -2 188.37 ck2sq) / cksum
    complex epsc;    // complex relative permittivity of the ground
    complex cjk2;    // j ck2
    double rho = 0;
    double zz = 0;
    double zp = 0;
    double zup = 0;
    double zlo = 0;
    double depth = 0;
    int imode = 0;
};
inline thread_local gnrzz_block gnrzz;

struct gregon_block {
    std::array<double, 3> reg_rho_min{0.0, 0.2, 0.6};
    std::array<double, 3> reg_rho_max{0.6, 0.6, 2.0};
    std::array<double, 3> reg_zz_min{0.2, 0.0, 0.0};
    std::array<double, 3> reg_zz_max{2.0, 0.2, 2.0};
    std::array<double, 3> reg_zp_min{0.0, 0.0, 0.0};
    std::array<double, 3> reg_zp_max{0.25, 0.25, 0.25};
    double grid_rho_max = 0;
    double grid_blend_start = 0;
    double grid_blend_rate = 0;
    double efld_rho_lim = 0;
    double efld_zz_lim = 0;
    double efld_zp_lim = 0;
    double table_rho_max = 0;
    double table_zz_max = 0;
    double shallow_depth_max = 0;
    double grid_depth_max = 0;
};
inline gregon_block gregon;

struct gparm_block {
    std::array<complex, 441> saddle_table{};  // (i, j) at 21 (j - 1) + i - 1 (0-based)
    complex ground_k;
    complex ground_k_sq;
    complex upper_k;
    complex upper_k_sq;
    double upper_fraction = 0;
    double radial_ratio = 0;
};
inline thread_local gparm_block gparm;

struct evlcom_block {
    complex esum;
    complex ek1;
    complex ek1sq;
    complex ek2;
    complex ek2sq;
    complex eeta;
    complex erefl;
    complex erefl2;
    double kbig = 0;
    double kbig2 = 0;
    complex ka;
    complex kb;
    double zzev = 0;
    double zpev = 0;
    double rhoev = 0;
    int kernel_mode = 0;
    int qs_subtract = 0;
};
inline thread_local evlcom_block evlcom;

struct srgam_block {
    std::array<complex, 15> qs_coef{};
};
inline thread_local srgam_block srgam;

constexpr int kGridCapacity = 1200;

// Grid k (1..3) at node (i, j, l): position indx(k) + i + nrh(k) ((j-1) + nzz(k) (l-1)),
// 1-based; the arrays here are 0-based, so subtract one.
struct gridy_block {
    std::array<std::array<complex, kGridCapacity>, 5> values{};  // erv, ezv, erh, eph, ezh
    std::array<double, 3> rh1{};
    std::array<double, 3> zz1{};
    std::array<double, 3> zp1{};
    std::array<double, 3> drh{};
    std::array<double, 3> dzz{};
    std::array<double, 3> dzp{};
    std::array<double, 3> dvol{};
    std::array<double, 2> zpe{};
    std::array<double, 2> zps{};
    std::array<double, 2> zblend{};
    std::array<int, 3> nrh{11, 11, 5};
    std::array<int, 3> nzz{8, 5, 4};
    std::array<int, 3> nzp{5, 5, 5};
    std::array<int, 3> npts{};
    std::array<int, 3> indx{};
};
inline gridy_block gridy;

struct prntcm_block {
    int print_switch = 0;
};
inline prntcm_block prntcm;

constexpr int kFitFunctions = 32;
constexpr int kFitRegions = 3;

struct cofit_block {
    // coefficients[component][region - 1][function - 1]
    std::array<std::array<std::array<complex, kFitFunctions>, kFitRegions>, 5> coefficients{};
    double ground_wavelength = 0;
    std::array<int, 3> nfun1{};
    std::array<int, 3> nfun2{};
};
inline cofit_block cofit;

struct fparm_block {
    std::array<complex, 8> fcx{};
    std::array<double, 24> frl{};
    int nfrl = 0;
    int nfcx = 0;
};
inline thread_local fparm_block fparm;

struct ptfit_block {
    std::array<double, 6> pa{};  // rho start, step, zup start, step, depth start, step
    std::array<double, 6> pb{};
    std::array<double, 5> rms_max{};
    std::array<double, 5> rms_rel{};
    std::array<int, 3> pa_count{};
    std::array<int, 3> pb_count{};
    int fit_iqax = 0;
};
inline ptfit_block ptfit;

struct gndcom_block {
    complex epsc;
    std::array<std::array<double, 2>, 3> hdr_axis_a{};
    std::array<std::array<double, 2>, 3> hdr_axis_b{};
    std::array<double, 10> hdr_param{};
    int nreg = 0;
    std::array<int, 3> hdr_count_a{};
    std::array<int, 3> hdr_count_b{};
};
inline gndcom_block gndcom;

}  // namespace qir42
