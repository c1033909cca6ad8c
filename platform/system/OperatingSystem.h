// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// What the program asks of the operating system directly, beyond Qt: each question behind one
// function here, so the test of which system it runs on is made in the platform alone.

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <optional>

// The number of CPUs this process may run on: its affinity mask where the system has one (a
// process pinned with taskset to two cores gets 2, whatever the machine holds), else the
// number of hardware threads; at least 1.
int usableCpuCount();
// From now on usableCpuCount() gives at most `most`: the window holds its own pixel work to the
// threads left where the system gives few.
void holdUsableCpusTo(int most);

// The machine's physical memory in bytes; 0 when the system does not say.
std::int64_t physicalMemoryBytes();

// Whether the stream is a terminal.
bool isTerminal(std::FILE* stream);

// What tells an existing file from every other: the same for every path that reaches it, by
// another spelling, a link or a hard link; nothing for a path where no file is.
std::optional<QString> fileIdentity(const QString& path);

// The folder of the system's own objects (devices, processes, the kernel's tables) that `path`
// lies in once every link of the part of it that exists is followed: "/dev", "/proc" or
// "/sys"; on Windows "the device namespace" for a name Windows opens as a device (NUL, CON,
// "\\.\..."); nothing for any other path. A file written there is no file: /dev/stdout, a
// disk, a setting of the kernel, the console.
std::optional<QString> systemFolderOf(const QString& path);

// Whether names that differ in case alone name one file, as on Windows.
#ifdef Q_OS_WIN
inline constexpr bool kFileNamesIgnoreCase = true;
#else
inline constexpr bool kFileNamesIgnoreCase = false;
#endif
