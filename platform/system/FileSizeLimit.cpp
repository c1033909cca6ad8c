// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/FileSizeLimit.h"

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <csignal>
#endif

void letWritesPastTheFileSizeLimitFail() {
#ifndef Q_OS_WIN
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
