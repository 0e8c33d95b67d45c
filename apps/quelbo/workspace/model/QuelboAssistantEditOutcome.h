#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantEditProposal.h"

#include <QString>

#include <expected>
#include <optional>

// Why a batch of assistant edits was not applied: one of the proposal's own
// refusals, or the editor's or the file system's words passed on unchanged.
struct QuelboAssistantEditFailure {
    std::optional<QuelboAssistantEditError> error;
    QString description;

    static QuelboAssistantEditFailure refusal(QuelboAssistantEditError error)
    {
        return {error, quelboAssistantEditErrorMessage(error)};
    }
};

using QuelboAssistantEditOutcome = std::expected<void, QuelboAssistantEditFailure>;
