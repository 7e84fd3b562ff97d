// GN2 least-squares fits: see least_squares_fit.hpp.
#include "qir42/ground/least_squares_fit.hpp"

#include <array>
#include <cmath>
#include <ctime>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/asymptotic_field.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"
#include "qir42/numerics/complex_qr.hpp"
#include "qir42/numerics/special_functions.hpp"

namespace qir42 {
namespace {

// Fits the sampled ground field region by region and evaluates the result. somlsq lays out the
// sample points and calls rzzfit for each region; rzzfit builds the matrices from fnfit, the
// right-hand sides from evlub, and leaves the coefficients in cofit. fitx then rebuilds the same
// basis and sums it. Data passes through the shared blocks gparm, fparm, ptfit and cofit, so the
// wave numbers must be set before a fit, and a region must be fitted before fitx is asked for it.
const complex kJ(0.0, 1.0);
// Leading dimension of the matrices and upper bound on samples per region. The layouts in somlsq
// give 52, 76 and 88 rows, and a denser one must still fit.
constexpr int kRows = 100;
constexpr int kListing = unit_numbers::listing;

// The sample tables of the three regions: first set, then second set, each (rho start,
// step, zup start, step, depth start, step) and the three counts.
struct sample_set {
    std::array<double, 6> axis;
    std::array<int, 3> count;
};
std::array<sample_set, 3> first_set, second_set;

// Processor time of this thread: the tables are computed on it alone, while the BLAS
// library's idle helper threads spin for a while after it is first used and would
// otherwise be counted too (a second of them against a tenth of real work).
double processor_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Real function i (1-based) is one of those without a power of q: 1, 4, 7, ...
bool without_q(int i) { return (i - 1) % 3 == 0; }

}  // namespace

void fnfit(double rho, double zz, double zp, double& rq, complex& phase) {
    const complex lams = sadpt(rho, zz, zp);
    const complex g1 = std::sqrt(gparm.ground_k_sq - lams * lams);
    const complex g2 = std::sqrt(gparm.upper_k_sq - lams * lams);
    phase = std::exp(-kJ * (zz * g2 - zp * g1 + rho * lams));
    const double a = std::abs(gparm.upper_k / gparm.ground_k);
    // Stretched distance in which depth counts only by the wave number ratio a. The point must not
    // be the origin, where q would divide by zero.
    const double q = 1.0 / std::sqrt(rho * rho + (zz - a * zp) * (zz - a * zp));
    rq = rho * q;
    const double u = zz * q, w = zp * q;
    // Stores q^m * u^n * w^c with m fastest: m = 1, n = 2, c = 1 goes to index 1 + 6 + 12 = 19.
    // without_q and the column order of the coefficients depend on this layout.
    for (int c = 0; c <= 1; ++c)
        for (int n = 0; n <= 3; ++n)
            for (int m = 0; m <= 2; ++m)
                fparm.frl[m + 3 * n + 12 * c] = std::pow(q, m) * std::pow(u, n) * std::pow(w, c);
    fparm.nfrl = 24;
    // nfcx is both request and result: any nonzero value on entry asks for the complex functions,
    // and their number, 8, comes back.
    if (fparm.nfcx != 0) {
        const double rs = std::max(std::sqrt(rho * rho + zp * zp), sp(1.0e-20f));
        const complex lamp = rho * gparm.ground_k / rs;
        const complex gp = std::sqrt(gparm.upper_k_sq - lamp * lamp);
        // A wave running straight through the ground over rs, continued upwards with gp. Dividing
        // by the saddle-point phase cancels the factor that fitx applies to the whole sum, so
        // these terms keep their own phase.
        const complex f = zzexp(-kJ * (rs * gparm.ground_k - zz * gp)) / phase;
        auto& x = fparm.fcx;
        x[0] = rq * w * f;
        x[1] = rq * w * w * f;
        x[2] = rq * f / rs;
        x[3] = w * rq * f / rs;
        x[4] = u * rq * w * f;
        x[5] = u * rq * w * w * f;
        x[6] = u * rq * f / rs;
        x[7] = u * w * rq * f / rs;
        fparm.nfcx = 8;
    }
}

// rms1 measures the residuals against the largest sample, rms2 each against its own sample. For
// magnitudes 10 and 1 with residuals of 0.1 each, rms1 is 0.01 and rms2 about 0.071. The floor on
// the squared magnitude keeps zero samples from dividing by zero.
void rmsrs(int n, const complex* y, const complex* r, double& rms1, double& rms2, int info, int icomp) {
    if (info != 0) {
        write(kListing, "(' RMSRS: ERROR IN L. S. SOLUTION FOR COMPONENT',I3)", icomp);
        stop();
    }
    double dmax = 0.0, s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = std::max(std::norm(y[i]), sp(1.0e-20f));
        dmax = std::max(dmax, d);
        s1 += std::norm(r[i]);
        s2 += std::norm(r[i]) / d;
    }
    rms1 = std::sqrt(s1 / (n * dmax));
    rms2 = std::sqrt(s2 / n);
}

// Fits all five components of region ir from one set of samples. Three matrices are enough,
// because components 1 and 5 share one form of the basis and 3 and 4 another.
void rzzfit(int ir, int ifunc) {
    cofit.ground_wavelength = std::abs(gparm.upper_k / gparm.ground_k);
    fparm.nfcx = ifunc > 0 ? 4 : 0;
    std::vector<complex> a(kRows * kFitFunctions), b(kRows * kFitFunctions), c(kRows * kFitFunctions);
    std::array<std::vector<complex>, 5> rhs;
    for (auto& v : rhs) v.assign(kRows, 0.0);
    int p = 0;
    int nfcx_in = fparm.nfcx;
    auto sample = [&](const std::array<double, 6>& ax, const std::array<int, 3>& count) {
        for (int i = 1; i <= count[0]; ++i)
            for (int j = 1; j <= count[1]; ++j)
                for (int l = 1; l <= count[2]; ++l) {
                    const double rho = ax[0] + (i - 1) * ax[1];
                    const double zup = ax[2] + (j - 1) * ax[3];
                    const double depth = ax[4] + (l - 1) * ax[5];
                    double rq;
                    complex phase;
                    fparm.nfcx = nfcx_in;
                    fnfit(rho, zup, -depth, rq, phase);
                    // The matrices differ in where rq enters: in every column for a, only in the
                    // real columns free of q for b, in none for c. fitx must apply rq in the same
                    // places, or the coefficients no longer match their functions.
                    for (int f = 1; f <= fparm.nfrl; ++f) {
                        const double v = fparm.frl[f - 1];
                        a[p + (f - 1) * kRows] = rq * v;
                        b[p + (f - 1) * kRows] = without_q(f) ? rq * v : v;
                        c[p + (f - 1) * kRows] = v;
                    }
                    for (int f = 1; f <= fparm.nfcx; ++f) {
                        const complex v = fparm.fcx[f - 1];
                        const int col = fparm.nfrl + f - 1;
                        a[p + col * kRows] = rq * v;
                        b[p + col * kRows] = v;
                        c[p + col * kRows] = v;
                    }
                    const GroundField e = evlub(rho, zup, -depth, ptfit.fit_iqax);
                    const double r = std::sqrt(rho * rho + (zup + depth) * (zup + depth));
                    const double rw = std::sqrt(rho * rho + (zup + cofit.ground_wavelength * depth) *
                                                                (zup + cofit.ground_wavelength * depth));
                    // Removes the phase and the stretched distance that fitx puts back, which
                    // leaves fitx returning evlub's value divided by r. The layouts start away
                    // from the origin, so r is not zero here.
                    for (int k = 0; k < 5; ++k) rhs[k][p] = e[k] * rw / (r * phase);
                    ++p;
                }
    };
    std::array<double, 6> axa = ptfit.pa, axb = ptfit.pb;
    sample(axa, ptfit.pa_count);
    // The row counter p carries on from the first set, so both sets enter one joint fit.
    if (ptfit.pb_count[0] != 0) sample(axb, ptfit.pb_count);
    cofit.nfun1[ir - 1] = fparm.nfrl;
    cofit.nfun2[ir - 1] = fparm.nfcx;
    const int k = fparm.nfrl + fparm.nfcx;
    std::vector<complex> qraux(kFitFunctions), qty(kRows), coef(kFitFunctions), rsd(kRows);
    auto solve = [&](std::vector<complex>& m, int component) {
        int info = 0;
        cqrsl(m.data(), kRows, p, k, qraux.data(), rhs[component].data(), nullptr, qty.data(), coef.data(),
              rsd.data(), nullptr, 110, info);
        // Checked before the coefficients are stored, so a failed solve stops the run first.
        rmsrs(p, rhs[component].data(), rsd.data(), ptfit.rms_max[component], ptfit.rms_rel[component], info,
              component + 1);
        for (int f = 0; f < k; ++f) cofit.coefficients[component][ir - 1][f] = coef[f];
    };
    // qraux is reused by each factorization, so the solves for a matrix must come before the next
    // cqrdc call.
    cqrdc(a.data(), kRows, p, k, qraux.data(), nullptr, nullptr, 0);
    solve(a, 0);
    solve(a, 4);
    cqrdc(b.data(), kRows, p, k, qraux.data(), nullptr, nullptr, 0);
    solve(b, 1);
    cqrdc(c.data(), kRows, p, k, qraux.data(), nullptr, nullptr, 0);
    solve(c, 2);
    solve(c, 3);
}

void somlsq(complex epsc, double elgnd) {
    const double f04 = sp(0.4f), f02 = sp(0.2f), f0025 = sp(0.025f);
    first_set[0] = {{0.0, f02, elgnd, f02, 0.0, f04 * elgnd}, {4, 4, 2}};
    // Rho runs from elgnd to 0.6 in four steps: elgnd = 0.2 gives 0.2, 0.3, 0.4, 0.5 and 0.6.
    // somntx caps elgnd at 0.3, which keeps the step positive.
    first_set[1] = {{elgnd, (0.6 - elgnd) / 4.0, 0.0, 0.5 * elgnd, 0.0, f04 * elgnd}, {5, 4, 2}};
    first_set[2] = {{0.6, f02, 0.0, f02, 0.0, f04 * elgnd}, {5, 4, 2}};
    second_set[0] = {{0.0, f0025, elgnd, f02, 0.0, f04 * elgnd}, {5, 2, 2}};
    second_set[1] = {{elgnd, f02 * elgnd, 0.0, f04 * elgnd, 0.0, 0.5 * elgnd}, {6, 2, 3}};
    second_set[2] = {{0.6, f02 * elgnd, 0.0, f04 * elgnd, 0.0, 0.5 * elgnd}, {8, 2, 3}};
    // Only these region limits move with the ground. They match the sample layouts: the second
    // region's heights end at 3 * 0.5 * elgnd.
    gregon.reg_rho_min[1] = elgnd;
    gregon.reg_zz_min[0] = elgnd;
    gregon.reg_zz_max[1] = 1.5 * elgnd;
    ptfit.fit_iqax = 0;
    const bool print = prntcm.print_switch != 0;
    if (print) {
        write_line(kListing, " SOMMERFELD GROUND L.S. APPROX:");
        write_line(kListing, "");
        write(kListing, "(' EPSC=',1P2E12.5)", epsc);
    }
    double seconds = 0.0;
    for (int ir = 1; ir <= 3; ++ir) {
        const sample_set& a = first_set[ir - 1];
        const sample_set& b = second_set[ir - 1];
        ptfit.pa = a.axis;
        ptfit.pa_count = a.count;
        ptfit.pb = b.axis;
        ptfit.pb_count = b.count;
        int ifunc = ir == 1 ? 0 : 1;
        // Drops the complex functions when the ground wave has died out at the region's first rho,
        // since their columns would be almost zero. With elgnd from somntx this can happen only in
        // region 3, where rho = 0.6 needs an imaginary part below about -30.7.
        if (std::exp(a.axis[0] * gparm.ground_k.imag()) < sp(1.0e-8f)) ifunc = 0;
        const double t0 = processor_seconds();
        rzzfit(ir, ifunc);
        seconds += processor_seconds() - t0;
        if (!print) continue;
        write(kListing, "(//,15X,'RHO:',21X,'ZZ:',22X,'ZP:')");
        const int i = ir - 1;
        write(kListing, "(' REGION',I2,':',5X,3(2F10.5,5X))", ir, gregon.reg_rho_min[i],
              gregon.reg_rho_max[i], gregon.reg_zz_min[i], gregon.reg_zz_max[i], gregon.reg_zp_min[i],
              gregon.reg_zp_max[i]);
        for (const sample_set* s : {&a, &b})
            write(kListing, "(' PTS. FIT:',3(2F10.5,I5))", s->axis[0], s->axis[1], s->count[0], s->axis[2],
                  s->axis[3], s->count[1], s->axis[4], s->axis[5], s->count[2]);
        write_line(kListing, "");
        write(kListing, "(' NO. FUNCTIONS:',2I4)", cofit.nfun1[i], cofit.nfun2[i]);
        write(kListing, "(' RMS RESIDUALS:',5E11.3)", ptfit.rms_max[0], ptfit.rms_max[1], ptfit.rms_max[2],
              ptfit.rms_max[3], ptfit.rms_max[4]);
    }
    if (print) {
        write_line(kListing, "");
        write(kListing, "(' FIELD EVALUATION TIME IN SOMLSQ',F8.3,' SECONDS')", seconds);
    }
}

// Expects ireg from 1 to 3. It overwrites the basis values in fparm, and sets nfcx first so that
// fnfit forms the complex functions only if this region's fit used them.
GroundField fitx(double rho, double zup, double zlo, int ireg) {
    const int r = ireg - 1;
    fparm.nfcx = cofit.nfun2[r];
    double rq;
    complex phase;
    fnfit(rho, zup, zlo, rq, phase);
    const double gw = cofit.ground_wavelength;
    const double rw = std::sqrt(rho * rho + (zup - gw * zlo) * (zup - gw * zlo));
    const complex m = phase / rw;
    GroundField s{};
    for (int comp = 0; comp < 5; ++comp) {
        const auto& coef = cofit.coefficients[comp][r];
        complex sum = 0.0;
        for (int f = 1; f <= cofit.nfun1[r]; ++f) {
            double v = fparm.frl[f - 1];
            if (comp == 1 && without_q(f)) v *= rq;
            sum += coef[f - 1] * v;
        }
        for (int f = 1; f <= cofit.nfun2[r]; ++f) sum += coef[cofit.nfun1[r] + f - 1] * fparm.fcx[f - 1];
        s[comp] = sum;
    }
    GroundField e;
    // Components 1 and 5 were fitted with rq in every column, so it is applied once to the sum and
    // makes both vanish at rho = 0.
    e[0] = rq * m * s[0];
    e[1] = m * s[1];
    e[2] = m * s[2];
    e[3] = m * s[3];
    e[4] = rq * m * s[4];
    return e;
}

}  // namespace qir42
