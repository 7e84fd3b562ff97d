#pragma once
// The model library as the language sees it, and nothing more: opaque model objects the
// language only holds (elements, coax types, auxiliary-wire records, coax runs) and the
// interface of one compile's built-in library, KQSystem. The real library implements
// KQSystem; tests use a small stand-in. Keeping this seam to one header lets the language
// build and be tested without the library.
//
// The stop flag lives here, as an atomic in the base: the Stop action writes it from the
// main thread while the run thread polls it, and a division by zero raises it on the run
// thread, so it must be atomic whatever library is plugged in.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "language/value.hpp"

namespace kq {

class KQSymbolTable;

// A model element (wire, arc, helix, patch, raw card ...); held opaquely.
class KQElement {
  public:
    virtual ~KQElement() = default;
};

// A transmission-line type of the cable catalogue; held opaquely.
class KQCoax {
  public:
    virtual ~KQCoax() = default;
};

// An auxiliary wire the deck generator adds (radial, current source, termination).
struct Exception;
// A coax or twin-lead run made by a model run.
class KQCoaxLine;

using ArgList = std::vector<KQValue>;
using Prototypes = std::vector<std::int64_t>;

// The built-in library and model settings of one compile. Its constructor enters every
// built-in (a KQFunctionObject of symbol class 4) and every named constant into the
// globals, before any user symbol.
class KQSystem {
  public:
    virtual ~KQSystem() = default;

    // The stop flag of the run; blocks and loops poll it.
    bool abort() const { return abort_.load(std::memory_order_acquire); }
    void setAbort() { abort_.store(true, std::memory_order_release); }
    void clearAbort() { abort_.store(false, std::memory_order_release); }

    // Puts the z offset of the auxiliary wires back to its default (999.5).
    virtual void resetFarFieldDisplacement() = 0;
    // Whether network cards must be written again for every frequency.
    virtual void setHasFrequencyDependentNetwork(bool dependent) = 0;
    // The name the deck's comment cards carry (at most 256 characters; null gives the
    // default name).
    virtual void setModelName(const char* name) = 0;

    // Runs the built-in bound to selector with the argument values in call order and the
    // prototype codes of the built-in. Int, real, vector, transform, coax and void
    // built-ins answer a value of that kind; element and card built-ins answer a value
    // holding the new element (an undefined value when they could not make one).
    virtual KQValue perform(const std::string& selector, const ArgList& args,
                            const Prototypes& prototypes) = 0;

  private:
    std::atomic<bool> abort_{false};
};

// Makes the built-in library of one compile into its globals table.
using KQSystemFactory =
    std::function<std::shared_ptr<KQSystem>(KQSymbolTable& globals, std::int64_t documentNumber)>;

}  // namespace kq
