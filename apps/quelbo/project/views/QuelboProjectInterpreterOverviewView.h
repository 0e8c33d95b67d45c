#pragma once

#include "QuelboProjectOverviewSection.h"

#include <optional>

struct QuelboProjectSnapshot;

// The "Interpreter" section: the Python that runs the project, its version against the project's requirement, the language server, the environments and the run variables.
class QuelboProjectInterpreterOverviewView : public QuelboProjectOverviewSection {
    Q_OBJECT
public:
    explicit QuelboProjectInterpreterOverviewView(QWidget *parent = nullptr);

    void setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot);

    QuelboProjectOverviewRows *rows() const { return rows_; }

private:
    QuelboProjectOverviewRows *rows_;
};
