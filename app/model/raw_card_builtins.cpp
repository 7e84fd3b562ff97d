// The raw card built-ins (see raw_cards.hpp): each makes one card element from its
// integer and real fields, read by position. The tag is the card's own field.

#include <string>
#include <vector>

#include "model/argument_checks.hpp"
#include "model/model_system.hpp"
#include "model/raw_cards.hpp"

namespace kq {
namespace {

// Turns the arguments of each card built-in into one card element, steered by a Layout that says
// which fields they fill. A built-in picks the class that writes its card and passes both to
// rawCard, which checks, fills and returns the element. EX, LD, NT and TL pass through commandCard
// first, which selects the kind of output the card belongs to. Layout and class must fit together:
// a field the Layout leaves out keeps the default of its class, and is written if that class
// writes it.
struct Layout {
    const char* builtin;            // as models spell it
    const char* name;               // the card's two letters
    std::vector<std::size_t> ints;  // integer fields set, in argument order (0: i1)
    std::size_t reals;              // f1 ... set from the arguments after them
    bool countsSegments;            // i2 is a segment count
};

// The card, or an undefined value after a run-time error (refused before any deck).
template <typename Card>
KQValue rawCard(const KQModelSystem& system, std::shared_ptr<Card> card, const Layout& layout,
                const ArgList& args) {
    if (!finiteArguments(system, layout.builtin, args, 0, args.size())) return KQValue::undefinedValue();
    card->setCardType(layout.name);
    // One position runs through both loops, so the reals start right after the integers. For
    // spCard argument 0 goes to i2 and argument 1 to f1.
    std::size_t at = 0;
    for (const std::size_t field : layout.ints) card->setI(field, argumentAsInteger(args, at++));
    for (std::size_t k = 0; k < layout.reals; ++k) card->setF(k, argumentAsReal(args, at++));
    // Index 1 is i2, which the loop above has just set from the arguments.
    if (layout.countsSegments && !countAtLeastOne(system, layout.builtin, "segments", card->i(1)))
        return KQValue::undefinedValue();
    return KQValue::valueWithElement(card);
}

KQValue commandCard(const KQModelSystem& system, const std::shared_ptr<RuntimeStack>& stack,
                    const Layout& layout, std::int64_t generate, const ArgList& args) {
    // The four command cards share one class; the generate value decides which of its card methods
    // answers.
    auto card = std::make_shared<KQEXCard>(stack);
    card->setGenerate(generate);
    return rawCard(system, card, layout, args);
}

}  // namespace

KQValue KQModelSystem::gw(const ArgList& args, const Prototypes&) {
    // Nine arguments: tag, segment count, then f1 to f7.
    return rawCard(*this, std::make_shared<KQGWCard>(stack_.lock()), {"gwCard", "GW", {0, 1}, 7, true}, args);
}

KQValue KQModelSystem::gh(const ArgList& args, const Prototypes&) {
    // GH has the same columns as GW, so the class is shared and only the name differs.
    return rawCard(*this, std::make_shared<KQGWCard>(stack_.lock()), {"ghCard", "GH", {0, 1}, 7, true}, args);
}

KQValue KQModelSystem::gm(const ArgList& args, const Prototypes&) {
    // The second integer is not a segment count here, so it is not required to be at least one.
    return rawCard(*this, std::make_shared<KQGWCard>(stack_.lock()), {"gmCard", "GM", {0, 1}, 7, false},
                   args);
}

KQValue KQModelSystem::ga(const ArgList& args, const Prototypes&) {
    // Four reals follow the integers, as many as KQGACard writes.
    return rawCard(*this, std::make_shared<KQGACard>(stack_.lock()), {"gaCard", "GA", {0, 1}, 4, true}, args);
}

KQValue KQModelSystem::gc(const ArgList& args, const Prototypes&) {
    // No integer is taken: argument 0 is already f1.
    return rawCard(*this, std::make_shared<KQGCCard>(stack_.lock()), {"gcCard", "GC", {}, 3, false}, args);
}

KQValue KQModelSystem::gr(const ArgList& args, const Prototypes&) {
    // Both arguments are integers, and the real columns are written blank.
    return rawCard(*this, std::make_shared<KQGRCard>(stack_.lock()), {"grCard", "GR", {0, 1}, 0, false},
                   args);
}

KQValue KQModelSystem::gx(const ArgList& args, const Prototypes&) {
    return rawCard(*this, std::make_shared<KQGRCard>(stack_.lock()), {"gxCard", "GX", {0, 1}, 0, false},
                   args);
}

KQValue KQModelSystem::gs(const ArgList& args, const Prototypes&) {
    // The single argument is f1; the card class writes zero for both integers.
    return rawCard(*this, std::make_shared<KQGSCard>(stack_.lock()), {"gsCard", "GS", {}, 1, false}, args);
}

KQValue KQModelSystem::sp(const ArgList& args, const Prototypes&) {
    // Only i2 is taken from the model; i1 stays at the zero set by the constructor of KQSPCard.
    return rawCard(*this, std::make_shared<KQSPCard>(stack_.lock()), {"spCard", "SP", {1}, 6, false}, args);
}

KQValue KQModelSystem::sc(const ArgList& args, const Prototypes&) {
    return rawCard(*this, std::make_shared<KQSPCard>(stack_.lock()), {"scCard", "SC", {1}, 6, false}, args);
}

KQValue KQModelSystem::sm(const ArgList& args, const Prototypes&) {
    // Unlike SP and SC, this card takes both integers from the model.
    return rawCard(*this, std::make_shared<KQSPCard>(stack_.lock()), {"smCard", "SM", {0, 1}, 6, false},
                   args);
}

KQValue KQModelSystem::ex(const ArgList& args, const Prototypes&) {
    // Ten arguments: i1 to i4, then f1 to f6.
    return commandCard(*this, stack_.lock(), {"exCard", "EX", {0, 1, 2, 3}, 6, false}, KQEXCard::kExcitation,
                       args);
}

KQValue KQModelSystem::ld(const ArgList& args, const Prototypes&) {
    // Three reals only, matching what loadCards writes.
    return commandCard(*this, stack_.lock(), {"ldCard", "LD", {0, 1, 2, 3}, 3, false}, KQEXCard::kLoad, args);
}

KQValue KQModelSystem::nt(const ArgList& args, const Prototypes&) {
    return commandCard(*this, stack_.lock(), {"ntCard", "NT", {0, 1, 2, 3}, 6, false}, KQEXCard::kNetwork,
                       args);
}

KQValue KQModelSystem::tl(const ArgList& args, const Prototypes&) {
    // TL shares the network kind with NT, so both appear in the same passes.
    return commandCard(*this, stack_.lock(), {"tlCard", "TL", {0, 1, 2, 3}, 6, false}, KQEXCard::kNetwork,
                       args);
}

}  // namespace kq
