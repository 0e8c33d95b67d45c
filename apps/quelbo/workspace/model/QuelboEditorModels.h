#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QuelboActiveEditor;
class QuelboBookmarksModel;
class QuelboDebugSessionModel;
class QuelboDocumentSavingModel;
class QuelboDocumentStateModel;
class QuelboEditorTabsModel;
class QuelboHelperStatusModel;
class QuelboLanguageService;
class QuelboProjectStore;
class QuelboRunModel;
class QuelboToolResultsModel;

// What a code editor or preview of a project window shows and reports to:
// the document it edits, the marks it draws (breakpoints, the debugger's
// line, problems, coverage), the project's settings for its language
// features, and the window's error alert. The editor reaches its window only
// through these; the references stay valid while `owner` lives, which work
// that outlives a call checks first.
struct QuelboEditorModels {
    QPointer<QObject> owner;
    QUrl projectURL;
    QuelboActiveEditor &bridge;
    QuelboEditorTabsModel &tabs;
    QuelboDocumentStateModel &documents;
    QuelboDocumentSavingModel &saving;
    QuelboBookmarksModel &bookmarks;
    QuelboDebugSessionModel &debugger;
    QuelboRunModel &run;
    QuelboToolResultsModel &results;
    QuelboHelperStatusModel &helperStatus;
    QuelboProjectStore &projectStore;
    // Where language requests go; the editor's own default when empty.
    std::shared_ptr<QuelboLanguageService> language;
    // The window's error alert.
    std::function<void(const QString &message)> showError;

    // Calls `update` on receiver's thread whenever what an editor shows of
    // the window changes: the selected file, its view mode or read-only
    // state, the engine in force, and the marks (breakpoints, the debugger's
    // place, problems, coverage). Typing is not among them.
    void observeShown(QObject *receiver, const std::function<void()> &update) const;
};

// An editor's hold on its window's models: empty for an editor without a
// window, and empty again once the window's models are gone.
class QuelboEditorModelsRef {
public:
    QuelboEditorModelsRef() = default;
    QuelboEditorModelsRef(std::shared_ptr<const QuelboEditorModels> models) : models_(std::move(models)) {}

    explicit operator bool() const { return models_ && models_->owner; }
    const QuelboEditorModels *operator->() const { return *this ? models_.get() : nullptr; }
    const QuelboEditorModels &operator*() const { return *models_; }
    std::shared_ptr<const QuelboEditorModels> shared() const { return models_; }

private:
    std::shared_ptr<const QuelboEditorModels> models_;
};
