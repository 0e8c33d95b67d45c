/*
 * Draws the two cards and turns mouse input into either opening a link or moving the window. The
 * base view fills the background, sets the text pen and hands the painter to the subclass's
 * paintContent(), which lays out its part inside contentRect() from the current entry. New data
 * comes in through setEntry(), which stores it and asks for a repaint. Press, move and release
 * share pressed_, moving_ and pressPosition_ to tell a click from a drag.
 */
#include "QuelboWidgetView.h"

#include "apps/widgets/QuelboWidgetText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <array>

namespace {

// tip() picks a row by position and has the count 7 written into its arithmetic, so adding or
// removing a tip means changing both places.
const std::array<const char *, 7> pythonTips = {
    "Use enumerate() when you need both an index and a value.",
    "Prefer pathlib.Path for readable, portable file paths.",
    "A set gives fast membership checks and removes duplicates.",
    "Use with to close files and resources automatically.",
    "Small functions are easier to test, reuse, and debug.",
    "Use a virtual environment to isolate project dependencies.",
    "Run tests before refactoring, then run them again afterward.",
};

// The theme's text sizes: headline and callout a little above the body,
// caption and caption2 below it.
QFont sizedFont(const QFont &base, double points, QFont::Weight weight = QFont::Normal)
{
    // The helpers that follow pass offsets from pointSizeF(), so a 10 point base gives 11.5, 10.5,
    // 9 and 8.5. Qt reports -1 there for a font sized in pixels, so the base needs a point size.
    QFont font = base;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont headlineFont(const QFont &base) { return sizedFont(base, base.pointSizeF() + 1.5, QFont::DemiBold); }
QFont calloutFont(const QFont &base) { return sizedFont(base, base.pointSizeF() + 0.5); }
QFont captionFont(const QFont &base) { return sizedFont(base, base.pointSizeF() - 1); }
QFont caption2Font(const QFont &base) { return sizedFont(base, base.pointSizeF() - 1.5); }

// Paints lines from `top` down; returns the height they took.
int paintLines(QPainter &painter, const QStringList &lines, const QFont &font, int left, int top)
{
    const QFontMetrics metrics(font);
    painter.setFont(font);
    int y = top;
    for (const QString &line : lines) {
        // drawText() with a point takes the baseline, hence the ascent. With top 20, ascent 12 and
        // line spacing 16, two lines have baselines at 32 and 48, and 32 is returned.
        painter.drawText(QPoint(left, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    return y - top;
}

// Uses the same lineSpacing() step as paintLines(), so a height measured here matches what is
// painted later.
int linesHeight(qsizetype count, const QFont &font) { return int(count) * QFontMetrics(font).lineSpacing(); }

// A small light bulb in the height of a headline line.
void paintBulb(QPainter &painter, const QRectF &box, const QColor &color)
{
    // All parts scale with the width. The lowest one ends 1.1 widths below the top (0.42 + 0.56 +
    // 0.12), which fits the caller's box, about 1.25 widths high.
    const double w = box.width();
    const QPointF centre(box.center().x(), box.top() + w * 0.42);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, w * 0.38, w * 0.38);
    painter.drawRect(QRectF(box.center().x() - w * 0.18, centre.y() + w * 0.2, w * 0.36, w * 0.3));
    painter.drawRoundedRect(QRectF(box.center().x() - w * 0.15, centre.y() + w * 0.56, w * 0.3, w * 0.12), 1, 1);
    painter.restore();
}

} // namespace

QUrl QuelboWidgetView::widgetUrl() { return QUrl(QStringLiteral("quelbo://welcome")); }

QSize QuelboWidgetView::sizeFor(QuelboWidgetFamily family)
{
    return family == QuelboWidgetFamily::small ? QSize(170, 170) : QSize(364, 170);
}

// The placeholder entry gives paintEvent() something to draw until setEntry() brings the first
// real one.
QuelboWidgetView::QuelboWidgetView(QuelboWidgetFamily family, QWidget *parent)
    : QWidget(parent), family_(family), entry_(QuelboWidgetProvider::placeholder(QDateTime::currentDateTime()))
{
    setFixedSize(sizeFor(family));
    setCursor(Qt::PointingHandCursor);
    // Qt no longer clears the widget before painting, so paintEvent() has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QuelboWidgetView::setEntry(const QuelboWidgetEntry &entry)
{
    entry_ = entry;
    // Painting happens later from the event loop, so several calls in a row can end in a single
    // repaint.
    update();
}

// Leaves 138 x 138 pixels in the small size and 332 x 138 in the medium one.
QRect QuelboWidgetView::contentRect() const { return rect().adjusted(padding, padding, -padding, -padding); }

bool QuelboWidgetView::isDark() const { return palette().color(QPalette::Window).lightness() < 128; }

QColor QuelboWidgetView::secondaryColor() const
{
    // The text colour half-way to the background, as secondary labels are.
    const QColor text = palette().color(QPalette::WindowText);
    const QColor window = palette().color(QPalette::Window);
    // Three parts text to two parts background: black text on white gives (0 * 3 + 255 * 2) / 5 =
    // 102 in each channel.
    return QColor((text.red() * 3 + window.red() * 2) / 5, (text.green() * 3 + window.green() * 2) / 5,
                  (text.blue() * 3 + window.blue() * 2) / 5);
}

void QuelboWidgetView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    paintContent(painter);
}

void QuelboWidgetView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Each left press starts afresh, so a moving_ left over from an earlier drag cannot swallow
    // this click.
    pressed_ = true;
    moving_ = false;
    pressPosition_ = event->position().toPoint();
}

void QuelboWidgetView::mouseMoveEvent(QMouseEvent *event)
{
    // Once moving_ is set, further moves are ignored, so the system move is started at most once
    // per press.
    if (!pressed_ || moving_)
        return;
    if ((event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        return;
    // A drag moves the window: it has no title bar to hold.
    moving_ = true;
    // windowHandle() is null until the top-level window has a native window. moving_ is already
    // set by then, so the release does not count as a click either way.
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
}

void QuelboWidgetView::mouseReleaseEvent(QMouseEvent *event)
{
    // Evaluated before the flags are cleared below. Releasing outside the card cancels the click,
    // as with a button.
    const bool click = pressed_ && !moving_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    moving_ = false;
    if (click)
        QDesktopServices::openUrl(widgetUrl());
}

QuelboQuickStartWidgetView::QuelboQuickStartWidgetView(QuelboWidgetFamily family, QWidget *parent)
    : QuelboWidgetView(family, parent)
{
    setObjectName(QStringLiteral("QuelboQuickStartWidget"));
}

QString QuelboQuickStartWidgetView::subtitle(const std::optional<QString> &projectName, QuelboWidgetFamily family)
{
    const bool small = family == QuelboWidgetFamily::small;
    // For a project "demo" the small size shows "demo" and the medium one "Continue working on
    // demo". Only a missing name leads to the general invitation.
    if (projectName)
        return small ? *projectName : QStringLiteral("Continue working on ") + *projectName;
    return small ? QStringLiteral("Open workspace") : QStringLiteral("Continue coding in your Python workspace");
}

void QuelboQuickStartWidgetView::paintContent(QPainter &painter)
{
    const QRect box = contentRect();
    const QFont base = font();
    // The code icon, "</>", 28 points semibold in blue.
    const QFont iconFont = sizedFont(base, 28, QFont::DemiBold);
    painter.setFont(iconFont);
    painter.setPen(isDark() ? QColor(10, 132, 255) : QColor(0, 122, 255));
    painter.drawText(QPoint(box.left(), box.top() + QFontMetrics(iconFont).ascent()), QStringLiteral("</>"));

    // Title and subtitle sit at the bottom; the spacer above them takes
    // what is left.
    const QFont title = headlineFont(base);
    const QFont caption = captionFont(base);
    const QStringList lines = QuelboWidgetText::wrapped(subtitle(entry().projectName, family()), caption, box.width(), 2);
    // Measured before painting because the block is placed from its bottom edge up; a subtitle
    // that wraps to two lines pushes the title higher.
    const int height = linesHeight(1, title) + spacing + linesHeight(lines.size(), caption);
    // QRect::bottom() is the last row inside the box, so the edge is one further: 153 + 1 = 154.
    // The max() keeps a tall block from rising into the icon and lets it run downwards instead.
    const int top = std::max(box.top() + QFontMetrics(iconFont).height() + spacing, box.bottom() + 1 - height);
    painter.setPen(palette().color(QPalette::WindowText));
    paintLines(painter, {QStringLiteral("Quelbo")}, title, box.left(), top);
    painter.setPen(secondaryColor());
    paintLines(painter, lines, caption, box.left(), top + linesHeight(1, title) + spacing);
}

QuelboPythonTipWidgetView::QuelboPythonTipWidgetView(QuelboWidgetFamily family, QWidget *parent)
    : QuelboWidgetView(family, parent)
{
    setObjectName(QStringLiteral("QuelboPythonTipWidget"));
}

QString QuelboPythonTipWidgetView::tip(qint64 tipIndex)
{
    // In C++ the remainder of a negative number is negative or zero, so 7 is added before the
    // second modulo: -1 gives -1, then 6, and row 6; 8 gives 1, then 8, and row 1.
    const qint64 row = ((tipIndex % 7) + 7) % 7;
    return QString::fromUtf8(pythonTips[size_t(row)]);
}

void QuelboPythonTipWidgetView::paintContent(QPainter &painter)
{
    const QRect box = contentRect();
    const QFont base = font();
    const QFont headline = headlineFont(base);
    const QFontMetrics headlineMetrics(headline);
    const QColor yellow = isDark() ? QColor(255, 214, 10) : QColor(201, 148, 0);

    // The label: a light bulb and "Python Tip", both in yellow.
    const int icon = headlineMetrics.height();
    paintBulb(painter, QRectF(box.left(), box.top(), icon * 0.8, icon), yellow);
    painter.setPen(yellow);
    paintLines(painter, {QStringLiteral("Python Tip")}, headline, box.left() + int(icon * 0.8) + 6, box.top());

    // The tip, at most four lines.
    const QFont callout = calloutFont(base);
    painter.setPen(palette().color(QPalette::WindowText));
    // Follows the headline's line spacing, so the tip moves down with a larger font.
    const int tipTop = box.top() + headlineMetrics.lineSpacing() + spacing;
    paintLines(painter, QuelboWidgetText::wrapped(tip(entry().tipIndex), callout, box.width(), 4), callout, box.left(), tipTop);

    // The footer at the bottom.
    const QFont footer = caption2Font(base);
    painter.setPen(secondaryColor());
    paintLines(painter, {QStringLiteral("Quelbo")}, footer, box.left(), box.bottom() + 1 - linesHeight(1, footer));
}
