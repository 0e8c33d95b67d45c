#pragma once

#include "QuelboProjectOverviewSection.h"

#include <functional>
#include <optional>

class QuelboProjectDiagnosticRow;

// The "Problems" section: the diagnostics of the last analyze run, at most
// twelve, each opening its file at its place when clicked.
class QuelboProjectProblemsOverviewView : public QuelboProjectOverviewSection {
    Q_OBJECT
public:
    explicit QuelboProjectProblemsOverviewView(std::function<void(const QuelboProjectDiagnostic &)> onOpenDiagnostic,
                                               QWidget *parent = nullptr);

    void setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot);

    // The diagnostic rows shown, in order.
    QList<QuelboProjectDiagnosticRow *> diagnosticRows() const;
    QuelboProjectOverviewRows *rows() const { return rows_; }

private:
    std::function<void(const QuelboProjectDiagnostic &)> onOpenDiagnostic_;
    QWidget *diagnosticColumn_;
    QList<QuelboProjectDiagnosticRow *> diagnosticWidgets_;
    int shownDiagnostics_ = 0;
    QuelboProjectOverviewRows *rows_;
};
