#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

#include <functional>

class QLineEdit;

// Draws one row of the console variables model: the name with its scope and
// type at the trailing end, up to three lines of the value below, and a
// pencil on the globals that take a new value. The row being edited holds a
// line editor for the Python expression in place of the value.
class QuelboConsoleVariableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuelboConsoleVariableDelegate(QObject *parent = nullptr);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    // Called with each new editor, to fill it and follow what is typed.
    std::function<void(QLineEdit *editor)> editorMade;
    // Return or Enter in the editor; the key goes no further (the list would take it to edit again).
    std::function<void()> submitted;
    // The pencil's place in a row drawn in `row`.
    static QRect pencilRect(const QRect &row);
    static QRect failureRect(const QRect &row, const QString &failure);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The height of a row whose value takes one line.
    static int oneLineRowHeight();
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The editor keeps what the user typed through every update of the row;
    // the panel, not the model, takes the expression.
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    QuelboChromeColors ink_;
};
