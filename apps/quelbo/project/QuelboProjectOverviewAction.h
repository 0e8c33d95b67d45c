#pragma once

#include "apps/quelbo/project/QuelboInterpreterMode.h"

#include <QString>

// A project set-up step offered as a labelled button.
struct QuelboProjectOverviewAction {
    enum class Kind { openProject, getHelper, createVirtualEnvironment, revealVirtualEnvironment, installDependencies };
    Kind kind = Kind::openProject;
    // Only for installDependencies: where from, and for which interpreter.
    QString displayName;
    QuelboInterpreterMode interpreterMode = QuelboInterpreterMode::embedded;

    struct Label {
        QString title;
        QString symbol;
        bool operator==(const Label &) const = default;
    };
    static QuelboProjectOverviewAction make(Kind kind) { return {kind, QString(), QuelboInterpreterMode::embedded}; }
    // The same label whatever an install action carries.
    Label label() const;
    // The button's tooltip; an install action names where it installs to
    // by its interpreter mode, never by its display name.
    QString help() const;

    bool operator==(const QuelboProjectOverviewAction &) const = default;
};
