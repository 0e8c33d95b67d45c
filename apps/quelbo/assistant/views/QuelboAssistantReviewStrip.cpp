/*
 * Paints a full-width button strip with a symbol at the left, a chevron at the right and a title
 * between them. The count comes in through setCount, which turns it into the stored title;
 * sizeHint and paintEvent measure that title with the same font and the same constants, so a
 * change to one must be matched in the other. The press callback is handed to the base button,
 * which also supplies the hover state and the colours.
 */
#include "QuelboAssistantReviewStrip.h"

#include "apps/quelbo/assistant/model/QuelboAssistantChatContent.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal horizontalPadding = 9;
constexpr qreal verticalPadding = 7;
constexpr qreal gap = 6;
constexpr qreal symbolPoints = 10.5;

QFont titleFont() { return QuelboStyle::font(QuelboTextSize::footnote, QFont::DemiBold); }

} // namespace

QuelboAssistantReviewStrip::QuelboAssistantReviewStrip(const QuelboChromeColors &ink, std::function<void()> review, QWidget *parent)
    : QuelboChromeButton(ink, std::move(review), parent)
{
    setObjectName(QStringLiteral("reviewStrip"));
    setToolTip(QStringLiteral("Review the complete local diff before applying any project file"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives the strip a title and an accessible name before the first real count arrives.
    setCount(0);
}

void QuelboAssistantReviewStrip::setCount(qsizetype count)
{
    title_ = QuelboAssistantChatContent::reviewTitle(count);
    setAccessibleName(title_);
    update();
}

QSize QuelboAssistantReviewStrip::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // Padding, symbols and gaps take 18 + 21 + 18 = 57, so a title 100 wide asks for 157. Painting
    // uses two of the three gaps, which leaves that title 6 to spare before it is elided.
    const qreal width = horizontalPadding * 2 + symbolPoints * 2 + gap * 3 + metrics.horizontalAdvance(title_);
    return QSize(int(std::ceil(width)), int(std::ceil(verticalPadding * 2 + std::max(metrics.height(), symbolPoints))));
}

// A width of zero lets a narrow column squeeze the strip; the title is then elided while the
// height stays whole.
QSize QuelboAssistantReviewStrip::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void QuelboAssistantReviewStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A little stronger under the pointer, so the strip reads as a button.
    painter.fillRect(rect(), QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::accent), hovering() ? 0.28 : 0.2));
    const QRectF inner = QRectF(rect()).adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QColor colour = ink().colour(QuelboColourRole::text);
    const QRectF icon(inner.left(), inner.center().y() - symbolPoints / 2, symbolPoints, symbolPoints);
    QuelboChromePainting::drawSymbol(painter, this, icon, QuelboIcon("doc.badge.gearshape"), colour, symbolPoints, true);
    const QRectF chevron(inner.right() - symbolPoints, icon.top(), symbolPoints, symbolPoints);
    QuelboChromePainting::drawSymbol(painter, this, chevron, QuelboIcon("chevron.right"), colour, symbolPoints, true);
    const QRectF text(icon.right() + gap, inner.top(), chevron.left() - gap - icon.right() - gap, inner.height());
    painter.setFont(titleFont());
    painter.setPen(colour);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, text.width()));
}
