/*
 * Cuts Markdown text into a flat list of headings, paragraphs, list items and code blocks in a
 * single pass over its lines. Plain lines gather in one buffer and fenced lines in another, and a
 * buffer becomes a block when something ends it. The helpers recognise one kind of line each, and
 * the order in which parse() tries them decides what a line counts as.
 */
#include "QuelboAssistantMarkdownBlock.h"

#include <algorithm>

namespace {

using Block = QuelboAssistantMarkdownBlock;

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0085) || c == QChar(0x2028) || c == QChar(0x2029);
}

// Every break counts once, so "\r\n" leaves an empty line between its parts.
QStringList lines(const QString &text)
{
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text.at(i)))
            continue;
        result.append(text.mid(start, i - start));
        start = i + 1;
    }
    // What follows the last break is a line too, even when empty: "a" plus a break gives "a" and
    // "".
    result.append(text.mid(start));
    return result;
}

// Two columns make one step; a tab counts four columns.
int indentationSteps(const QString &line)
{
    int width = 0;
    for (QChar c : line) {
        if (c == QLatin1Char(' '))
            width += 1;
        else if (c == QLatin1Char('\t'))
            width += 4;
        else
            break;
    }
    // Three spaces give one step, one tab gives two, and anything from eight columns up stays at
    // four.
    return std::min(width / 2, 4);
}

// The number of a heading's "#" run when a space follows it, else 0.
int headingLevel(const QString &trimmed)
{
    int count = 0;
    while (count < trimmed.size() && trimmed.at(count) == QLatin1Char('#'))
        ++count;
    // "#", "#x" and "####### x" all give 0, which parse() reads as no heading.
    if (count < 1 || count > 6 || count >= trimmed.size() || trimmed.at(count) != QLatin1Char(' '))
        return 0;
    return count;
}

// "12. text": digits (any numeric character) before the first full stop,
// and a space after it.
bool isOrderedItem(const QString &trimmed, qsizetype &stop)
{
    // The caller may use stop only when the result is true. "1.5 x" fails because no space follows
    // the first full stop, and ". x" because no digit comes before it.
    stop = trimmed.indexOf(QLatin1Char('.'));
    if (stop <= 0 || stop + 1 >= trimmed.size() || trimmed.at(stop + 1) != QLatin1Char(' '))
        return false;
    return std::all_of(trimmed.begin(), trimmed.begin() + stop, [](QChar c) { return c.isNumber(); });
}

} // namespace

Block Block::heading(int level, const QString &text) { return {Kind::heading, level, {}, 0, text}; }
Block Block::paragraph(const QString &text) { return {Kind::paragraph, 0, {}, 0, text}; }
Block Block::listItem(const QString &marker, int indentation, const QString &text) { return {Kind::listItem, 0, marker, indentation, text}; }
Block Block::code(const QString &text) { return {Kind::code, 0, {}, 0, text}; }

QList<Block> Block::parse(const QString &markdown)
{
    QList<Block> blocks;
    if (markdown.isEmpty())
        return blocks;
    QStringList paragraph;
    QStringList code;
    bool inCode = false;
    // Called before any other kind of block is added; without it the gathered paragraph would land
    // after the block that ended it.
    const auto flushParagraph = [&] {
        if (paragraph.isEmpty())
            return;
        blocks.append(Block::paragraph(paragraph.join(QLatin1Char(' '))));
        paragraph.clear();
    };
    for (const QString &line : lines(markdown)) {
        const QString trimmed = line.trimmed();
        // Fences are tested before all else, so that lines inside one are not read as headings or
        // items. Whatever follows the backticks, such as a language name, is dropped.
        if (trimmed.startsWith(QLatin1String("```"))) {
            if (inCode) {
                blocks.append(Block::code(code.join(QLatin1Char('\n'))));
                code.clear();
            } else {
                flushParagraph();
            }
            inCode = !inCode;
            continue;
        }
        if (inCode) {
            // The untrimmed line goes in, which keeps the code's indentation.
            code.append(line);
            continue;
        }
        if (trimmed.isEmpty()) {
            flushParagraph();
            continue;
        }
        if (const int level = headingLevel(trimmed)) {
            flushParagraph();
            // For "## Title" the level is 2, and mid(3) skips the marks and the space.
            blocks.append(Block::heading(level, trimmed.mid(level + 1)));
            continue;
        }
        // Measured on the raw line, since trimming has removed the indentation.
        const int steps = indentationSteps(line);
        if (trimmed.startsWith(QLatin1String("- ")) || trimmed.startsWith(QLatin1String("* ")) || trimmed.startsWith(QLatin1String("+ "))) {
            flushParagraph();
            blocks.append(Block::listItem(QStringLiteral("\u2022"), steps, trimmed.mid(2)));
            continue;
        }
        if (qsizetype stop = 0; isOrderedItem(trimmed, stop)) {
            flushParagraph();
            // For "12. text" stop is 2: left(3) is "12." and mid(4) is "text".
            blocks.append(Block::listItem(trimmed.left(stop + 1), steps, trimmed.mid(stop + 2)));
            continue;
        }
        // A plain line right after a list item starts a paragraph of its own; it does not continue
        // the item.
        paragraph.append(trimmed);
    }
    flushParagraph();
    // A fence opened on the last line gives an empty code block at once.
    if (inCode || !code.isEmpty())
        blocks.append(Block::code(code.join(QLatin1Char('\n'))));
    return blocks;
}
