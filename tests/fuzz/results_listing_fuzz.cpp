// Fuzz target of both listing parsers: any bytes, read as an in-process listing and as a
// qir42 listing, must parse without a crash, a read outside the text or a hang; every
// pattern row is then parsed and the geometry redrawn with the other options.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "results/qir4_context.hpp"

namespace {

void exercise(kalvor::OutputContext& context, std::string_view text) {
    kalvor::ListingReader listing(text);
    context.parseListing(listing, true);
    float sink = 0;
    for (const auto& pattern : context.radiationPatterns()) {
        for (const auto& element : pattern->array()) sink += element.info().dBl;
        sink += pattern->dTheta() + pattern->meanPhi();
    }
    kalvor::GeometryOptions options;
    options.radials = true;
    options.distributedLoads = true;
    context.redrawGeometry(&options);
    for (const auto& element : context.geometryElements()) sink += element->info()->current;
    static volatile float keep;
    keep = sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kalvor::OutputContext inProcess;
    exercise(inProcess, text);
    kalvor::QIR4Context external;
    exercise(external, text);
    return 0;
}
