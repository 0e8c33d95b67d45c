/*
 * Measures and paints a text tab as wide as its title and badge need. The size hint and the
 * painting share fonts, padding and gap, so a change to one layout must be made in the other.
 * Selection is kept as the button's checked state, and the badge is the only state stored here.
 */
#include "QuelboUnderlineTabButton.h"

#include "QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr qreal kPadding = 2;
constexpr qreal kGap = 5;
QFont titleFont() { return QuelboStyle::font(QuelboTextSize::body, QFont::Medium); }
QFont badgeFont() { return QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true); }
} // namespace

QuelboUnderlineTabButton::QuelboUnderlineTabButton(const QString &title, const std::optional<QString> &badge, bool isSelected,
                                                   const QuelboChromeColors &ink, std::function<void()> action, QWidget *parent)
    : QuelboChromeButton(ink, std::move(action), parent)
    , badge_(badge)
{
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    // Checked stands for "selected" to assistive technologies; the owner sets it.
    setCheckable(true);
    // Must follow setCheckable, because a button that isn't checkable ignores setChecked.
    setChecked(isSelected);
    // The Tab key reaches the button, but a click doesn't take the focus from where the user was
    // working.
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(QuelboControlSize::tile);
}

void QuelboUnderlineTabButton::setSelected(bool selected)
{
    setChecked(selected);
    update();
}

// No value removes the badge. An empty string still counts as a badge, so its gap stays in the
// width.
void QuelboUnderlineTabButton::setBadge(const std::optional<QString> &badge)
{
    badge_ = badge;
    // The badge changes the width, so the layout has to ask for the size hint again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}


QSize QuelboUnderlineTabButton::sizeHint() const
{
    qreal width = QFontMetricsF(titleFont()).horizontalAdvance(text());
    if (badge_)
        width += kGap + QFontMetricsF(badgeFont()).horizontalAdvance(*badge_);
    // Rounded up so that no fraction of the text is lost: a title 40.3 wide without a badge gives
    // 44.3 with both paddings, hence 45.
    return {int(std::ceil(width + 2 * kPadding)), 28};
}


void QuelboUnderlineTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Drawn before the text, which would otherwise be covered.
    if (hovering())
        QuelboChromePainting::fillRounded(painter, bounds, QuelboRadius::control, ink().colour(QuelboColourRole::hover));
    const QFont title = titleFont();
    const qreal titleWidth = QFontMetricsF(title).horizontalAdvance(text());
    painter.setFont(title);
    painter.setPen(isSelected() ? ink().colour(QuelboColourRole::text) : ink().colour(QuelboColourRole::muted));
    painter.drawText(QRectF(kPadding, 0, titleWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (badge_) {
        painter.setFont(badgeFont());
        painter.setPen(ink().colour(QuelboColourRole::faint));
        // Starts where the title ends plus the gap: a title 40 wide puts the badge at 2 + 40 + 5 =
        // 47. The rectangle reaches past the tab's right edge, where the widget clips it.
        painter.drawText(QRectF(kPadding + titleWidth + kGap, 0, bounds.width(), bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         *badge_);
    }
    if (isSelected())
        painter.fillRect(QRectF(0, bounds.height() - 2, bounds.width(), 2), ink().colour(QuelboColourRole::highlight));
}
