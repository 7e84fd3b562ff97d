// The card reader: parsit, the two card readers and the comment block.
#include "qir42/input/card_reader.hpp"

#include <algorithm>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/field_read.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"

namespace qir42 {

namespace {

constexpr int card_columns = 80;
// Applied to a single number field. Anything beyond 40 characters is cut off silently before
// conversion, so the cut itself raises no error.
constexpr int field_limit = 40;

struct field_span {
    int first;  // 0-based column
    int last;
};

bool separator(char c) { return c == ' ' || c == ','; }

[[noreturn]] void error_end(const std::string& record) {
    write(unit_numbers::listing, "(' ***** TEXT -->  ',A80)", record);
    stop("INPUT ERROR");
}

// A decimal point is accepted only as the last character and is dropped: "12." reads as 12, while
// "1.5" and "1.2." return false. The caller turns false into the error message and the stop.
bool read_integer(std::string field, int& value) {
    if (field.size() > field_limit) field.resize(field_limit);
    const std::size_t point = field.find('.');
    if (point != std::string::npos) {
        if (point != field.size() - 1) return false;
        field.pop_back();
    }
    return read_integer_field(field, 15, value);
}

// Guarantees an explicit decimal point before conversion: "5" becomes "5." and "1E3" becomes
// "1.E3". Looking for a capital E is enough because parsit has already raised the case of the
// record.
bool read_real(std::string field, double& value) {
    if (field.size() > field_limit) field.resize(field_limit);
    if (field.find('.') == std::string::npos) {
        const std::size_t e = field.find('E');
        if (e == std::string::npos) {
            field += '.';
        } else {
            field.insert(e, 1, '.');
        }
    }
    return read_real_field(field, 20, 5, value);
}

}  // namespace

void upcase(const char* source, char* target, int length) {
    for (int k = 0; k < length; ++k) {
        // The unsigned conversion matters: where char is signed, bytes of 128 and up would be
        // negative and escape the test. The underscore (95) stays, and "a" (97) becomes "A" (65).
        const auto c = static_cast<unsigned char>(source[k]);
        target[k] = static_cast<char>(c > 95 ? c - 32 : c);
    }
}

// Fields are positional: the first intcount go to ints, the next realcount to reals, and one
// non-numeric field may follow. Fields left out at the end keep zero. A malformed card does not
// return, since error_end stops the run.
void parsit(int unit, int intcount, int realcount, int textlength, parsed_card& card) {
    card.status = 0;
    std::string raw;
    text_input* in = units().input(unit);
    card.status = in == nullptr ? -1 : in->read_record(raw);
    // Pads short records and cuts long ones, so columns past 80 are ignored and the fixed-column
    // accesses below stay in range even when nothing was read.
    raw.resize(card_columns, ' ');

    card.comment = std::string_view(raw).substr(2, 78);
    std::string record(card_columns, ' ');
    upcase(raw.data(), record.data(), card_columns);
    card.mnemonic = record.substr(0, 2);
    // The three results get their full size before the early returns, so callers can index them on
    // a comment card or at the end of the deck.
    card.text.assign(static_cast<std::size_t>(std::max(textlength, 0)), ' ');
    card.ints.assign(static_cast<std::size_t>(std::max(intcount, 0)), 0);
    card.reals.assign(static_cast<std::size_t>(std::max(realcount, 0)), 0.0);
    if (card.status < 0) return;
    // CE is folded into CM so that callers test one mnemonic. Returning here keeps free comment
    // text from being split and rejected as numbers.
    if (card.mnemonic == "CM" || card.mnemonic == "CE") {
        card.mnemonic = "CM";
        return;
    }

    // Fields of columns 3-80, up to a "!".
    const int capacity = intcount + realcount + 1;
    // Holds at most capacity spans, the extra one being for the trailing text, while count goes on
    // growing so that surplus fields are still detected below.
    std::vector<field_span> fields;
    int count = 0;
    int last_text_like = 0;  // 1-based field number, 0 none
    int col = 2;
    while (col < card_columns && record[col] != '!') {
        // A run of separators counts as one, so "1,,2" yields two fields, not three. A skipped
        // value must be written as 0.
        if (separator(record[col])) {
            ++col;
            continue;
        }
        const int first = col;
        while (col < card_columns && !separator(record[col]) && record[col] != '!') ++col;
        ++count;
        // Only the first character decides. Signs, points and digits sort at or below "9", so "-5"
        // and ".5" count as numbers, but "E5" counts as text.
        if (static_cast<unsigned char>(record[first]) > static_cast<unsigned char>('9'))
            last_text_like = count;
        if (count <= capacity) fields.push_back({first, col - 1});
    }

    int numeric = count;
    if (last_text_like > 0) {
        // Text is allowed only in the last place: "ABC 5" gives last_text_like 1 against a count
        // of 2 and is refused.
        if (last_text_like != count) {
            write(unit_numbers::listing, "(' PARSIT: INVALID ENTRY OF NON-NUMERIC DATA')");
            error_end(record);
        }
        if (count <= capacity) {
            const field_span& f = fields[static_cast<std::size_t>(count - 1)];
            const std::string value = record.substr(static_cast<std::size_t>(f.first),
                                                    static_cast<std::size_t>(f.last - f.first + 1));
            card.text = value.substr(0, card.text.size());
            card.text.resize(static_cast<std::size_t>(std::max(textlength, 0)), ' ');
        }
        numeric = count - 1;
    }
    // Past this test numeric is below capacity, so every index used in the loop has a stored span.
    // With 4 integers and 7 reals, a twelfth number stops the run.
    if (numeric > intcount + realcount) {
        write(unit_numbers::listing, "(//,' PARSIT: INPUT ERROR - TOO MANY FIELDS IN RECORD')");
        error_end(record);
    }
    for (int k = 0; k < numeric; ++k) {
        const field_span& f = fields[static_cast<std::size_t>(k)];
        const std::string value =
            record.substr(static_cast<std::size_t>(f.first), static_cast<std::size_t>(f.last - f.first + 1));
        if (k < intcount) {
            if (!read_integer(value, card.ints[static_cast<std::size_t>(k)])) {
                write(unit_numbers::listing,
                      "(//,' PARSIT: INPUT ERROR - INVALID NUMBER AT INTEGER',    ' POSITION ',I1)", k + 1);
                error_end(record);
            }
        } else if (!read_real(value, card.reals[static_cast<std::size_t>(k - intcount)])) {
            write(unit_numbers::listing,
                  "(//,' PARSIT: INPUT ERROR - INVALID NUMBER AT REAL',       ' POSITION ',I1)",
                  k - intcount + 1);
            error_end(record);
        }
    }
}

// In state 2 the comment argument is ignored and only the closing rule is written. Otherwise the
// first comment of a block also writes the opening rule.
void comout(const fixed_text<78>& comment, int& state) {
    if (state == 2) {
        write(unit_numbers::listing, "(/,22X,58('*'),//)");
        state = 0;
        return;
    }
    if (state == 0) {
        write(unit_numbers::listing, "(//,22X,58('*'),/)");
        state = 1;
    }
    // The slot number sticks at 5, so a sixth or later comment overwrites the fifth: the first
    // four and the latest are kept. The listing still receives each one.
    const int slot = std::min(ninfo.commentcount + 1, 5);
    ninfo.commentcount = slot;
    ninfo.comments[slot - 1] = comment;
    write(unit_numbers::listing, "(25X,A)", comment.str());
}

namespace {

// Reads cards until one that is not a comment; comments are written and kept.
void read_card(int unit, int intcount, int realcount, int textlength, const char* end_mnemonic,
               parsed_card& card) {
    int state = 0;
    while (true) {
        parsit(unit, intcount, realcount, textlength, card);
        // The end of the deck is presented as an ordinary card with zero fields and blank text.
        // Breaking, not returning, lets an open comment block be closed below.
        if (card.status < 0) {
            card.mnemonic = std::string(end_mnemonic).substr(0, 2);
            std::fill(card.ints.begin(), card.ints.end(), 0);
            std::fill(card.reals.begin(), card.reals.end(), 0.0);
            std::fill(card.text.begin(), card.text.end(), ' ');
            break;
        }
        if (card.mnemonic != "CM") break;
        comout(card.comment, state);
    }
    // State is still 1 only if at least one comment was written, so a card without comments before
    // it produces no frame.
    if (state == 1) {
        state = 2;
        comout(card.comment, state);
    }
}

}  // namespace

void readmn(int unit, command_card& card) {
    parsed_card p;
    // The counts 4 and 7 must match the fixed indices used below, which are not checked.
    read_card(unit, 4, 7, 40, "EN", p);
    card.mnemonic = p.mnemonic;
    card.i1 = p.ints[0];
    card.i2 = p.ints[1];
    card.i3 = p.ints[2];
    card.i4 = p.ints[3];
    card.f1 = p.reals[0];
    card.f2 = p.reals[1];
    card.f3 = p.reals[2];
    card.f4 = p.reals[3];
    card.f5 = p.reals[4];
    card.f6 = p.reals[5];
    card.f7 = p.reals[6];
    card.text = p.text;
}

void readgm(int unit, int textlength, geometry_card& card) {
    parsed_card p;
    read_card(unit, 2, 10, textlength, "GE", p);
    card.mnemonic = p.mnemonic;
    card.i1 = p.ints[0];
    card.i2 = p.ints[1];
    // Shifts from the 0-based vector to the 1-based f, whose element 0 is not set here.
    for (int k = 1; k <= 10; ++k) card.f[k] = p.reals[static_cast<std::size_t>(k - 1)];
    card.text = p.text;
}

}  // namespace qir42
