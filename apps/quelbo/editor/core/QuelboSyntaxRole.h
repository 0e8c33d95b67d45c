#pragma once

// What a coloured span of source text is.
enum class QuelboSyntaxRole {
    keyword,
    type,
    function,
    string,
    number,
    comment,
    tag,
    attribute,
    constant,
    heading,
    link,
};

// The seven colours of an editor theme that the roles are drawn with.
enum class QuelboSyntaxColor { keyword, type, function, string, number, comment, attribute };

namespace QuelboSyntaxRoles {

// Strings and comments: nothing else is coloured inside them.
constexpr bool isProtected(QuelboSyntaxRole role)
{
    return role == QuelboSyntaxRole::string || role == QuelboSyntaxRole::comment;
}

// The theme colour a role is drawn with (tags as types, constants as numbers,
// headings as functions, links as keywords).
constexpr QuelboSyntaxColor color(QuelboSyntaxRole role)
{
    switch (role) {
    case QuelboSyntaxRole::keyword:
    case QuelboSyntaxRole::link: return QuelboSyntaxColor::keyword;
    case QuelboSyntaxRole::type:
    case QuelboSyntaxRole::tag: return QuelboSyntaxColor::type;
    case QuelboSyntaxRole::function:
    case QuelboSyntaxRole::heading: return QuelboSyntaxColor::function;
    case QuelboSyntaxRole::string: return QuelboSyntaxColor::string;
    case QuelboSyntaxRole::number:
    case QuelboSyntaxRole::constant: return QuelboSyntaxColor::number;
    case QuelboSyntaxRole::comment: return QuelboSyntaxColor::comment;
    case QuelboSyntaxRole::attribute: return QuelboSyntaxColor::attribute;
    }
    return QuelboSyntaxColor::keyword;
}

} // namespace QuelboSyntaxRoles
