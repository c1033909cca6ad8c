// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// Build tool: writes the program's icon as PNG files for the desktop's icon theme, one per size,
// each to OUTPUT/<size>x<size>/apps/NAME.png.
//   gorvik_icon_sizes ICON NAME OUTPUT SIZE...
// Every size is an exact multiple of one of the icon's own pictures, and each of its pixels is
// repeated as a square block, with no smoothing, so the icon keeps its pixel look. The largest
// picture that divides the size is used; the small picture, drawn for its size, serves where the
// large one does not divide.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <vector>

namespace {

int fail(const QString& reason) {
    std::fprintf(stderr, "gorvik_icon_sizes: %s\n", qPrintable(reason));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) return fail(QStringLiteral("usage: gorvik_icon_sizes ICON NAME OUTPUT SIZE..."));
    // The application object lets the image plugins load; no window system is needed.
    QCoreApplication application(argc, argv);
    const QString iconFile = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QDir output(QString::fromLocal8Bit(argv[3]));

    std::vector<QImage> pictures;
    QImageReader reader(iconFile);
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i)) break;
        const QImage picture = reader.read();
        if (picture.isNull())
            return fail(QStringLiteral("%1: %2").arg(iconFile, reader.errorString()));
        if (picture.width() == picture.height())
            pictures.push_back(picture.convertToFormat(QImage::Format_ARGB32));
    }
    if (pictures.empty())
        return fail(QStringLiteral("%1: no square picture in the icon").arg(iconFile));

    for (int i = 4; i < argc; ++i) {
        bool parsed = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&parsed);
        if (!parsed || size <= 0) return fail(QStringLiteral("not a size: %1").arg(argv[i]));
        const QImage* source = nullptr;
        for (const QImage& picture : pictures)
            if (size % picture.width() == 0 && (!source || picture.width() > source->width()))
                source = &picture;
        if (!source)
            return fail(
                QStringLiteral("%1 pixels is no multiple of a picture in the icon").arg(size));
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!output.mkpath(folder)) return fail(QStringLiteral("cannot make %1").arg(folder));
        const QString file =
            output.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        const QImage scaled =
            source->scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!scaled.save(file, "PNG")) return fail(QStringLiteral("cannot write %1").arg(file));
    }
    return 0;
}
