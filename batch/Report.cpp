// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Report.h"

#include "imaging/palette/ExactShare.h"

#include <QDir>
#include <cstdint>

namespace {

QString seconds(double s) {
    return QStringLiteral("%1 s").arg(s, 0, 'f', 2);
}

// Widens before multiplying: 50000 x 50000 is 2500000000, more than a 32-bit int holds.
std::int64_t pixelsOf(const JobOutcome& outcome) {
    return std::int64_t{outcome.width} * outcome.height;
}

// Shared by jobLine and paletteHint, so that the line and the hint quote the same figure.
int exactPercent(const JobOutcome& outcome) {
    return percentHeld(outcome.exactPixels, pixelsOf(outcome));
}

QString marksText(const JobOutcome& outcome) {
    QString text =
        QStringLiteral("%1 mark%2").arg(outcome.marks).arg(outcome.marks == 1 ? "" : "s");
    // With 10 marks asked for and 7 painted: "7 marks (3 outside the skin)".
    if (outcome.marks < outcome.marksAsked)
        text += QStringLiteral(" (%1 outside the skin)").arg(outcome.marksAsked - outcome.marks);
    return text;
}

} // namespace

QString jobLine(int finished, int total, const Job& job, const JobOutcome& outcome, int bits,
                bool dryRun) {
    const QString counter = QStringLiteral("[%1/%2]").arg(finished).arg(total);
    const QString skin = QDir::toNativeSeparators(job.skinShown);
    // A job can stop at any step, so a failure's line uses none of the figures. An empty origin or
    // skin is left out together with its colon.
    if (!outcome.written) {
        QString where = job.origin.isEmpty() ? QString() : job.origin + QStringLiteral(": ");
        if (!skin.isEmpty()) where += skin + QStringLiteral(": ");
        return QStringLiteral("%1 %2%3").arg(counter, where, outcome.fault);
    }
    // One arg call fills in both paths, and the rest is formatted apart and appended: a %1 in a
    // file name is not taken for a place to fill.
    QString line = QStringLiteral("%1 %2 -> %3: ")
                       .arg(counter, skin, QDir::toNativeSeparators(job.outputShown));
    if (dryRun) line += QStringLiteral("would write ");
    line += QStringLiteral("%1, %2 x %3, ")
                .arg(marksText(outcome))
                .arg(outcome.width)
                .arg(outcome.height);
    // A dry run leaves runJob before the census, so the colours, palette and exact pixels still
    // hold their defaults.
    if (dryRun)
        line += QStringLiteral("%1 bits").arg(bits);
    else if (bits == 24)
        line += QStringLiteral("24 bits, %1").arg(seconds(outcome.seconds));
    else if (outcome.palette == PaletteKind::Perceptual)
        line += QStringLiteral("%1 colours, perceptual palette, %2")
                    .arg(outcome.colorsKept)
                    .arg(seconds(outcome.seconds));
    else
        line += QStringLiteral("%1 colours kept, %2 % of the pixels exact, %3")
                    .arg(outcome.colorsKept)
                    .arg(exactPercent(outcome))
                    .arg(seconds(outcome.seconds));
    return line;
}

QString paletteHint(const Job& job, const JobOutcome& outcome, int bits, bool dryRun) {
    // The palette alone does not decide: a 24-bit job or a dry run leaves it at Frequent with 0
    // exact pixels, which would look like a poor palette.
    if (!outcome.written || dryRun || bits != 8 || outcome.palette != PaletteKind::Frequent ||
        exactPercent(outcome) >= kPerceptualAdviceBelowPercent)
        return {};
    return QStringLiteral("    only %1 % of the pixels of %2 keep their colour: --palette "
                          "perceptual saves a skin of many colours closer to the painting")
        .arg(exactPercent(outcome))
        .arg(QDir::toNativeSeparators(job.skinShown));
}

// A parameter called `seconds` would hide the helper that formats the time. The plural follows the
// sum: 1 written and 0 failed make "1 job".
QString summaryLine(int written, int failed, double s, bool dryRun) {
    const int total = written + failed;
    return QStringLiteral("%1 job%2: %3 %4, %5 failed, %6")
        .arg(total)
        .arg(total == 1 ? "" : "s")
        .arg(written)
        .arg(dryRun ? QStringLiteral("would be written") : QStringLiteral("written"))
        .arg(failed)
        .arg(seconds(s));
}
