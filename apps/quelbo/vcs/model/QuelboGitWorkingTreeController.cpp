// The working tree's picture: the status load and its publication, one
// file's change, the commit selection and the two comparison panes.
#include "QuelboGitWorkingTreeController.h"
#include "QuelboVcsModelLogging.h"
#include "apps/quelbo/vcs/QuelboGitStatusRules.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"
#include "apps/quelbo/vcs/QuelboGitWorkingTreeDiff.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

bool holdsGitEntry(const QUrl &project) { return QFileInfo::exists(project.toLocalFile() + QStringLiteral("/.git")); }

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

bool sameFile(const std::optional<QUrl> &a, const QUrl &b) { return a && keyOf(*a) == keyOf(b); }

// A local-history diff's left label: the save time with an abbreviated
// date and the locale's time with seconds.
QString snapshotLabel(const QDateTime &savedAt)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?\\s*$")));
    return locale.toString(savedAt.toLocalTime().date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
        + locale.toString(savedAt.toLocalTime().time(), timeFormat);
}

} // namespace

QuelboGitWorkingTreeController::QuelboGitWorkingTreeController(QuelboWorkspaceModel &model, QObject *parent)
    : QuelboHelperBackedController(model, parent)
    , model_(model)
{
}

// ---- Status ------------------------------------------------------------------------------

void QuelboGitWorkingTreeController::loadStatus(std::function<void(StatusLoad)> finished)
{
    if (!holdsGitEntry(projectURL())) {
        model_.gitModel().showNotARepository();
        clearGitChanges();
        finished(StatusLoad::notARepository);
        return;
    }
    request(quelboVcsModelLog(), QStringLiteral("git status"),
            [project = projectURL()](QuelboHelperClient &helper) { return helper.git().status(project); },
            [this, finished](const QuelboHelperClient::Result<QList<GitChange>> &changes) {
                if (changes) {
                    applyGitStatus(*changes);
                    finished(StatusLoad::read);
                    return;
                }
                model_.gitModel().setStatusLine(quelboExternalHelperErrorMessage(changes.error()));
                clearGitChanges();
                finished(StatusLoad::failed);
            });
}

void QuelboGitWorkingTreeController::clearGitChanges()
{
    state_.gitChanges.clear();
    state_.gitConflictOperation.reset();
    model_.gitModel().clearChanges();
    publish();
}

void QuelboGitWorkingTreeController::applyGitStatus(const QList<GitChange> &changes)
{
    const auto publication = QuelboGitStatusRules::gitStatusPublication(changes, model_.git().selectedGitPaths);
    // The operation stands until git ends it, conflicted files or not.
    const auto operation = QuelboGitConflict::detect(projectURL());
    const QString summary = QuelboGitStatusRules::gitStatusSummary(publication.conflictPaths.size(), publication.changedPaths.size(),
                                                                   operation);
    // What an operation said (git's words, a refusal) stays while the tree
    // is as it found it: a reload that finds nothing new, as the
    // repository's own writes bring, does not wipe it away.
    const QString &shown = model_.git().gitStatus;
    const bool keepMessage = changes == state_.gitChanges && operation == state_.gitConflictOperation && shown != lastSummary_
                             && !lastSummary_.isEmpty() && !model_.git().gitOperationInProgress && !shown.isEmpty();
    state_.gitChanges = changes;
    state_.gitConflictOperation = operation;
    lastSummary_ = summary;
    model_.gitModel().publishStatus(publication.changedPaths, publication.conflictPaths, publication.selectedPaths,
                                    keepMessage ? shown : summary);
    publish();
}

void QuelboGitWorkingTreeController::setConflictOperation(std::optional<QuelboGitConflictOperation> operation)
{
    state_.gitConflictOperation = operation;
    publish();
}

void QuelboGitWorkingTreeController::forgetConflicts()
{
    state_.gitConflictOperation.reset();
    model_.gitModel().forgetConflicts();
    publish();
}

std::optional<QuelboGitWorkingTreeController::GitChange> QuelboGitWorkingTreeController::gitChange(const QUrl &fileURL) const
{
    return QuelboGitStatusRules::gitChangeForPath(state_.gitChanges, model_.relativePath(fileURL));
}

void QuelboGitWorkingTreeController::setGitPathSelected(const QString &path, bool selected)
{
    model_.gitModel().setPathSelected(path, selected);
}

void QuelboGitWorkingTreeController::selectAllGitChanges(bool on)
{
    // A conflict is never ticked this way: it is committed only once marked resolved.
    model_.gitModel().setSelectedPaths(on ? QuelboGitStatusRules::selectableGitPaths(state_.gitChanges) : QSet<QString>());
}

void QuelboGitWorkingTreeController::setGitCommitMessage(const QString &message)
{
    model_.gitModel().setCommitMessage(message);
}

void QuelboGitWorkingTreeController::setGitAmend(bool amend)
{
    model_.gitModel().setAmend(amend);
    if (!amend || !model_.git().gitCommitMessage.trimmed().isEmpty())
        return;
    // An amend starts from the message it replaces; what the user typed meanwhile wins.
    request(quelboVcsModelLog(), QStringLiteral("git log -1"),
            [project = projectURL()](QuelboHelperClient &helper) { return helper.git().lastCommitMessage(project); },
            [this](const QuelboHelperClient::Result<QString> &message) {
                if (message && model_.git().gitAmend && model_.git().gitCommitMessage.trimmed().isEmpty())
                    model_.gitModel().setCommitMessage(message->trimmed());
            });
}

// ---- Working-tree diff --------------------------------------------------------------------

void QuelboGitWorkingTreeController::showWorkingTreeDiff(const GitChange &change)
{
    const QUrl fileURL = QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(
        QUrl::fromLocalFile(projectURL().toLocalFile() + u'/' + change.path)));
    if (change.path.endsWith(u'/') || !QFileInfo(fileURL.toLocalFile()).isFile())
        return;
    const bool isNewFile = change.status.contains(u'?') || change.status.contains(u'A');
    const QString originalPath = change.originalPath.value_or(change.path);
    const QPointer<QuelboGitWorkingTreeController> self(this);
    model_.editorTabs().resolveUnsavedChanges(fileURL, [self, fileURL, change, isNewFile, originalPath] {
        if (!self)
            return;
        self->model_.editorTabs().openFile(fileURL);
        self->loadWorkingTreeDiff(fileURL, change.path, isNewFile, originalPath);
    });
}

void QuelboGitWorkingTreeController::loadWorkingTreeDiff(const QUrl &fileURL, const QString &path, bool isNewFile,
                                                         const QString &originalPath)
{
    const qint64 generation = model_.gitModel().beginWorkingTreeDiff(fileURL, path);
    // The committed text, the saved file and the diff itself are all made
    // off the main thread; a long file never stalls the window.
    request(quelboVcsModelLog(), QStringLiteral("git show HEAD:") + path, [project = projectURL(), fileURL, path, isNewFile, originalPath](
                QuelboHelperClient &helper) -> std::expected<QuelboGitWorkingTreeDiff, QString> {
        QString original;
        if (!isNewFile) {
            auto committed = helper.git().fileAtHead(project, originalPath);
            if (!committed)
                return std::unexpected(quelboExternalHelperErrorMessage(committed.error()));
            original = *committed;
        }
        auto working = QuelboGitStatusRules::readUTF8File(fileURL.toLocalFile());
        if (!working)
            return std::unexpected(working.error());
        return QuelboGitWorkingTreeDiff(fileURL, path, originalPath, original, *working);
    }, [this, generation, fileURL, path](const std::expected<QuelboGitWorkingTreeDiff, QString> &diff) {
        if (!diff) {
            model_.gitModel().finishWorkingTreeDiff(generation, QuelboGitWorkingTreeDiffState::failed(fileURL, path, diff.error()));
        } else if (sameFile(model_.editorTabs().selectedFileURL(), fileURL)) {
            model_.gitModel().finishWorkingTreeDiff(generation, QuelboGitWorkingTreeDiffState::loaded(*diff));
        }
    });
}

// ---- Local history -----------------------------------------------------------------------

void QuelboGitWorkingTreeController::showLocalHistory(const QUrl &fileURL)
{
    model_.gitModel().hideWorkingTreeDiff();
    loadLocalHistory(fileURL, model_.relativePath(fileURL));
}

void QuelboGitWorkingTreeController::loadLocalHistory(const QUrl &fileURL, const QString &path)
{
    const auto failIfShown = [this, fileURL, path](const QString &message) {
        if (const auto shown = model_.git().localHistoryState.fileURL(); shown && keyOf(*shown) == keyOf(fileURL))
            model_.gitModel().setLocalHistory(QuelboLocalHistoryState::failed(fileURL, path, message));
    };
    QuelboFuture::then(model_.editorBridge().currentText(), this,
                       [this, fileURL, path, failIfShown](const QuelboEditorResult<QString> &current) {
        if (!current) {
            failIfShown(current.error().description);
            return;
        }
        if (!sameFile(model_.editorTabs().selectedFileURL(), fileURL))
            return;
        model_.gitModel().setLocalHistory(QuelboLocalHistoryState::loading(fileURL, path));
        QuelboFuture::then(model_.localHistoryStore().snapshots(fileURL, projectURL()), this,
                           [this, fileURL, path, text = *current, failIfShown](
                               const QuelboLocalHistoryStore::Result<QList<QuelboLocalHistorySnapshot>> &snapshots) {
            if (!snapshots) {
                failIfShown(snapshots.error().errorDescription());
                return;
            }
            const auto shown = model_.git().localHistoryState.fileURL();
            if (!shown || keyOf(*shown) != keyOf(fileURL))
                return;
            QuelboLocalHistoryListing listing;
            listing.fileURL = fileURL;
            listing.path = path;
            listing.snapshots = *snapshots;
            if (!snapshots->isEmpty())
                listing.selectedID = snapshots->first().contentHash;
            listing.currentContent = text;
            model_.gitModel().setLocalHistory(QuelboLocalHistoryState::loaded(listing));
            if (listing.selectedID)
                compareLocalHistorySnapshot(*listing.selectedID);
        });
    });
}

void QuelboGitWorkingTreeController::selectLocalHistorySnapshot(const QString &contentHash)
{
    const auto *loaded = model_.git().localHistoryState.as<QuelboLocalHistoryListing>();
    if (!loaded || std::none_of(loaded->snapshots.cbegin(), loaded->snapshots.cend(),
                                [&](const auto &s) { return s.contentHash == contentHash; }))
        return;
    QuelboLocalHistoryListing listing = *loaded;
    listing.selectedID = contentHash;
    listing.diff.reset();
    model_.gitModel().setLocalHistory(QuelboLocalHistoryState::loaded(listing));
    compareLocalHistorySnapshot(contentHash);
}

void QuelboGitWorkingTreeController::compareLocalHistorySnapshot(const QString &contentHash)
{
    const auto *loaded = model_.git().localHistoryState.as<QuelboLocalHistoryListing>();
    if (!loaded || loaded->selectedID != contentHash)
        return;
    const auto index = std::find_if(loaded->snapshots.cbegin(), loaded->snapshots.cend(),
                                     [&](const auto &s) { return s.contentHash == contentHash; })
        - loaded->snapshots.cbegin();
    if (index >= loaded->snapshots.size())
        return;
    const QuelboLocalHistoryListing taken = *loaded;
    QuelboFuture::then(model_.localHistoryStore().snapshotContent(contentHash, taken.fileURL, projectURL()), this,
                       [this, taken, contentHash, index](const QuelboLocalHistoryStore::Result<QString> &content) {
        const auto &state = model_.git().localHistoryState;
        if (content) {
            const auto *now = state.as<QuelboLocalHistoryListing>();
            if (!now || keyOf(now->fileURL) != keyOf(taken.fileURL) || now->selectedID != contentHash)
                return;
            QuelboLocalHistoryListing listing = taken;
            auto &snapshot = listing.snapshots[index];
            snapshot.content = *content;
            listing.selectedID = contentHash;
            listing.diff = QuelboGitWorkingTreeDiff(taken.fileURL, taken.path, snapshotLabel(snapshot.savedAt), *content,
                                                    taken.currentContent);
            model_.gitModel().setLocalHistory(QuelboLocalHistoryState::loaded(listing));
            return;
        }
        const auto shown = state.fileURL();
        if (!shown || keyOf(*shown) != keyOf(taken.fileURL))
            return;
        if (content.error().kind == QuelboLocalHistoryError::Kind::snapshotMissing) {
            // The store pruned it: the list is stale, read it again.
            loadLocalHistory(taken.fileURL, taken.path);
            return;
        }
        model_.gitModel().setLocalHistory(
            QuelboLocalHistoryState::failed(taken.fileURL, taken.path, content.error().errorDescription()));
    });
}

void QuelboGitWorkingTreeController::hideLocalHistory() { model_.gitModel().setLocalHistory(QuelboLocalHistoryState::hidden()); }

void QuelboGitWorkingTreeController::restoreLocalHistorySnapshot(const QString &contentHash)
{
    const auto *listing = model_.git().localHistoryState.as<QuelboLocalHistoryListing>();
    if (!listing)
        return;
    std::optional<QString> text;
    for (const auto &snapshot : listing->snapshots) {
        if (snapshot.contentHash == contentHash)
            text = snapshot.content;
    }
    if (!text)
        return;
    const QUrl fileURL = listing->fileURL;
    const QPointer<QuelboGitWorkingTreeController> self(this);
    model_.editorTabs().resolveUnsavedChanges(fileURL, [self, fileURL, text = *text] {
        if (!self)
            return;
        QuelboWorkspaceModel &model = self->model_;
        // The user may have moved on while being asked.
        if (!sameFile(model.git().localHistoryState.fileURL(), fileURL))
            return;
        if (!model.editorTabs().isSelected(fileURL))
            return;
        // Through the window's save path: the file keeps its line endings
        // and mode, waits for a save already running, and what stops a save
        // (a read-only file, a change on disk) stops the restore with its question.
        auto written = std::make_shared<bool>(false);
        const auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&model.documentSaving(), &QuelboDocumentSavingModel::saved, self,
                                       [written, fileURL](const QUrl &saved) {
                                           if (saved == fileURL)
                                               *written = true;
                                       });
        model.documentSaving().saveSelectedFileAs(text, [self, fileURL, written, connection] {
            QObject::disconnect(*connection);
            if (!self || !*written)
                return;
            QuelboWorkspaceModel &model = self->model_;
            if (model.editorTabs().isSelected(fileURL))
                model.documentState().reloadSelectedDocument();
            self->hideLocalHistory();
            model.gitModel().refreshStatus();
        });
    });
}
