// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QWidget>
#include <vector>

enum class ZOrder { Beneath, Above };

// The siblings of a kind that lie beneath or above `widget` (created before or after it, as
// the parent's child list keeps them in stacking order) and overlap it, bottom first.
template <class Kind> std::vector<Kind*> overlappingSiblings(const QWidget* widget, ZOrder side) {
    std::vector<Kind*> found;
    const QObject* parent = widget->parent();
    if (!parent) return found;
    bool beneath = true;
    for (QObject* child : parent->children()) {
        if (child == widget) {
            beneath = false;
            continue;
        }
        auto* sibling = qobject_cast<Kind*>(child);
        if (!sibling || beneath != (side == ZOrder::Beneath)) continue;
        if (sibling->isVisibleTo(widget->parentWidget()) &&
            sibling->geometry().intersects(widget->geometry()))
            found.push_back(sibling);
    }
    return found;
}
