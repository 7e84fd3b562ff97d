#pragma once
// Result context of a run of the external solver qir42 (or of a qir42 listing opened by
// the user). Everything but the listing readers is the in-process context's: qir42 prints
// the same kinds of tables under its own headings, columns and line spacing.
//
// The engine the context belongs to is a parameter of its creation, so the context needs
// nothing from the application to be made and tested.

#include "results/output_context.hpp"

namespace kalvor {

class QIR4Context : public OutputContext {
  public:
    QIR4Context() = default;

    static std::unique_ptr<QIR4Context> create(const std::string& name, const std::string& hollerith,
                                               const std::string& lpt, const std::string& source,
                                               const std::vector<Exception>& exceptions,
                                               const GeometryOptions& options, std::int64_t engine);

    // Marks the source name with the engine, parses, and then keeps the engine.
    void initWithName(const std::string& name, const std::string& hollerith, const std::string& lpt,
                      const std::string& source, const std::vector<Exception>& exceptions,
                      const GeometryOptions& options, std::int64_t engine);

  protected:
    void scanListing(ListingReader& listing) override;
    void parseFeedpoint(ListingReader& listing) override;
    void parseGround(ListingReader& listing) override;
    void parseRadiationPattern(ListingReader& listing) override;
    void parseCurrentLocation(ListingReader& listing) override;
    void parseStructureSpecification(ListingReader& listing) override;
    void parseImpedanceLoading(ListingReader& listing) override;
};

}  // namespace kalvor
