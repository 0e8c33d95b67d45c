/*
 * Turns the diagnostics held by the tool results into a flat list of file headers and diagnostics.
 * A change of the results reaches follow(), which regroups them into files_ and calls showRows();
 * toggleFile() goes straight to showRows(), since collapsing changes only which rows are listed.
 * data() derives the texts from the finished rows.
 */
#include "QuelboProblemsListModel.h"

#include "QuelboToolResultsModel.h"
#include "QuelboWorkspaceOrder.h"

#include <algorithm>

QuelboProblemsListModel::QuelboProblemsListModel(QuelboToolResultsModel &results, QObject *parent)
    : QuelboRowListModel(
          [](const QuelboProblemRow &row) {
              // The prefixes keep the keys of headers and diagnostics apart. The file's id is part
              // of a diagnostic's key, so equal problem ids in two files do not collide.
              return row.problem ? QStringLiteral("p:") + row.file.id + u'\n' + row.problem->id : QStringLiteral("f:") + row.file.id;
          },
          parent)
    , results_(results)
{
    connect(&results_, &QuelboToolResultsModel::changed, this, &QuelboProblemsListModel::follow);
    // Shows results that were already there before the connection was made.
    follow();
}

QList<QuelboProblemFile> QuelboProblemsListModel::group(const QList<QuelboProjectDiagnostic> &diagnostics)
{
    QList<QuelboProblemFile> files;
    // Maps a path to its position in files. A position stays right when append() moves the
    // elements, where a pointer would not; it is no longer used once the files are sorted below.
    QHash<QString, qsizetype> index;
    for (const auto &diagnostic : diagnostics) {
        auto found = index.constFind(diagnostic.filePath);
        if (found == index.cend()) {
            QuelboProblemFile file;
            file.id = diagnostic.filePath;
            file.url = QUrl::fromLocalFile(diagnostic.filePath);
            file.name = file.url.fileName();
            file.relativePath = diagnostic.relativePath.value_or(diagnostic.filePath);
            found = index.insert(diagnostic.filePath, files.size());
            files.append(std::move(file));
        }
        files[*found].items.append(diagnostic);
    }
    // Diagnostics at the same line and column keep the order in which they were reported.
    for (auto &file : files)
        std::stable_sort(file.items.begin(), file.items.end(), [](const QuelboProjectDiagnostic &a, const QuelboProjectDiagnostic &b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
    std::stable_sort(files.begin(), files.end(), [](const QuelboProblemFile &a, const QuelboProblemFile &b) {
        return QuelboWorkspaceOrder::localizedCompare(a.relativePath, b.relativePath) < 0;
    });
    return files;
}

QString QuelboProblemsListModel::fileHelp(const QuelboProblemFile &file)
{
    qint64 errors = 0, warnings = 0;
    for (const auto &item : file.items) {
        const QString level = item.severity.toLower();
        // The comparison adds 1 or 0. Other severities are not counted, so a file with only such
        // items shows just its path.
        errors += level == QStringLiteral("error");
        warnings += level == QStringLiteral("warning");
    }
    QStringList parts;
    if (errors)
        parts << QString::number(errors) + (errors == 1 ? QStringLiteral(" error") : QStringLiteral(" errors"));
    if (warnings)
        parts << QString::number(warnings) + (warnings == 1 ? QStringLiteral(" warning") : QStringLiteral(" warnings"));
    return parts.isEmpty() ? file.relativePath : file.relativePath + QStringLiteral(" \u2014 ") + parts.join(QStringLiteral(" \u00B7 "));
}

// Ignores case, and labels any text other than error or warning as Info, the empty one included.
QString QuelboProblemsListModel::severityLabel(const QString &severity)
{
    const QString level = severity.toLower();
    if (level == QStringLiteral("error"))
        return QStringLiteral("Error");
    if (level == QStringLiteral("warning"))
        return QStringLiteral("Warning");
    return QStringLiteral("Info");
}

void QuelboProblemsListModel::follow()
{
    const auto &diagnostics = results_.state().diagnostics;
    // A cheap test for the same list data, without comparing elements. Because shown_ holds a
    // share of that data, a change to the results' list has to detach first and is noticed here.
    if (shown_.isSharedWith(diagnostics))
        return;
    shown_ = diagnostics;
    files_ = group(diagnostics);
    showRows();
}

void QuelboProblemsListModel::toggleFile(const QString &fileId)
{
    // remove() tells whether the id was there, so one call both tests and expands. Ids stay in the
    // set when a file drops out of the results, so a file that comes back is still collapsed.
    if (!collapsed_.remove(fileId))
        collapsed_.insert(fileId);
    showRows();
}

void QuelboProblemsListModel::showRows()
{
    QList<QuelboProblemRow> rows;
    for (const QuelboProblemFile &file : std::as_const(files_)) {
        // Diagnostic rows carry the file without its items. This avoids holding the whole list in
        // each row, and since row equality includes the file, a changed diagnostic does not make
        // its siblings differ.
        QuelboProblemFile bare = file;
        bare.items.clear();
        const bool collapsed = collapsed_.contains(file.id);
        // The header keeps the items because fileHelp() counts severities from them, even while
        // the file is collapsed.
        QuelboProblemRow header{file, std::nullopt, int(file.items.size()), collapsed};
        rows.append(header);
        if (collapsed)
            continue;
        for (const auto &item : file.items)
            rows.append({bare, item, 0, false});
    }
    setRows(std::move(rows));
}

QVariant QuelboProblemsListModel::data(const QModelIndex &index, int role) const
{
    // The list is flat, so an index with a valid parent is refused along with invalid ones.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QuelboProblemRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.problem ? row.problem->message : row.file.name;
    case Qt::ToolTipRole:
        if (!row.problem)
            return fileHelp(row.file);
        return severityLabel(row.problem->severity) + QStringLiteral(" \u00B7 ") + row.problem->locationText() + u'\n'
               + row.problem->displayMessage();
    case Qt::AccessibleTextRole:
        if (!row.problem)
            return fileHelp(row.file) + (row.collapsed ? QStringLiteral(", collapsed") : QStringLiteral(", expanded"));
        return severityLabel(row.problem->severity) + QStringLiteral(", line ") + QString::number(row.problem->line)
               + QStringLiteral(", ") + row.problem->displayMessage();
    case IsFileRole:
        return row.isFile();
    case ProblemIdRole:
        return row.problem ? QVariant(row.problem->id) : QVariant();
    default:
        return {};
    }
}
