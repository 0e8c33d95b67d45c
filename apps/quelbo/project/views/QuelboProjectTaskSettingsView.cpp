/*
 * Keeps one argument field and one status row per edited task, with the dialog's edit state as the
 * only source of truth. Typing writes the text into that state through dialog_.edit(), and
 * refresh() carries the state back into the fields and statuses. The dialog is held by reference,
 * so it has to outlive this view.
 */
#include "QuelboProjectTaskSettingsView.h"

#include "QuelboProjectSettingsGroup.h"
#include "QuelboProjectSettingsValueRow.h"
#include "QuelboProjectSettingsView.h"

#include <QLineEdit>
#include <QVBoxLayout>

QuelboProjectTaskSettingsView::QuelboProjectTaskSettingsView(QuelboProjectSettingsView &dialog, QWidget *parent)
    : QWidget(parent)
    , dialog_(dialog)
    , group_(new QuelboProjectSettingsGroup(QStringLiteral("Project Task Arguments"), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(group_);
    column->addStretch(1);
    for (auto task : quelboProjectSettingsEditedTasks()) {
        const auto labels = QuelboProjectTaskLabels::of(task);
        QLineEdit *field = group_->addTextField(labels.shortLabel, labels.placeholder);
        auto *status = new QuelboProjectSettingsValueRow(group_);
        group_->addRow(labels.shortLabel + QStringLiteral(" arguments"), status);
        fields_.insert(task, field);
        statuses_.insert(task, status);
        // textEdited fires for the user's typing but not for setText(), so refresh() can't write
        // its own text back into the state.
        connect(field, &QLineEdit::textEdited, this, [this, task](const QString &text) {
            dialog_.edit([&](QuelboProjectSettingsEditState &s) { s.taskArgumentsTexts[task] = text; });
        });
    }
}

void QuelboProjectTaskSettingsView::refresh()
{
    const auto &s = dialog_.state();
    for (auto task : quelboProjectSettingsEditedTasks()) {
        const QString text = s.taskArgumentsTexts.value(task);
        // Setting even an equal text would move the cursor to the end, which would disturb someone
        // typing in the middle of the line.
        if (fields_[task]->text() != text)
            fields_[task]->setText(text);
        statuses_[task]->setStatus(QuelboRunSettingsStatus::taskArguments(task, text));
    }
}
