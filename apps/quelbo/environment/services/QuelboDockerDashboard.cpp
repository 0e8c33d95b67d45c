/*
 * Shows a centred symbol, a title and a grid of count tiles, and rearranges the grid as the width
 * changes. The constructor makes the tiles once without placing them; arrangeTiles() then puts
 * them in the grid, first at the end of the constructor and later from resize events. The counts
 * are fixed at construction, and shownCounts() reads them back from the labels.
 */
#include "QuelboDockerDashboard.h"

#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// Serves both the fit test and the real gap in the one-row layout, so the two cannot drift apart.
constexpr int kRowSpacing = 18;
} // namespace

QuelboDockerDashboard::QuelboDockerDashboard(const QList<QPair<QString, qsizetype>> &counts, const QuelboChromeColors &ink,
                                             QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(QuelboSpacing::wide);
    auto *icon = new QLabel(this);
    icon->setPixmap(QuelboIcons::pixmap(QStringLiteral("shippingbox.fill"), ink.colour(QuelboColourRole::accent), 28, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Docker Dashboard"), this);
    title->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold));
    QuelboChromePainting::setLabelColour(title, ink.colour(QuelboColourRole::text));
    column->addWidget(title, 0, Qt::AlignHCenter);

    tileArea_ = new QWidget(this);
    grid_ = new QGridLayout(tileArea_);
    grid_->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    for (const auto &[caption, count] : counts) {
        auto *tile = new QWidget(tileArea_);
        tile->setMinimumWidth(QuelboStyle::textWidth(tile, 9));
        auto *lines = new QVBoxLayout(tile);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(QuelboSpacing::tight);
        auto *number = new QLabel(QString::number(count), tile);
        number->setFont(QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold));
        QuelboChromePainting::setLabelColour(number, ink.colour(QuelboColourRole::text));
        auto *label = new QLabel(caption, tile);
        label->setFont(QuelboStyle::font(QuelboTextSize::caption));
        QuelboChromePainting::setLabelColour(label, ink.colour(QuelboColourRole::faint));
        lines->addWidget(number, 0, Qt::AlignHCenter);
        lines->addWidget(label, 0, Qt::AlignHCenter);
        tiles_.append(tile);
        countLabels_.append(number);
    }
    column->addWidget(tileArea_, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    // Fills the grid before any resize event arrives; the width is still provisional here, and a
    // later resize corrects the choice.
    arrangeTiles();
}

QStringList QuelboDockerDashboard::shownCounts() const
{
    QStringList counts;
    for (QLabel *label : countLabels_)
        counts.append(label->text());
    return counts;
}

void QuelboDockerDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeTiles();
}

void QuelboDockerDashboard::arrangeTiles()
{
    // Each tile counts as at least 58 wide in the fit test, even when its size hint is smaller.
    QList<qreal> widths;
    for (QWidget *tile : tiles_)
        widths.append(std::max(58, tile->sizeHint().width()));
    // The row needs the tiles, their spacing and the area's own padding.
    const bool oneRow = QuelboDockerRules::fitsInRow(width() - 24 - 24, widths, kRowSpacing);
    // `arranged_` lets the first call through: `oneRow_` starts true, so a first answer of one row
    // would otherwise look unchanged and leave the grid empty.
    if (arranged_ && oneRow == oneRow_)
        return;
    arranged_ = true;
    oneRow_ = oneRow;
    for (QWidget *tile : tiles_)
        grid_->removeWidget(tile);
    if (oneRow) {
        grid_->setHorizontalSpacing(kRowSpacing);
        grid_->setVerticalSpacing(0);
        for (int i = 0; i < tiles_.size(); ++i)
            grid_->addWidget(tiles_[i], 0, i, Qt::AlignHCenter);
        // Lifts the cap that the two-column layout sets, which would otherwise still limit the row
        // after the page widens.
        tileArea_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        grid_->setHorizontalSpacing(QuelboSpacing::wide);
        grid_->setVerticalSpacing(QuelboSpacing::medium);
        // Fills two tiles to a row: index 3 goes to row 1, column 1, and a fifth tile (index 4)
        // would open a third row.
        for (int i = 0; i < tiles_.size(); ++i)
            grid_->addWidget(tiles_[i], i / 2, i % 2, Qt::AlignHCenter);
        tileArea_->setMaximumWidth(QuelboExtent::medium);
    }
}
