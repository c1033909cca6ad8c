// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/ShellWords.h"

#include <QRegularExpression>

namespace {

// Letters, digits and the punctuation of paths, options and corners ("--from", "10,-20",
// "/skins/a_1.bmp") mean nothing to either shell; a backslash ("C:\skins\a.bmp") means
// nothing to the command prompt only.
bool plain(const QString& word, Shell shell) {
    static const QRegularExpression posix(QStringLiteral("^[A-Za-z0-9_@+:,./-]+$"));
    static const QRegularExpression cmd(QStringLiteral("^[A-Za-z0-9_@+:,./\\\\-]+$"));
    return (shell == Shell::posix ? posix : cmd).match(word).hasMatch();
}

// Inside single quotes every character stands for itself; a single quote ends the quoted part,
// is given escaped, and a new quoted part begins: 'it'\''s'.
QString posixQuoted(const QString& word) {
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The program splits its command line itself: inside double quotes blanks and the prompt's
// & | < > ^ ( ) are plain characters, a double quote is written \", and backslashes count
// only before a double quote, so those are doubled. A Windows file name holds no double quote.
QString cmdQuoted(const QString& word) {
    QString quoted;
    qsizetype backslashes = 0;
    for (const QChar c : word) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) backslashes = 2 * backslashes + 1;
        quoted += QString(backslashes, QLatin1Char('\\')) + c;
        backslashes = 0;
    }
    quoted += QString(2 * backslashes, QLatin1Char('\\'));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

Shell platformShell() {
#ifdef Q_OS_WIN
    return Shell::windowsCmd;
#else
    return Shell::posix;
#endif
}

QString shellQuoted(const QString& word, Shell shell) {
    if (plain(word, shell)) return word;
    return shell == Shell::posix ? posixQuoted(word) : cmdQuoted(word);
}

QString shellLine(const QStringList& words, Shell shell) {
    QStringList quoted;
    for (const QString& word : words)
        quoted << shellQuoted(word, shell);
    return quoted.join(QLatin1Char(' '));
}
