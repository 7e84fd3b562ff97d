// Complex Householder QR on level-1 BLAS: see complex_qr.hpp.
#include "qir42/numerics/complex_qr.hpp"

#include <cmath>

#include "qir42/numerics/blas_library.hpp"

namespace qir42 {
namespace {

double norm2(int n, const complex* v) { return blas().dznrm2(n, v, 1); }

// Conjugates the first vector, so the reflector must be passed as a.
complex dotc(int n, const complex* a, const complex* b) {
    complex r;
    blas().zdotc_sub(n, a, 1, b, 1, &r);
    return r;
}

void axpy(int n, complex t, const complex* a, complex* b) { blas().zaxpy(n, &t, a, 1, b, 1); }

// Applies the reflector of column j to v(j..n).
void reflect(complex* x, int ldx, int n, int j, const complex* qraux, complex* v) {
    // A zero marks a column that was not reflected; this also avoids dividing by it.
    if (qraux[j - 1] == complex(0.0)) return;
    complex* xj = x + (j - 1) + static_cast<long>(j - 1) * ldx;
    // The diagonal place holds an element of R, while the reflector's leading element is kept in
    // qraux. It is swapped in for the product and restored afterwards, so x is written for a
    // moment and cannot be shared by concurrent calls.
    const complex keep = *xj;
    *xj = qraux[j - 1];
    const complex t = -dotc(n - j + 1, xj, v + j - 1) / *xj;
    axpy(n - j + 1, t, xj, v + j - 1);
    *xj = keep;
}

}  // namespace

void cqrdc(complex* x, int ldx, int n, int p, complex* qraux, int* /*jpvt*/, complex* /*work*/, int /*job*/) {
    const int lup = std::min(n, p);
    for (int l = 1; l <= lup; ++l) {
        qraux[l - 1] = 0.0;
        // The last row has nothing below the diagonal to eliminate.
        if (l == n) break;
        complex* xl = x + (l - 1) + static_cast<long>(l - 1) * ldx;
        double nrm = norm2(n - l + 1, xl);
        if (nrm == 0.0) continue;
        complex nrmxl = nrm;
        // Giving the norm the phase of the diagonal element makes the scaled element real and not
        // negative, so adding 1 cannot cancel. Column (3, 4) has norm 5, becomes (0.6, 0.8), then
        // the reflector (1.6, 0.8), and leaves -5 on the diagonal.
        if (std::abs(xl->real()) + std::abs(xl->imag()) != 0.0) nrmxl = nrm * (*xl / std::abs(*xl));
        const complex scale = 1.0 / nrmxl;
        blas().zscal(n - l + 1, &scale, xl, 1);
        *xl = 1.0 + *xl;
        for (int j = l + 1; j <= p; ++j) {
            complex* xj = x + (l - 1) + static_cast<long>(j - 1) * ldx;
            const complex t = -dotc(n - l + 1, xl, xj) / *xl;
            axpy(n - l + 1, t, xl, xj);
        }
        // Saved only after the later columns are updated, since they need the reflector's leading
        // element in place.
        qraux[l - 1] = *xl;
        *xl = -nrmxl;
    }
}

void cqrsl(complex* x, int ldx, int n, int k, const complex* qraux, const complex* y, complex* qy,
           complex* qty, complex* b, complex* rsd, complex* /*xb*/, int job, int& info) {
    info = 0;
    const bool cqy = job / 10000 != 0;
    // Any nonzero digit below the ten thousands asks for qty, because b and rsd are both derived
    // from it.
    const bool cqty = job % 10000 != 0;
    const bool cb = (job % 1000) / 100 != 0;
    const bool cr = (job % 100) / 10 != 0;
    const int ju = std::min(k, n - 1);
    if (cqy) {
        blas().zcopy(n, y, 1, qy, 1);
        // Q applies the reflectors from last to first; its conjugate transpose below takes them
        // from first to last.
        for (int j = ju; j >= 1; --j) reflect(x, ldx, n, j, qraux, qy);
    }
    if (!cqty) return;
    blas().zcopy(n, y, 1, qty, 1);
    for (int j = 1; j <= ju; ++j) reflect(x, ldx, n, j, qraux, qty);
    if (cb) blas().zcopy(k, qty, 1, b, 1);
    if (cr) {
        for (int i = 0; i < k; ++i) rsd[i] = 0.0;
        for (int i = k; i < n; ++i) rsd[i] = qty[i];
    }
    if (cb) {
        for (int j = k; j >= 1; --j) {
            const complex d = x[(j - 1) + static_cast<long>(j - 1) * ldx];
            if (d == complex(0.0)) {
                // A zero diagonal of R stops the solve: b is then only partly solved and rsd has
                // not been transformed back.
                info = j;
                return;
            }
            b[j - 1] /= d;
            if (j != 1) axpy(j - 1, -b[j - 1], x + static_cast<long>(j - 1) * ldx, b);
        }
    }
    if (cr)
        for (int j = ju; j >= 1; --j) reflect(x, ldx, n, j, qraux, rsd);
}

}  // namespace qir42
