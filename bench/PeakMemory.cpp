// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// The peak memory of one load or one save of a large skin, each in a process of its own so
// that nothing measured before inflates the figure:
//   gorvik_peak write-wide FILE      a 24-bit 16384 x 8192 skin with half a million colours
//   gorvik_peak write-all FILE [W H] a 24-bit skin, 4096 x 4096 unless told, holding each of the
//                                    2^24 colours (W x H a multiple of 2^24), in equal numbers
//   gorvik_peak load FILE            the load as the skin button runs it
//   gorvik_peak save FILE [SAVED]    the load, then the whole save as the save button runs it
//   gorvik_peak census FILE          the load, then one colour census of the skin on its own
// Figures are resident sizes in MiB above the process's own before the skin was read, the
// peak taken from getrusage and, for the save, from the kernel's peak counter reset after the
// load.
#include "BenchDesktop.h"
#include "imaging/Workers.h"
#include "platform/desktop/Application.h"
#include "ui/Unit1.h"
#include "ui/palette.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <cstdio>
#include <optional>
#include <sys/resource.h>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// A size the kernel gives in /proc/self/status, in bytes: "VmRSS:" now, "VmHWM:" the peak since
// the last reset.
double statusBytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() * 1024;
    return 0;
}

double peakResident() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

void writeSkin(const QString& file, int width, int height, TColor (*color)(int x, int y)) {
    TBitmap bitmap;
    bitmap.setSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, color(x, y));
    bitmap.saveToFile(file);
}

TColor wideColor(int x, int y) {
    return TColor::fromRgb((x >> 6) & 0xFF, (y >> 5) & 0xFF, ((x ^ y) & 7) * 32);
}

int allColoursWidth = 4096;

TColor everyColor(int x, int y) {
    return TColor(static_cast<std::int32_t>((qint64{y} * allColoursWidth + x) & 0xFFFFFF));
}

int fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return fail(
            QStringLiteral("usage: gorvik_peak write-wide|write-all|load|save|census FILE"));
    const QString& command = args[1];
    const QString& file = args[2];
    if (command == QStringLiteral("write-wide")) {
        writeSkin(file, 16384, 8192, wideColor);
        return 0;
    }
    if (command == QStringLiteral("write-all")) {
        allColoursWidth = args.size() > 4 ? args[3].toInt() : 4096;
        writeSkin(file, allColoursWidth, args.size() > 4 ? args[4].toInt() : 4096, everyColor);
        return 0;
    }

    BenchDesktop desktop;
    const QString& error = desktop.message;
    const QString saved = args.size() > 3 ? args[3] : file + QStringLiteral(".saved.bmp");
    desktop.openFile = file;
    desktop.saveFile = saved;
    auto* form = new TForm1(desktop);
    Form1 = form;
    showpal = new Tshowpal(desktop);

    const double before = statusBytes("VmRSS:");
    runHandler(desktop, [&] { form->lskinClick(form->lskin); });
    if (!error.isEmpty()) return fail(error);
    std::printf("load: peak %.0f MiB above the start (skin %d x %d, %.0f MiB of pixels)\n",
                (peakResident() - before) / kMiB, form->state.skin->width(),
                form->state.skin->height(),
                static_cast<double>(form->state.skin->image().sizeInBytes()) / kMiB);
    if (command == QStringLiteral("census")) {
        resetPeak();
        const Tmakepalette census(*form->state.skin, workersWithAllCores(*form->state.skin));
        std::printf("census: peak %.0f MiB above the start (%d colours)\n",
                    (statusBytes("VmHWM:") - before) / kMiB, census.Count());
        return 0;
    }
    if (command != QStringLiteral("save")) return 0;

    resetPeak();
    runHandler(desktop, [&] { form->savenewClick(form->savenew); });
    if (!error.isEmpty()) return fail(error);
    std::printf("save: peak %.0f MiB above the start (%d colours after the save)\n",
                (statusBytes("VmHWM:") - before) / kMiB, form->state.palmaker->Count());
    QFile::remove(saved);
    return 0;
}
