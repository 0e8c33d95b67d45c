/*
 * Lays out the connected state as one scrolling page: banner, card row and resource columns. The
 * widgets are created once and later calls only change their contents, so the owner adds its cards
 * first and then passes errors and lists on each refresh. Both rows are box layouts whose
 * direction arrange() switches between side by side and stacked, after a card is added and on each
 * resize.
 */
#include "QuelboCloudConnectedContent.h"

#include "QuelboCloudResourceColumn.h"
#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include <QBoxLayout>
#include <QVBoxLayout>

QuelboCloudConnectedContent::QuelboCloudConnectedContent(QuelboCloudController &cloud, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    column->setSpacing(QuelboSpacing::wide);
    banner_ = new QuelboCloudErrorBanner(ink, inner);
    banner_->hide();
    column->addWidget(banner_);
    cardRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    cardRow_->setSpacing(QuelboSpacing::medium);
    column->addLayout(cardRow_);
    columnRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    columnRow_->setSpacing(QuelboSpacing::medium);
    for (int i = 0; i < 3; ++i) {
        auto *resources = new QuelboCloudResourceColumn(&cloud, ink, inner);
        columns_.append(resources);
        // Aligned to the top, a column keeps its own height instead of being stretched to match
        // the tallest one.
        columnRow_->addWidget(resources, 1, Qt::AlignTop);
    }
    column->addLayout(columnRow_);
    column->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QuelboThemedScrollView(Qt::Vertical, inner, this);
    scroll_->setWidgetResizable(true);
    outer->addWidget(scroll_);
}

void QuelboCloudConnectedContent::addCard(QuelboCloudSummaryCard *card)
{
    cards_.append(card);
    cardRow_->addWidget(card, 1);
    // The number of cards counts in the choice of direction, so one more card can turn the row at
    // an unchanged width.
    arrange();
}

bool QuelboCloudConnectedContent::cardsSideBySide() const { return cardRow_->direction() == QBoxLayout::LeftToRight; }
bool QuelboCloudConnectedContent::columnsSideBySide() const { return columnRow_->direction() == QBoxLayout::LeftToRight; }

void QuelboCloudConnectedContent::arrange()
{
    // Each row is judged by its own count: with two cards and three columns, the same width may
    // stack the columns and leave the cards side by side.
    const auto direction = [this](int count) {
        return QuelboCloudSurfaceContent::itemsSideBySide(width(), count) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    };
    // The direction is set only when it differs, so a resize that changes nothing does not
    // invalidate the layout.
    if (cardRow_->direction() != direction(cards_.size()))
        cardRow_->setDirection(direction(cards_.size()));
    if (columnRow_->direction() != direction(columns_.size()))
        columnRow_->setDirection(direction(columns_.size()));
}

void QuelboCloudConnectedContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void QuelboCloudConnectedContent::setError(const std::optional<QString> &error)
{
    banner_->setVisible(error.has_value());
    banner_->setText(error.value_or(QString()));
}

void QuelboCloudConnectedContent::setLists(const QList<QuelboCloudSurfaceContent::ResourceList> &lists)
{
    // Lists go to columns by position. Two lists fill columns 0 and 1 and leave column 2 as it
    // was; a fourth list would be ignored.
    for (int i = 0; i < columns_.size() && i < lists.size(); ++i)
        columns_[i]->setList(lists[i]);
}
