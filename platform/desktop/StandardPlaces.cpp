// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/StandardPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The system's folder of that kind, when it names one that exists.
QString existingFolder(QStandardPaths::StandardLocation kind) {
    const QString folder = QStandardPaths::writableLocation(kind);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : QString();
}

} // namespace

QString firstPictureFolder() {
    const QString pictures = existingFolder(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

QList<QUrl> standardPlaces() {
    QList<QUrl> places;
    auto add = [&places](const QString& folder) {
        const QUrl place = QUrl::fromLocalFile(folder);
        if (!folder.isEmpty() && !places.contains(place)) places.append(place);
    };
    // Without a desktop of its own, a system names the home folder as the desktop: it is left
    // out rather than listed as Desktop.
    const QString desktop = existingFolder(QStandardPaths::DesktopLocation);
    if (desktop != QDir::cleanPath(QDir::homePath())) add(desktop);
    for (const auto kind : {QStandardPaths::DocumentsLocation, QStandardPaths::PicturesLocation,
                            QStandardPaths::DownloadLocation})
        add(existingFolder(kind));
    for (const QFileInfo& drive : QDir::drives())
        add(drive.absoluteFilePath());
    return places;
}
