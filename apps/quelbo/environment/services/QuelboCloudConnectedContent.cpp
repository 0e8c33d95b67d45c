#include "QuelboCloudConnectedContent.h"

#include "QuelboCloudResourceColumn.h"
#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QuelboCloudConnectedContent::QuelboCloudConnectedContent(QuelboCloudController &cloud, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    banner_ = new QuelboCloudErrorBanner(inner);
    banner_->hide();
    column->addWidget(banner_);
    cardRow_ = new QHBoxLayout;
    cardRow_->setSpacing(10);
    column->addLayout(cardRow_);
    auto *columnRow = new QHBoxLayout;
    columnRow->setSpacing(10);
    for (int i = 0; i < 3; ++i) {
        auto *resources = new QuelboCloudResourceColumn(&cloud, ink, inner);
        columns_.append(resources);
        columnRow->addWidget(resources, 1, Qt::AlignTop);
    }
    column->addLayout(columnRow);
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
    cardRow_->addWidget(card, 1, Qt::AlignVCenter);
}

void QuelboCloudConnectedContent::setError(const std::optional<QString> &error)
{
    banner_->setVisible(error.has_value());
    banner_->setText(error.value_or(QString()));
}

void QuelboCloudConnectedContent::setLists(const QList<QuelboCloudSurfaceContent::ResourceList> &lists)
{
    for (int i = 0; i < columns_.size() && i < lists.size(); ++i)
        columns_[i]->setList(lists[i]);
}
