/*
 * Turns a Markdown reply into a column of widgets, one for each parsed block, and keeps them in
 * step as the text changes. widgets_ and blocks_ run in parallel: the widget at an index shows the
 * block at that index, and setMarkdown() compares old and new blocks to change as few widgets as
 * it can. Text inside a block is rendered by Qt's own Markdown reader, after inlineSource() has
 * escaped what would start a block again. Clicked links pass through openLink(), which filters
 * them before calling the opener.
 */
#include "QuelboAssistantMarkdownView.h"

#include "QuelboAssistantCodeBlock.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QDesktopServices>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using Block = QuelboAssistantMarkdownBlock;

constexpr int blockSpacing = 7;
constexpr int indentStep = 12;
constexpr int markerWidth = 14;

// ASCII digits only, as in Markdown's list numbers; QChar's own test would let in digits of other
// scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Whether the text from `start` is only `mark` and blanks, with at least
// three marks: a thematic break.
bool isRule(const QString &text, qsizetype start, QChar mark)
{
    // "- - -" has three marks and counts; "--" has two and "--- x" holds another character, so
    // neither does.
    int marks = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) == mark)
            ++marks;
        else if (text.at(i) != QLatin1Char(' ') && text.at(i) != QLatin1Char('\t'))
            return false;
    }
    return marks >= 3;
}

bool blankOrEnd(const QString &text, qsizetype at)
{
    // The end of the text counts as a blank because a lone "-" or "1." already opens an empty list
    // item in Markdown.
    return at >= text.size() || text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\t');
}

} // namespace

QuelboAssistantMarkdownView::QuelboAssistantMarkdownView(const QString &markdown, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
    , opener_([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("markdownView"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(blockSpacing);
    // The column must exist by now, since the block widgets are added to it.
    setMarkdown(markdown);
}

QWidget *QuelboAssistantMarkdownView::blockWidget(qsizetype index) const
{
    // An index outside the list gives null, not a failure.
    return index >= 0 && index < widgets_.size() ? widgets_.at(index) : nullptr;
}

void QuelboAssistantMarkdownView::setLinkOpener(LinkOpener opener) { opener_ = std::move(opener); }

bool QuelboAssistantMarkdownView::isOpenableLink(const QUrl &url)
{
    // Web addresses with a host pass. "mailto:" and "file:" links are refused, and so is a
    // relative address, which has no scheme.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool QuelboAssistantMarkdownView::openLink(const QString &href)
{
    // Strict parsing makes a malformed address invalid, where the tolerant mode would repair it
    // and open something other than what was written.
    const QUrl url(href, QUrl::StrictMode);
    if (!isOpenableLink(url) || !opener_)
        return false;
    // True means that the address was handed to the opener, not that a page was opened.
    opener_(url);
    return true;
}

// The parser has already settled what kind of block this is, so a marker left at the front of the
// text is plain text. For a list item written "- # note" the text is "# note", which becomes "\#
// note" and so does not turn into a heading inside the item.
QString QuelboAssistantMarkdownView::inlineSource(const QString &text)
{
    // Leading blanks would start an indented code block or vanish; as
    // no-break spaces they stay what they are.
    qsizetype start = 0;
    QString source;
    while (start < text.size() && (text.at(start) == QLatin1Char(' ') || text.at(start) == QLatin1Char('\t'))) {
        source += text.at(start) == QLatin1Char('\t') ? QStringLiteral("\u00a0\u00a0\u00a0\u00a0") : QStringLiteral("\u00a0");
        ++start;
    }
    // Text made of blanks alone has no first character to examine.
    if (start >= text.size())
        return source;
    const QChar first = text.at(start);
    QString rest = text.mid(start);
    const auto escapeAt = [&rest](qsizetype at) { rest.insert(at, QLatin1Char('\\')); };
    if (first == QLatin1Char('#') || first == QLatin1Char('>') || first == QLatin1Char('=')) {
        escapeAt(0); // a heading, a quote
    } else if (first == QLatin1Char('-') || first == QLatin1Char('+') || first == QLatin1Char('*') || first == QLatin1Char('_')) {
        // A list marker or a rule; "*word*" stays emphasis.
        if ((first != QLatin1Char('_') && blankOrEnd(rest, 1)) || isRule(rest, 0, first))
            escapeAt(0);
    } else if (first == QLatin1Char('`') || first == QLatin1Char('~')) {
        // One or two backticks are left as they are, so inline code at the start of a block still
        // renders.
        if (rest.startsWith(QString(3, first)))
            escapeAt(0); // a fence
    } else if (first == QLatin1Char('[')) {
        // "[name]: address" would define a link and show nothing.
        if (rest.contains(QLatin1String("]:")))
            escapeAt(0);
    } else if (isDigit(first)) {
        // "12) text" has end at 2 and becomes "12\) text". The backslash goes before the
        // punctuation because Markdown would show it if it stood before a digit. "1.5 m" is left
        // alone, as no blank follows the stop, and so are numbers of more than nine digits, which
        // Markdown does not take as list markers.
        qsizetype end = 0;
        while (end < rest.size() && isDigit(rest.at(end)))
            ++end;
        if (end <= 9 && end < rest.size() && (rest.at(end) == QLatin1Char('.') || rest.at(end) == QLatin1Char(')'))
            && blankOrEnd(rest, end + 1))
            escapeAt(end); // an ordered list item
    }
    return source + rest;
}

QString QuelboAssistantMarkdownView::inlineHtml(const QString &text, const QFont &font, const QColor &linkColour)
{
    QTextDocument document;
    // toHtml() writes the document's default font into its output, so the label shows the text in
    // the font passed in.
    document.setDefaultFont(font);
    document.setMarkdown(inlineSource(text),
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    if (document.toPlainText().trimmed().isEmpty() && !text.trimmed().isEmpty())
        document.setPlainText(text); // nothing readable came of it: the text as written
    // Links take the theme's accent rather than the application palette's;
    // the view spaces its blocks itself, so the reader's margins go.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Merging a format that holds just the two margins leaves the block's other properties as
        // the reader set them.
        QTextCursor blockCursor(block);
        QTextBlockFormat blockFormat;
        blockFormat.setTopMargin(0);
        blockFormat.setBottomMargin(0);
        blockCursor.mergeBlockFormat(blockFormat);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            // A cursor selects by moving twice: a fragment at position 4 with length 6 is selected
            // from 4 to 10.
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // Holds the colour and the underline and nothing else, so merging it keeps the link's
            // address and any bold or italic type.
            QTextCharFormat format;
            format.setForeground(linkColour);
            format.setFontUnderline(true);
            cursor.mergeCharFormat(format);
        }
    }
    return document.toHtml();
}

void QuelboAssistantMarkdownView::setMarkdown(const QString &markdown)
{
    markdown_ = markdown;
    const QList<Block> blocks = Block::parse(markdown);
    // A streaming reply changes at its end: earlier blocks keep their widgets.
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        const Block &block = blocks.at(index);
        if (index < widgets_.size()) {
            // The block shown before is equal in kind, text and numbers, so its widget stays
            // untouched. This is the common case for a growing reply, where the work falls on the
            // last blocks.
            if (blocks_.at(index) == block)
                continue;
            // A growing paragraph or code block takes its new text in place; other changes need a
            // new widget.
            if (updateBlockWidget(widgets_.at(index), blocks_.at(index), block))
                continue;
            QWidget *made = makeBlockWidget(block);
            // The new widget takes over the old one's slot before the old one is deleted, so the
            // order of the column holds.
            column_->replaceWidget(widgets_.at(index), made);
            delete widgets_.at(index);
            widgets_[index] = made;
            continue;
        }
        QWidget *made = makeBlockWidget(block);
        column_->addWidget(made);
        widgets_.append(made);
    }
    // A shorter text leaves widgets over at the end; deleting a widget also takes it out of the
    // layout.
    while (widgets_.size() > blocks.size())
        delete widgets_.takeLast();
    // Stored last, because the loop above still compares against the blocks of the previous text.
    blocks_ = blocks;
}

void QuelboAssistantMarkdownView::setColors(const QuelboChromeColors &ink)
{
    if (ink == ink_)
        return;
    ink_ = ink;
    // Widgets take their colours when made.
    qDeleteAll(widgets_);
    // The pointers now refer to deleted widgets, so they must go before setMarkdown() runs. With
    // the list empty it finds nothing to compare or reuse and makes every block anew.
    widgets_.clear();
    blocks_.clear();
    setMarkdown(markdown_);
}

void QuelboAssistantMarkdownView::colourLabel(QLabel *label, const QColor &colour) const
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::Link, linkColour());
    palette.setColor(QPalette::Highlight, ink_.colour(QuelboColourRole::textSelection));
    palette.setColor(QPalette::HighlightedText, ink_.colour(QuelboColourRole::text));
    label->setPalette(palette);
}

QColor QuelboAssistantMarkdownView::linkColour() const
{
    // The accent, lifted on a dark window and deepened on a light one, reads as a link on both.
    return ink_.isDark ? ink_.colour(QuelboColourRole::accent).lighter(135) : ink_.colour(QuelboColourRole::accent).darker(115);
}

void QuelboAssistantMarkdownView::setInlineText(QLabel *label, const QString &text) const
{
    // The label's font and the link colour are written into the HTML itself. A later change of
    // either does not reach the text until this runs again.
    label->setText(inlineHtml(text, label->font(), linkColour()));
}

QLabel *QuelboAssistantMarkdownView::makeInlineLabel(const QString &text, qreal points, QFont::Weight weight)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::RichText);
    // The font has to be set before the text, since setInlineText() reads it back from the label.
    label->setFont(QuelboStyle::font(points, weight));
    setInlineText(label, text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With this off, the label reports a click through linkActivated instead of opening the
    // address itself, so openLink() gets to judge it.
    label->setOpenExternalLinks(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    colourLabel(label, ink_.colour(QuelboColourRole::text));
    connect(label, &QLabel::linkActivated, this, [this](const QString &href) { openLink(href); });
    return label;
}

QWidget *QuelboAssistantMarkdownView::makeBlockWidget(const Block &block)
{
    switch (block.kind) {
    case Block::Kind::heading: {
        QLabel *label = makeInlineLabel(block.text, block.level == QuelboTextSize::caption ? QuelboTextSize::title : QuelboTextSize::callout, QFont::DemiBold);
        label->setObjectName(QStringLiteral("heading"));
        label->setContentsMargins(0, block.level == QuelboSpacing::hairline ? QuelboSpacing::tight : QuelboSpacing::hairline, 0, 0);
        return label;
    }
    case Block::Kind::paragraph: {
        QLabel *label = makeInlineLabel(block.text, QuelboTextSize::body, QFont::Normal);
        label->setObjectName(QStringLiteral("paragraph"));
        return label;
    }
    case Block::Kind::listItem: {
        auto *item = new QWidget;
        item->setObjectName(QStringLiteral("listItem"));
        auto *row = new QHBoxLayout(item);
        // An item two steps in starts 24 to the right.
        row->setContentsMargins(block.indentation * indentStep, 0, 0, 0);
        row->setSpacing(QuelboSpacing::narrow);
        auto *marker = new QLabel(block.marker, item);
        marker->setObjectName(QStringLiteral("listMarker"));
        // The marker is shown as written, with no guess at whether it is rich text.
        marker->setTextFormat(Qt::PlainText);
        marker->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium));
        // A fixed width starts the texts of items on one level at the same place, whether the
        // marker is a bullet or a number.
        marker->setFixedWidth(markerWidth);
        marker->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // The marker's smaller font sits on the item's first baseline.
        marker->setContentsMargins(0, QuelboSpacing::hairline, 0, 0);
        colourLabel(marker, ink_.colour(QuelboColourRole::muted));
        row->addWidget(marker, 0, Qt::AlignTop);
        QLabel *text = makeInlineLabel(block.text, QuelboTextSize::body, QFont::Normal);
        text->setObjectName(QStringLiteral("listText"));
        text->setParent(item);
        // Top-aligned, the text is as tall as its wrapped lines whatever the
        // marker's font asks of the row (a fallback face can make it a pixel taller).
        row->addWidget(text, 1, Qt::AlignTop);
        return item;
    }
    case Block::Kind::code:
        return new QuelboAssistantCodeBlock(block.text, ink_);
    }
    return nullptr;
}

bool QuelboAssistantMarkdownView::updateBlockWidget(QWidget *widget, const Block &old, const Block &block)
{
    // Equal kinds also vouch for the casts below: the widget was made by makeBlockWidget() for the
    // old block, so its class follows from that kind.
    if (old.kind != block.kind)
        return false;
    switch (block.kind) {
    case Block::Kind::paragraph:
        setInlineText(static_cast<QLabel *>(widget), block.text);
        return true;
    case Block::Kind::code:
        // The block keeps its widget, and with it a checkmark on show and the timer that clears
        // it.
        static_cast<QuelboAssistantCodeBlock *>(widget)->setCode(block.text);
        return true;
    // A heading's look depends on its level, and an item also has a marker and an indentation;
    // these are set when the widget is made, so it is made again.
    case Block::Kind::heading:
    case Block::Kind::listItem:
        return false;
    }
    return false;
}
