#include "QuelboProjectHealthOverviewView.h"

#include <QVBoxLayout>

QuelboProjectHealthOverviewView::QuelboProjectHealthOverviewView(QWidget *parent)
    : QuelboProjectOverviewSection(QStringLiteral("Project Health"), parent)
    , rows_(new QuelboProjectOverviewRows(this))
{
    contentLayout()->addWidget(rows_);
    setSnapshot(std::nullopt);
}

void QuelboProjectHealthOverviewView::setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    rows_->setRows(QuelboProjectOverviewContent::healthRows(snapshot));
}
