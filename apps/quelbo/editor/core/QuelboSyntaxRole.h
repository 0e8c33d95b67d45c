#pragma once

// What a coloured span of source text is.
enum class QuelboNativeSyntaxRole {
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
enum class QuelboNativeSyntaxColor { keyword, type, function, string, number, comment, attribute };

namespace QuelboNativeSyntaxRoles {

// Strings and comments: nothing else is coloured inside them.
constexpr bool isProtected(QuelboNativeSyntaxRole role)
{
    return role == QuelboNativeSyntaxRole::string || role == QuelboNativeSyntaxRole::comment;
}

// The theme colour a role is drawn with (tags as types, constants as numbers,
// headings as functions, links as keywords).
constexpr QuelboNativeSyntaxColor color(QuelboNativeSyntaxRole role)
{
    switch (role) {
    case QuelboNativeSyntaxRole::keyword:
    case QuelboNativeSyntaxRole::link: return QuelboNativeSyntaxColor::keyword;
    case QuelboNativeSyntaxRole::type:
    case QuelboNativeSyntaxRole::tag: return QuelboNativeSyntaxColor::type;
    case QuelboNativeSyntaxRole::function:
    case QuelboNativeSyntaxRole::heading: return QuelboNativeSyntaxColor::function;
    case QuelboNativeSyntaxRole::string: return QuelboNativeSyntaxColor::string;
    case QuelboNativeSyntaxRole::number:
    case QuelboNativeSyntaxRole::constant: return QuelboNativeSyntaxColor::number;
    case QuelboNativeSyntaxRole::comment: return QuelboNativeSyntaxColor::comment;
    case QuelboNativeSyntaxRole::attribute: return QuelboNativeSyntaxColor::attribute;
    }
    return QuelboNativeSyntaxColor::keyword;
}

} // namespace QuelboNativeSyntaxRoles
