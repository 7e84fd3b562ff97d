// OpenBLAS loaded on first use: see blas_library.hpp.
#include "qir42/numerics/blas_library.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "qir42/common/stop.hpp"

namespace qir42 {
namespace {

constexpr const char* kLibrary = "libopenblas.so.0";

[[noreturn]] void cannot_load(const std::string& what) {
    const char* reason = dlerror();
    throw failed_run("qir42: cannot load the BLAS library " + std::string(kLibrary) + " (" + what +
                     (reason != nullptr ? std::string("): ") + reason : std::string(")")));
}

template <typename F>
F routine(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) cannot_load(std::string("no ") + name);
    return reinterpret_cast<F>(symbol);
}

blas_routines load() {
    // Read by the library as it loads: one thread, so that it starts no helpers.
    setenv("OPENBLAS_NUM_THREADS", "1", 1);
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) cannot_load("not found");
    using set_threads = void (*)(int);
    // Set as well in case the library was already in the process, loaded by someone else.
    routine<set_threads>(library, "openblas_set_num_threads")(1);
    return {routine<decltype(&cblas_dznrm2)>(library, "cblas_dznrm2"),
            routine<decltype(&cblas_zdotc_sub)>(library, "cblas_zdotc_sub"),
            routine<decltype(&cblas_zaxpy)>(library, "cblas_zaxpy"),
            routine<decltype(&cblas_zscal)>(library, "cblas_zscal"),
            routine<decltype(&cblas_zcopy)>(library, "cblas_zcopy")};
}

}  // namespace

const blas_routines& blas() {
    static const blas_routines routines = load();
    return routines;
}

}  // namespace qir42
