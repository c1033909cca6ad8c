// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Controls.h"

#include <QVariant>

namespace {

constexpr char kTagProperty[] = "tag";

} // namespace

int tagOf(const QObject* control) {
    return control->property(kTagProperty).toInt();
}

void setTag(QObject* control, int tag) {
    control->setProperty(kTagProperty, tag);
}
