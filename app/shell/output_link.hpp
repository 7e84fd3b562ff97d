#pragma once
// What the shell asks of the output window: file a finished run, file an opened listing,
// bring the window up, print its current tab, remove a run, and say whether it holds one. The
// dispatcher and the menus reach the window only through this, so tests put a recorder
// in its place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/auxiliary_wire.hpp"
#include "results/run_information.hpp"

namespace kalvor {

class OutputLink {
  public:
    virtual ~OutputLink() = default;
    virtual void setAzimuthPlotRotation(float degrees) = 0;
    virtual void newOutputFor(const std::string& name, const std::string& hollerith, const std::string& lpt,
                              const std::string& source, const std::vector<kq::Exception>& exceptions,
                              bool resetContext, const std::shared_ptr<RunInformation>& result,
                              std::int64_t engine) = 0;
    virtual void newListingFor(const std::string& name, const std::string& lpt, bool resetContext,
                               const std::shared_ptr<RunInformation>& result, std::int64_t engine) = 0;
    virtual void openWindow() = 0;
    virtual void printView() = 0;
    virtual bool hasModel() const = 0;
    virtual void useAsReference() = 0;
    virtual void usePreviousRunAsReference() = 0;
    virtual void removeCurrentReference() = 0;
    // Removes the run selected in the window's list (the shown one when none is selected).
    virtual void removeSelectedContext() = 0;
};

}  // namespace kalvor
