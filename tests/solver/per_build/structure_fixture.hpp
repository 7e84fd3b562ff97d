#pragma once
// A structure read from geometry cards through the geometry section (connection analysis
// included), for tests of the numerics. Decks are written at 299.7925 MHz so that metres
// are wavelengths and no scaling is needed.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "solver/geometry_section.hpp"
#include "solver/run_state.hpp"
#include "solver/shared/solver_exit.hpp"

namespace qir2c::QIR2C_BUILD::testing {

inline std::string read_all(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f) != nullptr) text += buf;
    return text;
}

struct Structure {
    std::unique_ptr<RunState> state = std::make_unique<RunState>();
    std::string listing_path;  // the listing survives a stop, which closes it

    // cards: geometry cards through GE, one per line.
    explicit Structure(const std::string& cards) {
        std::FILE* deck = std::tmpfile();
        std::fputs(cards.c_str(), deck);
        std::rewind(deck);
        state->deck.attach(deck);
        open_listing();
        run_geometry_section(*state);
    }
    ~Structure() {
        state.reset();
        if (!listing_path.empty()) std::remove(listing_path.c_str());
    }
    Structure(const Structure&) = delete;
    Structure& operator=(const Structure&) = delete;
    GeometryStore& geometry() { return state->geometry; }
    // Listing text so far (also after a stop has closed the listing).
    std::string text() const {
        if (state->listing) std::fflush(state->listing.get());
        std::FILE* f = std::fopen(listing_path.c_str(), "r");
        if (f == nullptr) return {};
        std::string t = read_all(f);
        std::fclose(f);
        return t;
    }
    // Starts a fresh listing (drops what the geometry section wrote).
    void open_listing() {
        state->listing.reset();
        if (listing_path.empty()) {
            char name[] = "/tmp/kalvor_listing_XXXXXX";
            const int fd = mkstemp(name);
            if (fd >= 0) close(fd);
            listing_path = name;
        }
        state->listing.reset(std::fopen(listing_path.c_str(), "w"));
    }
};

// Runs fn and returns the status it stopped the run with, or 1 when it returned normally.
template <class Fn>
int stop_status(Fn&& fn) {
    try {
        fn();
    } catch (const RunUnwind& u) {
        return u.status;
    }
    return 1;
}

}  // namespace qir2c::QIR2C_BUILD::testing
