/*
 * Picks the title and the explanation for a missing requirement by visiting the variant that holds
 * it. Each visit has one lambda per alternative, so a new alternative doesn't compile until both
 * texts cover it.
 */
#include "QuelboProjectNeed.h"

namespace {
// Joins several lambdas into one callable: it inherits from each, and the using declaration puts
// their call operators in one overload set, from which std::visit picks by the type held.
template <class... Ts>
struct Visitor : Ts... {
    using Ts::operator()...;
};
} // namespace

QString QuelboProjectNeed::title() const
{
    return std::visit(Visitor{[](const Helper &) { return QStringLiteral("Quelbo Helper is required"); },
                              [](const Dependencies &) { return QStringLiteral("Project dependencies are missing"); },
                              [](const Tool &tool) { return tool.displayName + QStringLiteral(" is required"); },
                              [](const Environment &) { return QStringLiteral("The project environment is not ready"); }},
                      value);
}

QString QuelboProjectNeed::message() const
{
    return std::visit(
        Visitor{[](const Helper &helper) {
                    return QStringLiteral("Set up the optional Quelbo Helper before using ") + helper.feature + QLatin1Char('.');
                },
                [](const Dependencies &dependencies) {
                    // With no names to list, a general sentence is used.
                    if (dependencies.packages.isEmpty())
                        return QStringLiteral("Install the dependencies declared by this project before continuing.");
                    // At most four names are shown, and mid() copes with shorter lists. Packages a
                    // to f give "a, b, c, d, and more."
                    QString names = dependencies.packages.mid(0, 4).join(QStringLiteral(", "));
                    if (dependencies.packages.size() >= 5)
                        names += QStringLiteral(", and more");
                    return QStringLiteral("Install the project dependencies: ") + names + QLatin1Char('.');
                },
                [](const Tool &tool) {
                    return QStringLiteral("Install ") + tool.displayName
                        + QStringLiteral(" in the active project environment before continuing.");
                },
                [](const Environment &) {
                    return QStringLiteral("Create the project .venv, or choose a different Python interpreter in Project Settings.");
                }},
        value);
}
