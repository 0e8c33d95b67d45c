/*
 * Checks what the two widget views show and how they answer the mouse. The texts come from static
 * functions and from QuelboWidgetText::wrapped, so they are tested without a window, while the
 * mouse tests show real views and send them events. LinkRecorder takes over the quelbo scheme for
 * as long as it lives, so a test can see which links a view opened.
 */
#include "apps/widgets/QuelboWidgetText.h"
#include "apps/widgets/QuelboWidgetView.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's handler of quelbo:// links.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so open must be a slot and the class needs Q_OBJECT, with
    // the moc file included at the end.
    LinkRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("quelbo"), this, "open"); }
    // Unset while the object is still alive, so no later link is sent to a destroyed recorder.
    ~LinkRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("quelbo")); }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// An empty name is not the same as none: it yields an empty subtitle in the small size and the
// bare "Continue working on " in the medium one.
TEST(WidgetViewTest, TheSubtitleNamesTheLastProjectOrInvitesBack)
{
    const std::optional<QString> none;
    const struct {
        std::optional<QString> name;
        QuelboWidgetFamily family;
        QString subtitle;
    } rows[] = {
        {QStringLiteral("My Python Project"), QuelboWidgetFamily::small, QStringLiteral("My Python Project")},
        {QStringLiteral("My Python Project"), QuelboWidgetFamily::medium, QStringLiteral("Continue working on My Python Project")},
        {none, QuelboWidgetFamily::small, QStringLiteral("Open workspace")},
        {none, QuelboWidgetFamily::medium, QStringLiteral("Continue coding in your Python workspace")},
        {QString(), QuelboWidgetFamily::small, QString()},
        {QString(), QuelboWidgetFamily::medium, QStringLiteral("Continue working on ")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(QuelboQuickStartWidgetView::subtitle(row.name, row.family), row.subtitle);
}

TEST(WidgetViewTest, EachDayHasItsTipAndIndicesWrap)
{
    // Gathers the tips so far, which proves that the seven differ from one another.
    QStringList seen;
    for (qint64 index = 0; index < 7; ++index) {
        const QString tip = QuelboPythonTipWidgetView::tip(index);
        EXPECT_FALSE(tip.isEmpty());
        EXPECT_FALSE(seen.contains(tip));
        seen.append(tip);
    }
    EXPECT_EQ(QuelboPythonTipWidgetView::tip(0), "Use enumerate() when you need both an index and a value.");
    EXPECT_EQ(QuelboPythonTipWidgetView::tip(6), "Run tests before refactoring, then run them again afterward.");
    EXPECT_EQ(QuelboPythonTipWidgetView::tip(7), QuelboPythonTipWidgetView::tip(0));
    // In C++ -1 % 7 is -1, so a plain remainder would not do for a negative index; it has to land
    // on 6.
    EXPECT_EQ(QuelboPythonTipWidgetView::tip(-1), QuelboPythonTipWidgetView::tip(6));
}

TEST(WidgetViewTest, TextBeyondItsLinesEndsInAnEllipsisOnTheLastOne)
{
    QFont font;
    font.setPointSize(11);
    const int width = 138; // the small widget's content width
    EXPECT_EQ(QuelboWidgetText::wrapped(QStringLiteral("Demo"), font, width, 2), QStringList{"Demo"});

    // There is no space in this name, so wrapping cannot rely on gaps between words.
    const QString longName = QStringLiteral("a-very-long-project-name-that-will-never-fit-in-two-lines-of-a-small-widget");
    const QStringList lines = QuelboWidgetText::wrapped(longName, font, width, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    for (const QString &line : lines)
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), width);
    // The first line is an unchanged beginning of the name; only the last line may carry the
    // ellipsis.
    EXPECT_TRUE(longName.startsWith(lines[0]));

    const QString tip = QStringLiteral("Run tests before refactoring, then run them again afterward, and once more for luck.");
    // Three copies make the text too long for four lines, so the cut is certain to happen.
    const QStringList four = QuelboWidgetText::wrapped(tip.repeated(3), font, width, 4);
    ASSERT_EQ(four.size(), 4);
    EXPECT_TRUE(four[3].endsWith(QChar(0x2026)));
    // Words are kept whole where they fit.
    EXPECT_TRUE(four[0].startsWith(QStringLiteral("Run tests")));
}

// A click anywhere on either widget, in either size, opens quelbo://welcome
// and nothing else; a drag does not open anything.
TEST(WidgetViewTest, AClickOpensTheWelcomeLink)
{
    LinkRecorder links;
    for (const QuelboWidgetFamily family : {QuelboWidgetFamily::small, QuelboWidgetFamily::medium}) {
        QuelboQuickStartWidgetView quickStart(family);
        QuelboPythonTipWidgetView tip(family);
        // The list needs one element type, and the two addresses have different ones, hence the
        // casts to the common base.
        for (QuelboWidgetView *view : {static_cast<QuelboWidgetView *>(&quickStart), static_cast<QuelboWidgetView *>(&tip)}) {
            view->show();
            links.opened.clear();
            // Five pixels from the bottom right corner, far from where a click would usually land.
            QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 5, view->height() - 5));
            // Comparing the whole list also catches a link that is opened twice.
            EXPECT_EQ(links.opened, QList<QUrl>{QUrl(QStringLiteral("quelbo://welcome"))});
            links.opened.clear();
            QTest::mouseClick(view, Qt::RightButton, {}, QPoint(20, 20));
            EXPECT_TRUE(links.opened.isEmpty());
        }
    }
}

TEST(WidgetViewTest, ADragMovesInsteadOfOpening)
{
    LinkRecorder links;
    QuelboQuickStartWidgetView view(QuelboWidgetFamily::small);
    view.show();
    // The press and release are 60 and 70 pixels apart, so this cannot pass for a click with a
    // slight tremble.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(&view, QPoint(80, 90));
    // Sent by hand to state that the left button is held during the move. The changed button is
    // NoButton, since a move presses nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 90), view.mapToGlobal(QPointF(80, 90)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(80, 90));
    EXPECT_TRUE(links.opened.isEmpty());
}

TEST(WidgetViewTest, BothSizesAreFixed)
{
    // Neither view is shown, so the size must be right from construction on.
    QuelboQuickStartWidgetView small(QuelboWidgetFamily::small);
    QuelboPythonTipWidgetView medium(QuelboWidgetFamily::medium);
    EXPECT_EQ(small.size(), QSize(170, 170));
    EXPECT_EQ(medium.size(), QSize(364, 170));
}

#include "WidgetViewTest.moc"
