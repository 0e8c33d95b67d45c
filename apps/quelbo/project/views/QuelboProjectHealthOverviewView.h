#pragma once

#include "QuelboProjectOverviewSection.h"

#include <optional>

struct QuelboProjectSnapshot;

// The "Project Health" section: the set-up verdict, then one row per finding or an all-clear row.
class QuelboProjectHealthOverviewView : public QuelboProjectOverviewSection {
    Q_OBJECT
public:
    explicit QuelboProjectHealthOverviewView(QWidget *parent = nullptr);

    void setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot);

    QuelboProjectOverviewRows *rows() const { return rows_; }

private:
    QuelboProjectOverviewRows *rows_;
};
