// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The checks of a job's settings made before any job runs: the count by the window's rule, the
// mark given and readable, and a selection from its top-left to its bottom-right corner that
// the mark fits (the corners may lie outside the skin).

#include "batch/JobSettings.h"

#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <variant>

// How a message names a setting (mark, count, from, to, ...): by its column in a line of the
// jobs file that gives it, otherwise by its option.
using SettingName = std::function<QString(const QString& setting)>;

// The command line's option of a setting: "--panel-line" for panel_line.
QString optionOf(const QString& setting);

// The size of each mark, or why it cannot be read; each mark file is read once.
class MarkSizes {
public:
    std::variant<QSize, QString> of(const QString& path);

private:
    std::map<QString, std::variant<QSize, QString>> read_;
};

// The first fault of the settings, the mark read from `markPath`. With `complete` every setting
// must be given, as a job needs them; without, those not given are left to the lines of the
// jobs file (the command line's own settings).
std::optional<QString> settingsFault(const JobSettings& settings, const QString& markPath,
                                     const SettingName& name, bool complete, MarkSizes& marks);
