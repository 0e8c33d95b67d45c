/*
 * Paints a run configuration row entirely by itself, without the base class's drawing, so hover,
 * focus and the edited mark appear only as drawn here. paint() works from back to front:
 * background, focus frame, script glyph, two lines of text, actions symbol. The text gets the
 * width left between the glyph and actionsRect(), which is static so that other code can ask for
 * the same place without a delegate.
 */
#include "QuelboRunConfigurationRowDelegate.h"

#include "QuelboProjectSettingsValueRow.h"

#include "apps/quelbo/editor/common/QuelboMarkerColors.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/project/QuelboRunConfigurationListModel.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int leading = QuelboSpacing::wide;
constexpr int trailing = QuelboSpacing::regular;
constexpr int glyphSize = 14;
constexpr int spacing = QuelboSpacing::regular;
constexpr int actionsSize = 24;

void drawSymbol(QPainter &painter, const QString &symbol, const QColor &colour, const QRect &box, qreal ratio)
{
    const QPixmap pixmap = QuelboIcons::pixmap(symbol, colour, glyphSize, ratio);
    // A pixmap counts device pixels, so a 28 pixel one at ratio 2 is drawn as 14 logical units.
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    // QRect::center() rounds down for an even size; the added 1 gives the true middle, 20 for a
    // box covering 8 to 31.
    painter.drawPixmap(QPointF(box.center().x() + 1 - size.width() / 2, box.center().y() + 1 - size.height() / 2), pixmap);
}

} // namespace

QRect QuelboRunConfigurationRowDelegate::actionsRect(const QRect &row)
{
    // right() is the last pixel inside the row, hence the + 1 in x. In a row covering 0 to 39 the
    // centre is 19, so y is 19 - 12 + 1 = 8 and the button covers 8 to 31, with 8 pixels free
    // above and below.
    return {row.right() - trailing - actionsSize + 1, row.center().y() - actionsSize / 2 + 1, actionsSize, actionsSize};
}

QSize QuelboRunConfigurationRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void QuelboRunConfigurationRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using Model = QuelboRunConfigurationListModel;
    const QPalette &palette = option.palette;
    // Edited is the model's own flag, separate from the view's selection, which the keyboard moves
    // and which counts only for the focus frame.
    const bool edited = index.data(Model::selectedRole).toBool();
    const bool hovering = option.state & QStyle::State_MouseOver;
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected);
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor ink = palette.color(QPalette::WindowText);
    const QColor secondary = quelboSettingsToneColor(QuelboSettingsTone::secondary, palette);

    // The painter is shared with the other rows, so the pen, font and render hint changed here
    // have to be restored at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The shape is inset from the row, so the highlights of neighbouring rows stay 2 pixels apart.
    const QRectF shape = QRectF(option.rect).adjusted(4, 1, -4, -1);
    if (edited)
        QuelboChromePainting::fillRounded(*painter, shape, QuelboRadius::row, QuelboMarkerColors::withAlpha(highlight, 0.18));
    else if (hovering)
        QuelboChromePainting::fillRounded(*painter, shape, QuelboRadius::row, QuelboMarkerColors::withAlpha(ink, 0.06));
    // The keyboard's place, when it is not on the edited row already.
    if (focused && !edited) {
        painter->setPen(QPen(QuelboMarkerColors::withAlpha(highlight, 0.7), 1));
        painter->setBrush(Qt::NoBrush);
        // The half pixel inset centres the 1 pixel pen within the pixels, which keeps the straight
        // edges sharp.
        painter->drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::row, QuelboRadius::row);
    }

    const QRect row = option.rect;
    const QRect glyph(row.left() + leading, row.top(), glyphSize, row.height());
    drawSymbol(*painter, QStringLiteral("chevron.left.forwardslash.chevron.right"), edited ? highlight : secondary, glyph, ratio);

    const QRect actions = actionsRect(row);
    const int textLeft = glyph.right() + 1 + spacing;
    // A very narrow row would give a negative width; zero keeps the rectangles and the eliding
    // valid.
    const int textWidth = std::max(0, actions.left() - spacing - textLeft);
    const QFont nameFont = QuelboStyle::font(QuelboTextSize::callout);
    const QFont detailFont = QuelboStyle::font(QuelboTextSize::footnote);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    const int textHeight = nameMetrics.height() + QuelboSpacing::hairline + detailMetrics.height();
    // Centres both lines as one block: a block 30 high in a row of 40 starts 5 below the row's
    // top.
    const int top = row.top() + (row.height() - textHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(ink);
    painter->drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    painter->setFont(detailFont);
    painter->setPen(secondary);
    // Eliding in the middle keeps both ends of the detail readable, while the name above loses its
    // end.
    painter->drawText(QRect(textLeft, top + nameMetrics.height() + QuelboSpacing::hairline, textWidth, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(index.data(Model::detailRole).toString(), Qt::ElideMiddle, textWidth));

    drawSymbol(*painter, QStringLiteral("ellipsis"), hovering || edited ? ink : secondary, actions, ratio);
    painter->restore();
}
