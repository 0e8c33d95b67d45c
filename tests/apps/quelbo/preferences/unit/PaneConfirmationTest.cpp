/*
 * Opens the modal confirmation for a destructive action and checks which input makes it return
 * true. The call blocks until the box is closed, so a timer is started first; it fires inside the
 * box's own event loop, finds the box and gives it one answer. A table pairs each answer, by key
 * or by click, with the result the call must return.
 */
#include "apps/quelbo/preferences/QuelboPaneConfirmation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the confirmation once it is up, as the user would.
bool confirmAnswering(const std::function<void(QMessageBox &)> &answer)
{
    QTimer poll;
    poll.setInterval(10);
    // Capturing by reference holds because poll and answer outlive the blocking call below.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // With no modal box up yet the cast gives null, and the next tick 10 ms later tries again.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Stopped before the answer is given, so that events run by the answer cannot lead to
            // a second one.
            poll.stop();
            answer(*box);
        }
    });
    poll.start();
    return quelboConfirmDestructiveAction(nullptr, QStringLiteral("Uninstall Quelbo Helper?"), QStringLiteral("This removes the Helper."),
                                          QStringLiteral("Uninstall Helper"));
}

QPushButton *buttonTitled(QMessageBox &box, const QString &title)
{
    // The whole text has to match; a mnemonic ampersand in a label would count as part of it.
    for (QAbstractButton *button : box.buttons())
        if (button->text() == title)
            return qobject_cast<QPushButton *>(button);
    return nullptr;
}

} // namespace

// Only a deliberate press of the destructive button goes ahead; Return and
// Escape answer Cancel, also with the focus on the destructive button.
TEST(PaneConfirmationTest, ReturnAndEscapeCancelAndOnlyTheDestructiveButtonGoesAhead)
{
    struct Case {
        const char *name;
        std::function<void(QMessageBox &)> answer;
        bool confirmed;
    };
    const Case cases[] = {
        {"Return", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Enter", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Enter); }, false},
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"Return on the destructive button",
         [](QMessageBox &box) {
             QPushButton *go = buttonTitled(box, QStringLiteral("Uninstall Helper"));
             go->setFocus();
             QTest::keyClick(go, Qt::Key_Return);
         },
         false},
        {"a click on the destructive button", [](QMessageBox &box) { buttonTitled(box, QStringLiteral("Uninstall Helper"))->click(); }, true},
        {"a click on Cancel", [](QMessageBox &box) { buttonTitled(box, QStringLiteral("Cancel"))->click(); }, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(confirmAnswering(c.answer), c.confirmed) << c.name;
}
