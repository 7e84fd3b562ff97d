// Column LU and substitution: see lu_column.hpp.
#include "qir42/solution/lu_column.hpp"

#include <utility>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/stop_request.hpp"

namespace qir42 {

namespace lu_detail {

void check_pivot(const char* routine, int r, double m, bool zero) {
    if (!(m < sp(1e-10f)) && !zero) return;
    write(unit_numbers::listing, "(1X,A,': PIVOT(',I3,')=',1PE16.8)", routine, r, m);
    // A zero pivot leaves no solution: stop rather than list NaN currents.
    if (zero) {
        write_line(unit_numbers::listing, " FACTR: ERROR - SINGULAR MATRIX");
        stop();
    }
}

}  // namespace lu_detail

namespace {

void transpose_in_place(int n, complex* a, int ndim) {
    for (int j = 1; j < n; ++j)
        for (int i = 0; i < j; ++i)
            std::swap(a[i + static_cast<std::ptrdiff_t>(j) * ndim],
                      a[j + static_cast<std::ptrdiff_t>(i) * ndim]);
}

}  // namespace

void factr_columns(int n, complex* a, std::int32_t* ip, int ndim) {
    if (n >= 2) transpose_in_place(n, a, ndim);
    std::vector<complex> d(n);
    auto at = [&](int i, int j) -> complex& { return a[i + static_cast<std::ptrdiff_t>(j) * ndim]; };
    for (int r = 0; r < n; ++r) {
        poll_stop_request();
        for (int k = 0; k < n; ++k) d[k] = at(k, r);
        for (int i = 0; i < r; ++i) {
            std::swap(d[i], d[ip[i] - 1]);
            const complex di = d[i];
            at(i, r) = di;
            for (int k = i + 1; k < n; ++k) d[k] -= di * at(k, i);
        }
        int p = r;
        double m = std::norm(d[r]);
        for (int k = r + 1; k < n; ++k) {
            const double mk = std::norm(d[k]);
            if (mk >= m) {
                p = k;
                m = mk;
            }
        }
        ip[r] = p + 1;
        std::swap(d[r], d[p]);
        const complex pivot = d[r];
        at(r, r) = pivot;
        lu_detail::check_pivot("FACTR", r + 1, m, pivot == complex(0.0));
        if (r + 1 < n) {
            const complex rec = 1.0 / pivot;
            for (int k = r + 1; k < n; ++k) at(k, r) = d[k] * rec;
        }
    }
}

void solve(int n, const complex* a, const std::int32_t* ip, complex* b, int ndim) {
    auto at = [&](int i, int j) { return a[i + static_cast<std::ptrdiff_t>(j) * ndim]; };
    std::vector<complex> y(n);
    for (int i = 0; i < n; ++i) {
        const int pi = ip[i] - 1;
        const complex t = b[pi];
        b[pi] = b[i];
        y[i] = t;
        for (int k = i + 1; k < n; ++k) b[k] -= at(k, i) * t;
    }
    for (int i = n - 1; i >= 0; --i) {
        complex s = y[i];
        for (int k = i + 1; k < n; ++k) s -= at(i, k) * b[k];
        b[i] = s / at(i, i);
    }
}

}  // namespace qir42
