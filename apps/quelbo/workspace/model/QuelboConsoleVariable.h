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

    // scope (or "global" when absent), ":" and the name.
    QString id() const;
    // Exact, case-sensitive: category "class"/"module", or type "type"/"module".
    bool isClassOrModule() const;

    static std::expected<QuelboConsoleVariable, QString> fromJson(const QJsonObject &object);
    static std::expected<QList<QuelboConsoleVariable>, QString> listFromJson(const QJsonArray &array);

    bool operator==(const QuelboConsoleVariable &) const = default;
};
