#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/workspace/model/QuelboProblemsListModel.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <utility>
#include <optional>

class QuelboDocumentStateModel;
class QuelboEditorTabsModel;
class QuelboProjectStore;
class QuelboRunController;
class QuelboToolResultsModel;
class QuelboToolRunController;

class QLabel;
class QProgressBar;
class QStackedLayout;
class QTimer;
class QuelboProblemDelegate;
class QuelboProblemFileDelegate;
class QuelboThemedListView;
class QuelboWorkspaceRecoveryModel;

// The project's diagnostics grouped by file, and the state of the analysis
// that produces them: running, failed, not ready, not yet run, or clean.
class QuelboProblemsSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    enum class Content { analyzing, failure, list, notReady, empty };

    using ProblemFile = QuelboProblemFile;
    // Grouped by filePath, each group by line then column, the groups in the
    // file browser's order of their relative paths.
    static QList<ProblemFile> problemFiles(const QList<QuelboProjectDiagnostic> &diagnostics);
    // "src/app.py — 2 errors · 1 warning"; the path alone without either.
    static QString fileHelp(const ProblemFile &file);
    static QString severityLabel(const QString &severity);
    // The line above the list: the check that runs (the earliest begun, with
    // its seconds), else a word that the open file's diagnostics are those of
    // its last save when it has changed since; nothing otherwise.
    struct CheckNote {
        QString text;
        bool running = false;
        bool operator==(const CheckNote &) const = default;
    };
    static std::optional<CheckNote> checkNote(const QList<std::pair<QString, std::chrono::steady_clock::time_point>> &checks,
                                              std::chrono::steady_clock::time_point now,
                                              const std::optional<QString> &modifiedPythonFile);

    // What the surface shows and acts on: the analysis and its results, the
    // project's last task record, the run state that says whether analysis
    // can run, the documents a problem opens into, and the recovery cards'
    // actions.
    struct Models {
        QuelboToolResultsModel &results;
        QuelboToolRunController &tools;
        QuelboRunController &execution;
        QuelboProjectStore &store;
        QuelboEditorTabsModel &documents;
        QuelboDocumentStateModel &documentState;
        QUrl projectURL;
        std::unique_ptr<QuelboWorkspaceRecoveryModel> recovery;
    };

    explicit QuelboProblemsSurface(Models models, QWidget *parent = nullptr);
    ~QuelboProblemsSurface() override;

    Content content() const { return content_; }
    const QList<ProblemFile> &files() const { return problems_->files(); }
    const QSet<QString> &collapsed() const { return problems_->collapsed(); }
    std::optional<QString> selected() const { return selected_; }
    QWidget *contentWidget() const { return shown_; }
    // The note above the list as shown; absent while hidden.
    std::optional<CheckNote> shownCheckNote() const;
    QuelboThemedListView *list() const { return list_; }

    void toggleFile(const ProblemFile &file);
    void selectProblem(const QuelboProjectDiagnostic &problem, const ProblemFile &file);
    // The list's rows: a file's header or one of its diagnostics.
    const QList<QuelboProblemRow> &rows() const { return problems_->rows(); }
    // A header collapses or expands its file; a diagnostic opens its place.
    void clickRow(int row);

protected:
    void refresh() override;

private:
    void present(QWidget *widget, const QString &key);
    void analyze();
    void showCheckNote();

    Content content_ = Content::empty;
    QuelboProblemsListModel *problems_;
    QuelboProblemFileDelegate *fileDelegate_;
    QuelboProblemDelegate *problemDelegate_;
    std::optional<QString> selected_;
    Models models_;
    QStackedLayout *stack_;
    QuelboThemedListView *list_;
    QWidget *shown_ = nullptr;
    QWidget *noteRow_;
    QProgressBar *noteSpinner_;
    QLabel *note_;
    QTimer *noteTick_;
    QString shownKey_;
};
