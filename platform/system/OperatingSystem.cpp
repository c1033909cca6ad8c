// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/OperatingSystem.h"

#include "platform/system/WindowsDeviceName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <thread>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <io.h>
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

// Answers questions about the machine and about paths by asking the system anew on each call, with
// a fallback where it gives no answer. The one state kept between calls is this cap, which
// holdUsableCpusTo sets and usableCpuCount applies to the system's count. It is atomic, so one
// thread may set it while others read it, and its starting value limits nothing.
std::atomic<int> heldCpus = std::numeric_limits<int>::max();

int systemCpuCount() {
#ifdef Q_OS_LINUX
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
#elif defined(Q_OS_WIN)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(static_cast<std::uint64_t>(process));
#endif
    // Also reached when an affinity query fails or gives an empty mask. hardware_concurrency may
    // return 0 for unknown, hence the floor of 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

int usableCpuCount() {
    return std::min(systemCpuCount(), heldCpus.load());
}

void holdUsableCpusTo(int most) {
    // Replaces the earlier cap rather than tightening it, so a later, larger value raises the
    // count again. Zero or a negative number holds it to 1.
    heldCpus = std::max(most, 1);
}

std::int64_t physicalMemoryBytes() {
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status{};
    // The call fails unless the structure's size is set beforehand.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) return static_cast<std::int64_t>(status.ullTotalPhys);
#elif defined(_SC_PHYS_PAGES) && defined(_SC_PAGE_SIZE)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot tell. Widening before the multiplication keeps the
    // product from overflowing a 32-bit long.
    if (pages > 0 && pageSize > 0) return std::int64_t{pages} * pageSize;
#endif
    return 0;
}

bool isTerminal(std::FILE* stream) {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

std::optional<QString> systemFolderOf(const QString& path) {
#ifdef Q_OS_UNIX
    // The deepest folder of the path that exists, with its links followed, and the rest.
    QString existing = QFileInfo(path).absoluteFilePath(), rest;
    // For a missing /dev/new/x this stops at /dev with "new/x/" in rest, and cleanPath below drops
    // the trailing slash.
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        rest = QFileInfo(existing).fileName() + QLatin1Char('/') + rest;
        existing = QFileInfo(existing).absolutePath();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString resolved =
        QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + QLatin1Char('/') + rest);
    for (const QString& folder :
         {QStringLiteral("/dev"), QStringLiteral("/proc"), QStringLiteral("/sys")})
        if (resolved == folder || resolved.startsWith(folder + QLatin1Char('/'))) return folder;
#else
    // Windows opens a reserved name (NUL, CON, COM1, ...) as the device in any folder.
    if (isWindowsDeviceName(path)) return QStringLiteral("the device namespace");
#endif
    return std::nullopt;
}

std::optional<QString> fileIdentity(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
    // An inode number is unique only within its device, so both are needed.
    return QStringLiteral("%1:%2")
        .arg(static_cast<qulonglong>(status.st_dev))
        .arg(static_cast<qulonglong>(status.st_ino));
#else
    // Without device and inode numbers, the path with every link resolved; names differing in
    // case name one file.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return std::nullopt;
    return canonical.toLower();
#endif
}
