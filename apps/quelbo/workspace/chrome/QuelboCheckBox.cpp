/*
 * Replaces the painting, size and hit area of QCheckBox, while the base class keeps the check
 * state and the toggling. Measuring and painting use the same box side and spacing, so a text
 * given its hinted width fits beside the box.
 */
#include "QuelboCheckBox.h"

#include "QuelboBoxLook.h"
#include "QuelboChromePainting.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {
// A glyph's room inside the box's rule.
constexpr int kBoxSide = QuelboControlSize::captionGlyph + 2 * QuelboLine::hairline;
constexpr int kSpacing = QuelboSpacing::small;
// The height the text takes beyond its line, as the style gives a check box.
constexpr int kTextRoom = QuelboSpacing::narrow;
} // namespace

QuelboCheckBox::Layout QuelboCheckBox::layout(const QRect &bounds, int boxSide, int spacing)
{
    // Integer division leaves an odd spare pixel below the box: height 21 and side 16 give 2 above
    // and 3 below.
    const QRect box(bounds.left(), bounds.top() + (bounds.height() - boxSide) / 2, boxSide, boxSide);
    return {box, bounds.adjusted(boxSide + spacing, 0, 0, 0)};
}

QuelboCheckBox::QuelboCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {}

void QuelboCheckBox::setColours(const Colours &colours)
{
    colours_ = colours;
    update();
}

QSize QuelboCheckBox::sizeHint() const
{
    const QSize line = fontMetrics().size(Qt::TextShowMnemonic, text());
    return {kBoxSide + (text().isEmpty() ? 0 : kSpacing) + line.width(), std::max(kBoxSide, line.height() + kTextRoom)};
}

QSize QuelboCheckBox::minimumSizeHint() const { return sizeHint(); }

// A click anywhere in the widget counts, also in the gap and beyond the end of the text.
bool QuelboCheckBox::hitButton(const QPoint &position) const { return rect().contains(position); }

void QuelboCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Layout places = layout(rect(), kBoxSide, kSpacing);
    const bool enabled = isEnabled();
    // A partially checked box is drawn as a checked one.
    const bool checked = checkState() != Qt::Unchecked;
    QuelboBoxLook box;
    box.radius = QuelboRadius::narrow;
    box.borderWidth = QuelboLine::hairline;
    if (checked) {
        box.fill = enabled ? colours_.checked : colours_.disabledRule;
        box.border = box.fill;
    } else {
        box.fill = colours_.box;
        box.border = enabled ? colours_.rule : colours_.disabledRule;
    }
    box.paint(painter, places.box);
    if (checked) {
        // Taking off the outline leaves a square of exactly the glyph's side, since the box side
        // was built as that plus two hairlines.
        const QRect mark = places.box.marginsRemoved(box.contentMargins({}));
        QuelboChromePainting::drawSymbol(painter, this, mark, QStringLiteral("checkmark"), colours_.mark, mark.height());
    }
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, enabled ? colours_.text : colours_.disabledText);
    // Passed as enabled so that the style adds no greying of its own; the disabled tone is already
    // in the palette.
    style()->drawItemText(&painter, places.text, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextShowMnemonic, colours, true, text(),
                          QPalette::WindowText);
}
