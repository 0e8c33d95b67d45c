#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboProjectNeed.h"
#include "apps/quelbo/workspace/model/QuelboTestCaseResult.h"
#include "QuelboResultsSurfaceModels.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <array>
#include <optional>


class QLabel;
class QPlainTextEdit;
class QPushButton;
class QuelboActionEmptyState;
class QuelboResultsHeader;
class QuelboResultsPages;
class QuelboTestResultsListModel;
class QuelboThemedListView;

// The results dock's page of the project's last pytest run: two tabs
// (results and raw output), the counts and exit code, Run and Rerun Failed,
// and the results list, the output, a progress line, an empty state or a
// recovery card. It reads the model's test fields and starts runs through
// the model; it parses nothing. The list draws only the rows in sight, so a
// suite of thousands of results costs no more than a screenful.
class QuelboTestsSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    enum class StatusClass { pass, failure, other };
    static StatusClass statusClass(const QString &status);
    static QString statusSymbol(const QString &status);
    static QColor statusColour(const QString &status, const QuelboChromeColors &ink);
    static QString durationText(double seconds);
    // The lines of a failure a row shows: at most shownFailureLines, the
    // last "…" when there are more.
    static constexpr qsizetype shownFailureLines = 8;
    static QStringList failureLines(const QString &failure);
    struct Counts {
        qsizetype passed = 0;
        qsizetype failed = 0;
        bool operator==(const Counts &) const = default;
    };
    static Counts counts(const QList<QuelboTestCaseResult> &results);
    enum class Content { running, output, results, empty, need };

    using Models = QuelboResultsSurfaceModels;
    explicit QuelboTestsSurface(Models models, QWidget *parent = nullptr);
    ~QuelboTestsSurface() override;

    Content content() const { return content_; }
    bool showOutput() const { return showOutput_; }
    void setShowOutput(bool show);
    // What the summary says; a narrow dock may show less of it.
    QStringList summaryTexts() const;
    QuelboResultsHeader *header() const { return bar_; }
    QPushButton *runButton() const { return run_; }
    QPushButton *rerunButton() const { return rerun_; }
    QStringList shownRowIDs() const;
    // Where a result's row is, in the list's viewport; empty when none shows it.
    QRect rowRect(const QString &id) const;
    QuelboThemedListView *resultsList() const { return list_; }
    QPlainTextEdit *outputView() const;
    QuelboActionEmptyState *emptyStateView() const;
    // Opens a result's file at its line (1 without one).
    void open(const QuelboTestCaseResult &result);

protected:
    void refresh() override;

private:
    Models models_;
    Counts memoisedCounts();
    void showRows(const QList<QuelboTestCaseResult> &results);
    void applyColors();
    void showRowMenu(const QModelIndex &index, const QPoint &globalPosition);
    void showSummary(int index, bool shown);

    bool showOutput_ = false;
    Content content_ = Content::empty;
    QuelboResultsHeader *bar_;
    QList<QLabel *> summary_;
    // Which summary texts the results call for: the count always.
    std::array<bool, 4> summaryShown_{true, false, false, false};
    QPushButton *rerun_;
    QPushButton *run_;
    QuelboResultsPages *pages_;
    QuelboThemedListView *list_;
    QuelboTestResultsListModel *rows_;
    // The results the list was last given, shared with the model's list while it is unchanged.
    QList<QuelboTestCaseResult> shownResults_;
    // The counts of the results list last counted, kept while the list is the same.
    QList<QuelboTestCaseResult> countedResults_;
    Counts counts_;
    QuelboChromeColors builtInk_;
};
