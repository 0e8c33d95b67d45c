#pragma once

#include "KelACEEditorStatus.h"

#include "apps/quelbo/workspace/chrome/QuelboWorkspaceLayoutModes.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

class QuelboProjectStore;
class QuelboACEEditorCoordinator;

// What the web editor needs of its project window's workspace model and
// editor bridge, named as the model names them. The window's model answers
// it; tests answer it with a double. Main thread only.
class QuelboEditorWorkspace : public QObject {
    Q_OBJECT
public:
    struct DebugLocation {
        QUrl url;
        qint64 line = 1;
        bool operator==(const DebugLocation &) const = default;
    };

    using QObject::QObject;
    ~QuelboEditorWorkspace() override = default;

    virtual std::optional<QUrl> selectedFileURL() const = 0;
    virtual std::optional<DebugLocation> debugLocation() const = 0;
    virtual bool helperAvailable() const = 0;
    virtual QUrl projectURL() const = 0;
    virtual QuelboProjectStore *projectStore() const = 0;
    virtual qint64 editorRevision() const = 0;

    virtual void setEditorStatus(const KelACEEditorStatus &status) = 0;
    virtual void setErrorMessage(const QString &message) = 0;

    virtual QList<qint64> breakpointLines(const std::optional<QUrl> &fileURL) const = 0;
    virtual void documentDidLoad(const QString &text, const QUrl &fileURL) = 0;
    virtual void documentTextDidChange(const QString &text, const std::optional<QUrl> &fileURL) = 0;
    virtual void toggleBreakpoint(const QUrl &fileURL, qint64 line) = 0;
    virtual QuelboEditorViewMode viewMode(const std::optional<QUrl> &fileURL) const = 0;
    virtual void openFile(const QUrl &fileURL, qint64 line) = 0;
    virtual void refreshProjectTree() = 0;
    // The model's will-change notice: views of the window render again.
    virtual void objectWillChange() = 0;
    // Saves the selected document; false when it stayed unsaved (the model
    // reports its own error).
    virtual QFuture<bool> saveSelectedFile() = 0;
    // The file changed on disk under unsaved typing: the model asks the user
    // ("File Changed on Disk") instead of reloading.
    virtual void presentFileChangedOnDisk(const QUrl &fileURL) = 0;

    // The editor bridge: its identity (reveals handed from one editor to the
    // next are kept per bridge), the web editor's coordinator attached to it,
    // and the text of the editor that shows the document.
    virtual QObject *editorBridge() const = 0;
    virtual void setBridgeCoordinator(QuelboACEEditorCoordinator *coordinator) = 0;
    virtual QuelboACEEditorCoordinator *bridgeCoordinator() const = 0;
    virtual QFuture<std::expected<QString, QString>> currentText() = 0;

Q_SIGNALS:
    // Any field above changed.
    void changed();
};
