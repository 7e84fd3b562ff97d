// Default card answers of model elements (see model_element.hpp).

#include "model/model_element.hpp"

#include <cstdio>

namespace kq {

Cards KQModelElement::loadCardsForInsulatedWire() {
    std::printf("loadCardsForInsulatedWire called but not override by KQWire\n");
    return {};
}

}  // namespace kq
