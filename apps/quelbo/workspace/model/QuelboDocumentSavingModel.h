#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QuelboActiveEditor;
class QuelboDocumentStateModel;
class QuelboDocumentsFileOperationsHost;
class QuelboEditorTabsModel;
class QuelboGitModel;
class QuelboLocalHistoryStore;

// Saving the selected file, one save of the window at a time, the questions a
// save or another program's write raises ("File Changed on Disk", a read-only
// file), and the copies of unsaved edits kept aside so a crash loses nothing,
// offered back when the project opens again. Each question coming or going
// emits questionChanged(), each offer answered recoveryOffersChanged(), and a
// file written saved().
class QuelboDocumentSavingModel : public QObject {
    Q_OBJECT
public:
    using Continuation = std::function<void()>;

    // Unsaved edits are copied aside this long after the typing stops.
    static constexpr int recoveryCopyDelayMs = 1500;

    // Unsaved edits of a file in the project that an earlier run kept and
    // never saved (it crashed, was killed, or its session ended with a
    // failed save), offered back when the project opens.
    struct RecoveryOffer {
        QUrl fileURL;
        QDateTime savedAt;
        // The file on disk changed (or went) after the edits began.
        bool fileChangedSince = false;
        bool operator==(const RecoveryOffer &) const = default;
    };

    // The window's parts the saves work with.
    struct Parts {
        QuelboActiveEditor &editor;
        QuelboLocalHistoryStore &localHistory;
        QuelboGitModel &git;
        QuelboEditorTabsModel &tabs;
        QuelboDocumentStateModel &documents;
    };

    struct Hooks {
        // The window's error alert.
        std::function<void(const QString &message)> showError;
        // The editor's one-line status.
        std::function<void(const QString &status)> showStatus;
    };

    QuelboDocumentSavingModel(const QUrl &projectURL, Parts parts, Hooks hooks, QObject *parent = nullptr);
    ~QuelboDocumentSavingModel() override;

    // ---- Saving -------------------------------------------------------------------------
    // Saves of one window run one after another; `done` runs when this one
    // has finished, whatever its outcome.
    void saveSelectedFile(bool overwrite = false, Continuation done = {});
    // Saves `text` as the selected file's content in its turn, as a save of
    // the editor's text would (its line endings, the read-only and
    // changed-on-disk questions, its local history): a version put back.
    void saveSelectedFileAs(const QString &text, Continuation done = {});
    // The save before a run: saves the selected file when the editor's text
    // as it is now (typing the editor has not reported yet included)
    // differs from the disk, which also marks it modified at once; `done`
    // runs after, whatever happened.
    void saveSelectedFileIfChanged(Continuation done);
    // Saves the selected file and runs the action only when it is clean after.
    void saveThenContinue(Continuation action);
    // Writes the editor's text to the destination and moves the tab there
    // when nothing changed meanwhile; the old file stays as it was.
    void saveFileTo(const QUrl &destination);
    bool isSaving() const { return saveRunning_; }

    // ---- Questions ----------------------------------------------------------------------
    // The file was written behind the editor while the user typed: the
    // window asks "File Changed on Disk".
    const std::optional<QUrl> &externalChangeConfirmationURL() const { return externalChangeConfirmationURL_; }
    // A reload from disk would discard unsaved edits.
    const std::optional<QUrl> &reloadDiscardConfirmationURL() const { return reloadDiscardConfirmationURL_; }
    // A save of a read-only file waits for the user: another place, or nothing.
    const std::optional<QUrl> &readOnlySaveConfirmationURL() const { return readOnlySaveConfirmationURL_; }
    void askAboutExternalChange(const QUrl &fileURL);
    // Takes the question: the file it was about, while that file is still selected.
    std::optional<QUrl> externalChangePromptURL();
    void overwriteExternalChange();
    void reloadExternalChange();
    // The user kept the editor's text rather than reload over unsaved changes.
    void dismissReloadDiscard();
    // The user declined to save a read-only file elsewhere.
    void dismissReadOnlySave();

    // ---- Files another program changed ---------------------------------------------------
    // Open files written, replaced or deleted behind the window. The selected
    // one, unmodified, takes its new text as one edit the user can undo; with
    // unsaved changes the window asks whether to reload it or keep the
    // editor's text, and nothing is written over the newer file. A save still
    // running is waited for (its own write is no outside change). The other
    // tabs read the disk again when they are shown.
    void filesChangedOnDisk(const QList<QUrl> &files);
    // The question "Reload" / "Keep Mine" about the selected file.
    const std::optional<QUrl> &outsideChangeConfirmationURL() const { return outsideChangeConfirmationURL_; }
    void reloadOutsideChange();
    // Keeps the editor's text, still unsaved; the file's new text counts as
    // what is on disk, so a save later writes over it without asking again.
    void keepEditorTextAfterOutsideChange();

    // ---- Recovery copies ----------------------------------------------------------------
    // Kept edits not answered yet, oldest first.
    const QList<RecoveryOffer> &recoveryOffers() const { return recoveryOffers_; }
    // Writes the copy of the unsaved edits now rather than after the pause
    // (the session ends, or the window goes with edits unsaved) and waits
    // until it is on disk.
    void flushRecoveryCopy();
    // The answers to an offer: the kept text goes into the editor as an
    // unsaved edit of the file; or the copy is deleted; or it is left for
    // the next time the project opens.
    void restoreRecoveryCopy(const QUrl &fileURL);
    void discardRecoveryCopy(const QUrl &fileURL);
    void postponeRecoveryCopy(const QUrl &fileURL);
    // What the question about an offer says.
    QString recoveryOfferText(const RecoveryOffer &offer) const;

Q_SIGNALS:
    // A save wrote the file (Save As: the new one).
    void saved(const QUrl &fileURL);
    // The first save of a run of saves started, or the last one finished.
    void savingChanged(bool saving);
    void questionChanged();
    void recoveryOffersChanged();

private:
    friend class QuelboDocumentsFileOperationsHost;
    void showError(const QString &message) const;
    void showStatus(const QString &status) const;
    void setReloadDiscardConfirmationURL(const std::optional<QUrl> &url);
    void checkOutsideChanges();
    std::optional<QUrl> takeOutsideChangeQuestion();
    // Saves and Saves As waiting for the one running; each calls its
    // argument when it has finished.
    void enqueueSave(std::function<void(Continuation)> save);
    void runNextSave();
    // `text`: written instead of the editor's text.
    void performSave(bool overwrite, Continuation done, const std::optional<QString> &text = std::nullopt);
    void performSaveAs(const QUrl &destination, Continuation done);
    // After a save that saw typing while it ran: the flag follows the
    // editor's text, now compared with what was written.
    void settleDirtyAfterSave(const QUrl &fileURL, Continuation done);
    // Keeps the copy of the edits up to date with the dirty flag: the text
    // is copied a moment after the typing stops, and the copy goes once
    // the document is clean again (saved, discarded, typed back).
    void scheduleRecoveryCopy(const QUrl &fileURL, const QString &text);
    void writeRecoveryCopy();
    void dropRecoveryCopyWhenClean();
    void readRecoveryOffers();
    bool removeOffer(const QUrl &fileURL);
    // After a restored file loads: its kept text goes into the editor.
    void applyRestoredText(const QUrl &fileURL);

    QUrl projectURL_;
    Parts parts_;
    Hooks hooks_;
    std::optional<QUrl> externalChangeConfirmationURL_;
    std::optional<QUrl> reloadDiscardConfirmationURL_;
    std::optional<QUrl> readOnlySaveConfirmationURL_;
    std::optional<QUrl> outsideChangeConfirmationURL_;
    // Files reported changed on disk, by standardized path, until no save runs.
    QSet<QString> outsideChanges_;
    QList<std::function<void(Continuation)>> pendingSaves_;
    bool saveRunning_ = false;
    QList<RecoveryOffer> recoveryOffers_;
    // The file whose edits the store holds a copy of, by standardized path,
    // and the text waiting for the pause to end.
    std::optional<QString> recoveryFile_;
    std::optional<QString> pendingRecoveryText_;
    QTimer recoveryTimer_;
    // A restored file's kept text, until the editor has loaded the file.
    std::optional<std::pair<QString, QString>> pendingRestore_;
};
