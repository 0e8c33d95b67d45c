#pragma once

#include "apps/quelbo/workspace/chrome/QuelboLocalBar.h"

#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QuelboUnderlineTabButton;

// The header of the tests, coverage and profiler surfaces: a local bar with
// the results tab and the "Raw output" tab, then a flexible gap; the surface
// adds its summary and buttons after them. In a narrow dock the summary
// texts give way first, then the buttons move, first to last, into a menu at
// the row's end, so no button is ever drawn cut short.
class QuelboResultsHeader : public QuelboLocalBar {
    Q_OBJECT
public:
    // The widths the row is made of, in pixels.
    struct RowMetrics {
        int fixed = 0;          // the margins, the tabs and the gap at its least
        int spacing = 0;        // between two items of the row
        QList<int> summaries;   // each summary text in row order; 0 for one its surface hides
        QList<int> dropOrder;   // summary indexes in the order they give way; empty: last first
        QList<int> buttons;     // each button in row order
        int more = 0;           // the menu button that takes the buttons that give way
    };
    struct RowFit {
        QList<bool> summaries;  // which summary texts show
        int buttonsInMenu = 0;  // how many buttons, from the first, are in the menu
        bool operator==(const RowFit &) const = default;
    };
    static RowFit rowFit(int available, const RowMetrics &metrics);

    // `select` is called with true for the raw output tab, false for the results tab.
    QuelboResultsHeader(const QuelboChromeColors &ink, const QString &resultsTitle, std::function<void(bool showOutput)> select,
                        QWidget *parent = nullptr);

    void setShowOutput(bool showOutput);
    void setBadge(const QString &badge);
    void applyColors(const QuelboChromeColors &ink);
    // A summary text at 10.5 points in the secondary tone, after what the bar holds.
    QLabel *addSummary();
    // Whether the surface wants the summary text shown; the row's width may
    // still leave it out.
    void setSummaryShown(QLabel *summary, bool shown);
    // The summary indexes in the order they give way (by default the last first).
    void setSummaryDropOrder(const QList<int> &order);
    // A small button at the bar's end; the prominent one is the default button.
    QPushButton *addButton(const QString &title, bool prominent);
    QuelboUnderlineTabButton *resultsTab() const { return resultsTab_; }
    QuelboUnderlineTabButton *outputTab() const { return outputTab_; }
    // The menu button holding the buttons the row has no room for.
    QToolButton *moreButton() const { return more_; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void insertBeforeMore(QWidget *control);
    void fitRow();
    void fillMoreMenu();

    QuelboChromeColors ink_;
    QuelboUnderlineTabButton *resultsTab_;
    QuelboUnderlineTabButton *outputTab_;
    QWidget *gap_;
    QToolButton *more_;
    QList<QLabel *> summaries_;
    QList<bool> summaryWanted_;
    QList<int> dropOrder_;
    QList<QPushButton *> buttons_;
    RowFit fit_;
    bool fitting_ = false;
};
