#pragma once

#include "apps/quelbo/workspace/chrome/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceViewBase.h"

#include <optional>

class QLabel;
class QuelboConsoleGutter;
class QuelboConsoleVariablesView;
class QuelboElidedLabel;
class QuelboInteractiveTerminalView;

// The Terminal and Python Console surfaces of the results dock (and the
// debug surface's console debugger): the surface's interactive terminal;
// for the console also a header naming the run target and the console's
// state, and the variables panel behind a draggable gutter.
class QuelboTerminalSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // How a body of width `w` is shared with the variables panel.
    struct Widths {
        qreal upper = 0;
        qreal lower = 0;
        qreal reset = 0;
        qreal panel = 0;
        qreal terminal = 0;
        bool operator==(const Widths &) const = default;
    };
    static Widths widths(qreal bodyWidth, qreal storedPanelWidth);
    // The console's state in the header.
    enum class ConsoleState { running, loaded, notLoaded };
    static ConsoleState consoleState(bool executionRunning, bool hasLoadedFile);
    static constexpr qreal initialPanelWidth = 420;

    QuelboTerminalSurface(QuelboNativeWorkspaceModel &model, QuelboResultsSurface surface, qreal consoleVariablesWidth,
                          QWidget *parent = nullptr);

    QuelboResultsSurface surface() const { return surface_; }
    QuelboInteractiveTerminalView *terminal() const { return terminal_; }
    QuelboConsoleVariablesView *variables() const { return variables_; }
    QuelboConsoleGutter *gutter() const { return gutter_; }
    qreal consoleVariablesWidth() const { return storedWidth_; }
    void setConsoleVariablesWidth(qreal width);
    QString headerStateText() const;
    QString headerTargetText() const;

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layOutBody();

    QuelboResultsSurface surface_;
    qreal storedWidth_;
    QWidget *header_ = nullptr;
    QLabel *targetLabel_ = nullptr;
    QWidget *dot_ = nullptr;
    QuelboElidedLabel *stateLabel_ = nullptr;
    QWidget *body_ = nullptr;
    QuelboInteractiveTerminalView *terminal_;
    QuelboConsoleGutter *gutter_ = nullptr;
    QuelboConsoleVariablesView *variables_ = nullptr;
};

// The 8-point gutter between the console's terminal and its variables
// panel: dragging it sets the panel's width, a double click restores the
// reset width.
class QuelboConsoleGutter : public QWidget {
    Q_OBJECT
public:
    // The width after dragging `translation` points from a drag that began
    // at `origin`: leftwards widens, clamped into the range, rounded.
    static qreal dragged(qreal origin, qreal translation, qreal lower, qreal upper);

    explicit QuelboConsoleGutter(QWidget *parent = nullptr);

    void setRange(qreal lower, qreal upper, qreal reset);
    void setCanvas(const QColor &canvas) { canvas_ = canvas; update(); }
    void setValue(qreal value) { value_ = value; }
    bool hovering() const { return hovering_; }

Q_SIGNALS:
    void valueChanged(qreal value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    qreal lower_ = 240;
    qreal upper_ = 520;
    qreal reset_ = 420;
    qreal value_ = 420;
    std::optional<qreal> dragOrigin_;
    qreal pressX_ = 0;
    bool hovering_ = false;
    QColor canvas_;
};
