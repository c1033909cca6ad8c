// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/WindowsDeviceName.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsDeviceName, ReservedNamesInAnyFolderCaseAndExtensionAreDevices) {
    // The last part of the path decides, up to its first dot: "aux.tar.gz" is a device, while a
    // folder called NUL or an extension "con" makes none. The prefix "\\.\" marks a device
    // whatever follows, but "\\?\" does not.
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
        // Ordinary files, however close their names.
        {"NULL", false},
        {"COM0", false},
        {"COM10", false},
        {"LPT", false},
        {"console.bmp", false},
        {"my nul.bmp", false},
        {R"(C:\NUL\skin.bmp)", false},
        {"skin.con", false},
        {R"(\\?\C:\skins\skin.bmp)", false},
        {"", false},
    };
    // The names are decoded as UTF-8 because one ends in a superscript one, which is outside
    // ASCII.
    for (const auto& [name, device] : cases)
        EXPECT_EQ(isWindowsDeviceName(QString::fromUtf8(name)), device) << name;
}

} // namespace
