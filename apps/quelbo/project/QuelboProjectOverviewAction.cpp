/*
 * Turns a set-up step into what its button shows: a title with a symbol name, and a tooltip. Both
 * methods choose by `kind`, and only the tooltip of an install action looks further, at
 * `interpreterMode`. They read no other field and change nothing, so equal actions give equal
 * texts.
 */
#include "apps/quelbo/project/QuelboProjectOverviewAction.h"

QuelboProjectOverviewAction::Label QuelboProjectOverviewAction::label() const
{
    switch (kind) {
    case Kind::openProject:
        return {QStringLiteral("Open Project"), QStringLiteral("folder")};
    case Kind::getHelper:
        return {QStringLiteral("Get Helper"), QStringLiteral("arrow.down.circle")};
    case Kind::createVirtualEnvironment:
        return {QStringLiteral("Create .venv"), QStringLiteral("plus.circle")};
    case Kind::revealVirtualEnvironment:
        return {QStringLiteral("Reveal .venv"), QStringLiteral("folder.badge.gearshape")};
    case Kind::installDependencies:
        return {QStringLiteral("Install Dependencies"), QStringLiteral("tray.and.arrow.down")};
    }
    // Reached only by a value without a case above. As the switch has no default, compilers that
    // warn about unhandled enumerators point here when a kind is added.
    return {};
}

QString QuelboProjectOverviewAction::help() const
{
    switch (kind) {
    case Kind::openProject:
        return QStringLiteral("Open a project folder");
    case Kind::getHelper:
        return QStringLiteral("Download Quelbo Helper for project .venv and full pip support");
    case Kind::createVirtualEnvironment:
        return QStringLiteral("Create the project virtual environment");
    case Kind::revealVirtualEnvironment:
        return QStringLiteral("Show the project virtual environment in the file manager");
    case Kind::installDependencies:
        // A mode without a case leaves both switches and ends at the empty string below, not in
        // another kind's text.
        switch (interpreterMode) {
        case QuelboInterpreterMode::embedded:
            return QStringLiteral("Install project dependencies into the active project environment");
        case QuelboInterpreterMode::helperVirtualEnvironment:
            return QStringLiteral("Install project dependencies into the project .venv");
        case QuelboInterpreterMode::custom:
            return QStringLiteral("Install project dependencies into the selected custom interpreter");
        }
    }
    return {};
}
