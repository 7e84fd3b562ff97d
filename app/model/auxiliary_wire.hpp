#pragma once
// Record of one auxiliary wire that a deck adds to the model: a ground radial, the short
// wire far above the antenna that carries a current source, or a termination wire. The
// records travel with the listing to the result views, which look them up by the
// auxiliary wire's tag to hide or relabel the wire. A plain immutable value.

#include <cstdint>
#include <memory>

namespace kq {

struct Exception {
    enum WireType : std::int64_t { kRadial = 1, kCurrentSource = 2, kTermination = 3 };

    Exception(std::int64_t type, std::int64_t auxiliaryTag, std::int64_t targetTag,
              std::int64_t targetSegment)
        : wireType_(type), tag_(auxiliaryTag), tagOfTarget_(targetTag), segmentOfTarget_(targetSegment) {}

    static std::shared_ptr<Exception> exceptionForRadial(std::int64_t tag) {
        return std::make_shared<Exception>(kRadial, tag, 0, 0);
    }
    static std::shared_ptr<Exception> exceptionForCurrentSource(std::int64_t tag, std::int64_t targetTag,
                                                                std::int64_t targetSegment) {
        return std::make_shared<Exception>(kCurrentSource, tag, targetTag, targetSegment);
    }
    static std::shared_ptr<Exception> exceptionForTermination(std::int64_t tag, std::int64_t targetTag,
                                                              std::int64_t targetSegment) {
        return std::make_shared<Exception>(kTermination, tag, targetTag, targetSegment);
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
