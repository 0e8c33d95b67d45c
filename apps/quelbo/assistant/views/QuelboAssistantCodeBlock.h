#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QLabel;
class QuelboThemedScrollView;
class QuelboWindowIconButton;

// A fenced block of an assistant reply: the code as written, unwrapped and
// selectable, scrolling sideways when wider than the reply, on the panel
// colour; beside it a copy button that puts the whole block on the
// clipboard and shows a checkmark for a moment.
class QuelboAssistantCodeBlock : public QWidget {
    Q_OBJECT
public:
    // How long the checkmark stays after a copy.
    static constexpr int copiedMilliseconds = 1500;

    QuelboAssistantCodeBlock(const QString &code, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    void setCode(const QString &code);
    QString code() const { return code_; }
    void setColors(const QuelboChromeColors &ink);
    // Puts the code on the clipboard, as the copy button does.
    void copy();
    bool showsCopied() const { return copied_; }
    QuelboWindowIconButton *copyButton() const { return copyButton_; }

    // The text drawn for the code: an empty block keeps one line's height.
    static QString shownText(const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showCopied(bool copied);
    void fitHeight();

    QString code_;
    QuelboChromeColors ink_;
    QLabel *label_;
    QuelboThemedScrollView *scroll_;
    QuelboWindowIconButton *copyButton_;
    bool copied_ = false;
    int copies_ = 0;
};
