// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/WindowsDeviceName.h"

#include "platform/system/OperatingSystem.h"

#include <gtest/gtest.h>

namespace {

// Two table-driven checks pin down which output paths count as system objects instead of ordinary
// files. The first passes plain text to isWindowsDeviceName, so the same rows hold on each
// platform; the second asks systemFolderOf for the place a path lies in, with its table picked at
// compile time by Q_OS_WIN. A row that fails prints its path and the loop goes on to the next.
TEST(WindowsDeviceName, ReservedNamesInAnyFolderCaseAndExtensionAreDevices) {
    const std::pair<const char*, bool> cases[] = {
        {"NUL", true},
        {"nul", true},
        {"Con.bmp", true},
        {R"(C:\skins\PRN.bmp)", true},
        {"C:/skins/aux.tar.gz", true},
        {"C:NUL", true},
        {"com1", true},
        {"LPT9.bmp", true},
        {"COM\u00B9", true},
        {"NUL.", true},
        {"nul .bmp", true},
        {"CONOUT$", true},
        {R"(\\.\PhysicalDrive0)", true},
        {"//./COM1", true},
        {"COM0", true},
        {"lpt0.bmp", true},
        {R"(\\.\C:)", true},
        {R"(\\?\C:)", true},
        {R"(\\?\GLOBALROOT\Device\Harddisk0\Partition1)", true},
        {R"(\\?\UNC\server\share\skin.bmp)", true},
        {R"(\\?\Volume{26a21bda-a627-11d7-9931-806e6f6e6963}\skin.bmp)", true},
        {R"(\\.\pipe\skin.bmp)", true},
        // Ordinary files, however close their names.
        {"NULL", false},
        {"COM10", false},
        {"LPT", false},
        {"console.bmp", false},
        {"my nul.bmp", false},
        {R"(C:\NUL\skin.bmp)", false},
        {"skin.con", false},
        {R"(\\?\C:\skins\skin.bmp)", false},
        {R"(\\.\d:/skins/skin.bmp)", false},
        {R"(\\server\share\skin.bmp)", false},
        {"", false},
    };
    for (const auto& [name, device] : cases)
        EXPECT_EQ(isWindowsDeviceName(QString::fromUtf8(name)), device) << name;
}

// An output among the system's own objects is named by the place it lies in, on each system as
// it names its devices.
TEST(SystemFolder, OutputsAmongTheSystemsObjectsAreNamed) {
    // A null folder marks an ordinary path. Whole components must match: /devices/skin.bmp begins
    // with the letters of /dev but lies outside it.
    const std::pair<const char*, const char*> cases[] = {
#ifdef Q_OS_WIN
        {"NUL.bmp", "the device namespace"},
        {R"(C:\skins\con.bmp)", "the device namespace"},
        {R"(\\.\PhysicalDrive0)", "the device namespace"},
        {R"(C:\skins\alpha.bmp)", nullptr},
        {"nullish.bmp", nullptr},
#else
        {"/dev/null", "/dev"}, {"/dev/stdout.bmp", "/dev"}, {"/proc/self/fd/1", "/proc"},
        {"/sys", "/sys"},      {"/tmp/NUL.bmp", nullptr},   {"/devices/skin.bmp", nullptr},
#endif
    };
    for (const auto& [path, folder] : cases) {
        // No folder found and a null expectation both become empty text, so one comparison serves
        // both kinds of row.
        const std::optional<QString> found = systemFolderOf(QString::fromUtf8(path));
        EXPECT_EQ(found.value_or(QString()).toStdString(), folder ? folder : "") << path;
    }
}

} // namespace
