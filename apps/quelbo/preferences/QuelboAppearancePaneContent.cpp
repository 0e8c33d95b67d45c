/*
 * Supplies the texts of the theme cards and turns a short Python sample into coloured HTML for
 * their previews. sampleHtml() shortens the sample with fittedSample() before it highlights it, so
 * the ranges it gets index the very text it writes out. Nothing is stored between calls.
 */
#include "QuelboAppearancePaneContent.h"

#include "apps/quelbo/editor/core/QuelboPythonHighlighter.h"

namespace QuelboAppearancePaneContent {

QList<Card> cards()
{
    return {
        {QuelboAppTheme::obsidian, QStringLiteral("Obsidian"), QStringLiteral("diamond.fill"),
         QStringLiteral("Near-black canvas with violet and gold signals.")},
        {QuelboAppTheme::midnight, QStringLiteral("Midnight"), QStringLiteral("moon.stars.fill"),
         QStringLiteral("Deep neutral canvas with blue and gold signals.")},
        {QuelboAppTheme::pythonBlue, QStringLiteral("Python Blue"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
         QStringLiteral("A saturated, Python-first blue workspace.")},
        {QuelboAppTheme::warmGraphite, QStringLiteral("Warm Graphite"), QStringLiteral("sun.haze.fill"),
         QStringLiteral("Softer graphite with amber and teal accents.")},
    };
}

QString accessibleName(const Card &card) { return card.title + QStringLiteral(". ") + card.description; }

QString sampleText()
{
    return QStringLiteral("# theme preview\n"
                          "def greet(name: str) -> str:\n"
                          "    return f\"Hello, {name}\"\n"
                          "\n"
                          "print(greet(\"world\"), 42)");
}

QString fittedSample(const QString &text, int columns)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.size() <= columns)
            continue;
        // The last space at or before the limit ends the last whole word.
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == u' ')
            ++indent;
        // With 20 columns the space at index 20 of "def greet(name: str) -> str:" still counts and
        // leaves "def greet(name: str)"; with 19 the cut falls at index 15.
        const qsizetype space = line.lastIndexOf(u' ', columns);
        // A space within the indent ends no word. At 8 columns the return line would turn blank
        // there, so its first 8 characters are kept instead.
        line = space > indent ? line.left(space) : line.left(std::max(columns, 0));
    }
    return lines.join(u'\n');
}

QString sampleHtml(const QColor &foreground, const std::function<QColor(int role)> &colourOf, int columns)
{
    const QString text = fittedSample(sampleText(), columns);
    // One colour for each character, so where ranges overlap the later match wins.
    QList<QColor> colours(text.size(), foreground);
    for (const auto &match : QuelboPythonHighlighter::highlights(QuelboEditorLanguage::python, text, {0, text.size()})) {
        const QColor colour = colourOf(int(match.role));
        for (qsizetype i = match.range.location; i < match.range.location + match.range.length && i < text.size(); ++i)
            colours[i] = colour;
    }
    QString html;
    qsizetype start = 0;
    // Goes one step past the end to write the last run: colours A, A, B give a span for 0 to 1 at
    // i = 2 and one for 2 at i = 3.
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (i < text.size() && colours[i] == colours[start])
            continue;
        // Both values go into one arg() call, so a percent sign in the text is not taken for a
        // place marker. Line breaks stay raw and need a pre element around the result.
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(colours[start].name(QColor::HexRgb), text.mid(start, i - start).toHtmlEscaped());
        start = i;
    }
    return html;
}

} // namespace QuelboAppearancePaneContent
