// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Application.h"
#include "platform/desktop/DialogChoice.h"
#include "platform/desktop/StandardPlaces.h"
#include "platform/desktop/UserDesktop.h"
#include "platform/image/Bitmap.h"
#include "platform/image/BmpCodec.h"
#include "platform/system/RegularFile.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr int kPreviewSide = 160;
// Larger pictures get no preview but a line that says so: a 2048 x 2048 skin still does, and
// decoding it takes a few hundredths of a second and 16 MiB.
constexpr qint64 kMaxPreviewPixels = qint64{4} * 1024 * 1024;

// "description|pattern|description|pattern..." as Qt's name filters, "description (patterns)".
QStringList nameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        const QString description = parts[i].trimmed();
        const QString suffix = QStringLiteral("(%1)").arg(patterns);
        filters << (description.endsWith(suffix)
                        ? description
                        : QStringLiteral("%1 %2").arg(description, suffix));
    }
    return filters;
}

// What the preview shows of a file: the picture scaled down to the preview's size, or a line
// of text, or nothing.
struct Preview {
    QPixmap picture;
    QString text;
};

// The preview of a file: nothing when the file cannot be read as a picture, for whatever
// reason, and only a line when it holds more than kMaxPreviewPixels: the box is small, and a
// picking click must cost little and never fail. The file is read the way a load reads it, so
// a FIFO or a device is never opened for reading.
Preview previewOf(const QString& path, TFileObserver* reads) {
    if (path.isEmpty()) return {};
    try {
        TRegularFile file(path, reads);
        const QSize size = readBmpSize(file);
        if (size.isEmpty()) return {};
        if (qint64{size.width()} * size.height() > kMaxPreviewPixels)
            return {{},
                    QStringLiteral("too large to preview (%1 \u00D7 %2)")
                        .arg(size.width())
                        .arg(size.height())};
        if (!file.seek(0)) return {};
        TBitmap bitmap;
        bitmap.loadFromStream(file);
        if (bitmap.empty()) return {};
        const QImage picture = bitmap.image().convertToFormat(QImage::Format_RGB32);
        return {QPixmap::fromImage(picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation)),
                {}};
    } catch (...) {
        return {};
    }
}

void show(QLabel* label, const Preview& preview) {
    if (preview.picture.isNull())
        label->setText(preview.text); // clears the picture too
    else
        label->setPixmap(preview.picture);
}

// A preview beside the file list that shows the picture of the file selected in it, at first
// that of the file offered.
void addPreview(TDesktop& desktop, QFileDialog& dialog, const QString& initialFile,
                TFileObserver* reads) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(kPreviewSide, kPreviewSide);
    preview->setAlignment(Qt::AlignCenter);
    preview->setWordWrap(true);
    show(preview, previewOf(initialFile, reads));
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [&desktop, preview, reads](const QString& path) {
                         runHandler(desktop, [&] { show(preview, previewOf(path, reads)); });
                     });
}

} // namespace

TPictureDialog::TPictureDialog(TDialogKind kind, QString filter)
    : kind_(kind), filter_(std::move(filter)) {}

bool TPictureDialog::execute(TDesktop& desktop, QWidget* parent) {
    const std::optional<QString> chosen = desktop.choosePicture(*this, parent);
    if (!chosen) return false;
    fileName_ = *chosen;
    return true;
}

std::optional<QString> TUserDesktop::choosePicture(TPictureDialog& picture, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters(picture.filter()));
    if (picture.kind() == TDialogKind::OpenPicture) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(QString());
    }
    // At the dialog's own last file; a dialog that has none yet starts where the last file
    // chosen in any of them lies, and before any in the Pictures folder.
    if (!picture.fileName().isEmpty()) {
        const QFileInfo last(picture.fileName());
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.absoluteFilePath());
    } else {
        dialog.setDirectory(lastFolder_.isEmpty() ? firstPictureFolder() : lastFolder_);
    }
    dialog.setSidebarUrls(standardPlaces());
    addPreview(*this, dialog, picture.fileName(), previewReads_);
    QComboBox* options = picture.choice() ? addChoice(*this, dialog, *picture.choice()) : nullptr;

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    if (options) picture.setChosen(options->currentIndex());
    lastFolder_ = QFileInfo(chosen.first()).absolutePath();
    return chosen.first();
}
