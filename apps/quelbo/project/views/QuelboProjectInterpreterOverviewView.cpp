/*
 * Shows the rows that interpreterRows() builds from a project snapshot and replaces them on each
 * setSnapshot() call; the constructor passes no snapshot, so the section starts with its loading
 * rows.
 */
#include "QuelboProjectInterpreterOverviewView.h"

#include <QVBoxLayout>

QuelboProjectInterpreterOverviewView::QuelboProjectInterpreterOverviewView(QWidget *parent)
    : QuelboProjectOverviewSection(QStringLiteral("Interpreter"), parent)
    , rows_(new QuelboProjectOverviewRows(this))
{
    contentLayout()->addWidget(rows_);
    setSnapshot(std::nullopt);
}

void QuelboProjectInterpreterOverviewView::setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    rows_->setRows(QuelboProjectOverviewContent::interpreterRows(snapshot));
}
