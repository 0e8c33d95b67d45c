#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// One variable of the selected frame, tagged with the scope it came from.
struct QuelboDebugVariable {
    QString scope;
    QString name;
    QString value;
    std::optional<QString> type;
    qint64 variablesReference = 0; // 0: no children
    // A member shown under the variable it belongs to: that variable's id,
    // and how deep it sits; whether a variable's members are shown.
    QString parent = {};
    int depth = 0;
    bool expanded = false;

    // scope:name:reference, after the parent's id and ">" for a member
    QString id() const;

    bool operator==(const QuelboDebugVariable &) const = default;
};

size_t qHash(const QuelboDebugVariable &variable, size_t seed = 0);
