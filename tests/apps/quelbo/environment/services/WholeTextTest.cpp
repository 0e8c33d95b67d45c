#include "apps/quelbo/environment/services/QuelboWholeText.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An engine's refusal of many lines, one of them a long unbroken path.
QString longRefusal(int lines)
{
    QStringList text;
    for (int k = 0; k < lines; ++k)
        text << QStringLiteral("line %1 of what the engine said").arg(k + 1);
    text << QStringLiteral("/var/lib/docker/vfs/dir/") + QString(120, u'a') + QStringLiteral("/merged: no such file or directory");
    return text.join(u'\n');
}

} // namespace

// Every line stands in the box in a narrow column, a long token broken
// inside itself rather than run past the edge; past the cap it scrolls.
TEST(WholeTextTest, ShowsEveryLineUpToItsCapAndBreaksLongTokens)
{
    const struct {
        int lines;
        int width;
        bool scrolls;
    } cases[] = {{4, 205, false}, {12, 900, false}, {12, 205, true}, {40, 900, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines at " + std::to_string(c.width));
        QWidget window;
        QuelboWholeText text(longRefusal(c.lines), &window);
        text.setGeometry(0, 0, c.width, text.height());
        window.resize(c.width, 2000);
        window.show();
        QCoreApplication::processEvents();
        // Nothing runs past the right edge, the long path included.
        EXPECT_LE(text.document()->idealWidth(), text.viewport()->width() + 1);
        const int cap = QuelboWholeText::maximumLines * text.fontMetrics().lineSpacing();
        if (c.scrolls) {
            EXPECT_GE(text.height(), cap);
            EXPECT_LT(text.height(), text.wholeHeight(c.width));
        } else {
            EXPECT_GE(text.height(), text.wholeHeight(c.width));
            EXPECT_GT(text.height(), (c.lines + 1) * text.fontMetrics().lineSpacing());
        }
        EXPECT_EQ(text.verticalScrollBar()->isVisible(), c.scrolls);
    }
}

// The whole text can be copied from the keyboard.
TEST(WholeTextTest, TheWholeTextIsCopiedFromTheKeyboard)
{
    const QString said = longRefusal(12);
    QuelboWholeText text(said);
    text.resize(205, 100);
    text.show();
    text.setFocus();
    QTest::keyClick(&text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), said);
}
