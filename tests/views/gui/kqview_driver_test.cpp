// The kqview driver on the dipole example: the deck solved in process, each view
// written as PNG and as its printed page in PDF, and its usage errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives back at most n bytes, and fewer when the file is shorter. A file that can't be opened
// yields an empty string, so a comparison with a signature fails instead of the read.
std::string head(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    return s.substr(0, static_cast<std::size_t>(in.gcount()));
}

// Pixels of the image within 0.12 of the colour in every channel.
int pixelsOf(const QImage& image, float r, float g, float b) {
    // A tolerance of 0.12 is about 30 of 255 steps. It takes in slightly blended edge pixels, yet
    // keeps colours apart that differ by 0.25 or more in one channel.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::fabs(c.redF() - r) < 0.12f && std::fabs(c.greenF() - g) < 0.12f &&
                std::fabs(c.blueF() - b) < 0.12f)
                ++count;
        }
    return count;
}

// Runs the command through the shell with its output discarded and returns the exit code. A
// command ended by a signal gives -1, which matches none of the codes the tests expect.
int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Takes the dipole model through the tools in order: kq writes the deck, qir2c solves it into a
// listing, and kqview must draw from either. Exit code 1 stands for an input that can't be read, 2
// for arguments or a kind of input it doesn't accept.
TEST(KqviewDriver, DipoleExampleInEveryView) {
    const std::string bin = KALVOR_BIN;
    for (const char* tool : {"kqview", "kq", "qir2c"})
        if (!std::filesystem::exists(bin + "/" + tool)) GTEST_SKIP() << tool << " not built";
    // The process id keeps test processes that run at the same time out of each other's files.
    const std::string dir = ::testing::TempDir() + "kqview_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string deck = dir + "/dipole.deck", listing = dir + "/dipole.txt";
    // KALVOR_EXAMPLES has to be a macro for a string literal, since it is joined to its neighbours
    // by placing them side by side. The single quotes keep paths with spaces whole in the shell.
    ASSERT_EQ(run("'" + bin + "/kq' --deck '" + deck + "' '" KALVOR_EXAMPLES "/dipole.kq'"), 0);
    ASSERT_EQ(run("'" + bin + "/qir2c' '" + deck + "' '" + listing + "'"), 0);
    for (const char* view : {"azimuth", "elevation", "3d", "smith", "scalar"}) {
        for (const std::string& input : {listing, deck}) {
            const std::string png = dir + "/" + view + ".png", pdf = dir + "/" + view + ".pdf";
            // Listing and deck write to the same names, so without the removal the files of the
            // first run could pass for those of the second.
            std::filesystem::remove(png);
            std::filesystem::remove(pdf);
            ASSERT_EQ(run("'" + bin + "/kqview' '" + input + "' --view " + view + " --png '" + png +
                          "' --pdf '" + pdf + "'"),
                      0)
                << view << " " << input;
            // These eight bytes open a PNG file, so a file that is empty or of another format
            // fails here.
            EXPECT_EQ(head(png, 8), "\x89PNG\r\n\x1a\n") << view;
            EXPECT_EQ(head(pdf, 5), "%PDF-") << view;
            const QImage image(QString::fromStdString(png));
            EXPECT_EQ(image.width(), 600) << view;
        }
    }
    // A qir42 listing of a sweep.
    const std::string external = dir + "/external.png";
    ASSERT_EQ(run("'" + bin +
                  "/kqview' '" KALVOR_FIXTURES "/results/qir42_sweep.txt' --external --view scalar --png '" +
                  external + "'"),
              0);
    EXPECT_EQ(head(external, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(run("'" + bin + "/kqview' '" + dir + "/missing.txt' --view smith"), 1);
    EXPECT_EQ(run("'" + bin + "/kqview' '" + listing + "' --view polar"), 2);
    // A deck is the driver's own kind of input, and --external with it counts as a usage error.
    EXPECT_EQ(run("'" + bin + "/kqview' '" + deck + "' --external --view smith"), 2);
    // A KQ model is neither a deck nor a listing: no empty picture, a message.
    std::filesystem::remove(dir + "/azimuth.png");
    EXPECT_EQ(run("'" + bin + "/kqview' '" KALVOR_EXAMPLES "/dipole.kq' --view azimuth --png '" + dir +
                  "/azimuth.png'"),
              2);
    // The loop above had already written this name, which is why it was removed before the call; a
    // file found here could only come from the refused run.
    EXPECT_FALSE(std::filesystem::exists(dir + "/azimuth.png"));
    std::filesystem::remove_all(dir);
}

// Tabs are numbered from 1 to 9. The ninth is the listing, which asks before it prints and so
// needs --yes to go through; tab 0 is a usage error.
TEST(KqviewDriver, TabsPrintThroughTheOutputWindowAndTheSummaryIsPrinted) {
    const std::string bin = KALVOR_BIN;
    for (const char* tool : {"kqview", "kq"})
        if (!std::filesystem::exists(bin + "/" + tool)) GTEST_SKIP() << tool << " not built";
    const std::string dir = ::testing::TempDir() + "kqview_tabs_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string deck = dir + "/dipole.deck";
    ASSERT_EQ(run("'" + bin + "/kq' --deck '" + deck + "' '" KALVOR_EXAMPLES "/dipole.kq'"), 0);
    for (int tab = 1; tab <= 9; ++tab) {
        const std::string pdf = dir + "/tab" + std::to_string(tab) + ".pdf";
        const std::string yes = tab == 9 ? " --yes" : "";
        EXPECT_EQ(run("'" + bin + "/kqview' '" + deck + "' --tab " + std::to_string(tab) + " --footer --pdf '" + pdf +
                      "'" + yes),
                  0)
            << "tab " << tab;
        EXPECT_EQ(head(pdf, 5), "%PDF-") << "tab " << tab;
    }
    // Without --yes the listing alert is answered "Cancel": nothing is printed.
    EXPECT_EQ(run("'" + bin + "/kqview' '" + deck + "' --tab 9 --pdf '" + dir + "/cancel.pdf'"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/cancel.pdf"));
    const std::string summary = dir + "/summary.txt";
    // run() would throw the output away, so this calls the shell directly and keeps the standard
    // output in a file. A raw status of 0 means that the command exited with 0.
    ASSERT_EQ(std::system(("'" + bin + "/kqview' '" + deck + "' --summary > '" + summary + "' 2>/dev/null").c_str()),
              0);
    // Only the first 4096 bytes are searched, so the feedpoint line has to stand near the top of
    // the summary.
    EXPECT_NE(head(summary, 4096).find("Feedpoint(1) - Z: ("), std::string::npos);
    EXPECT_EQ(run("'" + bin + "/kqview' '" + deck + "' --tab 0"), 2);
    std::filesystem::remove_all(dir);
}

// Gives the driver inputs that would block or never end if they were simply read, and checks after
// each run that the directory meant for its scratch files is empty again, whether the run
// succeeded or failed.
TEST(KqviewDriver, ReadsOnlyRegularFilesAndKeepsItsScratchFilesToItself) {
    namespace fs = std::filesystem;
    const std::string bin = KALVOR_BIN;
    for (const char* tool : {"kqview", "kq"})
        if (!fs::exists(bin + "/" + tool)) GTEST_SKIP() << tool << " not built";
    const std::string dir = ::testing::TempDir() + "kqview_files_" + std::to_string(::getpid());
    // Leftovers of an earlier process with the same id would make the check for an empty directory
    // fail.
    fs::remove_all(dir);
    fs::create_directories(dir + "/tmp");
    fs::create_directories(dir + "/run");
    // Qt expects its runtime directory to be accessible to the owner alone.
    fs::permissions(dir + "/run", fs::perms::owner_all);
    const std::string deck = dir + "/dipole.deck", tmp = dir + "/tmp";
    ASSERT_EQ(run("'" + bin + "/kq' --deck '" + deck + "' '" KALVOR_EXAMPLES "/dipole.kq'"), 0);
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a driver
    // that opened it like a file would hang the test.
    ASSERT_EQ(::mkfifo((dir + "/pipe.deck").c_str(), 0600), 0);
    // The name is that of a deck and the link itself is harmless to look at; what counts is the
    // device it leads to.
    fs::create_symlink("/dev/zero", dir + "/zero.deck");
    struct Case {
        const char* what;
        std::string input, arguments, tmpdir;
        int status;
    } cases[] = {
        {"named pipe", dir + "/pipe.deck", "--view smith", tmp, 1},
        {"link to an endless device", dir + "/zero.deck", "--view smith", tmp, 1},
        {"directory", dir, "--view smith", tmp, 1},
        {"a deck solved in a directory of its own", deck, "--view smith --png '" + dir + "/s.png'", tmp, 0},
        {"a deck's output window", deck, "--tab 1 --pdf '" + dir + "/t.pdf'", tmp, 0},
        {"no temporary directory for a deck", deck, "--view smith", dir + "/none", 1},
        {"a listing needs none", KALVOR_FIXTURES "/results/qir42_sweep.txt", "--external --view scalar",
         dir + "/none", 0},
    };
    for (const Case& c : cases) {
        // The checks below are the same for all cases, so this adds the name of the case to a
        // failure message.
        SCOPED_TRACE(c.what);
        // Qt makes a runtime directory in TMPDIR when it has none of its own.
        EXPECT_EQ(run("XDG_RUNTIME_DIR='" + dir + "/run' TMPDIR='" + c.tmpdir + "' '" + bin + "/kqview' '" +
                      c.input + "' " + c.arguments),
                  c.status);
        EXPECT_TRUE(fs::is_empty(tmp));
    }
    fs::remove_all(dir);
}

// A sweep of 12 frequencies: every curve in its default colour (colour n of the settings
// for the n-th frequency), not all in the blue of a missing setting.
TEST(KqviewDriver, ASweepDrawsEachCurveInItsDefaultColour) {
    // The decks come from the fixtures, already written, so kq isn't needed here.
    const std::string bin = KALVOR_BIN;
    if (!std::filesystem::exists(bin + "/kqview")) GTEST_SKIP() << "kqview not built";
    const std::string dir = ::testing::TempDir() + "kqview_colours_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    struct Colour {
        const char* name;
        float r, g, b;
    };
    // Settings colours 1-12 without black (5 and 12), which the texts use too.
    const Colour sweep[] = {{"green", 0, 0.53f, 0},  {"blue", 0, 0, 1},         {"red", 0.75f, 0, 0},
                            {"violet", 0.75f, 0, 1}, {"ochre", 0.75f, 0.53f, 0}, {"sky blue", 0, 0.53f, 1}};
    // The Smith chart has one curve per feedpoint, not one per frequency, so it shows the first
    // colour alone.
    const Colour feedpoint[] = {{"green", 0, 0.53f, 0}};  // the Smith chart's one feedpoint
    const struct {
        const char* view;
        std::vector<Colour> colours;
    } cases[] = {{"azimuth", {std::begin(sweep), std::end(sweep)}},
                 {"elevation", {std::begin(sweep), std::end(sweep)}},
                 {"smith", {std::begin(feedpoint), std::end(feedpoint)}}};
    for (const auto& c : cases) {
        const std::string png = dir + "/" + c.view + ".png";
        ASSERT_EQ(run("'" + bin + "/kqview' '" KALVOR_FIXTURES "/views/wire_sweep12.deck' --view " + c.view +
                      " --png '" + png + "'"),
                  0)
            << c.view;
        const QImage image(QString::fromStdString(png));
        // A picture that failed to load has no pixels; stopping here reports that instead of a
        // series of missing colours.
        ASSERT_FALSE(image.isNull()) << c.view;
        for (const Colour& colour : c.colours)
            EXPECT_GT(pixelsOf(image, colour.r, colour.g, colour.b), 40) << c.view << ": " << colour.name;
    }
    // With one feedpoint, nothing on the Smith chart is the blue of a missing colour.
    EXPECT_EQ(pixelsOf(QImage(QString::fromStdString(dir + "/smith.png")), 0, 0, 1), 0);
    std::filesystem::remove_all(dir);
}

// The summary of a 31-frequency sweep does not fit under the plots: it runs on to
// further pages (a page object each in the PDF) instead of stopping at the first.
TEST(KqviewDriver, APrintedSweepSummaryRunsOnToFurtherPages) {
    const std::string bin = KALVOR_BIN;
    if (!std::filesystem::exists(bin + "/kqview")) GTEST_SKIP() << "kqview not built";
    const std::string dir = ::testing::TempDir() + "kqview_summary_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string pdf = dir + "/summary.pdf";
    ASSERT_EQ(run("'" + bin + "/kqview' '" KALVOR_FIXTURES "/views/dipole_sweep31.deck' --tab 7 --pdf '" + pdf + "'"),
              0);
    // Reads up to 4 MiB, so page objects beyond that would not be counted.
    const std::string file = head(pdf, 1 << 22);
    std::size_t pages = 0;
    // The text searched for also begins "/Type /Pages", the node of the page tree. Comparing 12
    // characters leaves those out, and going on from at + 1 finds the next match.
    for (std::size_t at = file.find("/Type /Page"); at != std::string::npos; at = file.find("/Type /Page", at + 1))
        if (file.compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_GE(pages, 3u);
    std::filesystem::remove_all(dir);
}

}  // namespace
