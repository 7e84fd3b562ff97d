#include "solver/card_reader.hpp"

#include <climits>
#include <cstdlib>

#include "platform/c_locale.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool starts_integer(char c) { return is_digit(c) || c == '+' || c == '-'; }
bool starts_real(char c) { return starts_integer(c) || c == '.'; }
bool continues_real(char c) { return starts_real(c) || c == 'E' || c == 'e'; }

// Leading-integer conversion (optional sign, digits), saturated to the int range.
int to_int(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double to_double(const char* text) { return strtod_l(text, nullptr, platform::c_locale()); }

struct FieldLayout {
    const char* card_kind;   // "GEOMETRY" or "COMMAND"
    const char* float_tail;  // text after the column number of a float-field error
};

// Scans the integer then the real fields of `line` from its third character. Returns
// when the line ends; stops the run on a stray character inside a field.
void scan_fields(RunState& state, const std::string& line, const char* mnemonic, const FieldLayout& layout,
                 int* ints, int int_count, real* reals, int real_count) {
    const std::size_t end = line.size();
    std::size_t pos = 2;
    const char* text = line.c_str();
    auto fail = [&](const char* field_kind, const char* tail) {
        state.print(
            "\n  %s DATA CARD \"%s\" ERROR:\n  NON-NUMERICAL CHARACTER '%c' IN %s FIELD AT CHAR. %d%s\n",
            layout.card_kind, mnemonic, line[pos], field_kind, static_cast<int>(pos + 1), tail);
        state.stop(-1);
    };
    for (int field = 0; field < int_count; ++field) {
        while (pos < end && !starts_integer(line[pos])) ++pos;
        if (pos == end) return;
        ints[field] = to_int(text + pos);
        for (;; ++pos) {
            if (pos == end) return;
            const char c = line[pos];
            if (starts_integer(c)) continue;
            if (c == ' ' || c == ',') break;
            fail("INTEGER", "");
        }
        ++pos;
    }
    for (int field = 0; field < real_count; ++field) {
        while (pos < end && !starts_real(line[pos])) ++pos;
        if (pos == end) return;
        reals[field] = static_cast<real>(to_double(text + pos));
        for (;; ++pos) {
            if (pos == end) return;
            const char c = line[pos];
            if (continues_real(c)) continue;
            if (c == ' ' || c == ',') break;
            fail("FLOAT", layout.float_tail);
        }
        ++pos;
    }
}

// Reads the next line; a line too short to hold a mnemonic is a data error of the kind
// given, and XT ends the run. Copies the mnemonic.
std::string read_card_line(RunState& state, const char* card_kind, char (&mnemonic)[3]) {
    state.poll_termination();
    std::string line;
    next_card_line(line, state.deck);  // at the end of the deck the line is empty
    if (line.size() < 2) {
        state.print("\n  %s DATA CARD ERROR:\n  CARD'S MNEMONIC CODE TOO SHORT OR MISSING.", card_kind);
        state.stop(-1);
    }
    mnemonic[0] = line[0];
    mnemonic[1] = line[1];
    mnemonic[2] = '\0';
    if (line[0] == 'X' && line[1] == 'T') exit_after_xt(state, "readgm()");
    return line;
}

}  // namespace

void exit_after_xt(RunState& state, const char* where) {
    std::fprintf(stderr, "\nqir2c: Exiting after an \"XT\" command in %s\n", where);
    state.print("\n\n  qir2c: Exiting after an \"XT\" command in %s", where);
    state.stop(0);
}

GeometryCard readgm(RunState& state) {
    GeometryCard card;
    const std::string line = read_card_line(state, "GEOMETRY", card.mnemonic);
    int ints[2] = {0, 0};
    scan_fields(state, line, card.mnemonic, {"GEOMETRY", "."}, ints, 2, card.f.data(), 7);
    card.i1 = ints[0];
    card.i2 = ints[1];
    return card;
}

CommandCard read_command_card(RunState& state) {
    CommandCard card;
    const std::string line = read_card_line(state, "COMMAND", card.mnemonic);
    scan_fields(state, line, card.mnemonic, {"COMMAND", ""}, card.i.data(), 4, card.f.data(), 6);
    return card;
}

}  // namespace qir2c::QIR2C_BUILD
