// Save As: the editor's text written to a file the user chose, and the tab
// moved there when nothing changed meanwhile.
#include "QuelboDocumentsModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboLineEndings.h"
#include "QuelboSavedFileAnalysis.h"

#include "libs/platform/QuelboAtomicFile.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>

void QuelboDocumentsModel::saveFileTo(const QUrl &destination)
{
    // In line with the window's other saves, so two writes never interleave.
    enqueueSave([this, destination](Continuation finished) { performSaveAs(destination, std::move(finished)); });
}

void QuelboDocumentsModel::performSaveAs(const QUrl &destination, Continuation done)
{
    if (!state_.selectedFileURL)
        return done();
    const QUrl oldURL = QuelboTextUtil::standardizedFileUrl(*state_.selectedFileURL);
    const QUrl newURL = QuelboTextUtil::standardizedFileUrl(destination);
    if (oldURL == newURL)
        return performSave(false, std::move(done));
    // Image and binary tabs have no text of their own to write elsewhere.
    if (documentKind(oldURL) != QuelboDocumentKind::text) {
        showError(QFileInfo(oldURL.path()).fileName()
                        + QStringLiteral(" is not a text file. Quelbo opens it read-only so saving cannot re-encode and corrupt it."));
        return done();
    }
    const QuelboDocumentSaveSnapshot snapshot{oldURL, editor_.editGeneration};
    const QString newPath = newURL.toLocalFile();
    const QString oldKey = oldURL.toLocalFile();
    QuelboFuture::then(parts_.editor.currentText(), this, [=, this](const QuelboEditorResult<QString> &text) {
        if (!text) {
            showError(text.error().bridgeError ? QuelboEditorError::errorDescription(*text.error().bridgeError)
                                                     : text.error().description);
            return done();
        }
        if (auto written = QuelboAtomicFile::writeAtomically(newPath, QuelboLineEndings::ofFileKept(oldKey, *text).toUtf8()); !written) {
            showError(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be saved: %2")
                                .arg(QFileInfo(newPath).fileName(), written.error()));
            return done();
        }
        const QString savedText = *text;
        QuelboFuture::then(parts_.localHistory.record(savedText, newURL, projectURL_), this,
                           [=, this](const QuelboLocalHistoryStore::Result<void> &recorded) {
            if (!recorded)
                showStatus(QStringLiteral("Saved ") + QFileInfo(newPath).fileName()
                                      + QStringLiteral(", but Local History could not record it."));
            if (!snapshot.matches(state_.selectedFileURL, editor_.editGeneration)) {
                showError(QStringLiteral("The file changed while Save As was running. A copy was written, but "
                                               "the current tab was left unchanged."));
                return done();
            }
            parts_.editor.documentDidMove(oldURL, newURL);
            if (const auto state = state_.nativeDocumentViewStates.constFind(oldKey);
                state != state_.nativeDocumentViewStates.constEnd())
                state_.nativeDocumentViewStates.insert(newPath, *state);
            if (const auto folds = state_.nativeFoldKeysByFile.constFind(oldKey);
                folds != state_.nativeFoldKeysByFile.constEnd())
                state_.nativeFoldKeysByFile.insert(newPath, *folds);
            if (const auto mode = state_.viewModes.constFind(oldKey); mode != state_.viewModes.constEnd())
                state_.viewModes.insert(newPath, *mode);

            // The old tab becomes the new file; a tab already showing it goes.
            QList<QUrl> tabs;
            QSet<QString> seen;
            bool hasNew = false;
            for (const QUrl &tab : std::as_const(state_.openFiles)) {
                const QUrl url = QuelboTextUtil::standardizedPath(tab) == oldKey ? newURL : tab;
                hasNew = hasNew || QuelboTextUtil::standardizedPath(url) == newPath;
                tabs.append(url);
            }
            if (!hasNew)
                tabs.append(newURL);
            QList<QUrl> unique;
            for (const QUrl &tab : std::as_const(tabs)) {
                const QString key = QuelboTextUtil::standardizedPath(tab);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                unique.append(tab);
            }
            state_.openFiles = unique;
            state_.selectedFileURL = newURL;
            editor_.dirtyTracker.persistedContents.insert(newPath, savedText);
            recordModificationDate(newURL);
            setDirty(false);
            Q_EMIT selectedFileChanged();
            Q_EMIT changed();
            QuelboAppFolders::writeMCPState(projectURL_, newURL);
            if (hooks_.saved)
                hooks_.saved(newURL);
            done();
        });
    });
}
