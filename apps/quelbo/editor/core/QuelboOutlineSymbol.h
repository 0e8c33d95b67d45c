#pragma once

#include "QuelboEditorLanguage.h"
#include "QuelboTextRange.h"

#include <QList>
#include <QString>
#include <QStringList>

// One entry of a document's outline: a class or function, an HTML tag, a CSS
// selector, a JSON key or a Markdown heading. The extractors read the text
// line by line with fixed prefixes and patterns; they never parse it.
struct QuelboOutlineSymbol
{
    enum class Kind { type, function, tag, selector, key, heading };

    QString id;  // "line:column:kind:name", unique within one extraction
    Kind kind = Kind::function;
    QString name;
    QString detail;
    int depth = 0;
    int line = 1;
    int column = 1;

    bool operator==(const QuelboOutlineSymbol &) const = default;

    static QString kindName(Kind kind);

    static QList<QuelboOutlineSymbol> symbols(const QString &text, QuelboEditorLanguage language);
    static QList<QuelboOutlineSymbol> pythonSymbols(const QString &text);
    static QList<QuelboOutlineSymbol> htmlSymbols(const QString &text);
    static QList<QuelboOutlineSymbol> cssSymbols(const QString &text);
    static QList<QuelboOutlineSymbol> javaScriptSymbols(const QString &text);
    static QList<QuelboOutlineSymbol> jsonSymbols(const QString &text);
    static QList<QuelboOutlineSymbol> markdownSymbols(const QString &text);

    // Each symbol's span: from the start of its line to the start of the line
    // of the next symbol that is not deeper, else to the end of the text.
    static QList<QuelboTextRange> symbolRanges(const QString &text, QuelboEditorLanguage language);

    static int indentationWidth(QStringView line);
    static QString pythonSignature(const QString &name, QStringView rest);
    static QStringList splitTopLevelCommas(QStringView text);
    static QString htmlTagDetail(const QString &name, const QString &attributes);
    static int bracketDelta(QStringView line);
};
