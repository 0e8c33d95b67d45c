/*
 * Holds an optional look per state and picks one at paint time from the button's live flags. Room
 * depends on the normal look alone: its outline plus the padding become the contents margins, and
 * the size hint adds the same sum around the content, so the label is drawn in the room it was
 * measured for. The other looks change only the painting.
 */
#include "QuelboFilledButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {
// The room a push button's label leaves between its icon and its text.
constexpr int kIconSpacing = QuelboSpacing::narrow;

// The enum's values, 0 to 4, are the slots in both the array of looks and the array of flags, so a
// new state needs both arrays longer.
int index(QuelboButtonState state) { return int(state); }
} // namespace

QuelboFilledButton::QuelboFilledButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    // Repainted as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
}

void QuelboFilledButton::setLook(QuelboButtonState state, const QuelboButtonLook &look)
{
    looks_[index(state)] = look;
    if (state == QuelboButtonState::normal)
        keepRoom();
    update();
}

void QuelboFilledButton::setFocusOutline(const QColor &colour, int width)
{
    focusOutline_ = std::pair(colour, width);
    update();
}

void QuelboFilledButton::setPadding(const QMargins &padding)
{
    padding_ = padding;
    keepRoom();
    update();
}

void QuelboFilledButton::setMinimumContentHeight(int height)
{
    minimumContentHeight_ = height;
    // The minimum enters the size hint but not the margins, so the layout is told and the margins
    // stay.
    updateGeometry();
}

void QuelboFilledButton::keepRoom()
{
    // Until a normal look is set, a default one with no outline stands in and the padding alone
    // makes the room.
    const QuelboButtonLook normal = looks_[index(QuelboButtonState::normal)].value_or(QuelboButtonLook{});
    setContentsMargins(normal.box.contentMargins(padding_));
    updateGeometry();
}

QuelboButtonState QuelboFilledButton::shownState(const Flags &flags, const std::array<bool, 5> &hasLook)
{
    using S = QuelboButtonState;
    // The order is the priority. A button both pressed and hovered that has looks for normal and
    // hover alone skips pressed and shows hover.
    const std::pair<bool, S> candidates[] = {
        {!flags.enabled, S::disabled}, {flags.pressed, S::pressed}, {flags.checked, S::checked}, {flags.hovered, S::hover}};
    for (const auto &[in, state] : candidates)
        if (in && hasLook[index(state)])
            return state;
    return S::normal;
}

QuelboButtonLook QuelboFilledButton::shownLook() const
{
    std::array<bool, 5> has{};
    for (size_t i = 0; i < looks_.size(); ++i)
        has[i] = looks_[i].has_value();
    // Hover counts only while enabled, so a disabled button without a disabled look does not light
    // up under the pointer.
    const Flags flags{isEnabled(), isDown(), isChecked(), isEnabled() && underMouse()};
    QuelboButtonLook look = looks_[index(shownState(flags, has))].value_or(QuelboButtonLook{});
    const QuelboButtonLook normal = looks_[index(QuelboButtonState::normal)].value_or(QuelboButtonLook{});
    // A look may leave its text colour unset and take the normal one.
    if (!look.text.isValid())
        look.text = normal.text;
    // The focus outline replaces the border alone; the fill, radius and text stay those of the
    // state.
    if (focusOutline_ && hasFocus()) {
        look.box.border = focusOutline_->first;
        look.box.borderWidth = focusOutline_->second;
    }
    return look;
}

QSize QuelboFilledButton::sizeAround(QSize content, const QMargins &padding, int borderWidth, int minimumContentHeight)
{
    content.setHeight(std::max(content.height(), minimumContentHeight));
    return content.grownBy(padding + QMargins(borderWidth, borderWidth, borderWidth, borderWidth));
}

QSize QuelboFilledButton::contentSize() const
{
    // As a push button measures its label: the icon and its spacing, then
    // the text with its shortcut letter.
    int width = 0;
    int height = 0;
    if (!icon().isNull()) {
        width += iconSize().width() + kIconSpacing;
        height = iconSize().height();
    }
    const bool empty = text().isEmpty();
    // With neither icon nor text the placeholder is measured, so the button still gets a size.
    // With an icon alone it is left out, and the icon and its spacing set the width.
    const QSize line = fontMetrics().size(Qt::TextShowMnemonic, empty ? QStringLiteral("XXXX") : text());
    if (!empty || width == 0)
        width += line.width();
    if (!empty || height == 0)
        height = std::max(height, line.height());
    return {width, height};
}

QSize QuelboFilledButton::sizeHint() const
{
    const QuelboButtonLook normal = looks_[index(QuelboButtonState::normal)].value_or(QuelboButtonLook{});
    return sizeAround(contentSize(), padding_, normal.box.borderWidth, minimumContentHeight_);
}

QSize QuelboFilledButton::minimumSizeHint() const { return sizeHint(); }

void QuelboFilledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QuelboButtonLook look = shownLook();
    look.box.paint(painter, rect());
    // The label keeps the normal look's room, so a thicker outline while
    // focused never moves it.
    QStyleOptionButton option;
    // Fills the option from the button first; the lines below then override parts of it.
    initStyleOption(&option);
    option.rect = contentsRect();
    // The look already shows focus, press and check. Left in, these flags could make the style
    // shift or restyle the label, and the menu flag could make it set room aside for an arrow.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_Sunken | QStyle::State_On);
    option.features &= ~QStyleOptionButton::HasMenu;
    // Set in each group, so the look's colour shows whichever group the style picks.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option.palette.setColor(group, QPalette::ButtonText, look.text);
    style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, this);
}
