// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/Bitmap.h"

#include "platform/image/BmpCodec.h"
#include "platform/image/ImageMemory.h"
#include "platform/image/PixelWord.h"
#include "platform/system/Errors.h"
#include "platform/system/RegularFile.h"
#include "platform/system/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

// Holds a picture as a Qt image together with its size, declared depth and palette, and keeps
// these in step through copying, resizing, converting, loading and saving. Copies may share one
// image, so single-pixel writes and palette changes go through ownPixels(), which first takes a
// copy of shared memory. Decoded files come in through adopt(), which brings the palette to its
// full padded length. Steps that need new memory obtain it before they replace the image, and
// readFile() turns a shortage into a message that names the file.
static_assert(std::endian::native == std::endian::little,
              "the direct formats read a pixel word as 0xXXBBGGRR");

namespace {

[[noreturn]] void throwOutOfMemory(int width, int height) {
    throw EOutOfMemory(width, height);
}

// A copy of the pixels in fresh memory, or EOutOfMemory; `image` stays as it is either way. Qt's
// own copy on write would leave a null image, and null row pointers, where the memory is short.
QImage ownedCopy(const QImage& image) {
    QImage copy = newImage(image.width(), image.height(), image.format());
    if (copy.isNull()) throwOutOfMemory(image.width(), image.height());
    // The two images may pad their rows differently, so the copy goes row by row and takes no more
    // than the shorter row holds.
    const auto rowBytes =
        static_cast<std::size_t>(std::min(image.bytesPerLine(), copy.bytesPerLine()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(copy.scanLine(y), image.constScanLine(y), rowBytes);
    // The rows hold only indices; without the table the copy would have no colours of its own.
    if (image.format() == QImage::Format_Indexed8) copy.setColorTable(image.colorTable());
    return copy;
}

QList<QRgb> toColorTable(const std::vector<TColor>& colors) {
    QList<QRgb> table;
    table.reserve(static_cast<qsizetype>(colors.size()));
    for (TColor c : colors)
        table.append(toQRgb(c));
    return table;
}

QList<QRgb> paddedTable(QList<QRgb> table, TPixelFormat format) {
    table.resize(paletteCapacity(format), kOpaqueBits); // black after the given entries
    return table;
}

// Nearest palette index per distinct colour, so a conversion costs one search per colour.
class NearestIndexCache {
public:
    explicit NearestIndexCache(std::span<const QRgb> table) : table_(table) {}
    uchar indexOf(TColor color) {
        auto found = cache_.constFind(color.value());
        if (found != cache_.constEnd()) return *found;
        // The index fits a byte because the palettes searched have at most 256 entries.
        const auto index = static_cast<uchar>(nearestPaletteIndex(table_, color));
        cache_.insert(color.value(), index);
        return index;
    }

private:
    // Only a view: the table must outlive the cache and stay unchanged, since an index once found
    // is not searched for again.
    std::span<const QRgb> table_;
    QHash<qint32, uchar> cache_;
};

// Writes the colour of every index of `indexed` into the same pixel of `direct`, an image of
// its size in Format_RGBX8888. Indices past the table read as black.
void expandIndices(const QImage& indexed, const QList<QRgb>& table, QImage& direct) {
    // There is a word for each value a byte can take, so the inner loop needs no range check.
    const std::array<std::uint32_t, 256> words = storedWordsOf(table);
    const int width = indexed.width(); // read once: a store into a row could alias anything
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* in = indexed.constScanLine(y);
        auto* out = reinterpret_cast<quint32*>(direct.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = words[in[x]];
    }
}

} // namespace

std::vector<TColor> defaultPalette(TPixelFormat format) {
    static const std::vector<TColor> basic16 = {
        clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
        clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
    switch (format) {
    case TPixelFormat::pf1bit:
        return {clBlack, clWhite};
    case TPixelFormat::pf4bit:
        return basic16;
    case TPixelFormat::pf8bit: {
        // The 16 basic colours, a 6 x 6 x 6 colour cube and 24 greys: 256 in all.
        std::vector<TColor> colors = basic16;
        // Red runs fastest, then green, then blue, so a cube colour sits at 16 + r + 6g + 36b: r =
        // 1, g = 2, b = 3 is entry 137. Steps of 51 take each channel from 0 to exactly 255.
        for (int b = 0; b < 6; ++b)
            for (int g = 0; g < 6; ++g)
                for (int r = 0; r < 6; ++r)
                    colors.push_back(TColor::fromRgb(r * 51, g * 51, b * 51));
        // The greys run from 8 to 238 in steps of 10; black and white are already among the basic
        // colours.
        for (int i = 0; i < 24; ++i)
            colors.push_back(TColor::fromRgb(8 + i * 10, 8 + i * 10, 8 + i * 10));
        return colors;
    }
    default:
        return {};
    }
}

// Goes through the palette once and keeps the smallest squared distance. For the colour (100, 100,
// 100), black is at 3 x 100 x 100 = 30000 and white at 3 x 155 x 155 = 72075, so black wins. The
// largest possible distance, 195075, fits an int easily.
int nearestPaletteIndex(std::span<const QRgb> palette, TColor color) {
    const int red = color.red(), green = color.green(), blue = color.blue();
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - red;
        const int dg = qGreen(palette[i]) - green;
        const int db = qBlue(palette[i]) - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) { // strictly less: ties keep the lowest index
            bestDistance = distance;
            best = static_cast<int>(i);
            // Nothing later can be nearer than an exact match, and ties go to the lower index
            // anyway.
            if (distance == 0) break;
        }
    }
    return best;
}

TBitmap::TBitmap() = default;

// The canvas is left out on purpose: it is bound to the bitmap it was made for, and the copy makes
// its own when asked. The image is shared until one side writes.
TBitmap::TBitmap(const TBitmap& other)
    : width_(other.width_), height_(other.height_), image_(other.image_), format_(other.format_),
      colorTable_(other.colorTable_), paletteEntries_(other.paletteEntries_) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
    assign(other);
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::assign(const TBitmap& other) {
    if (this == &other) return;
    // A bitmap that keeps taking copies of one the same size (the undo copy of the skin) reuses
    // its own pixel memory: a fresh allocation of a large image costs more in page faults than
    // the copy itself, and sharing would only move that cost to the other side's next write.
    const bool reuseMemory = !image_.isNull() && image_.isDetached() &&
                             image_.size() == other.image_.size() &&
                             image_.format() == other.image_.format() &&
                             image_.bytesPerLine() == other.image_.bytesPerLine();
    if (reuseMemory) {
        // Equal row lengths and heights make both blocks the same size, so one copy takes all rows
        // with their padding. The image is known to be detached, so bits() hands out its memory
        // without copying it first.
        std::memcpy(image_.bits(), other.image_.constBits(),
                    static_cast<std::size_t>(other.image_.sizeInBytes()));
        if (image_.colorTable() != other.image_.colorTable())
            image_.setColorTable(other.image_.colorTable());
    } else {
        image_ = other.image_; // shared until either side writes, then copied: a copy by value
    }
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    colorTable_ = other.colorTable_;
    paletteEntries_ = other.paletteEntries_;
}

void TBitmap::assignOwn(const TBitmap& other) {
    if (this == &other) return;
    const bool reusable = !image_.isNull() && image_.isDetached() &&
                          image_.size() == other.image_.size() &&
                          image_.format() == other.image_.format() &&
                          image_.bytesPerLine() == other.image_.bytesPerLine();
    // These are the cases in which assign() shares no pixels: it copies into the memory already
    // here, or there are none to copy.
    if (reusable || other.image_.isNull()) {
        assign(other);
        return;
    }
    // The only step here that asks for pixel memory comes first; if it throws, neither bitmap has
    // been touched.
    QImage own = ownedCopy(other.image_);
    assign(other);
    // assign() has just made the image a shared one; putting the separate copy in its place ends
    // the sharing.
    image_ = std::move(own);
}

QImage& TBitmap::ownPixels() {
    // Detached pixels cost no more than this test, so setPixel() can come through here for every
    // pixel. A null image has nothing to copy and is returned as it is.
    if (!image_.isNull() && !image_.isDetached()) image_ = ownedCopy(image_);
    return image_;
}

void TBitmap::assignAs(const TBitmap& other, TPixelFormat format) {
    // The storage of the target is tested rather than its declared depth, because the 24-bit and
    // 32-bit formats use the same one. The target must be detached, or the write would need fresh
    // memory after all, and it must not be the source, whose indices are still being read.
    const bool intoOwnMemory =
        this != &other && isPaletteFormat(other.format_) && !isPaletteFormat(format) &&
        !other.image_.isNull() && !image_.isNull() && image_.isDetached() &&
        image_.format() == QImage::Format_RGBX8888 && image_.size() == other.image_.size();
    if (!intoOwnMemory) {
        assign(other);
        setPixelFormat(format);
        return;
    }
    // Reads only from `other`, so the old size and format of this bitmap play no part and can be
    // replaced afterwards.
    expandIndices(other.image_, other.colorTable_, image_);
    width_ = other.width_;
    height_ = other.height_;
    format_ = format;
    colorTable_.clear();
    paletteEntries_ = 0;
}

QRgb TBitmap::storedWord(TColor color) const {
    // The leading :: picks the free function; without it the member would call itself.
    return ::storedWord(colorToRgb(color));
}

// Builds the new image beside the old one, fills it with white, copies the common top left part
// over and only then swaps it in, so a failed allocation leaves the bitmap as it was. Negative
// sides count as 0.
void TBitmap::reallocate(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    // Stays null while a side is 0. On a new bitmap setWidth(100) only records 100 x 0, and the
    // setHeight(50) that follows allocates 100 x 50. Likewise, setting one side to 0 drops the
    // pixels, and growing again starts from white.
    QImage resized;
    if (width > 0 && height > 0) {
        const bool palette = isPaletteFormat(format_);
        // In huge pages where large (the 8-bit copy of a skin): the fill below would otherwise
        // fault in every page of it one at a time.
        resized =
            newImage(width, height, palette ? QImage::Format_Indexed8 : QImage::Format_RGBX8888);
        if (resized.isNull()) throwOutOfMemory(width, height);
        if (palette) {
            resized.setColorTable(colorTable_);
            // An indexed image is filled with an index, not a colour. nearestIndex() looks only at
            // the palette's own entries, so the fill does not land on the black padding.
            resized.fill(static_cast<uint>(nearestIndex(clWhite)));
        } else {
            resized.fill(::storedWord(clWhite));
        }
        // Going from 10 x 4 to 6 x 8 in a direct format copies 4 rows of 6 x 4 = 24 bytes; the
        // lower 4 rows keep the white fill.
        const int keepWidth = std::min(width, width_);
        const int keepHeight = std::min(height, height_);
        const qsizetype rowBytes = qsizetype(keepWidth) * (palette ? 1 : 4);
        for (int y = 0; y < keepHeight; ++y)
            std::memcpy(resized.scanLine(y), image_.constScanLine(y), rowBytes);
    }
    image_ = std::move(resized);
    width_ = width;
    height_ = height;
}

void TBitmap::setWidth(int width) {
    reallocate(width, height_);
}
void TBitmap::setHeight(int height) {
    reallocate(width_, height);
}
void TBitmap::setSize(int width, int height) {
    reallocate(width, height);
}

// Works out the new table and image in locals and sets the members at the end, because the
// conversion still reads the old ones and a failed allocation must leave them alone.
void TBitmap::setPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    const bool fromPalette = isPaletteFormat(format_);
    const bool toPalette = isPaletteFormat(format);

    if (!fromPalette && !toPalette) { // same storage, only the declared depth changes
        format_ = format;
        return;
    }

    // A palette bitmap keeps its own entries where the new depth holds them all; otherwise, and
    // from a direct format, it takes the format's default palette.
    QList<QRgb> table;
    int entries = 0;
    // An 8-bit bitmap with 10 entries of its own keeps those 10 when it goes to 4 bits, padded
    // with black to 16; one with 200 entries takes the 16 default colours instead.
    if (fromPalette && toPalette && paletteEntries_ <= paletteCapacity(format)) {
        table = paddedTable(colorTable_.first(paletteEntries_), format);
        entries = paletteEntries_;
    } else if (toPalette) {
        table = paddedTable(toColorTable(defaultPalette(format)), format);
        entries = paletteCapacity(format);
    }

    QImage converted;
    // A bitmap without pixels changes only its format and palette.
    if (!image_.isNull()) {
        converted = newImage(width_, height_,
                             toPalette ? QImage::Format_Indexed8 : QImage::Format_RGBX8888);
        if (converted.isNull()) throwOutOfMemory(width_, height_);
        if (toPalette) {
            converted.setColorTable(table);
            // The search is held to the palette's own entries, so no pixel is given the index of a
            // padding black.
            NearestIndexCache cache(std::span<const QRgb>(table.constData(), entries));
            for (int y = 0; y < height_; ++y) {
                uchar* out = converted.scanLine(y);
                for (int x = 0; x < width_; ++x)
                    out[x] = cache.indexOf(pixel(x, y));
            }
        } else {
            expandIndices(image_, colorTable_, converted);
        }
    }
    // Not before this point: pixel() in the loop above reads image_, colorTable_ and format_ as
    // they were before the conversion.
    image_ = std::move(converted);
    colorTable_ = table;
    paletteEntries_ = entries;
    format_ = format;
}

std::vector<TColor> TBitmap::palette() const {
    std::vector<TColor> colors;
    colors.reserve(static_cast<size_t>(paletteEntries_));
    for (qsizetype i = 0; i < paletteEntries_; ++i)
        colors.push_back(fromQRgb(colorTable_[i]));
    return colors;
}

void TBitmap::setPalette(const std::vector<TColor>& colors) {
    if (!isPaletteFormat(format_))
        throw EPlatformError(
            QStringLiteral("A palette needs a bitmap of 8 bits per pixel or less"));
    if (static_cast<int>(colors.size()) > paletteCapacity(format_))
        throw EPlatformError(QStringLiteral("Too many palette entries for the pixel format"));
    QList<QRgb> table = paddedTable(toColorTable(colors), format_);
    // The colour table is part of what Qt copies when an image is shared.
    if (!image_.isNull()) ownPixels().setColorTable(table);
    // The image's table and this one must stay equal. ownPixels() above may raise EOutOfMemory, so
    // the members follow only once the image has taken the new table.
    colorTable_ = std::move(table);
    paletteEntries_ = static_cast<int>(colors.size());
}

int TBitmap::nearestIndex(TColor color) const {
    return nearestPaletteIndex(
        std::span<const QRgb>(colorTable_.constData(), static_cast<std::size_t>(paletteEntries_)),
        colorToRgb(color));
}

TColor TBitmap::pixel(int x, int y) const {
    // This also covers a null image: one side is then 0, so no coordinate passes and no row is
    // asked for.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clOutside;
    if (isPaletteFormat(format_)) return fromQRgb(colorTable_[image_.constScanLine(y)[x]]);
    const auto word = reinterpret_cast<const quint32*>(image_.constScanLine(y))[x];
    return colorOfWord(word);
}

void TBitmap::setPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Taken after the range check, so a write outside the bitmap does not cost a shared bitmap a
    // copy of its pixels.
    QImage& pixels = ownPixels();
    if (isPaletteFormat(format_))
        pixels.scanLine(y)[x] = static_cast<uchar>(nearestIndex(color));
    else
        reinterpret_cast<quint32*>(pixels.scanLine(y))[x] = storedWord(color);
}

// Sets format, size, palette and image together without converting any pixel. An image whose
// storage does not match `format` would be misread by pixel() later.
void TBitmap::adopt(QImage image, TPixelFormat format, int paletteEntries) {
    format_ = format;
    width_ = image.width();
    height_ = image.height();
    if (isPaletteFormat(format)) {
        const QList<QRgb> own =
            image.isNull() ? toColorTable(defaultPalette(format)) : image.colorTable();
        // A colour table longer than the format can hold is cut to the format's capacity.
        const auto available =
            static_cast<int>(std::min<qsizetype>(own.size(), paletteCapacity(format)));
        // Of a table of 256 colours with paletteEntries = 20, the first 20 are kept as the palette
        // and the rest become black. A count above what the table has is cut down, and a null
        // image takes the whole default palette whatever the count.
        paletteEntries_ =
            image.isNull() || paletteEntries < 0 ? available : std::min(paletteEntries, available);
        colorTable_ = paddedTable(own.first(paletteEntries_), format);
        // The padded table goes back into the image, so that the image and colorTable_ give the
        // same colour for an index.
        if (!image.isNull()) image.setColorTable(colorTable_);
    } else {
        colorTable_.clear();
        paletteEntries_ = 0;
    }
    image_ = std::move(image);
}

void TBitmap::loadFromStream(QIODevice& device) {
    // Decoding ends before adopt() changes a member, so a stream that cannot be read leaves the
    // bitmap as it was.
    DecodedBmp decoded = readBmp(device);
    adopt(std::move(decoded.image), decoded.format, decoded.paletteEntries);
}

void TBitmap::loadFromFile(const QString& fileName, TFileObserver* observer, Workers threads) {
    readFile(fileName, false, observer, threads);
}

void TBitmap::reloadFromFile(const QString& fileName, TFileObserver* observer) {
    readFile(fileName, true, observer, 1);
}

void TBitmap::readFile(const QString& fileName, bool inPlace, TFileObserver* observer,
                       Workers threads) {
    // Opened outside the try blocks: an error raised here reaches the caller unchanged, without
    // the wording for failed reads.
    TRegularFile file(fileName, observer);
    const QString name = nativeFileName(fileName);
    // The inner block rewords read failures; the outer one also catches memory running out while
    // that message is being put together.
    try {
        try {
            DecodedBmp decoded =
                inPlace ? readBmpInto(file, image_, threads) : readBmp(file, threads);
            adopt(std::move(decoded.image), decoded.format, decoded.paletteEntries);
        } catch (const EReadFailure& failure) {
            // This has to come first: where the observer's own error is raised here, it takes the
            // place of the general read message.
            file.raiseObserverError();
            throw EPlatformError(
                QStringLiteral("Cannot read file \"%1\". %2").arg(name, failure.message()));
        }
    } catch (const EOutOfMemory& shortage) {
        // This shortage carries the size of the picture, so the message can give it; a plain
        // bad_alloc, handled below, has no size to report.
        throw EPlatformError(QStringLiteral("Not enough memory to read \"%1\" (%2 x %3 pixels).")
                                 .arg(name)
                                 .arg(shortage.width())
                                 .arg(shortage.height()));
    } catch (const std::bad_alloc&) {
        throw EPlatformError(QStringLiteral("Not enough memory to read \"%1\".").arg(name));
    }
}

void TBitmap::saveToStream(QIODevice& device) const {
    // The format is passed beside the image because the image cannot tell the depth: 24 and 32
    // bits share one storage, and so do the palette formats.
    writeBmp(device, image_, format_);
}

void TBitmap::saveToFile(const QString& fileName, TExisting existing,
                         TFileObserver* observer) const {
    // The pixels are encoded by saveToStream() into the device saveFileSafely() hands over, so
    // files and streams get the same bytes from the same code.
    saveFileSafely(
        fileName, existing, [this](QIODevice& device) { saveToStream(device); }, {}, observer);
}

void TBitmap::loadFromResourceName(const QString& name) {
    QFile resource(QStringLiteral(":/bitmaps/%1.bmp").arg(name));
    if (!resource.open(QIODevice::ReadOnly))
        throw EPlatformError(QStringLiteral("Resource %1 not found").arg(name));
    loadFromStream(resource);
}

TCanvas& TBitmap::canvas() {
    // Made on first use and then kept. Assigning, resizing or loading leaves canvas_ alone, so the
    // reference stays good for as long as the bitmap lives.
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}
