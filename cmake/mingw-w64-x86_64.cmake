# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
#
# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compiler (the POSIX thread model,
# which std::thread needs). Used for the minimal Qt in the cache and, through that Qt's
# qt-cmake, for gorvik itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GORVIK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GORVIK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GORVIK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GORVIK_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW tree (and the prefixes given on the command line),
# never from the build machine's /usr; programs (moc, rcc, uic) from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${GORVIK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
