#include "QuelboAssistantEditsModel.h"

#include "QuelboProjectReplace.h"

#include "apps/quelbo/assistant/core/QuelboAssistantActionLog.h"
#include "apps/quelbo/assistant/core/QuelboAssistantPathPolicy.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QSet>

namespace {

using Failure = QuelboAssistantEditFailure;
using Error = QuelboAssistantEditError;

constexpr qsizetype largestBatch = 4;

// Where a file really is: links resolved, so two spellings of one file (or
// a link to it) meet, and the write replaces the file, never the link.
QString canonicalPath(const QUrl &url)
{
    return QuelboPathContainment::canonicalPath(QuelboTextUtil::standardizedPath(url));
}

} // namespace

// One batch on its way through the checks; the editor's text is awaited in
// the middle, so the walk resumes from `next`.
struct QuelboAssistantEditsModel::Batch {
    QList<QuelboAssistantEditProposal> proposals;
    QString root;
    std::optional<QString> selectedPath;
    QSet<QString> seen;
    QuelboProjectReplace::Plan plan;
    qsizetype next = 0;
    std::shared_ptr<QPromise<QuelboAssistantEditOutcome>> promise;

    void finish(QuelboAssistantEditOutcome outcome)
    {
        promise->addResult(std::move(outcome));
        promise->finish();
    }
};

namespace {

using Batch = QuelboAssistantEditsModel::Batch;

// Checks 1 to 5 of one proposal: what needs no reading.
std::optional<Error> checkTarget(Batch &batch, const QuelboAssistantEditProposal &proposal, const QString &path)
{
    if (canonicalPath(proposal.projectURL) != batch.root)
        return Error::invalidTarget; // made in another window
    if (!isAssistantPathAllowed(proposal.fileURL, QUrl::fromLocalFile(batch.root)))
        return Error::invalidTarget;
    if (batch.seen.contains(path))
        return Error::invalidTarget; // two proposals for one file
    batch.seen.insert(path);
    if (proposal.replacementContent.isEmpty() || proposal.replacementContent == proposal.originalContent)
        return Error::invalidTarget;
    return std::nullopt;
}

// What the file holds on disk: its bytes, and whether it exists.
struct DiskFile {
    bool exists = false;
    bool readable = true;
    QByteArray bytes;
};

DiskFile readDisk(const QString &path)
{
    DiskFile disk;
    const QFileInfo info(path);
    disk.exists = info.exists();
    if (!disk.exists)
        return disk;
    // A folder (or anything else that is not a file) is no target.
    QFile file(path);
    disk.readable = info.isFile() && file.open(QIODevice::ReadOnly);
    if (disk.readable)
        disk.bytes = file.readAll();
    return disk;
}

// Checks 7 to 9, once the current text is known, and the record to write.
std::optional<Error> acceptCurrentText(Batch &batch, const QuelboAssistantEditProposal &proposal, const QString &path,
                                       const DiskFile &disk, const QString &current)
{
    if (current != proposal.originalContent)
        return Error::staleContent;
    if (!QFileInfo(QFileInfo(path).path()).isDir())
        return Error::invalidTarget; // folders are never created
    QuelboProjectReplace::FileChange change;
    change.fileURL = QUrl::fromLocalFile(path);
    change.existedOnDisk = disk.exists;
    // A roll-back puts back these bytes, never the editor's unsaved text.
    change.diskBytes = disk.bytes;
    change.newText = proposal.replacementContent;
    change.count = 1;
    batch.plan.files.append(change);
    batch.plan.count += 1;
    return std::nullopt;
}

const QString beforeEditLabel = QStringLiteral("Before assistant edit");
const QString editLabel = QStringLiteral("Assistant edit");

// Runs `then` on context's thread once every record has finished, however
// each ended: a version the history could not keep never stops the edit.
void afterRecords(const QList<QFuture<bool>> &records, QObject *context, std::function<void()> then)
{
    if (records.isEmpty())
        return then();
    auto remaining = std::make_shared<qsizetype>(records.size());
    auto done = std::make_shared<std::function<void()>>(std::move(then));
    for (const QFuture<bool> &record : records)
        QuelboFuture::whenFinished(record, context, [remaining, done](const QFuture<bool> &) {
            if (--*remaining == 0)
                (*done)();
        });
}

// Phase 3: the writes, then the editor, the log and the tree.
QuelboAssistantEditOutcome writeAssistantEdits(const QuelboProjectWriteHooks &hooks,
                                               const QList<QuelboAssistantEditProposal> &proposals,
                                               const QuelboProjectReplace::Plan &plan)
{
    // All or none: a failed write puts back what the earlier ones replaced
    // and removes the files they created.
    if (auto written = QuelboProjectReplace::apply(plan); !written) {
        // A file that changed on disk since it was checked is a stale proposal.
        if (written.error().refusal())
            return std::unexpected(Failure::refusal(Error::staleContent));
        return std::unexpected(Failure{std::nullopt, written.error().description()});
    }
    if (const auto selected = hooks.selectedFile()) {
        const QString selectedPath = canonicalPath(*selected);
        for (const QuelboAssistantEditProposal &proposal : proposals) {
            if (canonicalPath(proposal.fileURL) != selectedPath)
                continue;
            // What was written becomes the document's saved state, and the
            // editor's change to it one step that Undo takes back.
            hooks.adoptWrittenTextUndoably(*selected, proposal.replacementContent);
            break;
        }
    }
    for (const QuelboAssistantEditProposal &proposal : proposals)
        QuelboAssistantActionLog::recordApprovedEdit(proposal);
    hooks.refreshProjectTree();
    return {};
}

} // namespace

// Phase 2: the local history keeps every existing file's present text before
// anything is written, and each new text once it is, so every applied edit
// can be taken back from there (and, in the open editor, with Undo).
void QuelboAssistantEditsModel::recordAndWrite(const std::shared_ptr<Batch> &batch)
{
    QList<QFuture<bool>> before;
    for (qsizetype index = 0; index < batch->plan.files.size(); ++index)
        if (batch->plan.files.at(index).existedOnDisk)
            before.append(hooks_.recordHistory(batch->plan.files.at(index).fileURL, batch->proposals.at(index).originalContent,
                                               beforeEditLabel));
    const QPointer<QuelboAssistantEditsModel> self(this);
    afterRecords(before, this, [self, batch] {
        if (!self)
            return batch->finish(std::unexpected(Failure{std::nullopt, QStringLiteral("The window was closed.")}));
        QuelboAssistantEditOutcome outcome = writeAssistantEdits(self->hooks_, batch->proposals, batch->plan);
        if (!outcome)
            return batch->finish(std::move(outcome));
        QList<QFuture<bool>> after;
        for (const QuelboProjectReplace::FileChange &file : std::as_const(batch->plan.files))
            after.append(self->hooks_.recordHistory(file.fileURL, file.newText, editLabel));
        afterRecords(after, self.data(), [batch] { batch->finish({}); });
    });
}

QuelboAssistantEditsModel::QuelboAssistantEditsModel(const QUrl &projectURL, QuelboProjectWriteHooks hooks,
                                                     QObject *parent)
    : QObject(parent), projectURL_(projectURL), hooks_(std::move(hooks))
{
}

QuelboAssistantEditsModel::~QuelboAssistantEditsModel() = default;

QFuture<QuelboAssistantEditOutcome>
QuelboAssistantEditsModel::applyProposals(const QList<QuelboAssistantEditProposal> &proposals)
{
    auto batch = std::make_shared<Batch>();
    batch->promise = std::make_shared<QPromise<QuelboAssistantEditOutcome>>();
    batch->promise->start();
    QFuture<QuelboAssistantEditOutcome> future = batch->promise->future();
    if (proposals.isEmpty() || proposals.size() > largestBatch) {
        batch->finish(std::unexpected(Failure::refusal(Error::invalidTarget)));
        return future;
    }
    batch->proposals = proposals;
    batch->root = canonicalPath(projectURL_);
    if (const auto selected = hooks_.selectedFile())
        batch->selectedPath = canonicalPath(*selected);

    // Walks the proposals in order and returns when it must wait for the
    // editor; the wait's continuation keeps the walk alive, nothing else does.
    const QPointer<QuelboAssistantEditsModel> self(this);
    auto walk = std::make_shared<std::function<void()>>();
    *walk = [self, batch, weakWalk = std::weak_ptr(walk)] {
        if (!self)
            return batch->finish(std::unexpected(Failure{std::nullopt, QStringLiteral("The window was closed.")}));
        while (batch->next < batch->proposals.size()) {
            const QuelboAssistantEditProposal &proposal = batch->proposals.at(batch->next++);
            const QString path = canonicalPath(proposal.fileURL);
            if (auto refused = checkTarget(*batch, proposal, path))
                return batch->finish(std::unexpected(Failure::refusal(*refused)));
            const DiskFile disk = readDisk(path);
            if (!disk.readable)
                return batch->finish(std::unexpected(Failure::refusal(Error::invalidTarget)));
            if (batch->selectedPath && *batch->selectedPath == path) {
                // The open file counts with its unsaved edits.
                self->hooks_.withEditorText(
                    self.data(), [batch, walk = weakWalk.lock(), proposal, path, disk](const std::expected<QString, QString> &text) {
                        if (!text)
                            return batch->finish(std::unexpected(Failure{std::nullopt, text.error()}));
                        if (auto refused = acceptCurrentText(*batch, proposal, path, disk, *text))
                            return batch->finish(std::unexpected(Failure::refusal(*refused)));
                        (*walk)();
                    });
                return;
            }
            std::optional<QString> current = disk.exists ? QuelboProjectReplace::decodedUTF8(disk.bytes) : std::optional(QString());
            if (!current)
                return batch->finish(std::unexpected(Failure::refusal(Error::invalidTarget)));
            if (auto refused = acceptCurrentText(*batch, proposal, path, disk, *current))
                return batch->finish(std::unexpected(Failure::refusal(*refused)));
        }
        self->recordAndWrite(batch);
    };
    (*walk)();
    return future;
}
