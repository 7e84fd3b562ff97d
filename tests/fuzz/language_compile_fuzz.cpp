// Fuzzes the whole compile (include expansion, pre-parse and parse) of arbitrary text with
// the stand-in library: every input must end in a compiled program or in compile errors,
// without a crash, a hang or undefined behaviour. Programs are not run (a fuzzed loop
// need not end). The compile runs on a model thread with its large stack.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../language/support/stand_in_system.hpp"
#include "language/compiler.hpp"
#include "platform/large_stack_thread.hpp"

namespace {

class QuietHost : public kq::KQHost {
  public:
    void postErrorMessage(const std::string&) override {}
    const kq::QIRInformation* qirResults() const override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::runWithLargeStack([&] {
        kq::KQCompiler compiler(text, 1, kq::standin::factory(), std::string(),
                                std::make_shared<QuietHost>());
        compiler.precompile();
        const bool ok = compiler.compile();
        if (ok != compiler.parseErrors().empty()) __builtin_trap();
        for (const kq::KQError& e : compiler.parseErrors()) {
            if (e.pointer() > compiler.compiledText().size() || e.fileLine() < 1) __builtin_trap();
        }
    });
    return 0;
}
