#include "QuelboGitHubAccountsModel.h"

#include "apps/quelbo/helper_client/QuelboHelperAccountClient.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "libs/utilities/QuelboFuture.h"

QuelboGitHubAccountsModel::QuelboGitHubAccountsModel(QuelboHelperClient &client, QObject *parent)
    : QObject(parent)
    , client_(&client)
{
}

QuelboGitHubAccountsModel::~QuelboGitHubAccountsModel() = default;

void QuelboGitHubAccountsModel::update(const std::function<void(State &)> &change)
{
    change(state_);
    Q_EMIT changed();
}

void QuelboGitHubAccountsModel::setGitUserName(const QString &name)
{
    if (name != state_.gitUserName)
        update([&](State &s) { s.gitUserName = name; });
}

void QuelboGitHubAccountsModel::setGitUserEmail(const QString &email)
{
    if (email != state_.gitUserEmail)
        update([&](State &s) { s.gitUserEmail = email; });
}

void QuelboGitHubAccountsModel::refresh()
{
    run([](QuelboHelperClient &client) {
        return client.accounts().githubRequest(QStringLiteral("v1/github/accounts"), QStringLiteral("GET"), {});
    });
}

void QuelboGitHubAccountsModel::signIn()
{
    run([](QuelboHelperClient &client) {
        return client.accounts().githubRequest(QStringLiteral("v1/github/login"), QStringLiteral("POST"), {},
                                               signInTimeoutSeconds);
    });
}

void QuelboGitHubAccountsModel::switchAccount(const QString &login)
{
    run([login](QuelboHelperClient &client) { return client.accounts().switchGitHubAccount(login); },
        QStringLiteral("Could not switch to @%1: ").arg(login));
}

void QuelboGitHubAccountsModel::signOut(const QString &login)
{
    run([login](QuelboHelperClient &client) { return client.accounts().logOutGitHubAccount(login); },
        QStringLiteral("Could not sign out @%1: ").arg(login));
}

void QuelboGitHubAccountsModel::saveIdentity()
{
    const QString name = state_.gitUserName;
    const QString email = state_.gitUserEmail;
    run([name, email](QuelboHelperClient &client) { return client.accounts().setGitIdentity(name, email); });
}

void QuelboGitHubAccountsModel::run(Request request, const QString &failurePrefix)
{
    if (state_.isWorking)
        return;
    update([](State &s) {
        s.isWorking = true;
        s.errorMessage.reset();
    });
    QuelboHelperClient *client = client_;
    using Result = std::expected<GitHubAccountsStatus, QuelboExternalHelperError>;
    QuelboFuture::whenFinished(client->async([client, request] { return request(*client); }), this,
                               [this, failurePrefix](const QFuture<Result> &done) {
        const Result result = done.resultCount() ? done.result() : std::unexpected(QuelboExternalHelperError::unavailable());
        update([&](State &s) {
            if (result) {
                s.status = *result;
                s.helperState = HelperState::ready;
                s.gitUserName = result->gitUserName.value_or(QString());
                s.gitUserEmail = result->gitUserEmail.value_or(QString());
            } else {
                switch (result.error().code) {
                // A Helper that is not there, cannot be reached or does not
                // answer in time: the pane says the Helper is required.
                case QuelboExternalHelperErrorCode::unavailable:
                case QuelboExternalHelperErrorCode::unauthorized:
                case QuelboExternalHelperErrorCode::timedOut:
                case QuelboExternalHelperErrorCode::connectionFailed:
                    s.status.reset();
                    s.helperState = HelperState::unavailable;
                    break;
                case QuelboExternalHelperErrorCode::updateRequired:
                    s.status.reset();
                    s.helperState = HelperState::updateRequired;
                    break;
                default:
                    s.errorMessage = failurePrefix + result.error().errorDescription();
                    break;
                }
            }
            s.isWorking = false;
        });
    });
}
