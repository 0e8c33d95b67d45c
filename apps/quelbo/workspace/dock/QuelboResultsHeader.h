#pragma once

#include "apps/quelbo/workspace/chrome/QuelboLocalBar.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QuelboUnderlineTabButton;

// The header of the tests, coverage and profiler surfaces: a local bar with
// the results tab and the "Raw output" tab, then a flexible gap; the surface
// adds its summary and buttons after them.
class QuelboResultsHeader : public QuelboLocalBar {
    Q_OBJECT
public:
    // `select` is called with true for the raw output tab, false for the results tab.
    QuelboResultsHeader(const QuelboChromeColors &ink, const QString &resultsTitle, std::function<void(bool showOutput)> select,
                        QWidget *parent = nullptr);

    void setShowOutput(bool showOutput);
    void setBadge(const QString &badge);
    void applyColors(const QuelboChromeColors &ink);
    // A summary text at 10.5 points in the secondary tone, after what the bar holds.
    QLabel *addSummary();
    // A small button at the bar's end; the prominent one is the default button.
    QPushButton *addButton(const QString &title, bool prominent);
    QuelboUnderlineTabButton *resultsTab() const { return resultsTab_; }
    QuelboUnderlineTabButton *outputTab() const { return outputTab_; }

private:
    QuelboChromeColors ink_;
    QuelboUnderlineTabButton *resultsTab_;
    QuelboUnderlineTabButton *outputTab_;
};
