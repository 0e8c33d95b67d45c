#pragma once

#include <QWidget>

class QuelboApplicationController;
class QuelboFeedbackView;
class QuelboAnalytics;

// The one "Product Feedback" window of the application, holding the
// analytics library's feedback composer bound to its facade. Closing only
// hides it: the next show brings back the same window with the same
// composer. Its frame is kept in the user defaults. Like every window it has
// the application's menu bar, with the launcher's rules: it belongs to no
// project. Main thread only.
class QuelboFeedbackWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString frameAutosaveName = QStringLiteral("QuelboProductFeedback");
    static constexpr QSize contentSize{780, 620};
    static constexpr QSize minimumContentSize{680, 500};

    // Made on first use over the process-wide facade and kept for the life
    // of the process.
    static QuelboFeedbackWindow &shared();
    // Shows the shared window, centred when it was not on screen, and brings
    // the application forward with the window active.
    static void show(QObject *sender);

    // The menu bar's application commands go to `delegate`, or to the
    // application's delegate when none is given.
    explicit QuelboFeedbackWindow(QuelboAnalytics &client, QuelboApplicationController *delegate = nullptr, QWidget *parent = nullptr);
    ~QuelboFeedbackWindow() override;

    QuelboFeedbackView &feedbackView() const { return *view_; }
    // The user-defaults key the frame is kept under.
    static QString frameKey();

    // Shows this window as show(sender) does for the shared one.
    void showWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool restoreFrame();
    void saveFrame();

    QuelboFeedbackView *view_ = nullptr;
    bool restoredFrame_ = false;
    bool building_ = true;
};
