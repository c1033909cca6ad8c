// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Application.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QEvent>
#include <functional>

namespace {

// Runs a function each time the watched window becomes the active one.
class ActivationWatcher : public QObject {
public:
    ActivationWatcher(QObject* window, std::function<void()> onActivate)
        : QObject(window), onActivate_(std::move(onActivate)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched == parent()) onActivate_();
        return false;
    }

private:
    std::function<void()> onActivate_;
};

} // namespace

void TForm1::bindActivation() {
    new ActivationWatcher(this, [this] { runHandler(desktop, [this] { FormActivate(this); }); });
}

void TForm1::FormActivate(QObject*) {
    PaintBox1->repaintNow();
    PaintBox2->repaintNow();
}

void TForm1::exit1Click(QObject*) {
    QCoreApplication::quit();
}

// The page lies beside the executable, whatever the working directory is.
void TForm1::openhelpfile1Click(QObject*) {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/help file.htm");
    desktop.openDocument(this, path, [this] {
        desktop.showMessage({QStringLiteral("pas de navigateurs disponibles"), applicationTitle(),
                             TMessageIcon::None});
    });
}
