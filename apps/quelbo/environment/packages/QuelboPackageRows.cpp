/*
 * Draws the rows for installed packages and for search results as widgets that paint themselves.
 * Each row keeps copies of its data and colours, paints the shared background first and then
 * places its content inwards from both edges, so the name takes the width the versions leave over.
 * A left click released inside a row runs its select callback. The installed row can also hold a
 * child spinner or upgrade button, which resizeEvent places in the same strip that paintEvent
 * leaves free.
 */
#include "QuelboPackageRows.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboSelectionEdge.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
constexpr qreal kInset = 5;       // the row's shape sits this far in from the list's sides
constexpr qreal kPadding = 8;     // content padding inside the shape
constexpr qreal kSpacing = 5;
constexpr qreal kCornerRadius = 5;
const QString kDash = QStringLiteral("\u2014");

// Keeps the family and other traits of `base`, so names and summaries follow the widget's own font
// and only size and weight change.
QFont sized(const QFont &base, qreal points, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont monospaced(qreal points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    return font;
}

void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour)
{
    painter.setFont(font);
    painter.setPen(colour);
    // The width is cut to whole units, so text measured to a fraction needs a rectangle slightly
    // wider than itself to avoid being elided.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, int(rect.width()));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void drawIcon(QPainter &painter, const QString &symbol, const QColor &colour, const QRectF &frame, int points, qreal ratio)
{
    const QPixmap pixmap = QuelboIcons::pixmap(symbol, colour, points, ratio);
    // Target is in logical units and the source rectangle covers the whole pixmap, so one rendered
    // for a dense screen is scaled to `points` and not drawn larger.
    const QRectF target(frame.center().x() - points / 2.0, frame.center().y() - points / 2.0, points, points);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

// The background and selection edge both rows share.
void paintShape(QPainter &painter, const QRectF &shape, const QuelboChromeColors &ink, bool selected, bool hovering,
                bool rightToLeft)
{
    QPainterPath path;
    path.addRoundedRect(shape, kCornerRadius, kCornerRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    // Selected is tested before hovering, so the two fills never stack and a selected row looks
    // the same under the pointer.
    if (selected)
        painter.fillPath(path, QuelboChromeColors::withOpacity(ink.palette.gold, 0.17));
    else if (hovering)
        painter.fillPath(path, ink.hoverFill());
    if (selected)
        QuelboSelectionEdge::paint(painter, shape, ink.palette.gold, 2, kCornerRadius, rightToLeft);
}
} // namespace

// rowTrailing picks what stands at the right end, and at most one control is made for it. The
// selected and updating flags are read as they are at construction. Either callback may be empty.
QuelboPackageRow::QuelboPackageRow(const QuelboPackageEntry &entry, const QuelboChromeColors &ink, bool selected, bool isUpdating,
                                   std::function<void()> select, std::function<void()> upgrade, QWidget *parent)
    : QWidget(parent)
    , entry_(entry)
    , ink_(ink)
    , selected_(selected)
    , select_(std::move(select))
{
    setFixedHeight(rowHeight);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(entry.name);
    switch (QuelboPackagesSurfaceContent::rowTrailing(entry, isUpdating)) {
    case QuelboPackagesSurfaceContent::RowTrailing::spinner:
        spinner_ = new QuelboSpinner(12, this);
        break;
    case QuelboPackagesSurfaceContent::RowTrailing::upgradeButton:
        upgradeButton_ = new QToolButton(this);
        upgradeButton_->setAutoRaise(true);
        upgradeButton_->setCursor(Qt::PointingHandCursor);
        upgradeButton_->setIcon(QIcon(QuelboIcons::pixmap(QuelboIcon("arrow.up.circle"), ink.palette.gold, 11, devicePixelRatioF())));
        upgradeButton_->setIconSize(QSize(11, 11));
        upgradeButton_->setToolTip(QuelboPackagesSurfaceContent::upgradeToolTip(entry));
        upgradeButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
        // The button takes its own mouse events, so a click on it upgrades without also selecting
        // the row.
        connect(upgradeButton_, &QToolButton::clicked, this, [upgrade = std::move(upgrade)] {
            if (upgrade)
                upgrade();
        });
        break;
    case QuelboPackagesSurfaceContent::RowTrailing::nothing:
        break;
    }
}

QRectF QuelboPackageRow::shape() const { return QRectF(rect()).adjusted(kInset, 0, -kInset, 0); }

// The strip at the right end of the content. In a row 300 wide the shape runs from 5 to 295 and
// the content from 13 to 287, so the strip ends at 287. toAlignedRect rounds outwards to whole
// pixels.
QRect QuelboPackageRow::trailingRect() const
{
    const QRectF content = shape().adjusted(kPadding, 0, -kPadding, 0);
    return QRectF(content.right() - trailingWidth, 0, trailingWidth, height()).toAlignedRect();
}

// No layout manages the trailing control, so it is placed by hand whenever the size changes. The
// spinner keeps its size and is centred; the button fills the strip, which makes all of it
// clickable.
void QuelboPackageRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect trailing = trailingRect();
    if (spinner_)
        spinner_->move(trailing.center().x() - spinner_->width() / 2, trailing.center().y() - spinner_->height() / 2);
    if (upgradeButton_)
        upgradeButton_->setGeometry(trailing);
}

void QuelboPackageRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF shaped = shape();
    paintShape(painter, shaped, ink_, selected_, hovering_, layoutDirection() == Qt::RightToLeft);

    const QRectF content = shaped.adjusted(kPadding, 0, -kPadding, 0);
    const qreal column = QuelboPackagesSurfaceContent::versionColumnWidth;
    const qreal gap = QuelboPackagesSurfaceContent::versionColumnGap;
    // Columns are measured back from the right edge, and the trailing strip is set aside even when
    // empty, so versions line up between rows of equal width. With content ending at 287, a strip
    // of 16 and columns of 60 with a gap of 8, the latest version starts at 206 and the installed
    // one at 138.
    const qreal latestLeft = content.right() - trailingWidth - kSpacing - column;
    const qreal installedLeft = latestLeft - gap - column;

    const QColor iconColour = selected_ ? ink_.palette.gold : hovering_ ? ink_.secondaryText() : ink_.tertiaryText();
    drawIcon(painter, QuelboIcon("shippingbox"), iconColour, QRectF(content.left(), 0, 12, height()), 12, devicePixelRatioF());
    const qreal nameLeft = content.left() + 12 + kSpacing;
    // The name ends 12 before the installed column. In a very narrow row that width would be
    // negative, so it is held at 0.
    drawLine(painter, QRectF(nameLeft, 0, std::max<qreal>(installedLeft - 12 - nameLeft, 0), height()), entry_.name,
             sized(font(), 11.5), ink_.primaryText());

    const QFont versionFont = monospaced(10.5);
    // A version that is not known shows as a dash in the faint colour.
    drawLine(painter, QRectF(installedLeft, 0, column, height()), entry_.installedVersion.value_or(kDash), versionFont,
             entry_.installedVersion ? ink_.primaryText() : ink_.tertiaryText());
    const bool newer = QuelboPackagesSurfaceContent::updateAvailable(entry_);
    drawLine(painter, QRectF(latestLeft, 0, column, height()), entry_.latestVersion.value_or(kDash), versionFont,
             newer ? ink_.palette.gold : ink_.tertiaryText());
}

// Acting on release and only inside the row lets the user cancel a click by dragging off it.
void QuelboPackageRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && select_)
        select_();
    QWidget::mouseReleaseEvent(event);
}

// paintEvent reads the flag for both the fill and the icon colour, so a repaint has to be
// requested with each change.
void QuelboPackageRow::enterEvent(QEnterEvent *event)
{
    hovering_ = true;
    update();
    QWidget::enterEvent(event);
}

void QuelboPackageRow::leaveEvent(QEvent *event)
{
    hovering_ = false;
    update();
    QWidget::leaveEvent(event);
}

QuelboPackageSearchRow::QuelboPackageSearchRow(const QuelboHelperWire::PythonPackageSearchResult &result, const QuelboChromeColors &ink,
                                               bool selected, std::function<void()> select, QWidget *parent)
    : QWidget(parent)
    , result_(result)
    , ink_(ink)
    , selected_(selected)
    , select_(std::move(select))
{
    // The height depends on the result, and paintEvent centres one or two lines of text within it.
    setFixedHeight(QuelboPackagesSurfaceContent::searchRowHeight(result));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(result.name);
}

void QuelboPackageSearchRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF shaped = QRectF(rect()).adjusted(kInset, 0, -kInset, 0);
    // Hovering is passed as false, so a search row has only the plain and the selected look.
    paintShape(painter, shaped, ink_, selected_, false, layoutDirection() == Qt::RightToLeft);

    const QRectF content = shaped.adjusted(kPadding, 0, -kPadding, 0);
    drawIcon(painter, QuelboIcon("shippingbox.fill"), ink_.palette.gold, QRectF(content.left(), 0, 12, height()), 12,
             devicePixelRatioF());
    const QFont versionFont = monospaced(10.5);
    // The version is measured first because it is shown in full; name and summary share what
    // remains to its left.
    const qreal versionWidth = QFontMetricsF(versionFont).horizontalAdvance(result_.latestVersion);
    const qreal versionLeft = content.right() - versionWidth;
    // The extra unit makes up for the whole-number cut in drawLine: a width of 31.6 would become
    // 31 and elide the version, while 32.6 becomes 32.
    drawLine(painter, QRectF(versionLeft, 0, versionWidth + 1, height()), result_.latestVersion, versionFont, ink_.secondaryText());

    const qreal textLeft = content.left() + 12 + 7;
    const qreal textWidth = std::max<qreal>(versionLeft - 8 - textLeft, 0);
    const QFont nameFont = sized(font(), 11.5, QFont::Medium);
    if (result_.summary.isEmpty()) {
        drawLine(painter, QRectF(textLeft, 0, textWidth, height()), result_.name, nameFont, ink_.primaryText());
        return;
    }
    const QFont summaryFont = sized(font(), 10.5);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal summaryHeight = QFontMetricsF(summaryFont).height();
    // Centres name, a gap of 1 and summary as one block. At a height of 40 with lines of 15 and
    // 13, the top is (40 - 15 - 1 - 13) / 2 = 5.5 and the summary starts at 21.5.
    const qreal top = (height() - nameHeight - 1 - summaryHeight) / 2;
    drawLine(painter, QRectF(textLeft, top, textWidth, nameHeight), result_.name, nameFont, ink_.primaryText());
    drawLine(painter, QRectF(textLeft, top + nameHeight + 1, textWidth, summaryHeight), result_.summary, summaryFont,
             ink_.tertiaryText());
}

void QuelboPackageSearchRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && select_)
        select_();
    QWidget::mouseReleaseEvent(event);
}
