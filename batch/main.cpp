// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Batch.h"
#include "platform/image/FileSizeLimit.h"

#include <QCoreApplication>

// No window and no display: Qt Core reads the arguments in the system's encoding, and the
// pixel work needs nothing of Qt Gui beyond its image classes.
int main(int argc, char* argv[]) {
    letWritesPastTheFileSizeLimitFail();
    QCoreApplication application(argc, argv);
    return runBatch(QCoreApplication::arguments().mid(1));
}
