#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One entry of the project tree. `children` is absent for files and for
// folders whose content was not listed; an empty list is a listed, empty folder.
struct QuelboFileNode {
    QUrl url;
    bool isDirectory = false;
    std::optional<QList<QuelboFileNode>> children;

    // The standardized path: nodes whose URLs differ only by "." or ".."
    // share an identity without being equal.
    QString id() const;

    bool operator==(const QuelboFileNode &other) const;
};

size_t qHash(const QuelboFileNode &node, size_t seed = 0);
