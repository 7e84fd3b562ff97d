// The structure loop of a run: banner, comment cards, geometry section and command
// section, once per structure of the deck (NX starts the next one).
#include <cstdio>

#include "solver/card_reader.hpp"
#include "solver/command_section.hpp"
#include "solver/geometry_section.hpp"
#include "solver/run_driver.hpp"
#include "solver/shared/solver_exit.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// A comment block not closed by CE ends the run with this status.
constexpr int kCommentLabelStatus = -4;

void write_banner(RunState& state) {
    state.print("\n\n\n");
    state.print("%29s______________________________________________\n", "");
    state.print("%28s|%46s|\n", "", "");
    state.print("%28s|%-46s|\n", "", "       QIR-2 MOMENT-METHOD ANTENNA SOLVER");
    state.print("%28s|%-46s|\n", "", "        qir2c solver   (double precision)");
    state.print("%28s|______________________________________________|\n", "");
}

// Reads a comment-stage line; the end of the deck here ends the run as a read error.
std::string read_comment_line(RunState& state) {
    state.poll_termination();
    std::string line;
    const int status = next_card_line(line, state.deck);
    if (status != 0 && line.empty()) solver_exit(kExitReadError);
    return line;
}

bool has_mnemonic(const std::string& line, const char* name) {
    return line.size() >= 2 && line[0] == name[0] && line[1] == name[1];
}

// CM cards followed by one CE card; any other first card is handed back to the
// geometry section.
void read_comments(RunState& state) {
    std::string line = read_comment_line(state);
    if (has_mnemonic(line, "XT")) exit_after_xt(state, "main()");
    if (!has_mnemonic(line, "CM") && !has_mnemonic(line, "CE")) {
        state.deck.push_back(line);
        return;
    }
    state.print("\n\n\n                               ---------------- COMMENTS ----------------\n");
    for (;;) {
        state.print("                              %s\n", line.size() > 2 ? line.c_str() + 2 : "");
        if (!has_mnemonic(line, "CM")) break;
        line = read_comment_line(state);
    }
    if (!has_mnemonic(line, "CE")) {
        state.print("\n\n  ERROR: INCORRECT LABEL FOR A COMMENT CARD");
        std::fprintf(stderr, "qir2c: incorrect label for a comment card - aborting\n");
        state.stop(kCommentLabelStatus);
    }
}

}  // namespace

void solver_main(RunState& state) {
    state.start_time = std::chrono::steady_clock::now();
    for (;;) {
        write_banner(state);
        read_comments(state);
        state.release_structure();
        state.section = GeometrySection{};
        run_geometry_section(state);
        run_command_section(state);  // returns after NX
    }
}

}  // namespace qir2c::QIR2C_BUILD
