#pragma once

#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QPushButton;
class QuelboDockerDetailCard;
class QuelboSpinner;
class QuelboWholeText;

// A container's details: its name and status with the actions its state
// allows, why the last of them failed, its information card and its command. The buttons ask the
// model through `act`; their enabling and the progress indicator are
// decided by QuelboDockerRules::containerButtons.
class QuelboDockerContainerDetails : public QWidget {
    Q_OBJECT
public:
    using Act = std::function<void(QuelboHelperWire::DockerContainerOperation)>;
    QuelboDockerContainerDetails(const QuelboHelperWire::DockerContainer &container, const QuelboDockerRules::ContainerButtons &buttons,
                                 const QuelboChromeColors &ink, Act act, QWidget *parent = nullptr);

    const QuelboHelperWire::DockerContainer &container() const { return container_; }
    // The action buttons, in their order ("Start", or "Stop" and "Restart").
    QList<QPushButton *> buttons() const { return buttons_; }
    QuelboSpinner *progress() const { return progress_; }
    // Why the last action on this container failed; none when it did not.
    QuelboWholeText *refusalText() const { return refusal_; }
    QLabel *statusLabel() const { return status_; }
    QuelboDockerDetailCard *detailCard() const { return card_; }
    // Whether the buttons stand under the name (a narrow column).
    bool actionsStacked() const { return actionsStacked_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QuelboHelperWire::DockerContainer container_;
    QList<QPushButton *> buttons_;
    QuelboSpinner *progress_ = nullptr;
    QuelboWholeText *refusal_ = nullptr;
    QWidget *actions_ = nullptr;
    QHBoxLayout *header_ = nullptr;
    QVBoxLayout *stack_ = nullptr;
    bool actionsStacked_ = false;
    QLabel *status_;
    QuelboDockerDetailCard *card_;
};
