// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/Errors.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// The one text for an error that the window's error box and gorvik-batch both show: the
// platform's own message word for word, memory that ran short in words, anything else as the
// library's UTF-8 says it.
TEST(Errors, EveryErrorReadsAsTheUsersMessage) {
    const struct {
        const char* what;
        std::function<void()> raise;
        QString shown;
    } cases[] = {
        {"the platform's message", [] { throw EPlatformError(kInvalidBitmap); }, kInvalidBitmap},
        {"a picture too large", [] { throw EOutOfMemory(3, 2); },
         QStringLiteral("Not enough memory for a bitmap of 3 x 2 pixels")},
        {"an allocation", [] { throw std::bad_alloc(); }, kNotEnoughMemory},
        {"a size too large to ask for", [] { std::vector<double>().reserve(std::size_t(-1) / 2); },
         kNotEnoughMemory},
        {"a thread refused",
         [] {
             throw std::system_error(
                 std::make_error_code(std::errc::resource_unavailable_try_again));
         },
         kNotEnoughMemory},
        {"a system resource short of memory",
         [] { throw std::system_error(std::make_error_code(std::errc::not_enough_memory)); },
         kNotEnoughMemory},
        {"another system error",
         [] { throw std::system_error(std::make_error_code(std::errc::permission_denied), "x"); },
         QString::fromStdString(
             std::system_error(std::make_error_code(std::errc::permission_denied), "x").what())},
        {"a library's UTF-8",
         [] { throw std::runtime_error("Fichier d\xc3\xa9j\xc3\xa0 l\xc3\xa0"); },
         QStringLiteral("Fichier d\u00e9j\u00e0 l\u00e0")},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const std::exception& error) {
            EXPECT_EQ(errorMessage(error), c.shown) << c.what;
        }
    }
}

} // namespace
