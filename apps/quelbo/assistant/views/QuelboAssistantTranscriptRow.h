#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantMessage.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;
class QuelboAssistantMarkdownView;
class QuelboLocalCommand;
class QuelboWindowIconButton;

// One row of the assistant's transcript: who wrote it, a "Stopped" tag when
// the user stopped the reply, a copy button on replies, and the body: a
// request as plain text, a reply as Markdown. Requests lie on the accent,
// replies on a faint tile.
class QuelboAssistantTranscriptRow : public QWidget {
    Q_OBJECT
public:
    using Role = QuelboAssistantMessage::Role;

    // Everything the row shows; the row redraws only what changed.
    struct Content {
        Role role = Role::user;
        QString text;
        bool wasStopped = false;
        // The model's state that a reply of nothing but agent blocks follows.
        bool isBeingGenerated = false;
        bool hasPendingEdits = false;
        // The reply was copied a moment ago.
        bool copied = false;
        // What the assistant refused for this reply, drawn under it.
        QStringList notices;
        // The text is Quelbo's own (a failure written in its place).
        bool isOwnText = false;
        // How the reply ended short, drawn under its text; when the text is
        // Quelbo's own, the text says it already.
        QString failure;
        // The reply can be asked for again from here.
        bool offersRetry = false;
        bool operator==(const Content &) const = default;
    };

    QuelboAssistantTranscriptRow(const QuelboChromeColors &ink, std::function<void()> copy,
                                 std::function<void()> retry = {}, QWidget *parent = nullptr);

    void setContent(const Content &content);
    const Content &content() const { return content_; }
    void setColors(const QuelboChromeColors &ink);
    // The row the transcript's keys are on, ringed while the transcript has focus.
    void setCurrent(bool current, bool focused);
    bool isCurrent() const { return current_; }

    QLabel *roleLabel() const { return roleLabel_; }
    QLabel *stoppedTag() const { return stoppedTag_; }
    QuelboWindowIconButton *copyButton() const { return copyButton_; }
    // The body as drawn: Markdown for replies with text, else plain text.
    QuelboAssistantMarkdownView *markdownView() const { return markdown_; }
    QLabel *plainText() const { return plain_; }
    // The refusals under the body; hidden when there are none.
    QLabel *notices() const { return notices_; }
    // How the reply ended short, under its text; hidden when it did not.
    QLabel *failureLine() const { return failure_; }
    QuelboLocalCommand *retryButton() const { return retry_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColors();

    QuelboChromeColors ink_;
    Content content_;
    bool shown_ = false;
    bool current_ = false;
    bool focused_ = false;
    QVBoxLayout *column_;
    QLabel *roleLabel_;
    QLabel *stoppedTag_;
    QuelboWindowIconButton *copyButton_;
    QuelboAssistantMarkdownView *markdown_ = nullptr;
    QLabel *plain_ = nullptr;
    QLabel *notices_;
    QLabel *failure_;
    QuelboLocalCommand *retry_;
};
