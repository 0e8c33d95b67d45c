#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

// A small modal question with one line of text: a bold title, a message
// under it, the field (ready to type over) and two buttons, the first
// named after the task ("New File", "Rename", "Evaluate") and "Cancel".
class QuelboTextPrompt : public QDialog {
    Q_OBJECT
public:
    struct Request {
        QString title;
        QString message;
        QString text;
        QString placeholder;
        QString confirm;
        int fieldWidth = 260;
    };

    QuelboTextPrompt(const Request &request, QWidget *parent = nullptr);

    QLineEdit *field() const { return field_; }
    QPushButton *confirmButton() const { return confirm_; }

    // The text as typed, or none when cancelled.
    static std::optional<QString> ask(QWidget *parent, const Request &request);

private:
    QLineEdit *field_;
    QPushButton *confirm_;
};
