#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

// When a dialog closes, the keyboard goes back to the widget that had it
// when the dialog opened, in the window under the dialog: a desktop without
// a window manager that does so (or one that hands the focus elsewhere)
// would otherwise leave the keyboard nowhere. One lives beside the
// application; main thread only.
class QuelboDialogFocusReturn : public QObject {
public:
    explicit QuelboDialogFocusReturn(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each open dialog, with the widget the keyboard was in before it.
    struct Opened {
        QPointer<QWidget> dialog;
        QPointer<QWidget> returnTo;
    };
    QList<Opened> opened_;
};
