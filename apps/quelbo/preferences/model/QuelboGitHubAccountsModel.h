#pragma once

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"
#include "libs/helper_protocol/QuelboGitHubAccountTypes.h"

#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class QuelboHelperClient;

// The GitHub accounts that the GitHub command-line tool knows where Quelbo
// Helper runs, and the git commit identity there. Every action is one Helper
// request whose reply is the whole new picture. Owned by the Source Accounts
// pane; main thread only; one request at a time (a second is ignored).
class QuelboGitHubAccountsModel final : public QObject {
    Q_OBJECT

public:
    using GitHubAccountsStatus = QuelboHelperWire::GitHubAccountsStatus;

    enum class HelperState { ready, unavailable, updateRequired };

    struct State {
        std::optional<GitHubAccountsStatus> status;
        HelperState helperState = HelperState::ready;
        bool isWorking = false;
        std::optional<QString> errorMessage;
        QString gitUserName;
        QString gitUserEmail;
    };

    // The browser sign-in waits this long for the user.
    static constexpr double signInTimeoutSeconds = 600;

    explicit QuelboGitHubAccountsModel(QuelboHelperClient &client, QObject *parent = nullptr);
    ~QuelboGitHubAccountsModel() override;

    const State &state() const { return state_; }

    // The identity fields, edited directly by the pane.
    void setGitUserName(const QString &name);
    void setGitUserEmail(const QString &email);

    void refresh();
    void signIn();
    void switchAccount(const QString &login);
    void signOut(const QString &login);
    // Sends the name and e-mail exactly as they stand.
    void saveIdentity();

Q_SIGNALS:
    void changed();

private:
    using Request = std::function<std::expected<GitHubAccountsStatus, QuelboExternalHelperError>(QuelboHelperClient &)>;
    // failurePrefix names the account a failed request was about.
    void run(Request request, const QString &failurePrefix = {});
    void update(const std::function<void(State &)> &change);

    QuelboHelperClient *client_;
    State state_;
};
