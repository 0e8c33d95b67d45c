#pragma once

#include <QWidget>

class QFormLayout;
class QLabel;
class QLineEdit;

// One titled section of the settings form: a plain header over a card of
// labelled rows. A labelled row stretches its content to the full width.
class QuelboProjectSettingsGroup : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectSettingsGroup(const QString &title, QWidget *parent = nullptr);

    // A labelled row; gives back `content`.
    QWidget *addRow(const QString &title, QWidget *content);
    // A row whose content has no label of its own (a switch, a note).
    QWidget *addWideRow(QWidget *content);
    // A single-line text field with a rounded border and a prompt.
    QLineEdit *addTextField(const QString &title, const QString &placeholder);
    void setRowVisible(QWidget *content, bool visible);
    bool isRowVisible(QWidget *content) const;
    // The label of a row, for tests and screen readers.
    QString rowTitle(QWidget *content) const;

    QLabel *titleLabel() const { return title_; }

    // A single-line field as the settings form draws it.
    static QLineEdit *makeTextField(const QString &placeholder, QWidget *parent);

private:
    QLabel *title_;
    QFormLayout *form_;
};
