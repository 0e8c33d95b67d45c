#pragma once

#include "apps/quelbo/project/QuelboProjectTask.h"

#include <QString>

#include <optional>

// The colour a settings value is shown in: plain, not applicable, ready,
// needs attention, blocks saving.
enum class QuelboSettingsTone { primary, secondary, green, orange, red };

// The status row under an edited run setting: what will be saved, or what
// is wrong. Every red status is one the dialog refuses to save.
struct QuelboRunSettingsStatus {
    QString value;
    QuelboSettingsTone tone = QuelboSettingsTone::secondary;
    QString help;

    bool operator==(const QuelboRunSettingsStatus &) const = default;

    // Relative entries are read inside the project folder.
    static QuelboRunSettingsStatus script(const QString &text, const std::optional<QString> &projectRoot);
    static QuelboRunSettingsStatus directory(const QString &text, const std::optional<QString> &projectRoot, const QString &emptyValue,
                                             const QString &emptyHelp);
    static QuelboRunSettingsStatus arguments(const QString &text);
    // The module form: the command Run and Debug start, or what is wrong.
    static QuelboRunSettingsStatus module(const QString &moduleText, const QString &argumentsText);
    static QuelboRunSettingsStatus environment(const QString &text);
    // The extra arguments of a project task.
    static QuelboRunSettingsStatus taskArguments(QuelboProjectTask task, const QString &text);
};

// "Build", "Compile Project", "src tests" for the compile task, and so on.
struct QuelboProjectTaskLabels {
    QString shortLabel;
    QString longLabel;
    QString placeholder;
    static QuelboProjectTaskLabels of(QuelboProjectTask task);
};
