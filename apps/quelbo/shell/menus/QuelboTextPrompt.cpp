/*
 * Builds a small question dialog from a request and runs it to its end. The constructor stacks the
 * widgets from top to bottom and fixes the size last; ask() blocks on the dialog and reads the
 * field only after it was accepted.
 */
#include "QuelboTextPrompt.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QuelboTextPrompt::QuelboTextPrompt(const Request &request, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(request.title);
    setObjectName(QStringLiteral("QuelboTextPrompt"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(QuelboSpacing::section, QuelboSpacing::broad, QuelboSpacing::section, QuelboSpacing::wider);
    layout->setSpacing(QuelboSpacing::small);

    auto *title = new QLabel(request.title, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    if (!request.message.isEmpty()) {
        auto *message = new QLabel(request.message, this);
        message->setWordWrap(true);
        // Without this the label guesses the format, and a message holding tags would be shown as
        // markup.
        message->setTextFormat(Qt::PlainText);
        layout->addWidget(message);
    }
    layout->addSpacing(QuelboSpacing::small);
    field_ = new QLineEdit(request.text, this);
    field_->setPlaceholderText(request.placeholder);
    field_->setMinimumWidth(request.fieldWidth);
    // At least 24 pixels high, more when the style asks for it: a hint of 21 gives 24, a hint of
    // 30 stays 30.
    field_->setFixedHeight(std::max(24, field_->sizeHint().height()));
    field_->selectAll();
    layout->addWidget(field_);
    layout->addSpacing(QuelboSpacing::regular);

    auto *buttons = new QDialogButtonBox(this);
    confirm_ = buttons->addButton(request.confirm, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    confirm_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The user types at once, over the proposed text.
    field_->setFocus();
    // Taken after the last widget is in, so the size counts the message only when there is one.
    setFixedSize(sizeHint());
}

std::optional<QString> QuelboTextPrompt::ask(QWidget *parent, const Request &request)
{
    QuelboTextPrompt prompt(request, parent);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty field gives an empty string, not nullopt, so callers can tell it from
    // Cancel.
    return prompt.field()->text();
}
