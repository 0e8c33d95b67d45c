/*
 * Paints section headers and lesson rows as buttons that draw themselves instead of holding child
 * widgets. The constructors fix the symbols, states and colours that paintEvent later reads, and
 * there is no setter for them, so a change of expansion, current or completed state needs a new
 * widget. Both paint from the left with a running x and give the title the width left before the
 * trailing item. Hovering over a lesson row is the one state kept here that changes after
 * construction, and it only asks for a repaint.
 */
#include "QuelboLearnRows.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboSelectionEdge.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

QColor learnCompletionGreen()
{
    return QuelboStyle::colour(QuelboColourRole::success);
}

namespace {

QFont sized(const QWidget *widget, qreal points, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// Centres the symbol in box as a square of points by points. The pixmap is asked for at the
// widget's pixel ratio so that it stays sharp on scaled screens. A null pixmap draws nothing, and
// as the callers advance x by fixed widths themselves, the rest of the line keeps its place.
void drawSymbol(QPainter &painter, const QWidget *widget, const QString &symbol, const QColor &colour, const QRectF &box, int points)
{
    const QPixmap pixmap = QuelboIcons::pixmap(symbol, colour, points, widget->devicePixelRatioF());
    if (pixmap.isNull())
        return;
    const QSizeF size(points, points);
    painter.drawPixmap(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size).toRect(), pixmap);
}

} // namespace

QuelboLearnSectionHeader::QuelboLearnSectionHeader(const QString &symbol, const QString &title, const QString &trailing, bool expanded,
                                                   const QuelboChromeColors &ink, QWidget *parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , trailing_(trailing)
    , expanded_(expanded)
    , ink_(ink)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // The trailing text is painted and not part of text(), so the accessible name has to carry it.
    setAccessibleName(title + QStringLiteral(", ") + trailing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QuelboLearnSectionHeader::sizeHint() const
{
    return {200, 21};
}

void QuelboLearnSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QColor dim = ink_.secondaryText();
    qreal x = 0;
    drawSymbol(painter, this, expanded_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), dim,
               QRectF(x, 0, 12, r.height()), 9);
    // Each symbol has a fixed box and a gap after it: the chevron takes 0 to 12 and the section
    // symbol 16 to 30, so the title starts at x = 36.
    x += 12 + 4;
    drawSymbol(painter, this, symbol_, dim, QRectF(x, 0, 14, r.height()), 12);
    x += 14 + 6;
    painter.setFont(sized(this, QuelboTextSize::caption));
    const QFontMetricsF trailingMetrics(painter.font());
    const qreal trailingWidth = trailingMetrics.horizontalAdvance(trailing_);
    QFont mono = sized(this, QuelboTextSize::caption);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    painter.setFont(mono);
    painter.setPen(ink_.tertiaryText());
    painter.drawText(QRectF(r.right() - trailingWidth - 4, 0, trailingWidth + 4, r.height()), Qt::AlignRight | Qt::AlignVCenter, trailing_);
    painter.setFont(sized(this, QuelboTextSize::caption, QFont::DemiBold));
    painter.setPen(dim);
    // A header 200 wide with a trailing width of 30 leaves 200 - 36 - 30 - 10 = 124 for the title.
    // The lower bound of 0 keeps a very narrow header from asking for a negative width.
    const qreal titleWidth = std::max<qreal>(0, r.width() - x - trailingWidth - 6 - 4);
    painter.drawText(QRectF(x, 0, titleWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, titleWidth));
}

QuelboLearnLessonRow::QuelboLearnLessonRow(const QuelboLearnLesson &lesson, bool isCurrent, bool isComplete, bool showsProgress,
                                           const QuelboChromeColors &ink, QWidget *parent)
    : QAbstractButton(parent)
    , lesson_(lesson)
    , current_(isCurrent)
    , complete_(isComplete)
    , showsProgress_(showsProgress)
    , ink_(ink)
{
    setText(lesson.title);
    setToolTip(QStringLiteral("Open ") + lesson.fileName);
    setAccessibleName(QuelboLearnContent::accessibleLabel(lesson, showsProgress, isComplete));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QuelboLearnLessonRow::sizeHint() const
{
    return {200, 25};
}

void QuelboLearnLessonRow::enterEvent(QEnterEvent *event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QuelboLearnLessonRow::leaveEvent(QEvent *event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void QuelboLearnLessonRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel stays free above and below, so the fills of adjoining rows do not touch: a row 25
    // high paints 23.
    const QRectF r = QRectF(rect()).adjusted(0, 1, 0, -1);
    QPainterPath shape;
    shape.addRoundedRect(r, 5, 5);
    // Current wins over hovering, so pointing at the current row does not change its look.
    if (current_)
        painter.fillPath(shape, QuelboChromeColors::withOpacity(ink_.palette.gold, 0.22));
    else if (hovering_)
        painter.fillPath(shape, ink_.hoverFill());
    if (current_)
        QuelboSelectionEdge::paint(painter, r, ink_.palette.gold, 2, 5, layoutDirection() == Qt::RightToLeft);

    qreal x = r.left() + 8;
    const QColor symbolColour = current_ ? ink_.palette.gold : ink_.secondaryText();
    drawSymbol(painter, this, complete_ ? QStringLiteral("checkmark") : QStringLiteral("doc.text"), symbolColour,
               QRectF(x, r.top(), 13, r.height()), 12);
    x += 13 + 5;
    const qreal barWidth = showsProgress_ ? 40 : 0;
    const qreal right = r.right() - 8;
    // The bar knows two states: a faint track, or the same track filled whole when the lesson is
    // complete. There is no partial progress.
    if (showsProgress_) {
        const QRectF track(right - barWidth, r.center().y() - 2, barWidth, 4);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 2, 2);
        painter.fillPath(trackPath, QuelboChromeColors::withOpacity(ink_.isDark ? Qt::white : Qt::black, 0.10));
        if (complete_)
            painter.fillPath(trackPath, learnCompletionGreen());
    }
    painter.setFont(sized(this, QuelboTextSize::caption));
    painter.setPen(current_ ? (ink_.isDark ? QColor(Qt::white) : QColor(Qt::black)) : ink_.primaryText());
    // In a row 200 wide, x is 26 and right is 192 here, so the title gets 192 - 40 - 6 - 26 = 120
    // with the bar and 192 - 26 = 166 without it.
    const qreal titleWidth = std::max<qreal>(0, right - barWidth - (showsProgress_ ? 6 : 0) - x);
    painter.drawText(QRectF(x, r.top(), titleWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, titleWidth));
}
