// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/detail/MarkLayout.h"

#include <algorithm>

namespace {

using i64 = std::int64_t;

// Floor division for a positive divisor.
i64 floorDiv(i64 a, i64 b) {
    return a / b - ((a % b != 0) && (a < 0));
}

// The indices n, first <= n < end, of marks spaced `step` apart from `origin` going in
// `direction` (+1 or -1) whose span [pos, pos + size) overlaps [0, extent):
// pos = origin + direction * n * step.
struct IndexRange {
    i64 first, end;
};

IndexRange overlapping(i64 origin, int direction, i64 step, i64 size, i64 extent, i64 end) {
    // The span overlaps when -size < pos < extent.
    i64 low, high; // inclusive bounds on n
    if (direction > 0) {
        low = floorDiv(-size - origin, step) + 1;   // origin + n*step > -size
        high = floorDiv(extent - 1 - origin, step); // origin + n*step <= extent - 1
    } else {
        low = floorDiv(origin - extent, step) + 1; // origin - n*step < extent
        high = floorDiv(origin + size - 1, step);  // origin - n*step > -size
    }
    return {std::clamp<i64>(low, 0, end), std::clamp<i64>(high + 1, 0, end)};
}

} // namespace

void layOutMarks(const MarkLayout& layout, QSize skinSize,
                 const std::function<void(int x, int y)>& place) {
    const i64 w = layout.markWidth, h = layout.markHeight;
    if (layout.count <= 0 || w <= 0 || h <= 0 || skinSize.isEmpty()) return;
    const i64 perRow = (layout.endX - layout.startX) / w;
    if (perRow <= 0) return;
    const i64 fullRows = layout.count / perRow;
    const i64 lastRowMarks = layout.count % perRow;
    const i64 rows = fullRows + (lastRowMarks > 0 ? 1 : 0);
    const int direction = layout.reverse ? -1 : 1;

    // Row r's top edge: startY + r*H going down, or endY - H - r*H going up.
    const i64 rowOrigin = layout.reverse ? layout.endY - h : layout.startY;
    const IndexRange rowRange = overlapping(rowOrigin, direction, h, h, skinSize.height(), rows);
    for (i64 r = rowRange.first; r < rowRange.end; ++r) {
        const i64 marks = r < fullRows ? perRow : lastRowMarks;
        const i64 shift = (layout.staggered && r % 2 == 1) ? w / 2 : 0;
        const i64 columnOrigin = layout.reverse ? layout.endX - w - shift : layout.startX + shift;
        const IndexRange columns =
            overlapping(columnOrigin, direction, w, w, skinSize.width(), marks);
        const i64 y = rowOrigin + direction * r * h;
        for (i64 k = columns.first; k < columns.end; ++k)
            place(static_cast<int>(columnOrigin + direction * k * w), static_cast<int>(y));
    }
}
