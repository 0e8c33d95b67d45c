/*
 * Answers the web editor's questions from public fields that a test sets beforehand, and keeps
 * what the editor reports in lists and counters that the test reads afterwards. Only select
 * announces a change by emitting changed(); a test that writes another field directly has to
 * trigger the editor's update itself. A reported edit also moves the revision handed back by
 * editorRevision, so reports feed into later answers. Requests for the current text go through
 * whichever coordinator was registered last and fail while there is none.
 */
#pragma once

#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboEditorWorkspace.h"

#include <QPointer>
#include <QFuture>

// Plays the project window's workspace model and editor bridge for the web
// editor, recording what the editor tells it.
class FakeEditorWorkspace : public QuelboEditorWorkspace {
public:
    std::optional<QUrl> selected;
    std::optional<DebugLocation> debug;
    bool helper = false;
    QUrl project;
    qint64 revision = 0;
    QList<qint64> breakpoints;
    QuelboEditorViewMode mode = QuelboEditorViewMode::editor;
    bool saveSucceeds = true;

    std::optional<KelACEEditorStatus> status;
    QStringList errors;
    QList<std::pair<QString, QUrl>> loads;
    QList<QString> changes;
    QList<std::pair<QUrl, qint64>> toggles;
    QList<std::pair<QUrl, qint64>> opened;
    int willChange = 0;
    int treeRefreshes = 0;
    int saves = 0;
    QList<QUrl> changedOnDisk;

    QObject bridge;
    // Becomes null when the coordinator is destroyed, so bridgeCoordinator and currentText then
    // see no editor instead of a dangling pointer.
    QPointer<QuelboACEEditorCoordinator> coordinator;

    void select(const std::optional<QUrl> &url)
    {
        selected = url;
        Q_EMIT changed();
    }

    std::optional<QUrl> selectedFileURL() const override { return selected; }
    std::optional<DebugLocation> debugLocation() const override { return debug; }
    bool helperAvailable() const override { return helper; }
    QUrl projectURL() const override { return project; }
    QuelboProjectStore *projectStore() const override { return nullptr; }
    qint64 editorRevision() const override { return revision; }
    void setEditorStatus(const KelACEEditorStatus &value) override { status = value; }
    void setErrorMessage(const QString &message) override { errors.append(message); }
    QList<qint64> breakpointLines(const std::optional<QUrl> &) const override { return breakpoints; }
    void documentDidLoad(const QString &text, const QUrl &url) override { loads.append({text, url}); }
    void documentTextDidChange(const QString &text, const std::optional<QUrl> &) override
    {
        changes.append(text);
        // The revision counts reports, not differences: two reports of the same text take it from
        // 0 to 2.
        ++revision;
    }
    void toggleBreakpoint(const QUrl &url, qint64 line) override { toggles.append({url, line}); }
    QuelboEditorViewMode viewMode(const std::optional<QUrl> &) const override { return mode; }
    void openFile(const QUrl &url, qint64 line) override { opened.append({url, line}); }
    void refreshProjectTree() override { ++treeRefreshes; }
    void objectWillChange() override { ++willChange; }
    QFuture<bool> saveSelectedFile() override
    {
        ++saves;
        // The future is already finished when it is returned, so saveSucceeds has to be set before
        // the save is requested.
        return QtFuture::makeReadyFuture(saveSucceeds);
    }
    void presentFileChangedOnDisk(const QUrl &url) override { changedOnDisk.append(url); }
    QObject *editorBridge() const override { return const_cast<QObject *>(&bridge); }
    void setBridgeCoordinator(QuelboACEEditorCoordinator *value) override { coordinator = value; }
    QuelboACEEditorCoordinator *bridgeCoordinator() const override { return coordinator; }
    QFuture<std::expected<QString, QString>> currentText() override
    {
        if (!coordinator)
            return QtFuture::makeReadyFuture(std::expected<QString, QString>(std::unexpected(QStringLiteral("no editor"))));
        // Runs once the coordinator has answered, and reduces its error to the message text that
        // this interface carries.
        return coordinator->currentContent().then([](const QuelboACEResult<QString> &text) {
            return text ? std::expected<QString, QString>(*text) : std::expected<QString, QString>(std::unexpected(text.error().message()));
        });
    }
};
