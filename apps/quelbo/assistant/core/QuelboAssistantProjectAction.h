#pragma once

#include "QuelboAssistantContext.h"
#include "QuelboAssistantEditProposal.h"
#include "apps/quelbo/project/QuelboProjectTask.h"

#include <QString>
#include <QUrl>

#include <optional>

// A curated project action that a chat reply may propose; nothing here runs it.
struct QuelboAssistantProjectAction {
    enum class Kind { projectTask, runActiveConfiguration, installProjectDependencies };

    Kind kind = Kind::runActiveConfiguration;
    std::optional<QuelboProjectTask> task; // projectTask only

    static QuelboAssistantProjectAction projectTask(QuelboProjectTask task) { return {Kind::projectTask, task}; }
    static QuelboAssistantProjectAction runActiveConfiguration() { return {Kind::runActiveConfiguration, std::nullopt}; }
    static QuelboAssistantProjectAction installProjectDependencies()
    {
        return {Kind::installProjectDependencies, std::nullopt};
    }
    bool operator==(const QuelboAssistantProjectAction &) const = default;
};

struct QuelboAssistantProjectActionProposal {
    QUrl projectURL; // standardized
    QuelboAssistantProjectAction action;
    bool operator==(const QuelboAssistantProjectActionProposal &) const = default;
};

// The one "```quelbo-edit" block of a chat reply as a replacement of the
// request's current file; none for any deviation, or when the request did
// not carry the complete file.
std::optional<QuelboAssistantEditProposal> parseChatModeEdit(const QString &reply, const QuelboAssistantContext &context,
                                                             bool includedCompleteFile);

// The one "```quelbo-action" block of a chat reply; none for any deviation,
// and never together with an edit block.
std::optional<QuelboAssistantProjectActionProposal> parseProjectAction(const QString &reply,
                                                                       const std::optional<QUrl> &projectURL);
