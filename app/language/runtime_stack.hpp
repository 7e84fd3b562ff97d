#pragma once
// RuntimeStack: the run context of one model document, where executing a KQ program
// leaves its results (the model elements, auxiliary wires and coax runs the built-ins
// make) and its problems (run-time error messages; any of them keeps the deck from the
// engine). It holds no call frames: those are value snapshots.
//
// The main thread and the run thread both use the context, so every attribute is read and
// written under the context's lock and handed out as a copy; the lists themselves are only
// changed by the run thread while a run is active.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "language/library_services.hpp"
#include "language/shell_services.hpp"

namespace kq {

class RuntimeStack {
  public:
    using Strings = std::vector<std::string>;
    using Elements = std::vector<std::shared_ptr<KQElement>>;
    using Exceptions = std::vector<std::shared_ptr<Exception>>;
    using CoaxLines = std::vector<std::shared_ptr<KQCoaxLine>>;

    RuntimeStack();

    Strings commentDeck() const;
    void setCommentDeck(Strings v);
    Elements geometryElements() const;
    void setGeometryElements(Elements v);
    void appendGeometryElement(std::shared_ptr<KQElement> e);
    Strings controlDeck() const;
    void setControlDeck(Strings v);
    Exceptions exceptions() const;
    void setExceptions(Exceptions v);
    void appendException(std::shared_ptr<Exception> e);
    Strings errors() const;
    void setErrors(Strings v);
    void appendError(std::string message);
    std::size_t errorCount() const;
    std::string sourcePath() const;
    void setSourcePath(std::string path);
    CoaxLines coaxLines() const;
    void setCoaxLines(CoaxLines v);
    void appendCoaxLine(std::shared_ptr<KQCoaxLine> line);
    std::shared_ptr<KQSystem> system() const;
    // Whether the library's stop flag is raised (false without a library); polled by
    // every block and loop, so it takes no copy of the library.
    bool aborted() const;
    void setSystem(std::shared_ptr<KQSystem> system);

    // Empties the six lists, as after every run.
    void clearAfterRun();

    // The document this run belongs to (error log, results); none in a bare context,
    // where error-log messages go to standard error.
    std::shared_ptr<KQHost> host() const;
    void setHost(std::shared_ptr<KQHost> host);
    void postErrorMessage(const std::string& message) const;

    // Depth of user-function calls in progress on the run thread. A call beyond the
    // limit is refused, so a runaway recursion ends with a run-time error instead of
    // exhausting the thread's stack (calls through deep expressions are also stopped by
    // the stack guard, stack_guard.hpp).
    static constexpr int kMaxCallDepth = 4000;
    bool enterCall();
    void leaveCall();
    int callDepth() const { return callDepth_; }

    // Values held in saved call frames (arrays count element by element). A call whose
    // frame would take the total past the limit is refused, so deep recursion over large
    // local arrays cannot exhaust memory.
    static constexpr std::size_t kMaxFramedValues = std::size_t{1} << 19;
    bool reserveFramedValues(std::size_t n);
    void releaseFramedValues(std::size_t n);

  private:
    mutable std::mutex mutex_;
    Strings commentDeck_;
    Elements geometryElements_;
    Strings controlDeck_;
    Exceptions exceptions_;
    Strings errors_;
    std::string sourcePath_;
    CoaxLines coaxLines_;
    std::shared_ptr<KQSystem> system_;
    std::shared_ptr<KQHost> host_;
    int callDepth_ = 0;             // run thread only
    std::size_t framedValues_ = 0;  // run thread only
};

}  // namespace kq
