#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The languages the native editor tells apart, and the small per-language rules
// used while typing. A value type that reads like an enumeration:
// QuelboEditorLanguage::python, switchable through its Value.
class QuelboEditorLanguage
{
public:
    enum Value { python, html, css, javascript, json, markdown, plainText };

    constexpr QuelboEditorLanguage(Value value = plainText) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The language of a file, from its extension; no URL is plain text.
    static QuelboEditorLanguage fromFileUrl(const std::optional<QUrl> &fileUrl);
    static QuelboEditorLanguage fromFilePath(const QString &path);
    static std::optional<QuelboEditorLanguage> fromRawValue(const QString &rawValue);
    static QList<QuelboEditorLanguage> allCases();
    QString rawValue() const;

    // The built-in words the completion list offers.
    const QStringList &completionWords() const;

    struct MarkdownListItem
    {
        QString indent;
        QString marker;
        std::optional<qint64> number;
        QString content;
        bool operator==(const MarkdownListItem &) const = default;
    };
    static std::optional<MarkdownListItem> markdownListItem(const QString &text);

    // Return on an empty Markdown item: the text that replaces the line up to the caret.
    std::optional<QString> listTerminationText(const QString &linePrefix) const;
    // Return on a Markdown item: what follows the inserted line break.
    std::optional<QString> listContinuation(const QString &linePrefix) const;
    // Whether the new line gets one extra indentation level.
    bool shouldIndentAfter(const QString &linePrefix) const;

    static bool hasUnclosedBracket(QStringView text);
    // The name, as typed, of the opening tag (not a void element) that ends text.
    static std::optional<QString> trailingOpeningTag(QStringView text);
    static const QSet<QString> &htmlVoidElements();

private:
    Value m_value;
};
