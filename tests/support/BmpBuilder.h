// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// BMP files put together field by field, apart from the program's own writer so that they do
// not share its mistakes: the tests' fixtures (headers the writer never produces), the small
// skins and marks the window's and the batch tool's tests load, and the fuzz targets' seeds.

#include <QByteArray>
#include <QRgb>
#include <QtEndian>
#include <optional>
#include <vector>

struct BmpFields {
    QByteArray signature = "BM";
    quint32 headerSize = 40;
    qint32 width = 1;
    qint32 height = 1;
    quint16 planes = 1;
    quint16 bitsPerPixel = 24;
    quint32 compression = 0;
    quint32 colorsUsed = 0;
    // Written at the end of the first 40 header bytes: inside a larger header, after a 40-byte one.
    std::vector<quint32> masks{};
    std::vector<QRgb> palette{};      // 3-byte entries in a 12-byte header, 4-byte ones otherwise
    std::optional<quint32> offBits{}; // right after the palette unless given
    QByteArray pixels;
    quint32 imageSize = 0;     // the pixels' size as the header gives it
    qint32 pixelsPerMetre = 0; // both resolutions
};

namespace bmpfixture {

template <typename T> void put(QByteArray& bytes, T value) {
    const T littleEndian = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian);
}

} // namespace bmpfixture

inline QByteArray buildBmp(const BmpFields& f) {
    using bmpfixture::put;
    QByteArray info;
    put<quint32>(info, f.headerSize);
    if (f.headerSize == 12) {
        put<quint16>(info, static_cast<quint16>(f.width));
        put<quint16>(info, static_cast<quint16>(f.height));
    } else {
        put<qint32>(info, f.width);
        put<qint32>(info, f.height);
    }
    put<quint16>(info, f.planes);
    put<quint16>(info, f.bitsPerPixel);
    if (f.headerSize >= 40) {
        put<quint32>(info, f.compression);
        put<quint32>(info, f.imageSize);
        put<qint32>(info, f.pixelsPerMetre);
        put<qint32>(info, f.pixelsPerMetre);
        put<quint32>(info, f.colorsUsed);
        put<quint32>(info, 0); // colours important
    }
    for (quint32 mask : f.masks)
        put<quint32>(info, mask);
    while (info.size() < qsizetype(f.headerSize))
        info.append('\0');
    for (QRgb color : f.palette) {
        info.append(char(qBlue(color)));
        info.append(char(qGreen(color)));
        info.append(char(qRed(color)));
        if (f.headerSize != 12) info.append('\0');
    }

    const quint32 offBits = f.offBits.value_or(static_cast<quint32>(14 + info.size()));
    QByteArray file = f.signature;
    put<quint32>(file, static_cast<quint32>(14 + info.size() + f.pixels.size()));
    put<quint32>(file, 0);
    put<quint32>(file, offBits);
    file += info;
    while (file.size() < qsizetype(offBits) && offBits <= 1 << 16) // a gap the test asked for
        file.append('\0');
    return file + f.pixels;
}
