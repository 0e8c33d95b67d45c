/*
 * Draws a flat command button by hand: a symbol, a gap and a title, all in one colour chosen from
 * the enabled state and the tint. sizeHint, shownTitle and paintEvent share the same measures and
 * title font, so the title is whole at the hinted width and shortened below it. The click action
 * and the hover state come from the base class.
 */
#include "QuelboLocalCommand.h"

#include "QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kHorizontalPadding = 7;
constexpr qreal kVerticalPadding = 3;
constexpr qreal kIcon = 14;
constexpr qreal kGap = 5;
QFont titleFont() { return QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium); }
} // namespace

QColor QuelboLocalCommand::labelColour(const QuelboChromeColors &ink, bool enabled, const std::optional<QColor> &tint)
{
    // Disabled wins over the tint, so a tinted command loses its colour while it cannot run.
    if (!enabled)
        return ink.colour(QuelboColourRole::faint);
    return tint.value_or(ink.colour(QuelboColourRole::text));
}

QuelboLocalCommand::QuelboLocalCommand(const QString &title, const QString &symbol, const QuelboChromeColors &ink, bool enabled,
                                       const std::optional<QColor> &tint, std::function<void()> action, QWidget *parent)
    : QuelboChromeButton(ink, std::move(action), parent)
    , symbol_(symbol)
    , tint_(tint)
{
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    setEnabled(enabled);
    // Tab reaches the command, but a click does not take the keyboard focus from where the user is
    // working.
    setFocusPolicy(Qt::TabFocus);
}


void QuelboLocalCommand::setTint(const std::optional<QColor> &tint)
{
    tint_ = tint;
    update();
}

QSize QuelboLocalCommand::sizeHint() const
{
    // A title 50 points wide gives 14 + 5 + 50 + 2 * 7 = 83.
    const qreal width = kIcon + kGap + QFontMetricsF(titleFont()).horizontalAdvance(text());
    const qreal height = std::max(kIcon, QFontMetricsF(titleFont()).height());
    return {int(std::ceil(width + 2 * kHorizontalPadding)), int(std::ceil(height + 2 * kVerticalPadding))};
}


void QuelboLocalCommand::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void QuelboLocalCommand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (hovering() && isEnabled())
        QuelboChromePainting::fillRounded(painter, bounds, QuelboRadius::row, QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::accent), 0.16));
    const QColor colour = labelColour(ink(), isEnabled(), tint_);
    const QRectF icon(kHorizontalPadding, (bounds.height() - kIcon) / 2, kIcon, kIcon);
    QuelboChromePainting::drawSymbol(painter, this, icon, symbol_, colour, 13, true);
    painter.setFont(titleFont());
    painter.setPen(colour);
    painter.drawText(QRectF(icon.right() + kGap, 0, bounds.width() - icon.right() - kGap, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, shownTitle());
}

QString QuelboLocalCommand::shownTitle() const
{
    // A bar narrower than its commands (a narrow side column) cuts a title
    // with an ellipsis, never through a letter.
    const int room = width() - int(std::ceil(kHorizontalPadding + kIcon + kGap));
    // At 83 points wide the room is 83 - 26 = 57 for that title of 50; the right padding is given
    // up before a letter is. The lower bound of 0 covers a button narrower than its icon.
    return QFontMetrics(titleFont()).elidedText(text(), Qt::ElideRight, std::max(room, 0));
}
