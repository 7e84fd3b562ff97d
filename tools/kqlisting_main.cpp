// Test driver of the listing parsers:
//   kqlisting FILE [--external]
// Parses FILE as an in-process listing (or, with --external, as a qir42 listing) and
// prints what was read, one line per item: per frequency its feedpoints, then every
// pattern with its number of points and maximum gain, the efficiency, the average gain
// and the run time.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/c_locale.hpp"
#include "platform/regular_file.hpp"
#include "results/qir4_context.hpp"

namespace {

// Far beyond the listing of any sweep the solver accepts.
constexpr std::size_t kMaxListingBytes = std::size_t{1} << 30;

int usage() {
    std::fprintf(stderr, "usage: kqlisting FILE [--external]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = nullptr;
    bool external = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--external") == 0) {
            external = true;
        } else if (path == nullptr && argv[i][0] != '-') {
            path = argv[i];
        } else {
            return usage();
        }
    }
    if (path == nullptr) return usage();
    {
        // Only a regular file of bounded size: a directory reads nothing, and a device such
        // as /dev/zero would be read for ever.
        std::string why;
        if (!platform::isReadableRegularFile(path, kMaxListingBytes, why)) {
            std::fprintf(stderr, "kqlisting: cannot open %s: %s\n", path, why.c_str());
            return 1;
        }
    }
    platform::ScopedCLocale cLocale;
    const kalvor::GeometryOptions options;
    std::unique_ptr<kalvor::OutputContext> context =
        external ? std::unique_ptr<kalvor::OutputContext>(kalvor::QIR4Context::create(
                       path, "", path, path, {}, options, kalvor::OutputContext::kExternalEngine))
                 : kalvor::OutputContext::create(path, "", path, path, {}, options);

    const auto& frequencies = context->frequencies();
    const auto& tables = context->arrayOfFeedpoints();
    const std::size_t rows = std::max(frequencies.size(), tables.size());
    for (std::size_t i = 0; i < rows; ++i) {
        if (i < frequencies.size()) std::printf("frequency %.6g MHz\n", frequencies[i]);
        if (i >= tables.size()) continue;
        for (const kalvor::Feedpoint& f : *tables[i]) {
            const kalvor::FeedpointInfo* w = f.info();
            std::printf("feedpoint tag %" PRId64 " segment %" PRId64 " R %.6g X %.6g\n", w->tag, w->segment,
                        w->zr, w->zi);
        }
    }
    for (const auto& pattern : context->radiationPatterns()) {
        std::printf("pattern %.6g MHz points %zu max gain %.2f dBi\n", pattern->frequency(), pattern->count(),
                    pattern->maxDBt());
    }
    std::printf("efficiency %.2f %%\n", context->efficiency());
    std::printf("average gain %.6g\n", context->averageGain());
    std::printf("run time %.3f s\n", context->elapsedTime());
    return 0;
}
