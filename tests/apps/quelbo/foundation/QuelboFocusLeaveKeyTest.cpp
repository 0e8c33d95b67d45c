#include "apps/quelbo/foundation/widgets/QuelboFocusLeaveKey.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Tab in a text view that keeps it types a tab; Ctrl+Tab and Ctrl+Shift+Tab
// leave it for the next and the previous stop, passing over what takes no
// Tab; in a one-line field Ctrl+Tab is left to the field.
TEST(FocusLeaveKeyTest, CtrlTabLeavesAWidgetThatKeepsTab)
{
    const QuelboFocusLeaveKey leaveKey(*qApp);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("before"), &window);
    auto *editor = new QPlainTextEdit(&window);
    auto *clickOnly = new QPushButton(QStringLiteral("click only"), &window);
    clickOnly->setFocusPolicy(Qt::ClickFocus);
    auto *after = new QLineEdit(&window);
    for (QWidget *widget : {static_cast<QWidget *>(before), static_cast<QWidget *>(editor), static_cast<QWidget *>(clickOnly),
                            static_cast<QWidget *>(after)})
        column->addWidget(widget);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("\t")) << "Tab is the editor's";
    ASSERT_EQ(QApplication::focusWidget(), editor);

    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange)) << "the ring shows where the keyboard went";
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("\t"));

    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // A read-only view and a field move on Tab themselves.
    EXPECT_FALSE(QuelboFocusLeaveKey::keepsTab(after));
    editor->setReadOnly(true);
    EXPECT_FALSE(QuelboFocusLeaveKey::keepsTab(editor));
}
