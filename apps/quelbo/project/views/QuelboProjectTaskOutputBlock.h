#pragma once

#include "QuelboProjectOverviewContent.h"

#include <QWidget>

class QFontMetrics;
class QLabel;

// A captioned excerpt of a task's output in the monospaced font at 11
// points: at most eight lines, the middle of a longer text left out, the
// whole text as tooltip.
class QuelboProjectTaskOutputBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumLines = 8;

    explicit QuelboProjectTaskOutputBlock(QWidget *parent = nullptr);

    void setOutput(const QuelboProjectTaskOutput &output);
    const QuelboProjectTaskOutput &output() const { return output_; }

    QLabel *titleLabel() const { return title_; }
    QLabel *outputLabel() const { return text_; }

    // `text` in at most `lines` lines of `width` pixels: a longer text keeps
    // its first and last lines around an ellipsis line, and a line too wide
    // loses its middle.
    static QString fittedOutput(const QString &text, const QFontMetrics &metrics, int width, int lines);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    void applyColours();

    QLabel *title_;
    QLabel *text_;
    QuelboProjectTaskOutput output_;
};
