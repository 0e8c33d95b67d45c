#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include "QuelboStatusBarLayout.h"

#include "apps/quelbo/project/QuelboInterpreterMode.h"
#include "apps/quelbo/workspace/model/QuelboEditorCaretStatus.h"

#include <QUrl>

#include <optional>

class QuelboCheckerActivityModel;
class QuelboDocumentStateModel;
class QuelboEditorActionsModel;
class QuelboEditorTabsModel;
class QuelboHelperStatusModel;
class QuelboLayoutModel;
class QuelboPackagesController;
class QuelboProjectSettingsModel;
class QuelboRunModel;
class QuelboWorkspaceWindowSurfaces;

class QHBoxLayout;
class QLabel;
class QuelboStatusInfoButton;
class QuelboChromeButton;

// The slim bar at the bottom of the project window: what the workspace is
// doing, the way back to a collapsed results dock, the version, the
// Helper's state, the document's caret, line endings, encoding and
// indentation, the project's name (which opens its overview), and the
// project environment.
class QuelboStatusBar : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // What the bar shows, read from the model.
    struct State {
        std::optional<QString> editorActionStatus;
        bool isRunning = false;
        // "Analysing project… 8 s" while the checker analyses.
        std::optional<QString> checkerStatus;
        bool isDirty = false;
        bool helperAvailable = false;
        // Why the Helper's features are off although it may run.
        std::optional<QString> helperHeldOffReason;
        QString selectedFileDisplayName = QStringLiteral("Current File");
        QString runName; // what runs; the selected file may be another
        bool resultsCollapsed = false;
        QuelboEditorCaretStatus editorStatus;
        bool environmentPreparing = false;
        QString environmentStatus;
        bool operator==(const State &) const = default;
    };
    // The interpreter the project's runs use, as the project's snapshot names it.
    struct Interpreter {
        QuelboInterpreterMode mode = QuelboInterpreterMode::helperVirtualEnvironment;
        QString path;
        QString version;
        bool operator==(const Interpreter &) const = default;
    };
    enum class StatusTarget { nothing, runResults, helperSetup };
    enum class EnvironmentTarget { nothing, prepareEnvironment, helperSetup, trustFolder, projectSettings };

    static QString statusText(const State &state);
    static QString statusHelp(const State &state);
    static StatusTarget statusTarget(const State &state);
    static bool environmentMissing(const QString &environmentStatus);
    static bool environmentNotTrusted(const QString &environmentStatus);
    static QString environmentText(const QString &environmentStatus);
    // The environment line the bar works from: the project .venv as its
    // environment was read (and every text of an operation on it while one
    // runs); once the project runs with a custom interpreter, that one, never
    // a .venv the runs do not use.
    static QString environmentStatusShown(const QString &environmentStatus, bool preparing,
                                          const std::optional<Interpreter> &interpreter);
    static QString environmentHelp(const State &state);
    static EnvironmentTarget environmentTarget(const State &state);
    static QString caretTitle(const QuelboEditorCaretStatus &status);
    static QString caretDetail(const QuelboEditorCaretStatus &status);
    static QString indentationTitle(const QuelboEditorCaretStatus &status);
    static QString indentationDetail(const QuelboEditorCaretStatus &status);
    static QString appVersion();
    static QString appBuild();

    struct Models {
        QUrl projectURL;
        // The selected file, its unsaved edits and caret.
        QuelboEditorTabsModel &tabs;
        QuelboDocumentStateModel &documents;
        // What the last editor action and the run report.
        QuelboEditorActionsModel &editorActions;
        QuelboRunModel &run;
        // How long the checker has been analysing.
        QuelboCheckerActivityModel &checker;
        QuelboHelperStatusModel &helper;
        // Whether the results dock shows, and where the run goes.
        QuelboLayoutModel &layout;
        // The interpreter item's settings sheet.
        QuelboProjectSettingsModel &projectSettings;
        QuelboPackagesController &packages;
        QuelboWorkspaceWindowSurfaces &surfaces;
    };

    QuelboStatusBar(Models models, QWidget *parent = nullptr);

    State state() const;
    QString shownStatusText() const;
    // Where the status text is drawn, for checking it keeps its room.
    QRect statusTextGeometry() const;
    bool resultsButtonShown() const;
    // The project's name, which opens the project overview.
    QuelboChromeButton *projectSummaryButton() const { return projectButton_; }

    QSize sizeHint() const override { return {600, 26}; }
    // The items shown now, in the bar's order, and those the width left out.
    QList<QuelboStatusBarLayout::Item> shownItems() const;
    QList<QuelboStatusBarLayout::Item> droppedItems() const { return plan_.dropped; }
    // The status text's tooltip, which names what the width left out.
    QString statusToolTip() const;

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shows the items the bar's width has room for (see QuelboStatusBarLayout).
    void arrange();
    QWidget *widgetOf(QuelboStatusBarLayout::Item item) const;
    // Whether the state asks for the item, whatever the width.
    bool wanted(QuelboStatusBarLayout::Item item) const;
    // What the item says, for the status text's tooltip once it is left out.
    QString detailOf(QuelboStatusBarLayout::Item item) const;
    void openStatusTarget();
    void environmentAction();
    void openProjectOverview();

    Models models_;
    QuelboWorkspaceWindowSurfaces &surfaces_;
    QuelboChromeButton *statusButton_;
    QuelboChromeButton *resultsButton_;
    QuelboStatusInfoButton *version_;
    QuelboChromeButton *helperButton_;
    QuelboStatusInfoButton *caret_;
    QuelboStatusInfoButton *lineEndings_;
    QuelboStatusInfoButton *encoding_;
    QuelboStatusInfoButton *indentation_;
    QuelboChromeButton *projectButton_;
    QuelboChromeButton *environmentButton_;
    // What the bar shows: a model change that leaves it alone redraws nothing.
    std::optional<State> shown_;
    QuelboChromeColors shownInk_;
    QString statusHelp_;
    QuelboStatusBarLayout::Plan plan_;
};
