#pragma once
// A cable type of the catalogue, named by its catalogue number. The named cable
// constants of every compile hold one; the cable builder gives it its loss model.

#include <cstdint>

#include "language/library_services.hpp"

namespace kq {

class KQCoaxType : public KQCoax {
  public:
    explicit KQCoaxType(std::int64_t catalogueNumber) : catalogueNumber_(catalogueNumber) {}
    std::int64_t catalogueNumber() const { return catalogueNumber_; }

  private:
    std::int64_t catalogueNumber_;
};

}  // namespace kq
