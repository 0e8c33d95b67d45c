/*
 * Describes one requirement as a variant of four small structs, made by the static functions and
 * compared by kind and content.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <variant>

// What an action of a project window still needs before it can run.
struct QuelboProjectNeed {
    struct Helper {
        QString feature;
        bool operator==(const Helper &) const = default;
    };
    struct Dependencies {
        QStringList packages;
        bool operator==(const Dependencies &) const = default;
    };
    // Two tools with the same `displayName` but different `package` are unequal, although the
    // texts show only `displayName`.
    struct Tool {
        QString package;
        QString displayName;
        bool operator==(const Tool &) const = default;
    };
    struct Environment {
        bool operator==(const Environment &) const = default;
    };

    // The order matters for a default-constructed need, which holds the first alternative: a
    // Helper with an empty feature.
    std::variant<Helper, Dependencies, Tool, Environment> value;

    // The inner braces build the alternative, the outer ones the need around it.
    static QuelboProjectNeed helper(const QString &feature) { return {Helper{feature}}; }
    static QuelboProjectNeed dependencies(const QStringList &packages) { return {Dependencies{packages}}; }
    static QuelboProjectNeed tool(const QString &package, const QString &displayName) { return {Tool{package, displayName}}; }
    static QuelboProjectNeed environment() { return {Environment{}}; }

    QString title() const;
    QString message() const;

    bool operator==(const QuelboProjectNeed &) const = default;
};
