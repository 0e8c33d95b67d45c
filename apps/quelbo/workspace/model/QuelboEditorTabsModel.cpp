/*
 * Keeps the open tabs, the selected file and what is remembered per file, and leads requests to
 * open or close a file through their questions. An opening runs from openFileAt, which may stop to
 * ask about a large file, through resolveUnsavedChanges to openStep, which changes the selection.
 * While a question waits, the rest of the work is held as a continuation that the answer runs or
 * drops. The per-file maps are keyed by standardized path, so different URLs of one file share an
 * entry.
 */
#include "QuelboEditorTabsModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboPerFileRemap.h"
#include "QuelboDocumentStateModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "QuelboNavigationModel.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include "libs/platform/QuelboRegularFile.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// The identity of a file in this model. Compare and look up files through it, since two URLs that
// differ as text can name the same path.
QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

bool sameFile(const std::optional<QUrl> &a, const QUrl &b) { return a && keyOf(*a) == keyOf(b); }

} // namespace

QuelboEditorTabsModel::QuelboEditorTabsModel(const QUrl &projectURL, Parts parts, Hooks hooks, QObject *parent)
    : QObject(parent), projectURL_(projectURL), parts_(parts), hooks_(std::move(hooks))
{
    // Once the document has loaded, the editor's caret really belongs to that file, so tabPlaces
    // and openStep may trust it again over the stored place.
    connect(&parts_.documents, &QuelboDocumentStateModel::loaded, this, [this](const QUrl &fileURL) {
        if (keyOf(fileURL) == restoredAwaitingEditor_)
            restoredAwaitingEditor_.clear();
    });
}

bool QuelboEditorTabsModel::autoSaveEnabled() const
{
    // The hook, when given, wins over the shared settings.
    return hooks_.autoSave ? hooks_.autoSave() : QuelboEditorSettingsStore::shared().settings().autoSave;
}

void QuelboEditorTabsModel::showError(const QString &message) const
{
    if (hooks_.showError)
        hooks_.showError(message);
}

bool QuelboEditorTabsModel::isSelected(const QUrl &fileURL) const { return sameFile(selectedFileURL_, fileURL); }

bool QuelboEditorTabsModel::isSelectedFilePython() const
{
    // Only the last suffix counts, in either case: "A.PY" is Python, "a.pyi" is not. With no
    // selection the answer is false.
    return selectedFileURL_ && QFileInfo(selectedFileURL_->path()).suffix().toLower() == u"py";
}

QString QuelboEditorTabsModel::selectedFileDisplayName() const
{
    if (!selectedFileURL_)
        return QStringLiteral("Current File");
    return QFileInfo(selectedFileURL_->path()).fileName();
}

bool QuelboEditorTabsModel::isPreviewable(const QUrl &fileURL)
{
    static const QStringList extensions = {QStringLiteral("md"),  QStringLiteral("markdown"), QStringLiteral("html"),
                                           QStringLiteral("htm"), QStringLiteral("svg"),      QStringLiteral("ipynb")};
    return extensions.contains(QFileInfo(fileURL.path()).suffix().toLower());
}

void QuelboEditorTabsModel::setOpenFiles(const QList<QUrl> &files)
{
    // Compares the URLs in order, so a mere reordering of the tabs still counts as a change and is
    // announced.
    if (openFiles_ == files)
        return;
    openFiles_ = files;
    QSet<QString> open;
    for (const QUrl &url : files)
        open.insert(keyOf(url));
    // Only the caret places and restore marks of closed files go. View states, fold keys and view
    // modes stay, so a file opened again later gets them back.
    places_.removeIf([&open](const auto &entry) { return !open.contains(entry.key()); });
    unshownRestoredTabs_.intersect(open);
    Q_EMIT tabsChanged();
}

void QuelboEditorTabsModel::select(const std::optional<QUrl> &fileURL)
{
    // Another URL for the same path is stored but not announced; clearing the selection is
    // announced only if there was one.
    const bool changed = fileURL ? !sameFile(selectedFileURL_, *fileURL) : selectedFileURL_.has_value();
    selectedFileURL_ = fileURL;
    if (changed)
        Q_EMIT selectedFileChanged();
}

// ---- Opening ----------------------------------------------------------------------

void QuelboEditorTabsModel::openStep(qint64 generation, const QUrl &fileURL, std::optional<qint64> line, qint64 column,
                                     qint64 length, bool recordHistory)
{
    // Of several quick requests only the newest opens.
    if (generation != fileSelectionGeneration_)
        return;
    // Recorded while the file left is still the selected one.
    parts_.navigation.recordOpening(fileURL, line, recordHistory);
    const QString key = keyOf(fileURL);
    const bool selectionChanged = !sameFile(selectedFileURL_, fileURL);
    // The caret of the tab left is still the editor's, unless the editor
    // never showed it (a restored tab keeps its stored place).
    if (selectionChanged && selectedFileURL_) {
        const QuelboEditorCaretStatus &caret = parts_.documents.editorStatus();
        if (keyOf(*selectedFileURL_) != restoredAwaitingEditor_)
            places_.insert(keyOf(*selectedFileURL_), TabPlace{*selectedFileURL_, caret.line, caret.column});
        // The awaited file was the tab just left, so the wait ends here even if its document never
        // loaded.
        restoredAwaitingEditor_.clear();
    }
    // From now on the tab counts as shown: a later opening without a line no longer jumps to the
    // restored place.
    unshownRestoredTabs_.remove(key);
    parts_.documents.recordOpened(fileURL);
    // The flag belongs to the selected file: a newly selected one starts clean.
    if (selectionChanged)
        parts_.documents.setSelectedDocumentDirty(false);
    if (std::none_of(openFiles_.cbegin(), openFiles_.cend(), [&key](const QUrl &url) { return keyOf(url) == key; })) {
        openFiles_.append(fileURL);
        Q_EMIT tabsChanged();
    }
    // Selected only after its tab exists, so whoever hears selectedFileChanged finds the file
    // among the open ones.
    select(fileURL);
    QuelboAppFolders::writeMCPState(projectURL_, fileURL);
    if (line)
        parts_.editor.reveal(fileURL, *line, std::max<qint64>(column, 1), length);
}

void QuelboEditorTabsModel::openFileRequest(const QUrl &fileURL, std::optional<qint64> line, qint64 column, qint64 length)
{
    parts_.git.hideComparisons();
    if (!line && unshownRestoredTabs_.contains(keyOf(fileURL))) {
        const TabPlace place = places_.value(keyOf(fileURL));
        line = place.line;
        column = place.column;
    }
    openFileAt(fileURL, line, column, length, true);
}

void QuelboEditorTabsModel::openFileAt(const QUrl &fileURL, std::optional<qint64> line, qint64 column, qint64 length,
                                       bool recordHistory)
{
    // A very large file is asked about before anything reads it.
    const QString key = keyOf(fileURL);
    // Acceptance is checked first because openLargeFileReadOnly comes back through this method;
    // without it the same question would be asked again. Files with a special kind skip the size
    // question.
    if (!parts_.documents.isLargeFileAccepted(fileURL) && !QuelboRegularFile::specialKind(key)
        && QFileInfo(key).size() > QuelboDocumentStateModel::largeFileBytes) {
        const QPointer<QuelboEditorTabsModel> self(this);
        // The whole request is kept, so the answer repeats it with the same line, column and
        // history choice. A later large file replaces it. No generation is taken yet, so an
        // opening already under way is not overtaken by a mere question.
        largeFileOpen_ = [self, fileURL, line, column, length, recordHistory] {
            if (self)
                self->openFileAt(fileURL, line, column, length, recordHistory);
        };
        largeFileConfirmationURL_ = fileURL;
        Q_EMIT questionChanged();
        return;
    }
    // Each request that gets this far takes a new number. If request 4 is still waiting for a save
    // when request 5 starts, openStep finds 4 out of date and does nothing.
    const qint64 generation = ++fileSelectionGeneration_;
    const QPointer<QuelboEditorTabsModel> self(this);
    Continuation continuation = [self, generation, fileURL, line, column, length, recordHistory] {
        if (self)
            self->openStep(generation, fileURL, line, column, length, recordHistory);
    };
    // A jump inside the file being edited needs no confirmation.
    if (parts_.documents.isDirty() && !autoSaveEnabled() && sameFile(selectedFileURL_, fileURL)) {
        // With auto save on this shortcut is not taken: the jump then goes through
        // resolveUnsavedChanges, which saves first when it has the hook for it.
        continuation();
        return;
    }
    resolveUnsavedChanges(fileURL, std::move(continuation));
}

void QuelboEditorTabsModel::openWithoutHistory(const QUrl &fileURL, qint64 line, qint64 column)
{
    // Goes straight to openFileAt, so unlike openFileRequest it neither hides comparisons nor
    // looks up a restored place.
    openFileAt(fileURL, line, column, 0, false);
}

void QuelboEditorTabsModel::openFile(const QUrl &fileURL, qint64 line)
{
    // Lines count from 1, so zero or a negative line becomes 1. Since a line is always passed, a
    // restored tab's stored place is not used.
    openFileRequest(fileURL, std::max<qint64>(line, 1));
}

void QuelboEditorTabsModel::openFileSelecting(const QUrl &fileURL, qint64 line, qint64 column, qint64 length)
{
    openFileRequest(fileURL, std::max<qint64>(line, 1), std::max<qint64>(column, 1), std::max<qint64>(length, 0));
}

void QuelboEditorTabsModel::openFile(const QUrl &fileURL)
{
    // A path ending in a slash names a folder, which has no tab to open.
    if (fileURL.path().endsWith(u'/'))
        return;
    openFileRequest(fileURL, std::nullopt);
}

void QuelboEditorTabsModel::openLargeFileReadOnly()
{
    // The question is taken away before it is announced as changed, so listeners see none pending
    // and a second answer finds nothing to run.
    const auto url = std::exchange(largeFileConfirmationURL_, std::nullopt);
    Continuation open = std::exchange(largeFileOpen_, {});
    Q_EMIT questionChanged();
    if (!url || !open)
        return;
    const QString key = keyOf(*url);
    // The size is read again at the time of the answer, as the file may have changed while the
    // question stood.
    const qint64 size = QFileInfo(key).size();
    if (size > QuelboDocumentStateModel::largestOpenedBytes) {
        showError(QStringLiteral("The file \u201c%1\u201d is too large to open (%2 MB). Quelbo opens files of up to %3 MB.")
                      .arg(QFileInfo(key).fileName())
                      .arg(size / (1024 * 1024))
                      .arg(QuelboDocumentStateModel::largestOpenedBytes / (1024 * 1024)));
        return;
    }
    // Must come before open(), which runs openFileAt again and would otherwise stop at the same
    // question.
    parts_.documents.acceptLargeFile(*url);
    open();
}

void QuelboEditorTabsModel::cancelLargeFileOpen()
{
    // Only the waiting request is dropped; the tabs and the selection have not been touched by it
    // yet.
    largeFileConfirmationURL_.reset();
    largeFileOpen_ = {};
    Q_EMIT questionChanged();
}

void QuelboEditorTabsModel::openDefaultFile()
{
    // The order is the preference: main.py wins when both exist, and with neither nothing is
    // opened.
    for (const QString &name : {QStringLiteral("main.py"), QStringLiteral("README.md")}) {
        const QString path = projectURL_.toLocalFile() + u'/' + name;
        if (QFileInfo::exists(path)) {
            openFile(QUrl::fromLocalFile(path));
            return;
        }
    }
}

// ---- Unsaved changes ----------------------------------------------------------------

void QuelboEditorTabsModel::resolveUnsavedChanges(const std::optional<QUrl> &target, Continuation continuation)
{
    // With nothing to lose the continuation runs at once, before this method returns. In the other
    // cases it runs later or not at all, so callers must put all that follows into it.
    if (!parts_.documents.isDirty() || !selectedFileURL_) {
        continuation();
        return;
    }
    if (autoSaveEnabled() && hooks_.saveThenContinue) {
        const QPointer<QuelboEditorTabsModel> self(this);
        // The save starts from the event loop, after the caller has returned. The selection is
        // therefore still the old one when openFileAt comes back.
        QTimer::singleShot(0, this, [self, continuation] {
            if (self)
                self->hooks_.saveThenContinue(continuation);
        });
        return;
    }
    const QUrl current = *selectedFileURL_;
    const QPointer<QuelboEditorTabsModel> self(this);
    // A newer question replaces (and drops) a pending one.
    unsavedChangesContinuation_ = [self, target, current, continuation] {
        if (!self)
            return;
        // Reopening the file that was not saved shows what is on disk.
        if (target && keyOf(*target) == keyOf(current))
            self->parts_.editor.reloadDocumentFromDisk();
        continuation();
    };
    // Set together with the continuation before the signal, because the answer needs both:
    // takeUnsavedChangesContinuation checks this file against the selection.
    unsavedChangesConfirmationURL_ = current;
    Q_EMIT questionChanged();
}

QuelboEditorTabsModel::Continuation QuelboEditorTabsModel::takeUnsavedChangesContinuation()
{
    const auto url = unsavedChangesConfirmationURL_;
    Continuation action = std::exchange(unsavedChangesContinuation_, {});
    unsavedChangesConfirmationURL_.reset();
    Q_EMIT questionChanged();
    // The question is gone either way, but its answer counts only while the file it asked about is
    // still selected. Otherwise the caller gets an empty continuation and must do nothing.
    if (!url || !sameFile(selectedFileURL_, *url))
        return {};
    return action;
}

void QuelboEditorTabsModel::discardUnsavedChangesAndContinue()
{
    Continuation action = takeUnsavedChangesContinuation();
    if (!action)
        return;
    // Has to precede the action, which may select another file: the flag would then be cleared for
    // that one instead.
    parts_.documents.setSelectedDocumentDirty(false);
    action();
}

// ---- Closing tabs --------------------------------------------------------------------

void QuelboEditorTabsModel::closeFile(const QUrl &fileURL)
{
    // The unsaved flag speaks only of the selected file, so any other tab closes without a
    // question.
    if (!sameFile(selectedFileURL_, fileURL)) {
        closeFileWithoutSaving(fileURL);
        return;
    }
    // Typing the editor has not reported yet counts as unsaved too.
    const QPointer<QuelboEditorTabsModel> self(this);
    parts_.documents.catchUpWithEditor(fileURL, [self, fileURL] {
        if (!self)
            return;
        // Checked afresh because the selection may have moved while the editor was catching up,
        // and the flag would then describe another file.
        if (!sameFile(self->selectedFileURL_, fileURL) || !self->parts_.documents.isDirty()) {
            self->closeFileWithoutSaving(fileURL);
            return;
        }
        // No target is given, so discarding does not reload the file from disk; its tab is about
        // to go.
        self->resolveUnsavedChanges(std::nullopt, [self, fileURL] {
            if (self)
                self->closeFileWithoutSaving(fileURL);
        });
    });
}

// Removes the tab with no question asked, so callers must have settled unsaved changes before.
// With tabs A, B and C and A selected, closing A selects C; closing B leaves A selected. Closing
// the only tab leaves no selection.
void QuelboEditorTabsModel::closeFileWithoutSaving(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    QList<QUrl> remaining = openFiles_;
    remaining.removeIf([&key](const QUrl &url) { return keyOf(url) == key; });
    const bool wasSelected = sameFile(selectedFileURL_, fileURL);
    if (wasSelected)
        parts_.documents.setSelectedDocumentDirty(false);
    // Announces the tabs while the closed file is still the selected one; the new selection
    // follows in its own signal.
    setOpenFiles(remaining);
    // The last tab, not a neighbour, becomes the selection.
    if (wasSelected)
        select(openFiles_.isEmpty() ? std::nullopt : std::optional(openFiles_.last()));
}

void QuelboEditorTabsModel::moveSelectedTab(const QUrl &to)
{
    if (!selectedFileURL_)
        return;
    const QString oldKey = keyOf(*selectedFileURL_);
    const QString newKey = keyOf(to);
    // What is remembered is copied to the new path, not moved: the old file keeps its own view
    // state, folds and mode for when it is opened again.
    if (const auto state = viewStates_.constFind(oldKey); state != viewStates_.constEnd())
        viewStates_.insert(newKey, *state);
    if (const auto folds = foldKeysByFile_.constFind(oldKey); folds != foldKeysByFile_.constEnd())
        foldKeysByFile_.insert(newKey, *folds);
    if (const auto mode = viewModes_.constFind(oldKey); mode != viewModes_.constEnd())
        viewModes_.insert(newKey, *mode);
    // The old tab becomes the new file; a tab already showing it goes.
    QList<QUrl> tabs;
    QSet<QString> seen;
    bool hasNew = false;
    for (const QUrl &tab : std::as_const(openFiles_)) {
        // With tabs A, B and C and A selected, moving to C first gives C, B, C; the pass below
        // keeps the first of each path, leaving C, B. The tab thus stays where the old one stood.
        const QUrl url = keyOf(tab) == oldKey ? to : tab;
        hasNew = hasNew || keyOf(url) == newKey;
        tabs.append(url);
    }
    // Reached when the selected file had no tab of its own and the new one has none either.
    if (!hasNew)
        tabs.append(to);
    QList<QUrl> unique;
    for (const QUrl &tab : std::as_const(tabs)) {
        const QString key = keyOf(tab);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        unique.append(tab);
    }
    // The list comes first, so the new file already has its tab when the selection is announced.
    setOpenFiles(unique);
    select(to);
    QuelboAppFolders::writeMCPState(projectURL_, to);
}

// ---- Tabs across restarts -----------------------------------------------------------

QList<QuelboEditorTabsModel::TabPlace> QuelboEditorTabsModel::tabPlaces() const
{
    QList<TabPlace> tabs;
    for (const QUrl &url : openFiles_) {
        TabPlace place = places_.value(keyOf(url), TabPlace{url, 1, 1});
        // The tab's own URL is reported, even if the place was stored under another URL for the
        // same path.
        place.fileURL = url;
        // A restored tab the editor has not shown yet has no caret of its own there.
        if (isSelected(url) && !unshownRestoredTabs_.contains(keyOf(url)) && restoredAwaitingEditor_ != keyOf(url)) {
            // A stored place is written only when a tab is left, so for the selected tab the live
            // caret is the newer one.
            place.line = parts_.documents.editorStatus().line;
            place.column = parts_.documents.editorStatus().column;
        }
        tabs.append(place);
    }
    return tabs;
}

void QuelboEditorTabsModel::restoreTabs(const QList<TabPlace> &tabs, qsizetype selected)
{
    // Tabs are restored only into a window that has none, so files opened earlier are never
    // replaced.
    if (!openFiles_.isEmpty() || tabs.isEmpty())
        return;
    QList<QUrl> files;
    for (const TabPlace &tab : tabs) {
        const QString key = keyOf(tab.fileURL);
        // The places double as the check for duplicates: of two entries for one file the first is
        // kept.
        if (places_.contains(key))
            continue;
        files.append(tab.fileURL);
        places_.insert(key, tab);
        unshownRestoredTabs_.insert(key);
    }
    openFiles_ = files;
    Q_EMIT tabsChanged();
    // An index out of range is brought to the nearest tab: with three tabs, 7 gives the last and
    // -1 the first. It counts in the list as given, before duplicates are dropped.
    const TabPlace &shown = tabs.value(std::clamp<qsizetype>(selected, 0, tabs.size() - 1));
    const qint64 line = std::max<qint64>(shown.line, 1);
    const qint64 column = std::max<qint64>(shown.column, 1);
    openWithoutHistory(shown.fileURL, line, column);
    // A window restores its tabs before its editor is built: the caret goes
    // to its place once the editor is there, and until the editor has shown
    // the file its stored place is the one kept.
    if (isSelected(shown.fileURL)) {
        // Skipped when the opening stopped at the large-file question, since the file is then not
        // selected yet.
        parts_.editor.revealWhenAttached(shown.fileURL, line, column);
        // Set after the opening, because openStep clears this mark when it leaves a selected file.
        restoredAwaitingEditor_ = keyOf(shown.fileURL);
    }
}

// ---- What each file shows -----------------------------------------------------------

QuelboEditorViewMode QuelboEditorTabsModel::viewMode(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return QuelboEditorViewMode::editor;
    // A notebook's text is JSON few people read: it opens as its preview,
    // with its text a click away.
    const bool notebook = QFileInfo(fileURL->path()).suffix().compare(QLatin1String("ipynb"), Qt::CaseInsensitive) == 0;
    // The default applies only until a mode is chosen: a notebook switched to its text has that
    // stored and keeps it.
    return viewModes_.value(keyOf(*fileURL), notebook ? QuelboEditorViewMode::preview : QuelboEditorViewMode::editor);
}

void QuelboEditorTabsModel::setEditorViewMode(QuelboEditorViewMode mode, const std::optional<QUrl> &fileURL)
{
    if (!fileURL)
        return;
    // Any file may go back to the plain editor, but the other modes are refused for files without
    // a preview.
    if (mode != QuelboEditorViewMode::editor && !isPreviewable(*fileURL))
        return;
    const QString key = keyOf(*fileURL);
    const QUrl url = *fileURL;
    if (mode == QuelboEditorViewMode::preview && sameFile(selectedFileURL_, url) && parts_.documents.isDirty()
        && hooks_.saveThenContinue) {
        // The preview shows the file on disk: save first, switch only when clean.
        const QPointer<QuelboEditorTabsModel> self(this);
        // Until the save calls back, the old mode stays in force and nothing is announced. The key
        // and URL are captured, so the mode goes to this file even if another one is selected by
        // then.
        hooks_.saveThenContinue([self, key, url] {
            if (!self)
                return;
            self->viewModes_.insert(key, QuelboEditorViewMode::preview);
            Q_EMIT self->viewModeChanged(url);
        });
        return;
    }
    // Announced even when the mode is the one already set.
    viewModes_.insert(key, mode);
    Q_EMIT viewModeChanged(url);
}

std::optional<QuelboDocumentViewState> QuelboEditorTabsModel::viewState(const QUrl &fileURL) const
{
    const auto state = viewStates_.constFind(keyOf(fileURL));
    if (state == viewStates_.constEnd())
        return std::nullopt;
    return *state;
}

// Gives an empty set for an unknown file too, so a caller cannot tell "nothing folded" from "never
// remembered"; viewState does make that difference.
QSet<QString> QuelboEditorTabsModel::foldKeys(const QUrl &fileURL) const { return foldKeysByFile_.value(keyOf(fileURL)); }

void QuelboEditorTabsModel::rememberViewState(const QUrl &fileURL, const QuelboDocumentViewState &state)
{
    viewStates_.insert(keyOf(fileURL), state);
}

void QuelboEditorTabsModel::rememberFoldKeys(const QUrl &fileURL, const QSet<QString> &foldKeys)
{
    foldKeysByFile_.insert(keyOf(fileURL), foldKeys);
}

void QuelboEditorTabsModel::moveViewState(const QUrl &from, const QUrl &to, const QSet<QString> &foldKeys)
{
    if (const auto state = viewStates_.constFind(keyOf(from)); state != viewStates_.constEnd())
        viewStates_.insert(keyOf(to), *state);
    // The folds come from the caller and overwrite what the target had, even with an empty set.
    // The view state is copied only if there is one, and the view mode is not carried over.
    foldKeysByFile_.insert(keyOf(to), foldKeys);
}

void QuelboEditorTabsModel::remapFiles(const QuelboFileMap &map)
{
    quelboRemapPerFile(viewStates_, map);
    quelboRemapPerFile(foldKeysByFile_, map);
    quelboRemapPerFile(viewModes_, map);
    quelboRemapPerFile(places_, map);
    // Each place also carries its URL, which has to be rebuilt from the key to agree with it after
    // the remap.
    for (auto it = places_.begin(); it != places_.end(); ++it)
        it->fileURL = QUrl::fromLocalFile(it.key());
    QSet<QString> unshown;
    // A file the map gives no new place for loses its restore mark.
    for (const QString &key : std::as_const(unshownRestoredTabs_))
        if (const auto to = map(QUrl::fromLocalFile(key)))
            unshown.insert(keyOf(*to));
    unshownRestoredTabs_ = unshown;
    // The open files and the selection are not changed here; they have their own setters,
    // setOpenFiles and select.
    Q_EMIT tabsChanged();
}
