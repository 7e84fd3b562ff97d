#pragma once
// Record of one auxiliary wire that a deck adds to the model: a ground radial, the short
// wire far above the antenna that carries a current source, or a termination wire. The
// records travel with the listing to the result views, which look them up by the
// auxiliary wire's tag to hide or relabel the wire. A plain immutable value, shared by
// the model library (which records them per run) and the listing parsers.

#include <cstdint>

namespace kq {

struct Exception {
    enum WireType : std::int64_t { kRadial = 1, kCurrentSource = 2, kTermination = 3 };

    Exception(std::int64_t type, std::int64_t auxiliaryTag, std::int64_t targetTag,
              std::int64_t targetSegment)
        : wireType_(type), tag_(auxiliaryTag), tagOfTarget_(targetTag), segmentOfTarget_(targetSegment) {}

    static Exception exceptionForRadial(std::int64_t tag) { return Exception(kRadial, tag, 0, 0); }
    static Exception exceptionForCurrentSource(std::int64_t tag, std::int64_t targetTag,
                                               std::int64_t targetSegment) {
        return Exception(kCurrentSource, tag, targetTag, targetSegment);
    }
    static Exception exceptionForTermination(std::int64_t tag, std::int64_t targetTag,
                                             std::int64_t targetSegment) {
        return Exception(kTermination, tag, targetTag, targetSegment);
    }

    std::int64_t wireType() const { return wireType_; }
    std::int64_t tag() const { return tag_; }
    std::int64_t tagOfTarget() const { return tagOfTarget_; }
    std::int64_t segmentOfTarget() const { return segmentOfTarget_; }

  private:
    std::int64_t wireType_;
    std::int64_t tag_;
    std::int64_t tagOfTarget_;
    std::int64_t segmentOfTarget_;
};

}  // namespace kq

namespace kalvor {

// The listing parsers and the result views name the record in their own namespace.
using kq::Exception;

}  // namespace kalvor
