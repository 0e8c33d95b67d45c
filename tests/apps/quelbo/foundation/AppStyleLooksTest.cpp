/*
 * Tests the looks of the application's style by counting pixels. A Surface fills its background
 * with one colour, puts the style on each widget below it, and returns a picture of the area where
 * a widget lies; marked() and inkColumns() then tell what was painted over that colour. Most tests
 * draw the same widget with and without the property, because a count of zero proves something
 * only if the other case shows that the check can see ink. A property is set before open(), and
 * pictures are taken after it.
 */
#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStringListModel>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The looks a widget asks of the application's style by a property, drawn
// on a surface of one colour so that whatever the style paints shows.
namespace {

const QColor surfaceColour(0x33, 0x66, 0x99);

// A window filled with the surface colour, its widgets in the style under test.
class Surface : public QWidget {
public:
    // setStyle() does not take ownership, so the style must outlive the surface; the tests declare
    // it first. The window fills itself with the palette's colour, which is what shows wherever a
    // child paints nothing.
    explicit Surface(QStyle *style) : style_(style)
    {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, surfaceColour);
        setPalette(colours);
        setAutoFillBackground(true);
        setStyle(style);
    }
    // Shown with every widget below in the style, so they are laid out in it.
    void open()
    {
        // A style set on a widget does not pass to its children, so each gets it here, before the
        // first layout.
        restyle();
        show();
    }
    // What the surface shows where `part` is (a widget made since it opened
    // takes the style first).
    QImage shot(QWidget *part)
    {
        // Grabs the surface and not the part alone, so that unpainted places show the surface's
        // own colour. mapTo() turns the part's corner into the surface's coordinates, which also
        // works for nested widgets such as splitter handles.
        restyle();
        return grab(QRect(part->mapTo(this, QPoint()), part->size())).toImage();
    }

private:
    void restyle()
    {
        // Covers widgets at any depth. Those already in the style are skipped, as setting it again
        // would only cause more polishing and layout.
        for (QWidget *child : findChildren<QWidget *>())
            if (child->style() != style_)
                child->setStyle(style_);
    }

    QStyle *style_;
};

// Adds up the differences of the three channels and allows a sum below 24, to forgive slight
// blending. Channels off by 7 each give 21 and count as the same colour; off by 8 each give 24 and
// don't.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
}

// The pixels of `image` that are not the surface's.
int marked(const QImage &image, const QRect &area = {})
{
    // A null area, the default, stands for the whole image; any other is cut to it so that no
    // pixel outside is read.
    const QRect inside = area.isNull() ? image.rect() : area.intersected(image.rect());
    int found = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            found += !near(image.pixelColor(x, y), surfaceColour);
    return found;
}

// The first and last column holding a pixel that is not the surface's.
std::pair<int, int> inkColumns(const QImage &image)
{
    // An image without ink keeps these starting values: at 100 pixels wide the result is {100,
    // -1}, with the first column after the last.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixelColor(x, y), surfaceColour)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// Sets the flag from which a style option learns that the pointer is over the widget, so no real
// pointer has to move. It stays set until it is cleared here.
void hover(QWidget *widget, bool on)
{
    widget->setAttribute(Qt::WA_UnderMouse, on);
    widget->update();
}

} // namespace

TEST(AppStyleLooksTest, ABareButtonDrawsNoPanelAtRestUnderThePointerOrPressed)
{
    QuelboAppStyle style;
    // A raised-on-demand tool button, a flat push button and an ordinary one, which paint their
    // panels in different cases. None has text or an icon, so whatever is drawn is the panel.
    const std::function<QAbstractButton *(QWidget *)> kinds[] = {
        [](QWidget *parent) {
            auto *tool = new QToolButton(parent);
            tool->setAutoRaise(true);
            return static_cast<QAbstractButton *>(tool);
        },
        [](QWidget *parent) {
            auto *flat = new QPushButton(parent);
            flat->setFlat(true);
            return static_cast<QAbstractButton *>(flat);
        },
        [](QWidget *parent) { return static_cast<QAbstractButton *>(new QPushButton(parent)); },
    };
    for (const auto &make : kinds) {
        Surface surface(&style);
        auto *column = new QVBoxLayout(&surface);
        QAbstractButton *bare = make(&surface);
        // The twin without the property, of the same size and in the same state, shows that there
        // was a panel to leave out.
        QAbstractButton *plain = make(&surface);
        for (QAbstractButton *button : {bare, plain}) {
            button->setFixedSize(QuelboControlSize::listHeader, QuelboControlSize::iconButton);
            column->addWidget(button);
        }
        QuelboAppStyle::setBare(bare);
        surface.open();
        const std::string kind = bare->metaObject()->className();
        // Both buttons stay under the pointer in both rounds; the second adds the press.
        for (const bool down : {false, true}) {
            for (QAbstractButton *button : {bare, plain}) {
                hover(button, true);
                button->setDown(down);
            }
            EXPECT_EQ(marked(surface.shot(bare)), 0) << kind << (down ? " pressed" : " under the pointer") << " draws a panel";
            // The twin is checked only when pressed. More pixels than its width means more than a
            // single row of ink.
            if (down) {
                EXPECT_GT(marked(surface.shot(plain)), plain->width()) << kind << ": the same button, not bare, shows it is pressed";
            }
        }
    }
}

TEST(AppStyleLooksTest, ABareButtonStillShowsTheKeyboardsRing)
{
    QuelboAppStyle style;
    Surface surface(&style);
    auto *column = new QVBoxLayout(&surface);
    auto *first = new QToolButton(&surface);
    auto *bare = new QToolButton(&surface);
    for (QToolButton *button : {first, bare}) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedSize(QuelboControlSize::iconButton, QuelboControlSize::iconButton);
        column->addWidget(button);
    }
    QuelboAppStyle::setBare(bare);
    surface.open();
    // Keyboard focus needs an active window, so the test stops here if the window doesn't become
    // one.
    surface.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&surface));
    first->setFocus(Qt::TabFocusReason);
    // Focus moves by a real Tab press, since the ring is meant for focus that came from the
    // keyboard. The assertion after it makes sure that it landed on the bare button.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bare);
    const QColor accent = QuelboStyle::colour(QuelboColourRole::accent, bare);
    // Only accent pixels are counted, so the button can be grabbed by itself. One edge of the ring
    // covers at most the width, so passing the check takes more than one edge.
    const QImage image = bare->grab().toImage();
    int ring = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ring += near(image.pixelColor(x, y), accent);
    EXPECT_GT(ring, bare->width()) << "a bare button reached by Tab shows no ring";
}

// A padded button is its content and the room it asked for (and its frame,
// unless it is bare), and its text is drawn whole inside that.
TEST(AppStyleLooksTest, APaddedButtonIsItsTextAndItsRoom)
{
    QuelboAppStyle style;
    const struct {
        bool bare;
        int across;
        int down;
    } cases[] = {
        {true, QuelboSpacing::tight, 0},
        {true, QuelboSpacing::tight, QuelboSpacing::tight},
        {false, QuelboSpacing::small, QuelboSpacing::hairline},
    };
    for (const auto &c : cases) {
        Surface surface(&style);
        auto *column = new QVBoxLayout(&surface);
        column->setContentsMargins(0, 0, 0, 0);
        auto *button = new QPushButton(QStringLiteral("Sign Out"), &surface);
        button->setFlat(true);
        // The alignment keeps the layout from stretching the button, so its size can be compared
        // with its hint.
        column->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
        if (c.bare)
            QuelboAppStyle::setBare(button);
        QuelboAppStyle::setPadding(button, c.across, c.down);
        surface.open();
        const std::string name = (c.bare ? "bare, " : "flat, ") + std::to_string(c.across) + " by " + std::to_string(c.down);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        // A bare button draws no frame and so reserves no room for one. As an example, a text of
        // 60 by 16 with 4 across, 0 down and no frame gives a hint of 68 by 16.
        const int frame = c.bare ? 0 : QuelboLine::hairline;
        EXPECT_EQ(button->sizeHint(), text + 2 * QSize(c.across + frame, c.down + frame)) << name;
        ASSERT_EQ(button->size(), button->sizeHint()) << name;

        // The same text drawn alone, for its ink's width.
        QImage alone(text + QSize(8, 8), QImage::Format_ARGB32);
        alone.fill(surfaceColour);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&alone);
            painter.setFont(button->font());
            painter.setPen(button->palette().color(QPalette::ButtonText));
            painter.drawText(alone.rect(), Qt::AlignCenter, button->text());
        }
        const auto [aloneFirst, aloneLast] = inkColumns(alone);
        const auto [first, last] = inkColumns(surface.shot(button));
        // Compares the widths of the ink, not its position, as the two texts are placed
        // differently. One pixel of difference is allowed for rounding; a clipped text would be
        // narrower.
        EXPECT_NEAR(last - first, aloneLast - aloneFirst, 1) << name << ": the text is cut";
    }
}

TEST(AppStyleLooksTest, ALeadingButtonStartsAtItsEdgeHoweverWide)
{
    QuelboAppStyle style;
    for (const bool leading : {true, false}) {
        Surface surface(&style);
        auto *column = new QVBoxLayout(&surface);
        column->setContentsMargins(0, 0, 0, 0);
        auto *button = new QPushButton(QStringLiteral("Open Support Website"), &surface);
        button->setFlat(true);
        column->addWidget(button);
        QuelboAppStyle::setPadding(button, 0, QuelboSpacing::tight);
        if (leading)
            QuelboAppStyle::setLeading(button);
        // Three times the hint leaves clear room on both sides. With a hint of 100 the button is
        // 300 wide and a centred text starts near 100, well past the limit of 50, while a leading
        // one starts close to 0.
        surface.resize(3 * button->sizeHint().width(), button->sizeHint().height());
        surface.open();
        const int first = inkColumns(surface.shot(button)).first;
        if (leading) {
            EXPECT_LE(first, QuelboSpacing::narrow) << "a leading button's text starts at its edge";
        } else {
            EXPECT_GT(first, button->sizeHint().width() / 2) << "a button's text is centred";
        }
    }
}

TEST(AppStyleLooksTest, ALinkIsUnderlinedOnlyUnderThePointer)
{
    QuelboAppStyle style;
    for (const bool underlines : {true, false}) {
        Surface surface(&style);
        auto *column = new QVBoxLayout(&surface);
        auto *link = new QPushButton(QStringLiteral("Open the console"), &surface);
        link->setFlat(true);
        // Bare, so that hovering draws no panel and an underline is the only thing that can add
        // pixels.
        QuelboAppStyle::setBare(link);
        QuelboAppStyle::setPadding(link, QuelboSpacing::tight, QuelboSpacing::tight);
        if (underlines)
            QuelboAppStyle::setUnderlineOnHover(link);
        column->addWidget(link);
        surface.open();
        const int atRest = marked(surface.shot(link));
        hover(link, true);
        const int hovered = marked(surface.shot(link));
        if (underlines) {
            // Half the text's width is enough, because letters that reach below the line may
            // already cover part of the underline. The button that did not ask must match its
            // resting count exactly.
            EXPECT_GT(hovered, atRest + link->fontMetrics().horizontalAdvance(link->text()) / 2) << "no underline under the pointer";
        } else {
            EXPECT_EQ(hovered, atRest) << "a button that did not ask is underlined";
        }
    }
}

TEST(AppStyleLooksTest, AToolButtonWithAMenuCanLeaveOutItsArrow)
{
    QuelboAppStyle style;
    for (const bool hidden : {false, true}) {
        Surface surface(&style);
        auto *column = new QVBoxLayout(&surface);
        auto *button = new QToolButton(&surface);
        button->setAutoRaise(true);
        // With this mode the whole button opens the menu and the arrow is a small mark on it. The
        // button has neither text nor icon, so the arrow is the only ink to count.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(new QMenu(button));
        button->setFixedSize(QuelboControlSize::iconButton, QuelboControlSize::iconButton);
        column->addWidget(button);
        if (hidden)
            QuelboAppStyle::hideMenuIndicator(button);
        surface.open();
        const int arrow = marked(surface.shot(button));
        if (hidden) {
            EXPECT_EQ(arrow, 0) << "the menu's arrow is drawn";
        } else {
            EXPECT_GT(arrow, 0) << "Fusion draws no arrow: the check sees nothing";
        }
    }
}

TEST(AppStyleLooksTest, ASplittersHandlesTakeTheirFillThoseAddedLaterToo)
{
    QuelboAppStyle style;
    // Far from the surface's colour: the channels differ by 157, 54 and 105, a sum of 316 against
    // the 24 that near() allows.
    const QColor rule(0xd0, 0x30, 0x30);
    const struct {
        int width;
        std::optional<QColor> fill;
        QColor expected; // every pixel of the handles
    } cases[] = {
        {1, rule, rule},
        {QuelboSpacing::small, rule, rule},
        {QuelboSpacing::small, QColor(Qt::transparent), surfaceColour},
    };
    for (const auto &c : cases) {
        Surface surface(&style);
        auto *column = new QVBoxLayout(&surface);
        auto *splitter = new QSplitter(Qt::Horizontal, &surface);
        splitter->setHandleWidth(c.width);
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        if (c.fill)
            QuelboAppStyle::setHandleFill(splitter, *c.fill);
        // Added after the fill was set, so the second handle is made later and has to pick the
        // fill up by itself.
        splitter->addWidget(new QWidget);
        column->addWidget(splitter);
        surface.resize(300, 100);
        surface.open();
        // Starts at 1 because handle 0, before the first pane, is never shown. Three panes leave
        // handles 1 and 2 to check.
        for (int i = 1; i < splitter->count(); ++i) {
            // A thin handle is grabbed wider than it is drawn: its contents are the line.
            const QImage shot = surface.shot(splitter->handle(i));
            // The contents rectangle is in the handle's own coordinates, and so is the picture, so
            // it can be cut out directly.
            const QImage handle = shot.copy(splitter->handle(i)->contentsRect());
            ASSERT_FALSE(handle.isNull());
            ASSERT_EQ(handle.width(), c.width);
            for (int y = 0; y < handle.height(); ++y)
                for (int x = 0; x < handle.width(); ++x)
                    ASSERT_TRUE(near(handle.pixelColor(x, y), c.expected))
                        << "handle " << i << " of width " << c.width << " at " << x << "," << y << " is "
                        << handle.pixelColor(x, y).name().toStdString();
        }
    }
    // Without a fill Fusion draws its grip on a wide handle, which the
    // transparent fill above leaves out.
    Surface surface(&style);
    auto *column = new QVBoxLayout(&surface);
    auto *splitter = new QSplitter(Qt::Horizontal, &surface);
    splitter->setHandleWidth(QuelboSpacing::small);
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    column->addWidget(splitter);
    surface.resize(300, 100);
    surface.open();
    EXPECT_GT(marked(surface.shot(splitter->handle(1))), 0);
}

// A field, a text box and a scroll area shown see-through let the surface
// behind them show; as they come they fill themselves.
TEST(AppStyleLooksTest, SeeThroughWidgetsShowTheSurfaceBehindThem)
{
    QuelboAppStyle style;
    // Each kind comes without its frame, so that a border line can't be counted as a fill. The
    // three scrolling kinds also have a viewport, which has to let the surface through as well.
    const std::function<QWidget *(QWidget *)> kinds[] = {
        [](QWidget *parent) {
            auto *field = new QLineEdit(parent);
            field->setFrame(false);
            return static_cast<QWidget *>(field);
        },
        [](QWidget *parent) {
            auto *box = new QPlainTextEdit(parent);
            box->setFrameShape(QFrame::NoFrame);
            return static_cast<QWidget *>(box);
        },
        [](QWidget *parent) {
            auto *box = new QTextEdit(parent);
            box->setFrameShape(QFrame::NoFrame);
            return static_cast<QWidget *>(box);
        },
        [](QWidget *parent) {
            auto *area = new QScrollArea(parent);
            area->setFrameShape(QFrame::NoFrame);
            // Lets the label cover the whole viewport, so the area's content is part of what is
            // checked.
            area->setWidgetResizable(true);
            area->setWidget(new QLabel);
            return static_cast<QWidget *>(area);
        },
    };
    for (const auto &make : kinds) {
        for (const bool seeThrough : {true, false}) {
            Surface surface(&style);
            auto *column = new QVBoxLayout(&surface);
            QWidget *widget = make(&surface);
            // Colours of its own, apart from the surface's.
            widget->setPalette(QPalette(QColor(0xee, 0xee, 0xee)));
            column->addWidget(widget);
            if (seeThrough)
                QuelboAppStyle::setSeeThrough(widget);
            surface.resize(200, 120);
            surface.open();
            const std::string kind = widget->metaObject()->className();
            const int filled = marked(surface.shot(widget));
            if (seeThrough) {
                EXPECT_EQ(filled, 0) << kind << " hides the surface";
            } else {
                // More than half of the area has to be painted, so a few stray pixels would not
                // pass for a fill.
                EXPECT_GT(filled, widget->width() * widget->height() / 2) << kind << " fills itself: the check sees nothing";
            }
        }
    }
}

// A style sheet set above a list after it was shown restyles the list and
// then its viewport: the ring on the current row stays.
TEST(AppStyleLooksTest, TheRingOnAListOutlivesAStyleSheetAboveIt)
{
    // The sheet's style draws through the application's: this style must be it.
    struct AppStyle {
        // Read before the constructor's body replaces the style. The name is kept and not a
        // pointer, because the application deletes the style it replaces. Declared ahead of the
        // window, this object restores the old style after the widgets are gone.
        const QString previous = QApplication::style()->name();
        AppStyle() { QApplication::setStyle(new QuelboAppStyle); }
        ~AppStyle() { QApplication::setStyle(previous); }
    } appStyle;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *holder = new QWidget(&window);
    auto *inside = new QVBoxLayout(holder);
    auto *list = new QListView(holder);
    auto *rows = new QStringListModel({QStringLiteral("one"), QStringLiteral("two")}, list);
    list->setModel(rows);
    inside->addWidget(list);
    column->addWidget(holder);
    window.resize(200, 160);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(rows->index(1));
    // No splitter is in here, so the rule matches nothing; setting a sheet at all is what restyles
    // the list. It has to come after the window is shown and the row is current.
    holder->setStyleSheet(QStringLiteral("QSplitter::handle { background: transparent; }"));
    const QColor accent = QuelboStyle::colour(QuelboColourRole::accent, list);
    // The rows are painted on the viewport, so that is what gets grabbed. The count must exceed
    // its width, which a single line across one row would not reach.
    const QImage image = list->viewport()->grab().toImage();
    int ring = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ring += near(image.pixelColor(x, y), accent);
    EXPECT_GT(ring, list->viewport()->width()) << "the current row lost its ring";
}
