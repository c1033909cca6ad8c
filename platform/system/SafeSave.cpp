// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/SafeSave.h"

#include "platform/system/Errors.h"
#include "platform/system/FileObserver.h"
#include "platform/system/InPlaceSave.h"
#include "platform/system/NewFile.h"
#include "platform/system/RegularFile.h"
#include "platform/system/SaveErrors.h"
#include "platform/system/SaveLeftovers.h"
#include "platform/system/SystemFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <memory>

namespace safesave {

QString folderOf(const QString& fileName) {
    return QFileInfo(fileName).absolutePath();
}

// ".<name>.gorvik-" and six random letters and digits, in the target's folder.
QString temporaryName(const QString& target) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    return QDir(folderOf(target))
        .filePath(QStringLiteral(".%1.gorvik-%2").arg(QFileInfo(target).fileName(), suffix));
}

} // namespace safesave

using namespace safesave;

namespace {

// A folder that refuses the new file written beside the target may still hold a target that
// can itself be written.
bool onlyWritableInPlace(const QString& fileName) {
    const QFileInfo target(fileName);
    return target.isFile() && target.isWritable() &&
           !QFileInfo(QFileInfo(target.canonicalFilePath()).absolutePath()).isWritable();
}

// The checks before the first byte that need no new file: what the name holds, and the rule
// on an existing file.
void checkTarget(const QString& fileName, const QString& target, TExisting existing) {
    checkSaveTarget(fileName);
    const QFileInfo info(target);
    if (!info.exists()) return;
    if (existing == TExisting::Keep) throw EFileExists(fileName);
    if (!info.isWritable())
        throw cannotCreate(
            fileName,
            QStringLiteral("Existing file %1 is not writable").arg(nativeFileName(fileName)));
}

} // namespace

// Makes what the file system has of the file durable before it takes the target's name, so a
// crash after the rename does not leave an empty file under it.
void safesave::TNewFile::sync() {
    if (const int failed = syncFile(file_.handle()))
        throw cannotWrite(fileName_, systemMessage(failed));
}

void saveFileSafely(const QString& fileName, TExisting existing,
                    const std::function<void(QIODevice&)>& encode,
                    const std::function<void()>& beforePlacing, TFileObserver* observer) {
    const auto placed = [&] {
        if (observer) observer->fileWritten(fileName);
    };
    const QString target = savedFileName(fileName);
    checkTarget(fileName, target, existing);
    removeLeftovers(folderOf(target));
    TNewFile fresh(fileName, target, observer);
    QString refusal;
    if (!fresh.create(refusal)) {
        if (existing == TExisting::Keep || !onlyWritableInPlace(target))
            throw cannotCreate(fileName, refusal);
        // Nothing is written until the file is encoded, so only the write itself can fail.
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        encode(encoded);
        writeInPlace(fileName, encoded.data(), observer);
        placed();
        return;
    }
    TSystemFile& file = fresh.writer();
    try {
        encode(file);
    } catch (const EPlatformError& error) {
        throw cannotWrite(fileName,
                          file.failure() != 0 ? systemMessage(file.failure()) : error.message());
    }
    if (file.failure() != 0) throw cannotWrite(fileName, systemMessage(file.failure()));
    fresh.sync();
    if (beforePlacing) beforePlacing();
    fresh.place(existing);
    placed();
}

void checkSaveWouldStart(const QString& fileName, TExisting existing) {
    const QString target = savedFileName(fileName);
    checkTarget(fileName, target, existing);
    const QString folder = folderOf(target);
    QString reason;
    const bool refused = folderRefusesNewFiles(fileName, folder, reason);
    if (refused && (existing == TExisting::Keep || !onlyWritableInPlace(target)))
        throw cannotCreate(fileName, reason);
    if (refused && !QFileInfo(target).isReadable()) throw cannotCreate(fileName, inPlaceRefusal());
}

QString savedFileName(const QString& fileName) {
    QString name = fileName;
    QFileInfo info(name);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops) {
        name = info.symLinkTarget();
        info.setFile(name);
    }
    return name;
}

// ".<name>.gorvik-XXXXXX", X a letter or digit of ASCII. Checked by hand rather than with
// QRegularExpression: saves run on the batch's job threads, and the regular expression engine's
// per-thread stack is torn down at thread exit, which crashes threads of the MinGW build.
bool isTemporarySaveName(const QString& name) {
    static const QString marker = QStringLiteral(".gorvik-");
    constexpr qsizetype kSuffix = 6;
    const QString file = QFileInfo(name).fileName();
    const qsizetype markerAt = file.size() - kSuffix - marker.size();
    // A dot, at least one character of the name, then the marker and the suffix.
    if (markerAt < 2 || !file.startsWith(u'.') || file.mid(markerAt, marker.size()) != marker)
        return false;
    const auto isAsciiAlnum = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    };
    const QStringView suffix = QStringView(file).last(kSuffix);
    return std::all_of(suffix.begin(), suffix.end(), isAsciiAlnum);
}
