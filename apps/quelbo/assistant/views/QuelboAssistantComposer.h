#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QPlainTextEdit;
class QuelboChromeButton;
class QuelboElidedLabel;

// The bottom of the assistant column: the request being typed (one to five
// lines, then it scrolls), the name of the file the request is about, and
// Send, or Stop while a reply is being generated. Return sends, Shift+Return
// starts a new line, Ctrl+Return presses Send. The typed text belongs to
// the assistant model; the composer only shows it and reports edits.
class QuelboAssistantComposer : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumLines = 5;

    explicit QuelboAssistantComposer(const QuelboChromeColors &ink, QWidget *parent = nullptr);

    // Shows the model's text; the cursor stays where it is when the text is
    // what the field holds already.
    void setPrompt(const QString &prompt);
    QString prompt() const;
    void setFileName(const QString &name);
    // Send is enabled only when the model would send; Stop replaces it while
    // a reply is being generated.
    void setState(bool canSend, bool isGenerating);
    void setColors(const QuelboChromeColors &ink);

    QPlainTextEdit *field() const;
    QuelboChromeButton *sendButton() const { return send_; }
    QuelboChromeButton *stopButton() const { return stop_; }
    QString fileName() const;

    // The field's height for a number of lines of text: one to five lines
    // are shown, more scroll.
    static int fieldHeight(int lines, qreal lineHeight);

Q_SIGNALS:
    void promptEdited(const QString &prompt);
    // Send or Return: the model checks whether it may send.
    void sendRequested();
    void stopRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class PromptField;
    void fitField();

    QuelboChromeColors ink_;
    PromptField *field_;
    QuelboElidedLabel *fileName_;
    QuelboChromeButton *send_;
    QuelboChromeButton *stop_;
    bool updatingPrompt_ = false;
};
