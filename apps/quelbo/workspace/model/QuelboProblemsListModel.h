#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "libs/utilities/QuelboRowListModel.h"

#include <QSet>
#include <QUrl>

class QuelboToolResultsModel;

// One file's diagnostics, by line and column.
struct QuelboProblemFile {
    QString id; // the shared filePath
    QUrl url;
    QString name;
    QString relativePath;
    QList<QuelboProjectDiagnostic> items;

    bool operator==(const QuelboProblemFile &) const = default;
};

// One row of the problems list: a file's header or one of its diagnostics.
struct QuelboProblemRow {
    QuelboProblemFile file; // for a diagnostic, the file without its items
    std::optional<QuelboProjectDiagnostic> problem; // none: the file's header
    int count = 0; // the header's number of diagnostics
    bool collapsed = false;

    bool isFile() const { return !problem; }
    bool operator==(const QuelboProblemRow &) const = default;
};

// The project's diagnostics grouped by file as a flat list model: each
// file's header, then its diagnostics unless the file is collapsed.
// Collapsing and new results remove and insert only the rows concerned,
// so the list keeps its place. The display text (for type-ahead) is the
// file's name or the diagnostic's message.
class QuelboProblemsListModel : public QuelboRowListModel<QuelboProblemRow> {
public:
    enum Role { IsFileRole = Qt::UserRole + 1, ProblemIdRole };

    explicit QuelboProblemsListModel(QuelboToolResultsModel &results, QObject *parent = nullptr);

    // Grouped by filePath, each group by line then column, the groups in the
    // file browser's order of their relative paths.
    static QList<QuelboProblemFile> group(const QList<QuelboProjectDiagnostic> &diagnostics);
    // "src/app.py — 2 errors · 1 warning"; the path alone without either.
    static QString fileHelp(const QuelboProblemFile &file);
    static QString severityLabel(const QString &severity);

    const QList<QuelboProblemFile> &files() const { return files_; }
    const QSet<QString> &collapsed() const { return collapsed_; }
    void toggleFile(const QString &fileId);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void follow();
    void showRows();

    QuelboToolResultsModel &results_;
    QList<QuelboProjectDiagnostic> shown_;
    QList<QuelboProblemFile> files_;
    QSet<QString> collapsed_;
};
