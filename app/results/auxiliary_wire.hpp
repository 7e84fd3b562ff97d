#pragma once
// Record of one auxiliary wire that the deck generator adds to a model (a radial, the
// wire that carries a current source, or a termination wire). The listing parsers and the
// geometry plot look records up by the auxiliary wire's tag to hide or relabel the wire.

#include <cstdint>

namespace kalvor {

class Exception {
  public:
    enum WireType : std::int64_t { kRadial = 1, kCurrentSource = 2, kTermination = 3 };

    Exception(std::int64_t wireType, std::int64_t tag, std::int64_t tagOfTarget, std::int64_t segmentOfTarget)
        : wireType_(wireType), tag_(tag), tagOfTarget_(tagOfTarget), segmentOfTarget_(segmentOfTarget) {}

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

}  // namespace kalvor
