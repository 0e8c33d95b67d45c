#pragma once

#include "QuelboProjectOverviewSection.h"

#include <optional>

struct QuelboProjectSnapshot;

// The "Project" section: where the project lives and how it is reached, what the folder scan found, the Helper, and the packages.
class QuelboProjectSummaryOverviewView : public QuelboProjectOverviewSection {
    Q_OBJECT
public:
    explicit QuelboProjectSummaryOverviewView(QWidget *parent = nullptr);

    void setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot);

    QuelboProjectOverviewRows *rows() const { return rows_; }

private:
    QuelboProjectOverviewRows *rows_;
};
