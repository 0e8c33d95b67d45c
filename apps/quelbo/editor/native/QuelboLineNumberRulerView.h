#pragma once

#include <QColor>
#include <QImage>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QuelboCodeEditorView;
class QuelboBreakpointConditionController;

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

namespace QuelboProjectDiagnosticSeverities {
// error when the list holds one, else warning, else information; none for an empty list.
std::optional<QuelboProjectDiagnosticSeverity> mostSevere(const QList<QuelboProjectDiagnosticSeverity> &severities);
} // namespace QuelboProjectDiagnosticSeverities

// The gutter beside the code view: line numbers and, per line, a fold
// chevron, a runnable-test triangle, the debugger's arrow, a breakpoint or
// diagnostic dot and a coverage bar. Clicks run a test, toggle a fold or a
// breakpoint; a secondary click on the breakpoint area edits its condition.
// It holds no editor logic: the coordinator feeds it and wires its callbacks.
class QuelboLineNumberRulerView : public QWidget {
    Q_OBJECT
public:
    explicit QuelboLineNumberRulerView(QuelboCodeEditorView *textView, QWidget *parent = nullptr);
    ~QuelboLineNumberRulerView() override;

    QPointer<QuelboCodeEditorView> textView;
    QSet<qint64> breakpointLines;
    QHash<qint64, QString> breakpointConditions;
    QHash<qint64, QuelboProjectDiagnosticSeverity> diagnosticLines;
    // Drawn faint: they are of the check before the one that runs.
    bool diagnosticsStale = false;
    std::optional<qint64> debugLine;
    QSet<qint64> coveredLines, uncoveredLines, partiallyCoveredLines;
    QHash<qint64, QString> runnableTests;
    std::function<void(qint64)> onToggleBreakpoint;
    std::function<void(qint64, const std::optional<QString> &)> onSetBreakpointCondition;
    std::function<void(const QString &)> onRunTest;
    QSet<qint64> foldStartLines, foldedLines;
    std::function<void(qint64)> onToggleFold;
    QHash<qint64, QRectF> visibleBreakpointHitRects, visibleFoldHitRects, visibleRunnableHitRects;
    QPointer<QuelboBreakpointConditionController> breakpointPopup;
    QColor backgroundColor = QuelboStyle::colour(QuelboColourRole::canvas);
    QColor labelColor;
    bool isDark = true;
    bool showsLineNumbers = true;
    double ruleThickness = 80;

    // After a load or an edit: the number of lines decides the width
    // (80 up to 999 lines, then 8 more per digit of 11-pixel numbers, more
    // for larger numbers).
    void setLineCount(qsizetype lines);
    static double thickness(qsizetype lines, int numberPixels = leastNumberPixels);
    // The numbers grow with the editor's text, so a large font's lines keep
    // numbers one can read beside them: 11 pixels up to a text of 16 (the
    // usual sizes), then seven tenths of the text's size.
    static constexpr int leastNumberPixels = 11;
    static int numberPixels(int textPixels);
    QFont numberFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Rebuilds the hit rectangles from the visible lines (done by drawing and clicks).
    void recomputeHitRects();
    // The line whose rectangle holds the point, the nearest middle winning.
    static std::optional<qint64> lineAt(const QHash<qint64, QRectF> &rects, const QPointF &point);
    // What a click at point does (tests click through these).
    void click(const QPointF &point);
    void secondaryClick(const QPointF &point);

protected:
    void paintEvent(QPaintEvent *event) override;
    // A new font in the code view sizes the numbers and the gutter anew.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    template <class Body>
    void forEachVisibleLine(Body body) const;
    void addHitRects(qint64 line, const QRectF &fragment);

    qsizetype lineCount_ = 1;
    QColor chevronColor_;
    QImage chevronDown_;
    QImage chevronRight_;
};
