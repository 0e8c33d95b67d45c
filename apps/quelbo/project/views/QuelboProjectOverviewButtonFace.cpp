/*
 * Creates and updates small push buttons whose icons are drawn from a symbol name. apply() stores
 * that name as a dynamic property on the button and repaintIcon() reads it back, so a palette
 * change can redraw the icon without the face that set it.
 */
#include "QuelboProjectOverviewButtonFace.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QPushButton>
#include <QVariant>

namespace QuelboProjectOverviewButtonFace {

namespace {
const char *symbolProperty = "quelboOverviewSymbol";
}

QPushButton *make(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFont(QuelboStyle::font(QuelboTextSize::body));
    button->setAutoDefault(false);
    button->setIconSize(QSize(13, 13));
    return button;
}

void apply(QPushButton *button, const QuelboProjectOverviewButton &face)
{
    button->setText(face.title);
    button->setToolTip(face.help.value_or(QString()));
    button->setEnabled(face.enabled);
    // An unchanged symbol keeps its icon and costs no drawing. A new one is stored first, because
    // repaintIcon() reads the property.
    if (button->property(symbolProperty).toString() != face.symbol) {
        button->setProperty(symbolProperty, face.symbol);
        repaintIcon(button);
    }
}

void repaintIcon(QPushButton *button)
{
    const QString symbol = button->property(symbolProperty).toString();
    // make() sets no symbol, so a repaint before the first apply() ends here.
    if (symbol.isEmpty())
        return;
    // Each state gets a pixmap in its own colour, so enabling or disabling the button needs no
    // redraw.
    QIcon icon;
    icon.addPixmap(QuelboIcons::pixmap(symbol, button->palette().color(QPalette::Active, QPalette::ButtonText), 13,
                                       button->devicePixelRatioF()),
                   QIcon::Normal);
    icon.addPixmap(QuelboIcons::pixmap(symbol, button->palette().color(QPalette::Disabled, QPalette::ButtonText), 13,
                                       button->devicePixelRatioF()),
                   QIcon::Disabled);
    button->setIcon(icon);
}

} // namespace QuelboProjectOverviewButtonFace
