#pragma once

#include <QMenu>
#include <QPointer>

// A menu of many similar items (branches) used from the keyboard: typing
// narrows it to the items whose text holds what was typed (a line at the
// top says what), Backspace widens it again, Escape first clears the
// filter, and Home and End go to the first and the last item shown.
class QuelboFilterMenu : public QMenu {
    Q_OBJECT
public:
    explicit QuelboFilterMenu(const QString &title, QWidget *parent = nullptr);

    QString filterText() const { return filter_; }
    // The items shown now, in order (separators and the filter line aside).
    QList<QAction *> shownItems() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setFilter(const QString &filter);
    bool isItem(const QAction *action) const;

    QString filter_;
    QPointer<QAction> filterLine_;
};
