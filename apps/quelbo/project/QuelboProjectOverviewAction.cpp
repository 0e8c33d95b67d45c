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
    return {};
}
