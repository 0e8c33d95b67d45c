#pragma once

#include "apps/quelbo/project/QuelboProfilerEntry.h"
#include "QuelboResultsSurfaceModels.h"

#include "apps/quelbo/workspace/chrome/QuelboBoxField.h"
#include "apps/quelbo/workspace/chrome/QuelboCheckBox.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QUrl>

#include <optional>


class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QuelboActionEmptyState;
class QuelboDockBar;
class QuelboProfilerRowDelegate;
class QuelboProfilerStatisticsModel;
class QuelboThemedListView;
class QuelboResultsHeader;
class QuelboResultsPages;

// The results dock's page of the last profiler run: the call statistics of
// cProfile as a table (searchable, limited to project files, in one of three
// orders) and the run's raw output. A double click on a project file's row
// opens that call site. Filtering and sorting happen here over the model's
// complete list, which is never changed.
class QuelboProfilerSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    enum class Sort { cumulative, total, calls };
    static QString rawValue(Sort sort);
    static std::optional<Sort> sortFromRawValue(const QString &raw);
    static const QList<Sort> allSorts;
    static const QStringList nonProjectDirectoryNames;

    // A profiled file's path as a file location: "." and empty segments
    // dropped, ".." resolved. A name that is not an absolute path (the
    // interpreter's pseudo-file names) is no file: the empty text.
    static QString standardisedPath(const QString &path);
    // The project folder's standardised path and "/".
    static QString projectPrefix(const QUrl &projectURL);
    static bool isProjectFile(const QString &file, const QString &prefix);
    static QList<QuelboProfilerEntry> filteredEntries(const QList<QuelboProfilerEntry> &entries, const QString &searchText,
                                                      bool projectFilesOnly, Sort sort, const QString &prefix);
    static QString summaryText(std::optional<double> duration, qint64 totalCalls);
    static QString rawOutputText(const QString &output, std::optional<double> duration, bool hasEntries);
    enum class Content { running, output, empty, table };

    using Models = QuelboResultsSurfaceModels;
    explicit QuelboProfilerSurface(Models models, QWidget *parent = nullptr);

    Content content() const { return content_; }
    bool showOutput() const { return showOutput_; }
    void setShowOutput(bool show);
    QuelboResultsHeader *header() const { return bar_; }
    QString summary() const;
    QPushButton *runButton() const { return run_; }
    QLineEdit *searchField() const { return search_; }
    QCheckBox *projectFilesOnlySwitch() const { return projectOnly_; }
    QComboBox *sortMenu() const { return sortMenu_; }
    QuelboThemedListView *table() const { return table_; }
    QuelboProfilerStatisticsModel *tableModel() const { return rows_; }
    // Where the row of a statistics key is, in the table's viewport; empty when none shows it.
    QRect tableRowRect(const QString &key) const;
    QPlainTextEdit *outputView() const;
    QuelboActionEmptyState *emptyStateView() const;
    // What a double click on the entry's row does: opens a project file at its line.
    void openCallSite(const QuelboProfilerEntry &entry);

protected:
    void refresh() override;

private:
    Models models_;
    // The table's rows, recomputed only when the model's list or a filter changed.
    const QList<QuelboProfilerEntry> &memoisedEntries();
    void applyColors();

    bool showOutput_ = false;
    QString searchText_;
    bool projectFilesOnly_ = true;
    Sort sort_ = Sort::cumulative;
    Content content_ = Content::empty;
    QuelboResultsHeader *bar_;
    QLabel *summary_;
    QPushButton *run_;
    QuelboResultsPages *pages_;
    QWidget *tablePage_;
    QuelboDockBar *filterBar_;
    QuelboBoxField *search_;
    QuelboCheckBox *projectOnly_;
    QComboBox *sortMenu_;
    QWidget *columns_;
    QuelboProfilerStatisticsModel *rows_;
    QuelboProfilerRowDelegate *delegate_;
    QuelboThemedListView *table_;
    struct FilterKey {
        const QuelboProfilerEntry *data = nullptr;
        qsizetype size = -1;
        QString search;
        bool projectFilesOnly = true;
        Sort sort = Sort::cumulative;
        QString prefix;
        bool operator==(const FilterKey &) const = default;
    };
    std::optional<FilterKey> filterKey_;
    QList<QuelboProfilerEntry> filtered_;
    QList<QuelboProfilerEntry> kept_; // holds the model's list the key points at
    QString prefix_;
    QuelboChromeColors builtInk_;
};
