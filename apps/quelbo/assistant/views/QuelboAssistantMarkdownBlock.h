#pragma once

#include <QList>
#include <QString>

// One block of an assistant reply as the reply view lays it out: a heading,
// a paragraph, a list item or a fenced code block. Replies are cut into
// blocks line by line; what lies inside a block (bold, links, inline code)
// is left to the inline renderer of the view.
struct QuelboAssistantMarkdownBlock {
    enum class Kind { heading, paragraph, listItem, code };

    Kind kind = Kind::paragraph;
    int level = 0;       // heading: 1 to 6
    QString marker;      // list item: "•" or the item's number and a full stop
    int indentation = 0; // list item: 0 to 4 steps
    QString text;        // code: the lines as they stood, joined by "\n"

    static QuelboAssistantMarkdownBlock heading(int level, const QString &text);
    static QuelboAssistantMarkdownBlock paragraph(const QString &text);
    static QuelboAssistantMarkdownBlock listItem(const QString &marker, int indentation, const QString &text);
    static QuelboAssistantMarkdownBlock code(const QString &text);

    // The blocks of a reply in order; a reply still streaming may end inside
    // a fence, whose lines so far then form the last code block. One pass
    // over the lines, no regular expressions: it runs on every streamed piece.
    static QList<QuelboAssistantMarkdownBlock> parse(const QString &markdown);

    bool operator==(const QuelboAssistantMarkdownBlock &) const = default;
};
