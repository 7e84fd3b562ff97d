// Structure copies of a move card. The solver prints a move as a note and the card's
// numbers, not as wires: with a repeat count it appends that many copies of the wires
// from the first one of the named tag on, each copy moved once more than the one before
// and its tags raised by the increment once more (untagged wires stay untagged). Later
// wires and the copies of rotations and reflections are numbered after them, so they are
// made here too, in the order and with the segment numbers the solver gives them.
#include <algorithm>
#include <cmath>

#include "results/field_scanner.hpp"
#include "results/output_context.hpp"
#include "results/saturating.hpp"

namespace kalvor {
namespace {

// No solver prints anywhere near this many wires; a listing that asks for more copies gets
// only as many as fit.
constexpr std::size_t kMaxStructureElements = std::size_t{1} << 20;

// Rotation about x, then y, then z (degrees), then the shift: the move of one pass.
struct Move {
    double r[3][3];
    double shift[3];

    Move(const float* degrees, const float* shiftBy) {
        constexpr double kRadians = 0.01745329252;
        const double a = degrees[0] * kRadians, b = degrees[1] * kRadians, c = degrees[2] * kRadians;
        const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
        const double sc = std::sin(c), cc = std::cos(c);
        const double rows[3][3] = {{cb * cc, sa * sb * cc - ca * sc, ca * sb * cc + sa * sc},
                                   {cb * sc, sa * sb * sc + ca * cc, ca * sb * sc - sa * cc},
                                   {-sb, sa * cb, ca * cb}};
        std::copy(&rows[0][0], &rows[0][0] + 9, &r[0][0]);
        for (int i = 0; i < 3; ++i) shift[i] = shiftBy[i];
    }

    void apply(GeometryCoord& p) const {
        const double x = p.x, y = p.y, z = p.z;
        p.x = static_cast<float>(r[0][0] * x + r[0][1] * y + r[0][2] * z + shift[0]);
        p.y = static_cast<float>(r[1][0] * x + r[1][1] * y + r[1][2] * z + shift[1]);
        p.z = static_cast<float>(r[2][0] * x + r[2][1] * y + r[2][2] * z + shift[2]);
    }
};

}  // namespace

void OutputContext::generateMovedStructure(std::string_view numbers) {
    std::int64_t increment = 0, repeats = 0;
    float values[7] = {0, 0, 0, 0, 0, 0, 0};  // three angles, three shifts, first tag
    const int read = scan(numbers, "%ld %ld %f %f %f %f %f %f %f", &increment, &repeats, &values[0],
                          &values[1], &values[2], &values[3], &values[4], &values[5], &values[6]);
    if (read != 9 || repeats < 1 || !std::isfinite(values[6])) return;
    // The copies start at the first segment of the named tag (tag 0: segment 1).
    const double namedTag = std::floor(static_cast<double>(values[6]) + 0.5);
    std::int64_t first = 1;
    if (namedTag >= 1) {
        first = 0;
        for (const StructureElement& e : structureArray_) {
            const StructureInfo* g = e.info();
            if (g->startSegment >= 1 && static_cast<double>(g->tag) == namedTag &&
                (first == 0 || g->startSegment < first)) {
                first = g->startSegment;
            }
        }
        if (first == 0) return;  // the solver stops the run on an unknown tag
    }
    std::vector<std::size_t> sources;
    std::int64_t next = 0;
    for (std::size_t i = 0; i < structureArray_.size(); ++i) {
        const StructureInfo* g = structureArray_[i].info();
        next = std::max(next, g->endSegment);
        if (g->startSegment >= first) sources.push_back(i);
    }
    next = saturatingAdd(next, 1);
    const Move move(&values[0], &values[3]);
    std::vector<StructureElement> previous;
    for (std::size_t i : sources) previous.push_back(structureArray_[i]);
    for (std::int64_t pass = 1; pass <= repeats && !previous.empty(); ++pass) {
        std::vector<StructureElement> made;
        for (const StructureElement& source : previous) {
            if (structureArray_.size() >= kMaxStructureElements) return;
            StructureElement copy = StructureElement::initWithStructureElement(source);
            StructureInfo* g = copy.info();
            if (g->tag != 0) g->tag = saturatingAdd(g->tag, increment);
            const std::int64_t length = saturatingSub(g->endSegment, g->startSegment);
            g->startSegment = next;
            g->endSegment = saturatingAdd(next, length);
            next = saturatingAdd(g->endSegment, 1);
            move.apply(g->end[0]);
            move.apply(g->end[1]);
            structureArray_.push_back(copy);
            made.push_back(copy);
        }
        previous = std::move(made);
    }
}

}  // namespace kalvor
