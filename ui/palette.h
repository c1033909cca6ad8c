// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/desktop/Controls.h"

#include <QWidget>

// The palette window: the swatches of the last colour census. Closing it only hides it.
class Tshowpal : public QWidget {
    Q_OBJECT
public:
    // The paint box shows its errors on `desktop`.
    explicit Tshowpal(TDesktop& desktop, QWidget* parent = nullptr);

    TPaintBox* couleurs = nullptr;

    void couleursPaint(QObject* Sender);

    // The swatch picture that couleurs shows; null shows nothing. The caller keeps the picture
    // alive until it gives another.
    void setSwatches(const TBitmap* picture) { swatches_ = picture; }
    const TBitmap* swatches() const { return swatches_; }

private:
    const TBitmap* swatches_ = nullptr;
};

extern Tshowpal* showpal;
