// Column LU and substitution: see lu_column.hpp.
#include "qir42/solution/lu_column.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dispatch.hpp"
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

constexpr int kBackRows = 32;            // rows per block of the back substitution
constexpr int kSharedBackOrder = 512;    // from this order the pool copies the blocks
constexpr int kCopyParts = 4;            // items of a block's copy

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
    // Back substitution by blocks of rows from the bottom, each block's U rows first copied
    // into rows of their own: walked where they stand, the rows of the column-major factors
    // step a whole column at a time and every term misses the caches. For a large matrix the
    // pool copies the next block while the calling thread substitutes in this one.
    std::vector<complex> rows(static_cast<std::size_t>(kBackRows) * n), next(rows.size());
    const auto copy = [&](int i0, int i1, int k0, int k1, std::vector<complex>& to) {
        for (int k = std::max(k0, i0 + 1); k < k1; ++k)
            for (int r = i0; r < std::min(i1, k); ++r) to[static_cast<std::size_t>(r - i0) * n + k] = at(r, k);
    };
    const auto substitute = [&](int i0, int i1) {
        for (int i = i1 - 1; i >= i0; --i) {
            const complex* row = rows.data() + static_cast<std::size_t>(i - i0) * n;
            complex s = y[i];
            for (int k = i + 1; k < n; ++k) s -= row[k] * b[k];
            b[i] = s / at(i, i);
        }
    };
    const bool shared = n >= kSharedBackOrder;
    int i1 = n, i0 = std::max(0, n - kBackRows);
    copy(i0, i1, 0, n, rows);
    while (i1 > 0) {
        const int h1 = i0, h0 = std::max(0, i0 - kBackRows);  // the block after this one
        if (!shared || h1 == 0) {
            substitute(i0, i1);
            if (h1 > 0) copy(h0, h1, 0, n, next);
        } else {
            const int parts = kCopyParts;
            const int span = (n + parts - 1) / parts;
            platform::parallel_for(1 + static_cast<std::size_t>(parts), [&](std::size_t item) {
                if (item == 0) {
                    substitute(i0, i1);
                    return;
                }
                const int k0 = static_cast<int>(item - 1) * span;
                copy(h0, h1, k0, std::min(n, k0 + span), next);
            });
        }
        rows.swap(next);
        i1 = h1;
        i0 = h0;
    }
}

}  // namespace qir42
