// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Application.h"

#include "platform/system/Errors.h"
#include "support/ScriptedDesktop.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// Checks the path an error takes from a handler to the user, and the path posted events take to a
// widget. runHandler catches what a handler throws, even a plain int, and the test reads the
// single box this leaves in a ScriptedDesktop. The wording of a box's last character is pinned
// down separately through errorBoxText. For events, a logging widget is fed through Qt's queue
// while processMessages runs with input refused and then accepted.
TEST(Application, ErrorBoxTextEndsWithAFullStopAfterALetterOrDigit) {
    // A closing slash gets the full stop as well, while closing punctuation such as ")" or "!"
    // stays as it is and an empty message stays empty.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Bitmap image is not valid"), QStringLiteral("Bitmap image is not valid.")},
        {QStringLiteral("ends."), QStringLiteral("ends.")},
        {QStringLiteral("ends)"), QStringLiteral("ends)")},
        {QStringLiteral("ends!"), QStringLiteral("ends!")},
        {QStringLiteral("9"), QStringLiteral("9.")},
        {QStringLiteral("ends/"), QStringLiteral("ends/.")},
        {QString(), QString()},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(errorBoxText(message), shown) << message.toStdString();
}

TEST(Application, RunHandlerStopsTheHandlerAndShowsOneErrorBox) {
    struct Case {
        std::function<void()> raise;
        QString shown;
    };
    // The reserve call asks for more doubles than a vector can hold, so it throws
    // std::length_error, which must read as a memory shortage too. In the EOutOfMemory case 1 <<
    // 33 gives the 8589934592 in the text, and the closing bracket keeps a full stop away.
    const Case cases[] = {
        {[] { throw EPlatformError(kInvalidBitmap); },
         QStringLiteral("Bitmap image is not valid.")},
        {[] { throw std::runtime_error("Disk full"); }, QStringLiteral("Disk full.")},
        {[] { throw std::bad_alloc(); }, QStringLiteral("Not enough memory for this operation.")},
        {[] { std::vector<double>().reserve(std::size_t(-1) / 2); },
         QStringLiteral("Not enough memory for this operation.")},
        {[] {
             // std::thread reports this code when the system cannot start another thread.
             throw std::system_error(
                 std::make_error_code(std::errc::resource_unavailable_try_again));
         },
         QStringLiteral("Not enough memory for this operation.")},
        {[] { throw EOutOfMemory(std::int64_t{1} << 33); },
         QStringLiteral("Not enough memory for this operation (8589934592 bytes asked for)")},
        {[] { throw 42; }, QStringLiteral("Unknown error.")},
    };
    const QString previousTitle = applicationTitle();
    setApplicationTitle(QStringLiteral("Gorvik test"));
    for (const Case& c : cases) {
        // A fresh desktop for each case keeps the count of exactly one box from including earlier
        // cases.
        ScriptedDesktop desktop;
        const std::vector<MessageBoxCall>& boxes = desktop.messages;
        bool ranOn = false;
        runHandler(desktop, [&] {
            c.raise();
            ranOn = true;
        });
        EXPECT_FALSE(ranOn);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.shown);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Gorvik test"));
        EXPECT_EQ(boxes[0].icon, TMessageIcon::Error);
    }
    setApplicationTitle(previousTitle);
}

// Records what reaches it.
class EventLog : public QWidget {
public:
    std::vector<QEvent::Type> seen;

protected:
    bool event(QEvent* event) override {
        // Qt also sends a widget events of its own, so only the three kinds the test posts are
        // logged.
        if (event->type() >= QEvent::User || event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::KeyPress)
            seen.push_back(event->type());
        return QWidget::event(event);
    }
};

TEST(Application, ProcessingMessagesWithoutInputDropsTheInputAndHandlesTheRest) {
    const auto user = static_cast<QEvent::Type>(QEvent::User + 1);
    // postEvent takes ownership of the events, so each must be allocated with new and not touched
    // afterwards.
    const auto postAll = [user](QWidget& target) {
        QCoreApplication::postEvent(
            &target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}));
        QCoreApplication::postEvent(&target, new QEvent(user));
    };
    EventLog refusing;
    postAll(refusing);
    processMessages(false);
    EXPECT_EQ(refusing.seen, std::vector{user});
    processMessages();
    EXPECT_EQ(refusing.seen, std::vector{user}) << "refused input does not come back later";

    // A second widget starts with an empty log, so the expected list holds this round's events
    // alone, in the order posted.
    EventLog accepting;
    postAll(accepting);
    processMessages();
    EXPECT_EQ(accepting.seen, (std::vector{QEvent::MouseButtonPress, QEvent::KeyPress, user}));
}

} // namespace
