/*
 * Builds a small modal form for one API key: a heading, an explanation, a masked field, a button
 * for the page where keys are made and a row of closing buttons. The dialog stores nothing itself.
 * Save, Cancel and Remove record their choice and then end the dialog, and the owner reads
 * choice() and enteredKey() once finished is emitted. Whether a key is already stored changes the
 * wording and decides whether a Remove button exists.
 */
#include "QuelboAssistantAPIKeyDialog.h"

#include "apps/quelbo/assistant/core/QuelboAssistantText.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QuelboAssistantAPIKeyDialog::QuelboAssistantAPIKeyDialog(const QString &providerName, bool hasStoredKey, QWidget *parent)
    : QDialog(parent)
{
    const QString title = providerName + QStringLiteral(" API Key");
    setWindowTitle(title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(QuelboSpacing::section, QuelboSpacing::broad, QuelboSpacing::section, QuelboSpacing::broad);
    layout->setSpacing(QuelboSpacing::regular);

    auto *heading = new QLabel(title, this);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::DemiBold);
    headingFont.setPointSizeF(headingFont.pointSizeF() + 1);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    auto *text = new QLabel(hasStoredKey ? QStringLiteral("A key is stored securely in the system keyring. Enter a new key "
                                                          "to replace it, or remove the stored key.")
                                         : QStringLiteral("Paste your API key. Quelbo stores it in the system keyring and "
                                                          "sends it only to ")
                                               + providerName + QLatin1Char('.'),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);

    field_ = new QLineEdit(this);
    field_->setEchoMode(QLineEdit::Password);
    field_->setPlaceholderText(hasStoredKey ? QStringLiteral("Paste a replacement key") : QStringLiteral("Paste API key"));
    field_->setAccessibleName(title);
    field_->setMinimumWidth(QuelboStyle::textWidth(field_, 52));
    layout->addWidget(field_);
    createKey_ = new QPushButton(QStringLiteral("Create API Key"), this);
    createKey_->setFlat(true);
    // Not auto-default, so that Enter in the field goes to Save and does not open the provider's
    // page.
    createKey_->setAutoDefault(false);
    // Passed straight on as a signal; the dialog stays open, so a key made on that page can be
    // pasted here.
    connect(createKey_, &QPushButton::clicked, this, &QuelboAssistantAPIKeyDialog::setupPageRequested);
    layout->addWidget(createKey_, 0, Qt::AlignLeft);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(QuelboSpacing::regular);
    // Without a stored key remove_ stays null, so callers of removeButton() have to check it.
    if (hasStoredKey) {
        remove_ = new QPushButton(QStringLiteral("Remove Key"), this);
        remove_->setAutoDefault(false);
        connect(remove_, &QPushButton::clicked, this, [this] {
            // Set before accept(), because accept() emits finished and its listeners read choice()
            // at that moment.
            choice_ = Choice::remove;
            accept();
        });
        buttons->addWidget(remove_);
    }
    // The stretch keeps Remove at the left, away from Cancel and Save at the right.
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        choice_ = Choice::cancel;
        reject();
    });
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, [this] {
        choice_ = Choice::save;
        accept();
    });
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);
    field_->setFocus();
}

// White space alone gives an empty string, which the caller has to turn down; Save itself does not
// check.
QString QuelboAssistantAPIKeyDialog::enteredKey() const
{
    return QuelboAssistantText::trimmed(field_->text());
}
