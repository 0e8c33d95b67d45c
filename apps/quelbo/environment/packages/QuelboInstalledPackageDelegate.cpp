/*
 * Paints rows of installed packages and answers tooltips for their update arrows. Painting, hit
 * testing and the tooltip take the trailing place from one function, so they agree on where the
 * arrow is. The turning arc is driven by painting itself: drawing an arc raises a flag and starts
 * the timer, and each tick clears the flag, advances the angle and asks for a repaint. A tick that
 * finds the flag down stops the timer.
 */
#include "QuelboInstalledPackageDelegate.h"

#include "QuelboPackageRowPainting.h"
#include "QuelboPackagesSurfaceContent.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/environment/packages/model/QuelboInstalledPackagesModel.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using namespace QuelboPackageRowPainting;

QuelboInstalledPackageDelegate::QuelboInstalledPackageDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , view_(view)
    , ink_(QuelboChromeColors::current(view))
{
    // A tick every 80 ms with 30 degrees each makes a full turn in 12 ticks, or 960 ms. The angle
    // wraps from 330 to 0.
    turning_.setInterval(80);
    connect(&turning_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        // A tick on which no arc was drawn (the row went, or scrolled away) ends the turning.
        if (!std::exchange(turnedOne_, false))
            turning_.stop();
        // Repaints the whole viewport; rows that still show an arc raise turnedOne_ again while
        // painting, which keeps the timer going.
        view_->viewport()->update();
    });
}

// Measures from the right end of the padded row shape: if that content ends at 290, the place
// spans 272 to 290 at the row's full height. toAlignedRect rounds outward, so fractional edges
// widen it to whole pixels.
QRect QuelboInstalledPackageDelegate::trailingRect(const QRect &row)
{
    const QRectF content = shape(QRectF(row)).adjusted(padding, 0, -padding, 0);
    return QRectF(content.right() - trailingWidth, row.top(), trailingWidth, row.height()).toAlignedRect();
}

// A row that is updating shows the arc in this place, so a point there is not on an arrow even
// though an update is available.
bool QuelboInstalledPackageDelegate::isOnUpdateArrow(const QModelIndex &index, const QRect &row, const QPoint &position)
{
    return index.data(QuelboInstalledPackagesModel::UpdateAvailableRole).toBool()
           && !index.data(QuelboInstalledPackagesModel::UpdatingRole).toBool() && trailingRect(row).contains(position);
}

QSize QuelboInstalledPackageDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void QuelboInstalledPackageDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast needs indexes that come straight from QuelboInstalledPackagesModel; a proxy model
    // set between it and the view would break it here and in helpEvent.
    const auto *model = static_cast<const QuelboInstalledPackagesModel *>(index.model());
    const QuelboInstalledPackageRow &row = model->rowAt(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovering = option.state & QStyle::State_MouseOver;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QRectF rect(option.rect);
    painter->save();
    const QRectF shaped = shape(rect);
    paintShape(*painter, shaped, ink_, selected, hovering, option.direction == Qt::RightToLeft);

    const QRectF content = shaped.adjusted(padding, 0, -padding, 0);
    const qreal column = QuelboPackagesSurfaceContent::versionColumnWidth;
    const qreal gap = QuelboPackagesSurfaceContent::versionColumnGap;
    // Columns are laid out from the right so that they line up across rows whatever the name's
    // length. With, say, content ending at 300, a spacing of 6, columns of 60 and a gap of 10, the
    // latest version starts at 300 - 18 - 6 - 60 = 216 and the installed one at 216 - 10 - 60 =
    // 146.
    const qreal latestLeft = content.right() - trailingWidth - spacing - column;
    const qreal installedLeft = latestLeft - gap - column;
    const qreal top = rect.top();
    const qreal height = rect.height();

    // Selection wins over hovering when a row is both.
    const QColor iconColour = selected ? ink_.colour(QuelboColourRole::highlight) : hovering ? ink_.colour(QuelboColourRole::muted) : ink_.colour(QuelboColourRole::faint);
    drawIcon(*painter, QuelboIcon("shippingbox"), iconColour, QRectF(content.left(), top, 12, height), 12, ratio);
    const qreal nameLeft = content.left() + 12 + spacing;
    // The name ends 12 short of the installed column; in a narrow row the width stops at 0 instead
    // of going negative.
    drawLine(*painter, QRectF(nameLeft, top, std::max<qreal>(installedLeft - 12 - nameLeft, 0), height), row.entry.name, sized(QuelboTextSize::body),
             ink_.colour(QuelboColourRole::text));

    // Stands in for a version that is not known.
    const QString dash = QStringLiteral("\u2014");
    const QFont versionFont = monospaced(QuelboTextSize::footnote);
    drawLine(*painter, QRectF(installedLeft, top, column, height), row.entry.installedVersion.value_or(dash), versionFont,
             row.entry.installedVersion ? ink_.colour(QuelboColourRole::text) : ink_.colour(QuelboColourRole::faint));
    drawLine(*painter, QRectF(latestLeft, top, column, height), row.entry.latestVersion.value_or(dash), versionFont,
             row.updateAvailable() ? ink_.colour(QuelboColourRole::highlight) : ink_.colour(QuelboColourRole::faint));

    const QRectF trailing(trailingRect(option.rect));
    switch (QuelboPackagesSurfaceContent::rowTrailing(row.entry, row.updating)) {
    case QuelboPackagesSurfaceContent::RowTrailing::spinner: {
        const QRectF frame(trailing.center().x() - 6, trailing.center().y() - 6, 12, 12);
        drawSpinner(*painter, frame, ink_.colour(QuelboColourRole::muted), angle_);
        // Set from a const method, hence mutable. The timer is started only when idle, because
        // start() on a running QTimer begins the interval again, and frequent repaints could keep
        // putting off the tick.
        turnedOne_ = true;
        if (!turning_.isActive())
            turning_.start();
        break;
    }
    case QuelboPackagesSurfaceContent::RowTrailing::upgradeButton:
        drawIcon(*painter, QuelboIcon("arrow.up.circle"), ink_.colour(QuelboColourRole::highlight), trailing, 11, ratio);
        break;
    // The room stays empty, since the columns above leave space for it in each row.
    case QuelboPackagesSurfaceContent::RowTrailing::nothing:
        break;
    }
    painter->restore();
}

bool QuelboInstalledPackageDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                               const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && isOnUpdateArrow(index, option.rect, event->pos())) {
        const auto *model = static_cast<const QuelboInstalledPackagesModel *>(index.model());
        // Qt hides the tip once the pointer leaves the rectangle given here, so it lasts only
        // while the pointer is on the arrow.
        QToolTip::showText(event->globalPos(), QuelboPackagesSurfaceContent::upgradeToolTip(model->rowAt(index.row()).entry), view->viewport(),
                           trailingRect(option.rect));
        return true;
    }
    // Away from the arrow an old tip is removed. A tooltip event is still reported as handled, and
    // the base class is not asked for a tip.
    QToolTip::hideText();
    return event->type() == QEvent::ToolTip;
}
