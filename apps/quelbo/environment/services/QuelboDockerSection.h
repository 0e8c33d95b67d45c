#pragma once

#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QuelboElidedLabel;
class QuelboServicesSurface;
class QuelboSpinner;

// The Docker detail of the services surface: the header with the model's
// one-line status and the refresh button, then one body (connecting,
// failure with its recovery actions, or the detail pane following the
// tree's selection), then the context bar. Redrawn by the surface; the
// body is rebuilt only when what it shows changed.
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
    QPushButton *launchButton() const { return launch_; }
    QPushButton *checkAgainButton() const { return checkAgain_; }
    QLabel *downloadLink() const { return download_; }
    QLabel *failureMessage() const { return failureMessage_; }
    // The recovery actions stand in a row (or stacked when it does not fit).
    bool actionsInRow() const;
    QuelboElidedLabel *contextLabel() const { return context_; }
    QLabel *engineLabel() const { return engine_; }
    QLabel *bridgeLabel() const { return bridge_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the body shows; it is rebuilt when this changes.
    struct Shown {
        QuelboDockerRules::Body body = QuelboDockerRules::Body::detail;
        QString message;
        bool launching = false;
        bool refreshing = false;
        QuelboDockerRules::Detail detail;
        QuelboDockerRules::ContainerButtons buttons;
        QList<QPair<QString, qsizetype>> counts;
        bool operator==(const Shown &) const = default;
    };
    void buildBody(const Shown &shown);
    QWidget *connectingView();
    QWidget *failureView(const Shown &shown);
    QWidget *detailPane(const Shown &shown);
    void buildContextBar();
    void arrangeActions();

    QuelboServicesSurface &surface_;
    QLabel *icon_;
    QLabel *title_;
    QuelboElidedLabel *status_;
    QuelboSpinner *spinner_;
    QToolButton *refreshButton_;
    QWidget *headerLine_;
    QWidget *bodyHost_;
    QVBoxLayout *bodyLayout_;
    QPointer<QWidget> body_;
    Shown shown_;
    bool built_ = false;
    QWidget *contextBar_ = nullptr;
    QuelboElidedLabel *context_ = nullptr;
    QLabel *engine_ = nullptr;
    QLabel *bridge_ = nullptr;
    QPointer<QPushButton> launch_;
    QPointer<QPushButton> checkAgain_;
    QPointer<QLabel> download_;
    QPointer<QLabel> failureMessage_;
    QPointer<QWidget> actions_;
    QuelboChromeColors builtInk_;
};
