#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

// A path being edited beside a "Choose" button; the field checks nothing,
// and Choose only calls its action: the caller opens the panel.
class QuelboProjectSettingsPathField : public QWidget {
    Q_OBJECT
public:
    QuelboProjectSettingsPathField(const QString &placeholder, std::function<void()> chooseAction, QWidget *parent = nullptr,
                                   const QString &chooseTitle = QStringLiteral("Choose"));

    // Leaves the field alone when it already shows `text`, so typing keeps its cursor.
    void setText(const QString &text);
    QString text() const;
    void setPlaceholder(const QString &placeholder);
    void setFieldEnabled(bool enabled);

    QLineEdit *field() const { return field_; }
    QPushButton *chooseButton() const { return choose_; }

Q_SIGNALS:
    void textEdited(const QString &text);

private:
    QLineEdit *field_;
    QPushButton *choose_;
};
