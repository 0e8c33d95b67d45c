#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// One row of the Python Console's variable list, as the console script
// reports it. Read only.
struct QuelboConsoleVariable {
    QString name;
    QString type;
    QString value;
    std::optional<QString> scope;
    std::optional<QString> category;
    // The type with what tells its size ("DataFrame · 10000000 × 2"), as the
    // console worked it out without printing the value.
    std::optional<QString> summary = std::nullopt;
    // Whether the value's text is a literal that reads back as the value;
    // absent from older consoles, which said nothing either way.
    std::optional<bool> editable = std::nullopt;

    // scope (or "global" when absent), ":" and the name.
    QString id() const;
    // Exact, case-sensitive: category "class"/"module", or type "type"/"module".
    bool isClassOrModule() const;

    static std::expected<QuelboConsoleVariable, QString> fromJson(const QJsonObject &object);
    static std::expected<QList<QuelboConsoleVariable>, QString> listFromJson(const QJsonArray &array);

    bool operator==(const QuelboConsoleVariable &) const = default;
};
