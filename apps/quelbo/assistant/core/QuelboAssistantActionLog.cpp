/*
 * Appends one JSON line to the action log for each approved edit, recording when, which project
 * and file, and how long the old and new texts were. The entry is built first and then either
 * appended to the existing log or written as a new file; failures to create the folder or write
 * the line go to the log category and not to the caller.
 */
#include "QuelboAssistantActionLog.h"

#include "QuelboAssistantPathPolicy.h"
#include "QuelboAssistantCoreLogging.h"
#include "QuelboAssistantText.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/assistant/core/QuelboAssistantCoreLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace QuelboAssistantActionLog {

namespace {

void logFailure(const QString &description)
{
    ALog(quelboAssistantCoreLog()).log(QStringLiteral("Assistant action log could not be updated: %1").arg(description),
               QuelboLogLevel::error);
}

// The proposal is reduced to this before anything is written, so the log receives the lengths of
// the texts and not the texts.
struct Entry {
    QString timestamp;
    QString action;
    QString project;
    QString file;
    qint64 originalCharacters = 0;
    qint64 replacementCharacters = 0;
};

// The strings are the keys in the file; renaming one makes new lines differ from those already
// logged.
const auto entryFields = [](auto &m, const Entry &e) {
    m.required("timestamp", e.timestamp);
    m.required("action", e.action);
    m.required("project", e.project);
    m.required("file", e.file);
    m.required("originalCharacters", e.originalCharacters);
    m.required("replacementCharacters", e.replacementCharacters);
};

} // namespace

void recordApprovedEdit(const QuelboAssistantEditProposal &proposal)
{
    std::optional<QUrl> folderURL = QuelboAppFolders::appSupportFolderURL;
    if (!folderURL)
        folderURL = QuelboAppFolders::appSupportFileURL(QuelboAppFolders::appSupportFolderName);
    if (!folderURL)
        return;
    const QString folder = folderURL->toLocalFile();
    // mkpath also succeeds when the folder already exists, so this runs on every call.
    if (!QDir().mkpath(folder)) {
        logFailure(QStringLiteral("The folder “%1” could not be created.").arg(folder));
        return;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("AssistantActions.jsonl"));

    // Values are matched to the fields of Entry by position. Cleaning the project path drops a
    // trailing slash, so "/work/app/" gives "app" and not an empty name. A file with no
    // project-relative path is logged by its bare name.
    const Entry entry{
        quelboIsoDateText(QDateTime::currentDateTimeUtc()),
        QStringLiteral("approved-file-edit"),
        QFileInfo(QDir::cleanPath(proposal.projectURL.toLocalFile())).fileName(),
        assistantRelativePath(proposal.fileURL, proposal.projectURL)
            .value_or(QFileInfo(proposal.fileURL.toLocalFile()).fileName()),
        QuelboAssistantText::characterCount(proposal.originalContent),
        QuelboAssistantText::characterCount(proposal.replacementContent),
    };
    QuelboJson::OrderedWriter writer;
    entryFields(writer, entry);
    const QByteArray line = writer.line();

    // An existing log has to be opened for appending; the atomic write below puts a whole file in
    // place and would lose the earlier lines.
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            logFailure(file.errorString());
            return;
        }
        if (file.write(line) != line.size())
            logFailure(file.errorString());
        return;
    }
    if (auto written = QuelboAtomicFile::writeAtomically(path, line); !written)
        logFailure(written.error());
}

} // namespace QuelboAssistantActionLog
