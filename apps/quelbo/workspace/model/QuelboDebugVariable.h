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

    // scope:name:reference
    QString id() const;

    bool operator==(const QuelboDebugVariable &) const = default;
};

size_t qHash(const QuelboDebugVariable &variable, size_t seed = 0);
