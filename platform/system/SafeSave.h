// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Saving a file so that a failure never destroys what its name held. The file is written beside
// the target, anonymously where the system allows, otherwise under a name that says what it is,
// ".<name>.gorvik-XXXXXX"; it takes the target's name only once complete. A save killed while
// its file has that name leaves it behind; the next save into the folder removes it. Only where
// the folder refuses that new file but holds a target that can be read and written is the
// target written over in place, its old content kept and put back where a write fails
// (InPlaceSave.h).

#include <QIODevice>
#include <QString>
#include <functional>

class TFileObserver;

// What a save does with a file that already has the name.
enum class TExisting {
    Replace, // replaced, whenever it came
    Keep,    // never replaced: the save fails with EFileExists, also for a file that comes while
             // the save runs
};

// Writes the file `encode` fills. Raises EPlatformError: "Cannot create file "<name>". <reason>"
// where no new file can be made (or the target is not a regular file, or an existing one cannot
// be written), "Cannot write file "<name>". <reason>" where the write fails; EFileExists under
// TExisting::Keep; every reason in the system's words. Only a regular file is replaced; the
// target of a link is the file replaced, and keeps its permissions. The observer, if any, hears
// of the file once it is in place, and may fail its writes (FileObserver.h).
// `beforePlacing` runs once the new file is complete, just before it takes the name.
void saveFileSafely(const QString& fileName, TExisting existing,
                    const std::function<void(QIODevice&)>& encode,
                    const std::function<void()>& beforePlacing = {},
                    TFileObserver* observer = nullptr);

// The checks a save makes before its first byte (the target, its folder, the rule on an
// existing file), raising the error the save would raise; nothing is written or left.
void checkSaveWouldStart(const QString& fileName, TExisting existing);

// The file a save of `fileName` writes: a link is followed to its end (the link stays a link).
QString savedFileName(const QString& fileName);

// The pattern of the name a file being written has where it cannot be anonymous: the target's
// name with a dot before it and ".gorvik-" and six letters or digits after it.
bool isTemporarySaveName(const QString& name);
