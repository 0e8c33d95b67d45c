/*
 * Shows the diagnostics of the snapshot as clickable rows, followed by plain detail rows. Row
 * widgets are created on demand, kept and reused, so a new snapshot changes their content instead
 * of rebuilding them. A click passes the row's current diagnostic to the callback given at
 * construction.
 */
#include "QuelboProjectProblemsOverviewView.h"

#include "QuelboProjectDiagnosticRow.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QVBoxLayout>

QuelboProjectProblemsOverviewView::QuelboProjectProblemsOverviewView(std::function<void(const QuelboProjectDiagnostic &)> onOpenDiagnostic,
                                                                     QWidget *parent)
    : QuelboProjectOverviewSection(QStringLiteral("Problems"), parent)
    , onOpenDiagnostic_(std::move(onOpenDiagnostic))
    , diagnosticColumn_(new QWidget(this))
    , rows_(new QuelboProjectOverviewRows(this))
{
    auto *column = new QVBoxLayout(diagnosticColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(QuelboSpacing::small);
    contentLayout()->addWidget(diagnosticColumn_);
    contentLayout()->addWidget(rows_);
    // Starts in the state without a snapshot; it has to follow the set-up of the column and rows_,
    // which it uses.
    setSnapshot(std::nullopt);
}

void QuelboProjectProblemsOverviewView::setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    const auto content = QuelboProjectOverviewContent::problems(snapshot);
    // The pool only grows: after five diagnostics, a list of two leaves five widgets with three
    // hidden.
    while (diagnosticWidgets_.size() < content.diagnostics.size()) {
        auto *row = new QuelboProjectDiagnosticRow(diagnosticColumn_);
        diagnosticColumn_->layout()->addWidget(row);
        // The row hands over the diagnostic it shows at the moment of the click.
        connect(row, &QAbstractButton::clicked, this, [this, row] {
            if (onOpenDiagnostic_)
                onOpenDiagnostic_(row->diagnostic());
        });
        diagnosticWidgets_.append(row);
    }
    for (qsizetype i = 0; i < diagnosticWidgets_.size(); ++i) {
        // The pool can be longer than the list, so the index is checked before the diagnostic is
        // read.
        if (i < content.diagnostics.size())
            diagnosticWidgets_[i]->setDiagnostic(content.diagnostics[i]);
        diagnosticWidgets_[i]->setVisible(i < content.diagnostics.size());
    }
    // Remembers how many widgets at the front of the pool are in use, which diagnosticRows relies
    // on.
    shownDiagnostics_ = int(content.diagnostics.size());
    diagnosticColumn_->setVisible(shownDiagnostics_ > 0);
    rows_->setRows(content.rows);
    rows_->setVisible(!content.rows.isEmpty());
}

QList<QuelboProjectDiagnosticRow *> QuelboProjectProblemsOverviewView::diagnosticRows() const
{
    // Leaves out the hidden spares: with five widgets and two shown, the first two are returned.
    return diagnosticWidgets_.mid(0, shownDiagnostics_);
}
