#pragma once

#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QuelboElidedLabel;
class QuelboServicesSurface;
class QuelboSpinner;

// The Docker detail of the services surface: the header with the model's
// one-line status and the refresh button, then one body (connecting,
// failure with its recovery actions, or the detail pane following the
// tree's selection), then the context bar. Redrawn by the surface. The
// connecting and failure pages and the context bar are made once and
// updated in place; only the detail pane's card is made again, when the
// selected resource or what it shows changed.
class QuelboDockerSection : public QWidget {
    Q_OBJECT
public:
    explicit QuelboDockerSection(QuelboServicesSurface &surface);

    void refresh();

    QuelboDockerRules::Body bodyKind() const { return shown_.body; }
    QuelboElidedLabel *statusLabel() const { return status_; }
    QToolButton *refreshButton() const { return refreshButton_; }
    QuelboSpinner *headerSpinner() const { return spinner_; }
    // The body's view: the connecting or failure column, or the detail
    // pane's dashboard or details view.
    QWidget *bodyView() const { return body_; }
    // The failure state's controls; none outside it.
    QPushButton *launchButton() const { return inFailure() && !shown_.helperStopped ? launch_ : nullptr; }
    // "Start Helper", when the installed Helper is not running.
    QPushButton *startHelperButton() const { return inFailure() && shown_.helperStopped ? startHelper_ : nullptr; }
    QPushButton *checkAgainButton() const { return inFailure() ? checkAgain_ : nullptr; }
    // The download link, shown when Docker is not installed.
    QLabel *downloadLink() const { return inFailure() && offersDownload_ ? download_ : nullptr; }
    QLabel *failureMessage() const { return inFailure() ? failureMessage_ : nullptr; }
    QLabel *failureHint() const { return inFailure() && !failureHint_->isHidden() ? failureHint_ : nullptr; }
    // The recovery actions stand in a row (or stacked when it does not fit).
    bool actionsInRow() const;
    QuelboElidedLabel *contextLabel() const { return context_; }
    // The engine version; none while the engine is not known.
    QLabel *engineLabel() const;
    QLabel *bridgeLabel() const { return bridge_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the body shows; it is rebuilt when this changes.
    struct Shown {
        QuelboDockerRules::Body body = QuelboDockerRules::Body::detail;
        QString message;
        QString hint; // how to start the engine, under the client's own text
        bool launching = false;
        // The installed Helper is not running: the section offers to start it.
        bool helperStopped = false;
        bool refreshing = false;
        QuelboDockerRules::Detail detail;
        QuelboDockerRules::ContainerButtons buttons;
        QList<QPair<QString, qsizetype>> counts;
        bool operator==(const Shown &) const = default;
    };
    bool inFailure() const { return built_ && shown_.body == QuelboDockerRules::Body::failure; }
    void showBody(const Shown &shown, bool inkChanged);
    QWidget *makeConnectingPage();
    QWidget *makeFailurePage();
    void updateFailure(const Shown &shown);
    QWidget *detailPane(const Shown &shown);
    QWidget *makeContextBar();
    void updateContextBar();
    void arrangeActions();

    QuelboServicesSurface &surface_;
    QLabel *icon_;
    QLabel *title_;
    QuelboElidedLabel *status_;
    QuelboSpinner *spinner_;
    QToolButton *refreshButton_;
    QWidget *headerLine_;
    QStackedWidget *pages_;
    QWidget *connectingPage_;
    QLabel *connectingText_ = nullptr;
    QWidget *failurePage_;
    QWidget *detailPage_;
    QVBoxLayout *detailLayout_;
    QPointer<QWidget> detail_;
    QPointer<QWidget> body_;
    Shown shown_;
    bool built_ = false;
    bool helperWasStopped_ = false;
    QuelboChromeColors builtInk_;
    // The failure page's parts.
    QLabel *failureIcon_ = nullptr;
    QLabel *failureTitle_ = nullptr;
    QLabel *failureMessage_ = nullptr;
    QLabel *failureHint_ = nullptr;
    QWidget *actions_ = nullptr;
    QPushButton *launch_ = nullptr;
    QuelboSpinner *launchSpinner_ = nullptr;
    QPushButton *checkAgain_ = nullptr;
    QPushButton *startHelper_ = nullptr;
    QLabel *download_ = nullptr;
    bool offersDownload_ = false;
    // The context bar's parts.
    QWidget *contextRule_ = nullptr;
    QuelboElidedLabel *context_ = nullptr;
    QLabel *engine_ = nullptr;
    QLabel *shield_ = nullptr;
    QLabel *bridge_ = nullptr;
};
