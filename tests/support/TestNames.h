// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Names for the rows of parameterised tests, so that each row shows, fails and runs by a name
// of its own (--gtest_filter='*/NoSelection').

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

// The words of a row's description run together, each begun with a capital, everything but
// letters and digits left out: "as wide as the selection" gives "AsWideAsTheSelection".
inline std::string testNameOf(std::string_view text) {
    std::string name;
    bool wordStart = true;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(u)) : c;
        wordStart = false;
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for rows that have a `name`.
struct RowName {
    template <class Row> std::string operator()(const testing::TestParamInfo<Row>& row) const {
        return testNameOf(row.param.name);
    }
};
