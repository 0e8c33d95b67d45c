#pragma once

#include "apps/quelbo/project/QuelboInterpreterMode.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/runtime/QuelboToolchainCapability.h"
#include "apps/quelbo/workspace/chrome/model/QuelboProjectNeed.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The action whose prerequisites are asked for.
struct QuelboProjectNeedAction {
    enum class Kind { run, tests, coverage, profiler, projectTask };
    Kind kind = Kind::run;
    QuelboProjectTask task = QuelboProjectTask::compile; // projectTask only

    static QuelboProjectNeedAction run() { return {Kind::run}; }
    static QuelboProjectNeedAction tests() { return {Kind::tests}; }
    static QuelboProjectNeedAction coverage() { return {Kind::coverage}; }
    static QuelboProjectNeedAction profiler() { return {Kind::profiler}; }
    static QuelboProjectNeedAction projectTask(QuelboProjectTask task) { return {Kind::projectTask, task}; }

    // The feature a Helper need names: "this run configuration", "project tests", ...
    QString displayName() const;
};

// What the project still lacks before an action may start: the Helper, the
// declared dependencies, a tool, or a usable environment. Reads only what
// it is given.
struct QuelboProjectNeedCheck {
    bool helperAvailable = false;
    std::optional<QuelboProjectSnapshot> snapshot;
    QStringList installedPackages;
    qint64 projectTestFileCount = 0;
    QuelboInterpreterMode interpreterMode = QuelboInterpreterMode::embedded; // of the project record
    // Whether the toolchain among the application's resources can do it.
    std::function<bool(QuelboToolchainCapability)> toolchainHas;

    // None: the action may start. With output text (even empty), the need
    // that output reveals is tried first.
    std::optional<QuelboProjectNeed> projectNeed(const QuelboProjectNeedAction &action,
                                                 const std::optional<QString> &output = std::nullopt) const;
    // The same, given what needFromOutput found in the output (it reads the
    // whole text, so a long output is searched off the main thread).
    std::optional<QuelboProjectNeed> projectNeedGivenOutput(const QuelboProjectNeedAction &action,
                                                            const std::optional<QuelboProjectNeed> &outputNeed) const;

    bool actionRequiresHelper(const QuelboProjectNeedAction &action) const;
    std::optional<QuelboProjectNeed> missingToolNeed(const QuelboProjectNeedAction &action,
                                                     const QuelboProjectSnapshot &snapshot) const;
    std::optional<QuelboProjectNeed> needFromOutput(const QString &text, const QuelboProjectNeedAction &action) const;
    std::optional<QuelboProjectNeed> reconcileNeed(const QuelboProjectNeed &need, const QuelboProjectNeedAction &action) const;

    // Lower-cased first word of each installed entry, "_" as "-".
    QSet<QString> installedNameSet() const;
    // "Typing_Extensions>=4.0" -> "typing-extensions".
    static QString normalizedPackageName(const QString &name);
    // The top-level module of a "No module named 'x.y'" error, lower-cased.
    static std::optional<QString> missingModuleName(const QString &text);
};
