#pragma once

#include "QuelboProjectOverviewSection.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
struct QuelboProjectSnapshot;

// The "Project Health" section: the set-up verdict, then one row per finding
// or an all-clear row. A project that waits on its Helper gets a line under
// the findings that starts it (or sets it up) and says how that goes.
class QuelboProjectHealthOverviewView : public QuelboProjectOverviewSection {
    Q_OBJECT
public:
    explicit QuelboProjectHealthOverviewView(std::function<void()> onStartHelper = {}, QWidget *parent = nullptr);

    void setSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectHelperStart &helperStart = {});

    QuelboProjectOverviewRows *rows() const { return rows_; }
    QPushButton *helperButton() const { return helperButton_; }
    // What the Helper line says; empty while it is hidden.
    QString helperMessage() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintHelperLine();

    QuelboProjectOverviewRows *rows_;
    QWidget *helperLine_;
    QPushButton *helperButton_;
    QLabel *helperMessage_;
    QuelboSettingsTone helperTone_ = QuelboSettingsTone::secondary;
};
