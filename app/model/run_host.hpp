#pragma once
// KQRunHost: what the model library needs from the run controller of a document while a
// program runs, beyond the error log and the result summary of KQHost. The controller
// (the application's, or the headless one of the kq driver) sets itself as the host of
// the run's stack; the library finds it there, so every runModel(), every printf text
// and every feedpoint read belongs to the run's own document.
//
// All members are called on the run thread, from inside the built-ins.
//
// A controller latches the engine once per model run, before model() executes: it gives
// it to the library (KQModelSystem::setRunEngine, which places helix ends), to the deck
// (DeckOptions::engine, which picks the GH layout and the ground type) and uses it for the
// engine call, so the three never disagree (see headless/headless_run_controller.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "language/shell_services.hpp"
#include "model/feedpoint_info.hpp"

namespace kq {

using kalvor::FeedpointInfo;

class KQRunHost : public KQHost {
  public:
    // Runs model() once as a model run of the current execution: model() executes, the
    // deck is written and the engine runs. False only when the program has no model()
    // function (a failed deck or engine still counts as a run).
    virtual bool runModel() = 0;

    // The feedpoints of the first frequency of the last successful engine run, in the
    // order of its listing (empty before one, and after a failed run).
    virtual std::vector<FeedpointInfo> feedpoints() const = 0;

    // Appends printf text to the document's output view.
    virtual void appendToOutputView(const std::string& text) = 0;
};

}  // namespace kq
