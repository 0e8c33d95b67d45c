#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for a cloud provider's API key. The stored key is never shown: the
// field starts empty, masked, and a stored key can only be replaced or removed.
class QuelboAssistantAPIKeyDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { save, cancel, remove };

    QuelboAssistantAPIKeyDialog(const QString &providerName, bool hasStoredKey, QWidget *parent = nullptr);

    Choice choice() const { return choice_; }
    // The entered key without white space at either end.
    QString enteredKey() const;

    QLineEdit *keyField() const { return field_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *removeButton() const { return remove_; } // none without a stored key
    QPushButton *createKeyButton() const { return createKey_; }

Q_SIGNALS:
    // "Create API Key": the provider's page where keys are made.
    void setupPageRequested();

private:
    Choice choice_ = Choice::cancel;
    QLineEdit *field_;
    QPushButton *save_;
    QPushButton *cancel_;
    QPushButton *remove_ = nullptr;
    QPushButton *createKey_;
};
