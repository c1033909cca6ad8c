// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Where the picture dialogs start and what their sidebar lists: the places a user keeps skins.

#include <QList>
#include <QString>
#include <QUrl>

// The folder a picture dialog opens in before any file has been chosen: the user's Pictures
// folder, or the home folder where there is none.
QString firstPictureFolder();

// The places the dialogs' sidebar lists: the user's Desktop, Documents, Pictures and Downloads
// folders, those that exist, then every drive (the root alone on Linux), each once.
QList<QUrl> standardPlaces();
