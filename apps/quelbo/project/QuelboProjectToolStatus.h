/*
 * Declares the value types that carry tool findings to the project views. make fills the flags and
 * the expected names together, and the const methods work out counts, lists and texts from those
 * fields on each call, so nothing cached can go stale. A presentation holds a status with its
 * texts, or just texts while the status is loading.
 */
#pragma once

#include "apps/quelbo/project/QuelboProjectTask.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The structure is passed only by pointer here, so this declaration is enough and includers don't
// pull in its full definition.
struct QuelboProjectStructure;

// Which of 21 developer tools the project environment has installed and which
// the project's own configuration calls for.
struct QuelboProjectToolStatus {
    bool pytestAvailable = false;
    bool ruffAvailable = false;
    bool mypyAvailable = false;
    bool blackAvailable = false;
    bool isortAvailable = false;
    bool pyrightAvailable = false;
    bool coverageAvailable = false;
    bool preCommitAvailable = false;
    bool pipToolsAvailable = false;
    bool toxAvailable = false;
    bool noxAvailable = false;
    bool uvAvailable = false;
    bool poetryAvailable = false;
    bool pixiAvailable = false;
    bool doitAvailable = false;
    bool invokeAvailable = false;
    bool poeAvailable = false;
    bool pdmAvailable = false;
    bool hatchAvailable = false;
    bool ryeAvailable = false;
    bool pipenvAvailable = false;
    // Display names as in toolEntries, such as "coverage.py", not package names; empty when the
    // structure is null or calls for no tool.
    QStringList expectedToolNames;
    // False: the flags above carry no information.
    bool toolsInspected = false;

    bool operator==(const QuelboProjectToolStatus &) const = default;

    static QuelboProjectToolStatus make(const QStringList &installedPackages, bool inspected,
                                        const QuelboProjectStructure *structure);
    static QStringList expectedToolNamesFor(const QuelboProjectStructure *structure);

    QList<std::pair<QString, bool>> toolEntries() const;
    int installedToolCount() const;
    int installedExpectedToolCount() const;
    QStringList missingToolNames() const;
    QString summaryText() const;
    QString detailText() const;
    std::optional<QString> availabilityText(QuelboProjectTask task) const;
};

// The colours the project views use for the tool status value.
enum class QuelboProjectStatusColor { secondary, green, orange, red };

struct QuelboProjectToolStatusPresentation {
    // loading() and of() fill these fields by position, so text and help must keep their order.
    QString text;
    QString help;
    std::optional<QuelboProjectToolStatus> status;

    static QuelboProjectToolStatusPresentation loading();
    static QuelboProjectToolStatusPresentation of(const QuelboProjectToolStatus &status);
    QuelboProjectStatusColor statusColor() const;
};
