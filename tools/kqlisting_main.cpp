// Test driver of the listing parsers:
//   kqlisting FILE [--external] [--summary]
// Parses FILE as an in-process listing (or, with --external, as a qir42 listing) and
// prints what was read, one line per item: per frequency its feedpoints, then every
// pattern with its number of points and maximum gain, the efficiency, the average gain
// and the run time. With --summary it prints the output window's run summary block of
// the listing instead (reference impedance 50 ohms, the local time of now).
#include <algorithm>
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/c_locale.hpp"
#include "platform/local_time.hpp"
#include "platform/regular_file.hpp"
#include "results/qir4_context.hpp"
#include "results/run_information.hpp"
#include "results/run_summary.hpp"

namespace {

// Far beyond the listing of any sweep the solver accepts.
constexpr std::size_t kMaxListingBytes = std::size_t{1} << 30;

int usage() {
    std::fprintf(stderr, "usage: kqlisting FILE [--external] [--summary]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Take the user's locale as the application does once Qt has started: what is read
    // and printed below must come out the same under a comma-decimal one.
    std::setlocale(LC_ALL, "");
    const char* path = nullptr;
    bool external = false;
    bool summary = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--external") == 0) {
            external = true;
        } else if (std::strcmp(argv[i], "--summary") == 0) {
            summary = true;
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

    if (summary) {
        context->setRunInfo(std::make_shared<kalvor::RunInformation>());
        const std::int64_t engine = external ? kalvor::OutputContext::kExternalEngine : 0;
        std::fputs(kalvor::runSummary(*context, engine, 50.0, platform::localTimeNow()).text.c_str(), stdout);
        return 0;
    }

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
