/*
 * Opens real dialogs over a real window and checks that closing one puts the keyboard back in the
 * field that had it. A single focus-return object, built on the application, stays alive for the
 * whole test. Each table row builds a fresh window, sends its dialog one key and then polls for
 * the focus.
 */
#include "apps/quelbo/foundation/widgets/QuelboDialogFocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with two fields, the keyboard in the second.
struct Window {
    QWidget window;
    QLineEdit *first = new QLineEdit(&window);
    QLineEdit *second = new QLineEdit(&window);
    // The focus is set only once the window is active, because QApplication::focusWidget() is null
    // while the application has no active window.
    Window()
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(first);
        column->addWidget(second);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        second->setFocus();
    }
};

} // namespace

// A dialog closed from the keyboard, accepted or cancelled, opened with
// exec() or open(), gives the keyboard back to the field that had it.
TEST(DialogFocusReturnTest, TheKeyboardGoesBackWhereItWasWhenADialogCloses)
{
    const QuelboDialogFocusReturn focusReturn(*qApp);
    const struct {
        const char *name;
        Qt::Key key;
        bool modalLoop;
    } cases[] = {{"Escape, open()", Qt::Key_Escape, false}, {"Return, open()", Qt::Key_Return, false},
                 {"Escape, exec()", Qt::Key_Escape, true}};
    for (const auto &c : cases) {
        Window w;
        ASSERT_EQ(QApplication::focusWidget(), w.second) << c.name;
        auto *dialog = new QDialog(&w.window);
        // The dialog deletes itself when it closes, so nothing after the branch below may use the
        // pointer.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
        (new QVBoxLayout(dialog))->addWidget(ok);
        const auto answer = [dialog, key = c.key] {
            (void)QTest::qWaitForWindowActive(dialog);
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
        };
        // Never left open, whatever the keys did.
        QTimer::singleShot(5000, dialog, &QDialog::reject);
        if (c.modalLoop) {
            // exec() blocks until the dialog closes, so the key press is queued first and runs
            // inside the dialog's own event loop.
            QTimer::singleShot(0, dialog, answer);
            dialog->exec();
        } else {
            dialog->open();
            answer();
        }
        // The focus may come back only after further events, so it is polled for up to two
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w.second; }, 2000))
            << c.name << ": the keyboard is in " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}
