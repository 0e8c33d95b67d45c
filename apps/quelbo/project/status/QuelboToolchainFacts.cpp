/*
 * Answers both questions by forwarding to the static functions of QuelboToolchain, through lambdas
 * that capture nothing.
 */
#include "QuelboToolchainFacts.h"

#include "apps/quelbo/runtime/QuelboToolchain.h"

QuelboToolchainFacts QuelboToolchainFacts::application()
{
    return {[](QuelboToolchainCapability capability) { return QuelboToolchain::isAvailable(capability); },
            [](QuelboToolchainCapability capability) { return QuelboToolchain::unavailableMessage(capability); }};
}
