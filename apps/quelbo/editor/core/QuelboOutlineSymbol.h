#pragma once

#include "QuelboEditorLanguage.h"
#include "QuelboTextRange.h"

#include <QList>
#include <QString>
#include <QStringList>

// One entry of a document's outline: a class or function, an HTML tag, a CSS
// selector, a JSON key or a Markdown heading. The extractors read the text
// line by line with fixed prefixes and patterns; they never parse it.
struct QuelboNativeOutlineSymbol
{
    enum class Kind { type, function, tag, selector, key, heading };

    QString id;  // "line:column:kind:name", unique within one extraction
    Kind kind = Kind::function;
    QString name;
    QString detail;
    int depth = 0;
    int line = 1;
    int column = 1;

    bool operator==(const QuelboNativeOutlineSymbol &) const = default;

    static QString kindName(Kind kind);

    static QList<QuelboNativeOutlineSymbol> symbols(const QString &text, QuelboNativeLanguage language);
    static QList<QuelboNativeOutlineSymbol> pythonSymbols(const QString &text);
    static QList<QuelboNativeOutlineSymbol> htmlSymbols(const QString &text);
    static QList<QuelboNativeOutlineSymbol> cssSymbols(const QString &text);
    static QList<QuelboNativeOutlineSymbol> javaScriptSymbols(const QString &text);
    static QList<QuelboNativeOutlineSymbol> jsonSymbols(const QString &text);
    static QList<QuelboNativeOutlineSymbol> markdownSymbols(const QString &text);

    // Each symbol's span: from the start of its line to the start of the line
    // of the next symbol that is not deeper, else to the end of the text.
    static QList<QuelboNativeTextRange> symbolRanges(const QString &text, QuelboNativeLanguage language);

    static int indentationWidth(QStringView line);
    static QString pythonSignature(const QString &name, QStringView rest);
    static QStringList splitTopLevelCommas(QStringView text);
    static QString htmlTagDetail(const QString &name, const QString &attributes);
    static int bracketDelta(QStringView line);
};
