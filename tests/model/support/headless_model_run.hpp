#pragma once
// One model run without an application: compile KQ text with the real model library,
// run model() once the way the run controller does (model name, fresh elements, no
// radial screen, no stop request, tags from 1), and write the run's deck. Header-only,
// shared by the model tests and the kq driver.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "language/compiler.hpp"
#include "language/function_node.hpp"
#include "language/runtime_stack.hpp"
#include "language/shell_services.hpp"
#include "language/symbol.hpp"
#include "model/deck_generator.hpp"
#include "model/model_system.hpp"

namespace kq::headless {

// The document side of the run: error-log messages are collected (and echoed when asked).
class CollectingHost : public KQHost {
  public:
    explicit CollectingHost(bool echo = false) : echo_(echo) {}
    void postErrorMessage(const std::string& message) override {
        if (echo_) std::fprintf(stderr, "log: %s\n", message.c_str());
        messages.push_back(message);
    }
    const QIRInformation* qirResults() const override { return nullptr; }

    std::vector<std::string> messages;

  private:
    bool echo_;
};

class ModelRun {
  public:
    ModelRun(const std::string& text, const std::string& sourcePath = std::string(), bool echoLog = false,
             std::int64_t documentNumber = 1)
        : host(std::make_shared<CollectingHost>(echoLog)),
          compiler(text, documentNumber, KQModelSystem::factory(), sourcePath, host),
          stack(std::make_shared<RuntimeStack>()) {
        system = std::dynamic_pointer_cast<KQModelSystem>(compiler.system());
        compiled = compiler.precompile() && compiler.compile();
        stack->setSourcePath(sourcePath);
        stack->setSystem(compiler.system());
        stack->setHost(host);
        if (system) system->setRuntimeStack(stack);
    }

    // The compile errors as "line N: message".
    std::vector<std::string> compileErrors() const {
        std::vector<std::string> out;
        for (const KQError& e : compiler.parseErrors()) {
            out.push_back("line " + std::to_string(e.fileLine()) + ": " + e.string());
        }
        return out;
    }

    // Runs model() once; false when the program has none or the run recorded errors.
    bool runModel() {
        const auto model =
            std::dynamic_pointer_cast<KQFunctionObject>(compiler.symbolTable()->containsIdent("model"));
        if (!compiled || !system || !model) return false;
        const KQFunction* node = compiler.modelFunction();
        system->setModelName(node ? node->modelName().c_str() : nullptr);
        stack->setGeometryElements({});
        system->radialScreen()->useQIRRadials.store(false);
        system->clearAbort();
        system->clearRadialsAndPlots();
        model->runBlock(*stack);
        return stack->errorCount() == 0;
    }

    // Writes the run's deck to path; false (reason in the run's errors) when it must not run.
    bool writeDeck(const std::string& path, const DeckOptions& options) {
        KQDeck deck(path, options);
        const bool ok = deck.generateDeck(*stack);
        cards = deck.hollerithArray();
        return ok;
    }

    std::shared_ptr<CollectingHost> host;
    KQCompiler compiler;
    std::shared_ptr<RuntimeStack> stack;
    std::shared_ptr<KQModelSystem> system;
    bool compiled = false;
    Cards cards;
};

}  // namespace kq::headless
