#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <optional>

class QuelboConsoleController;
class QuelboProjectSettingsModel;
class QuelboRunModel;
class QuelboTerminalSessions;
class QuelboTerminalsModel;

class QLabel;
class QuelboConsoleGutter;
class QuelboConsoleVariablesView;
class QuelboDockButton;
class QuelboElidedLabel;
class QuelboInteractiveTerminalView;
class QuelboStatusDot;

// The Terminal and Python Console surfaces of the results dock (and the
// debug surface's console debugger): the surface's interactive terminal;
// for the console also a header naming the run target and the console's
// state, and the variables panel behind a draggable gutter.
class QuelboTerminalSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // How a body of width `w` is shared with the variables panel. Too
    // narrow for the output's least column beside the panel's, the panel
    // goes below the output and both take the whole width (`stacked`).
    struct Widths {
        qreal upper = 0;
        qreal lower = 0;
        qreal reset = 0;
        qreal panel = 0;
        qreal terminal = 0;
        bool stacked = false;
        bool operator==(const Widths &) const = default;
    };
    static Widths widths(qreal bodyWidth, qreal storedPanelWidth);
    // The console's state in the header.
    enum class ConsoleState { running, loaded, notLoaded };
    static ConsoleState consoleState(bool executionRunning, bool hasLoadedFile);
    static constexpr qreal initialPanelWidth = 420;

    // The terminals' state and the sessions behind them, the run's display
    // settings, the console that reads its variables and the run target the
    // console's header names.
    struct Models {
        QuelboTerminalsModel &terminals;
        QuelboRunModel &run;
        QuelboTerminalSessions &sessions;
        QuelboConsoleController &console;
        QuelboProjectSettingsModel &projectSettings;
    };

    QuelboTerminalSurface(Models models, QuelboResultsSurface surface, qreal consoleVariablesWidth, QWidget *parent = nullptr);

    QuelboResultsSurface surface() const { return surface_; }
    QuelboInteractiveTerminalView *terminal() const { return terminal_; }
    QuelboConsoleVariablesView *variables() const { return variables_; }
    QuelboConsoleGutter *gutter() const { return gutter_; }
    qreal consoleVariablesWidth() const { return storedWidth_; }
    void setConsoleVariablesWidth(qreal width);
    QString headerStateText() const;
    QString headerTargetText() const;
    // The console's line saying why it takes no input, and its Trust button;
    // shown only while the console did not start.
    QLabel *refusalLabel() const { return refusalLabel_; }
    QuelboDockButton *trustButton() const { return trustButton_; }

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layOutBody();

    Models models_;
    QuelboResultsSurface surface_;
    qreal storedWidth_;
    QWidget *header_ = nullptr;
    QLabel *targetLabel_ = nullptr;
    QuelboStatusDot *dot_ = nullptr;
    QuelboElidedLabel *stateLabel_ = nullptr;
    QWidget *refusal_ = nullptr;
    QLabel *refusalLabel_ = nullptr;
    QuelboDockButton *trustButton_ = nullptr;
    QWidget *body_ = nullptr;
    QuelboInteractiveTerminalView *terminal_;
    QuelboConsoleGutter *gutter_ = nullptr;
    QuelboConsoleVariablesView *variables_ = nullptr;
};

// The 8-point gutter between the console's terminal and its variables
// panel: the chrome's splitter, dragged leftwards to widen the panel, drawn
// as a plain strip of the canvas that lightens under the pointer.
class QuelboConsoleGutter : public QuelboSplitter {
    Q_OBJECT
public:
    explicit QuelboConsoleGutter(const QuelboChromeColors &ink, QWidget *parent = nullptr);

    void setRange(qreal lower, qreal upper, qreal reset);

protected:
    void paintEvent(QPaintEvent *event) override;
};
