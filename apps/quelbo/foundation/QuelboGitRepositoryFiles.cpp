/*
 * Parses the text of HEAD and of the configuration with small hand-written rules, and strips
 * credentials from URLs meant for display. The parsing functions touch no files; those that take a
 * project path read the file and hand its text over. remoteURLFromConfig returns the URL as
 * written, credentials included, so anything bound for the screen has to pass through
 * displayableRemoteURL, as originRemoteURL does.
 */
#include "QuelboGitRepositoryFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace QuelboGitRepositoryFiles {

namespace {

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// Spaces and tabs only: the line is already split at line feeds.
QString trimmedBlanks(const QString &text)
{
    // A carriage return is trimmed as well, so a file with CRLF line ends parses the same.
    qsizetype start = 0, end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t' || text.at(start) == u'\r'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t' || text.at(end - 1) == u'\r'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString branchFromHead(const QString &headText)
{
    const QString text = headText.trimmed();
    const QString prefix = QStringLiteral("ref: refs/heads/");
    if (text.startsWith(prefix))
        return text.mid(prefix.size());
    // A commit starting 3f2a9c1d gives "detached at 3f2a9c1"; other text gives its first 7
    // characters alone.
    return isDetachedHead(text) ? QStringLiteral("detached at ") + text.left(7) : text.left(7);
}

bool isDetachedHead(const QString &headText)
{
    // Matches 40 hex digits (SHA-1) or 40 + 24 = 64 (SHA-256), in lower case only.
    static const QRegularExpression commit(QStringLiteral("^[0-9a-f]{40}([0-9a-f]{24})?$"));
    return commit.match(headText.trimmed()).hasMatch();
}

std::optional<QString> remoteURLFromConfig(const QString &configText)
{
    std::optional<QString> remote;
    std::optional<QString> first;
    const QString sectionPrefix = QStringLiteral("[remote \"");
    for (const QString &raw : configText.split(u'\n')) {
        const QString line = trimmedBlanks(raw);
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // The size test leaves room for the closing quote and bracket, which are then cut off:
            // [remote "origin"] has 17 characters, less 9 and 2 leaves the 6 of origin.
            if (line.startsWith(sectionPrefix) && line.size() >= sectionPrefix.size() + 2)
                remote = line.mid(sectionPrefix.size(), line.size() - sectionPrefix.size() - 2);
            else
                remote.reset();
            continue;
        }
        // Lines before the first remote section, or under another kind of section, are passed
        // over.
        if (!remote)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // The whole key must be url, so a pushurl line is not taken for it.
        if (equals < 0 || trimmedBlanks(line.left(equals)) != u"url")
            continue;
        const QString value = line.mid(equals + 1).trimmed();
        if (value.isEmpty())
            continue;
        // origin ends the search wherever it stands; for other remotes the earliest URL is kept as
        // the fallback.
        if (*remote == u"origin")
            return value;
        if (!first)
            first = value;
    }
    return first;
}

QString displayableRemoteURL(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || !url.contains(QStringLiteral("://")))
        return url; // "user@host:path" names an account, never a secret
    const bool web = parsed.scheme() == u"http" || parsed.scheme() == u"https";
    if (web && !parsed.userInfo().isEmpty())
        return parsed.adjusted(QUrl::RemoveUserInfo).toString();
    if (!parsed.password().isEmpty())
        return parsed.adjusted(QUrl::RemovePassword).toString();
    return url;
}

QString displayableRemoteText(const QString &text)
{
    // A match stops at white space or a quote, so a quoted URL leaves its closing quote outside.
    static const QRegularExpression url(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s'\"]+"));
    QString shown;
    qsizetype from = 0;
    for (auto it = url.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        shown += text.mid(from, match.capturedStart() - from) + displayableRemoteURL(match.captured());
        from = match.capturedEnd();
    }
    return shown + text.mid(from);
}

QString headBranch(const QString &projectPath)
{
    const auto text = readText(projectPath + QStringLiteral("/.git/HEAD"));
    return text ? branchFromHead(*text) : QStringLiteral("\u2014");
}

bool headIsDetached(const QString &projectPath)
{
    const auto text = readText(projectPath + QStringLiteral("/.git/HEAD"));
    // An unreadable HEAD counts as not detached.
    return text && isDetachedHead(*text);
}

std::optional<QString> originRemoteURL(const QString &projectPath)
{
    const auto text = readText(projectPath + QStringLiteral("/.git/config"));
    if (!text)
        return std::nullopt;
    const auto url = remoteURLFromConfig(*text);
    return url ? std::optional<QString>(displayableRemoteURL(*url)) : std::nullopt;
}

} // namespace QuelboGitRepositoryFiles
