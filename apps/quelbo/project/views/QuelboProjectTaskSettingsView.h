#pragma once

#include "apps/quelbo/project/QuelboProjectTask.h"

#include <QMap>
#include <QWidget>

class QLineEdit;
class QuelboProjectSettingsGroup;
class QuelboProjectSettingsValueRow;
class QuelboProjectSettingsView;

// The "Project Task Arguments" section: one shell-style line of extra
// arguments per project task, each with how it will be used.
class QuelboProjectTaskSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectTaskSettingsView(QuelboProjectSettingsView &dialog, QWidget *parent = nullptr);

    void refresh();

    QLineEdit *field(QuelboProjectTask task) const { return fields_.value(task); }
    QuelboProjectSettingsValueRow *statusRow(QuelboProjectTask task) const { return statuses_.value(task); }
    QuelboProjectSettingsGroup *group() const { return group_; }

private:
    QuelboProjectSettingsView &dialog_;
    QuelboProjectSettingsGroup *group_;
    QMap<QuelboProjectTask, QLineEdit *> fields_;
    QMap<QuelboProjectTask, QuelboProjectSettingsValueRow *> statuses_;
};
