#pragma once
// The model half of the kq test driver: compile a KQ file with the real model library,
// run model() once, write its card deck (--deck OUT), and with --run hand the deck to
// the in-process solver and print the feedpoints its listing reports. Header-only so the
// driver needs no library of its own; the listing is read by the results parser.
//
// Exit statuses: 0 done, 1 compile errors, 2 run-time errors (no deck for the engine),
// 4 the solver ended with a non-zero status.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_model_run.hpp"
#include "model/application_context.hpp"
#include "model/auxiliary_wire.hpp"
#include "results/output_context.hpp"
#include "solver/solver_entry.hpp"

namespace kq::driver {

struct DeckRequest {
    std::string deckPath;  // empty: a private scratch file (with --run)
    bool run = false;
};

inline std::vector<kalvor::Exception> resultRecords(const RuntimeStack& stack) {
    std::vector<kalvor::Exception> out;
    for (const auto& e : stack.exceptions()) {
        if (e) out.push_back(*e);
    }
    return out;
}

inline void printFeedpoints(const kalvor::OutputContext& listing) {
    std::size_t printed = 0;
    for (const auto& perFrequency : listing.arrayOfFeedpoints()) {
        if (!perFrequency) continue;
        for (const kalvor::Feedpoint& f : *perFrequency) {
            const kalvor::FeedpointInfo& w = *f.info();
            std::printf("feedpoint tag %ld segment %ld at %.6g MHz: Z = %.6g %+.6g j ohm\n",
                        static_cast<long>(w.tag), static_cast<long>(w.segment), w.frequency, w.zr, w.zi);
            ++printed;
        }
    }
    if (printed == 0) std::printf("no feedpoints in the listing\n");
}

inline int runDeckRequest(const std::string& sourcePath, const std::string& text,
                          const DeckRequest& request) {
    headless::ModelRun run(text, sourcePath, /*echoLog=*/true);
    if (!run.compiled) {
        for (const std::string& e : run.compileErrors()) std::fprintf(stderr, "error: %s\n", e.c_str());
        return 1;
    }
    run.runModel();
    std::filesystem::path scratch;
    std::string deckPath = request.deckPath;
    if (deckPath.empty()) {
        char pattern[] = "/tmp/kq-run-XXXXXX";  // a private directory, not a guessable name
        if (mkdtemp(pattern) == nullptr) {
            std::fprintf(stderr, "kq: cannot make a scratch directory\n");
            return 3;
        }
        scratch = pattern;
        deckPath = (scratch / "model.deck").string();
    }
    int status = 0;
    if (run.stack->errorCount() == 0) {
        run.writeDeck(deckPath, DeckOptions::fromApplication());
    }
    const auto errors = run.stack->errors();
    for (const std::string& e : errors) std::fprintf(stderr, "runtime error: %s\n", e.c_str());
    if (!errors.empty()) {
        status = 2;
    } else if (request.run) {
        const std::string listingPath = deckPath + ".listing";
        const int solver = run.system->useQuadPrecision()
                               ? qir2c::ext::solver_run(deckPath.c_str(), listingPath.c_str(), 4)
                               : qir2c::dbl::solver_run(deckPath.c_str(), listingPath.c_str(), 4);
        if (solver != 0) {
            std::fprintf(stderr, "Engine returned error code: %d\n", solver);
            status = 4;
        } else {
            const auto listing = kalvor::OutputContext::create(run.system->modelName(), deckPath, listingPath,
                                                               sourcePath, resultRecords(*run.stack), {});
            printFeedpoints(*listing);
        }
    }
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
    return status;
}

}  // namespace kq::driver
