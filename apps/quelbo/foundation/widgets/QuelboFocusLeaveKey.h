#pragma once

#include <QObject>

class QApplication;
class QWidget;

// Ctrl+Tab and Ctrl+Shift+Tab take the keyboard out of a widget that keeps
// Tab for itself (the code editors indent with it, the terminals and
// consoles send it to the shell) to the next or the previous stop of its
// window, as Tab does everywhere else. One lives beside the application;
// main thread only.
class QuelboFocusLeaveKey : public QObject {
public:
    explicit QuelboFocusLeaveKey(QApplication &application);

    // Whether Tab typed into `widget` stays there: it takes typing and is
    // not a one-line field.
    static bool keepsTab(const QWidget *widget);
    // The stop after (or before) `from` in its window's Tab order: shown,
    // enabled, taking Tab, and not a part of `from`; none if there is none.
    static QWidget *neighbour(QWidget *from, bool next);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
