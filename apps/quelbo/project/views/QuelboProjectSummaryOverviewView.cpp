/*
 * Keeps one rows widget whose content setSnapshot() replaces as a whole; the constructor already
 * calls it with no snapshot, so the no-project rows are set from the start.
 */
#include "QuelboProjectSummaryOverviewView.h"

#include <QVBoxLayout>

QuelboProjectSummaryOverviewView::QuelboProjectSummaryOverviewView(QWidget *parent)
    : QuelboProjectOverviewSection(QStringLiteral("Project"), parent)
    , rows_(new QuelboProjectOverviewRows(this))
{
    contentLayout()->addWidget(rows_);
    setSnapshot(std::nullopt);
}

void QuelboProjectSummaryOverviewView::setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    rows_->setRows(QuelboProjectOverviewContent::summaryRows(snapshot));
}
