#pragma once

#include "QuelboMCPRegistrationCommand.h"
#include "QuelboHelperPane.h"

#include <QWidget>

class QLabel;
class QShowEvent;
class QMenu;
class QPushButton;
class QToolButton;
class QuelboCompactLocationView;
class QuelboHelperClient;
class QuelboHelperUpdates;
class QuelboHelperPreferenceModel;
class QuelboStatusLine;

// The "MCP & Coding Agents" settings pane: whether the Helper's MCP server
// is installed and on, the switch for it alone, the commands that register
// it with the Codex and Claude command-line agents, and the Helper download
// when it is missing. Everything about the Helper comes from its own model.
class QuelboMCPPane final : public QWidget {
    Q_OBJECT

public:
    struct Services {
        QuelboHelperPreferenceModel *model = nullptr; // the pane takes it
        QuelboHelperPane::Confirm confirm;
    };
    static Services defaultServices(QuelboHelperClient &client, QuelboHelperUpdates &updates);

    explicit QuelboMCPPane(Services services, QWidget *parent = nullptr);
    ~QuelboMCPPane() override;

    QuelboHelperPreferenceModel &model() const { return *model_; }
    QMenu *actionsMenu() const { return menu_; }

    // Puts the agent's registration command on the clipboard, or says why not.
    void copyCommand(QuelboCodingAgent agent);
    void pressDisable();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void rebuildExecutableRow();

    QuelboHelperPreferenceModel *model_;
    QuelboHelperPane::Confirm confirm_;

    QLabel *stateIcon_ = nullptr;
    QLabel *stateTitle_ = nullptr;
    QLabel *stateDetail_ = nullptr;
    QPushButton *menuButton_ = nullptr;
    QMenu *menu_ = nullptr;
    QAction *refreshAction_ = nullptr;
    QAction *disableAction_ = nullptr;
    QAction *enableAction_ = nullptr;
    QWidget *executableHolder_ = nullptr;
    QuelboCompactLocationView *executable_ = nullptr;
    QString shownPath_;
    QuelboStatusLine *updateNote_ = nullptr;
    QuelboStatusLine *mcpMessage_ = nullptr;
    QuelboStatusLine *mcpError_ = nullptr;
    QPushButton *copyCodex_ = nullptr;
    QPushButton *copyClaude_ = nullptr;
    QuelboStatusLine *copied_ = nullptr;
    QWidget *installSection_ = nullptr;
    bool shownBefore_ = false;
};
