// The card deck of one model run (see deck_generator.hpp).

#include "model/deck_generator.hpp"

#include <ctime>
#include <memory>

#include "model/application_context.hpp"
#include "model/auxiliary_wire.hpp"
#include "model/card_format.hpp"
#include "model/model_system.hpp"

namespace kq {
namespace {

constexpr const char* kNoExcitation =
    "You have not defined any excitation. The model will not be submitted to QIR.";
constexpr const char* kSommerfeldWithScreen =
    "A Sommerfeld ground cannot be used with a radial screen (qirRadials). The model will not be submitted "
    "to "
    "QIR.";

// Uses localtime_r, which fills the caller's own structure and not a static one shared between
// threads.
std::string localTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// One line of a model name as comment text: 7-bit printable characters only.
std::string commentText(const std::string& line) {
    std::string out;
    for (const char ch : line) {
        // Where char is signed, a byte above 0x7f would be negative; the cast makes the range
        // tests work on 0 to 255. A character of several UTF-8 bytes becomes one question mark per
        // byte.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '\t') {
            out += ' ';
        } else if (byte == '\r') {
            // Dropping the carriage return keeps a name with CR LF line ends from showing a
            // question mark at the end of each line.
            continue;
        } else {
            out += byte >= 0x20 && byte < 0x7f ? ch : '?';
        }
    }
    return out;
}

std::string cutToWidth(std::string card) {
    if (card.size() > KQDeck::kCardWidth) card.resize(KQDeck::kCardWidth);
    return card;
}

}  // namespace

DeckOptions DeckOptions::fromApplication() {
    const ApplicationContext& app = ApplicationContext::sharedInstance();
    // The timestamp stays unset, so generateDeck takes the local time when it writes the deck. Set
    // it to get the same text from repeated runs.
    DeckOptions o;
    o.engine = app.engine();
    o.request3d = app.enabled3d();
    return o;
}

KQDeck::KQDeck(std::string pathForDeck, DeckOptions options)
    : pathForDeck_(std::move(pathForDeck)), options_(std::move(options)) {
    hollerithArray_.reserve(60);
}

Cards KQDeck::commentCardsForModelName(const std::string& name) {
    // Starting with one empty line means an empty name still gives one card, the closing CE.
    // Likewise a name ending in a line feed ends with an empty CE card, and "A\nB" gives "CM A"
    // and "CE B".
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\n') {
            lines.emplace_back();
        } else if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == 'n') {
            lines.emplace_back();
            // Steps over the n of the two-character line end, which would otherwise begin the next
            // line.
            ++i;
        } else {
            lines.back() += name[i];
        }
    }
    Cards cards;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const char* mnemonic = i + 1 < lines.size() ? "CM " : "CE ";
        // The mnemonic and its space count towards the 80 columns, leaving 77 for the text.
        cards.push_back(cutToWidth(mnemonic + commentText(lines[i])));
    }
    return cards;
}

// The one place where cards leave the generator, which keeps the file and the displayed list
// identical. It needs file_ open, so it may run only inside the open-file block of generateDeck.
void KQDeck::outputCard(const std::string& card) {
    hollerithArray_.push_back(card);
    std::fprintf(file_, "%s\n", card.c_str());
}

bool KQDeck::generateDeck(RuntimeStack& s) {
    // Both results are cleared first, so one object can generate several decks without carrying
    // over cards or a count that would hide a missing excitation.
    excitations_ = 0;
    hollerithArray_.clear();
    const auto y = std::dynamic_pointer_cast<KQModelSystem>(s.system());
    if (!y) {
        s.appendError(kNoExcitation);
        return false;
    }
    // The solvers stop on a Sommerfeld ground with a radial screen: refuse it here.
    if (y->isSommerfeld() && !y->isFreeSpace() && !y->isPerfectGround() && radialScreenCount(*y) != 0) {
        s.appendError(kSommerfeldWithScreen);
        return false;
    }
    // The engine of the deck's cards (the GH layout) is the one this deck is for.
    y->setRunEngine(options_.engine);
    // The deleter closes the file on every way out, including the early return after a write
    // error; unique_ptr does not call it for a null pointer. file_ is just a borrowed copy for
    // outputCard and must be reset before this owner goes.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(pathForDeck_.c_str(), "w"), &std::fclose);
    file_ = file.get();
    if (file_ != nullptr) {
        const RuntimeStack::Elements elements = s.geometryElements();
        outputCard("CM " + (options_.timestamp ? *options_.timestamp : localTimestamp()));
        for (const std::string& card : commentCardsForModelName(y->modelName())) outputCard(card);
        // Every tag counter starts at the model's own count. generateGeometryCards then advances
        // the second one, and the radials continue from there, so the geometry must be generated
        // before the radials for the tags not to collide.
        originalTags_ = tagsAfterAddingCurrentSources_ = y->tags();
        generateGeometryCards(elements);
        tagsAfterAddingRadials_ = tagsAfterAddingCurrentSources_;
        generateRadialCards(*y, s);
        outputCard(y->isFreeSpace() ? "GE  0" : "GE -1");
        if (y->useExtendedKernel()) outputCard("EK  0");
        generateLoads(elements);
        std::vector<double> frequencies = y->frequencyArray();
        // Guarantees one pass of the loop below, and with it the excitations, when the model sets
        // no frequency.
        if (frequencies.empty()) frequencies.push_back(kDefaultFrequency);
        for (std::size_t i = 0; i < frequencies.size(); ++i) {
            // Networks that do not depend on frequency are written once, before the first FR card.
            // Those that do are recomputed and written again for each frequency.
            if (i == 0 || y->hasFrequencyDependentNetwork()) generateNetworks(elements, frequencies[i]);
            // The last argument limits the 3-D pattern request to the first frequency.
            generateSystemControlCards(elements, *y, frequencies[i], i == 0);
            outputCard("XQ");
        }
        outputCard("EN");
        // A deck cut short (a full disk) must not reach an engine as if it were whole.
        if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
            file_ = nullptr;
            s.appendError("The card deck could not be written to " + pathForDeck_ + ".");
            return false;
        }
    }
    file_ = nullptr;  // closed when file goes
    // The count is known only once the deck has been written, so a refused deck still leaves its
    // file and card list behind; callers must go by the return value.
    if (excitations_ <= 0) {
        s.appendError(kNoExcitation);
        return false;
    }
    return true;
}

void KQDeck::generateGeometryCards(const RuntimeStack::Elements& elements) {
    // Patches after every wire: a wire's GM moves every patch written before it.
    for (const bool patches : {false, true}) {
        for (const auto& e : elements) {
            auto m = std::dynamic_pointer_cast<KQModelElement>(e);
            if (!m || m->isSurfacePatch() != patches) continue;
            for (const std::string& card : m->geometryCards()) outputCard(card);
        }
    }
    // Current-source wires take the tags after the model's own, in element order.
    for (const auto& e : elements) {
        if (auto m = std::dynamic_pointer_cast<KQModelElement>(e)) {
            // The count passed in is the number of tags already used, and each returned card is
            // taken to use exactly one more. An element that returned a card without a tag of its
            // own would shift the tags of all later wires.
            const Cards cards = m->currentGeometryCards(tagsAfterAddingCurrentSources_);
            for (const std::string& card : cards) outputCard(card);
            tagsAfterAddingCurrentSources_ += static_cast<std::int64_t>(cards.size());
        }
    }
}

// Each card is one wire with the next free tag, and that tag is recorded as an exception. With 12
// tags in use, a set of 4 cards gets tags 13 to 16 and the next set starts from 16. The recorded
// tag has to match the one geometryCards gives the wire, hence the + 1.
void KQDeck::generateRadialCards(const KQModelSystem& y, RuntimeStack& s) {
    for (const auto& set : y.radials()) {
        if (!set) continue;
        const Cards cards = set->geometryCards(tagsAfterAddingRadials_);
        for (std::size_t j = 0; j < cards.size(); ++j) {
            outputCard(cards[j]);
            s.appendException(
                std::make_shared<Exception>(Exception::exceptionForRadial(tagsAfterAddingRadials_ + static_cast<std::int64_t>(j) + 1)));
        }
        tagsAfterAddingRadials_ += static_cast<std::int64_t>(cards.size());
    }
}

// Two passes put the insulation loads of all elements ahead of the first ordinary load, where a
// single pass would interleave them.
void KQDeck::generateLoads(const RuntimeStack::Elements& elements) {
    for (const auto& e : elements) {
        if (auto m = std::dynamic_pointer_cast<KQModelElement>(e)) {
            for (const std::string& card : m->loadCardsForInsulatedWire()) outputCard(card);
        }
    }
    for (const auto& e : elements) {
        if (auto m = std::dynamic_pointer_cast<KQModelElement>(e)) {
            for (const std::string& card : m->loadCards()) outputCard(card);
        }
    }
}

void KQDeck::generateExcitations(const RuntimeStack::Elements& elements) {
    for (const auto& e : elements) {
        if (auto m = std::dynamic_pointer_cast<KQModelElement>(e)) {
            for (const std::string& card : m->excitationCards()) {
                outputCard(card);
                // Runs once per frequency, so the total counts cards over the whole deck: 2
                // sources at 3 frequencies give 6.
                ++excitations_;
            }
        }
    }
}

void KQDeck::generateNetworks(const RuntimeStack::Elements& elements, double frequencyMHz) {
    for (const auto& e : elements) {
        if (auto m = std::dynamic_pointer_cast<KQModelElement>(e)) {
            for (const std::string& card : m->networkCardsForFrequency(frequencyMHz)) outputCard(card);
            for (const std::string& card : m->networkCardsForCurrentExcitation()) outputCard(card);
        }
    }
}

// Gives 0 both when there is no screen and when the screen is not left to the solver, so a
// non-zero result also tells the caller that the screen pointer can be dereferenced.
std::int64_t KQDeck::radialScreenCount(const KQModelSystem& y) const {
    const auto& screen = y.radialScreen();
    return screen && screen->useQIRRadials.load() ? screen->n : 0;
}

void KQDeck::generateGroundCards(const KQModelSystem& y) {
    if (y.isFreeSpace()) return;
    const long n = static_cast<long>(radialScreenCount(y));
    // Tested before the Sommerfeld setting, so a perfect ground wins if both are set. It needs no
    // dielectric or conductivity fields.
    if (y.isPerfectGround()) {
        outputCard(cardFormat("GN  1%5ld    0                 ", n));
        return;
    }
    // The in-process solver knows the Sommerfeld ground as type 2, the external one as 3.
    const long type =
        !y.isSommerfeld() ? 0 : (options_.engine == ApplicationContext::kExternalEngine ? 3 : 2);
    // generateDeck has already refused a Sommerfeld ground with a screen, so the type on this card
    // is 0. The screen's length and wire radius follow the two ground constants.
    if (n != 0) {
        const auto& screen = *y.radialScreen();
        outputCard(
            cardFormat("GN  %ld%5ld    0    0%10s%10s%10s%10s", type, n,
                       formatCardField(y.dielectric()).c_str(), formatCardField(y.conductivity()).c_str(),
                       formatCardField(screen.length).c_str(), formatCardField(screen.wireRadius).c_str()));
    } else {
        outputCard(cardFormat("GN  %ld%5ld    0    0%10s%10s", type, 0L,
                              formatCardField(y.dielectric()).c_str(),
                              formatCardField(y.conductivity()).c_str()));
    }
}

// Writes the cards of one frequency. The frequency, ground and excitations come before XQ and the
// pattern requests, which depend on them. All but the 3-D request are repeated for each frequency.
void KQDeck::generateSystemControlCards(const RuntimeStack::Elements& elements, const KQModelSystem& y,
                                        double frequencyMHz, bool generate3d) {
    // Asks for a single frequency with step 0, because generateDeck does the stepping itself and
    // can then put new network cards in between.
    outputCard(cardFormat("FR  0    1    0    0%10s%10s", formatCardField(frequencyMHz).c_str(),
                          formatCardField(0.0).c_str()));
    generateGroundCards(y);
    generateExcitations(elements);
    outputCard("XQ");
    const double azimuthDistance = y.azimuthPlotDistance();
    // With no plots requested, one default azimuth cut is made: at 90 degrees from the zenith in
    // free space, the horizontal plane, and at 70 degrees over ground, which is an elevation of
    // 20.
    if (y.azimuthPlots().empty()) {
        outputCard(y.isFreeSpace()
                       ? cardFormat("RP  0    1  360 %1ld000    90.000     0.000     0.000     1.000 %9.3E",
                                    1L, azimuthDistance)
                       : cardFormat("RP  0    1  360 %1ld000    70.000     0.000     0.000     1.000 %9.3E",
                                    1L, azimuthDistance));
    } else {
        for (const double elevation : y.azimuthPlots()) {
            // The card takes the angle from the zenith, so an elevation of 20 is written as 70.
            // The 360 points at 1 degree steps close the circle without repeating the first.
            outputCard(cardFormat("RP  0    1  360 %1ld000%10s     0.000     0.000     1.000 %9.3E", 1L,
                                  formatCardField(90 - elevation).c_str(), azimuthDistance));
        }
    }
    const double elevationDistance = y.elevationPlotDistance();
    if (y.elevationPlots().empty()) {
        outputCard(cardFormat("RP  0  360    1 %1ld000   -90.000     0.000     1.000     0.000 %9.3E", 1L,
                              elevationDistance));
    } else {
        // The azimuth goes onto the card unconverted. The cut itself starts at -90 degrees and
        // runs 360 steps of 1 degree, a full vertical circle.
        for (const double azimuth : y.elevationPlots()) {
            outputCard(cardFormat("RP  0  360    1 %1ld000   -90.000%10s     1.000     0.000 %9.3E", 1L,
                                  formatCardField(azimuth).c_str(), elevationDistance));
        }
    }
    // The grid has 91 zenith angles 2 degrees apart, 0 to 180, and 120 azimuths 3 degrees apart, 0
    // to 357: 10920 directions, which is why it is requested for one frequency only and can be
    // switched off in the options.
    if (generate3d && options_.request3d) {
        outputCard(
            cardFormat("RP  0   91  120 %1ld001     0.000     0.000     2.000     3.000 5.000E+03", 1L));
    }
}

}  // namespace kq
