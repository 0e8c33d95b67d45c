/*
 * Builds the recovery card's title and message from the kind of prerequisite that is missing. Only
 * the fields belonging to that kind are read, so the factory functions leave the others empty.
 */
#include "QuelboProjectNeed.h"

QString QuelboProjectNeed::title() const
{
    switch (kind) {
    case Kind::helper:
        return QStringLiteral("Quelbo Helper is required");
    case Kind::dependencies:
        return QStringLiteral("Project dependencies are missing");
    case Kind::tool:
        return displayName + QStringLiteral(" is required");
    case Kind::environment:
        return QStringLiteral("The project environment is not ready");
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind is not handled.
    return {};
}

QString QuelboProjectNeed::message() const
{
    switch (kind) {
    case Kind::helper:
        return QStringLiteral("Set up the optional Quelbo Helper before using ") + feature + u'.';
    case Kind::dependencies: {
        if (dependencies.isEmpty())
            return QStringLiteral("Install the dependencies declared by this project before continuing.");
        // Four names fit the card; a fifth and more are summarised.
        QString text = QStringLiteral("Install the project dependencies: ") + dependencies.mid(0, 4).join(QStringLiteral(", "));
        // Six missing names a to f give "a, b, c, d, and more."; exactly four are listed without
        // the addition.
        if (dependencies.size() >= 5)
            text += QStringLiteral(", and more");
        return text + u'.';
    }
    case Kind::tool:
        return QStringLiteral("Install ") + displayName + QStringLiteral(" in the active project environment before continuing.");
    case Kind::environment:
        return QStringLiteral("Create the project .venv, or choose a different Python interpreter in Project Settings.");
    }
    return {};
}
