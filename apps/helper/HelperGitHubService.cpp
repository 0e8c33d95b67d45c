/*
 * Answers GitHub account requests by running the gh and git command line tools and turning their
 * output into JSON replies. Signing in, switching and signing out each run one gh command and,
 * when it succeeds, end in the same status reply, so the caller gets the account list as it stands
 * after the change. That status reads the git identity first, then asks gh for its accounts as
 * JSON, and falls back to parsing gh's text output when no JSON can be read. The state kept
 * between requests is a lock-guarded note of which gh programs lack the JSON form.
 */
#include "apps/helper/HelperGitHubService.h"

#include "apps/helper/HelperCommandLineTools.h"

#include <QHash>
#include <QJsonArray>

#include <mutex>
#include <QRegularExpression>

namespace HelperGitHubService {

namespace {

using namespace std::chrono_literals;
namespace Tools = HelperCommandLineTools;

const QString host = QStringLiteral("github.com");

// An error means the tool gave no result at all; a tool that ran and failed still comes back as a
// value, so callers check the exit code separately.
std::expected<Tools::Finished, QString> runTool(const QString &program, const QStringList &arguments,
                                                std::chrono::milliseconds limit)
{
    Tools::Options options;
    options.limit = limit;
    return Tools::run(program, arguments, options);
}

// Accounts from the tool's JSON status (newer versions).
std::optional<QJsonArray> accountsFromJson(const QJsonDocument &document)
{
    // No value means the output is not the JSON form and the caller should try the text one; an
    // empty array is a real answer, meaning no accounts.
    if (!document.isObject() || !document.object().value(QStringLiteral("hosts")).isObject())
        return std::nullopt;
    QJsonArray accounts;
    // A host that is absent from the object yields an empty array here, not a failure.
    for (const QJsonValue &value : document.object().value(QStringLiteral("hosts")).toObject().value(host).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString login = entry.value(QStringLiteral("login")).toString();
        if (login.isEmpty())
            continue;
        accounts.append(QJsonObject{{QStringLiteral("login"), login},
                                    {QStringLiteral("active"), entry.value(QStringLiteral("active")).toBool()},
                                    {QStringLiteral("state"), entry.value(QStringLiteral("state")).toString()},
                                    {QStringLiteral("gitProtocol"), entry.value(QStringLiteral("gitProtocol")).toString()}});
    }
    return accounts;
}

// Accounts from the tool's text status:
//   github.com
//     ✓ Logged in to github.com account octocat (keyring)
//     - Active account: true
//     - Git operations protocol: https
QJsonArray accountsFromText(const QString &output)
{
    // For the sample line above, the captures are "Logged in", "github.com" and "octocat"; the
    // leading mark must be there but is not captured.
    static const QRegularExpression header(QStringLiteral("^\\s*\\S+\\s+(.*\\S)\\s+to (\\S+) account (\\S+)"));
    // The key stops at the first colon, so a value may contain colons itself.
    static const QRegularExpression detail(QStringLiteral("^\\s*-\\s*([^:]+):\\s*(.*)$"));
    QJsonArray accounts;
    QJsonObject current;
    auto flush = [&] {
        if (!current.isEmpty())
            accounts.append(current);
        current = {};
    };
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (const auto match = header.match(line); match.hasMatch()) {
            // The previous account is closed before the host is checked; otherwise the detail
            // lines of another host's account would overwrite it.
            flush();
            if (match.captured(2) != host)
                continue;
            // Activity and protocol come on later lines, so they start as false and empty and stay
            // so if those lines are missing.
            current = {{QStringLiteral("login"), match.captured(3)},
                       {QStringLiteral("active"), false},
                       {QStringLiteral("state"), match.captured(1).trimmed()},
                       {QStringLiteral("gitProtocol"), QString()}};
        } else if (const auto item = detail.match(line); item.hasMatch() && !current.isEmpty()) {
            const QString key = item.captured(1).trimmed();
            const QString value = item.captured(2).trimmed();
            if (key == QLatin1String("Active account"))
                current.insert(QStringLiteral("active"), value == QLatin1String("true"));
            else if (key == QLatin1String("Git operations protocol"))
                current.insert(QStringLiteral("gitProtocol"), value);
        }
    }
    // No header follows the last account, so it has to be added here.
    flush();
    return accounts;
}

// Gives an empty string when git is missing, the call fails or the key is not set; the status then
// leaves that field out.
QString gitIdentity(const QString &key)
{
    const QString git = Tools::find(QStringLiteral("git"));
    if (git.isEmpty())
        return {};
    auto result = runTool(git, {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--get"), key}, 10s);
    return result && result->exitCode == 0 ? result->stdoutText.trimmed() : QString();
}

// The status every GitHub request answers with; the message is the note of
// the request that led to it.
HelperReply status(const QString &message = {})
{
    QJsonObject reply{{QStringLiteral("ok"), true}};
    for (const auto &[key, field] : {std::pair{"user.name", "gitUserName"}, std::pair{"user.email", "gitUserEmail"}})
        if (const QString value = gitIdentity(QLatin1String(key)); !value.isEmpty())
            reply.insert(QLatin1String(field), value);
    const QString gh = Tools::find(QStringLiteral("gh"));
    reply.insert(QStringLiteral("cliInstalled"), !gh.isEmpty());
    // A missing gh is still an ok reply, with an empty list and an explanation that takes the
    // place of the caller's message.
    if (gh.isEmpty()) {
        reply.insert(QStringLiteral("accounts"), QJsonArray());
        reply.insert(QStringLiteral("message"),
                     QStringLiteral("GitHub CLI was not found. Install it so that gh is on PATH to manage GitHub accounts."));
        return {200, reply};
    }
    QJsonArray accounts;
    // The application waits only a few seconds: a gh known to lack the JSON
    // status is asked for the text one straight away.
    static std::mutex knownLock;
    // Keyed by the program's path and kept for the life of the process; a path not seen yet is
    // assumed to know JSON.
    static QHash<QString, bool> knowsJson;
    bool tryJson = true;
    {
        // The lock covers just the lookup, so other requests do not wait while gh runs.
        std::lock_guard guard(knownLock);
        tryJson = knowsJson.value(gh, true);
    }
    std::optional<QJsonArray> parsed;
    if (tryJson) {
        auto json = runTool(gh, {QStringLiteral("auth"), QStringLiteral("status"), QStringLiteral("--hostname"), host,
                                 QStringLiteral("--json"), QStringLiteral("hosts")},
                            30s);
        parsed = json ? accountsFromJson(Tools::jsonOutput(*json)) : std::nullopt;
        // Only a rejected flag is remembered. After any other failure this request uses the text
        // form, but the next one tries JSON again.
        if (json && !parsed && json->stderrText.contains(QStringLiteral("unknown flag"))) {
            std::lock_guard guard(knownLock);
            knowsJson.insert(gh, false);
        }
    }
    if (parsed) {
        accounts = *parsed;
    } else {
        // Versions without the JSON form print the status as text, on either stream.
        auto text = runTool(gh, {QStringLiteral("auth"), QStringLiteral("status"), QStringLiteral("--hostname"), host}, 30s);
        if (!text)
            return HelperReply::failure(text.error());
        // The line break keeps the last line of one stream from merging with the first of the
        // other. The exit code is not consulted: output without accounts gives an empty list.
        accounts = accountsFromText(text->stdoutText + QLatin1Char('\n') + text->stderrText);
    }
    reply.insert(QStringLiteral("accounts"), accounts);
    if (!message.isEmpty())
        reply.insert(QStringLiteral("message"), message);
    else if (accounts.isEmpty())
        reply.insert(QStringLiteral("message"), QStringLiteral("No GitHub account is signed in."));
    return {200, reply};
}

// GitHub logins: letters, digits and single hyphens, never an option.
bool validLogin(const QString &login)
{
    // One leading letter or digit plus up to 38 more characters allows 1 to 39 in all, and
    // anchoring rejects a login with anything else around it.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9](?:[A-Za-z0-9-]{0,38})")));
    return pattern.match(login).hasMatch();
}

// The login is checked before it becomes a gh argument. The text in done carries a %1 that is
// filled with the login once gh succeeds.
HelperReply accountCommand(const QJsonObject &body, const QString &command, const QString &done)
{
    const QString login = HelperBody::textOr(body, "login");
    if (!validLogin(login))
        return HelperReply::failure(QStringLiteral("“%1” is not a GitHub login.").arg(login));
    const QString gh = Tools::find(QStringLiteral("gh"));
    if (gh.isEmpty())
        return status();
    auto finished = runTool(gh, {QStringLiteral("auth"), command, QStringLiteral("--hostname"), host, QStringLiteral("--user"), login}, 60s);
    if (!finished)
        return HelperReply::failure(finished.error());
    if (finished->exitCode != 0)
        return HelperReply::failure(Tools::failureText(*finished, QStringLiteral("gh auth %1 failed.").arg(command)));
    return status(done.arg(login));
}

} // namespace

HelperReply accounts(const QJsonObject &)
{
    return status();
}

// Blocks until gh ends, for up to 590 seconds, since the user has to finish in the browser.
HelperReply login(const QJsonObject &)
{
    const QString gh = Tools::find(QStringLiteral("gh"));
    if (gh.isEmpty())
        return status();
    // The browser flow: the tool prints a one-time code and waits for the
    // sign-in to finish in the browser.
    auto finished = runTool(gh, {QStringLiteral("auth"), QStringLiteral("login"), QStringLiteral("--hostname"), host,
                                 QStringLiteral("--web"), QStringLiteral("--git-protocol"), QStringLiteral("https")},
                            590s);
    if (!finished)
        return HelperReply::failure(finished.error());
    if (finished->exitCode != 0)
        return HelperReply::failure(Tools::failureText(*finished, QStringLiteral("GitHub sign-in did not finish.")));
    return status(QStringLiteral("Signed in to GitHub."));
}

// The command word is used both as the gh auth subcommand and in the fallback failure text.
HelperReply switchAccount(const QJsonObject &body)
{
    return accountCommand(body, QStringLiteral("switch"), QStringLiteral("Switched to %1."));
}

HelperReply logout(const QJsonObject &body)
{
    return accountCommand(body, QStringLiteral("logout"), QStringLiteral("Signed out %1."));
}

} // namespace HelperGitHubService
