// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/KMeans.h"

#include "imaging/nearest/EntriesNearBox.h"
#include "platform/system/CpuDispatch.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

using namespace nearestbox;

namespace perceptual {

namespace {

// The points are searched in groups of kGroupPoints that follow one another (the points lie in
// the order of their cells, so a group's lie close together), each group in runs of kRunPoints:
// the entries that can be nearest to some point of a group's box are picked once for the group,
// those of a run's box among them, and each of those measured against all the run's points at
// once, in the lanes of vectors of eight 32-bit numbers (the compiler's vector extension; on a
// processor with AVX2 one instruction each). A squared distance in the space stays below 2^31:
// lightness lies within 0 to 6400 units and each opponent axis within about -2800 to 2800.
constexpr std::size_t kGroupPoints = 1024, kRunPoints = 128;
constexpr int kLanes = 8;
constexpr std::size_t kRunVectors = kRunPoints / kLanes;
using Lanes = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));
#define GORVIK_LANES_INLINE [[gnu::always_inline]] inline
// Lanes pass between functions that are always inlined, never by a call: the compiler's warning
// that returning them from a call differs with AVX does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

Box boxOf(const Points& points, std::size_t begin, std::size_t end) {
    Box box = kNoBox;
    for (std::size_t p = begin; p < end; ++p)
        widen(box, points.place[p]);
    return box;
}

// What a worker's share of the points gives: each point's entry and squared distance, and the
// sums of each entry's points.
struct Assigned {
    std::vector<std::uint16_t>& nearest;
    std::vector<std::int64_t>& distance;
    std::vector<Moments>& sums;
};

// The nearest of `candidates` (in index order, so that of equally near ones the first wins) to
// each point of the run from `first`, `count` of them.
GORVIK_LANES_INLINE void assignRun(const Points& points, std::size_t first, std::size_t count,
                                   const std::vector<Candidate>& candidates, Assigned& out) {
    std::array<Lanes, kRunVectors> x{}, y{}, z{};
    for (std::size_t i = 0; i < kRunPoints; ++i) {
        const Place& place = points.place[first + std::min(i, count - 1)];
        x[i / kLanes][i % kLanes] = place[0];
        y[i / kLanes][i % kLanes] = place[1];
        z[i / kLanes][i % kLanes] = place[2];
    }
    std::array<Lanes, kRunVectors> best{}, entry{};
    for (Lanes& lanes : best)
        lanes += std::numeric_limits<std::int32_t>::max();
    for (const Candidate& c : candidates) {
        const Lanes cx = Lanes{} + c.point[0], cy = Lanes{} + c.point[1], cz = Lanes{} + c.point[2],
                    index = Lanes{} + c.index;
        for (std::size_t v = 0; v < kRunVectors; ++v) {
            const Lanes dx = x[v] - cx, dy = y[v] - cy, dz = z[v] - cz;
            const Lanes d = dx * dx + dy * dy + dz * dz;
            const auto nearer = d < best[v];
            best[v] = nearer ? d : best[v];
            entry[v] = nearer ? index : entry[v];
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t p = first + i;
        const auto e = static_cast<std::size_t>(entry[i / kLanes][i % kLanes]);
        out.nearest[p] = static_cast<std::uint16_t>(e);
        out.distance[p] = best[i / kLanes][i % kLanes];
        out.sums[e].addMean(points.place[p], points.weight[p]);
    }
}

GORVIK_LANES_INLINE void assignGroupsIn(const Points& points, const std::vector<Candidate>& all,
                                        std::size_t firstGroup, std::size_t endGroup,
                                        Assigned& out) {
    std::vector<Candidate> inGroup, inRun;
    std::array<Box, kGroupPoints / kRunPoints> runBoxes{};
    const std::size_t size = points.size();
    for (std::size_t group = firstGroup; group < endGroup; ++group) {
        const std::size_t begin = group * kGroupPoints;
        const std::size_t end = std::min(size, begin + kGroupPoints);
        const std::size_t runs = (end - begin + kRunPoints - 1) / kRunPoints;
        Box box = kNoBox;
        for (std::size_t run = 0; run < runs; ++run) {
            const std::size_t first = begin + run * kRunPoints;
            runBoxes[run] = boxOf(points, first, std::min(end, first + kRunPoints));
            widen(box, runBoxes[run]);
        }
        pick(all, box, inGroup);
        for (std::size_t run = 0; run < runs; ++run) {
            pick(inGroup, runBoxes[run], inRun);
            const std::size_t first = begin + run * kRunPoints;
            assignRun(points, first, std::min(end - first, kRunPoints), inRun, out);
        }
    }
}

using AssignGroups = void (*)(const Points&, const std::vector<Candidate>&, std::size_t,
                              std::size_t, Assigned&);

void assignGroupsBaseline(const Points& points, const std::vector<Candidate>& all,
                          std::size_t firstGroup, std::size_t endGroup, Assigned& out) {
    assignGroupsIn(points, all, firstGroup, endGroup, out);
}

// The same compiled for AVX2, picked at run time where the processor has it.
#ifdef GORVIK_AVX2_CODE
__attribute__((target("avx2"))) void assignGroupsAvx2(const Points& points,
                                                      const std::vector<Candidate>& all,
                                                      std::size_t firstGroup, std::size_t endGroup,
                                                      Assigned& out) {
    assignGroupsIn(points, all, firstGroup, endGroup, out);
}
#endif

AssignGroups assignGroups() {
    return pickedKernel<AssignGroups>(assignGroupsBaseline, GORVIK_AVX2_KERNEL(assignGroupsAvx2));
}

} // namespace

void Means::assign() {
    std::vector<Candidate> all;
    all.reserve(entries_.size());
    for (std::size_t e = 0; e < entries_.size(); ++e)
        all.push_back({0, entries_[e].place, static_cast<std::int32_t>(e)});
    const std::size_t groups = (points_.size() + kGroupPoints - 1) / kGroupPoints;
    const auto parts = static_cast<std::size_t>(workers_.count);
    const AssignGroups assignTo = assignGroups();
    runWorkers(workers_, [&](int worker) {
        const auto part = static_cast<std::size_t>(worker);
        std::vector<Moments>& sums = sums_[part];
        std::fill(sums.begin(), sums.end(), Moments{});
        Assigned out{nearest_, distance_, sums};
        assignTo(points_, all, groups * part / parts, groups * (part + 1) / parts, out);
    });
    clusters_.assign(entries_.size(), Moments{});
    for (const std::vector<Moments>& sums : sums_)
        for (std::size_t e = 0; e < entries_.size(); ++e)
            clusters_[e].add(sums[e]);
}

void Means::move() {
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

} // namespace perceptual
