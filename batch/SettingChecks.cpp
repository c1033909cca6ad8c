// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/SettingChecks.h"

#include "imaging/marks/PaintingChecks.h"
#include "platform/image/Bitmap.h"
#include "platform/system/Errors.h"

#include <QFileInfo>
#include <limits>

namespace {

// Gives a corner with its setting's name, as in "--from 10,20", so that a message shows both where
// the value stands and what it is.
QString cornerText(const QString& name, SelectionCorner corner) {
    return QStringLiteral("%1 %2,%3").arg(name).arg(corner.x).arg(corner.y);
}

// An empty result means no fault. The count is read by markCountOf, as in runJob, so one that
// passes here is not refused there.
std::optional<QString> countFault(const JobSettings& settings, const SettingName& name,
                                  bool complete) {
    // Tested before the value is read: a count left to the jobs file would otherwise be reported
    // as a wrong value.
    if (settings.count.isEmpty())
        return complete
                   ? std::optional(QStringLiteral("no count given (--count or a count column)"))
                   : std::nullopt;
    if (markCountOf(settings.count)) return std::nullopt;
    return notAValueMessage(name(QStringLiteral("count")), settings.count,
                            QStringLiteral("a number of marks (a whole number, at least 1)"));
}

// Checks the mark and the selection together: the selection must hold the mark.
std::optional<QString> selectionFault(const JobSettings& settings, const QString& markPath,
                                      const SettingName& name, bool complete, MarkSizes& marks) {
    if (settings.mark.isEmpty() && complete)
        return QStringLiteral("no mark given (--mark or a mark column)");
    // Stays empty when no mark is given yet; the corners are then still checked against each
    // other, and only the fit is skipped.
    std::optional<QSize> mark;
    if (!settings.mark.isEmpty()) {
        const std::variant<QSize, QString> read = marks.of(markPath);
        if (const QString* fault = std::get_if<QString>(&read))
            return QStringLiteral("%1: %2").arg(name(QStringLiteral("mark")), *fault);
        mark = std::get<QSize>(read);
        // The layout needs a width to divide by.
        if (mark->isEmpty())
            return QStringLiteral("%1: \"%2\" holds no picture")
                .arg(name(QStringLiteral("mark")), settings.mark);
    }
    // One corner alone is no fault without `complete`, as a line of the jobs file may give the
    // other. Past this point both can be dereferenced.
    if (!settings.from || !settings.to)
        return complete ? std::optional(QStringLiteral(
                              "no selection given (--from and --to, or from and to columns)"))
                        : std::nullopt;
    const QString from = cornerText(name(QStringLiteral("from")), *settings.from);
    const QString to = cornerText(name(QStringLiteral("to")), *settings.to);
    // As wide as 64 bits hold: the corners may be 32-bit values of any sign.
    const std::int64_t width = std::int64_t{settings.to->x} - settings.from->x;
    // From -2000000000 to 2000000000 is 4000000000, which 32 bits would not hold.
    const std::int64_t height = std::int64_t{settings.to->y} - settings.from->y;
    // Equal coordinates are refused too, since they leave a width or height of 0.
    if (width <= 0 || height <= 0)
        return QStringLiteral("%1 is not above and to the left of %2").arg(from, to);
    // The layout works in 32 bits, as the window does.
    if (width > std::numeric_limits<std::int32_t>::max() ||
        height > std::numeric_limits<std::int32_t>::max())
        return QStringLiteral("%1 and %2 lie too far apart").arg(from, to);
    // The fit is strict: between x 0 and x 64 a mark 63 wide passes and one 64 wide does not.
    if (mark && (mark->width() >= width || mark->height() >= height))
        return QStringLiteral("%1 (%2 x %3) does not fit between %4 and %5 (%6 x %7): the mark "
                              "must be narrower and lower than the selection")
            .arg(name(QStringLiteral("mark")))
            .arg(mark->width())
            .arg(mark->height())
            .arg(from, to)
            .arg(width)
            .arg(height);
    return std::nullopt;
}

} // namespace

QString optionOf(const QString& setting) {
    // QString::replace changes the string in place, hence the copy.
    return QStringLiteral("--") + QString(setting).replace(u'_', u'-');
}

std::variant<QSize, QString> MarkSizes::of(const QString& path) {
    // The absolute path makes a relative and a full spelling of one file share an entry. Links are
    // not resolved, so a link has an entry of its own.
    const QString key = QFileInfo(path).absoluteFilePath();
    // The map has no lock, so calls must not overlap between threads.
    if (const auto known = read_.find(key); known != read_.end()) return known->second;
    std::variant<QSize, QString> size;
    try {
        TBitmap mark;
        mark.loadFromFile(path);
        size = QSize(mark.width(), mark.height());
    } catch (const std::exception& error) {
        // A failure is kept like a size: later jobs with the same mark get the same message
        // without another read.
        size = errorMessage(error);
    }
    read_.emplace(key, size);
    return size;
}

std::optional<QString> settingsFault(const JobSettings& settings, const QString& markPath,
                                     const SettingName& name, bool complete, MarkSizes& marks) {
    // The count goes first because it needs no file: with a bad count the mark is not read, and
    // only the count's fault is reported.
    if (std::optional<QString> fault = countFault(settings, name, complete)) return fault;
    return selectionFault(settings, markPath, name, complete, marks);
}
