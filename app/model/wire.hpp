#pragma once
// KQWire: the straight wire element and the base of every shaped element. It keeps its
// radius and (always odd) segment count, one excitation with its feed segment, the loads,
// terminations and networks attached to it, and an optional GM move; it writes its GW,
// GM, EX, NT and load cards when the deck generator asks.
//
// A current feed cannot be written directly: it becomes a voltage source on a short
// three-segment auxiliary wire about 1000 m above the antenna, coupled to the feed segment
// by a network whose only entry is a transfer admittance of j1 S. The auxiliary wire's
// tag is given while the deck is written, after the model's own tags.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "model/excitation.hpp"
#include "model/load_network.hpp"
#include "model/model_element.hpp"

namespace kq {

class RuntimeStack;

class KQWire : public KQModelElement {
  public:
    explicit KQWire(const std::shared_ptr<RuntimeStack>& runtime);

    double x1() const { return end1().x; }
    double y1() const { return end1().y; }
    double z1() const { return end1().z; }
    double x2() const { return end2().x; }
    double y2() const { return end2().y; }
    double z2() const { return end2().z; }

    // The model's radius (the working radius follows it unless insulation changes it).
    void setRadius(double r) { radius_ = originalRadius_ = r; }
    void modifyRadius(double r) { radius_ = r; }
    double radius() const { return originalRadius_; }
    double workingRadius() const { return radius_; }

    // The count gets its lowest bit set (20 gives 21) and the feed moves to the centre.
    void setSegments(std::int64_t n);
    std::int64_t segments() const { return segments_; }
    virtual void setFeedSegment(std::int64_t s) { feedSegment_ = s < segments_ ? s : segments_; }
    std::int64_t feedSegment() const { return feedSegment_; }

    void setTranslate(const Coordinate& t) { translate_ = t; }
    void setRotate(const Coordinate& r) { rotate_ = r; }
    std::optional<std::string> gmCard() const;

    // Replaces the feed (a second feed is reported to the error log); s != 0 moves it.
    void setExcitation(const KQExcitation& e, std::int64_t s);
    const std::optional<KQExcitation>& excitation() const { return feed_; }

    void addLoad(std::shared_ptr<KQLoad> load);
    const std::vector<std::shared_ptr<KQLoad>>& loads() const { return loads_; }
    void addTermination(std::shared_ptr<KQTermination> termination);
    void addNetwork(std::shared_ptr<KQNetwork> network);
    std::shared_ptr<KQNetwork> networkAtIndex(std::size_t i) const;
    void tooFewSegments() {}

    double segmentLength() const override;
    // End point of segment k (k = 0 gives end1).
    Coordinate coordAtSegment(std::int64_t k) const;

    // Another wire starts at the end of segment k (0 < k < segments). A wire that writes
    // itself as straight GW cards then writes one card per stretch between such points,
    // all of its tag, so that each point is a card field both wires carry as the same
    // text: a wire meeting it mid-way would otherwise meet a point the solver computes
    // from the rounded ends, which can miss a short wire's connection tolerance.
    void joinAtSegmentEnd(std::int64_t k);
    // Whether joined points become card ends (the shaped elements write other cards).
    virtual bool writesJoinsAsCardEnds() const { return true; }

    Cards geometryCards() override;
    Cards currentGeometryCards(std::int64_t lastTag) override;
    Cards networkCardsForCurrentExcitation() override;
    Cards excitationCards() override;
    Cards loadCards() override;
    Cards loadCardsForInsulatedWire() override;
    Cards networkCardsForFrequency(double frequencyMHz) override;

    // A geometry from the midpoint of a to the midpoint of b (a missing one is the origin).
    static std::shared_ptr<KQGeometry> vectorTo(const KQGeometry* a, const KQGeometry* b);

  protected:
    // The GW cards of the straight wire: one, or one per stretch between joined points.
    Cards straightWireCards() const;
    Cards cardsOfLoads(bool insulation) const;
    // Every NT and EX card of a current source leaves one record (the readers look up by tag).
    void recordCurrentSource() const;
    // To the error log of the run's document.
    void postErrorMessage(const std::string& message) const;

    double radius_ = 0.01;
    double originalRadius_ = 0.01;
    std::int64_t segments_ = 21;
    std::optional<KQExcitation> feed_;
    std::int64_t feedSegment_ = 11;
    std::vector<std::shared_ptr<KQLoad>> loads_;
    std::vector<std::shared_ptr<KQNetwork>> networks_;
    std::weak_ptr<RuntimeStack> runtime_;  // weak: the run context holds its elements
    Coordinate translate_;
    Coordinate rotate_;
    std::int64_t tagForCurrentSource_ = 0;
    std::set<std::int64_t> joinedSegmentEnds_;
};

}  // namespace kq
