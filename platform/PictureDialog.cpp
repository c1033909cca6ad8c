// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "platform/Seams.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace {

// Asks the user for a picture file and keeps the chosen name for the next run. A script installed
// through setDialogScript answers in place of the dialog; otherwise execute builds a QFileDialog
// from the kind, the filter and the last name, and adds a preview label to its layout. A cancel
// returns false and leaves the earlier name in place.
constexpr int kPreviewSide = 160;

DialogScript& dialogScript() {
    static DialogScript script;
    return script;
}

// "description|pattern|description|pattern..." as Qt's name filters, "description (patterns)".
QStringList nameFilters(const QString& filter) {
    // "Images|*.bmp;*.dib" becomes "Images (*.bmp *.dib)", while "Bitmaps (*.bmp)|*.bmp" already
    // ends in its suffix and stays as it is. A last description without a pattern is dropped.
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

// The picture in a file, scaled down to the preview's size; a null pixmap when the file cannot
// be read as a picture.
QPixmap previewOf(const QString& path) {
    // Turns away the empty name of a first run, and folders, which can also be selected in the
    // list.
    if (!QFileInfo(path).isFile()) return {};
    TBitmap bitmap;
    try {
        bitmap.loadFromFile(path);
    } catch (const EPlatformError&) {
        return {};
    }
    if (bitmap.empty()) return {};
    const QImage picture = bitmap.image().convertToFormat(QImage::Format_RGB32);
    return QPixmap::fromImage(
        picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A preview beside the file list that shows the picture of the file selected in it, at first
// that of the file offered.
void addPreview(QFileDialog& dialog, const QString& initialFile) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(kPreviewSide, kPreviewSide);
    preview->setAlignment(Qt::AlignCenter);
    preview->setPixmap(previewOf(initialFile));
    // Columns count from 0, so columnCount() is the first free one; the label spans every existing
    // row.
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { preview->setPixmap(previewOf(path)); });
}

} // namespace

TPictureDialog::TPictureDialog(TDialogKind kind, QString filter)
    : kind_(kind), filter_(std::move(filter)) {}

bool TPictureDialog::execute(QWidget* parent) {
    if (dialogScript()) {
        const std::optional<QString> chosen = dialogScript()(*this);
        if (!chosen) return false;
        fileName_ = *chosen;
        return true;
    }

    QFileDialog dialog(parent);
    // addPreview needs the grid layout of Qt's own dialog, which a native dialog does not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters(filter_));
    if (kind_ == TDialogKind::OpenPicture) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile also accepts a typed name that does not exist, so a true result does not promise
        // a readable file.
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // An existing file is accepted without a question, so any warning before overwriting is up
        // to the caller.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(QString());
    }
    if (!fileName_.isEmpty()) {
        const QFileInfo last(fileName_);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.absoluteFilePath());
    }
    addPreview(dialog, fileName_);

    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    fileName_ = chosen.first();
    return true;
}

void setDialogScript(DialogScript script) {
    dialogScript() = std::move(script);
}
