// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/WindowsDeviceName.h"

#include <QStringList>
#include <algorithm>

namespace {

bool isReservedStem(const QString& stem) {
    static const QStringList plain = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                      QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(stem, Qt::CaseInsensitive)) return true;
    // COM and LPT with one digit 0 to 9, or the superscript one, two or three Windows also
    // counts.
    if (stem.size() != 4) return false;
    const QString port = stem.left(3);
    if (port.compare(QLatin1String("COM"), Qt::CaseInsensitive) != 0 &&
        port.compare(QLatin1String("LPT"), Qt::CaseInsensitive) != 0)
        return false;
    const QChar digit = stem.at(3);
    return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
           digit == u'\u00B3';
}

// "\\?\" and "\\.\" (either slash) lead into the namespaces where Windows takes a name as it
// stands, devices and volumes included; only a drive path behind them ("\\?\C:\...") is a file.
bool isOutsideTheDrives(const QString& fileName) {
    const auto slash = [](QChar c) { return c == u'\\' || c == u'/'; };
    if (fileName.size() < 4 || !slash(fileName[0]) || !slash(fileName[1]) ||
        (fileName[2] != u'?' && fileName[2] != u'.') || !slash(fileName[3]))
        return false;
    const QStringView rest = QStringView(fileName).mid(4);
    const bool drivePath = rest.size() >= 3 && rest[0].isLetter() && rest[0].unicode() < 128 &&
                           rest[1] == u':' && slash(rest[2]);
    return !drivePath;
}

} // namespace

bool isWindowsDeviceName(const QString& fileName) {
    if (isOutsideTheDrives(fileName)) return true;
    // The last part of the path; "C:NUL" names the device as well.
    const qsizetype cut = std::max(
        {fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u':')});
    QString last = fileName.mid(cut + 1);
    // Windows drops trailing dots and blanks, then an extension, then blanks before it.
    while (last.endsWith(u'.') || last.endsWith(u' '))
        last.chop(1);
    QString stem = last.left(last.indexOf(u'.'));
    while (stem.endsWith(u' '))
        stem.chop(1);
    return isReservedStem(stem);
}
