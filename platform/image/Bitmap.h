// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/Canvas.h"
#include "platform/image/Color.h"
#include "platform/image/PixelFormat.h"
#include "platform/system/SafeSave.h"
#include "platform/system/Threads.h"

#include <QIODevice>
#include <QImage>
#include <QString>
#include <memory>
#include <span>
#include <vector>

class TFileObserver;

// A bitmap: size, pixel format, pixels and a drawing surface.
//
// Storage: the direct formats (24 and 32 bits) keep one 32-bit word per pixel in memory order
// R, G, B, 0xFF (QImage::Format_RGBX8888), so a word read from a row masked with 0x00FFFFFF is
// the pixel's TColor as it stands. The palette formats keep one byte per pixel, an index into
// the bitmap's palette (QImage::Format_Indexed8). The palette holds the bitmap's own entries
// (those of its file, or those given to it), which may be fewer than the format holds; the
// image's colour table always has paletteCapacity() entries, the own ones and then black, so an
// index past the palette still reads as a colour: black.
class TBitmap {
public:
    TBitmap();
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap();

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // Resizing keeps the pixels that stay inside; every newly sized pixel is white (in a palette
    // format, the palette colour nearest white).
    void setWidth(int width);
    void setHeight(int height);
    void setSize(int width, int height);

    TPixelFormat pixelFormat() const { return format_; }
    // Converting keeps every pixel's colour where the new format can hold it: to a direct format
    // exactly; to a palette format as the nearest colour of the palette (the current one if the
    // bitmap already has a palette format, otherwise the default palette of that format).
    void setPixelFormat(TPixelFormat format);

    // The palette of a palette format: its own entries, at most paletteCapacity(); empty for the
    // direct formats.
    std::vector<TColor> palette() const;
    // Gives a palette-format bitmap a new palette; the stored indices stay as they are. More
    // entries than the format holds are refused.
    void setPalette(const std::vector<TColor>& colors);
    // The index of the palette entry nearest a colour, searched over the palette's own entries
    // only (0 for a palette without entries).
    int nearestIndex(TColor color) const;

    // Copies size, pixel format and pixels of another bitmap (copy by value).
    void assign(const TBitmap& other);
    // The same, into pixel memory of the bitmap's own from the start rather than shared until
    // either side writes: the memory is had before anything changes, so where it cannot be had
    // this raises EOutOfMemory and both bitmaps stay as they were.
    void assignOwn(const TBitmap& other);
    // Copies another bitmap converted to `format`, as assign and then setPixelFormat would. A
    // palette bitmap taken into a direct format is written into the bitmap's own pixel memory
    // where it already has that size and storage, so a large copy touches no fresh memory.
    void assignAs(const TBitmap& other, TPixelFormat format);

    // Pixel access as colour values. A read outside the bitmap gives -1; a write outside it
    // changes nothing. A write stores the colour exactly in the direct formats and the nearest
    // colour of the palette in the palette formats.
    TColor pixel(int x, int y) const;
    void setPixel(int x, int y, TColor color);

    // Reading raises EPlatformError with the reader's message. Exactly the file named is read,
    // and only a regular file; a read that fails or memory that runs short names the file.
    // The observer, if any, hears of every read. A large picture is read by up to
    // `threads.count` threads at once (those of its set where it has one).
    void loadFromFile(const QString& fileName, TFileObserver* observer = nullptr,
                      Workers threads = 1);
    // The same, reading into the bitmap's own pixel memory where the file's picture has the
    // bitmap's size and storage (no fresh memory for a file read back over its own picture).
    // A read that fails then leaves the size and format as they were and the pixels partly
    // overwritten; otherwise, as for loadFromFile, the bitmap stays as it was.
    void reloadFromFile(const QString& fileName, TFileObserver* observer = nullptr);
    void loadFromStream(QIODevice& device);
    // Writes the file so that a failure never destroys what the name held (SafeSave.h): only a
    // regular file is replaced, the target of a link is the file replaced, and under
    // TExisting::Keep no file is ever replaced (EFileExists). The observer, if any, hears of
    // the file once it is in place.
    void saveToFile(const QString& fileName, TExisting existing = TExisting::Replace,
                    TFileObserver* observer = nullptr) const;
    void saveToStream(QIODevice& device) const;
    // Reads a bitmap resource built into the program, by name (":/bitmaps/<name>.bmp").
    void loadFromResourceName(const QString& name);

    TCanvas& canvas();

    // Direct access for pixel work that goes through whole rows.
    const QImage& image() const { return image_; }
    // The same for writing: the pixels in memory of the bitmap's own. A bitmap that shares its
    // pixels with a copy (copies share until one side writes) first takes a copy of them; where
    // that memory cannot be had this raises EOutOfMemory before anything is written, and the
    // bitmap and the copy keep their pixels. Every write to the pixels goes through here, so
    // row pointers are never null and never shared.
    QImage& ownPixels();
    // Takes decoded pixels as they stand; the image must be in the storage layout above. Of a
    // palette image's colour table the first `paletteEntries` are its own (all when negative).
    void adopt(QImage image, TPixelFormat format, int paletteEntries = -1);

private:
    void reallocate(int width, int height);
    void readFile(const QString& fileName, bool inPlace, TFileObserver* observer, Workers threads);
    QRgb storedWord(TColor color) const; // the direct formats' word for a colour

    int width_ = 0;
    int height_ = 0;
    QImage image_; // null while either side is 0
    TPixelFormat format_ = TPixelFormat::pf24bit;
    QList<QRgb> colorTable_; // palette formats: paletteCapacity() opaque entries
    int paletteEntries_ = 0; // palette formats: how many entries of colorTable_ are the palette
    std::unique_ptr<TCanvas> canvas_;
};

// The colour table a palette format starts with when a bitmap is converted to it.
std::vector<TColor> defaultPalette(TPixelFormat format);

// Index of the colour of `palette` nearest `color` (squared distance over red, green and blue;
// ties go to the lowest index); 0 for an empty palette.
int nearestPaletteIndex(std::span<const QRgb> palette, TColor color);
