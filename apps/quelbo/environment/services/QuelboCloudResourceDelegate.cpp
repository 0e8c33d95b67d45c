/*
 * Paints the rows of a cloud resource list straight from the model's row objects rather than
 * through item roles. The row is laid out from its trailing edge inwards: a cursor starts at the
 * right margin and moves left past the actions glyph, when the row has one, and past the state
 * word. The title and detail get what remains. Colours come from the ink set on the delegate, and
 * the glyph's frame is worked out by a static function, so code outside painting can find the same
 * place.
 */
#include "QuelboCloudResourceDelegate.h"

#include "QuelboCloudSurfaceContent.h"

#include "apps/quelbo/environment/services/model/QuelboCloudResourcesModel.h"
#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal kLeading = 9;
constexpr qreal kDot = 6;
constexpr qreal kDotGap = 7;
constexpr qreal kSpacing = 7;
constexpr qreal kActionsWidth = 18;
constexpr qreal kActionsHeight = 24;
constexpr int kActionsPoints = 14;

QFont titleFont() { return QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium); }
QFont detailFont() { return QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true); }
QFont stateFont() { return QuelboStyle::font(QuelboTextSize::caption); }
} // namespace

// A row that is not good gets the faint colour here, while paint() gives its state word the muted
// one.
QColor QuelboCloudResourceDelegate::dotColour(const QuelboCloudResource &resource) const
{
    return resource.good ? QuelboCloudSurfaceContent::healthyGreen(ink_) : ink_.colour(QuelboColourRole::faint);
}

// Centred on the row's height and set in from the right by the margin: a row 300 wide and 40 high
// gives a frame from x 273 to 291 and y 8 to 32.
QRectF QuelboCloudResourceDelegate::actionsFrame(const QRectF &row)
{
    return {row.right() - kLeading - kActionsWidth, row.center().y() - kActionsHeight / 2, kActionsWidth, kActionsHeight};
}

QSize QuelboCloudResourceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void QuelboCloudResourceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the view has to use a QuelboCloudResourcesModel directly. With a
    // proxy model in between, this would be undefined behaviour.
    const auto *model = static_cast<const QuelboCloudResourcesModel *>(index.model());
    const QuelboCloudResource &resource = model->rowAt(index.row());
    const QRectF row(option.rect);
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    // The view's painter is used for other rows too, so the pen, brush, font and render hint
    // changed below are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(row, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.16));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, ink_.colour(QuelboColourRole::hover));
    QuelboChromePainting::drawBottomRule(*painter, row, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::hairline), 0.7));

    painter->setPen(Qt::NoPen);
    painter->setBrush(dotColour(resource));
    painter->drawEllipse(QRectF(row.left() + kLeading, row.center().y() - kDot / 2, kDot, kDot));

    // In a row from 0 to 300 this starts at 291, the glyph brings it to 266, and a state word 40
    // wide then leaves 214 as the end of the title and detail.
    qreal right = row.right() - kLeading;
    if (resource.link) {
        const QRectF frame = actionsFrame(row);
        const QString symbol = resource.linked ? QuelboIcon("link.circle.fill") : QuelboIcon("ellipsis");
        const QColor colour = resource.linked ? QuelboCloudSurfaceContent::healthyGreen(ink_) : ink_.colour(QuelboColourRole::muted);
        const QPixmap icon = QuelboIcons::pixmap(symbol, colour, kActionsPoints, ratio);
        // The target is in logical points and the source in the pixmap's own pixels, so a pixmap
        // made for a dense screen still covers 14 by 14 points.
        painter->drawPixmap(QRectF(frame.center().x() - kActionsPoints / 2.0, frame.center().y() - kActionsPoints / 2.0,
                                   kActionsPoints, kActionsPoints),
                            icon, QRectF(icon.rect()));
        right = frame.left() - kSpacing;
    }
    const QFont state = stateFont();
    const QFontMetricsF stateMetrics(state);
    const qreal stateWidth = stateMetrics.horizontalAdvance(resource.stateWord);
    painter->setFont(state);
    painter->setPen(resource.good ? QuelboCloudSurfaceContent::healthyGreen(ink_) : ink_.colour(QuelboColourRole::muted));
    painter->drawText(QRectF(right - stateWidth, row.top(), stateWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                      resource.stateWord);
    right -= stateWidth + kSpacing + 5;

    const qreal x = row.left() + kLeading + kDot + kDotGap;
    // A long state word in a narrow row can push the cursor left of the text's start; the width is
    // then zero instead of negative.
    const qreal width = std::max<qreal>(0, right - x);
    const QFont title = titleFont();
    const QFont detail = detailFont();
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF detailMetrics(detail);
    // The two lines and the gap of 2 are centred as one block: heights of 16 and 14 in a row of 40
    // start at 4.
    qreal y = row.top() + (row.height() - titleMetrics.height() - 2 - detailMetrics.height()) / 2;
    painter->setFont(title);
    painter->setPen(ink_.colour(QuelboColourRole::text));
    painter->drawText(QRectF(x, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(resource.title, Qt::ElideRight, width));
    y += titleMetrics.height() + 2;
    painter->setFont(detail);
    painter->setPen(ink_.colour(QuelboColourRole::faint));
    painter->drawText(QRectF(x, y, width, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(resource.detail, Qt::ElideMiddle, width));

    // The keyboard's place, when the list has focus: a thin ring in the accent.
    if (selected && (option.state & QStyle::State_HasFocus)) {
        painter->setPen(QPen(QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.7), 1));
        painter->setBrush(Qt::NoBrush);
        // The half pixel puts the thin pen on whole pixels. The bottom edge sits one pixel higher
        // still, so the ring leaves the row's last pixel line free.
        painter->drawRect(row.adjusted(0.5, 0.5, -0.5, -1.5));
    }
    painter->restore();
}
