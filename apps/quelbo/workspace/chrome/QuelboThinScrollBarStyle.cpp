/*
 * Replaces the look and geometry of scroll bars over the Fusion style: a thin bar without arrows,
 * of which only a rounded handle is painted. One calculation places the handle, and drawing goes
 * through the same rectangles that the scroll bar uses for hit testing, so what is seen is what
 * can be grabbed. The colours live in the style object, and apply() gives each bar an instance of
 * its own to hold them. Requests that do not concern a scroll bar go to the base style.
 */
#include "QuelboThinScrollBarStyle.h"

#include "QuelboBoxLook.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {
// The bar's thickness and its handle's least length.
constexpr int kThickness = QuelboSpacing::small + QuelboLine::hairline;
constexpr int kHandleMinimum = QuelboControlSize::iconButton;
} // namespace

QuelboThinScrollBarStyle::QuelboThinScrollBarStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

// For a track of 200, values 0 to 300 and a page of 100, the handle is 100 * 200 / 400 = 50 long.
// At position 150 it has gone half of the remaining 150, so the span is {75, 50}.
QuelboThinScrollBarStyle::Span QuelboThinScrollBarStyle::handleSpan(int track, int minimum, int maximum, int pageStep, int position,
                                                                    int minimumLength, bool upsideDown)
{
    if (track <= 0)
        return {0, 0};
    // With nothing to scroll the handle fills the track and starts at 0.
    int length = track;
    if (maximum > minimum) {
        // Worked in 64 bits, since the width of an int range and the product below can both exceed
        // an int.
        const qint64 range = qint64(maximum) - minimum;
        length = int(qint64(pageStep) * track / (range + pageStep));
        // Raised to the least length first, then cut to the track: a least length of 24 on a track
        // of 10 gives 10.
        length = std::clamp(std::max(length, minimumLength), 0, track);
    }
    return {QStyle::sliderPositionFromValue(minimum, maximum, position, track - length, upsideDown), length};
}

// Trims both ends of the bar and a strip along one side, the right of a vertical bar or the bottom
// of a horizontal one.
QRect QuelboThinScrollBarStyle::track(const QRect &bar, Qt::Orientation orientation)
{
    const int end = QuelboSpacing::tight;
    const int edge = QuelboSpacing::hairline;
    return orientation == Qt::Vertical ? bar.adjusted(0, end, -edge, -end) : bar.adjusted(end, 0, -end, -edge);
}

void QuelboThinScrollBarStyle::apply(QScrollBar *bar, const QColor &handle, const QColor &hoveredHandle)
{
    // A bar that already has this style keeps it and just takes the new colours, so apply() can be
    // called again at each theme change.
    auto *style = qobject_cast<QuelboThinScrollBarStyle *>(bar->style());
    if (!style) {
        style = new QuelboThinScrollBarStyle;
        // QWidget::setStyle takes no ownership; as a child of the bar, the style is freed with it.
        style->setParent(bar);
        bar->setStyle(style);
        // The handle brightens as the pointer comes onto it.
        bar->setAttribute(Qt::WA_Hover);
    }
    style->handle_ = handle;
    style->hoveredHandle_ = hoveredHandle;
    bar->update();
}

int QuelboThinScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kThickness;
    case PM_ScrollBarSliderMin:
        return kHandleMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize QuelboThinScrollBarStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                                 const QWidget *widget) const
{
    // The cast gives null for a missing option or one of another type, and the base style then
    // answers.
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (type != CT_ScrollBar || !bar)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    // Two thicknesses and the least handle along the bar, and a little for
    // the track's ends, so the views' least sizes stay what they were.
    const int length = 2 * kThickness + kHandleMinimum + QuelboSpacing::tight;
    return bar->orientation == Qt::Vertical ? QSize(kThickness, length) : QSize(length, kThickness);
}

QRect QuelboThinScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                               const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const bool vertical = bar->orientation == Qt::Vertical;
    const QRect groove = track(bar->rect, bar->orientation);
    // sliderPosition follows a drag even when the bar has tracking off and its value stays behind
    // until the release.
    const Span span = handleSpan(vertical ? groove.height() : groove.width(), bar->minimum, bar->maximum, bar->pageStep, bar->sliderPosition,
                                 kHandleMinimum, bar->upsideDown);
    const QRect handle = vertical ? QRect(groove.left(), groove.top() + span.start, groove.width(), span.length)
                                  : QRect(groove.left() + span.start, groove.top(), span.length, groove.height());
    switch (sub) {
    case SC_ScrollBarSlider:
        return handle;
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSubPage:
        // A QRect built from two points includes both, hence the 1 taken off here and added below:
        // with a groove from 0 to 199 and a handle from 75 to 124, the pages are 0 to 74 and 125
        // to 199, with no gap or overlap.
        return vertical ? QRect(groove.topLeft(), QPoint(groove.right(), handle.top() - 1))
                        : QRect(groove.topLeft(), QPoint(handle.left() - 1, groove.bottom()));
    case SC_ScrollBarAddPage:
        return vertical ? QRect(QPoint(groove.left(), handle.bottom() + 1), groove.bottomRight())
                        : QRect(QPoint(handle.right() + 1, groove.top()), groove.bottomRight());
    default:
        // No arrows, nor first and last buttons.
        return {};
    }
}

void QuelboThinScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                                  const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Being over the bar is not enough: on the groove beside the handle the resting colour stays.
    const bool hovered = (bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider);
    QuelboBoxLook look;
    look.fill = hovered ? hoveredHandle_ : handle_;
    look.radius = QuelboRadius::narrow;
    look.paint(*painter, subControlRect(control, option, SC_ScrollBarSlider, widget));
}
