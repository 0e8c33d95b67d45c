#pragma once

#include <QString>

#include <optional>

// One test outcome as the test runner reported it; `id` is the node id.
struct QuelboTestCaseResult {
    QString id;
    QString name;
    QString relativePath;
    QString status;
    std::optional<double> duration;
    std::optional<qint64> line;
    // A failure's error lines as pytest wrote them (the assertion, its
    // diff), without pytest's "E" column; empty for a pass.
    QString failure = {};

    bool operator==(const QuelboTestCaseResult &) const = default;
};
