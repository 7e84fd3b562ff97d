// Feedpoint table, reference row, selection keeping, menu, samples and clicks of the
// impedance views (see data_view.hpp).
#include "views/data_view.hpp"

#include <algorithm>
#include <cmath>

namespace kalvor {

namespace {

// Holds the data side of the impedance views: feedpoint impedances divided by z0 are copied from
// an output context into a fixed table, and samples, menu state and frequency selection are
// derived from it. updateWithContext has to run first, since the other methods read the rows and
// counts it sets. The selected frequency is kept in the context's feedpoint cache, so it is
// reconciled with the table after a new run. Clicks go through mouseDownInner, and pickNearest
// compares them with the view locations stored in the samples.
constexpr float kFullCircle = 6.2831855f;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

}  // namespace

float pointDistance(double x1, double y1, double x2, double y2) {
    const float dx = static_cast<float>(x1 - x2);
    const float dy = static_cast<float>(y1 - y2);
    return std::sqrt(dx * dx + dy * dy);
}

// Allocates 64 + 1 sample lists; the extra one is what buildSamples and samples return for an
// index out of range.
DataView::DataView()
    : table_(std::make_unique<std::array<FeedpointTableRow, kMaxFrequencies>>()),
      rxf_(at(kMaxFeedpoints) + 1) {}

// z0 must not be zero, as the impedances are divided by it. A null context replaces just z0_ and
// the pointer; the table and its counts stay as they were.
void DataView::updateWithContext(std::shared_ptr<OutputContext> context, const OutputContext* reference,
                                 float z0) {
    z0_ = z0;
    outputContext_ = std::move(context);
    if (!outputContext_) return;
    const OutputContext& c = *outputContext_;
    const auto& tables = c.arrayOfFeedpoints();
    numberOfFrequencies_ = std::min<std::int64_t>(static_cast<std::int64_t>(tables.size()), kMaxFrequencies);
    // Copies at most limit feedpoints and treats a null array as empty. limit must not exceed the
    // 64 entries a row can hold; the two uses pass 64 and 16.
    const auto fill = [z0](FeedpointTableRow& row, const FeedpointArray* feedpoints, std::int64_t limit) {
        const std::int64_t k =
            feedpoints ? std::min<std::int64_t>(static_cast<std::int64_t>(feedpoints->size()), limit) : 0;
        row.feedpoints = k;
        for (std::int64_t j = 0; j < k; ++j) {
            const FeedpointInfo* w = (*feedpoints)[at(j)].info();
            row.zr[at(j)] = static_cast<float>(w->zr / z0);
            row.zx[at(j)] = static_cast<float>(w->zi / z0);
            // A feedpoint's own frequency replaces the one preset from the context's frequency
            // list.
            row.frequency = static_cast<float>(w->frequency);
        }
        return k;
    };
    for (std::int64_t i = 0; i < numberOfFrequencies_; ++i) {
        FeedpointTableRow& row = (*table_)[at(i)];
        // A row without feedpoints keeps no frequency of an earlier table.
        row.frequency = i < static_cast<std::int64_t>(c.frequencies().size())
                            ? static_cast<float>(c.frequencies()[at(i)])
                            : 0.0f;
        // The count of the last row is what remains here, and rows may differ, so buildSamples
        // checks the count of the row it reads.
        numberOfFeedpoints_ = fill(row, tables[at(i)].get(), kMaxFeedpoints);
    }
    const FeedpointArray* refs = nullptr;
    // A separate reference context supplies its first frequency. When the context is its own
    // reference, the feedpoints of its previous run are used instead.
    if (reference != &c) {
        if (reference && !reference->arrayOfFeedpoints().empty())
            refs = reference->arrayOfFeedpoints()[0].get();
    } else {
        refs = c.previousFeedpointArray().get();
    }
    // A reference that is gone or holds no feedpoints shows none (not the last one's).
    if (refs && !refs->empty())
        fill(refFeedpoint_, refs, kMaxReferences);
    else
        refFeedpoint_.feedpoints = 0;
}

// The table is copied by value, while the context is shared. Menu state, off-screen feedpoint
// index and sample lists are not copied, so the receiving view has to set or build its own.
void DataView::copyTableFrom(const DataView& other) {
    *table_ = *other.table_;
    refFeedpoint_ = other.refFeedpoint_;
    numberOfFrequencies_ = other.numberOfFrequencies_;
    numberOfFeedpoints_ = other.numberOfFeedpoints_;
    outputContext_ = other.outputContext_;
    z0_ = other.z0_;
    interpolate_ = other.interpolate_;
    hasOutput_ = other.hasOutput_;
}

float DataView::makeOpticalScale(const ViewRect& rect) {
    // Grows with the square root of the height and stays at 1 for small views: 591 gives 1, 2364
    // gives 2.
    opticalScale_ = std::max(1.0f, std::sqrt(rect.height / 591.0f));
    return opticalScale_;
}

void DataView::drawPoint(platform::PDFConsumer& g, float x, float y, float radius) const {
    g.newpath();
    g.arc(x, y, 0.8f * radius, 0, kFullCircle);
    g.fill();
}

void DataView::drawSelectedPoint(platform::PDFConsumer& g, float x, float y, float radius) const {
    g.newpath();
    g.arc(x, y, 1.2f * radius, 0, kFullCircle);
    g.fill();
    // The hole needs another fill colour; saving and restoring keeps the caller's colour for the
    // next dot.
    g.save();
    g.setFillColor(donutHoleColor_);
    g.newpath();
    g.arc(x, y, 0.55f * radius, 0, kFullCircle);
    g.fill();
    g.restore();
}

// Needs a context, which both callers check. An index outside the rows in use is stored as row 0
// with frequency 0, which updateFeedpointFromOutputContext later reads as no selection.
void DataView::storeEntry(std::int64_t m, std::int64_t index) {
    const bool inUse = index >= 0 && index < numberOfFrequencies_;
    FeedpointCacheEntry entry;
    entry.frequencyIndex = inUse ? index : 0;
    entry.frequency = inUse ? row(index).frequency : 0.0f;
    entry.frequencies = numberOfFrequencies_;
    entry.feedpointNumber = m;
    outputContext_->setFeedpointCache(&entry, m);
}

// Picks the row with the smallest frequency difference; on a tie the earlier row wins. With rows
// at 14, 15 and 16 MHz, a previous 14.6 selects 15.
std::int64_t DataView::setCacheToClosestFrequency(std::int64_t m, const FeedpointCacheEntry& previous) {
    if (!outputContext_) return m;
    std::int64_t best = 0;
    float bestDistance = 1e9f;
    for (std::int64_t i = 0; i < numberOfFrequencies_; ++i) {
        const float d = std::fabs(row(i).frequency - previous.frequency);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    storeEntry(m, best);
    return m;
}

// Reconciles the stored selection with the current table: it is kept if it still fits, else moved
// to the nearest frequency. Without a valid menu selection nothing is changed.
void DataView::updateFeedpointFromOutputContext() {
    if (!outputContext_) return;
    const std::int64_t m = selectedFeedpointFromMenu();
    if (m < 0 || m >= OutputContext::kFeedpointCacheSize) return;
    const std::int64_t n = numberOfFrequencies_;
    const FeedpointCacheEntry e = *outputContext_->feedpointCache(m);
    const FeedpointCacheEntry s = *outputContext_->selectedFeedpointCache();
    // A stored row at or beyond the rows in use belongs to an earlier, longer run: it is
    // moved to the nearest frequency at once and never read.
    const bool rowInUse = s.frequencyIndex >= 0 && s.frequencyIndex < n;
    if (s.frequency < 0.001f) {
        // With no earlier selection the middle row is taken: row 4 of 10, row 2 of 5.
        storeEntry(m, n > 0 ? (n - 1) / 2 : 0);
    } else if (s.feedpointNumber == m) {
        bool found = false;
        for (std::int64_t i = 0; i < n && !found; ++i)
            found = std::fabs(row(i).frequency - s.frequency) < 0.01f;
        // The entry must also come from a table of the same length, because a row index means
        // something else once the number of frequencies changes.
        const bool current = e.frequency > 0.001f && e.frequencies == n &&
                             e.frequencyIndex == s.frequencyIndex && e.feedpointNumber == m;
        if (!(found && current && rowInUse)) setCacheToClosestFrequency(m, s);
    } else if (rowInUse) {
        storeEntry(m, s.frequencyIndex);  // switching feedpoints keeps the selected row
    } else {
        setCacheToClosestFrequency(m, s);
    }
}

std::int64_t DataView::selectedFeedpointFromMenu() const {
    return hasMenu_ ? menu_.selected : offscreenFeedpointMenuIndex_;
}

// Returns the item count. A changed count resets the selection to the first item and raises
// rebuilds; an unchanged count keeps the user's choice.
std::int64_t DataView::setupFeedpointMenu() {
    if (outputContext_ && numberOfFeedpoints_ > 0) {
        if (hasMenu_) {
            if (menu_.itemCount != numberOfFeedpoints_) {
                menu_.itemCount = numberOfFeedpoints_;
                menu_.selected = 0;
                ++menu_.rebuilds;
            }
            menu_.enabled = true;
        }
        return numberOfFeedpoints_;
    }
    if (hasMenu_) {
        // Counts a rebuild only if items were really removed, so repeated calls without data do
        // not trigger refills.
        if (menu_.itemCount != 0) ++menu_.rebuilds;
        menu_.itemCount = 0;
        menu_.selected = -1;
        menu_.enabled = false;
    }
    return 0;
}

void DataView::sort(std::span<RXFSample> samples) {
    std::stable_sort(samples.begin(), samples.end(),
                     [](const RXFSample& a, const RXFSample& b) { return a.frequency < b.frequency; });
}

std::vector<RXFSample>& DataView::buildSamples(std::int64_t j) {
    if (j < 0 || j >= kMaxFeedpoints) return rxf_.back();
    std::vector<RXFSample>& list = rxf_[at(j)];
    // Reserving the full table size up front means that later runs do not reallocate the list.
    if (list.capacity() < at(kMaxFrequencies)) list.reserve(at(kMaxFrequencies));
    list.resize(at(numberOfFrequencies_));
    std::int64_t count = 0;
    for (std::int64_t k = 0; k < numberOfFrequencies_; ++k) {
        const FeedpointTableRow& r = row(k);
        if (j >= r.feedpoints) continue;  // this frequency has no such feedpoint
        RXFSample& s = list[at(count)];
        s.rx = {r.zr[at(j)], r.zx[at(j)]};
        const auto [u, v] = impedanceToReflection(r.zr[at(j)], r.zx[at(j)]);
        s.uv = {u, v};
        s.viewLocation = {0, 0};
        s.frequency = r.frequency;
        // index is the position before sorting and frequencyIndex the table row, so neither need
        // match the final place in the list.
        s.index = count;
        s.frequencyIndex = k;
        ++count;
    }
    list.resize(at(count));
    sort(list);
    return list;
}

const std::vector<RXFSample>& DataView::samples(std::int64_t j) const {
    if (j < 0 || j >= kMaxFeedpoints) return rxf_.back();
    return rxf_[at(j)];
}

PickResult DataView::mouseDownInner(float, float) { return PickResult::Ignored; }

PickResult DataView::mouseDown(float x, float y) {
    const PickResult result = mouseDownInner(x, y);
    if (result == PickResult::Beep && beep_) beep_();
    return result;
}

// Distances up to 10 select, above 10 and up to 30 beep, and larger ones are ignored: 10 selects,
// 25 beeps, 31 does nothing. An empty list is ignored too.
PickResult DataView::pickNearest(std::span<const RXFSample> samples, float x, float y,
                                 const std::function<void(const RXFSample&)>& select) const {
    const RXFSample* nearest = nullptr;
    float best = 1000000;
    for (const RXFSample& s : samples) {
        const float d = pointDistance(x, y, s.viewLocation.first, s.viewLocation.second);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    if (nearest == nullptr) return PickResult::Ignored;
    if (best > 10) return best <= 30 ? PickResult::Beep : PickResult::Ignored;
    select(*nearest);
    return PickResult::Selected;
}

}  // namespace kalvor
