// The run context of a model document (see runtime_stack.hpp).

#include "language/runtime_stack.hpp"

#include <algorithm>
#include <cstdio>

namespace kq {

// Holds a run's lists and shared pointers behind one mutex, which three small helpers lock to copy
// a field out, replace it or append to it. The call depth and the framed-value total are plain
// counters changed without the lock, and a successful enterCall() or reserveFramedValues() is
// balanced by leaveCall() or releaseFramedValues(). Clearing after a run empties the lists but
// keeps the source path, library, host and counters.
RuntimeStack::RuntimeStack() {
    commentDeck_.reserve(8);
    geometryElements_.reserve(32);
    controlDeck_.reserve(8);
    exceptions_.reserve(32);
    errors_.reserve(8);
    coaxLines_.reserve(4);
}

namespace {

// The returned copy is made before the lock is released, so a caller can walk it while the other
// thread changes the field. In lists of shared pointers only the pointers are copied, and the
// elements stay shared.
template <typename T>
T read(std::mutex& m, const T& field) {
    std::lock_guard<std::mutex> lock(m);
    return field;
}

template <typename T>
void write(std::mutex& m, T& field, T v) {
    std::lock_guard<std::mutex> lock(m);
    field = std::move(v);
}

// Appending in place needs one lock. Reading the list, adding to it and setting it again would
// take two, and an item added in between would be lost.
template <typename List, typename Item>
void append(std::mutex& m, List& list, Item item) {
    std::lock_guard<std::mutex> lock(m);
    list.push_back(std::move(item));
}

}  // namespace

RuntimeStack::Strings RuntimeStack::commentDeck() const { return read(mutex_, commentDeck_); }
void RuntimeStack::setCommentDeck(Strings v) { write(mutex_, commentDeck_, std::move(v)); }
RuntimeStack::Elements RuntimeStack::geometryElements() const { return read(mutex_, geometryElements_); }
void RuntimeStack::setGeometryElements(Elements v) { write(mutex_, geometryElements_, std::move(v)); }
void RuntimeStack::appendGeometryElement(std::shared_ptr<KQElement> e) {
    append(mutex_, geometryElements_, std::move(e));
}
RuntimeStack::Strings RuntimeStack::controlDeck() const { return read(mutex_, controlDeck_); }
void RuntimeStack::setControlDeck(Strings v) { write(mutex_, controlDeck_, std::move(v)); }
RuntimeStack::Exceptions RuntimeStack::exceptions() const { return read(mutex_, exceptions_); }
void RuntimeStack::setExceptions(Exceptions v) { write(mutex_, exceptions_, std::move(v)); }
void RuntimeStack::appendException(std::shared_ptr<Exception> e) {
    append(mutex_, exceptions_, std::move(e));
}
RuntimeStack::Strings RuntimeStack::errors() const { return read(mutex_, errors_); }
void RuntimeStack::setErrors(Strings v) { write(mutex_, errors_, std::move(v)); }
void RuntimeStack::appendError(std::string message) { append(mutex_, errors_, std::move(message)); }
std::size_t RuntimeStack::errorCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_.size();
}
std::string RuntimeStack::sourcePath() const { return read(mutex_, sourcePath_); }
void RuntimeStack::setSourcePath(std::string path) { write(mutex_, sourcePath_, std::move(path)); }
RuntimeStack::CoaxLines RuntimeStack::coaxLines() const { return read(mutex_, coaxLines_); }
void RuntimeStack::setCoaxLines(CoaxLines v) { write(mutex_, coaxLines_, std::move(v)); }
void RuntimeStack::appendCoaxLine(std::shared_ptr<KQCoaxLine> line) {
    append(mutex_, coaxLines_, std::move(line));
}
std::shared_ptr<KQSystem> RuntimeStack::system() const { return read(mutex_, system_); }
void RuntimeStack::setSystem(std::shared_ptr<KQSystem> system) { write(mutex_, system_, std::move(system)); }

// The lock is held while abort() runs, so setSystem() cannot replace the library midway. The mutex
// is not recursive, so abort() must not call back into this context.
bool RuntimeStack::aborted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return system_ && system_->abort();
}

std::shared_ptr<KQHost> RuntimeStack::host() const { return read(mutex_, host_); }
void RuntimeStack::setHost(std::shared_ptr<KQHost> host) { write(mutex_, host_, std::move(host)); }

// host() returns its own shared pointer and has released the lock by the time the message is
// delivered. The host therefore stays alive during the call and may use this context itself.
void RuntimeStack::postErrorMessage(const std::string& message) const {
    if (const std::shared_ptr<KQHost> h = host()) {
        h->postErrorMessage(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

// A refused call leaves the depth unchanged, so it must not be followed by leaveCall(). At depth
// 3999 one more call is accepted, and at 4000 the next is refused.
bool RuntimeStack::enterCall() {
    if (callDepth_ >= kMaxCallDepth) return false;
    ++callDepth_;
    return true;
}

void RuntimeStack::leaveCall() {
    if (callDepth_ > 0) --callDepth_;
}

bool RuntimeStack::reserveFramedValues(std::size_t n) {
    // Comparing with the room left avoids forming framedValues_ + n, which could wrap for a huge
    // n. The total never passes the limit, so the subtraction cannot wrap either: with 500000
    // held, 24288 more still fit.
    if (n > kMaxFramedValues - framedValues_) return false;
    framedValues_ += n;
    return true;
}

// The total is unsigned, so releasing more than is held stops at zero instead of wrapping to a
// huge number.
void RuntimeStack::releaseFramedValues(std::size_t n) { framedValues_ -= std::min(n, framedValues_); }

void RuntimeStack::clearAfterRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    commentDeck_.clear();
    geometryElements_.clear();
    controlDeck_.clear();
    exceptions_.clear();
    errors_.clear();
    coaxLines_.clear();
}

}  // namespace kq
