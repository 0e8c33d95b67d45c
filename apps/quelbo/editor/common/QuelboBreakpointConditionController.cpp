/*
 * Builds a popup with one text field and two buttons, and hands the edited condition to the
 * callback it was given. Return and the Save button both lead to saveCondition, Clear leads to
 * clearCondition, and both finish by closing. Closing also deletes the popup, so an instance must
 * be made with new, and a plain pointer kept elsewhere dangles afterwards.
 */
#include "QuelboBreakpointConditionController.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QuelboBreakpointConditionController::QuelboBreakpointConditionController(qint64 line,
                                                                         const std::optional<QString> &initialCondition,
                                                                         Save onSave, QWidget *parent)
    : QFrame(parent, Qt::Popup), line_(line), onSave_(std::move(onSave))
{
    setObjectName(QStringLiteral("Quelbo.BreakpointCondition"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(QuelboSpacing::broad, QuelboSpacing::wide, QuelboSpacing::broad, QuelboSpacing::regular);
    stack->setSpacing(QuelboSpacing::regular);
    auto *title = new QLabel(QStringLiteral("Breakpoint condition \u00b7 line %1").arg(line), this);
    QFont titleFont = title->font();
    // pointSizeF is -1 for a font sized in pixels, so the floor of 9 also gives such a font a
    // valid point size.
    titleFont.setPointSizeF(std::max(9.0, titleFont.pointSizeF()));
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    stack->addWidget(title);
    conditionField_ = new QLineEdit(initialCondition.value_or(QString()), this);
    conditionField_->setPlaceholderText(QStringLiteral("Python expression (optional)"));
    conditionField_->setFixedWidth(QuelboStyle::textWidth(conditionField_, 44));
    connect(conditionField_, &QLineEdit::returnPressed, this, &QuelboBreakpointConditionController::saveCondition);
    stack->addWidget(conditionField_);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(QuelboSpacing::regular);
    auto *clear = new QPushButton(QStringLiteral("Clear"), this);
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setDefault(true);
    connect(clear, &QPushButton::clicked, this, &QuelboBreakpointConditionController::clearCondition);
    connect(save, &QPushButton::clicked, this, &QuelboBreakpointConditionController::saveCondition);
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    // As large as its title, the field and the buttons take.
    setFixedSize(sizeHint());
    conditionField_->setFocus();
}

// Passes "  x > 3 " on as "x > 3", and a blank field as nullopt, the same value Clear sends. A
// popup dismissed by a click elsewhere never reaches the callback.
void QuelboBreakpointConditionController::saveCondition()
{
    const QString trimmed = conditionField_->text().trimmed();
    if (onSave_)
        onSave_(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    // Comes after the callback, because closing leads to the deletion of this object and its
    // members.
    close();
}

void QuelboBreakpointConditionController::clearCondition()
{
    if (onSave_)
        onSave_(std::nullopt);
    close();
}
