#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QuelboWorkspaceSession;

class QStackedLayout;
class QuelboPanelListView;
class QuelboWorkspaceRecoveryModel;

// The project's diagnostics grouped by file, and the state of the analysis
// that produces them: running, failed, not ready, not yet run, or clean.
class QuelboProblemsSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    enum class Content { analyzing, failure, list, notReady, empty };

    // One file's diagnostics, by line and column.
    struct ProblemFile {
        QString id; // the shared filePath
        QUrl url;
        QString name;
        QString relativePath;
        QList<QuelboProjectDiagnostic> items;
    };
    // Grouped by filePath, each group by line then column, the groups in the
    // file browser's order of their relative paths.
    static QList<ProblemFile> problemFiles(const QList<QuelboProjectDiagnostic> &diagnostics);
    // "src/app.py — 2 errors · 1 warning"; the path alone without either.
    static QString fileHelp(const ProblemFile &file);
    static QString severityLabel(const QString &severity);

    explicit QuelboProblemsSurface(QuelboWorkspaceSession &session, QWidget *parent = nullptr);
    ~QuelboProblemsSurface() override;

    Content content() const { return content_; }
    const QList<ProblemFile> &files() const { return files_; }
    const QSet<QString> &collapsed() const { return collapsed_; }
    std::optional<QString> selected() const { return selected_; }
    QWidget *contentWidget() const { return shown_; }
    QuelboPanelListView *list() const { return list_; }

    void toggleFile(const ProblemFile &file);
    void selectProblem(const QuelboProjectDiagnostic &problem, const ProblemFile &file);
    // The list's rows: a file header (problem -1) or one of its diagnostics.
    struct Row {
        int file = 0;
        int problem = -1;
    };
    const QList<Row> &rows() const { return rows_; }
    void clickRow(int row);

protected:
    void refresh() override;

private:
    void rebuildRows();
    void present(QWidget *widget, const QString &key);
    void paintRow(QPainter &painter, const QRect &rect, int row, bool hovered) const;
    QString rowTooltip(int row) const;
    void analyze();

    Content content_ = Content::empty;
    QList<ProblemFile> files_;
    QList<Row> rows_;
    QSet<QString> collapsed_;
    std::optional<QString> selected_;
    std::unique_ptr<QuelboWorkspaceRecoveryModel> recovery_;
    QStackedLayout *stack_;
    QuelboPanelListView *list_;
    QWidget *shown_ = nullptr;
    QString shownKey_;
};
