// 1-based arrays of qir42: a vector, a column-major matrix and a 4-index array.
//
// Every variable-sized table of qir42 is one of these. An array is either absent or
// allocated with a definite number of entries, zero allowed; the two states differ
// (allocated() tells them apart). Storage comes from malloc and is never value-
// initialised: the interaction matrix alone is 900 MB by default, and touching it at
// allocation would cost as much as filling it. Entry types are therefore restricted to
// implicit-lifetime types (trivially copyable and destructible: integers, doubles,
// std::complex<double>), for which malloc'd storage holds valid objects.
//
// allocate() returns false when the byte count cannot be represented or the memory is
// not there; the module operations turn that into their listing message and a stop.
// With QIR42_CHECKED_ARRAYS (on in test builds) every access is bounds-checked and a
// fault aborts with the index and the extent, so the fuzzer and the tests see it.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace qir42 {

using complex = std::complex<double>;

// Upper bound on the bytes of one array (default: no bound). Tests and the fuzz target
// lower it so that huge card counts end with the allocation message instead of
// exhausting the machine.
std::size_t& allocation_ceiling();

// Bytes for count entries of elem bytes each, or 0 with ok = false when they cannot be
// represented or exceed the ceiling.
std::size_t array_bytes(std::int64_t count, std::size_t elem, bool& ok);

// Asks for large pages behind a large array (the in-core matrix): a few faults instead of
// one per small page as the fill first writes it, and as few to unmap when it goes.
void prefer_large_pages(void* p, std::size_t bytes);

[[noreturn]] void array_bounds_fault(const char* what, std::int64_t index, std::int64_t extent);

namespace detail {
struct free_deleter {
    void operator()(void* p) const { std::free(p); }
};

template <class T>
class storage {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "qir42 arrays hold implicit-lifetime types only");

  public:
    bool allocate(std::int64_t count) {
        release();
        if (count < 0) count = 0;
        bool ok = true;
        const std::size_t bytes = array_bytes(count, sizeof(T), ok);
        if (!ok) return false;
        if (bytes > 0) {
            void* p = std::malloc(bytes);
            if (p == nullptr) return false;
            prefer_large_pages(p, bytes);
            data_.reset(static_cast<T*>(p));
        }
        count_ = count;
        allocated_ = true;
        return true;
    }
    void release() {
        data_.reset();
        count_ = 0;
        allocated_ = false;
    }
    bool allocated() const { return allocated_; }
    std::int64_t count() const { return count_; }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }

  private:
    std::unique_ptr<T, free_deleter> data_;
    std::int64_t count_ = 0;
    bool allocated_ = false;
};
}  // namespace detail

// 1-based vector: entries 1..size().
template <class T>
class array1 {
  public:
    bool allocate(std::int64_t n) { return store_.allocate(n); }
    bool allocate_filled(std::int64_t n, const T& value) {
        if (!store_.allocate(n)) return false;
        fill(value);
        return true;
    }
    void release() { store_.release(); }
    bool allocated() const { return store_.allocated(); }
    std::int64_t size() const { return store_.count(); }
    void fill(const T& value) {
        T* p = store_.data();
        for (std::int64_t i = 0; i < store_.count(); ++i) p[i] = value;
    }

    T& operator()(std::int64_t i) { return store_.data()[offset(i)]; }
    const T& operator()(std::int64_t i) const { return store_.data()[offset(i)]; }

    T* data() { return store_.data(); }
    const T* data() const { return store_.data(); }

  private:
    std::int64_t offset(std::int64_t i) const {
#ifdef QIR42_CHECKED_ARRAYS
        if (!store_.allocated() || i < 1 || i > store_.count())
            array_bounds_fault("array1", i, store_.count());
#endif
        return i - 1;
    }
    detail::storage<T> store_;
};

// 1-based column-major matrix: entry (i, j) with 1 <= i <= rows(), 1 <= j <= cols().
template <class T>
class array2 {
  public:
    bool allocate(std::int64_t rows, std::int64_t cols) {
        rows_ = cols_ = 0;
        if (rows < 0) rows = 0;
        if (cols < 0) cols = 0;
        if (cols > 0 && rows > INT64_MAX / cols) {
            store_.release();
            return false;
        }
        if (!store_.allocate(rows * cols)) return false;
        rows_ = rows;
        cols_ = cols;
        return true;
    }
    void release() {
        store_.release();
        rows_ = cols_ = 0;
    }
    bool allocated() const { return store_.allocated(); }
    std::int64_t rows() const { return rows_; }
    std::int64_t cols() const { return cols_; }
    std::int64_t size() const { return store_.count(); }

    T& operator()(std::int64_t i, std::int64_t j) { return store_.data()[offset(i, j)]; }
    const T& operator()(std::int64_t i, std::int64_t j) const { return store_.data()[offset(i, j)]; }

    T* data() { return store_.data(); }
    const T* data() const { return store_.data(); }

  private:
    std::int64_t offset(std::int64_t i, std::int64_t j) const {
#ifdef QIR42_CHECKED_ARRAYS
        if (!store_.allocated() || i < 1 || i > rows_) array_bounds_fault("array2 row", i, rows_);
        if (j < 1 || j > cols_) array_bounds_fault("array2 column", j, cols_);
#endif
        return (i - 1) + (j - 1) * rows_;
    }
    detail::storage<T> store_;
    std::int64_t rows_ = 0;
    std::int64_t cols_ = 0;
};

// 1-based column-major array of four indices (the branch-cut index tables).
template <class T>
class array4 {
  public:
    bool allocate(std::int64_t n1, std::int64_t n2, std::int64_t n3, std::int64_t n4) {
        n_[0] = n_[1] = n_[2] = n_[3] = 0;
        const std::int64_t dims[4] = {n1 < 0 ? 0 : n1, n2 < 0 ? 0 : n2, n3 < 0 ? 0 : n3, n4 < 0 ? 0 : n4};
        std::int64_t total = 1;
        for (const std::int64_t d : dims) {
            if (d != 0 && total > INT64_MAX / d) {
                store_.release();
                return false;
            }
            total *= d;
        }
        if (!store_.allocate(total)) return false;
        for (int k = 0; k < 4; ++k) n_[k] = dims[k];
        return true;
    }
    void release() {
        store_.release();
        n_[0] = n_[1] = n_[2] = n_[3] = 0;
    }
    bool allocated() const { return store_.allocated(); }
    std::int64_t extent(int k) const { return n_[k - 1]; }
    std::int64_t size() const { return store_.count(); }

    T& operator()(std::int64_t i, std::int64_t j, std::int64_t k, std::int64_t l) {
        return store_.data()[offset(i, j, k, l)];
    }
    const T& operator()(std::int64_t i, std::int64_t j, std::int64_t k, std::int64_t l) const {
        return store_.data()[offset(i, j, k, l)];
    }
    T* data() { return store_.data(); }
    const T* data() const { return store_.data(); }

  private:
    std::int64_t offset(std::int64_t i, std::int64_t j, std::int64_t k, std::int64_t l) const {
        const std::int64_t idx[4] = {i, j, k, l};
#ifdef QIR42_CHECKED_ARRAYS
        if (!store_.allocated()) array_bounds_fault("array4", i, 0);
        for (int d = 0; d < 4; ++d)
            if (idx[d] < 1 || idx[d] > n_[d]) array_bounds_fault("array4", idx[d], n_[d]);
#endif
        return (idx[0] - 1) + n_[0] * ((idx[1] - 1) + n_[1] * ((idx[2] - 1) + n_[2] * (idx[3] - 1)));
    }
    detail::storage<T> store_;
    std::int64_t n_[4] = {0, 0, 0, 0};
};

// Fixed-size 1-based arrays for the small dimensioned members of the common blocks
// ([4, 5], [4, 5, 31] and the like): always present, zero at program start.
template <class T, int N1>
struct fixed1 {
    T v[N1]{};
    T& operator()(int i) { return v[index(i)]; }
    const T& operator()(int i) const { return v[index(i)]; }

  private:
    static int index(int i) {
#ifdef QIR42_CHECKED_ARRAYS
        if (i < 1 || i > N1) array_bounds_fault("fixed1", i, N1);
#endif
        return i - 1;
    }
};

template <class T, int N1, int N2>
struct fixed2 {
    T v[N1 * N2]{};
    T& operator()(int i, int j) { return v[index(i, j)]; }
    const T& operator()(int i, int j) const { return v[index(i, j)]; }

  private:
    static int index(int i, int j) {
#ifdef QIR42_CHECKED_ARRAYS
        if (i < 1 || i > N1) array_bounds_fault("fixed2 row", i, N1);
        if (j < 1 || j > N2) array_bounds_fault("fixed2 column", j, N2);
#endif
        return (i - 1) + (j - 1) * N1;
    }
};

template <class T, int N1, int N2, int N3>
struct fixed3 {
    T v[N1 * N2 * N3]{};
    T& operator()(int i, int j, int k) { return v[index(i, j, k)]; }
    const T& operator()(int i, int j, int k) const { return v[index(i, j, k)]; }

  private:
    static int index(int i, int j, int k) {
#ifdef QIR42_CHECKED_ARRAYS
        if (i < 1 || i > N1) array_bounds_fault("fixed3", i, N1);
        if (j < 1 || j > N2) array_bounds_fault("fixed3", j, N2);
        if (k < 1 || k > N3) array_bounds_fault("fixed3", k, N3);
#endif
        return (i - 1) + N1 * ((j - 1) + N2 * (k - 1));
    }
};

}  // namespace qir42
