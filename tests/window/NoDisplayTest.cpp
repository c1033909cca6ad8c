// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// The built program where no display is set: --version and --help answer, anything else is
// refused with one line that says how to start it on a virtual display, never Qt's abort.

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(NoDisplay, VersionAndHelpAnswerAndTheWindowIsRefusedInOneLine) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    const struct {
        QStringList arguments;
        int status;
        const char* output; // a pattern of standard output
        const char* errors; // a pattern of standard error
    } cases[] = {
        {{"--version"}, 0, "^gorvik \\d+\\.\\d+(\\.\\d+)?\\n$", "^$"},
        {{"--help"}, 0, "^Usage: gorvik .*xvfb-run gorvik\\n", "^$"},
        {{},
         1,
         "^$",
         "^gorvik: the window needs a display, and none is set .*: xvfb-run gorvik\\n$"},
        {{"skin.bmp"}, 1, "^$", "^gorvik: the window needs a display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(GORVIK_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.status);
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        const auto matches = [](const char* pattern, const QString& text) {
            return QRegularExpression(QLatin1String(pattern),
                                      QRegularExpression::DotMatchesEverythingOption)
                .match(text)
                .hasMatch();
        };
        EXPECT_TRUE(matches(c.output, output)) << output.toStdString();
        EXPECT_TRUE(matches(c.errors, errors)) << errors.toStdString();
    }
}

} // namespace
