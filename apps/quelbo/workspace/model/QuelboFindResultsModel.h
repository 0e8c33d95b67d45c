#pragma once

#include "QuelboFindReport.h"

#include "libs/utilities/QuelboRowListModel.h"

#include <QSet>

// One row of the find results: the summary, a file's header, one of its
// matches, or the note that the search stopped at its limit.
struct QuelboFindRow {
    enum class Kind { summary, header, match, truncated };
    Kind kind = Kind::summary;
    int file = -1;  // headers and matches: the file's place in the report
    int match = -1; // matches: the match's place in its file
    QString key;    // "·summary", "·truncated", the file's path, or the match's id
    QString text;   // the summary, the note, the file's name or the match's snippet
    QString query;  // matches: what the snippet shows highlighted
    bool collapsed = false; // headers
    bool operator==(const QuelboFindRow &) const = default;
};

// A project-wide search's results as a flat list model: the summary, then
// each file's header followed by its matches unless the file is folded,
// then the note when the search stopped at its limit. Folding a file and a
// new report of the same matches insert and remove only the rows that
// differ, so the list keeps its place. The display text (for type-ahead) is
// the file's name or the match's snippet; summaries and notes cannot be
// chosen.
class QuelboFindResultsModel : public QuelboRowListModel<QuelboFindRow> {
public:
    enum Role { KindRole = Qt::UserRole + 1, MatchIdRole };

    explicit QuelboFindResultsModel(QObject *parent = nullptr);


    const QuelboFindReport &report() const { return report_; }
    // Unfolds every file.
    void setReport(const QuelboFindReport &report);
    // Folded files by their path.
    const QSet<QString> &collapsed() const { return collapsed_; }
    void toggleFile(const QuelboFindFile &file);
    std::optional<int> rowOfMatch(const QString &matchID) const;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void showRows();

    QuelboFindReport report_ = QuelboFindReport::empty();
    QSet<QString> collapsed_;
};
