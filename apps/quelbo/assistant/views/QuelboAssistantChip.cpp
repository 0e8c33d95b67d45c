/*
 * Draws a compact pop-up button and, on a click, opens its menu just below itself. The size hints,
 * the shortened title and the painting share one set of paddings, gap and chevron size, so at the
 * width sizeHint() asks for shownTitle() has room for the whole title. Painting reads the colours,
 * the pointer state and the enabled state afresh, so a change of state needs a repaint and nothing
 * else. A new title also needs a new layout, because the hints are measured from the text.
 */
#include "QuelboAssistantChip.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal horizontalPadding = 7;
constexpr qreal verticalPadding = 3;
constexpr qreal gap = 5;
constexpr qreal chevronPoints = 8;
constexpr qreal cornerRadius = QuelboRadius::control;
// The least title a narrowed chip still shows: a few letters around "…".
constexpr qreal leastTitleWidth = 28;

QFont titleFont() { return QuelboStyle::font(QuelboTextSize::body, QFont::Medium); }

} // namespace

QuelboAssistantChip::QuelboAssistantChip(const QString &title, const QuelboChromeColors &ink, const QString &help, bool sizesToText,
                                         QWidget *parent)
    : QuelboChromeButton(ink, {}, parent)
    , title_(title)
    , sizesToText_(sizesToText)
    , menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("assistantChip"));
    setToolTip(help);
    setAccessibleName(help);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Fixed holds the chip at sizeHint(); Preferred lets a layout squeeze it down to
    // minimumSizeHint().
    setSizePolicy(sizesToText_ ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A disabled chip sends no click, so its menu never opens.
    connect(this, &QAbstractButton::clicked, this, [this] { menu_->popup(mapToGlobal(QPoint(0, height() + 2))); });
}

void QuelboAssistantChip::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    // The layout has to ask for the hints again, and the repaint is requested separately because
    // the new title may leave the size as it was.
    updateGeometry();
    update();
}

QColor QuelboAssistantChip::titleColour(const QuelboChromeColors &ink, bool enabled)
{
    return enabled ? ink.colour(QuelboColourRole::text) : ink.colour(QuelboColourRole::faint);
}

QColor QuelboAssistantChip::background(const QuelboChromeColors &ink, bool hovering, bool enabled)
{
    // A disabled chip under the pointer keeps the plain tile, so it does not look clickable.
    return hovering && enabled ? QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::accent), 0.2) : ink.colour(QuelboColourRole::hover);
}

QSize QuelboAssistantChip::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // A title 60.2 wide gives 14 + 60.2 + 5 + 8 = 87.2, rounded up to 88. Rounding down would
    // leave shownTitle() less room than the title needs and cut it at its own hint.
    const qreal width = horizontalPadding * 2 + metrics.horizontalAdvance(title_) + gap + chevronPoints;
    const qreal height = verticalPadding * 2 + std::max<qreal>(QuelboChromePainting::lineHeight(titleFont()), chevronPoints);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize QuelboAssistantChip::minimumSizeHint() const
{
    if (sizesToText_)
        return sizeHint();
    // The least width is 14 + 28 + 5 + 8 = 55. A title 10 wide has a hint of 37, and the smaller
    // number is taken so that the minimum does not exceed the hint.
    const qreal least = horizontalPadding * 2 + leastTitleWidth + gap + chevronPoints;
    return QSize(std::min(int(std::ceil(least)), sizeHint().width()), sizeHint().height());
}

QString QuelboAssistantChip::shownTitle() const
{
    // This is sizeHint() run backwards. Below a width of 27 the room turns negative, hence the
    // clamp to 0 in the next step.
    const qreal room = width() - horizontalPadding * 2 - gap - chevronPoints;
    return QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideMiddle, std::max<qreal>(room, 0));
}

void QuelboAssistantChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    QuelboChromePainting::fillRounded(painter, QRectF(rect()), cornerRadius, background(ink(), hovering(), enabled));
    const QRectF inner = QRectF(rect()).adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QString shown = shownTitle();
    painter.setFont(titleFont());
    painter.setPen(titleColour(ink(), enabled));
    // The text as shown is measured, not the full title, so the chevron follows the last visible
    // letter instead of sticking to the right edge.
    const qreal titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(shown);
    // One extra unit of width gives the text slack against fractional measurements; the chevron's
    // place is reckoned without it.
    painter.drawText(QuelboChromePainting::lineBox(QRectF(inner.left(), inner.top(), titleWidth + 1, inner.height()), titleFont()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
    const QRectF chevron(inner.left() + titleWidth + gap, inner.center().y() - chevronPoints / 2, chevronPoints, chevronPoints);
    QuelboChromePainting::drawSymbol(painter, this, chevron, QuelboIcon("chevron.down"), ink().colour(QuelboColourRole::faint), chevronPoints, true);
}

void QuelboAssistantChip::changeEvent(QEvent *event)
{
    // Both the title colour and the background depend on isEnabled().
    if (event->type() == QEvent::EnabledChange)
        update();
    QuelboChromeButton::changeEvent(event);
}
