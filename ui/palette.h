// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/desktop/Controls.h"

#include <QWidget>

// The palette window: the swatches of the last colour census. Closing it only hides it.
class Tshowpal : public QWidget {
    Q_OBJECT
public:
    explicit Tshowpal(QWidget* parent = nullptr);

    TPaintBox* couleurs = nullptr;

    void couleursPaint(QObject* Sender);
};

extern Tshowpal* showpal;
