// How long the output window's listing tab takes to show a listing: the text handed to
// the view as it is (1 and 4 MB) and as the window hands it over, cut at its view limit
// (64 MB, the most a context keeps). Headless (offscreen platform).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <cstdlib>
#include <string>

#include "views/output_window_qt.hpp"

namespace {

std::string listingOf(std::size_t bytes) {
    const std::string line =
        "     1     1   -0.00000   -0.22727    0.00000    0.04545    1.96820E-03-1.06170E-03  2.23628E-03  -28.345\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes) text += line;
    return text;
}

void ShowListing(benchmark::State& state) {
    const std::string listing = listingOf(static_cast<std::size_t>(state.range(0)) << 20);
    QPlainTextEdit view;
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    for (auto _ : state) {
        const std::string shown = kalvor::OutputWindow::listingViewText(listing, "/runs/qiroutput1.txt");
        view.setPlainText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
        QApplication::processEvents();
    }
    state.counters["MB"] = static_cast<double>(state.range(0));
}
BENCHMARK(ShowListing)->Arg(1)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
