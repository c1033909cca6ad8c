// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A command line written for a shell to read back as the same words.

#include <QString>
#include <QStringList>

enum class Shell {
    posix,      // sh, bash and the like: a word in single quotes is taken as it stands
    windowsCmd, // the Windows command prompt: double quotes, read back by the program
};

// The shell of the platform the program runs on.
Shell platformShell();

// The word as the shell reads it back: as it stands when it holds only characters no shell
// treats specially, quoted otherwise.
QString shellQuoted(const QString& word, Shell shell);

// The words quoted and joined by blanks.
QString shellLine(const QStringList& words, Shell shell);
