// The reply view: inline spans only, links opened only on the web, blocks
// that keep their widgets while a reply streams, and code blocks that copy.
#include "apps/quelbo/assistant/views/QuelboAssistantCodeBlock.h"
#include "apps/quelbo/assistant/views/QuelboAssistantMarkdownView.h"

#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include "support/LogCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QuelboChromeColors dark() { return QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight)); }

// What a label shows of a block's text: its document as plain text, and
// whether Markdown made a block structure of it.
struct Rendered {
    QString plain;
    bool madeBlocks = false;
    QList<QString> hrefs;
    QList<QString> boldWords;
};

Rendered render(const QString &text)
{
    QTextDocument document;
    document.setHtml(QuelboAssistantMarkdownView::inlineHtml(text, QApplication::font(), Qt::blue));
    Rendered rendered;
    rendered.plain = document.toPlainText();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (block.textList() || format.headingLevel() > 0 || format.hasProperty(QTextFormat::BlockQuoteLevel)
            || format.hasProperty(QTextFormat::BlockCodeFence) || format.nonBreakableLines())
            rendered.madeBlocks = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor())
                rendered.hrefs.append(fragment.charFormat().anchorHref());
            if (fragment.charFormat().fontWeight() >= QFont::Bold)
                rendered.boldWords.append(fragment.text());
        }
    }
    rendered.madeBlocks = rendered.madeBlocks || document.blockCount() > 1;
    return rendered;
}

} // namespace

TEST(AssistantMarkdownViewTest, BlockTextKeepsItsLeadingMarksAndOnlyInlineSpansTakeEffect)
{
    struct Case {
        QString text;
        QString plain;
    };
    // Texts that a whole-document reader would turn into headings, lists,
    // quotes, rules, fences or link definitions.
    const QList<Case> asWritten{
        {QStringLiteral("##"), QStringLiteral("##")},
        {QStringLiteral("#"), QStringLiteral("#")},
        {QStringLiteral("-"), QStringLiteral("-")},
        {QStringLiteral("> not a quote"), QStringLiteral("> not a quote")},
        {QStringLiteral("- item text"), QStringLiteral("- item text")},
        {QStringLiteral("* * *"), QStringLiteral("* * *")},
        {QStringLiteral("---"), QStringLiteral("---")},
        {QStringLiteral("1) first"), QStringLiteral("1) first")},
        {QStringLiteral("2. second"), QStringLiteral("2. second")},
        {QStringLiteral("```python"), QStringLiteral("```python")},
        {QStringLiteral("~~~"), QStringLiteral("~~~")},
        {QStringLiteral("[a]: https://example.com"), QStringLiteral("[a]: https://example.com")},
        {QStringLiteral("    indented"), QStringLiteral("    indented")},
        {QStringLiteral("<b>raw</b> html"), QStringLiteral("<b>raw</b> html")},
        {QStringLiteral("**unclosed"), QStringLiteral("**unclosed")},
    };
    for (const Case &c : asWritten) {
        const Rendered rendered = render(c.text);
        EXPECT_EQ(rendered.plain, c.plain) << c.text.toStdString();
        EXPECT_FALSE(rendered.madeBlocks) << c.text.toStdString();
        EXPECT_TRUE(rendered.boldWords.isEmpty()) << c.text.toStdString();
    }

    const Rendered spans = render(QStringLiteral("Use **pip** and `venv`, see [docs](https://docs.python.org/3/)."));
    EXPECT_EQ(spans.plain, QStringLiteral("Use pip and venv, see docs."));
    EXPECT_EQ(spans.boldWords, QList<QString>{QStringLiteral("pip")});
    EXPECT_EQ(spans.hrefs, QList<QString>{QStringLiteral("https://docs.python.org/3/")});
    // Emphasis at the very start is still emphasis.
    EXPECT_EQ(render(QStringLiteral("*Note* this")).plain, QStringLiteral("Note this"));
    EXPECT_EQ(render(QStringLiteral("**Bold** start")).boldWords, QList<QString>{QStringLiteral("Bold")});
}

TEST(AssistantMarkdownViewTest, OpensOnlyWebLinks)
{
    const struct {
        const char *href;
        bool opens;
    } cases[] = {
        {"https://docs.python.org/3/", true},
        {"http://127.0.0.1:8000/", true},
        {"HTTPS://Example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"mailto:someone@example.com", false},
        {"x-scheme-handler:run", false},
        {"/relative/path", false},
        {"https:///no-host", false},
        {"", false},
    };
    QuelboAssistantMarkdownView view(QString(), dark());
    QList<QUrl> opened;
    view.setLinkOpener([&opened](const QUrl &url) { opened.append(url); });
    for (const auto &c : cases) {
        opened.clear();
        EXPECT_EQ(view.openLink(QString::fromLatin1(c.href)), c.opens) << c.href;
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.href;
    }
}

TEST(AssistantMarkdownViewTest, ClickingALinkInAReplyOpensIt)
{
    QuelboAssistantMarkdownView view(QStringLiteral("See [the tutorial](https://docs.python.org/3/tutorial/)."), dark());
    QList<QUrl> opened;
    view.setLinkOpener([&opened](const QUrl &url) { opened.append(url); });
    auto *paragraph = qobject_cast<QLabel *>(view.blockWidget(0));
    ASSERT_NE(paragraph, nullptr);
    Q_EMIT paragraph->linkActivated(QStringLiteral("https://docs.python.org/3/tutorial/"));
    Q_EMIT paragraph->linkActivated(QStringLiteral("file:///home/user/.ssh/id_rsa"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://docs.python.org/3/tutorial/"))});
}

TEST(AssistantMarkdownViewTest, AStreamingReplyKeepsTheWidgetsOfBlocksThatDidNotChange)
{
    QuelboAssistantMarkdownView view(QStringLiteral("# Plan\n\nFirst"), dark());
    view.resize(400, 300);
    QWidget *heading = view.blockWidget(0);
    QWidget *paragraph = view.blockWidget(1);
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(paragraph, nullptr);

    view.setMarkdown(QStringLiteral("# Plan\n\nFirst step"));
    EXPECT_EQ(view.blockWidget(0), heading);
    EXPECT_EQ(view.blockWidget(1), paragraph);
    EXPECT_TRUE(static_cast<QLabel *>(paragraph)->text().contains(QStringLiteral("First step")));

    // A fence that opens mid-stream is a code block until it closes, and stays one after.
    view.setMarkdown(QStringLiteral("# Plan\n\nFirst step\n```python\nprint("));
    auto *code = qobject_cast<QuelboAssistantCodeBlock *>(view.blockWidget(2));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->code(), QStringLiteral("print("));
    view.setMarkdown(QStringLiteral("# Plan\n\nFirst step\n```python\nprint(1)\n```\nDone."));
    EXPECT_EQ(view.blockWidget(2), code);
    EXPECT_EQ(code->code(), QStringLiteral("print(1)"));
    ASSERT_EQ(view.blocks().size(), 4);
    EXPECT_EQ(view.blocks().last(), QuelboAssistantMarkdownBlock::paragraph(QStringLiteral("Done.")));

    // Blocks that go away take their widgets with them.
    view.setMarkdown(QString());
    EXPECT_EQ(view.blockWidget(0), nullptr);
    EXPECT_TRUE(view.findChildren<QuelboAssistantCodeBlock *>().isEmpty());
}

TEST(AssistantMarkdownViewTest, ACodeBlockCopiesItsCodeAndShowsTheCheckmarkForAMoment)
{
    const QString code = QStringLiteral("def greet(name):\n    return f\"Hello, {name}\"");
    QuelboAssistantMarkdownView view(QStringLiteral("Here:\n```python\n") + code + QStringLiteral("\n```"), dark());
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *block = qobject_cast<QuelboAssistantCodeBlock *>(view.blockWidget(1));
    ASSERT_NE(block, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::mouseClick(block->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), code);
    EXPECT_TRUE(block->showsCopied());
    EXPECT_EQ(block->copyButton()->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(block->copyButton()->toolTip(), QStringLiteral("Code copied"));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !block->showsCopied(); }, 5000));
    EXPECT_EQ(block->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(block->copyButton()->toolTip(), QStringLiteral("Copy code"));
}

TEST(AssistantMarkdownViewTest, AnEmptyCodeBlockKeepsALinesHeight)
{
    QuelboAssistantMarkdownView view(QStringLiteral("```\n```\n```\nx = 1\n```"), dark());
    auto *empty = qobject_cast<QuelboAssistantCodeBlock *>(view.blockWidget(0));
    auto *full = qobject_cast<QuelboAssistantCodeBlock *>(view.blockWidget(1));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(empty->sizeHint().height(), full->sizeHint().height());
    EXPECT_EQ(QuelboAssistantCodeBlock::shownText(QString()), QStringLiteral(" "));
}

TEST(AssistantMarkdownViewTest, TextBlocksAreAsTallAsTheirWrappedLinesAtTheWidthGiven)
{
    QWidget window;
    auto *view = new QuelboAssistantMarkdownView(
        QStringLiteral("Use **pathlib** to read it; see the [docs](https://docs.python.org/3/).\n\n- `read_text()` returns a `str`\n\nDone."),
        dark(), &window);
    const auto place = [&](int width) {
        window.resize(width, 600);
        view->setGeometry(0, 0, width, view->heightForWidth(width));
        QApplication::processEvents();
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const int width : {600, 160}) {
        place(width);
        for (const char *name : {"paragraph", "listText"}) {
            const auto labels = view->findChildren<QLabel *>(QString::fromLatin1(name));
            ASSERT_FALSE(labels.isEmpty()) << name;
            for (const QLabel *label : labels) {
                ASSERT_TRUE(label->hasHeightForWidth()) << name;
                const QWidget *row = label->parentWidget();
                EXPECT_EQ(label->height(), label->heightForWidth(label->width()))
                    << name << " at " << width << " px: label " << label->width() << "x" << label->height() << " in \""
                    << label->font().family().toStdString() << "\" " << label->font().pointSizeF() << " pt (font height "
                    << label->fontMetrics().height() << "), its row " << row->width() << "x" << row->height();
            }
        }
    }
    // A single line when wide, several when narrow.
    place(600);
    const int wide = view->findChild<QLabel *>(QStringLiteral("paragraph"))->height();
    place(160);
    EXPECT_GT(view->findChild<QLabel *>(QStringLiteral("paragraph"))->height(), wide);
}
