#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QGuiApplication;

// The carets of the application's own text fields blink while the user
// works and hold still, shown, once no key, click or wheel has come for a
// while, as desktop text fields do and as the code editor's caret does: a
// blinking caret repaints its field twice a second, and a window left open
// would do so for hours. Until the user first acts, the carets rest after a
// moment, so a window that just opened draws nothing for them. While they
// rest the application's caret blink rate is zero, which every text field
// follows at once; the first input gives the desktop's rate back. One lives
// beside the application; main thread only.
class QuelboCaretRest : public QObject {
public:
    explicit QuelboCaretRest(QGuiApplication &application,
                             std::chrono::milliseconds beforeUse = std::chrono::seconds(1),
                             std::chrono::milliseconds afterUse = std::chrono::seconds(10));
    // The desktop's rate is back once it is gone.
    ~QuelboCaretRest() override;

    bool isResting() const { return resting_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rest();

    QTimer idle_;
    std::chrono::milliseconds afterUse_;
    int desktopRate_ = 0;
    bool resting_ = false;
    bool used_ = false;
};
