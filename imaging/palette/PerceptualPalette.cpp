// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/PerceptualPalette.h"

#include "imaging/Workers.h"
#include "imaging/nearest/ColorsByCell.h"
#include "imaging/palette/PerceptualColor.h"
#include "imaging/palette/RankedPalette.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

using namespace colorcells;

namespace {

// At most this many points go into the median cut and the k-means passes.
constexpr std::size_t kMostPoints = std::size_t(1) << 18;
constexpr int kMeansPasses = 5;
// A just-noticeable difference, and the share of its cluster's pixels that one colour must have
// to become the entry, in the snap.
constexpr std::int64_t kJustNoticeable = kPerceptualUnits;
constexpr double kSnapShare = 0.2;
// A skin of a few colours more than 256 whose frequency palette holds this percentage of its
// pixels exactly keeps those colours: the few pixels left take their nearest entries, where a
// fitted palette would blend many colours by a little.
constexpr std::int64_t kFewColoursPercent = 99;
// The median cut sorts a box's points along an axis into at most this many bins.
constexpr int kMostBins = 4096;

// Keeps the `limit` least of the keys offered, in a heap whose top is the greatest kept.
template <class Key> void keepLeast(std::vector<Key>& kept, std::size_t limit, const Key& key) {
    if (kept.size() < limit) {
        kept.push_back(key);
        std::push_heap(kept.begin(), kept.end());
    } else if (limit > 0 && key < kept.front()) {
        std::pop_heap(kept.begin(), kept.end());
        kept.back() = key;
        std::push_heap(kept.begin(), kept.end());
    }
}

using Place = std::array<std::int32_t, 3>;

Place placeOf(TColor color) {
    const PerceptualColor p = perceptualOf(color);
    return {p.l, p.a, p.b};
}

std::int64_t squaredDistance(const Place& p, const Place& q) {
    const std::int64_t d0 = p[0] - q[0], d1 = p[1] - q[1], d2 = p[2] - q[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// The place in cell order (ColorsByCell) of a colour of the set.
std::size_t cellOrderOf(const ColorsByCell& byCell, TColor color) {
    const int cell = cellOf(color);
    const int bit = bitOf(color.red(), color.green(), color.blue());
    const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
    return byCell.colorsBefore[static_cast<std::size_t>(cell)] +
           static_cast<std::size_t>(
               std::popcount(byCell.words[static_cast<std::size_t>(cell)] & below));
}

// The census's colours laid out by cell, with the pixel count and the place of each colour in
// cell order.
struct CensusByCell {
    CensusByCell(const std::vector<TColorCount>& colors, Workers workers)
        : byCell(
              colors, [](const TColorCount& entry) { return entry.color; }, workers),
          count(colors.size()), place(colors.size()) {
        // The colours are distinct: each worker writes places of its own.
        const auto size = static_cast<std::int64_t>(colors.size());
        runWorkers(workers, [&](int worker) {
            for (std::int64_t i = size * worker / workers.count;
                 i < size * (worker + 1) / workers.count; ++i) {
                const TColorCount& entry = colors[static_cast<std::size_t>(i)];
                const std::size_t at = cellOrderOf(byCell, entry.color);
                count[at] = entry.count;
                place[at] = placeOf(entry.color);
            }
        });
    }

    ColorsByCell byCell;
    std::vector<std::int32_t> count;
    std::vector<Place> place;
};

// The masks of the bits of a cell's word that gather into one point: the 2 x 2 x 2 corners of
// the cell.
constexpr std::array<std::uint64_t, 8> kCornerMasks = [] {
    std::array<std::uint64_t, 8> masks{};
    for (int bit = 0; bit < 64; ++bit) {
        const int red = bit & 3, green = bit >> 2 & 3, blue = bit >> 4;
        masks[static_cast<std::size_t>((red >> 1) | (green >> 1) << 1 | (blue >> 1) << 2)] |=
            std::uint64_t{1} << bit;
    }
    return masks;
}();

// The points the palette is fitted to: each colour, or each group of neighbouring colours, at
// its weighted mean, weighed by its pixels, with its most frequent colour.
struct Points {
    std::vector<Place> place;
    std::vector<std::int64_t> weight;
    std::vector<TColor> dominant;
    std::vector<std::int32_t> dominantCount;

    std::size_t size() const { return place.size(); }
};

// 1: every colour its own point; 2: the corners of a cell; 4: whole cells. The finest that
// gives at most kMostPoints points.
int groupSide(const ColorsByCell& byCell) {
    if (byCell.count() <= kMostPoints) return 1;
    std::size_t corners = 0;
    for (const std::uint64_t word : byCell.words)
        for (const std::uint64_t mask : kCornerMasks)
            corners += (word & mask) != 0 ? 1 : 0;
    return corners <= kMostPoints ? 2 : 4;
}

// Above the complexity bound: a worker's cell walk and the parts' merge.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
Points gatherPoints(const CensusByCell& census, Workers workers) {
    const ColorsByCell& byCell = census.byCell;
    const int side = groupSide(byCell);
    std::vector<Points> parts(static_cast<std::size_t>(workers.count));
    // Above the complexity bound: one loop nest over cells and colours.
    // NOLINTNEXTLINE(readability-function-cognitive-complexity)
    runWorkers(workers, [&](int worker) {
        Points& part = parts[static_cast<std::size_t>(worker)];
        const int first = byCell.firstCellOf(worker, workers.count);
        const int end = byCell.firstCellOf(worker + 1, workers.count);
        const std::size_t expected = byCell.colorsBefore[static_cast<std::size_t>(end)] -
                                     byCell.colorsBefore[static_cast<std::size_t>(first)];
        const std::size_t room = side == 1 ? expected : expected / 2 + 1;
        part.place.reserve(room);
        part.weight.reserve(room);
        part.dominant.reserve(room);
        part.dominantCount.reserve(room);
        auto gather = [&](int cell, std::uint64_t bits) {
            const std::uint64_t word = byCell.words[static_cast<std::size_t>(cell)];
            const std::size_t before = byCell.colorsBefore[static_cast<std::size_t>(cell)];
            std::int64_t weight = 0;
            std::array<std::int64_t, 3> sum{};
            std::int32_t most = 0;
            int mostBit = 0;
            for (; bits != 0; bits &= bits - 1) {
                const int bit = std::countr_zero(bits);
                const std::size_t at =
                    before +
                    static_cast<std::size_t>(std::popcount(word & ((std::uint64_t{1} << bit) - 1)));
                const std::int32_t count = census.count[at];
                weight += count;
                for (int axis = 0; axis < 3; ++axis)
                    sum[static_cast<std::size_t>(axis)] +=
                        std::int64_t(count) * census.place[at][static_cast<std::size_t>(axis)];
                if (count > most) most = count, mostBit = bit;
            }
            Place mean{};
            for (int axis = 0; axis < 3; ++axis)
                mean[static_cast<std::size_t>(axis)] = static_cast<std::int32_t>(
                    std::lrint(static_cast<double>(sum[static_cast<std::size_t>(axis)]) /
                               static_cast<double>(weight)));
            part.place.push_back(mean);
            part.weight.push_back(weight);
            part.dominant.push_back(ColorsByCell::colorAt(cell, mostBit));
            part.dominantCount.push_back(most);
        };
        for (int cell = first; cell < end; ++cell) {
            const std::uint64_t word = byCell.words[static_cast<std::size_t>(cell)];
            if (word == 0) continue;
            if (side == 4) {
                gather(cell, word);
            } else if (side == 2) {
                for (const std::uint64_t mask : kCornerMasks)
                    if ((word & mask) != 0) gather(cell, word & mask);
            } else {
                for (std::uint64_t bits = word; bits != 0; bits &= bits - 1)
                    gather(cell, bits & (~bits + 1));
            }
        }
    });
    Points points;
    std::size_t total = 0;
    for (const Points& part : parts)
        total += part.size();
    points.place.reserve(total);
    points.weight.reserve(total);
    points.dominant.reserve(total);
    points.dominantCount.reserve(total);
    for (const Points& part : parts) {
        points.place.insert(points.place.end(), part.place.begin(), part.place.end());
        points.weight.insert(points.weight.end(), part.weight.begin(), part.weight.end());
        points.dominant.insert(points.dominant.end(), part.dominant.begin(), part.dominant.end());
        points.dominantCount.insert(points.dominantCount.end(), part.dominantCount.begin(),
                                    part.dominantCount.end());
    }
    return points;
}

// The weight of a set of points and the sums of their weighted coordinates and squares, exact.
struct Moments {
    std::int64_t weight = 0;
    std::array<std::int64_t, 3> sum{}, squares{};

    // The weight and the sums alone, enough for the mean.
    void addMean(const std::array<std::int32_t, 3>& place, std::int64_t pointWeight) {
        weight += pointWeight;
        for (std::size_t axis = 0; axis < 3; ++axis)
            sum[axis] += pointWeight * place[axis];
    }
    void add(const Moments& other) {
        weight += other.weight;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            sum[axis] += other.sum[axis];
            squares[axis] += other.squares[axis];
        }
    }
    Moments minus(const Moments& other) const {
        Moments rest = *this;
        rest.weight -= other.weight;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            rest.sum[axis] -= other.sum[axis];
            rest.squares[axis] -= other.squares[axis];
        }
        return rest;
    }
    // The weighted squared distances from the mean along one axis, and in all.
    double spreadAlong(std::size_t axis) const {
        if (weight == 0) return 0;
        const auto s = static_cast<double>(sum[axis]);
        return static_cast<double>(squares[axis]) - s * s / static_cast<double>(weight);
    }
    double spread() const { return spreadAlong(0) + spreadAlong(1) + spreadAlong(2); }
    Place mean() const {
        Place m{};
        for (std::size_t axis = 0; axis < 3; ++axis)
            m[axis] = static_cast<std::int32_t>(
                std::lrint(static_cast<double>(sum[axis]) / static_cast<double>(weight)));
        return m;
    }
};

Moments momentsOf(const Place& place, std::int64_t weight) {
    Moments m;
    m.weight = weight;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        m.sum[axis] = weight * place[axis];
        m.squares[axis] = weight * place[axis] * place[axis];
    }
    return m;
}

// The median cut over the points, `order` their indices: up to `wanted` boxes, each a run of
// `order`, their means returned in the order the cuts leave them.
class MedianCut {
public:
    MedianCut(const Points& points, std::vector<std::uint32_t>& order)
        : points_(points), order_(order) {}

    std::vector<Place> cut(int wanted) {
        Moments all;
        for (std::size_t i = 0; i < points_.size(); ++i)
            all.add(momentsOf(points_.place[i], points_.weight[i]));
        boxes_.push_back({0, order_.size(), all});
        while (static_cast<int>(boxes_.size()) < wanted) {
            std::size_t widest = boxes_.size();
            double most = 0;
            for (std::size_t b = 0; b < boxes_.size(); ++b)
                if (const double spread = boxes_[b].moments.spread(); spread > most)
                    most = spread, widest = b;
            if (widest == boxes_.size() || !split(widest)) break;
        }
        std::vector<Place> means;
        for (const Box& box : boxes_)
            means.push_back(box.moments.mean());
        return means;
    }

private:
    struct Box {
        std::size_t begin, end;
        Moments moments;
    };

    // Cuts box b in two across its most spread axis, where the halves are spread least; false
    // when its points all lie in one place.
    bool split(std::size_t b) {
        const Box box = boxes_[b];
        std::array<std::size_t, 3> axes{0, 1, 2};
        std::stable_sort(axes.begin(), axes.end(), [&](std::size_t p, std::size_t q) {
            return box.moments.spreadAlong(p) > box.moments.spreadAlong(q);
        });
        for (const std::size_t axis : axes) {
            std::int32_t low = std::numeric_limits<std::int32_t>::max();
            std::int32_t high = std::numeric_limits<std::int32_t>::min();
            for (std::size_t k = box.begin; k < box.end; ++k) {
                const std::int32_t x = points_.place[order_[k]][axis];
                low = std::min(low, x);
                high = std::max(high, x);
            }
            if (low == high) continue;
            int shift = 0;
            while (((high - low) >> shift) >= kMostBins)
                ++shift;
            const auto binOf = [&](std::uint32_t i) {
                return static_cast<std::size_t>((points_.place[i][axis] - low) >> shift);
            };
            const auto bins = static_cast<std::size_t>((high - low) >> shift) + 1;
            bins_.assign(bins, Moments{});
            for (std::size_t k = box.begin; k < box.end; ++k)
                bins_[binOf(order_[k])].add(
                    momentsOf(points_.place[order_[k]], points_.weight[order_[k]]));
            Moments left;
            double least = std::numeric_limits<double>::infinity();
            std::size_t cutAfter = bins;
            Moments bestLeft;
            for (std::size_t bin = 0; bin + 1 < bins; ++bin) {
                left.add(bins_[bin]);
                if (left.weight == 0 || left.weight == box.moments.weight) continue;
                const double spread = left.spread() + box.moments.minus(left).spread();
                if (spread < least) least = spread, cutAfter = bin, bestLeft = left;
            }
            if (cutAfter == bins) continue;
            const auto middle =
                std::partition(order_.begin() + static_cast<std::ptrdiff_t>(box.begin),
                               order_.begin() + static_cast<std::ptrdiff_t>(box.end),
                               [&](std::uint32_t i) { return binOf(i) <= cutAfter; });
            const auto split = static_cast<std::size_t>(middle - order_.begin());
            boxes_[b] = {box.begin, split, bestLeft};
            boxes_.push_back({split, box.end, box.moments.minus(bestLeft)});
            return true;
        }
        return false;
    }

    const Points& points_;
    std::vector<std::uint32_t>& order_;
    std::vector<Box> boxes_;
    std::vector<Moments> bins_;
};

// An entry of the palette being built: where it lies, and for an entry held in place or
// snapped, its exact colour.
struct Entry {
    Place place;
    bool locked = false;
    bool exact = false;
    TColor color;
};

// The k-means passes: each point goes to its nearest entry, then each free entry moves to the
// weighted mean of its points.
class Means {
public:
    Means(const Points& points, std::vector<Entry>& entries, Workers workers)
        : points_(points), entries_(entries), workers_(workers), nearest_(points.size()),
          distance_(points.size()),
          sums_(static_cast<std::size_t>(workers.count), std::vector<Moments>(entries.size())) {}

    void pass() {
        assign();
        move();
    }

    // The points of each entry after the last pass.
    const std::vector<std::uint16_t>& nearest() const { return nearest_; }
    const std::vector<Moments>& clusters() const { return clusters_; }

private:
    // The entries ordered by lightness, so that a search can stop once the lightness alone is
    // farther than the best entry found.
    struct Sorted {
        Place place;
        std::uint32_t entry;
    };

    void assign() {
        sorted_.clear();
        for (std::size_t e = 0; e < entries_.size(); ++e)
            sorted_.push_back({entries_[e].place, static_cast<std::uint32_t>(e)});
        std::sort(sorted_.begin(), sorted_.end(), [](const Sorted& p, const Sorted& q) {
            return p.place[0] != q.place[0] ? p.place[0] < q.place[0] : p.entry < q.entry;
        });
        const auto size = static_cast<std::int64_t>(points_.size());
        runWorkers(workers_, [&](int worker) {
            std::vector<Moments>& sums = sums_[static_cast<std::size_t>(worker)];
            std::fill(sums.begin(), sums.end(), Moments{});
            for (std::int64_t i = size * worker / workers_.count;
                 i < size * (worker + 1) / workers_.count; ++i) {
                const auto p = static_cast<std::size_t>(i);
                const auto [entry, distance] =
                    nearestEntry(points_.place[p], assigned_ ? nearest_[p] : 0);
                nearest_[p] = static_cast<std::uint16_t>(entry);
                distance_[p] = distance;
                sums[entry].addMean(points_.place[p], points_.weight[p]);
            }
        });
        assigned_ = true;
        clusters_.assign(entries_.size(), Moments{});
        for (const std::vector<Moments>& sums : sums_)
            for (std::size_t e = 0; e < entries_.size(); ++e)
                clusters_[e].add(sums[e]);
    }

    // The nearest entry and its squared distance; of equally near entries, the first. The
    // search starts from the distance to `guess`, the entry of the last pass, which most often
    // is the nearest again and cuts the search short.
    std::pair<std::size_t, std::int64_t> nearestEntry(const Place& place,
                                                      std::uint32_t guess) const {
        const auto start = static_cast<std::size_t>(
            std::lower_bound(sorted_.begin(), sorted_.end(), place[0],
                             [](const Sorted& s, std::int32_t l) { return s.place[0] < l; }) -
            sorted_.begin());
        std::int64_t best = squaredDistance(entries_[guess].place, place);
        std::uint32_t bestEntry = guess;
        auto consider = [&](const Sorted& s) {
            const std::int64_t dl = s.place[0] - place[0];
            if (dl * dl > best) return false;
            const std::int64_t d = squaredDistance(s.place, place);
            if (d < best || (d == best && s.entry < bestEntry)) best = d, bestEntry = s.entry;
            return true;
        };
        for (std::size_t k = start; k < sorted_.size() && consider(sorted_[k]); ++k) {
        }
        for (std::size_t k = start; k > 0 && consider(sorted_[k - 1]); --k) {
        }
        return {bestEntry, best};
    }

    // Each free entry to the mean of its points; one left without points to the point served
    // worst (the most pixels times the squared distance), each such point taken once.
    void move() {
        std::vector<std::size_t> empty;
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            if (entries_[e].locked) continue;
            if (clusters_[e].weight > 0)
                entries_[e].place = clusters_[e].mean();
            else
                empty.push_back(e);
        }
        if (empty.empty()) return;
        std::vector<std::pair<std::int64_t, std::uint32_t>> worst; // (-error, point)
        for (std::size_t p = 0; p < points_.size(); ++p) {
            const std::pair<std::int64_t, std::uint32_t> key{-points_.weight[p] * distance_[p],
                                                             static_cast<std::uint32_t>(p)};
            if (key.first == 0) continue;
            keepLeast(worst, empty.size(), key);
        }
        std::sort(worst.begin(), worst.end());
        for (std::size_t k = 0; k < worst.size(); ++k)
            entries_[empty[k]].place = points_.place[worst[k].second];
    }

    const Points& points_;
    std::vector<Entry>& entries_;
    Workers workers_;
    std::vector<std::uint16_t> nearest_;
    std::vector<std::int64_t> distance_;
    std::vector<std::vector<Moments>> sums_;
    std::vector<Moments> clusters_;
    std::vector<Sorted> sorted_;
    bool assigned_ = false;
};

// A free entry whose cluster is held for kSnapShare or more by one exact colour within a
// just-noticeable difference of the entry becomes that colour.
void snap(const Points& points, const Means& means, std::vector<Entry>& entries) {
    std::vector<std::size_t> mostOf(entries.size(), points.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        std::size_t& most = mostOf[means.nearest()[p]];
        if (most == points.size() || points.dominantCount[p] > points.dominantCount[most]) most = p;
    }
    for (std::size_t e = 0; e < entries.size(); ++e) {
        Entry& entry = entries[e];
        const std::size_t p = mostOf[e];
        if (entry.locked || p == points.size()) continue;
        const double share = static_cast<double>(points.dominantCount[p]) /
                             static_cast<double>(means.clusters()[e].weight);
        const Place exact = placeOf(points.dominant[p]);
        if (share >= kSnapShare &&
            squaredDistance(exact, entry.place) <= kJustNoticeable * kJustNoticeable) {
            entry.exact = true;
            entry.color = points.dominant[p];
            entry.place = exact;
        }
    }
}

// The colours of the census served worst by the table, at most `wanted` of them, worst first:
// the most pixels times the squared distance to their entry, then those whose entry lies on
// their own place but is another colour (some neighbouring colours share a place), the most
// pixels first. A colour its entry holds exactly is never among them.
std::vector<TColor> worstServed(const CensusByCell& census, NearestTable& table,
                                const std::vector<TColor>& colors,
                                const std::vector<Place>& entryPlaces, std::size_t wanted,
                                Workers workers) {
    // (-error, -pixels of a colour at its entry's place, colour value)
    using Key = std::tuple<std::int64_t, std::int64_t, std::uint32_t>;
    std::vector<std::vector<Key>> parts(static_cast<std::size_t>(workers.count));
    const ColorsByCell& byCell = census.byCell;
    runWorkers(workers, [&](int worker) {
        std::vector<Key>& worst = parts[static_cast<std::size_t>(worker)];
        worst.reserve(wanted);
        const int end = byCell.firstCellOf(worker + 1, workers.count);
        for (int cell = byCell.firstCellOf(worker, workers.count); cell < end; ++cell) {
            std::size_t at = byCell.colorsBefore[static_cast<std::size_t>(cell)];
            byCell.forEachColorOf(cell, [&](TColor color) {
                const std::uint8_t entry = table.indexOf(color);
                const std::int32_t count = census.count[at];
                const std::int64_t error =
                    std::int64_t(count) * squaredDistance(census.place[at], entryPlaces[entry]);
                ++at;
                if (error == 0 && colors[entry].value() == color.value()) return;
                keepLeast(worst, wanted,
                          Key{-error, error == 0 ? -std::int64_t(count) : 0,
                              static_cast<std::uint32_t>(color.value())});
            });
        }
    });
    std::vector<Key> all;
    for (const std::vector<Key>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    all.resize(std::min(all.size(), wanted));
    std::vector<TColor> worst;
    worst.reserve(all.size());
    for (const Key& key : all)
        worst.push_back(TColor(static_cast<std::int32_t>(std::get<2>(key))));
    return worst;
}

// Whether the frequency palette, the kept painted ranks and the first others, holds at least
// kFewColoursPercent of the pixels exactly.
bool frequencyPaletteHoldsNearlyAll(const Tmakepalette& census,
                                    const std::vector<KeptPaintedColor>& kept) {
    std::int64_t all = 0, held = 0;
    for (const TColorCount& entry : census.colors)
        all += entry.count;
    std::vector<std::int32_t> keptRanks; // of those among the first 256, in rank order
    for (const KeptPaintedColor& color : kept) {
        held += color.count;
        if (color.rank >= 0) keptRanks.push_back(color.rank);
    }
    int others = kRankedPaletteSize - static_cast<int>(kept.size());
    for (std::int32_t rank = 0; others > 0 && rank < census.Count(); ++rank)
        if (!std::binary_search(keptRanks.begin(), keptRanks.end(), rank)) {
            held += census.ranked[static_cast<std::size_t>(rank)].count;
            --others;
        }
    return held * 100 >= all * kFewColoursPercent;
}

// The fitted palette: the painted colours, then the free entries of the median cut moved by the
// k-means passes and snapped. Fewer than 256 when the points lie in too few places.
std::vector<TColor> fittedColors(const std::vector<KeptPaintedColor>& kept,
                                 const CensusByCell& byCell, Workers workers) {
    std::vector<Entry> entries;
    entries.reserve(kRankedPaletteSize);
    for (const KeptPaintedColor& color : kept)
        entries.push_back({placeOf(color.color), true, true, color.color});
    const std::size_t locked = entries.size();

    const Points points = gatherPoints(byCell, workers);
    std::vector<std::uint32_t> order(points.size());
    std::iota(order.begin(), order.end(), 0u);
    for (const Place& mean :
         MedianCut(points, order).cut(kRankedPaletteSize - static_cast<int>(locked)))
        entries.push_back({mean, false, false, TColor()});

    Means means(points, entries, workers);
    for (int pass = 0; pass < kMeansPasses; ++pass)
        means.pass();
    snap(points, means, entries);

    std::vector<TColor> colors;
    colors.reserve(entries.size());
    for (const Entry& entry : entries)
        colors.push_back(entry.exact ? entry.color
                                     : colorAt(entry.place[0], entry.place[1], entry.place[2]));
    return colors;
}

} // namespace

PerceptualPalette perceptualPalette(const Tmakepalette& census, const PaintedColors& painted,
                                    Workers workers) {
    PerceptualPalette result;
    if (census.Count() <= kRankedPaletteSize) {
        result.colors = rankedPalette(census, painted);
        return result;
    }
    workers.count = std::max(workers.count, 1);

    const std::vector<KeptPaintedColor> kept = keptPaintedColors(census, painted, workers);
    const CensusByCell byCell(census.colors, workers);
    std::vector<TColor> colors = frequencyPaletteHoldsNearlyAll(census, kept)
                                     ? rankedPalette(census, painted, workers)
                                     : fittedColors(kept, byCell, workers);
    // Entries the median cut could not make are filled below.
    colors.resize(kRankedPaletteSize, kPaletteFiller);

    // Repeated and unused entries take the colours served worst, until none is left or every
    // colour of the census is held exactly. A colour taken is held exactly from then on and an
    // entry given up held none, so each round holds more colours exactly than the one before:
    // the rounds end, almost always after one.
    std::array<std::int64_t, 256> pixels{};
    for (;;) {
        result.nearest = std::make_unique<NearestTable>(
            NearestPalette(colors, ColorSpace::Perceptual), census.colors, workers, &byCell.place);
        pixels = result.nearest->pixelsPerEntry(census.colors);
        std::vector<std::size_t> bad;
        std::vector<std::int32_t> seen;
        for (std::size_t e = 0; e < colors.size(); ++e) {
            const std::int32_t value = colors[e].value();
            if (pixels[e] == 0 || std::find(seen.begin(), seen.end(), value) != seen.end())
                bad.push_back(e);
            seen.push_back(value);
        }
        if (bad.empty()) break;
        std::vector<Place> places;
        places.reserve(colors.size());
        for (const TColor color : colors)
            places.push_back(placeOf(color));
        const std::vector<TColor> worst =
            worstServed(byCell, *result.nearest, colors, places, bad.size(), workers);
        if (worst.empty()) break;
        for (std::size_t k = 0; k < worst.size(); ++k)
            colors[bad[k]] = worst[k];
    }

    // Most used first; of equally used entries, the painted ones, then the others in the order
    // they were made.
    std::array<std::uint8_t, 256> byUse{};
    std::iota(byUse.begin(), byUse.end(), std::uint8_t{0});
    std::stable_sort(byUse.begin(), byUse.end(),
                     [&](std::uint8_t p, std::uint8_t q) { return pixels[p] > pixels[q]; });
    std::array<std::uint8_t, 256> newIndex{};
    result.colors.resize(kRankedPaletteSize);
    for (std::size_t k = 0; k < byUse.size(); ++k) {
        newIndex[byUse[k]] = static_cast<std::uint8_t>(k);
        result.colors[k] = colors[byUse[k]];
    }
    result.nearest->renumber(newIndex, census.colors, workers);
    return result;
}
