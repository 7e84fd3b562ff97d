#pragma once
// Raw card elements: one solver card written exactly as the model gives its fields, with
// no check of their meaning. Geometry cards (GW, GH, GM, GA, GC, GR, GX, GS, SP, SC, SM)
// go to the first geometry pass in creation order; EX cards to the excitations of every
// frequency (each counts as an excitation), LD cards to the second load pass, NT and TL
// cards to every network pass. The tag is a field of the card, never the system's.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/model_element.hpp"

namespace kq {

class RuntimeStack;

class KQCard : public KQModelElement {
  public:
    // The first two characters of name become the card's name.
    void setCardType(const std::string& name);
    const std::string& cardType() const { return type_; }

  private:
    std::string type_ = "**";
};

class KQGWCard : public KQCard {
  public:
    explicit KQGWCard(const std::shared_ptr<RuntimeStack>& runtime);

    void setF(std::size_t i, double v) { f_[i] = v; }  // f1 is index 0
    void setI(std::size_t i, std::int64_t v) { i_[i] = v; }
    double f(std::size_t i) const { return f_[i]; }
    std::int64_t i(std::size_t k) const { return i_[k]; }

    Cards geometryCards() override;

  protected:
    // The card with its two integers and up to seven reals (later ones written empty).
    std::string geometryCard(std::int64_t i1, std::int64_t i2, std::size_t reals) const;

    std::array<double, 7> f_{};
    std::array<std::int64_t, 4> i_{100, 21, 0, 0};
    std::weak_ptr<RuntimeStack> runtime_;
};

class KQGCCard : public KQGWCard {
  public:
    using KQGWCard::KQGWCard;
    Cards geometryCards() override;
};

class KQGACard : public KQGWCard {
  public:
    using KQGWCard::KQGWCard;
    Cards geometryCards() override;
};

class KQGRCard : public KQGWCard {
  public:
    using KQGWCard::KQGWCard;
    Cards geometryCards() override;
};

class KQGSCard : public KQGWCard {
  public:
    using KQGWCard::KQGWCard;
    Cards geometryCards() override;
};

class KQSPCard : public KQGWCard {
  public:
    explicit KQSPCard(const std::shared_ptr<RuntimeStack>& runtime);
    Cards geometryCards() override;
};

class KQEXCard : public KQGWCard {
  public:
    enum Generate : std::int64_t { kExcitation = 0, kLoad = 1, kNetwork = 2 };

    explicit KQEXCard(const std::shared_ptr<RuntimeStack>& runtime);
    void setGenerate(std::int64_t g) { generate_ = g; }

    Cards geometryCards() override { return {}; }
    Cards excitationCards() override;
    Cards loadCards() override;
    Cards networkCardsForFrequency(double frequencyMHz) override;

  private:
    std::string commandCard(std::size_t reals) const;

    std::int64_t generate_ = kExcitation;
};

}  // namespace kq
