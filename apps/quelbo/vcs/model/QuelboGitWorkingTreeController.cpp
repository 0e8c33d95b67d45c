// The working tree's picture: the status load and its publication, one
// file's change, the commit selection and the two comparison panes.
#include "QuelboGitWorkingTreeController.h"
#include "QuelboVcsModelLogging.h"
#include "apps/quelbo/vcs/QuelboGitStatusRules.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"
#include "apps/quelbo/vcs/QuelboGitWorkingTreeDiff.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "QuelboGitModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/feature_host/QuelboWindowDocuments.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

// True for a .git file too, which is what a linked worktree has in place of the folder.
bool holdsGitEntry(const QUrl &project) { return QFileInfo::exists(project.toLocalFile() + QStringLiteral("/.git")); }

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

// No file on the left never matches, so callers need no separate check for an empty selection.
bool sameFile(const std::optional<QUrl> &a, const QUrl &b) { return a && keyOf(*a) == keyOf(b); }

// A local-history diff's left label: the save time with an abbreviated
// date and the locale's time with seconds.
QString snapshotLabel(const QDateTime &savedAt)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long format ends in a time zone marker, which is cut with the space before it and any
    // parentheses: "HH:mm:ss tttt" becomes "HH:mm:ss".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?\\s*$")));
    return locale.toString(savedAt.toLocalTime().date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
        + locale.toString(savedAt.toLocalTime().time(), timeFormat);
}

} // namespace

QuelboGitWorkingTreeController::QuelboGitWorkingTreeController(QuelboGitWindow window, QObject *parent)
    : QuelboHelperBackedController(window.project, parent)
    , window_(std::move(window))
{
}

// ---- Status ------------------------------------------------------------------------------

void QuelboGitWorkingTreeController::loadStatus(std::function<void(StatusLoad)> finished)
{
    // Without a .git entry the Helper is not asked, and `finished` runs before this method
    // returns.
    if (!holdsGitEntry(projectURL())) {
        window_.git.showNotARepository();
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
                // The error line survives the next call, because clearing the changes leaves the
                // status line alone.
                window_.git.setStatusLine(quelboExternalHelperErrorMessage(changes.error()));
                clearGitChanges();
                finished(StatusLoad::failed);
            });
}

void QuelboGitWorkingTreeController::clearGitChanges()
{
    // The change records here and the path lists in the window's model describe the same tree, so
    // they are emptied together.
    state_.gitChanges.clear();
    state_.gitConflictOperation.reset();
    window_.git.clearChanges();
    publish();
}

void QuelboGitWorkingTreeController::applyGitStatus(const QList<GitChange> &changes)
{
    const auto publication = QuelboGitStatusRules::gitStatusPublication(changes, window_.git.state().selectedGitPaths);
    // The operation stands until git ends it, conflicted files or not.
    const auto operation = QuelboGitConflict::detect(projectURL());
    const QString summary = QuelboGitStatusRules::gitStatusSummary(publication.conflictPaths.size(), publication.changedPaths.size(),
                                                                   operation);
    // What an operation said (git's words, a refusal) stays while the tree
    // is as it found it: a reload that finds nothing new, as the
    // repository's own writes bring, does not wipe it away.
    const QString &shown = window_.git.state().gitStatus;
    // Compared before the fields below are overwritten. If the last summary was replaced by git's
    // "Already up to date." and a reload finds the same changes and operation, that sentence
    // stays. It gives way to the summary when the tree differs, while an operation runs, or when
    // no summary has been published yet, as on the first load.
    const bool keepMessage = changes == state_.gitChanges && operation == state_.gitConflictOperation && shown != lastSummary_
                             && !lastSummary_.isEmpty() && !window_.git.state().gitOperationInProgress && !shown.isEmpty();
    state_.gitChanges = changes;
    state_.gitConflictOperation = operation;
    // The computed summary is remembered even when a message stays on the line; the next reload
    // tells a message from a summary by this value.
    lastSummary_ = summary;
    window_.git.publishStatus(publication.changedPaths, publication.conflictPaths, publication.selectedPaths,
                                    keepMessage ? shown : summary);
    publish();
}

void QuelboGitWorkingTreeController::setConflictOperation(std::optional<QuelboGitConflictOperation> operation)
{
    // Only the operation changes here; the conflicted paths in the window's model stay as they
    // are.
    state_.gitConflictOperation = operation;
    publish();
}

void QuelboGitWorkingTreeController::forgetConflicts()
{
    state_.gitConflictOperation.reset();
    window_.git.forgetConflicts();
    publish();
}

std::optional<QuelboGitWorkingTreeController::GitChange> QuelboGitWorkingTreeController::gitChange(const QUrl &fileURL) const
{
    // Changes are looked up by their path relative to the project, so the URL is converted first.
    return QuelboGitStatusRules::gitChangeForPath(state_.gitChanges, project().relativePath(fileURL));
}

void QuelboGitWorkingTreeController::setGitPathSelected(const QString &path, bool selected)
{
    window_.git.setPathSelected(path, selected);
}

void QuelboGitWorkingTreeController::selectAllGitChanges(bool on)
{
    // A conflict is never ticked this way: it is committed only once marked resolved.
    window_.git.setSelectedPaths(on ? QuelboGitStatusRules::selectableGitPaths(state_.gitChanges) : QSet<QString>());
}

void QuelboGitWorkingTreeController::setGitCommitMessage(const QString &message)
{
    window_.git.setCommitMessage(message);
}

void QuelboGitWorkingTreeController::setGitAmend(bool amend)
{
    window_.git.setAmend(amend);
    // Turning amend off, or on over a message already typed, asks for nothing.
    if (!amend || !window_.git.state().gitCommitMessage.trimmed().isEmpty())
        return;
    // An amend starts from the message it replaces; what the user typed meanwhile wins.
    request(quelboVcsModelLog(), QStringLiteral("git log -1"),
            [project = projectURL()](QuelboHelperClient &helper) { return helper.git().lastCommitMessage(project); },
            [this](const QuelboHelperClient::Result<QString> &message) {
                // Amend may have been turned off while the request ran, so it is checked again. A
                // failed request leaves the field empty.
                if (message && window_.git.state().gitAmend && window_.git.state().gitCommitMessage.trimmed().isEmpty())
                    window_.git.setCommitMessage(message->trimmed());
            });
}

// ---- Working-tree diff --------------------------------------------------------------------

void QuelboGitWorkingTreeController::showWorkingTreeDiff(const GitChange &change)
{
    // The change's path is relative to the project: src/a.cpp in /p becomes /p/src/a.cpp.
    const QUrl fileURL = QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(
        QUrl::fromLocalFile(projectURL().toLocalFile() + u'/' + change.path)));
    // Git lists an untracked folder with a trailing slash, and a deleted file is no longer on
    // disk; neither can be opened beside a diff.
    if (change.path.endsWith(u'/') || !QFileInfo(fileURL.toLocalFile()).isFile())
        return;
    const bool isNewFile = change.status.contains(u'?') || change.status.contains(u'A');
    // HEAD knows a renamed file by its old name: after a.cpp became b.cpp, the committed text is
    // read from a.cpp.
    const QString originalPath = change.originalPath.value_or(change.path);
    // The question about unsaved changes can outlast this controller, so the continuation checks
    // that it still exists.
    const QPointer<QuelboGitWorkingTreeController> self(this);
    window_.documents.resolveUnsavedChanges(fileURL, [self, fileURL, change, isNewFile, originalPath] {
        if (!self)
            return;
        // Opened before the load, because a finished diff is shown only while its file is the
        // selected document.
        self->window_.documents.openFile(fileURL);
        self->loadWorkingTreeDiff(fileURL, change.path, isNewFile, originalPath);
    });
}

void QuelboGitWorkingTreeController::loadWorkingTreeDiff(const QUrl &fileURL, const QString &path, bool isNewFile,
                                                         const QString &originalPath)
{
    // Taken before the request is sent, so a diff started later makes this answer outdated.
    const qint64 generation = window_.git.beginWorkingTreeDiff(fileURL, path);
    // The committed text, the saved file and the diff itself are all made
    // off the main thread; a long file never stalls the window.
    request(quelboVcsModelLog(), QStringLiteral("git show HEAD:") + path, [project = projectURL(), fileURL, path, isNewFile, originalPath](
                QuelboHelperClient &helper) -> std::expected<QuelboGitWorkingTreeDiff, QString> {
        // Stays empty for a new file, which is then compared with an empty text.
        QString original;
        if (!isNewFile) {
            auto committed = helper.git().fileAtHead(project, originalPath);
            if (!committed)
                return std::unexpected(quelboExternalHelperErrorMessage(committed.error()));
            original = *committed;
        }
        // Read from the disk, not from the editor.
        auto working = QuelboGitStatusRules::readUTF8File(fileURL.toLocalFile());
        if (!working)
            return std::unexpected(working.error());
        return QuelboGitWorkingTreeDiff(fileURL, path, originalPath, original, *working);
    }, [this, generation, fileURL, path](const std::expected<QuelboGitWorkingTreeDiff, QString> &diff) {
        // finishWorkingTreeDiff() drops the answer in both cases when a newer diff has started or
        // the pane was hidden. A loaded diff must also belong to the document selected now.
        if (!diff) {
            window_.git.finishWorkingTreeDiff(generation, QuelboGitWorkingTreeDiffState::failed(fileURL, path, diff.error()));
        } else if (sameFile(window_.documents.selectedFileURL(), fileURL)) {
            window_.git.finishWorkingTreeDiff(generation, QuelboGitWorkingTreeDiffState::loaded(*diff));
        }
    });
}

// ---- Local history -----------------------------------------------------------------------

void QuelboGitWorkingTreeController::showLocalHistory(const QUrl &fileURL)
{
    // Also outdates a diff still loading, so its answer cannot appear over the history.
    window_.git.hideWorkingTreeDiff();
    loadLocalHistory(fileURL, project().relativePath(fileURL));
}

void QuelboGitWorkingTreeController::loadLocalHistory(const QUrl &fileURL, const QString &path)
{
    // An error is published only while the pane is on this file; a late one would otherwise
    // replace the history of another file.
    const auto failIfShown = [this, fileURL, path](const QString &message) {
        if (const auto shown = window_.git.state().localHistoryState.fileURL(); shown && keyOf(*shown) == keyOf(fileURL))
            window_.git.setLocalHistory(QuelboLocalHistoryState::failed(fileURL, path, message));
    };
    // The document's text is fetched first and travels with the listing, as the text that
    // snapshots are compared with.
    QuelboFuture::then(window_.documents.selectedDocumentText(), this,
                       [this, fileURL, path, failIfShown](const std::expected<QString, QString> &current) {
        if (!current) {
            failIfShown(current.error());
            return;
        }
        // The text came from the selected document, so after a change of selection it could belong
        // to another file.
        if (!sameFile(window_.documents.selectedFileURL(), fileURL))
            return;
        window_.git.setLocalHistory(QuelboLocalHistoryState::loading(fileURL, path));
        QuelboFuture::then(window_.localHistory.snapshots(fileURL, projectURL()), this,
                           [this, fileURL, path, text = *current, failIfShown](
                               const QuelboLocalHistoryStore::Result<QList<QuelboLocalHistorySnapshot>> &snapshots) {
            if (!snapshots) {
                failIfShown(snapshots.error().errorDescription());
                return;
            }
            // Reading the snapshots takes time as well; if the pane has left this file by now, the
            // list is dropped.
            const auto shown = window_.git.state().localHistoryState.fileURL();
            if (!shown || keyOf(*shown) != keyOf(fileURL))
                return;
            QuelboLocalHistoryListing listing;
            listing.fileURL = fileURL;
            listing.path = path;
            listing.snapshots = *snapshots;
            // The first snapshot is preselected. Without snapshots no ID is set, and the
            // comparison below is skipped.
            if (!snapshots->isEmpty())
                listing.selectedID = snapshots->first().contentHash;
            listing.currentContent = text;
            window_.git.setLocalHistory(QuelboLocalHistoryState::loaded(listing));
            if (listing.selectedID)
                compareLocalHistorySnapshot(*listing.selectedID);
        });
    });
}

void QuelboGitWorkingTreeController::selectLocalHistorySnapshot(const QString &contentHash)
{
    const auto *loaded = window_.git.state().localHistoryState.as<QuelboLocalHistoryListing>();
    // An ID that the loaded list does not contain is ignored, and so is a click while nothing is
    // loaded.
    if (!loaded || std::none_of(loaded->snapshots.cbegin(), loaded->snapshots.cend(),
                                [&](const auto &s) { return s.contentHash == contentHash; }))
        return;
    // A copy, because `loaded` points into the model's state, which setLocalHistory() replaces.
    QuelboLocalHistoryListing listing = *loaded;
    listing.selectedID = contentHash;
    // The old diff belongs to the snapshot selected before; without this it would stand under the
    // new selection until the comparison arrives.
    listing.diff.reset();
    window_.git.setLocalHistory(QuelboLocalHistoryState::loaded(listing));
    compareLocalHistorySnapshot(contentHash);
}

void QuelboGitWorkingTreeController::compareLocalHistorySnapshot(const QString &contentHash)
{
    const auto *loaded = window_.git.state().localHistoryState.as<QuelboLocalHistoryListing>();
    // The comparison works only on the current selection, so callers must publish the selected ID
    // first.
    if (!loaded || loaded->selectedID != contentHash)
        return;
    // The position in the list; a snapshot that is not found gives the list's size, which the next
    // check catches.
    const auto index = std::find_if(loaded->snapshots.cbegin(), loaded->snapshots.cend(),
                                     [&](const auto &s) { return s.contentHash == contentHash; })
        - loaded->snapshots.cbegin();
    if (index >= loaded->snapshots.size())
        return;
    // The listing is copied for the answer, since the model's state may have been replaced by the
    // time the content arrives.
    const QuelboLocalHistoryListing taken = *loaded;
    QuelboFuture::then(window_.localHistory.snapshotContent(contentHash, taken.fileURL, projectURL()), this,
                       [this, taken, contentHash, index](const QuelboLocalHistoryStore::Result<QString> &content) {
        const auto &state = window_.git.state().localHistoryState;
        if (content) {
            const auto *now = state.as<QuelboLocalHistoryListing>();
            // The pane must still show a loaded list of this file with this snapshot selected.
            // When A is chosen and then B, the content of A finds B selected and is dropped.
            if (!now || keyOf(now->fileURL) != keyOf(taken.fileURL) || now->selectedID != contentHash)
                return;
            QuelboLocalHistoryListing listing = taken;
            // The index was found in this same list, so it still fits the copy.
            auto &snapshot = listing.snapshots[index];
            // The content is kept in the listing, where restoreLocalHistorySnapshot() takes its
            // text from.
            snapshot.content = *content;
            listing.selectedID = contentHash;
            // The snapshot is the left side and the document's text, as it was when the history
            // was loaded, the right; edits made since are not in the diff.
            listing.diff = QuelboGitWorkingTreeDiff(taken.fileURL, taken.path, snapshotLabel(snapshot.savedAt), *content,
                                                    taken.currentContent);
            window_.git.setLocalHistory(QuelboLocalHistoryState::loaded(listing));
            return;
        }
        const auto shown = state.fileURL();
        // As with a loaded answer, an error is of no use once the pane is on another file.
        if (!shown || keyOf(*shown) != keyOf(taken.fileURL))
            return;
        // The new load takes the document's text afresh and selects the first snapshot of the new
        // list.
        if (content.error().kind == QuelboLocalHistoryError::Kind::snapshotMissing) {
            // The store pruned it: the list is stale, read it again.
            loadLocalHistory(taken.fileURL, taken.path);
            return;
        }
        window_.git.setLocalHistory(
            QuelboLocalHistoryState::failed(taken.fileURL, taken.path, content.error().errorDescription()));
    });
}

void QuelboGitWorkingTreeController::hideLocalHistory() { window_.git.setLocalHistory(QuelboLocalHistoryState::hidden()); }

void QuelboGitWorkingTreeController::restoreLocalHistorySnapshot(const QString &contentHash)
{
    const auto *listing = window_.git.state().localHistoryState.as<QuelboLocalHistoryListing>();
    if (!listing)
        return;
    // Stays without a value when the ID is not in the list, and nothing is restored.
    std::optional<QString> text;
    for (const auto &snapshot : listing->snapshots) {
        if (snapshot.contentHash == contentHash)
            text = snapshot.content;
    }
    if (!text)
        return;
    // Copied out of the listing, which the model may replace before the question below is
    // answered.
    const QUrl fileURL = listing->fileURL;
    const QPointer<QuelboGitWorkingTreeController> self(this);
    window_.documents.resolveUnsavedChanges(fileURL, [self, fileURL, text = *text] {
        if (!self)
            return;
        QuelboGitWindow &window = self->window_;
        // The user may have moved on while being asked.
        if (!sameFile(window.git.state().localHistoryState.fileURL(), fileURL))
            return;
        // The save writes to whichever document is selected, so with another one selected the
        // snapshot would overwrite the wrong file.
        if (!sameFile(window.documents.selectedFileURL(), fileURL))
            return;
        // Through the window's save path: the file keeps its line endings
        // and mode, waits for a save already running, and what stops a save
        // (a read-only file, a change on disk) stops the restore with its question.
        window.documents.saveSelectedDocumentAs(text, [self, fileURL](bool written) {
            // When nothing was written, the history pane stays open and the status is not
            // reloaded.
            if (!self || !written)
                return;
            QuelboGitWindow &window = self->window_;
            // The reload also acts on the selected document, and the selection may have changed
            // during the save.
            if (sameFile(window.documents.selectedFileURL(), fileURL))
                window.documents.reloadSelectedDocument();
            self->hideLocalHistory();
            // The restored text can add, change or remove the file's entry among the Git changes.
            window.git.refreshStatus();
        });
    });
}
