/*
 * Draws the sidebar's rows in two stages: a row kind's look() turns a model entry into a plain
 * description in the current ink_, and the shared paint() draws that description without knowing
 * the kind. sizeHint() and paint() both ask look() afresh and nothing is cached, so the two agree
 * as long as the entry and the colours are the same. The geometry functions of the look are the
 * one source for where the rounded shape, the content and the actions button lie. Code that needs
 * those places should call them rather than repeat the sums.
 */
#include "QuelboServicesSidebarDelegates.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
// The chevron's column, not its glyph: the 9 point glyph is centred in these 12 points.
constexpr qreal kChevronWidth = 12;
constexpr qreal kCornerRadius = QuelboRadius::control;
constexpr qreal kDot = 6;
// Kept free to the left of the dot and of the count, so that neither touches what comes before it.
constexpr qreal kMinimumGap = 5;
constexpr qreal kEllipsisWidth = 20;
// The list's side margin and the gap between rows.
constexpr qreal kSideMargin = 5;
// Split evenly above and below the row: sizeHint() adds the whole gap and shape() takes it off
// again. A look 30 high gets a list row of 32 and a painted shape of 30.
constexpr int kRowGap = 2;

namespace Rules = QuelboServicesSurfaceRules;
using Look = QuelboServicesSidebarLook;

QFont typeface(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false)
{
    return QuelboStyle::font(points, weight, monospaced);
}

// The icon's full pixel rect is scaled into a square of `points` around the centre, so the drawn
// size does not depend on how many pixels the pixmap has. With 13 points centred at x 20 it covers
// 13.5 to 26.5.
void drawIcon(QPainter &painter, const QString &symbol, const QColor &colour, int points, const QPointF &centre, qreal ratio,
              bool monochrome = false)
{
    const QPixmap icon = QuelboIcons::pixmap(symbol, colour, points, ratio, monochrome);
    painter.drawPixmap(QRectF(centre.x() - points / 2.0, centre.y() - points / 2.0, points, points), icon, QRectF(icon.rect()));
}

} // namespace

// Measured from the left edge of shape(), not of the list row. The test is whether a disclosure is
// set, not whether it is open, so a closed row keeps the chevron's column too: 7 + 12 + 2 = 21
// with the default padding, 7 without a chevron.
qreal QuelboServicesSidebarLook::contentStart() const { return leadingPadding + (disclosure ? kChevronWidth + 2 : 0); }

// The indent moves only the left edge, so the right edges of all depths line up. A row 240 wide
// with indent 23 gives a shape from 28 to 235.
QRectF QuelboServicesSidebarLook::shape(const QRectF &row) const
{
    return row.adjusted(kSideMargin + indent, kRowGap / 2.0, -kSideMargin, -kRowGap / 2.0);
}

// Takes the whole list row and applies shape() itself; passing an already shaped rect would take
// the margins off twice. For a row 240 by 42 with trailing padding 4, the shape ends at 235 and
// the frame covers x 211 to 231 and y 9 to 33.
QRectF QuelboServicesSidebarLook::ellipsisFrame(const QRectF &row) const
{
    const QRectF bounds = shape(row);
    return {bounds.right() - trailingPadding - kEllipsisWidth, bounds.center().y() - 12, kEllipsisWidth, 24};
}

// The cast is unchecked: the index must be valid and come straight from a
// QuelboServicesSidebarModel. An index from a proxy model put in between would be undefined
// behaviour here.
QuelboServicesSidebarLook QuelboServicesSidebarDelegate::look(const QModelIndex &index) const
{
    return look(static_cast<const QuelboServicesSidebarModel *>(index.model())->rowAt(index.row()));
}

QSize QuelboServicesSidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {option.rect.width(), look(index).height + kRowGap};
}

// Works inwards from both ends: `x` moves right past the chevron and symbol, `right` moves left
// past the button, dot and count, and the title and subtitle share what remains between them.
void QuelboServicesSidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Look look = this->look(index);
    const bool hovering = option.state & QStyle::State_MouseOver;
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected);
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    // The view uses one painter for its rows, so the pen, brush, font and antialiasing set here
    // must not leak into the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = look.shape(option.rect);
    QColor fill = look.background;
    // Hover shows only on a row whose own background is fully transparent; a selected or tinted
    // row keeps its colour under the pointer.
    if (fill.alpha() == 0 && hovering)
        fill = look.hover;
    if (fill.alpha() > 0)
        QuelboChromePainting::fillRounded(*painter, bounds, kCornerRadius, fill);
    // The keyboard's place, when the list has focus: a thin ring in the accent.
    if (focused) {
        // The 1 wide pen is centred on its path, so the half point inset keeps the whole stroke
        // inside the shape.
        painter->setPen(QPen(QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.7), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
    // Two questions in one optional: whether there is a chevron at all, and which way it points.
    if (look.disclosure)
        drawIcon(*painter, *look.disclosure ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), look.titleColour, 9,
                 QPointF(bounds.left() + look.leadingPadding + kChevronWidth / 2, bounds.center().y()), ratio, true);
    qreal x = bounds.left() + look.contentStart();
    // Without a symbol no column is reserved, and the title begins right at contentStart().
    if (!look.symbol.isEmpty()) {
        drawIcon(*painter, look.symbol, look.symbolColour, look.symbolPoints, QPointF(x + look.symbolWidth / 2, bounds.center().y()), ratio);
        x += look.symbolWidth + look.spacing;
    }

    qreal right = bounds.right() - look.trailingPadding;
    if (look.ellipsis) {
        const QRectF frame = look.ellipsisFrame(option.rect);
        drawIcon(*painter, QStringLiteral("ellipsis"), ink_.colour(QuelboColourRole::muted), 14, frame.center(), ratio);
        // The text keeps the look's own spacing from the button. In the 240 wide example with
        // spacing 7, `right` becomes 211 - 7 = 204.
        right = frame.left() - look.spacing;
    }
    if (look.dot) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(*look.dot);
        painter->drawEllipse(QRectF(right - kDot, bounds.center().y() - kDot / 2, kDot, kDot));
        right -= kDot + kMinimumGap;
    }
    if (!look.trailingText.isEmpty()) {
        painter->setFont(look.trailingFont);
        painter->setPen(look.trailingColour);
        // The count is measured and placed before the title, so in a narrow row the title is
        // shortened and the count stays whole.
        const qreal width = QFontMetricsF(look.trailingFont).horizontalAdvance(look.trailingText);
        painter->drawText(QRectF(right - width, bounds.top(), width, bounds.height()), Qt::AlignVCenter | Qt::AlignRight, look.trailingText);
        right -= width + kMinimumGap;
    }

    // In a very narrow row `right` can fall left of `x`; the clamp keeps the width given to the
    // rects and to the eliding from going negative.
    const qreal textWidth = std::max<qreal>(0, right - x);
    const QFontMetricsF titleMetrics(look.titleFont);
    const bool twoLines = !look.subtitle.isEmpty();
    const QFontMetricsF subtitleMetrics(look.subtitleFont);
    // Title and subtitle are centred as one block with 1 point between them. An empty subtitle
    // adds nothing, so a lone title sits in the middle.
    const qreal blockHeight = titleMetrics.height() + (twoLines ? 1 + subtitleMetrics.height() : 0);
    qreal y = bounds.top() + (bounds.height() - blockHeight) / 2;
    painter->setFont(look.titleFont);
    painter->setPen(look.titleColour);
    painter->drawText(QRectF(x, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(look.title, Qt::ElideRight, textWidth));
    if (twoLines) {
        y += titleMetrics.height() + 1;
        painter->setFont(look.subtitleFont);
        painter->setPen(look.subtitleColour);
        painter->drawText(QRectF(x, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          subtitleMetrics.elidedText(look.subtitle, look.subtitleElide, textWidth));
    }
    painter->restore();
}

Look QuelboDockerRootDelegate::look(const QuelboServicesSidebarEntry &entry) const
{
    Look look;
    look.symbol = entry.symbol;
    look.symbolColour = entry.selected ? ink_.colour(QuelboColourRole::accent) : ink_.colour(QuelboColourRole::muted);
    look.title = entry.title;
    look.titleFont = typeface(QuelboTextSize::callout, QFont::DemiBold);
    look.titleColour = ink_.colour(QuelboColourRole::text);
    if (entry.status)
        look.dot = Rules::statusColor(*entry.status, ink_.colour(QuelboColourRole::success), ink_.colour(QuelboColourRole::faint));
    look.background = entry.selected ? QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.18) : QColor(Qt::transparent);
    look.hover = ink_.colour(QuelboColourRole::hover);
    look.disclosure = entry.expanded;
    look.height = 32;
    return look;
}

// Sets no background, so the hover colour can show whenever the pointer is over it. The indent of
// 10 puts a group's symbol, after its chevron, at 5 + 10 + 7 + 14 = 36 from the row's edge.
Look QuelboDockerGroupDelegate::look(const QuelboServicesSidebarEntry &entry) const
{
    Look look;
    look.symbol = entry.symbol;
    look.symbolColour = ink_.colour(QuelboColourRole::text);
    look.symbolWidth = 15;
    look.title = entry.title;
    look.titleFont = typeface(QuelboTextSize::body, QFont::Medium);
    look.titleColour = ink_.colour(QuelboColourRole::text);
    look.trailingText = entry.trailingText;
    look.trailingFont = typeface(QuelboTextSize::caption, QFont::Normal, true);
    look.trailingColour = ink_.colour(QuelboColourRole::faint);
    look.hover = ink_.colour(QuelboColourRole::hover);
    look.disclosure = entry.expanded;
    look.spacing = 7;
    look.height = 27;
    look.indent = 10;
    return look;
}

// Sets no disclosure, so indent 23 puts the symbol at 5 + 23 + 7 = 35, almost exactly below the
// symbol of a group with a chevron. The symbol's colour follows the running state; selection shows
// only in the background.
Look QuelboDockerResourceDelegate::look(const QuelboServicesSidebarEntry &entry) const
{
    Look look;
    look.symbol = entry.symbol;
    look.symbolColour = entry.running ? ink_.colour(QuelboColourRole::success) : ink_.colour(QuelboColourRole::muted);
    look.symbolWidth = 14;
    look.symbolPoints = 12;
    look.title = entry.title;
    look.titleFont = typeface(QuelboTextSize::body);
    look.titleColour = ink_.colour(QuelboColourRole::text);
    look.subtitle = entry.subtitle;
    look.subtitleFont = typeface(QuelboTextSize::caption, QFont::Normal, true);
    look.subtitleColour = ink_.colour(QuelboColourRole::faint);
    look.background = entry.selected ? QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.22) : QColor(Qt::transparent);
    look.hover = ink_.colour(QuelboColourRole::hover);
    look.spacing = 7;
    // Must follow the same test as paint(), which draws a second line exactly when the subtitle is
    // not empty; two lines need the taller row.
    look.height = entry.subtitle.isEmpty() ? 27 : 36;
    look.indent = 23;
    return look;
}

// Selection is marked with the highlight colour in both symbol and background, where the Docker
// rows use the accent.
Look QuelboCloudServiceDelegate::look(const QuelboServicesSidebarEntry &entry) const
{
    Look look;
    look.symbol = entry.symbol;
    look.symbolColour = entry.selected ? ink_.colour(QuelboColourRole::highlight) : ink_.colour(QuelboColourRole::muted);
    look.title = entry.title;
    look.titleFont = typeface(QuelboTextSize::body, QFont::Medium);
    look.titleColour = ink_.colour(QuelboColourRole::text);
    if (entry.status)
        look.dot = Rules::statusColor(*entry.status, ink_.colour(QuelboColourRole::success), ink_.colour(QuelboColourRole::faint));
    look.background = entry.selected ? QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::highlight), 0.12) : QColor(Qt::transparent);
    look.hover = ink_.colour(QuelboColourRole::hover);
    look.height = 30;
    return look;
}

// Symbol, background and hover keep their empty or transparent defaults, so the pointer changes
// nothing on a header.
Look QuelboServicesSectionHeaderDelegate::look(const QuelboServicesSidebarEntry &entry) const
{
    Look look;
    look.title = entry.title;
    look.titleFont = typeface(QuelboTextSize::caption, QFont::DemiBold);
    // The spacing is part of the font, so the metrics paint() builds from it count the extra width
    // when shortening the title.
    look.titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.65);
    look.titleColour = ink_.colour(QuelboColourRole::faint);
    look.leadingPadding = 8;
    look.height = 25;
    return look;
}

// The background is tinted whether or not the row is selected, only more strongly when it is, so
// paint() never reaches the hover colour and none is set.
Look QuelboProjectLinkDelegate::look(const QuelboServicesSidebarEntry &entry) const
{
    Look look;
    look.symbol = entry.symbol;
    look.symbolColour = ink_.colour(QuelboColourRole::success);
    look.symbolWidth = 15;
    look.title = entry.title;
    look.titleFont = typeface(QuelboTextSize::body, QFont::Medium);
    look.titleColour = ink_.colour(QuelboColourRole::text);
    look.subtitle = entry.subtitle;
    look.subtitleFont = typeface(QuelboTextSize::caption);
    look.subtitleColour = ink_.colour(QuelboColourRole::faint);
    // Keeps both the beginning and the end of a long subtitle readable.
    look.subtitleElide = Qt::ElideMiddle;
    look.background = QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::success), entry.selected ? 0.16 : 0.08);
    look.ellipsis = true;
    look.leadingPadding = 8;
    look.trailingPadding = 4;
    look.spacing = 7;
    look.height = 40;
    return look;
}
