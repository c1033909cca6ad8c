// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Writing a file over where it stands, for a folder that takes no new files but holds a target
// that can be read and written. The old content is kept first, in a copy in the temporary folder
// or the user's own ("<name>.gorvik-old-xxxxxx", removed again once the save ends), or where no
// folder takes one, in memory. The new bytes are then written over it without the file being
// shortened or lengthened beforehand, and it is shortened only once they are all written. Where
// a write fails, the old content is put back; where even that fails, the copy stays (or is made
// from memory now) and the error names it.

#include <QByteArray>
#include <QString>

class TFileObserver;

// Raises EPlatformError: "Cannot create file "<name>". <reason>" where the target cannot be
// opened or read or its old content cannot be kept, "Cannot write file "<name>". <reason>"
// where the room for the new content cannot be had or a write failed and the old content was
// put back (the file as it was either way), and the same followed by where the old content is
// kept, or that it is kept nowhere, where it could not be put back.
void writeInPlace(const QString& fileName, const QByteArray& bytes, TFileObserver* observer);

// The reason a target that may be written but not read is refused.
QString inPlaceRefusal();
