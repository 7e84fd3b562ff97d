// Test driver of the result views:
//   kqview FILE [--external] --view azimuth|elevation|3d|smith|scalar [--png OUT] [--pdf OUT]
//   kqview FILE [--external] --tab N [--pdf OUT] [--png OUT] [--yes] [--footer]
//   kqview FILE [--external] --summary
// FILE is a listing of the in-process solver (with --external, of qir42) or a card deck,
// which is solved in process first. The listing is parsed into a context, the run
// summary fills its run record, and the view is rendered as it shows on screen (PNG,
// 600 x 600 points) and as its tab prints (PDF, with file names in the footer).
// With --tab the context is filed into an output window, tab N (1-9) is shown and printed
// through the window's Print command into the PDF (--yes answers the listing alert,
// --footer turns the file-name footer on) and the window is saved as a PNG; --summary
// prints the summary tab's text.
// Exit status 0 on success, 1 when the file cannot be read or an output not written,
// 2 on a usage error.

#include <QSettings>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/colour_tables.hpp"
#include "platform/c_locale.hpp"
#include "platform/gui/bootstrap.hpp"
#include "platform/gui/page_targets.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/print_target.hpp"
#include "platform/gui/settings_store.hpp"
#include "platform/local_time.hpp"
#include "platform/private_directory.hpp"
#include "platform/regular_file.hpp"
#include "results/qir4_context.hpp"
#include "results/run_summary.hpp"
#include "solver/solver_entry.hpp"
#include "views/output_window_qt.hpp"
#include "views/pattern_colors_qt.hpp"
#include "views/print_pages_qt.hpp"

namespace {

// The longest listing or deck read: a long sweep's listing runs to hundreds of megabytes.
constexpr std::size_t kMaxInputBytes = std::size_t{1} << 30;

int usage() {
    std::fprintf(stderr,
                 "usage: kqview FILE [--external] --view azimuth|elevation|3d|smith|scalar [--png OUT] "
                 "[--pdf OUT]\n"
                 "       kqview FILE [--external] --tab N [--pdf OUT] [--png OUT] [--yes] [--footer]\n"
                 "       kqview FILE [--external] --summary\n");
    return 2;
}

// A card deck starts with a comment or geometry card; a listing with the solver's banner.
bool looksLikeDeck(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        return line.size() >= 2 && (line.compare(0, 2, "CM") == 0 || line.compare(0, 2, "CE") == 0 ||
                                    line.compare(0, 2, "GW") == 0);
    }
    return false;
}

// The printed pages show borders and the file name with the date in the footer.
class Choices : public platform::PrintChoices {
  public:
    explicit Choices(std::string name) : name_(std::move(name)) {}
    bool drawBorders() const override { return true; }
    bool drawBackgrounds() const override { return false; }
    bool drawFilenames() const override { return true; }
    std::string filename() const override { return name_; }
    std::string savedListing() const override { return ""; }

  private:
    std::string name_;
};

struct Args {
    std::string file, view, png, pdf;
    int tab = 0;
    bool external = false, summary = false, yes = false, footer = false;
};

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (arg == "--external") {
            a.external = true;
        } else if (arg == "--view") {
            if (!value(a.view)) return false;
        } else if (arg == "--png") {
            if (!value(a.png)) return false;
        } else if (arg == "--pdf") {
            if (!value(a.pdf)) return false;
        } else if (arg == "--tab") {
            std::string tab;
            if (!value(tab) || tab.size() != 1 || tab[0] < '1' || tab[0] > '9') return false;
            a.tab = tab[0] - '0';
        } else if (arg == "--summary") {
            a.summary = true;
        } else if (arg == "--yes") {
            a.yes = true;
        } else if (arg == "--footer") {
            a.footer = true;
        } else if (a.file.empty() && !arg.empty() && arg[0] != '-') {
            a.file = arg;
        } else {
            return false;
        }
    }
    if (a.file.empty()) return false;
    if (a.tab != 0 || a.summary) return a.view.empty();
    return a.view == "azimuth" || a.view == "elevation" || a.view == "3d" || a.view == "smith" ||
           a.view == "scalar";
}

// Files the listing into an output window as an opened listing, then prints a tab or the
// summary. Settings live in a scratch file beside the listing, so nothing of the user's
// changes.
int runOutputWindow(const Args& args, const std::string& deck, const std::string& listing,
                    const std::filesystem::path& scratchDir) {
    platform::SettingsStore store(std::make_unique<QSettings>(
        QString::fromStdString((scratchDir / "kqview-settings.ini").string()), QSettings::IniFormat));
    platform::Preferences::RegisterDefaults(store);
    if (args.footer) store.setValue(QStringLiteral("PrintingDrawFooter"), 1);
    const std::vector<platform::Color> magnitude = kq::makeCurrentMagnitudeColors();
    const std::vector<platform::Color> phase = kq::makeCurrentMagnitudeAndPhaseColors();
    std::unique_ptr<platform::PdfFileTarget> pdf;
    kalvor::OutputWindowServices services;
    services.postErrorMessage = [](const std::string& m) { std::fprintf(stderr, "kqview: %s\n", m.c_str()); };
    services.confirmListingPrint = [&] { return args.yes; };
    if (!args.pdf.empty()) pdf = std::make_unique<platform::PdfFileTarget>(QString::fromStdString(args.pdf));
    services.printTarget = pdf.get();
    kalvor::OutputWindow window(store, {magnitude, phase}, std::move(services));
    const auto record = std::make_shared<kalvor::RunInformation>();
    const std::int64_t engine = args.external ? kalvor::kExternalEngine : kalvor::kInProcessEngine;
    if (deck.empty())
        window.output().newListingFor(args.file, listing, {}, true, record, engine);
    else  // a solved deck is filed as a run, with its cards
        window.output().newOutputFor(args.file, deck, listing, args.file, {}, true, record, engine);
    if (args.summary) std::fputs(window.output().summaryLog().c_str(), stdout);
    if (args.tab == 0) return 0;
    window.show();
    window.selectTab(static_cast<kalvor::OutputTab>(args.tab));
    QApplication::processEvents();
    if (pdf) window.output().printView();
    bool ok = true;
    if (!args.png.empty() && !window.grab().save(QString::fromStdString(args.png), "PNG")) {
        std::fprintf(stderr, "kqview: cannot write %s\n", args.png.c_str());
        ok = false;
    }
    if (pdf && !std::filesystem::exists(args.pdf)) {
        std::fprintf(stderr, "kqview: tab %d printed nothing\n", args.tab);
        ok = false;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parse(argc, argv, args)) return usage();
    {
        // Only a regular file of bounded size: a pipe would block and /dev/zero never end.
        std::string why;
        if (!platform::isReadableRegularFile(args.file, kMaxInputBytes, why)) {
            std::fprintf(stderr, "kqview: cannot open %s: %s\n", args.file.c_str(), why.c_str());
            return 1;
        }
    }
    // A renderer of files: it needs no display unless one is asked for.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::unique_ptr<QApplication> app = platform::makeApplication(argc, argv);
    platform::ScopedCLocale cLocale;
    // The plots take the registered default colours; the user's settings are never read.
    kalvor::installPatternColorLookup(
        [defaults = platform::defaultSettings()](const QString& key) { return defaults.value(key); });

    // Scratch files (a solved deck's listing, the output window's settings) go into a
    // directory of our own: a fixed name in a shared one could be planted as a link.
    const bool deck = looksLikeDeck(args.file);
    std::unique_ptr<platform::ScratchDirectory> scratchDir;
    if (deck || args.tab != 0 || args.summary) {
        std::string problem;
        scratchDir = platform::ScratchDirectory::make(platform::temporaryDirectory(), "kqview-", problem);
        if (!scratchDir) {
            std::fprintf(stderr, "kqview: the scratch directory %s\n", problem.c_str());
            return 1;
        }
    }
    std::string listing = args.file;
    std::filesystem::path scratch;
    if (deck) {
        if (args.external) {
            std::fprintf(stderr, "kqview: a deck is solved in process; --external takes a qir42 listing\n");
            return 2;
        }
        scratch = std::filesystem::path(scratchDir->path()) / "listing.txt";
        listing = scratch.string();
        const int status = qir2c::dbl::solver_run(args.file.c_str(), listing.c_str(), 1);
        if (status != 0) std::fprintf(stderr, "kqview: the solver ended with status %d\n", status);
    }

    if (args.tab != 0 || args.summary)
        return runOutputWindow(args, scratch.empty() ? std::string() : args.file, listing,
                               scratchDir->path());

    const kalvor::GeometryOptions options;
    std::shared_ptr<kalvor::OutputContext> context =
        args.external
            ? std::shared_ptr<kalvor::OutputContext>(kalvor::QIR4Context::create(
                  listing, "", listing, args.file, {}, options, kalvor::OutputContext::kExternalEngine))
            : std::shared_ptr<kalvor::OutputContext>(
                  kalvor::OutputContext::create(listing, "", listing, args.file, {}, options));
    // A file that is neither (a KQ model, say) parses to nothing: say so rather than
    // draw an empty view.
    if (context->frequencies().empty()) {
        std::fprintf(stderr, "kqview: %s holds no solver results (give a card deck or a listing)\n",
                     args.file.c_str());
        return 2;
    }
    auto record = std::make_shared<kalvor::RunInformation>();
    record->setDirectivity(-1);
    context->setRunInfo(record);
    const kalvor::RunSummary summary =
        kalvor::runSummary(*context, args.external ? 2 : 0, 50, platform::localTimeNow());

    const Choices choices(std::filesystem::path(args.file).filename().string());
    const kalvor::ViewRect screen{0, 0, 600, 600};
    bool ok = true;
    const auto png = [&](const platform::Scene& scene) {
        if (!args.png.empty() && !platform::writePng(QString::fromStdString(args.png), 600, 600, scene)) {
            std::fprintf(stderr, "kqview: cannot write %s\n", args.png.c_str());
            ok = false;
        }
    };
    const auto pdf = [&](platform::PrintContainer& container) {
        if (!args.pdf.empty() &&
            !kalvor::writeContainerPdf(QString::fromStdString(args.pdf), container, &choices)) {
            std::fprintf(stderr, "kqview: cannot write %s\n", args.pdf.c_str());
            ok = false;
        }
    };

    if (args.view == "azimuth" || args.view == "elevation") {
        const bool elevation = args.view == "elevation";
        kalvor::PatternView view(screen, elevation);
        kalvor::AuxPatternView aux;
        view.setAuxView(&aux);
        view.setDirectivity(record->directivity());
        view.updatePatternWithArray(
            elevation ? context->elevationPatterns() : context->azimuthPatterns(), {},
            elevation ? context->previousElevationPatterns() : context->previousAzimuthPatterns());
        png([&](platform::PDFConsumer& g) { view.draw(g, screen, true, {}); });
        kalvor::PatternContainer container(view);
        pdf(container);
    } else if (args.view == "3d") {
        kalvor::Pattern3dView view;
        view.setContrast(1.5f);
        view.setAngle(30);
        view.setPattern(summary.pattern3d);
        png([&](platform::PDFConsumer& g) { view.draw(g, screen, true, {}); });
        kalvor::Pattern3dContainer container(view);
        pdf(container);
    } else if (args.view == "smith") {
        kalvor::SmithChartView view;
        kalvor::SmithChartAuxView aux(&view);
        view.setAuxView(&aux);
        view.setInterpolate(true);
        view.updateWithContext(context, nullptr, 50);
        view.setupFeedpointMenu();  // the menu shows feedpoint 1, as on screen
        png([&](platform::PDFConsumer& g) { view.draw(g, screen, true); });
        kalvor::SmithChartContainer container(view);
        pdf(container);
    } else {
        kalvor::ScalarView view;
        kalvor::AuxScalarView aux;
        view.awake();
        view.setAuxView(&aux);
        view.setInterpolate(true);
        view.updateWithContext(context, nullptr, 50);
        view.setupFeedpointMenu();  // the menu shows feedpoint 1, as on screen
        png([&](platform::PDFConsumer& g) { view.draw(g, screen, true); });
        kalvor::ScalarContainer container(view, 0.5f);
        pdf(container);
    }
    return ok ? 0 : 1;
}
