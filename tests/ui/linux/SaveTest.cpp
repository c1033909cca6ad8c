// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/RankedPalette.h"
#include "platform/image/ImageMemory.h"
#include "support/BmpFiles.h"
#include "support/Pixels.h"
#include "ui/FormFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>
#include <bit>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <random>
#include <set>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr TColor P{0x123456};
constexpr TColor kOddGreen{0x10A020}; // in no default palette

class SaveTest : public FormFixture {
protected:
    // Makes `skin` a 24-bit image of the given rows.
    static void useSkin(const std::vector<std::vector<TColor>>& rows) {
        Form1->state.skin = std::make_unique<TBitmap>();
        Form1->state.skin->setSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        for (int y = 0; y < Form1->state.skin->height(); ++y)
            for (int x = 0; x < Form1->state.skin->width(); ++x)
                Form1->state.skin->setPixel(x, y, rows[y][x]);
    }
    // A skin of width x height pixels, pixel p (counted row by row) of colour color(p).
    static void useSkin(int width, int height, const std::function<TColor(int)>& color) {
        std::vector<std::vector<TColor>> rows(height);
        for (int p = 0; p < width * height; ++p)
            rows[p / width].push_back(color(p));
        useSkin(rows);
    }

    void save(const std::optional<QString>& answer) {
        dialogAnswer = answer;
        QTest::mouseClick(Form1->savenew, Qt::LeftButton);
    }
};

// An empty skin, read from a 0-byte file, counts as none: nothing is written over the file.
TEST_F(SaveTest, WithoutASkinOnlyPanelOneSpeaks) {
    const QString name = path("out.bmp");
    ASSERT_TRUE(writeBytes(name, "the old skin"));
    ASSERT_TRUE(writeBytes(path("empty.bmp"), {}));
    for (const bool emptySkin : {false, true}) {
        SCOPED_TRACE(emptySkin ? "empty skin" : "no skin");
        if (emptySkin) {
            clickLoadSkin(path("empty.bmp"));
            ASSERT_NE(Form1->state.skin, nullptr);
            ASSERT_TRUE(messages.empty());
            dialogKinds.clear();
        }
        const QString panel0 = Form1->sb->panelText(0);
        save(name);
        EXPECT_EQ(Form1->sb->panelText(1), QStringLiteral("error: no file loaded"));
        EXPECT_EQ(Form1->sb->panelText(0), panel0);
        EXPECT_TRUE(dialogKinds.empty());
        EXPECT_TRUE(cursors.empty());
        EXPECT_TRUE(showpal->isHidden());
        EXPECT_EQ(fileBytes(name), QByteArray("the old skin"));
    }
}

TEST_F(SaveTest, CancelChangesNothing) {
    useSkin({{clRed, clBlue}});
    const TBitmap* before = Form1->state.skin.get();
    Form1->sb->setPanelText(0, QStringLiteral("file loaded"));
    save(std::nullopt);
    EXPECT_EQ(dialogKinds, std::vector{TDialogKind::SavePicture});
    EXPECT_TRUE(cursors.empty());
    EXPECT_EQ(Form1->sb->panelText(0), QStringLiteral("file loaded"));
    EXPECT_EQ(Form1->sb->panelText(1), QString());
    EXPECT_TRUE(showpal->isHidden());
    EXPECT_EQ(Form1->state.palmaker, nullptr);
    EXPECT_EQ(Form1->state.skin.get(), before);
    EXPECT_EQ(pixelsOf(*Form1->state.skin), (std::vector{clRed, clBlue}));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Every byte of the file: 3 x 2 pixels, so each row has one byte of padding.
TEST_F(SaveTest, WritesAn8BitFileWithTheRankedColourTable) {
    useSkin({{P, clRed, P}, {clBlue, clRed, P}}); // ranked P (3), red (2), blue (1)
    save(path("small.bmp"));
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();

    QByteArray expected("BM");
    auto u16 = [&](quint16 v) { expected.append(reinterpret_cast<const char*>(&v), 2); };
    auto u32 = [&](quint32 v) { expected.append(reinterpret_cast<const char*>(&v), 4); };
    u32(14 + 40 + 1024 + 8); // file size
    u32(0);                  // reserved
    u32(14 + 40 + 1024);     // offset of the pixels
    u32(40);                 // information header size
    u32(3);                  // width
    u32(2);                  // height: positive, the bottom row first
    u16(1);                  // planes
    u16(8);                  // bits per pixel
    u32(0);                  // no compression
    u32(8);                  // pixel bytes
    u32(3780);               // pixels per metre, across and down
    u32(3780);
    u32(256);                               // colours used
    u32(256);                               // colours important
    expected.append("\x12\x34\x56\x00", 4); // P: blue, green, red, 0
    expected.append("\x00\x00\xFF\x00", 4); // red
    expected.append("\xFF\x00\x00\x00", 4); // blue
    for (int i = 3; i < 256; ++i)
        expected.append("\x00\xFF\xFF\x00", 4); // the yellow filler
    expected.append("\x02\x01\x00\x00", 4);     // bottom row: blue, red, P, padding
    expected.append("\x00\x01\x00\x00", 4);     // top row: P, red, P, padding
    static_assert(std::endian::native == std::endian::little);
    EXPECT_EQ(fileBytes(path("small.bmp")).toHex().toStdString(), expected.toHex().toStdString());
}

TEST_F(SaveTest, ReadsTheSavedColoursBackAndShowsTheirCensus) {
    Form1->show();
    useSkin({{P, clRed, P}, {clBlue, clRed, P}});
    Form1->sb->setPanelText(1, QStringLiteral("kept"));
    const std::vector<TColorCount> census = Tmakepalette(*Form1->state.skin, 1).colors;

    // The status text and the cursor at each point where the save lets messages through.
    std::vector<std::pair<QString, TCursor>> seen;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const std::pair state(Form1->sb->panelText(0), screenCursor());
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    });
    ticker.start(0);
    // The status text when the palette window is handed the swatches of a census: the box
    // draws them at once.
    std::vector<QString> atSwatches;
    const TBitmap* lastSwatches = nullptr;
    showpal->couleurs->setOnPaint([&] {
        if (showpal->swatches() != lastSwatches) atSwatches.push_back(Form1->sb->panelText(0));
        lastSwatches = showpal->swatches();
        showpal->couleursPaint(showpal->couleurs);
    });
    save(path("back.bmp"));
    ticker.stop();

    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
    EXPECT_EQ(seen, (std::vector<std::pair<QString, TCursor>>{
                        {QString(), crHourGlass},
                        {QStringLiteral("detecting all colors..."), crHourGlass},
                        {QStringLiteral("creating new palette..."), crHourGlass},
                        {QStringLiteral("creating new 256 colors bitmap..."), crHourGlass},
                        {QStringLiteral("new 256 color palette.."), crHourGlass},
                        {QStringLiteral("file saved"), crHourGlass},
                        {QStringLiteral("file saved"), crDefault},
                    }));
    EXPECT_EQ(atSwatches, (std::vector<QString>{QStringLiteral("detecting all colors..."),
                                                QStringLiteral("new 256 color palette..")}));
    EXPECT_EQ(cursors, (std::vector{crHourGlass, crDefault}));
    EXPECT_EQ(Form1->sb->panelText(1), QStringLiteral("kept"));
    EXPECT_EQ(Form1->state.skin->pixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(pixelsOf(*Form1->state.skin), (std::vector{P, clRed, P, clBlue, clRed, P}));
    EXPECT_EQ(Form1->state.palmaker->colors, census);
    EXPECT_TRUE(showpal->isVisible());
    QApplication::processEvents(); // the activation reaches the window as an event
    EXPECT_EQ(QApplication::activeWindow(), Form1);
}

TEST_F(SaveTest, The256ColoursOfASkinAreSavedWithoutLoss) {
    useSkin(16, 16, [](int p) { return TColor(p * 65521 % 0xFFFFFF); });
    const std::vector<TColor> before = pixelsOf(*Form1->state.skin);
    save(path("full.bmp"));
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
    EXPECT_EQ(pixelsOf(*Form1->state.skin), before);
    EXPECT_EQ(Form1->state.palmaker->Count(), 256);

    TBitmap file;
    file.loadFromFile(path("full.bmp"));
    EXPECT_EQ(file.pixelFormat(), TPixelFormat::pf8bit);
    const std::vector<TColor> table = file.palette();
    EXPECT_EQ(std::set(table.begin(), table.end()), std::set(before.begin(), before.end()));
}

// The skin becomes what the file holds once read back, whatever picture of its size that is:
// one replacing the file just written, in the saved format or another.
TEST_F(SaveTest, TheSkinTakesThePictureTheFileHoldsWhenReadBack) {
    const std::vector<TColor> other = {clLime, kOddGreen, clNavy, clLime, clNavy, clRed};
    for (const TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
        SCOPED_TRACE(bitsPerPixel(format));
        TBitmap replacement;
        replacement.setPixelFormat(format);
        if (format == TPixelFormat::pf8bit)
            replacement.setPalette({clLime, kOddGreen, clNavy, clRed});
        replacement.setSize(3, 2);
        for (int p = 0; p < 6; ++p)
            replacement.setPixel(p % 3, p / 3, other[p]);
        replacement.saveToFile(path("other.bmp"));
        const QByteArray replacementBytes = fileBytes(path("other.bmp"));
        setFileWrittenScript([&](const QString& fileName) {
            QFile file(fileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(replacementBytes);
        });
        useSkin({{P, clRed, P}, {clBlue, clRed, P}});
        save(path("replaced.bmp"));
        setFileWrittenScript({});

        ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
        EXPECT_EQ(Form1->state.skin->pixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(pixelsOf(*Form1->state.skin), other);
        EXPECT_EQ(Form1->state.palmaker->Count(), 4);
    }
}

// Colours 0 to 99 on two pixels each and 100 to 299 on one: the 256 first-ranked keep their
// colour, every other pixel takes the nearest colour of the table.
TEST_F(SaveTest, MoreThan256ColoursKeepTheFirstRanked) {
    auto color = [](int k) { return TColor(k * 55001 % 0xFFFFFF); };
    useSkin(20, 20, [&](int p) { return color(p < 300 ? p : p - 300); });
    const TBitmap painted = *Form1->state.skin;
    const std::vector<TColor> table = rankedPalette(Tmakepalette(painted, 1));
    save(path("many.bmp"));
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();

    TBitmap file;
    file.loadFromFile(path("many.bmp"));
    EXPECT_EQ(file.palette(), table);
    QList<QRgb> qtTable;
    for (TColor c : table)
        qtTable.append(toQRgb(c));
    for (int k = 0; k < 100; ++k)
        EXPECT_NE(std::find(table.begin(), table.end(), color(k)), table.end()) << k;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(
                Form1->state.skin->pixel(x, y),
                table[static_cast<std::size_t>(nearestPaletteIndex(qtTable, painted.pixel(x, y)))])
                << x << "," << y;
    EXPECT_LE(Form1->state.palmaker->Count(), 256);
}

TEST_F(SaveTest, TheNameRuleAppliesAndTheDialogKeepsTheChosenName) {
    QFile old(path("red.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a bitmap");
    old.close();
    useSkin({{clRed}});
    save(path("red"));
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
    EXPECT_EQ(Form1->SavePictureDialog1.fileName(), path("red"));
    EXPECT_TRUE(fileBytes(path("red.bmp")).startsWith("BM"));
    EXPECT_FALSE(QFile::exists(path("red")));
}

// A click that arrives while the hourglass shows is dropped, so nothing runs in the middle of
// the save and nothing runs after it either.
TEST_F(SaveTest, InputDuringTheSaveIsRefused) {
    useSkin({{clRed, clBlue}});
    desktop.onCursor = [](TCursor cursor) {
        if (cursor != crHourGlass) return;
        const QPointF inside(5, 5);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                Form1->lskin, new QMouseEvent(type, inside, Form1->lskin->mapToGlobal(inside),
                                              Qt::LeftButton, Qt::LeftButton, {}));
    };
    save(path("busy.bmp"));
    QApplication::processEvents();
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
    EXPECT_EQ(dialogKinds, std::vector{TDialogKind::SavePicture});
    EXPECT_EQ(Form1->sb->panelText(0), QStringLiteral("file saved"));
}

// What a failed save leaves: the painted skin, the census taken before the write, the stage
// it reached, the default cursor, and one error box.
class FailedSaveTest : public SaveTest {
protected:
    void TearDown() override {
        setFileWrittenScript({});
        SaveTest::TearDown();
    }

    // The box names the file.
    void expectFailedSave(const QString& name) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.contains(QDir::toNativeSeparators(name)))
            << messages[0].text.toStdString();
        expectWorkKept();
    }
    void expectFailedSaveSaying(const QString& text) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, text);
        expectWorkKept();
    }
    // The file was written and the read back failed: panel 0 says that the file was saved, the
    // box what failed after it, and the skin is the painted one.
    void expectSavedButNotReadBack(const QString& name, const QString& reason) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text,
                  QStringLiteral("The skin was saved to %1, but reading it back failed: %2")
                      .arg(quoted(name), reason));
        expectWorkKept(QStringLiteral("file saved"));
    }
    void
    expectWorkKept(const QString& stage = QStringLiteral("creating new 256 colors bitmap...")) {
        EXPECT_EQ(messages[0].icon, TMessageIcon::Error);
        EXPECT_EQ(messages[0].caption, QStringLiteral("gorvik"));
        EXPECT_EQ(cursors, (std::vector{crHourGlass, crDefault}));
        EXPECT_EQ(screenCursor(), crDefault);
        EXPECT_EQ(Form1->state.skin.get(), before);
        EXPECT_EQ(Form1->state.skin->pixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(pixelsOf(*Form1->state.skin), painted);
        EXPECT_EQ(Form1->state.palmaker->colors, Tmakepalette(*Form1->state.skin, 1).colors);
        EXPECT_TRUE(showpal->isVisible());
        EXPECT_EQ(Form1->sb->panelText(0), stage);
    }

    // A fresh attempt: no box, no cursor change yet, a skin of 256 colours.
    void paintSkin(int width = 64, int height = 64) {
        messages.clear();
        cursors.clear();
        useSkin(width, height, [](int p) { return TColor(p % 256 * 977 % 0xFFFFFF); });
        before = Form1->state.skin.get();
        painted = pixelsOf(*Form1->state.skin);
    }

    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }

    static QString quoted(const QString& name) {
        return u'"' + QDir::toNativeSeparators(name) + u'"';
    }

    // Header, information header, a 256-entry colour table and the rows, here without padding.
    static constexpr int savedSize(int width = 64, int height = 64) {
        return 14 + 40 + 1024 + width * height;
    }

    const TBitmap* before = nullptr;
    std::vector<TColor> painted;
};

TEST_F(FailedSaveTest, ATargetThatCannotBeCreated) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bmp"));
    for (const QString& name : {path("folder.bmp"), path("missing/out.bmp")}) {
        SCOPED_TRACE(name.toStdString());
        paintSkin();
        save(name);
        expectFailedSave(name);
        EXPECT_EQ(entries(dir.path()), QStringList{"folder.bmp"});
    }
}

// Lowers the limit on the size of a file the process writes for as long as it lives, with
// SIGXFSZ ignored: a write past the limit then fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        if (!set_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return set_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool set_ = false;
};

// The file system refuses the write at every stage of the file: nothing, inside the file
// header, right after it, after the information header, after the colour table, inside the
// pixels and one byte short. The pixels of the small skin go through Qt's write buffer, those
// of the large one straight to the system. The old file stays as it was, no temporary file is
// left, and the box gives the system's reason.
TEST_F(FailedSaveTest, AWriteCutShortKeepsTheOldFile) {
    const QString name = path("old.bmp");
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old skin");
    old.close();
    const struct {
        int width, height, limit;
    } cases[] = {
        {64, 64, 0},
        {64, 64, 1},
        {64, 64, 13},
        {64, 64, 14},
        {64, 64, 54},
        {64, 64, 1078},
        {64, 64, 2000},
        {64, 64, savedSize() - 1},
        {256, 128, 1078},
        {256, 128, 20000},
        {256, 128, savedSize(256, 128) - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.limit);
        paintSkin(c.width, c.height);
        {
            const FileSizeLimit lowered(static_cast<rlim_t>(c.limit));
            ASSERT_TRUE(lowered.set());
            save(name);
        }
        expectFailedSaveSaying(
            QStringLiteral("Cannot write file %1. File too large.").arg(quoted(name)));
        EXPECT_EQ(fileBytes(name), QByteArray("the old skin"));
        EXPECT_EQ(entries(dir.path()), QStringList{"old.bmp"});
    }
    // At the full size the same save goes through.
    paintSkin();
    {
        const FileSizeLimit lowered(savedSize());
        save(name);
    }
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
    EXPECT_EQ(fileBytes(name).size(), savedSize());
}

// Takes the write permission from a folder (no new files there) or a file (no writes to it) for
// as long as it lives. Root passes over permissions, so for root it is made immutable instead.
class WriteLock {
public:
    explicit WriteLock(QString locked)
        : locked_(std::move(locked)), folder_(QFileInfo(locked_).isDir()) {
        if (geteuid() == 0)
            immutable_ = setImmutable(true);
        else
            QFile::setPermissions(locked_, folder_ ? QFile::ReadOwner | QFile::ExeOwner
                                                   : QFile::Permissions(QFile::ReadOwner));
    }
    ~WriteLock() {
        if (immutable_)
            setImmutable(false);
        else
            QFile::setPermissions(locked_, QFile::ReadOwner | QFile::WriteOwner |
                                               (folder_ ? QFile::ExeOwner : QFile::Permissions()));
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // Tries what the save will try first: creating a file in the locked folder.
    bool refusesNewFiles() const {
        QFile probe(locked_ + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly)) return true;
        probe.remove();
        return false;
    }
    // Why the system refuses.
    QString reason() const {
        return immutable_ ? QStringLiteral("Operation not permitted")
                          : QStringLiteral("Permission denied");
    }

private:
    bool setImmutable(bool on) const {
        const int fd = open(QFile::encodeName(locked_).constData(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    QString locked_;
    bool folder_;
    bool immutable_ = false;
};

// The save writes beside the chosen file first. Where the folder refuses that, a file of the
// chosen name that can be written is written over where it stands; without one, or with one
// that cannot be written, nothing changes. Written in place, the room for the new content is
// had first: where it cannot be, the old file stays as it was.
TEST_F(FailedSaveTest, AFolderThatRefusesNewFiles) {
    const QString folder = path("locked");
    const QString name = folder + "/out.bmp";
    enum class Target { None, Writable, Locked };
    const struct {
        const char* name;
        Target target;
        std::optional<rlim_t> sizeLimit;
    } cases[] = {
        {"no file of that name", Target::None, {}},
        {"a file that can be written", Target::Writable, {}},
        {"a file that cannot be written", Target::Locked, {}},
        {"no room for the new content", Target::Writable, 1078},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
        if (c.target != Target::None) {
            ASSERT_TRUE(writeBytes(name, "the old skin"));
        }
        paintSkin();
        QString reason;
        {
            std::optional<WriteLock> lockedFile;
            if (c.target == Target::Locked) lockedFile.emplace(name);
            const WriteLock lock(folder);
            if (!lock.refusesNewFiles())
                GTEST_SKIP() << "no way to make a folder refuse new files here";
            reason = lock.reason();
            std::optional<FileSizeLimit> lowered;
            if (c.sizeLimit) {
                ASSERT_TRUE(lowered.emplace(*c.sizeLimit).set());
            }
            save(name);
        }
        const QStringList left = c.target == Target::None ? QStringList{} : QStringList{"out.bmp"};
        EXPECT_EQ(entries(folder), left);
        if (c.sizeLimit) {
            // The space is reserved before the file is emptied: the old content stays.
            expectFailedSaveSaying(
                QStringLiteral("Cannot write file %1. File too large.").arg(quoted(name)));
            EXPECT_EQ(fileBytes(name), QByteArray("the old skin"));
        } else if (c.target == Target::Writable) {
            ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
            EXPECT_EQ(fileBytes(name).size(), savedSize());
            EXPECT_EQ(pixelsOf(*Form1->state.skin),
                      painted); // read back from the file written in place
            EXPECT_EQ(Form1->sb->panelText(0), QStringLiteral("file saved"));
        } else if (c.target == Target::Locked) {
            expectFailedSaveSaying(QStringLiteral("Cannot create file %1. Existing file %2 is not "
                                                  "writable.")
                                       .arg(quoted(name), QDir::toNativeSeparators(name)));
            EXPECT_EQ(fileBytes(name), QByteArray("the old skin"));
        } else {
            expectFailedSaveSaying(
                QStringLiteral("Cannot create file %1. %2.").arg(quoted(name), reason));
        }
    }
}

// A file system of `kib` KiB of its own, mounted over a folder for as long as it lives, where
// the process may mount one; nothing is mounted otherwise.
class SmallFileSystem {
public:
    SmallFileSystem(QString folder, int kib) : folder_(std::move(folder)) {
        const QByteArray size = "size=" + QByteArray::number(kib) + "k";
        mounted_ =
            QDir().mkpath(folder_) && ::mount("tmpfs", QFile::encodeName(folder_).constData(),
                                              "tmpfs", 0, size.constData()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

// A full disk and a folder that refuses new files: the file written over in place needs more
// room than is left, and keeps its old content instead of being emptied first.
TEST_F(FailedSaveTest, AFullDiskKeepsTheFileWrittenOverInPlace) {
    const QString disk = path("disk");
    const SmallFileSystem small(disk, 2048);
    if (!small.mounted()) GTEST_SKIP() << "no file system can be mounted here";
    const QString folder = disk + "/locked";
    const QString name = folder + "/out.bmp";
    ASSERT_TRUE(QDir(disk).mkdir("locked"));
    const QByteArray old(1000 * 1000, 'o');
    ASSERT_TRUE(writeBytes(name, old));
    ASSERT_TRUE(writeBytes(disk + "/filler", QByteArray(900 * 1000, 'f')));
    paintSkin(1200, 1200); // saved: 1.44 MB, where 1.2 MB would be free once the file is emptied
    {
        const WriteLock lock(folder);
        if (!lock.refusesNewFiles())
            GTEST_SKIP() << "no way to make a folder refuse new files here";
        save(name);
    }
    expectFailedSaveSaying(
        QStringLiteral("Cannot write file %1. No space left on device.").arg(quoted(name)));
    EXPECT_TRUE(fileBytes(name) == old);
    EXPECT_EQ(entries(folder), QStringList{"out.bmp"});
}

// A write the system fails, in a folder that takes the new file or written over in place in one
// that does not: the box gives the system's reason, and the old file keeps its bytes, or where
// even putting them back fails, the box names the file in the temporary folder that holds them.
struct FailingWrite {
    const char* name;
    bool inPlace;
    qint64 failsFrom; // the offset from which writes to the file fail
    int error;
    bool putBackFails; // every write to the file fails once one has
};

class FailingWriteTest : public FailedSaveTest, public testing::WithParamInterface<FailingWrite> {
protected:
    void SetUp() override {
        FailedSaveTest::SetUp();
        savedTemporary_ = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
    }
    void TearDown() override {
        qputenv("TMPDIR", savedTemporary_);
        FailedSaveTest::TearDown();
    }

private:
    QByteArray savedTemporary_;
};

TEST_P(FailingWriteTest, TheBoxGivesTheCauseAndTheOldFileSurvives) {
    const FailingWrite& c = GetParam();
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString folder = path("folder");
    const QString name = folder + "/out.bmp";
    ASSERT_TRUE(writeBytes(name, "the old skin"));
    paintSkin(1100, 1000); // a file of more than one mebibyte, written in two pieces
    bool failing = false;
    files.onWriting = [&](const QString& fileName, qint64 offset, qint64) {
        if (fileName != name) return 0;
        failing = (failing && c.putBackFails) || offset >= c.failsFrom;
        return failing ? c.error : 0;
    };
    {
        std::optional<WriteLock> lock;
        if (c.inPlace) {
            lock.emplace(folder);
            if (!lock->refusesNewFiles())
                GTEST_SKIP() << "no way to make a folder refuse new files here";
        }
        save(name);
    }
    files.onWriting = {};
    const QStringList copies = entries(path("tmp"));
    QString text =
        QStringLiteral("Cannot write file %1. %2").arg(quoted(name), qt_error_string(c.error));
    if (c.putBackFails) {
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(fileBytes(path("tmp") + u'/' + copies[0]), QByteArray("the old skin"));
        text += QStringLiteral(". Its old content could not be put back; it is kept in %1")
                    .arg(quoted(path("tmp") + u'/' + copies[0]));
    } else {
        EXPECT_EQ(copies, QStringList());
        EXPECT_EQ(fileBytes(name), QByteArray("the old skin"));
    }
    expectFailedSaveSaying(c.putBackFails ? text : text + u'.'); // no stop after a quote
    EXPECT_EQ(entries(folder), QStringList{"out.bmp"});
}

constexpr qint64 kMebibyte = qint64{1} << 20;

INSTANTIATE_TEST_SUITE_P(
    FailedSaveTest, FailingWriteTest,
    testing::Values(FailingWrite{"NewFileFailsAtOnce", false, 0, EIO, false},
                    FailingWrite{"NewFileCutShort", false, kMebibyte, ENOSPC, false},
                    FailingWrite{"QuotaInPlace", true, kMebibyte, EDQUOT, false},
                    FailingWrite{"InPlaceNotPutBack", true, kMebibyte, EIO, true}),
    [](const testing::TestParamInfo<FailingWrite>& row) { return std::string(row.param.name); });

// Another program changes the saved file between the write and the read back. The box says
// that the file was saved and the read back failed, with the reader's message, and the painted
// skin stays in place of what the file holds.
TEST_F(FailedSaveTest, AFileChangedBeforeTheReadBackKeepsTheSkin) {
    const QString name = path("out.bmp");
    QByteArray noise(4096, '\0');
    std::mt19937 random(20260101);
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    ASSERT_FALSE(noise.startsWith("BM"));

    const struct {
        const char* name;
        std::function<std::optional<QByteArray>(const QByteArray& written)> replacement;
        QString message;
    } cases[] = {
        {"removed", [](const QByteArray&) { return std::nullopt; },
         QStringLiteral("Cannot open file %1. No such file or directory.").arg(quoted(name))},
        {"random bytes", [&](const QByteArray&) { return noise; },
         QStringLiteral("Bitmap image is not valid.")},
        {"cut inside the file header", [](const QByteArray& written) { return written.left(10); },
         QStringLiteral("Stream read error.")},
        {"cut inside the colour table", [](const QByteArray& written) { return written.left(500); },
         QStringLiteral("Stream read error.")},
        {"cut inside the pixels",
         [](const QByteArray& written) { return written.left(written.size() / 2); },
         QStringLiteral("Stream read error.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(name);
        paintSkin();
        std::optional<QByteArray> left;
        QByteArray written;
        QStringList besideWritten;
        setFileWrittenScript([&](const QString& fileName) {
            EXPECT_EQ(fileName, name);
            written = fileBytes(fileName);
            besideWritten = entries(dir.path());
            left = c.replacement(written);
            QFile::remove(fileName);
            if (!left) return;
            QFile file(fileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*left);
        });
        save(name);

        expectSavedButNotReadBack(name, c.message);
        // The script ran once the whole file stood under its name, no temporary file beside it.
        EXPECT_EQ(written.size(), savedSize());
        EXPECT_EQ(besideWritten, QStringList{"out.bmp"});
        // Nothing was written after the change.
        EXPECT_EQ(entries(dir.path()), left ? QStringList{"out.bmp"} : QStringList{});
        if (left) {
            EXPECT_EQ(fileBytes(name), *left);
        }
    }
}

// Memory that runs short during the save: before the file is written the box says that the skin
// was not saved, naming the file; after it (the read back, the census of what was read back),
// panel 0 says that the file was saved and the box what failed after it.
TEST_F(FailedSaveTest, MemoryShortBeforeOrAfterTheWriteIsToldAsSuch) {
    const QString name = path("out.bmp");
    // The first picture of the census that the refusal meets: before the write the palette
    // window's surface, made as the window first shows; after it the picture of the swatches.
    const auto shortFor = [](int height) {
        return QStringLiteral("Not enough memory for a bitmap of 160 x %1 pixels.").arg(height);
    };
    std::optional<TImageMemoryRefusal> refusal;
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool written;
        QString text;
    } cases[] = {
        {"the census before the write", [&] { refusal.emplace(100000); }, false,
         QStringLiteral("The skin was not saved to %1: ").arg(quoted(name)) + shortFor(273)},
        {"the read back",
         [&] {
             setFileReadScript([&](const QString& file, qint64) {
                 if (file == name) throw std::bad_alloc();
             });
         },
         true,
         QStringLiteral("The skin was saved to %1, but reading it back failed: Not enough memory "
                        "to read %1.")
             .arg(quoted(name))},
        {"the census after the read back",
         [&] { setFileWrittenScript([&](const QString&) { refusal.emplace(100000); }); }, true,
         QStringLiteral("The skin was saved to %1, but taking its colour census failed: ")
                 .arg(quoted(name)) +
             shortFor(170)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(name);
        paintSkin();
        const auto census = Tmakepalette(*Form1->state.skin, 1).colors;
        c.arrange();
        save(name);
        refusal.reset();
        setFileReadScript({});
        setFileWrittenScript({});

        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].icon, TMessageIcon::Error);
        EXPECT_EQ(screenCursor(), crDefault);
        EXPECT_EQ(Form1->sb->panelText(0), c.written ? QStringLiteral("file saved")
                                                     : QStringLiteral("detecting all colors..."));
        EXPECT_EQ(QFileInfo(name).size(), c.written ? savedSize() : 0);
        // The skin holds the painted colours, as painted or as read back, at 24 bits.
        EXPECT_EQ(Form1->state.skin->pixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(pixelsOf(*Form1->state.skin), painted);
        EXPECT_EQ(Form1->state.palmaker->colors, census);
    }
}

// An empty file reads as an empty image without an error; the read back must still refuse it
// rather than put an empty picture in the painted skin's place.
TEST_F(FailedSaveTest, AFileEmptiedBeforeTheReadBackKeepsTheSkin) {
    const QString name = path("out.bmp");
    paintSkin();
    setFileWrittenScript([](const QString& fileName) {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    });
    save(name);
    expectSavedButNotReadBack(
        name, QStringLiteral("File %1 no longer holds the picture just saved.").arg(quoted(name)));
    EXPECT_EQ(fileBytes(name), QByteArray());
}

} // namespace
