/*
 * Gives the text of whichever failure is held: a transport error has it in a field, the other two
 * in a method.
 */
#include "QuelboAssistantFailure.h"

QString quelboAssistantFailureDescription(const QuelboAssistantFailure &failure)
{
    return std::visit(
        [](const auto &error) -> QString {
            if constexpr (std::is_same_v<std::decay_t<decltype(error)>, QuelboAssistantTransportError>)
                return error.description;
            else
                return error.description();
        },
        failure);
}
