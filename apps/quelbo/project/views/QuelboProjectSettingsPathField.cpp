/*
 * Pairs a line edit with a button that runs the caller's action. Typing goes out through
 * textEdited, while a path chosen elsewhere comes in through setText, and the two directions do
 * not feed each other.
 */
#include "QuelboProjectSettingsPathField.h"

#include "QuelboProjectSettingsGroup.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

QuelboProjectSettingsPathField::QuelboProjectSettingsPathField(const QString &placeholder, std::function<void()> chooseAction,
                                                               QWidget *parent, const QString &chooseTitle)
    : QWidget(parent)
    , field_(QuelboProjectSettingsGroup::makeTextField(placeholder, this))
    , choose_(new QPushButton(chooseTitle, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(QuelboSpacing::regular);
    row->addWidget(field_, 1);
    choose_->setIcon(QIcon(QuelboIcons::pixmap(QStringLiteral("folder"), palette().color(QPalette::ButtonText), 14, devicePixelRatioF())));
    choose_->setAutoDefault(false);
    row->addWidget(choose_);
    // QLineEdit emits textEdited for user edits but not for setText, so a value pushed in by the
    // owner is not reported back as typing.
    connect(field_, &QLineEdit::textEdited, this, &QuelboProjectSettingsPathField::textEdited);
    connect(choose_, &QPushButton::clicked, this, [action = std::move(chooseAction)] {
        // An empty std::function would throw when called, so without an action the button does
        // nothing.
        if (action)
            action();
    });
}

void QuelboProjectSettingsPathField::setText(const QString &text)
{
    if (field_->text() == text)
        return;
    field_->setText(text);
    // A path set from outside shows its end: the file's name is what tells
    // one script or interpreter from another. The tooltip has it whole.
    if (!field_->hasFocus())
        field_->setCursorPosition(int(text.size()));
    field_->setToolTip(text);
}

QString QuelboProjectSettingsPathField::text() const
{
    return field_->text();
}

void QuelboProjectSettingsPathField::setPlaceholder(const QString &placeholder)
{
    field_->setPlaceholderText(placeholder);
}

// Both parts are switched together, so a disabled path cannot be changed through the button
// either.
void QuelboProjectSettingsPathField::setFieldEnabled(bool enabled)
{
    field_->setEnabled(enabled);
    choose_->setEnabled(enabled);
}
