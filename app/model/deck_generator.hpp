#pragma once
// KQDeck writes one executed model run as a card deck: a text file of one card per line
// for either solver, and the same cards as a list for display. The layout is fixed:
// comments, the elements' geometry, current-source and radial wires, GE, EK, loads,
// then per frequency the networks, FR, GN, the excitations, XQ and the pattern requests,
// and EN. Every auxiliary wire the deck adds is recorded in the run's exceptions.
//
// What depends on the engine the deck is for (the Sommerfeld ground type) and whether
// the 3-D pattern is requested come in DeckOptions, read from the application context
// by default, so a deck is a pure function of the run and its options.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "language/runtime_stack.hpp"
#include "model/model_element.hpp"

namespace kq {

class KQModelSystem;
class RuntimeStack;

struct DeckOptions {
    std::int64_t engine = 0;  // ApplicationContext::kInProcessEngine or kExternalEngine
    bool request3d = true;
    // The text of the first comment card's date ("yyyy-MM-dd HH:mm"); none: the local time now.
    std::optional<std::string> timestamp;

    static DeckOptions fromApplication();
};

class KQDeck {
  public:
    static constexpr std::size_t kCardWidth = 80;
    static constexpr double kDefaultFrequency = 14.08;  // MHz, when the model sets none

    explicit KQDeck(std::string pathForDeck, DeckOptions options = DeckOptions::fromApplication());

    // Writes the deck of the run s (its library is s's system). False, with the reason
    // in s's errors, when the deck must not go to an engine: no excitation card, or a
    // ground the solvers refuse.
    bool generateDeck(RuntimeStack& s);

    const Cards& hollerithArray() const { return hollerithArray_; }
    std::int64_t excitations() const { return excitations_; }

    // The comment cards of a model name: one card per line of the name (a line ends at a
    // line feed or at the two characters backslash n), CM for all but the last, which is
    // CE; each cut to the card width.
    static Cards commentCardsForModelName(const std::string& name);

  private:
    void outputCard(const std::string& card);
    void generateGeometryCards(const RuntimeStack::Elements& elements);
    void generateRadialCards(const KQModelSystem& y, RuntimeStack& s);
    void generateLoads(const RuntimeStack::Elements& elements);
    void generateExcitations(const RuntimeStack::Elements& elements);
    void generateNetworks(const RuntimeStack::Elements& elements, double frequencyMHz);
    void generateGroundCards(const KQModelSystem& y);
    void generateSystemControlCards(const RuntimeStack::Elements& elements, const KQModelSystem& y,
                                    double frequencyMHz, bool generate3d);
    std::int64_t radialScreenCount(const KQModelSystem& y) const;

    std::int64_t originalTags_ = 0;
    std::int64_t tagsAfterAddingCurrentSources_ = 0;
    std::int64_t tagsAfterAddingRadials_ = 0;
    std::string pathForDeck_;
    DeckOptions options_;
    std::FILE* file_ = nullptr;  // the open deck, only while generateDeck runs
    Cards hollerithArray_;
    std::int64_t excitations_ = 0;
};

}  // namespace kq
