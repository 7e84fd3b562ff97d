// Splitting geometry and command cards into fields, and the data errors of bad fields.
#include "solver/card_reader.hpp"

#include "solver_test_support.hpp"

namespace solver_test {
namespace {

// Feeds one-line decks to the two card readers and checks either the fields they return or the
// error text they write before stopping. Each table row becomes its own test: StateRun holds the
// deck line and the listing, and its run() reports whether the reader returned or ended the run,
// and with which status. Fields count by their order of occurrence rather than by column, so the
// rows vary separators, signs and stray text around the same few values.
struct GeometryFieldCase {
    // Becomes the suffix of the test name, so it has to be unique within the table and limited to
    // letters, digits and underscores.
    const char* what;
    const char* line;
    const char* mnemonic;
    int i1, i2;
    // Reals that a row leaves out are zero, which is also what the reader must give for fields
    // missing from the card.
    std::array<double, 7> f;
};

// googletest finds this overload through the parameter's namespace and prints the card on failure;
// without it the struct would be shown as raw bytes.
void PrintTo(const GeometryFieldCase& c, std::ostream* os) { *os << c.line; }

class GeometryFields : public testing::TestWithParam<GeometryFieldCase> {};

TEST_P(GeometryFields, AreReadByOccurrence) {
    const GeometryFieldCase& c = GetParam();
    StateRun run(std::string(c.line) + "\n");
    GeometryCard card;
    // The card leaves the lambda by reference because run() returns only a status. A reader that
    // stopped would leave the card unfilled, hence the assertion before its fields are compared.
    ASSERT_EQ(run.run([&](RunState& s) { card = readgm(s); }), StateRun::kReturned) << run.listing();
    EXPECT_STREQ(card.mnemonic, c.mnemonic);
    EXPECT_EQ(card.i1, c.i1);
    EXPECT_EQ(card.i2, c.i2);
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_DOUBLE_EQ(static_cast<double>(card.f[k]), c.f[k]) << "f" << k + 1;
}

// A run of separators counts as one, so "1,,,4" gives i1 = 1 and i2 = 4 with no empty fields
// between. Text before a number is skipped, tabs included, as in "tag=7 \tns=3". An integer too
// large for int is clamped, here to 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Reader, GeometryFields,
    testing::Values(
        GeometryFieldCase{"lower_case", "gw 1 4 0 0 0 0 0 1 .001", "GW", 1, 4, {0, 0, 0, 0, 0, 1, 0.001}},
        GeometryFieldCase{"commas", "GW,1,,,4, 0,0 0,0,0,1,0.001", "GW", 1, 4, {0, 0, 0, 0, 0, 1, 0.001}},
        GeometryFieldCase{"bare_mnemonic", "GE", "GE", 0, 0, {}},
        GeometryFieldCase{"trailing_blanks", "GE   ", "GE", 0, 0, {}},
        GeometryFieldCase{
            "extra_fields_ignored", "GW 1 4 0 0 0 0 0 1 0.001 99 98", "GW", 1, 4, {0, 0, 0, 0, 0, 1, 0.001}},
        GeometryFieldCase{"exponent", "GW 1 4 0 0 0 0 0 1 1E-3", "GW", 1, 4, {0, 0, 0, 0, 0, 1, 0.001}},
        GeometryFieldCase{
            "stray_text_before_numbers", "GW tag=7 \tns=3 x=2.5", "GW", 7, 3, {2.5, 0, 0, 0, 0, 0, 0}},
        GeometryFieldCase{"signs", "GM -1 +2 -90 +1.5e1", "GM", -1, 2, {-90, 15, 0, 0, 0, 0, 0}},
        GeometryFieldCase{"huge_integer_saturates", "GW 99999999999 1", "GW", 2147483647, 1, {}},
        GeometryFieldCase{"few_fields", "GS 0 0 2", "GS", 0, 0, {2, 0, 0, 0, 0, 0, 0}}),
    [](const testing::TestParamInfo<GeometryFieldCase>& info) { return std::string(info.param.what); });

struct FieldErrorCase {
    const char* what;
    // Chooses the reader: read_command_card when true, readgm when false.
    bool command;
    const char* line;
    const char* message;  // the listing ends with it
};

void PrintTo(const FieldErrorCase& c, std::ostream* os) { *os << c.line; }

class FieldErrors : public testing::TestWithParam<FieldErrorCase> {};

TEST_P(FieldErrors, WriteTheMessageAndStop) {
    const FieldErrorCase& c = GetParam();
    StateRun run(std::string(c.line) + "\n");
    const int status = run.run([&](RunState& s) {
        if (c.command) {
            read_command_card(s);
        } else {
            readgm(s);
        }
    });
    EXPECT_EQ(status, -1);
    // The whole listing is compared, so the message must be the reader's only output, down to its
    // punctuation and line ends.
    EXPECT_EQ(run.listing(), c.message);
}

// Positions count from 1 and include the mnemonic: in "GW 1 4.5" the dot is character 7. A tab
// right after a digit is an error, unlike one that follows a blank. An empty line stands for the
// end of the deck and gives the same message as a one-letter mnemonic.
INSTANTIATE_TEST_SUITE_P(
    Reader, FieldErrors,
    testing::Values(
        FieldErrorCase{"dot_in_integer", false, "GW 1 4.5",
                       "\n  GEOMETRY DATA CARD \"GW\" ERROR:\n  NON-NUMERICAL CHARACTER '.' IN INTEGER FIELD "
                       "AT CHAR. 7\n"},
        FieldErrorCase{"d_exponent", false, "GW 1 4 0 0 0 0 0 1 1D-3",
                       "\n  GEOMETRY DATA CARD \"GW\" ERROR:\n  NON-NUMERICAL CHARACTER 'D' IN FLOAT FIELD "
                       "AT CHAR. 21.\n"},
        FieldErrorCase{"tab_after_number", false, "GW 1\t4",
                       "\n  GEOMETRY DATA CARD \"GW\" ERROR:\n  NON-NUMERICAL CHARACTER '\t' IN INTEGER "
                       "FIELD AT CHAR. 5\n"},
        FieldErrorCase{"too_short", false, "G",
                       "\n  GEOMETRY DATA CARD ERROR:\n  CARD'S MNEMONIC CODE TOO SHORT OR MISSING."},
        FieldErrorCase{"end_of_deck", false, "",
                       "\n  GEOMETRY DATA CARD ERROR:\n  CARD'S MNEMONIC CODE TOO SHORT OR MISSING."},
        FieldErrorCase{"letter_in_command_integer", true, "EX 0 1x",
                       "\n  COMMAND DATA CARD \"EX\" ERROR:\n  NON-NUMERICAL CHARACTER 'x' IN INTEGER FIELD "
                       "AT CHAR. 7\n"},
        FieldErrorCase{"letter_in_command_real", true, "FR 0 1 0 0 14.2MHz",
                       "\n  COMMAND DATA CARD \"FR\" ERROR:\n  NON-NUMERICAL CHARACTER 'M' IN FLOAT FIELD AT "
                       "CHAR. 16\n"},
        FieldErrorCase{"command_end_of_deck", true, "",
                       "\n  COMMAND DATA CARD ERROR:\n  CARD'S MNEMONIC CODE TOO SHORT OR MISSING."}),
    [](const testing::TestParamInfo<FieldErrorCase>& info) { return std::string(info.param.what); });

TEST(CommandFields, ReadFourIntegersAndSixReals) {
    // The card has eleven numbers: four integers, six reals and a surplus 99, which must not
    // displace the sixth real, 0.
    StateRun run("RP 0 37 73 1001 0 0 5 5 0 0 99\n");
    CommandCard card;
    ASSERT_EQ(run.run([&](RunState& s) { card = read_command_card(s); }), StateRun::kReturned);
    EXPECT_STREQ(card.mnemonic, "RP");
    EXPECT_EQ(card.i, (std::array<int, 4>{0, 37, 73, 1001}));
    EXPECT_EQ(static_cast<double>(card.f[2]), 5.0);
    EXPECT_EQ(static_cast<double>(card.f[3]), 5.0);
    EXPECT_EQ(static_cast<double>(card.f[5]), 0.0);
}

// XT stops the run from inside the reader with status 0, whereas a data error gives -1. The text
// is the same for both readers.
TEST(ExitAfterXt, EndsTheRunNormallyFromEitherReader) {
    for (const bool command : {false, true}) {
        StateRun run("XT\n");
        const int status = run.run([&](RunState& s) {
            if (command) {
                read_command_card(s);
            } else {
                readgm(s);
            }
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(run.listing(), "\n\n  qir2c: Exiting after an \"XT\" command in readgm()");
    }
}

}  // namespace
}  // namespace solver_test
