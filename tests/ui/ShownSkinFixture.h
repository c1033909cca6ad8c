// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "FormFixture.h"
#include "support/BmpFiles.h"

// The main window on the screen with a 300 x 200 skin of patternColor loaded into the view.
// Mouse moves reach a widget the way the user's do only in a window on the screen.
class ShownSkinFixture : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        writeBmp24(path("skin.bmp"), 300, 200, patternColor);
        clickLoadSkin(path("skin.bmp"));
        ASSERT_NE(Form1->state.skin, nullptr);
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }
};
