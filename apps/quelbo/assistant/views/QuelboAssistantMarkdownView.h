#pragma once

#include "QuelboAssistantMarkdownBlock.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QUrl;
class QVBoxLayout;

// An assistant reply drawn as headings, paragraphs, list items and code
// blocks, one under the other. Bold, italic, inline code and links inside a
// block are drawn by Qt's Markdown reader, fed one block at a time so that
// only inline spans take effect. Text is selectable; a link opens in the
// browser only when it is an http or https address. A reply that is still
// streaming is set again on every piece; blocks that did not change keep
// their widgets.
class QuelboAssistantMarkdownView : public QWidget {
    Q_OBJECT
public:
    using LinkOpener = std::function<void(const QUrl &)>;

    QuelboAssistantMarkdownView(const QString &markdown, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    void setMarkdown(const QString &markdown);
    QString markdown() const { return markdown_; }
    void setColors(const QuelboChromeColors &ink);
    const QList<QuelboAssistantMarkdownBlock> &blocks() const { return blocks_; }
    // The widget of the block at `index`, in block order.
    QWidget *blockWidget(qsizetype index) const;

    // Where an accepted link goes; the desktop's browser unless replaced.
    void setLinkOpener(LinkOpener opener);
    // Opens a link of the reply when it may be opened; true when it was.
    bool openLink(const QString &href);

    // Whether a link of a reply may be opened: web addresses only, so a
    // reply cannot make a click run a file, a script or another program.
    static bool isOpenableLink(const QUrl &url);
    // A block's text as Markdown in which only inline spans take effect: a
    // leading "#", ">", list marker, rule or fence is escaped, leading spaces
    // are kept, and a text that Markdown would read as a block stays text.
    static QString inlineSource(const QString &text);
    // A block's text as the rich text its label shows, in `font`, links in
    // `linkColour`. Raw HTML in a reply stays text.
    static QString inlineHtml(const QString &text, const QFont &font, const QColor &linkColour);

private:
    QWidget *makeBlockWidget(const QuelboAssistantMarkdownBlock &block);
    bool updateBlockWidget(QWidget *widget, const QuelboAssistantMarkdownBlock &old, const QuelboAssistantMarkdownBlock &block);
    QLabel *makeInlineLabel(const QString &text, qreal points, QFont::Weight weight);
    void colourLabel(QLabel *label, const QColor &colour) const;
    QColor linkColour() const;
    void setInlineText(QLabel *label, const QString &text) const;

    QString markdown_;
    QuelboChromeColors ink_;
    QList<QuelboAssistantMarkdownBlock> blocks_;
    QList<QWidget *> widgets_;
    QVBoxLayout *column_;
    LinkOpener opener_;
};
