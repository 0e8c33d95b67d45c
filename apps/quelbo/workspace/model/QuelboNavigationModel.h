#pragma once

#include "QuelboEditorCaretStatus.h"
#include "QuelboNavigationLocation.h"
#include "QuelboNavigationPaletteMode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QuelboWorkspaceWindowStateStore;

// Where the user has been in a project window: the recent files and the
// Back and Forward stacks of places, restored from the window's stored state
// when made (places in files gone since are dropped) and stored again after
// every change; and which list the navigation palette shows. Each change is
// announced with changed(). The selected file, its caret and opening a file
// at a place belong to the documents: it asks the window for them through
// its hooks.
class QuelboNavigationModel : public QObject {
    Q_OBJECT
public:
    struct State {
        QList<QUrl> recentFiles;                      // standardized, newest first, at most 20
        QList<QuelboNavigationLocation> backStack;    // newest last, at most 50
        QList<QuelboNavigationLocation> forwardStack; // newest last, at most 50
        std::optional<QuelboNavigationPaletteMode> paletteMode;
    };

    struct Hooks {
        // The file the editor shows, as it was opened, and where its caret stands.
        std::function<std::optional<QUrl>()> selectedFile;
        std::function<QuelboEditorCaretStatus()> caret;
        // Opens the file at the place, once unsaved changes are settled,
        // without adding to the history.
        std::function<void(const QUrl &fileURL, qint64 line, qint64 column)> openFile;
    };

    QuelboNavigationModel(const QUrl &projectURL, QuelboWorkspaceWindowStateStore &store, Hooks hooks,
                          QObject *parent = nullptr);

    const State &state() const { return state_; }
    // The selected file at its caret, as the history records places.
    std::optional<QuelboNavigationLocation> currentLocation() const;

    // ---- Back and Forward ------------------------------------------------------
    // The newest place of the stack opens; the place left goes on the other stack.
    void navigateBack();
    void navigateForward();
    // Opens the place when its file still exists.
    void openLocation(const QuelboNavigationLocation &location);
    // A file opens, while the one left is still selected: it heads the recent
    // files, and with `recordsHistory` the place left joins the Back stack
    // (unless the file opens at that very place) and Forward empties.
    void recordOpening(const QUrl &fileURL, std::optional<qint64> line, bool recordsHistory);

    // ---- The navigation palette -------------------------------------------------
    void setPaletteMode(const std::optional<QuelboNavigationPaletteMode> &mode);

Q_SIGNALS:
    void changed();

private:
    void restore();
    void persist();
    // The stored places whose files still exist; none for text that is not a list of places.
    QList<QuelboNavigationLocation> storedLocations(const std::optional<QString> &json) const;
    QString relativePath(const QUrl &fileURL) const;
    QUrl fileURL(const QString &relativePath) const;
    // Moves the newest place of `from` to be opened, the current place onto `to`.
    void step(QList<QuelboNavigationLocation> &from, QList<QuelboNavigationLocation> &to);

    QUrl projectURL_;
    QuelboWorkspaceWindowStateStore &store_;
    Hooks hooks_;
    State state_;
};
