#include "apps/quelbo/foundation/widgets/QuelboCaretRest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Counts the timer events of the text fields' own caret controls (the
// objects inside a line edit or a text edit that blink its caret).
class BlinkCounter : public QObject {
public:
    explicit BlinkCounter(QWidget &window)
        : window_(window)
    {
        qApp->installEventFilter(this);
    }
    int blinks = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && watched->parent() && window_.isAncestorOf(qobject_cast<QWidget *>(watched->parent()))
            && !watched->isWidgetType())
            ++blinks;
        return false;
    }

private:
    QWidget &window_;
};

// Blinks counted over two of the desktop's blinks.
int blinksWhileWaiting(BlinkCounter &counter, int desktopRate)
{
    counter.blinks = 0;
    QTest::qWait(desktopRate * 2);
    return counter.blinks;
}

// The desktop's rate is given back when a test ends, whatever happened.
struct RateRestorer {
    int rate = QGuiApplication::styleHints()->cursorFlashTime();
    ~RateRestorer() { QGuiApplication::styleHints()->setCursorFlashTime(rate); }
};

// A window left alone with the caret in a field stops blinking it; a key
// sets every field's caret blinking again, until the next rest.
TEST(CaretRestTest, TheCaretsRestAfterAMomentAndAfterUseAndAKeyWakesThem)
{
    const RateRestorer restorer;
    ASSERT_GT(restorer.rate, 0) << "the desktop blinks carets";
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *text = new QPlainTextEdit(&window);
    layout->addWidget(field);
    layout->addWidget(text);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    BlinkCounter counter(window);
    ASSERT_GT(blinksWhileWaiting(counter, restorer.rate), 0) << "a focused field blinks";

    {
        // After use, the rest comes after a few blinks.
        const QuelboCaretRest rest(*qApp, 50ms, std::chrono::milliseconds(restorer.rate * 2));
        QTRY_VERIFY_WITH_TIMEOUT(rest.isResting(), 5000);
        EXPECT_EQ(blinksWhileWaiting(counter, restorer.rate), 0) << "before the user acts, the caret rests at once";

        QTest::keyClick(field, Qt::Key_A);
        EXPECT_FALSE(rest.isResting());
        EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), restorer.rate);
        text->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(counter.blinks > 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(rest.isResting(), 10000);
        EXPECT_EQ(blinksWhileWaiting(counter, restorer.rate), 0) << "after use, the caret rests again";
        EXPECT_EQ(field->text(), QStringLiteral("a")) << "the key that woke the carets was typed";

        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        EXPECT_FALSE(rest.isResting()) << "a click wakes them too";
        QTRY_VERIFY_WITH_TIMEOUT(rest.isResting(), 10000);
    }
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), restorer.rate) << "the desktop's rate is back once it is gone";
    EXPECT_GT(blinksWhileWaiting(counter, restorer.rate), 0);
}

} // namespace
