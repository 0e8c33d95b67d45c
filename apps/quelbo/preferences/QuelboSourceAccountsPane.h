#pragma once

#include "QuelboHelperPane.h"

#include "apps/quelbo/workspace/chrome/QuelboKeyedWidgetRows.h"
#include "libs/helper_protocol/QuelboGitHubAccountTypes.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QShowEvent;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QuelboGitHubAccountsModel;
class QuelboHelperClient;
class QuelboHelperUpdates;
class QuelboStatusLine;

// The "Source Accounts" settings pane: the GitHub accounts that the GitHub
// command-line tool knows where Quelbo Helper runs, browser sign-in,
// switching and signing out, and the git commit identity. All of it goes
// through the pane's own model; the pane adds the states' presentation, the
// enabling rules, the sign-out confirmation and the ways out of the blocked
// states (the Helper download, the tool's web page).
class QuelboSourceAccountsPane final : public QWidget {
    Q_OBJECT

public:
    struct Services {
        QuelboGitHubAccountsModel *model = nullptr; // the pane takes it
        std::function<void()> downloadHelper;
        std::function<void(const QUrl &)> openURL;
        QuelboHelperPane::Confirm confirm;
    };
    static Services defaultServices(QuelboHelperClient &client, QuelboHelperUpdates &updates);
    static QUrl githubCLIURL();

    explicit QuelboSourceAccountsPane(Services services, QWidget *parent = nullptr);
    ~QuelboSourceAccountsPane() override;

    QuelboGitHubAccountsModel &model() const { return *model_; }

    // Identity editing needs a Helper that answered.
    bool canEditIdentity() const;
    bool canSaveIdentity() const;
    void pressSignOut(const QString &login);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void renderAccounts();
    QWidget *accountRow(const QuelboHelperWire::GitHubAccount &account);

    QuelboGitHubAccountsModel *model_;
    Services services_;

    QWidget *notice_ = nullptr;
    QLabel *noticeTitle_ = nullptr;
    QLabel *noticeIcon_ = nullptr;
    QLabel *noticeText_ = nullptr;
    QPushButton *noticeAction_ = nullptr;
    QPushButton *noticeRefresh_ = nullptr;
    QWidget *loading_ = nullptr;
    QuelboStatusLine *error_ = nullptr;
    QWidget *accountList_ = nullptr;
    // One row per account, by login, made again only when that account changed.
    std::unique_ptr<QuelboKeyedWidgetRows<QuelboHelperWire::GitHubAccount>> accountRows_;
    QWidget *emptyState_ = nullptr;
    QuelboStatusLine *message_ = nullptr;
    QPushButton *signIn_ = nullptr;
    QPushButton *listRefresh_ = nullptr;
    QWidget *working_ = nullptr;
    QLineEdit *name_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLabel *identityCaption_ = nullptr;
    QPushButton *saveIdentity_ = nullptr;
    bool shownBefore_ = false;
};
