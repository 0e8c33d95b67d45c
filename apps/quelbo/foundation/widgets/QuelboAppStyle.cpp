#include "QuelboAppStyle.h"

#include "QuelboStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

// The properties the setters leave on a widget for the rules below.
constexpr char bareProperty[] = "quelboBare";
constexpr char paddingProperty[] = "quelboPadding";
constexpr char underlineProperty[] = "quelboUnderlineOnHover";
constexpr char leadingProperty[] = "quelboLeading";
constexpr char noMenuIndicatorProperty[] = "quelboNoMenuIndicator";
constexpr char handleFillProperty[] = "quelboHandleFill";
constexpr char seeThroughProperty[] = "quelboSeeThrough";

bool asked(const QWidget *widget, const char *property) { return widget && widget->property(property).toBool(); }

// The room a button asked for beside its content; a bare button has none
// unless it asked.
std::optional<QSize> padding(const QWidget *widget)
{
    if (!widget)
        return std::nullopt;
    const QVariant room = widget->property(paddingProperty);
    if (room.isValid())
        return room.toSize();
    return asked(widget, bareProperty) ? std::optional<QSize>(QSize(0, 0)) : std::nullopt;
}

// Where a button that asked for its room draws its icon and text: inside
// that room and its frame.
QRect paddedContents(const QWidget *button, QSize room)
{
    const int frame = asked(button, bareProperty) ? 0 : QuelboLine::hairline;
    return button->rect().adjusted(room.width() + frame, room.height() + frame, -room.width() - frame, -room.height() - frame);
}

// Its size and layout follow the new look: a button measures itself again.
void restyled(QWidget *widget)
{
    QEvent change(QEvent::StyleChange);
    QCoreApplication::sendEvent(widget, &change);
    widget->updateGeometry();
    widget->update();
}

// A control that takes the keyboard and gets the ring around itself: the
// standard controls and the application's own (its class is one of ours),
// not the text and list views, which show a caret or a current row.
bool takesRing(const QWidget *widget)
{
    if (!widget || widget->focusPolicy() == Qt::NoFocus || qobject_cast<const QAbstractScrollArea *>(widget))
        return false;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QTabBar *>(widget)
           || QLatin1String(widget->metaObject()->className()).startsWith(QLatin1String("Quelbo"));
}

// Draws `option` without its focus state, for a widget whose focus the
// ring shows: Fusion's own outline would be a darker shade beside it. The
// copy keeps the option's own kind, which Fusion reads.
template <typename Draw>
void withoutFocus(const QStyleOption *option, Draw draw)
{
    const auto plain = [&](auto copy) {
        copy.state &= ~QStyle::State_HasFocus;
        draw(&copy);
    };
    if (const auto *o = qstyleoption_cast<const QStyleOptionButton *>(option))
        plain(*o);
    else if (const auto *o = qstyleoption_cast<const QStyleOptionFrame *>(option))
        plain(*o);
    else if (const auto *o = qstyleoption_cast<const QStyleOptionComboBox *>(option))
        plain(*o);
    else if (const auto *o = qstyleoption_cast<const QStyleOptionSpinBox *>(option))
        plain(*o);
    else if (const auto *o = qstyleoption_cast<const QStyleOptionSlider *>(option))
        plain(*o);
    else if (const auto *o = qstyleoption_cast<const QStyleOptionToolButton *>(option))
        plain(*o);
    else if (const auto *o = qstyleoption_cast<const QStyleOptionTab *>(option))
        plain(*o);
    else if (option->type == QStyleOption::SO_Default)
        plain(*option);
    else
        draw(option);
}

} // namespace

QuelboAppStyle::QuelboAppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int QuelboAppStyle::pushButtonTextMargin() { return QuelboSpacing::medium; }

void QuelboAppStyle::setBare(QAbstractButton *button)
{
    button->setProperty(bareProperty, true);
    restyled(button);
}

void QuelboAppStyle::setPadding(QAbstractButton *button, int across, int down)
{
    button->setProperty(paddingProperty, QSize(across, down));
    restyled(button);
}

void QuelboAppStyle::setUnderlineOnHover(QAbstractButton *button)
{
    button->setProperty(underlineProperty, true);
    button->setAttribute(Qt::WA_Hover);
    button->update();
}

void QuelboAppStyle::setLeading(QAbstractButton *button)
{
    button->setProperty(leadingProperty, true);
    button->update();
}

void QuelboAppStyle::hideMenuIndicator(QToolButton *button)
{
    button->setProperty(noMenuIndicatorProperty, true);
    button->update();
}

void QuelboAppStyle::setHandleFill(QSplitter *splitter, const QColor &colour)
{
    splitter->setProperty(handleFillProperty, colour);
    for (int i = 0; i < splitter->count(); ++i)
        splitter->handle(i)->update();
}

void QuelboAppStyle::setSeeThrough(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
    widget->setAutoFillBackground(false);
    widget->setProperty(seeThroughProperty, true);
    widget->updateGeometry();
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    if (!area)
        return;
    area->viewport()->setAutoFillBackground(false);
    // A scroll area fills the widget it is given with the window colour.
    if (auto *scroll = qobject_cast<QScrollArea *>(area); scroll && scroll->widget())
        scroll->widget()->setAutoFillBackground(false);
}

QSize QuelboAppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                       const QWidget *widget) const
{
    if (type == CT_PushButton || type == CT_ToolButton) {
        if (const std::optional<QSize> room = padding(widget)) {
            const int frame = asked(widget, bareProperty) ? 0 : QuelboLine::hairline;
            return contentsSize + 2 * (*room + QSize(frame, frame));
        }
    }
    // A see-through field has no frame to make room for: it is its text.
    if (type == CT_LineEdit && asked(widget, seeThroughProperty))
        return contentsSize;
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (type == CT_PushButton)
        size.setWidth(std::max(size.width(), contentsSize.width() + 2 * pushButtonTextMargin()));
    return size;
}

void QuelboAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    // A bare button's panel, whatever its state.
    if ((element == PE_PanelButtonTool || element == PE_PanelButtonCommand || element == PE_PanelButtonBevel
         || element == PE_FrameButtonTool || element == PE_FrameDefaultButton)
        && asked(widget, bareProperty))
        return;
    // The ring of the rule below shows the focus instead.
    if (element == PE_FrameFocusRect && widget && (qobject_cast<const QAbstractItemView *>(widget) || takesRing(widget)))
        return;
    if ((option->state & State_HasFocus) && takesRing(widget))
        withoutFocus(option, [&](const QStyleOption *o) { QProxyStyle::drawPrimitive(element, o, painter, widget); });
    else
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorRadioButton && element != PE_IndicatorCheckBox)
        return;
    if (option->palette.color(QPalette::Window).lightness() >= 128)
        return;
    QColor ring = option->palette.color(QPalette::WindowText);
    ring.setAlphaF(option->state & State_Enabled ? 0.45 : 0.22);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(ring, 1));
    if (element == PE_IndicatorRadioButton) {
        // The circle Fusion draws its outline on.
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QRect box = option->rect;
        const QPointF centre = QRectF(box).center();
        const qreal radius = (box.width() + (box.width() + 1) % 2) / 2.0 - 0.5;
        painter->drawEllipse(centre, radius, radius);
    } else {
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

void QuelboAppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == CE_PushButtonBevel && asked(widget, bareProperty))
        return;
    if (element == CE_Splitter && widget) {
        // A handle is drawn for its splitter, which Qt passes in its place.
        const QWidget *splitter = qobject_cast<const QSplitter *>(widget) ? widget : widget->parentWidget();
        const QVariant fill = splitter ? splitter->property(handleFillProperty) : QVariant();
        if (fill.isValid()) {
            painter->fillRect(option->rect, fill.value<QColor>());
            return;
        }
    }
    if (element == CE_PushButtonLabel && widget) {
        const std::optional<QSize> room = padding(widget);
        const bool underlined = (option->state & State_MouseOver) && asked(widget, underlineProperty);
        const bool leading = asked(widget, leadingProperty);
        if (room || underlined || leading) {
            if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                QStyleOptionButton label(*button);
                if (room)
                    label.rect = paddedContents(widget, *room);
                // Fusion centres the content: a box of the content's own width
                // at the leading edge puts it there.
                if (leading) {
                    const int content = widget->sizeHint().width() - (widget->width() - label.rect.width());
                    const QRect start(label.rect.left(), label.rect.top(), std::clamp(content, 0, label.rect.width()), label.rect.height());
                    label.rect = visualRect(button->direction, label.rect, start);
                }
                painter->save();
                if (underlined) {
                    QFont font = painter->font();
                    font.setUnderline(true);
                    painter->setFont(font);
                }
                QProxyStyle::drawControl(element, &label, painter, widget);
                painter->restore();
                return;
            }
        }
    }
    if ((option->state & State_HasFocus) && takesRing(widget))
        withoutFocus(option, [&](const QStyleOption *o) { QProxyStyle::drawControl(element, o, painter, widget); });
    else
        QProxyStyle::drawControl(element, option, painter, widget);
}

void QuelboAppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    if (control == CC_ToolButton && asked(widget, noMenuIndicatorProperty)) {
        if (const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option);
            tool && (tool->features & QStyleOptionToolButton::HasMenu)) {
            QStyleOptionToolButton plain(*tool);
            plain.features &= ~QStyleOptionToolButton::HasMenu;
            drawComplexControl(control, &plain, painter, widget);
            return;
        }
    }
    if ((option->state & State_HasFocus) && takesRing(widget))
        withoutFocus(option, [&](const QStyleOption *o) {
            QProxyStyle::drawComplexControl(control, static_cast<const QStyleOptionComplex *>(o), painter, widget);
        });
    else
        QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void QuelboAppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        view->viewport()->installEventFilter(this);
    else if (takesRing(widget))
        widget->installEventFilter(this);
}

void QuelboAppStyle::unpolish(QWidget *widget)
{
    // A list's viewport keeps the ring its list gave it: a style sheet above
    // the list restyles the viewport after the list.
    const auto *owner = widget->parentWidget() ? qobject_cast<QAbstractItemView *>(widget->parentWidget()) : nullptr;
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        view->viewport()->removeEventFilter(this);
    else if (!owner || owner->viewport() != widget)
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

std::optional<QRect> QuelboAppStyle::focusRing(const QWidget *painted)
{
    if (const auto *view = painted->parentWidget() ? qobject_cast<const QAbstractItemView *>(painted->parentWidget()) : nullptr) {
        if (view->viewport() != painted || !view->hasFocus() || !view->currentIndex().isValid())
            return std::nullopt;
        const QRect row = view->visualRect(view->currentIndex()).intersected(painted->rect());
        // A list's row spans the list: the ring does too.
        return row.isEmpty() ? std::nullopt : std::optional<QRect>(QRect(0, row.top(), painted->width(), row.height()));
    }
    // A field shows where typing goes whenever it has the keyboard; the other
    // controls once the keyboard has moved it, as Fusion shows them.
    if (takesRing(painted) && painted->hasFocus()
        && (qobject_cast<const QLineEdit *>(painted) || painted->window()->testAttribute(Qt::WA_KeyboardFocusChange)))
        return painted->rect();
    return std::nullopt;
}

bool QuelboAppStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || ringing_ || !watched->isWidgetType())
        return QProxyStyle::eventFilter(watched, event);
    auto *painted = static_cast<QWidget *>(watched);
    const std::optional<QRect> ring = focusRing(painted);
    if (!ring)
        return QProxyStyle::eventFilter(watched, event);
    // The widget paints first, then the ring goes over what it drew.
    ringing_ = true;
    QCoreApplication::sendEvent(painted, event);
    ringing_ = false;
    QPainter painter(painted);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QuelboStyle::colour(QuelboColourRole::accent, painted), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(*ring).adjusted(1, 1, -1, -1), QuelboRadius::narrow, QuelboRadius::narrow);
    // A line of the deepest background inside it: the ring still shows on a
    // fill of the accent itself (a default button, a selected row).
    painter.setPen(QPen(QuelboStyle::colour(QuelboColourRole::canvas, painted), 1));
    painter.drawRoundedRect(QRectF(*ring).adjusted(2.5, 2.5, -2.5, -2.5), QuelboRadius::tight, QuelboRadius::tight);
    return true;
}
