#pragma once

#include <QString>
#include <QHashFunctions>
#include <QtGlobal>

#include <optional>

namespace QuelboHelperWire {

// One changed path of the working tree.
struct GitChange {
    QString status;                     // git's two-character short status
    QString path;                       // for a rename or copy, the new path
    std::optional<QString> originalPath; // for a rename or copy, the old path

    QString id() const { return status + QLatin1Char(':') + originalPath.value_or(QString()) + QStringLiteral(": ") + path; }
    bool isConflicted() const
    {
        return status.contains(QLatin1Char('U')) || status == QLatin1String("AA") || status == QLatin1String("DD");
    }
    bool operator==(const GitChange &) const = default;
};

inline size_t qHash(const GitChange &change, size_t seed = 0)
{
    return qHashMulti(seed, change.status, change.path, change.originalPath.has_value(),
                      change.originalPath.value_or(QString()));
}

} // namespace QuelboHelperWire
