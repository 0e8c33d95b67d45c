/*
 * Reads a finished chat reply and turns it into at most one typed proposal, either a replacement
 * of the current file or a project action. Both parsers work by elimination: each check that fails
 * returns nothing, so a caller gets either a complete proposal or none, without a reason. The edit
 * parser relies on the path policy for permission and for comparing names. A reply that holds an
 * edit marker yields no action, so the two parsers cannot both succeed on the same reply.
 */
#include "QuelboAssistantProjectAction.h"

#include "QuelboAssistantPathPolicy.h"
#include "QuelboAssistantText.h"

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QSet>

namespace {

// The body of the only block with this marker, fenced exactly: nothing but
// white space after the marker or after the closing fence on their lines.
std::optional<QString> chatModeBlock(const QString &marker, const QString &reply)
{
    return QuelboAssistantText::fencedBody(marker, reply, true);
}

// The body of the only edit block of the form agent mode writes
// ("```quelbo-edit:relative/path.py"), when that path is the current file.
std::optional<QString> pathFormBlock(const QString &reply, const QUrl &fileURL, const QUrl &projectURL)
{
    // The m flag lets ^ and $ match at each line, and s lets the body span lines. The lazy body
    // stops at the first closing fence that stands at a line start with only blanks after it. A
    // line feed is needed on both sides of the body.
    static const QRegularExpression block(QStringLiteral("(?ms)^```quelbo-edit:([^\\n]+)\\n(.*?)\\n```[ \\t]*$"));
    QRegularExpressionMatchIterator matches = block.globalMatch(reply);
    if (!matches.hasNext())
        return std::nullopt;
    // Taking one match and finding another means two edits, and neither is chosen.
    const QRegularExpressionMatch match = matches.next();
    if (matches.hasNext())
        return std::nullopt;
    const QString named = QuelboAssistantText::trimmed(match.captured(1));
    const std::optional<QString> current = assistantRelativePath(fileURL, projectURL);
    // Cleaning makes ./src/main.py and src//main.py equal to src/main.py. The name from the reply
    // is cleaned as text only, while the current path has its links resolved, so a name that goes
    // through a link does not match.
    if (named.isEmpty() || named.startsWith(QLatin1Char('/')) || !current || QDir::cleanPath(named) != *current)
        return std::nullopt;
    return match.captured(2);
}

// A task name may be known to the project and still be refused here; a new task becomes open to
// replies only once it is added to this set.
const QSet<QuelboProjectTask> acceptedTasks{QuelboProjectTask::compile, QuelboProjectTask::test, QuelboProjectTask::ruff,
                                            QuelboProjectTask::mypy, QuelboProjectTask::analyze};

// Compares the key sets both ways, so an additional member is refused just like a missing one. No
// unknown option is silently ignored.
bool hasExactly(const QJsonObject &object, const QSet<QString> &keys)
{
    const QStringList present = object.keys();
    return QSet<QString>(present.begin(), present.end()) == keys;
}

} // namespace

std::optional<QuelboAssistantEditProposal> parseChatModeEdit(const QString &reply, const QuelboAssistantContext &context,
                                                             bool includedCompleteFile)
{
    // The replacement stands for the whole file, so a model that saw only a part of it could drop
    // the rest.
    if (!includedCompleteFile || !context.projectURL || !context.fileURL || !context.currentFileContent)
        return std::nullopt;
    if (!isAssistantPathAllowed(*context.fileURL, *context.projectURL))
        return std::nullopt;
    // The plain marker is tried first; the form that carries a path is read only when that yields
    // nothing.
    auto body = chatModeBlock(QStringLiteral("```quelbo-edit"), reply);
    if (!body)
        body = pathFormBlock(reply, *context.fileURL, *context.projectURL);
    if (!body)
        return std::nullopt;
    const QString &current = *context.currentFileContent;
    // Line ends are settled before the comparison below: for a file "a\n", the body "a" becomes
    // "a\n" and counts as no change.
    QString replacement = *body;
    // The replacement ends with a line feed exactly when the file does.
    if (current.endsWith(QLatin1Char('\n')) && !replacement.endsWith(QLatin1Char('\n')))
        replacement += QLatin1Char('\n');
    else if (!current.endsWith(QLatin1Char('\n')) && replacement.endsWith(QLatin1Char('\n')))
        replacement.chop(1);
    // Exactly 64000 characters still pass. An empty or unchanged replacement is no proposal.
    if (replacement.isEmpty() || QuelboAssistantText::characterCount(replacement) > 64000 || replacement == current)
        return std::nullopt;
    // The text the edit was based on travels with the replacement.
    return QuelboAssistantEditProposal{quelboAssistantStandardizedURL(*context.projectURL),
                                       quelboAssistantStandardizedURL(*context.fileURL), current, replacement};
}

std::optional<QuelboAssistantProjectActionProposal> parseProjectAction(const QString &reply,
                                                                       const std::optional<QUrl> &projectURL)
{
    // The bare marker anywhere in the reply is enough to rule out an action, even when its block
    // would not parse as an edit.
    if (!projectURL || reply.contains(QStringLiteral("```quelbo-edit")))
        return std::nullopt;
    const auto block = chatModeBlock(QStringLiteral("```quelbo-action"), reply);
    if (!block)
        return std::nullopt;
    const QString body = QuelboAssistantText::trimmed(*block);
    // The size is checked before the JSON is parsed; 512 characters still pass.
    if (body.isEmpty() || QuelboAssistantText::characterCount(body) > 512)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing member reads as undefined, which is not a string, so it is refused together with
    // numbers and null.
    const QJsonValue action = object.value(QLatin1String("action"));
    if (!action.isString())
        return std::nullopt;
    const QString name = action.toString();
    std::optional<QuelboAssistantProjectAction> proposed;
    if (name == QLatin1String("run-project-task")) {
        const QJsonValue taskValue = object.value(QLatin1String("task"));
        if (!hasExactly(object, {QStringLiteral("action"), QStringLiteral("task")}) || !taskValue.isString())
            return std::nullopt;
        const auto task = quelboProjectTaskFromRaw(taskValue.toString());
        if (!task || !acceptedTasks.contains(*task))
            return std::nullopt;
        proposed = QuelboAssistantProjectAction::projectTask(*task);
    } else if (name == QLatin1String("run-active-configuration")) {
        // A "task" member is refused here, since this action takes no argument.
        if (!hasExactly(object, {QStringLiteral("action")}))
            return std::nullopt;
        proposed = QuelboAssistantProjectAction::runActiveConfiguration();
    } else if (name == QLatin1String("install-project-dependencies")) {
        if (!hasExactly(object, {QStringLiteral("action")}))
            return std::nullopt;
        proposed = QuelboAssistantProjectAction::installProjectDependencies();
    } else {
        return std::nullopt;
    }
    // Each branch that gets this far has set the action, so the dereference holds.
    return QuelboAssistantProjectActionProposal{quelboAssistantStandardizedURL(*projectURL), *proposed};
}
