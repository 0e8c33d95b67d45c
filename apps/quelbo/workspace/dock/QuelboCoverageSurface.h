#pragma once

#include "apps/quelbo/workspace/model/QuelboCoverageEntry.h"
#include "QuelboResultsSurfaceModels.h"

#include "apps/quelbo/workspace/chrome/QuelboCheckBox.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QUrl>

#include <functional>


class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QuelboActionEmptyState;
class QuelboEditorEngineManager;
class QuelboCoverageReportModel;
class QuelboCoverageRowDelegate;
class QuelboThemedListView;
class QuelboResultsHeader;
class QuelboResultsPages;

// The results dock's page of the project's last coverage run: two tabs
// (report and raw output), the project's total, Run, the switch that marks
// covered and missed lines in the native editor, and the report (one row per
// measured file and the total), the output, a progress line, an empty state
// or a recovery card. It reads the model's coverage fields, starts runs
// through the model and parses nothing but the first missed line.
class QuelboCoverageSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    enum class Band { high, middle, low };
    static Band band(qint64 percent);
    static QColor percentColour(qint64 percent, const QuelboChromeColors &ink);
    static bool isTotal(const QuelboCoverageEntry &entry);
    static QString coverageSummary(const QList<QuelboCoverageEntry> &entries);
    // The first line of a report's missed-lines text ("12-15, 20" gives 12), 1 when none can be read.
    static qint64 firstMissingLine(const QString &missingLines);
    // Where an entry's file is: an absolute name as it stands, else under the project.
    static QUrl location(const QUrl &projectURL, const QString &name);
    enum class Content { running, output, report, empty, need };

    // The results surfaces' models, the editor engine in force (coverage
    // marks need the native one) and the way to the settings that change it.
    struct Models : QuelboResultsSurfaceModels {
        QuelboEditorEngineManager &engines;
        std::function<void(const QString &page)> showApplicationSettings;
    };
    explicit QuelboCoverageSurface(Models models, QWidget *parent = nullptr);

    Content content() const { return content_; }
    bool showOutput() const { return showOutput_; }
    void setShowOutput(bool show);
    QuelboResultsHeader *header() const { return bar_; }
    QString summaryText() const;
    QPushButton *runButton() const { return run_; }
    QCheckBox *editorSwitch() const { return editorSwitch_; }
    QString hintText() const;
    QLabel *hintLabel() const { return hint_; }
    QuelboThemedListView *report() const { return report_; }
    QuelboCoverageReportModel *reportModel() const { return rows_; }
    // Where an entry's row is, in the report's viewport; empty when none shows it.
    QRect reportRowRect(const QString &name) const;
    QPlainTextEdit *outputView() const;
    QuelboActionEmptyState *emptyStateView() const;
    // Opens an entry's file at its first missed line; the total opens nothing.
    void open(const QuelboCoverageEntry &entry);

protected:
    void refresh() override;

private:
    void applyColors();

    Models models_;
    QuelboEditorEngineManager &engines_;
    bool showOutput_ = false;
    Content content_ = Content::empty;
    QuelboResultsHeader *bar_;
    QLabel *summary_;
    QPushButton *run_;
    QWidget *editorBar_;
    QuelboCheckBox *editorSwitch_;
    QLabel *hint_;
    QuelboResultsPages *pages_;
    QuelboCoverageReportModel *rows_;
    QuelboCoverageRowDelegate *delegate_;
    QuelboThemedListView *report_;
    QuelboChromeColors builtInk_;
};
