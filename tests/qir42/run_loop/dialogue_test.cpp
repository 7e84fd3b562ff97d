// The start-up dialogue of the qir42 executable through a pipe: names, failed attempts,
// blank names, the end of the input and a listing named like the deck.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "executable_run.hpp"

namespace qir42::testing {
namespace {

// Drives the start-up dialogue by piping whole scripts of replies into the executable and
// comparing what it prints and which files it leaves. The first lines of a script answer the input
// prompt until a deck opens, and the following ones answer the output prompt. A refused name uses
// up one line and brings the same prompt again, so counting prompts counts attempts. Piped replies
// are not echoed, so no line break follows a prompt in the captured text.
const std::string kInputPrompt = " ENTER DATA INPUT FILENAME >";
const std::string kOutputPrompt = " ENTER DATA OUTPUT FILENAME >";

int occurrences(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

std::string repeated(const std::string& line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += line;
    return s;
}

TEST(Dialogue, TwoNamesRunTheDeckAndShowTheProgressLines) {
    executable_dir dir;
    dir.put("dipole.deck", dipole_deck());
    const process_result r = dir.run("dipole.deck\ndipole.lst\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The names are padded with blanks to 60 characters: 11 + 49 for the deck and 10 + 50 for the
    // listing. The first line break here only ends the line of the prompts.
    EXPECT_EQ(r.out, kInputPrompt + kOutputPrompt +
                         "\n\n QIR-4.2 RUN IN PROGRESS\n\n  INPUT FILE: dipole.deck" + std::string(49, ' ') +
                         "\n  OUTPUT FILE: dipole.lst" + std::string(50, ' ') + "\n");
    EXPECT_NE(dir.get("dipole.lst").find(" RUN TIME ="), std::string::npos);
}

TEST(Dialogue, TwentyBadNamesThenAGoodOneStillOpens) {
    executable_dir dir;
    dir.put("dipole.deck", dipole_deck());
    const process_result r = dir.run(repeated("missing.deck\n", 20) + "dipole.deck\ndipole.lst\n");
    EXPECT_EQ(r.status, 0);
    // 20 refusals and the good name make 21 prompts, the most that the dialogue allows.
    EXPECT_EQ(occurrences(r.out, kInputPrompt), 21);
    EXPECT_EQ(r.out.find("GETIOF"), std::string::npos);
    EXPECT_TRUE(dir.exists("dipole.lst"));
}

TEST(Dialogue, TwentyOneBadNamesEndWithTheMessageAndNoListing) {
    executable_dir dir;
    const process_result r = dir.run(repeated("missing.deck\n", 21) + "dipole.lst\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(occurrences(r.out, kInputPrompt), 21);
    EXPECT_EQ(occurrences(r.out, kOutputPrompt), 0);
    // The message continues the line that the last prompt left open.
    EXPECT_NE(r.out.find(kInputPrompt + " GETIOF: ERROR - UNABLE TO OPEN FILE missing.deck" +
                         std::string(68, ' ') + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(dir.exists("dipole.lst"));
}

TEST(Dialogue, BlankNamesReadTheDeckFromInputAndListOnOutput) {
    executable_dir dir;
    // The two empty lines answer both prompts, and the deck then follows on the same stream.
    const process_result r = dir.run("\n\n" + dipole_deck());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
    EXPECT_NE(r.out.find(" RUN TIME ="), std::string::npos);
}

TEST(Dialogue, EndOfInputWhileANameIsAwaitedFails) {
    // The empty script ends at the first prompt, the other one at the second.
    for (const std::string input : {"", "dipole.deck\n"}) {
        executable_dir dir;
        dir.put("dipole.deck", dipole_deck());
        const process_result r = dir.run(input);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("end of standard input"), std::string::npos) << r.err;
    }
}

TEST(Dialogue, AListingNamedLikeTheDeckIsAFailedAttemptAndTheDeckStays) {
    struct spelling {
        const char* name;
        bool hard_link;
    };
    // The hard link has a different name but is the same file, so comparing names or paths would
    // not catch it.
    for (const spelling s :
         {spelling{"dipole.deck", false}, spelling{"./dipole.deck", false}, spelling{"other.deck", true}}) {
        executable_dir dir;
        dir.put("dipole.deck", dipole_deck());
        if (s.hard_link) {
            ASSERT_EQ(::link(dir.path("dipole.deck").c_str(), dir.path("other.deck").c_str()), 0);
        }
        const process_result r = dir.run(std::string("dipole.deck\n") + s.name + "\ndipole.lst\n");
        EXPECT_EQ(r.status, 0) << s.name;
        EXPECT_EQ(occurrences(r.out, kOutputPrompt), 2) << s.name;
        // The whole text is compared because opening the deck for output would already have
        // emptied it.
        EXPECT_EQ(dir.get("dipole.deck"), dipole_deck()) << s.name;
        EXPECT_NE(dir.get("dipole.lst").find(" RUN TIME ="), std::string::npos) << s.name;
    }
}

TEST(Dialogue, ANameLineLongerThanEightyCharactersIsAFailedAttempt) {
    executable_dir dir;
    dir.put("dipole.deck", dipole_deck());
    const std::string eighty(80, 'x');
    const process_result r = dir.run("dipole.deck\n" + eighty + "y\ndipole.lst\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(occurrences(r.out, kOutputPrompt), 2);
    // The line has 81 characters. Had it been cut to 80 and accepted, a file named by the 80 x's
    // would exist.
    EXPECT_FALSE(dir.exists(eighty));
    EXPECT_TRUE(dir.exists("dipole.lst"));
}

}  // namespace
}  // namespace qir42::testing
